#!/usr/bin/env python3
"""Typesets the four guides the Help menu opens.

The effect guide and the keyboard shortcuts come from the tables PKGuideTables prints (one set per
string-table language); the owner's manual from owners-manual.md; the installation/setup guide from
the README's installation steps. The owner's manual names what the program shows through the program's
own string table: "{{Key}}" stands for the table's text of that key, "{{menu:Key}}" for the menu command
of that key with its menu ("File > New Source List"), "{{itemmenu}}" for the entries of the library
views' item menu as the program builds it (from the tables), so the manual always uses the program's words. The output is the same for the same input (no dates, no random
document ids), so an unchanged tree builds the same files.

  make_guides.py --tables guide-tables.json --manual owners-manual.md --readme README.md
                 --strings resources/strings/en.xml --menu resources/xml/MenuBar.xml
                 --screens <folder of pictures> --version 1.2.3 --out <folder>
"""

import argparse
import json
import os
import re
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
from xml.sax.saxutils import escape

from reportlab import rl_config

rl_config.invariant = 1  # no creation date, no random id: the same input gives the same bytes

from reportlab.lib import colors
from reportlab.lib.enums import TA_CENTER
from reportlab.lib.pagesizes import A4
from reportlab.lib.styles import ParagraphStyle
from reportlab.lib.units import mm
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.cidfonts import UnicodeCIDFont
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.platypus import (Image, KeepTogether, LongTable, PageBreak, Paragraph, Preformatted,
                                SimpleDocTemplate, Spacer, TableStyle)

FONT_FOLDER = "/usr/share/fonts/truetype/dejavu"
ACCENT = colors.HexColor("#8a1c1c")
RULE = colors.HexColor("#bbbbbb")


class Fonts:
    """The faces of one language: DejaVu (embedded) for the Latin scripts, the PDF's standard
    Japanese CID face for Japanese, whose glyphs every PDF viewer brings."""

    def __init__(self, japanese):
        for name, file in (("Sans", "DejaVuSans.ttf"), ("Sans-Bold", "DejaVuSans-Bold.ttf"),
                           ("Sans-Oblique", "DejaVuSans-Oblique.ttf"), ("Mono", "DejaVuSansMono.ttf")):
            if name not in pdfmetrics.getRegisteredFontNames():
                path = os.path.join(FONT_FOLDER, file)
                if not os.path.exists(path):
                    sys.exit("make_guides: the font %s is missing (Debian package fonts-dejavu-core)" % path)
                pdfmetrics.registerFont(TTFont(name, path))
        pdfmetrics.registerFontFamily("Sans", normal="Sans", bold="Sans-Bold", italic="Sans-Oblique",
                                      boldItalic="Sans-Bold")
        if japanese:
            if "HeiseiKakuGo-W5" not in pdfmetrics.getRegisteredFontNames():
                pdfmetrics.registerFont(UnicodeCIDFont("HeiseiKakuGo-W5"))
            self.body = self.bold = "HeiseiKakuGo-W5"
        else:
            self.body, self.bold = "Sans", "Sans-Bold"
        self.mono = "Mono"


def styles(fonts):
    s = {}
    s["title"] = ParagraphStyle("title", fontName=fonts.bold, fontSize=22, leading=28, spaceAfter=6 * mm,
                                textColor=ACCENT)
    s["subtitle"] = ParagraphStyle("subtitle", fontName=fonts.body, fontSize=10, leading=14, spaceAfter=8 * mm,
                                   textColor=colors.HexColor("#555555"))
    s["h1"] = ParagraphStyle("h1", fontName=fonts.bold, fontSize=15, leading=19, spaceBefore=6 * mm,
                             spaceAfter=3 * mm, textColor=ACCENT)
    s["h2"] = ParagraphStyle("h2", fontName=fonts.bold, fontSize=11.5, leading=15, spaceBefore=4 * mm,
                             spaceAfter=1.5 * mm)
    s["body"] = ParagraphStyle("body", fontName=fonts.body, fontSize=9.5, leading=13.5, spaceAfter=2.5 * mm)
    s["bullet"] = ParagraphStyle("bullet", parent=s["body"], leftIndent=5 * mm, bulletIndent=1 * mm,
                                 spaceAfter=1.5 * mm)
    s["cell"] = ParagraphStyle("cell", fontName=fonts.body, fontSize=8.5, leading=11)
    s["cellhead"] = ParagraphStyle("cellhead", fontName=fonts.bold, fontSize=8.5, leading=11,
                                   textColor=colors.white)
    s["hint"] = ParagraphStyle("hint", fontName=fonts.body, fontSize=7.5, leading=9.5,
                               textColor=colors.HexColor("#555555"))
    s["code"] = ParagraphStyle("code", fontName=fonts.mono, fontSize=8.5, leading=11, leftIndent=5 * mm,
                               spaceAfter=2.5 * mm, backColor=colors.HexColor("#f2f2f2"))
    s["caption"] = ParagraphStyle("caption", parent=s["body"], fontSize=8.5, alignment=TA_CENTER,
                                  textColor=colors.HexColor("#555555"))
    return s


def write_pdf(path, title, story, fonts):
    """Builds the document into a temporary file beside `path` and renames it over the old one, so
    that a failure leaves the last good guide."""
    folder = os.path.dirname(path)
    os.makedirs(folder, exist_ok=True)
    handle, temp = tempfile.mkstemp(prefix=".%s." % os.path.basename(path), dir=folder)
    os.close(handle)

    def footer(canvas, doc):
        canvas.saveState()
        canvas.setFont(fonts.body, 8)
        canvas.setFillColor(colors.HexColor("#777777"))
        canvas.drawString(18 * mm, 10 * mm, title)
        canvas.drawRightString(A4[0] - 18 * mm, 10 * mm, str(doc.page))
        canvas.restoreState()

    try:
        doc = SimpleDocTemplate(temp, pagesize=A4, leftMargin=18 * mm, rightMargin=18 * mm, topMargin=18 * mm,
                                bottomMargin=18 * mm, title=title, author="Plektra", creator="Plektra",
                                subject=title)
        doc.build(story, onFirstPage=footer, onLaterPages=footer)
        os.chmod(temp, 0o644)
        os.replace(temp, path)
    except BaseException:
        if os.path.exists(temp):
            os.unlink(temp)
        raise


def table(rows, widths, s, header=True):
    t = LongTable(rows, colWidths=widths, repeatRows=1 if header else 0)
    commands = [("VALIGN", (0, 0), (-1, -1), "TOP"),
                ("LINEBELOW", (0, 0), (-1, -1), 0.3, RULE),
                ("TOPPADDING", (0, 0), (-1, -1), 2),
                ("BOTTOMPADDING", (0, 0), (-1, -1), 3)]
    if header:
        commands.append(("BACKGROUND", (0, 0), (-1, 0), ACCENT))
    t.setStyle(TableStyle(commands))
    return t


def text(value):
    return escape(value or "")


# ---- the effect guide ---------------------------------------------------------------------------

def with_unit(value, unit):
    value = (value or "").strip()
    unit = (unit or "").strip()
    if not value:
        return ""
    # A unit's value text may carry the unit already ("12.0 dB").
    if unit and not value.endswith(unit):
        return "%s %s" % (value, unit)
    return value


def model_signature(module):
    return [(m["name"], [(p["name"], p["min"], p["max"]) for p in m["parameters"]]) for m in module["models"]]


def effect_guide(language, version, s):
    t = language["texts"]
    story = [Paragraph(text(t["Common_Guide_EffectGuide_Title"]), s["title"]),
             Paragraph("Plektra %s" % text(version), s["subtitle"]),
             Paragraph(text(t["Common_Guide_EffectGuide_Intro"]), s["body"])]
    modules = [m for m in language["modules"] if m["models"]]
    # Modules that offer the same models (the two pedal slots) are described once.
    merged = []
    for module in modules:
        for entry in merged:
            if model_signature(entry[0]) == model_signature(module):
                entry.append(module)
                break
        else:
            merged.append([module])
    head = [Paragraph(text(t["Common_Guide_EffectGuide_Setting"]), s["cellhead"]),
            Paragraph(text(t["Common_Guide_EffectGuide_Range"]), s["cellhead"]),
            Paragraph(text(t["Common_Guide_EffectGuide_Default"]), s["cellhead"])]
    for group in merged:
        story.append(Paragraph(text(" / ".join(m["name"] for m in group)), s["h1"]))
        for model in group[0]["models"]:
            block = []
            name = model["name"]
            if model.get("shortName") and model["shortName"] != name:
                name = "%s (%s)" % (name, model["shortName"])
            block.append(Paragraph(text(name), s["h2"]))
            if model.get("description"):
                block.append(Paragraph(text(model["description"]), s["body"]))
            if not model["parameters"]:
                block.append(Paragraph(text(t["Common_Guide_EffectGuide_NoSettings"]), s["body"]))
                story.append(KeepTogether(block))
                continue
            rows = [head]
            for p in model["parameters"]:
                cell = [Paragraph(text(p["name"]), s["cell"])]
                if p.get("hint"):
                    cell.append(Paragraph(text(p["hint"]), s["hint"]))
                span = "%s – %s" % (with_unit(p["min"], p["unit"]), with_unit(p["max"], p["unit"]))
                rows.append([cell, Paragraph(text(span), s["cell"]),
                             Paragraph(text(with_unit(p["default"], p["unit"])), s["cell"])])
            block.append(table(rows, [80 * mm, 55 * mm, 39 * mm], s))
            story.append(KeepTogether(block) if len(rows) < 12 else block[0])
            if len(rows) >= 12:
                story.extend(block[1:])
    return story


# ---- the keyboard shortcuts ---------------------------------------------------------------------

def shortcut_guide(language, version, s):
    t = language["texts"]
    story = [Paragraph(text(t["Common_Guide_Shortcut_Title"]), s["title"]),
             Paragraph("Plektra %s" % text(version), s["subtitle"]),
             Paragraph(text(t["Common_Guide_Shortcut_Intro"]), s["body"])]
    menus = []
    for entry in language["shortcuts"]:
        if not menus or menus[-1][0] != entry["menu"]:
            menus.append((entry["menu"], []))
        menus[-1][1].append(entry)
    head = [Paragraph(text(t["Common_Guide_Shortcut_Command"]), s["cellhead"]),
            Paragraph(text(t["Common_Guide_Shortcut_Key"]), s["cellhead"])]
    for menu, entries in menus:
        rows = [head] + [[Paragraph(text(e["command"].strip()), s["cell"]), Paragraph(text(e["key"]), s["cell"])]
                         for e in entries]
        story.append(KeepTogether([Paragraph(text(menu), s["h1"]), table(rows, [110 * mm, 64 * mm], s)]))
    return story


# ---- the manuals written as text ----------------------------------------------------------------

def inline(value):
    """The few inline marks the texts use: `code`, **strong** and [text](address)."""
    out = []
    for i, part in enumerate(re.split(r"(`[^`]*`)", value)):
        if i % 2:
            out.append('<font name="Mono">%s</font>' % escape(part[1:-1]))
            continue
        part = escape(part)
        part = re.sub(r"\*\*(.+?)\*\*", r"<b>\1</b>", part)
        part = re.sub(r"\[([^\]]+)\]\(([^)]+)\)", r"\1 (\2)", part)
        out.append(part)
    return "".join(out)


def markdown(lines, s, screens, first_heading_is_title):
    """A story from the Markdown the repository's texts are written in: headings, paragraphs,
    bullet lists, indented code and pictures on a line of their own."""
    story = []
    paragraph = []
    bullet = None
    code = []

    def flush():
        nonlocal paragraph, bullet
        if paragraph:
            story.append(Paragraph(inline(" ".join(paragraph)), s["body"]))
            paragraph = []
        if bullet is not None:
            story.append(Paragraph(inline(" ".join(bullet)), s["bullet"], bulletText="•"))
            bullet = None

    def flush_code():
        nonlocal code
        while code and not code[-1].strip():
            code.pop()
        if code:
            story.append(Preformatted("\n".join(code), s["code"]))
            code = []

    for raw in lines:
        line = raw.rstrip("\n")
        if line.startswith("    ") and not paragraph and bullet is None:
            code.append(line[4:])
            continue
        if code and not line.strip():
            code.append("")
            continue
        flush_code()
        stripped = line.strip()
        if not stripped:
            flush()
            continue
        heading = re.match(r"^(#{1,4})\s+(.*)$", line)
        picture = re.match(r"^!\[([^\]]*)\]\(([^)]+)\)$", stripped)
        if heading:
            flush()
            level = len(heading.group(1))
            if level == 1 and first_heading_is_title:
                story.append(Paragraph(inline(heading.group(2)), s["title"]))
            else:
                story.append(Paragraph(inline(heading.group(2)), s["h1"] if level <= 2 else s["h2"]))
        elif picture:
            flush()
            story.extend(figure(os.path.join(screens, picture.group(2)), picture.group(1), s))
        elif stripped.startswith("- "):
            flush()
            bullet = [stripped[2:]]
        elif bullet is not None and line.startswith("  "):
            bullet.append(stripped)
        else:
            if bullet is not None:
                flush()
            paragraph.append(stripped)
    flush_code()
    flush()
    return story


def figure(path, caption, s):
    if not os.path.exists(path):
        sys.exit("make_guides: the picture %s is missing" % path)
    picture = Image(path)
    width = 174 * mm
    if picture.imageWidth > 0 and picture.imageWidth * 0.75 < width:
        width = picture.imageWidth * 0.75
    picture.drawWidth = width
    picture.drawHeight = width * picture.imageHeight / picture.imageWidth
    return [Spacer(1, 2 * mm), picture, Paragraph(inline(caption), s["caption"])]


def readme_sections(path, names):
    """The README's sections of those names (a "## " heading up to the next one), in README order."""
    sections = []
    current = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("## "):
                current = line[3:].strip() if line[3:].strip() in names else None
                if current is not None:
                    sections.append(line)
                continue
            if current is not None:
                sections.append(line)
    missing = [n for n in names if not any(l.startswith("## " + n) for l in sections)]
    if missing:
        sys.exit("make_guides: the README has no section %s" % ", ".join(missing))
    return sections


SETUP_SECTIONS = ["Installing", "Playing through your sound card"]


def setup_guide(readme, version, s, screens):
    story = [Paragraph("Plektra Installation/Setup Guide", s["title"]),
             Paragraph("Plektra %s" % text(version), s["subtitle"])]
    story.extend(markdown(readme_sections(readme, SETUP_SECTIONS), s, screens, False))
    return story


class ProgramTexts:
    """The program's words for the manual: its string table and its menu table."""

    def __init__(self, strings, menu, item_menu=()):
        self.strings = {e.tag: e.get("Text", "") for e in ElementTree.parse(strings).getroot()}
        self.item_menu = list(item_menu)
        self.menus = {}
        for top in ElementTree.parse(menu).getroot():
            name = self.word(top.get("LocalizedKey"))
            if not name:
                continue
            for item in top.iter("Item"):
                key = item.get("LocalizedKeyDefault")
                if key and key in self.strings:
                    self.menus[key] = "%s > %s" % (name, self.word(key))

    def word(self, key):
        # A table text's "##" is a line break in a window; in running text it is a blank.
        return " ".join(self.strings.get(key, "").replace("##", " ").split()) if key else ""

    def listed(self):
        """The item menu's entries in running text: "A", "B" and "C"."""
        quoted = ['"%s"' % self.word_of(e) for e in self.item_menu]
        return quoted[0] if len(quoted) == 1 else ", ".join(quoted[:-1]) + " and " + quoted[-1]

    @staticmethod
    def word_of(text):
        return " ".join(text.replace("##", " ").split())

    def fill(self, line, where):
        if "{{itemmenu}}" in line:
            if not self.item_menu:
                sys.exit("make_guides: %s names the item menu, which the tables do not list" % where)
            line = line.replace("{{itemmenu}}", self.listed())

        def one(match):
            kind, key = match.group(1), match.group(2)
            text = self.menus.get(key) if kind == "menu:" else (self.word(key) if key in self.strings else None)
            if not text:
                sys.exit("make_guides: %s names %s%s, which the program's tables do not have" % (where, kind or "", key))
            return text
        return re.sub(r"\{\{(menu:)?([A-Za-z0-9_]+)\}\}", one, line)


def owners_manual(manual, version, s, screens, texts):
    with open(manual, encoding="utf-8") as f:
        lines = [texts.fill(line, "%s:%d" % (manual, n + 1)) for n, line in enumerate(f)]
    story = markdown(lines, s, screens, True)
    story.insert(1, Paragraph("Plektra %s" % text(version), s["subtitle"]))
    return story


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tables", required=True)
    parser.add_argument("--manual", required=True)
    parser.add_argument("--readme", required=True)
    parser.add_argument("--strings", required=True)
    parser.add_argument("--menu", required=True)
    parser.add_argument("--screens", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--out", required=True)
    a = parser.parse_args()

    with open(a.tables, encoding="utf-8") as f:
        tables = json.load(f)
    english = next((l for l in tables["languages"] if l["code"] == "en"), {})
    texts = ProgramTexts(a.strings, a.menu, english.get("itemMenu", ()))
    for language in tables["languages"]:
        fonts = Fonts(language["code"] == "ja")
        s = styles(fonts)
        t = language["texts"]
        write_pdf(os.path.join(a.out, t["PDFManual_FileName_EffectGuide"] + ".pdf"),
                  t["Common_Guide_EffectGuide_Title"], effect_guide(language, a.version, s), fonts)
        write_pdf(os.path.join(a.out, t["PDFManual_FileName_Shortcut"] + ".pdf"),
                  t["Common_Guide_Shortcut_Title"], shortcut_guide(language, a.version, s), fonts)
        if language["code"] == "en":
            write_pdf(os.path.join(a.out, t["PDFManual_FileName_OwnersManual"] + ".pdf"),
                      "Plektra Owner's Manual", owners_manual(a.manual, a.version, s, a.screens, texts), fonts)
            write_pdf(os.path.join(a.out, t["PDFManual_FileName_InstallSetupGuide"] + ".pdf"),
                      "Plektra Installation/Setup Guide", setup_guide(a.readme, a.version, s, a.screens), fonts)


if __name__ == "__main__":
    main()
