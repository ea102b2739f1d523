#!/usr/bin/python3
"""The owner's manual's pictures are what the program draws today: the project's own script renders
every window the manual shows from the program just built, and each kept picture in
docs/manual/screens/ must match its fresh rendering; the typeset manual carries every one of them.

Usage: manual_pictures_running_program.py <Plektra> <source folder> <owner's manual PDF> <artefact folder>
"""
import os
import re
import shutil
import subprocess
import sys

from PIL import Image, ImageChops

app, source, manual_pdf, artefacts = sys.argv[1:5]
problems = []
screens = os.path.join(source, "docs", "manual", "screens")
# Where a running program differs from the kept picture by itself: the CPU meter's figure and a
# blinking caret. A picture of another skin or layout differs in far more than this.
MOST_DIFFERENT = 0.01

shutil.rmtree(artefacts, ignore_errors=True)
os.makedirs(artefacts)
fresh = os.path.join(artefacts, "fresh")
done = subprocess.run(["/usr/bin/python3", os.path.join(source, "docs", "manual", "take_screenshots.py"), app, fresh],
                      capture_output=True, text=True)
if done.returncode != 0:
    print("take_screenshots.py failed:\n" + done.stdout + done.stderr)
    sys.exit(1)

with open(os.path.join(source, "docs", "manual", "owners-manual.md"), encoding="utf-8") as f:
    shown = re.findall(r"^!\[[^\]]*\]\(([^)]+)\)$", f.read(), re.M)
if not shown:
    problems.append("the manual shows no picture")
for name in shown:
    kept_path, fresh_path = os.path.join(screens, name), os.path.join(fresh, name)
    if not os.path.exists(kept_path) or not os.path.exists(fresh_path):
        problems.append("%s: kept %s, rendered %s" % (name, os.path.exists(kept_path), os.path.exists(fresh_path)))
        continue
    kept, now = Image.open(kept_path).convert("RGB"), Image.open(fresh_path).convert("RGB")
    if kept.size != now.size:
        problems.append("%s: the kept picture is %dx%d, the window %dx%d" % (name, *kept.size, *now.size))
        continue
    mask = ImageChops.difference(kept, now).convert("L").point(lambda v: 255 if v > 24 else 0)
    differing = sum(1 for v in mask.getdata() if v) / (kept.size[0] * kept.size[1])
    if differing > MOST_DIFFERENT:
        problems.append("%s: %.1f %% of the kept picture differs from the window (box %s)"
                        % (name, 100 * differing, mask.getbbox()))

# The typeset manual holds each picture, at its own size.
listed = subprocess.run(["pdfimages", "-list", manual_pdf], capture_output=True, text=True)
if listed.returncode != 0:
    problems.append("pdfimages (poppler-utils) could not read %s: %s" % (manual_pdf, listed.stderr))
else:
    sizes = sorted(tuple(int(v) for v in line.split()[3:5]) for line in listed.stdout.splitlines()[2:] if line.split()[2] == "image")
    wanted = sorted(Image.open(os.path.join(screens, name)).size for name in shown if os.path.exists(os.path.join(screens, name)))
    if sizes != wanted:
        problems.append("the manual's PDF holds pictures of %s, the manual shows %s" % (sizes, wanted))

for p in problems:
    print(p)
sys.exit(1 if problems else 0)
