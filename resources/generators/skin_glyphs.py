"""Symbols of the skin's icons and small buttons, drawn on a large canvas and scaled down by the
caller: a folder, a drive, books, notes, an amplifier, a knob, a sieve, a globe, a gear, a play sign,
a record dot, an audio interface, arrows and a cross.

Every symbol is drawn in a square of `s` pixels through the unit u = s / 16: coordinates below are
in sixteenths of the square, so one drawing serves the 16-pixel list icons, the 30-pixel tab buttons
and the 128-pixel item pictures alike."""
import math


def _w(u, k):
    return max(1, int(round(k * u)))


def folder(d, s, ink, back):
    u = s / 16.0
    d.polygon([(1.5 * u, 4 * u), (6 * u, 4 * u), (7.5 * u, 5.5 * u), (14.5 * u, 5.5 * u), (14.5 * u, 13 * u), (1.5 * u, 13 * u)],
              fill=ink)
    d.rectangle([2.5 * u, 7 * u, 13.5 * u, 12 * u], fill=back)
    d.line([(2.5 * u, 7 * u), (13.5 * u, 7 * u)], fill=ink, width=_w(u, 0.8))


def drive(d, s, ink, back):
    """The computer's own disk: a drive's box with its lamp and a slot."""
    u = s / 16.0
    d.rounded_rectangle([1.5 * u, 4.5 * u, 14.5 * u, 11.5 * u], radius=1.5 * u, fill=ink)
    d.rounded_rectangle([2.7 * u, 5.7 * u, 13.3 * u, 10.3 * u], radius=1 * u, fill=back)
    d.line([(4 * u, 8 * u), (9.5 * u, 8 * u)], fill=ink, width=_w(u, 1.2))
    d.ellipse([10.8 * u, 7 * u, 12.6 * u, 8.8 * u], fill=ink)


def books(d, s, ink, back):
    """The user's own library: three book spines on a shelf, the last one leaning."""
    u = s / 16.0
    for x0 in (2, 5.2):
        d.rectangle([x0 * u, 3 * u, (x0 + 2.4) * u, 13 * u], fill=ink)
        d.line([((x0 + 0.5) * u, 5 * u), ((x0 + 1.9) * u, 5 * u)], fill=back, width=_w(u, 0.8))
    d.polygon([(9 * u, 4.2 * u), (11.3 * u, 3.4 * u), (14.6 * u, 12.4 * u), (12.3 * u, 13.2 * u)], fill=ink)
    d.line([(1 * u, 14 * u), (15 * u, 14 * u)], fill=ink, width=_w(u, 1.2))


def note(d, s, ink, back, beamed=False):
    u = s / 16.0
    if beamed:
        d.ellipse([1.8 * u, 10.2 * u, 6.2 * u, 13.6 * u], fill=ink)
        d.ellipse([8.8 * u, 8.7 * u, 13.2 * u, 12.1 * u], fill=ink)
        d.line([(5.6 * u, 12 * u), (5.6 * u, 3.8 * u)], fill=ink, width=_w(u, 1.3))
        d.line([(12.6 * u, 10.5 * u), (12.6 * u, 2.3 * u)], fill=ink, width=_w(u, 1.3))
        d.polygon([(5 * u, 3.3 * u), (13.2 * u, 1.8 * u), (13.2 * u, 4.3 * u), (5 * u, 5.8 * u)], fill=ink)
    else:
        d.ellipse([3.5 * u, 10 * u, 8.5 * u, 14 * u], fill=ink)
        d.line([(7.8 * u, 12 * u), (7.8 * u, 2 * u)], fill=ink, width=_w(u, 1.4))
        d.polygon([(7.8 * u, 2 * u), (12.5 * u, 5.5 * u), (11.5 * u, 7.5 * u), (7.8 * u, 5 * u)], fill=ink)


def knob(d, s, ink, back):
    """A control knob with its pointer and the marks of its travel: a guitar program's sound."""
    u = s / 16.0
    cx, cy, r = 8 * u, 8.6 * u, 4.6 * u
    for k in range(7):
        a = math.radians(135 + 45 * k)
        d.line([(cx + 6 * u * math.cos(a), cy + 6 * u * math.sin(a)), (cx + 7.3 * u * math.cos(a), cy + 7.3 * u * math.sin(a))],
               fill=ink, width=_w(u, 1.0))
    d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=ink)
    a = math.radians(300)
    d.line([(cx, cy), (cx + r * 0.9 * math.cos(a), cy + r * 0.9 * math.sin(a))], fill=back, width=_w(u, 1.4))


def amp(d, s, ink, back):
    """A guitar amplifier's head: its control strip with knobs above the speaker grille."""
    u = s / 16.0
    d.rounded_rectangle([1 * u, 2.5 * u, 15 * u, 13.5 * u], radius=1.2 * u, fill=ink)
    d.rectangle([2.2 * u, 6.2 * u, 13.8 * u, 12.3 * u], fill=back)
    for k in range(4):
        x = (3.6 + 3 * k) * u
        d.ellipse([x - 0.9 * u, 3.5 * u, x + 0.9 * u, 5.3 * u], fill=back)
    for k in range(3):
        y = (7.6 + 1.6 * k) * u
        d.line([(3.2 * u, y), (12.8 * u, y)], fill=ink, width=_w(u, 0.6))


def sieve(d, s, ink, back):
    """The Sieve: a sieve's bowl with its mesh, a drop falling through."""
    u = s / 16.0
    d.line([(1 * u, 4.5 * u), (15 * u, 4.5 * u)], fill=ink, width=_w(u, 1.4))
    d.chord([2 * u, -1.5 * u, 14 * u, 11 * u], 0, 180, fill=ink)
    d.chord([3.3 * u, 0.2 * u, 12.7 * u, 9.4 * u], 0, 180, fill=back)
    for k in range(4):
        x = (5 + 2 * k) * u
        d.line([(x, 5 * u), (x, 9.5 * u)], fill=ink, width=_w(u, 0.6))
    d.line([(4 * u, 6.8 * u), (12 * u, 6.8 * u)], fill=ink, width=_w(u, 0.6))
    d.polygon([(8 * u, 11 * u), (9.3 * u, 13.4 * u), (8 * u, 14.8 * u), (6.7 * u, 13.4 * u)], fill=ink)


def globe(d, s, ink, back):
    """The online service: a globe with its meridians and parallels."""
    u = s / 16.0
    lw = _w(u, 1.0)
    d.ellipse([1.5 * u, 1.5 * u, 14.5 * u, 14.5 * u], outline=ink, width=_w(u, 1.3))
    d.ellipse([5 * u, 1.5 * u, 11 * u, 14.5 * u], outline=ink, width=lw)
    d.line([(8 * u, 1.5 * u), (8 * u, 14.5 * u)], fill=ink, width=lw)
    d.line([(1.5 * u, 8 * u), (14.5 * u, 8 * u)], fill=ink, width=lw)
    d.line([(3 * u, 4.8 * u), (13 * u, 4.8 * u)], fill=ink, width=lw)
    d.line([(3 * u, 11.2 * u), (13 * u, 11.2 * u)], fill=ink, width=lw)


def book(d, s, ink, back):
    """The model catalog: an open book."""
    u = s / 16.0
    d.polygon([(1 * u, 3.5 * u), (7.5 * u, 4.5 * u), (7.5 * u, 13.5 * u), (1 * u, 12.5 * u)], fill=ink)
    d.polygon([(15 * u, 3.5 * u), (8.5 * u, 4.5 * u), (8.5 * u, 13.5 * u), (15 * u, 12.5 * u)], fill=ink)
    for k in range(3):
        y = (6.5 + 2 * k) * u
        d.line([(2.5 * u, y - 0.3 * u), (6.3 * u, y + 0.3 * u)], fill=back, width=_w(u, 0.6))
        d.line([(9.7 * u, y + 0.3 * u), (13.5 * u, y - 0.3 * u)], fill=back, width=_w(u, 0.6))


def star(d, s, ink, back):
    u = s / 16.0
    pts = []
    for k in range(10):
        r = (7 if k % 2 == 0 else 3) * u
        a = math.radians(-90 + 36 * k)
        pts.append((8 * u + r * math.cos(a), 8.6 * u + r * math.sin(a)))
    d.polygon(pts, fill=ink)


def gear(d, s, ink, back):
    """General settings: a cog wheel."""
    u = s / 16.0
    cx = cy = 8 * u
    pts = []
    for k in range(32):
        a = 2 * math.pi * k / 32
        r = (7 if (k // 2) % 2 == 0 else 5.2) * u
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    d.polygon(pts, fill=ink)
    d.ellipse([cx - 2.4 * u, cy - 2.4 * u, cx + 2.4 * u, cy + 2.4 * u], fill=back)


def play(d, s, ink, back):
    """The music player: a play sign in a ring."""
    u = s / 16.0
    d.ellipse([1.5 * u, 1.5 * u, 14.5 * u, 14.5 * u], outline=ink, width=_w(u, 1.4))
    d.polygon([(6.3 * u, 4.8 * u), (11.6 * u, 8 * u), (6.3 * u, 11.2 * u)], fill=ink)


def record(d, s, ink, back, red=(0xE0, 0x36, 0x28, 255)):
    """Recording: the red record dot in a ring."""
    u = s / 16.0
    d.ellipse([1.5 * u, 1.5 * u, 14.5 * u, 14.5 * u], outline=ink, width=_w(u, 1.4))
    d.ellipse([4.5 * u, 4.5 * u, 11.5 * u, 11.5 * u], fill=red)


def interface(d, s, ink, back):
    """The hardware: the guitar interface's box with its input jack and a cable."""
    u = s / 16.0
    d.rounded_rectangle([4 * u, 3 * u, 15 * u, 13 * u], radius=1.3 * u, fill=ink)
    d.ellipse([6 * u, 5 * u, 9.6 * u, 8.6 * u], fill=back)
    d.ellipse([7.1 * u, 6.1 * u, 8.5 * u, 7.5 * u], fill=ink)
    d.rectangle([10.8 * u, 5.4 * u, 13.2 * u, 6.4 * u], fill=back)
    d.rectangle([10.8 * u, 7.4 * u, 13.2 * u, 8.4 * u], fill=back)
    d.ellipse([11 * u, 10 * u, 12.4 * u, 11.4 * u], fill=back)
    d.line([(6 * u, 6.8 * u), (1 * u, 6.8 * u), (1 * u, 14.5 * u)], fill=ink, width=_w(u, 1.3))


def triangle(d, s, ink, up):
    u = s / 16.0
    if up:
        d.polygon([(8 * u, 3.5 * u), (13.5 * u, 11.5 * u), (2.5 * u, 11.5 * u)], fill=ink)
    else:
        d.polygon([(2.5 * u, 4.5 * u), (13.5 * u, 4.5 * u), (8 * u, 12.5 * u)], fill=ink)


def cross(d, s, ink):
    u = s / 16.0
    lw = _w(u, 2.2)
    d.line([(4 * u, 4 * u), (12 * u, 12 * u)], fill=ink, width=lw)
    d.line([(12 * u, 4 * u), (4 * u, 12 * u)], fill=ink, width=lw)


# The icons by picture name: what each stands for, as the tree rows, the list rows, the preferences
# tabs and the item-info window show it.
ICONS = {
    "Icon_Folder": folder,
    "Icon_Local": drive,
    "Icon_MyLibrary": books,
    "Icon_Music": note,
    "Icon_MusicLibrary": lambda d, s, ink, back: note(d, s, ink, back, beamed=True),
    "Icon_Effect": knob,
    "Icon_EffectLibrary": amp,
    "Icon_C-HAFF": sieve,
    "Icon_C-HAFFLibrary": sieve,
    "Icon_Online": globe,
    "Icon_OnlineLibrary": globe,
    "Icon_Catalog": book,
    "Icon_Recommend": star,
    "Icon_Music128": lambda d, s, ink, back: note(d, s, ink, back, beamed=True),
    "Icon_GuitarProgram128": amp,
    "Icon_SieveProgram128": sieve,
    "Prefs_TabButtonGeneral": gear,
    "Prefs_TabButtonEffect": knob,
    "Prefs_TabButtonSieve": sieve,
    "Prefs_TabButtonPlayer": play,
    "Prefs_TabButtonRec": record,
    "Prefs_TabButtonHardware": interface,
    "Prefs_TabButtonNetwork": globe,
}


# The metronome's rhythm selector: the note values of one beat.
def _head(d, u, x, y, ink):
    d.ellipse([(x - 1.9) * u, (y - 1.4) * u, (x + 1.9) * u, (y + 1.4) * u], fill=ink)


def _stem(d, u, x, y, top, ink):
    d.line([((x + 1.5) * u, y * u), ((x + 1.5) * u, top * u)], fill=ink, width=_w(u, 1.1))


def notes(d, s, ink, back, xs, beams, gaps=(), label=None):
    """Beamed notes at the columns `xs` (in sixteenths), `beams` beams over them; the notes of `gaps`
    are left out (a rest in the beat); `label` prints a tuplet's number over the beam."""
    u = s / 16.0
    top = 3.5 if label is None else 5.5
    for i, x in enumerate(xs):
        if i in gaps:
            continue
        _head(d, u, x, 12.5, ink)
        _stem(d, u, x, 12.5, top, ink)
    if len(xs) == 1:
        if beams:
            d.polygon([((xs[0] + 1.5) * u, top * u), ((xs[0] + 5) * u, (top + 3.5) * u), ((xs[0] + 4.2) * u, (top + 5) * u),
                       ((xs[0] + 1.5) * u, (top + 2.5) * u)], fill=ink)
        return
    for b in range(beams):
        y = (top + b * 2.2) * u
        d.rectangle([(xs[0] + 1.5) * u, y, (xs[-1] + 1.5) * u, y + 1.3 * u], fill=ink)
    if label:
        x = (xs[0] + xs[-1]) / 2 + 1.5
        d.line([((x - 0.8) * u, 0.6 * u), ((x + 0.8) * u, 0.6 * u)], fill=ink, width=_w(u, 0.8))
        d.line([((x + 0.8) * u, 0.6 * u), ((x - 0.6) * u, 2.2 * u)], fill=ink, width=_w(u, 0.8))
        d.arc([(x - 1) * u, 1.6 * u, (x + 1.2) * u, 4 * u], -90, 150, fill=ink, width=_w(u, 0.8))


def metronome(d, s, ink, back):
    """The click: a metronome's case with its swinging arm."""
    u = s / 16.0
    d.polygon([(5 * u, 1.5 * u), (11 * u, 1.5 * u), (14 * u, 14.5 * u), (2 * u, 14.5 * u)], fill=ink)
    d.polygon([(6 * u, 3 * u), (10 * u, 3 * u), (11.5 * u, 10 * u), (4.5 * u, 10 * u)], fill=back)
    d.line([(8 * u, 12 * u), (11.5 * u, 2.5 * u)], fill=ink, width=_w(u, 1.3))


def side_stick(d, s, ink, back):
    """The side stick: a stick laid across a drum's rim."""
    u = s / 16.0
    d.ellipse([1 * u, 7 * u, 15 * u, 13 * u], outline=ink, width=_w(u, 1.4))
    d.line([(2 * u, 4 * u), (15 * u, 11 * u)], fill=ink, width=_w(u, 1.8))


def cowbell(d, s, ink, back):
    u = s / 16.0
    d.polygon([(5.5 * u, 2 * u), (10.5 * u, 2 * u), (14 * u, 14 * u), (2 * u, 14 * u)], fill=ink)
    d.rectangle([7 * u, 0.5 * u, 9 * u, 2 * u], fill=ink)


def hihat(d, s, ink, back):
    """The hi-hat: two cymbals closed on their stand."""
    u = s / 16.0
    d.chord([1 * u, 4 * u, 15 * u, 9 * u], 180, 360, fill=ink)
    d.chord([1 * u, 6 * u, 15 * u, 11 * u], 0, 180, fill=ink)
    d.line([(8 * u, 1 * u), (8 * u, 15 * u)], fill=ink, width=_w(u, 1.2))


# The pickup selector: the coils seen from above, with their pole pieces.
def coils(d, s, ink, back, count, half=False, reversed_=False):
    u = s / 16.0
    height = 4.5 if count == 2 else 6
    for k in range(count):
        y0 = (8 - height * count / 2 + k * height) * u
        d.rounded_rectangle([1 * u, y0, 15 * u, y0 + (height - 0.6) * u], radius=1.8 * u, fill=ink)
        for p in range(6):
            if half and k == 1 and p >= 3:
                continue
            x = (3 + p * 2) * u
            d.ellipse([x - 0.6 * u, y0 + (height / 2 - 0.9) * u, x + 0.6 * u, y0 + (height / 2 + 0.3) * u], fill=back)
    if reversed_:
        d.line([(3 * u, 15.2 * u), (13 * u, 15.2 * u)], fill=ink, width=_w(u, 0.8))
        d.polygon([(3 * u, 15.2 * u), (4.6 * u, 14.2 * u), (4.6 * u, 16 * u)], fill=ink)


ICONS.update({
    "Icon_Rhythm14": lambda d, s, ink, back: notes(d, s, ink, back, [6], 0),
    "Icon_Rhythm18": lambda d, s, ink, back: notes(d, s, ink, back, [3, 10], 1),
    "Icon_Rhythm18T": lambda d, s, ink, back: notes(d, s, ink, back, [2, 6.5, 11], 1, label="3"),
    "Icon_Rhythm18TMBO": lambda d, s, ink, back: notes(d, s, ink, back, [2, 6.5, 11], 1, gaps=(1,), label="3"),
    "Icon_Rhythm116": lambda d, s, ink, back: notes(d, s, ink, back, [1.5, 5, 8.5, 12], 2),
    "Icon_Rhythm116MBO": lambda d, s, ink, back: notes(d, s, ink, back, [1.5, 5, 8.5, 12], 2, gaps=(1, 2)),
    "Icon_Click": metronome,
    "Icon_SideStick": side_stick,
    "Icon_Cowbell": cowbell,
    "Icon_HiHat": hihat,
    "Icon_PickupSingle": lambda d, s, ink, back: coils(d, s, ink, back, 1),
    "Icon_PickupHumbacker": lambda d, s, ink, back: coils(d, s, ink, back, 2),
    "Icon_PickupHalfTone": lambda d, s, ink, back: coils(d, s, ink, back, 2, half=True),
    "Icon_PickupPhaseOut": lambda d, s, ink, back: coils(d, s, ink, back, 2, reversed_=True),
})
