#!/usr/bin/python3
"""Draws the program's skin pictures into a folder, one PNG per picture.

The pictures of the Images table (resources/xml/Images.xml) and the pictures that the look and feel
and single panes load by name are drawn in one style: charcoal plates, amber highlights, the model
names printed. Knobs are film strips (frames stacked vertically, pointer at each value), buttons
strips of three state columns (normal, mouse over, pressed) by their users' rows.

Usage: make_skin.py [--names <models.tsv>] <Images.xml> <output folder>
                                                       draws every picture (and a manifest.tsv); the
                                                       models' pictures print the names the list gives
                                                       ("picture<TAB>name" lines, from the engine's tables)
       make_skin.py --list <Images.xml>                prints the file names, one a line

The same inputs give the same bytes: no time stamps, no randomness, one font file.
"""
import math
import os
import re
import sys
import xml.etree.ElementTree as ET

import skin_glyphs

AMBER = (0xC5, 0x9B, 0x0A)
CHARCOAL = (0x2A, 0x2A, 0x2C)
CHARCOAL_DARK = (0x19, 0x19, 0x1B)
CHARCOAL_LIGHT = (0x3C, 0x3C, 0x40)
TEXT = (0xE8, 0xE4, 0xD8)
FONT_FILE = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"

# ---------------------------------------------------------------------------------------------------
# The table. Each row: picture name -> (width, height, layout, count, source).
#   layout "plate": a panel; "knob": count frames of width x height stacked vertically;
#   "button": count rows of 3 state cells, each cell width x height; "toggle": the check-box strip;
#   "slice": one part of a three-slice button; "led", "icon", "thumb", "track", "bar", "menu2": small
#   parts; "digits": a segment strip. Sizes are those of the picture as a whole except for knobs and
#   buttons, whose width x height is one frame or one cell.
#   source names where the size comes from: the component that places it, or "bounds" when only the
#   bounds of the drawing component were known and the picture takes them.
# ---------------------------------------------------------------------------------------------------
EXPLICIT = {
    # General (group 0)
    "PaneBack_ProgramLevel": (99, 21, "plate", 0, "program level pane"),
    "PaneBack_ListPane": (319, 300, "plate", 0, "bounds: library list pane"),
    "PaneBack_HeaderRouting": (812, 239, "plate", 0, "effect header and routing pane"),
    "PaneBack_Transport": (812, 69, "transport", 0, "transport pane"),
    "PaneBack_SieveEasyEdit": (512, 230, "plate", 0, "Sieve easy edit pane"),
    "PaneBack_SieveExpertEdit": (512, 230, "plate", 0, "Sieve expert edit pane"),
    "PaneBack_Mixer": (121, 241, "plate", 0, "mixer pane"),
    "PaneBack_MixerSeparator": (121, 4, "plate", 0, "bounds: mixer pane"),
    "PaneBack_Pickup": (127, 60, "plate", 0, "bounds: pickup pane"),
    "PaneBack_Metronome": (127, 150, "plate", 0, "metronome pane"),
    "Logo_Aldor": (120, 30, "logo", 0, "bounds: side column"),
    "Background_TimeLine": (319, 20, "track", 0, "bounds: player display"),
    "Background_MarkerLine": (319, 14, "track", 0, "marker line pane"),
    "Background_UpperRouting": (812, 30, "plate", 0, "routing pane"),
    "PaneBack_Tnr_Needle": (812, 99, "plate", 0, "tuner pane"),
    "PaneBack_Tnr_LED": (812, 99, "plate", 0, "tuner pane"),
    # Tuner displays (group 36): note letters C..B stacked, one seventh of the height each
    "Segment_Large": (40, 7 * 44, "notes", 7, "tuner pane note letter at 144, 28"),
    "Segment_Small": (9, 7 * 11, "notes", 7, "tuner module note letter at 37, 51"),
    "TunerPane_Sharp": (16, 22, "sharp", 0, "tuner pane sharp sign at 184, 25"),
    "TunerPane_Cover": (550, 33, "glass", 0, "tuner pane glass over the meter at 201, 36"),
    "TunerPane_RedDot": (5, 5, "led", 0, "tuner pane meter marks"),
    "TunerPane_GreenZero": (8, 9, "led", 0, "tuner pane centre mark"),
    "TunerPane_GreenArrow": (9, 7, "led", 0, "tuner pane centre mark"),
    "TunerModule_Sharp": (5, 6, "sharp", 0, "tuner module sharp sign at 50, 48"),
    "TunerModule_ArrowDown": (5, 4, "led", 0, "tuner module flat arrow"),
    "TunerModule_ArrowUp": (5, 4, "led", 0, "tuner module sharp arrow"),
    "TunerModule_Power": (4, 4, "led", 0, "tuner module power lamp"),
    "TunerModule_MarlowLogo": (12, 5, "led", 0, "tuner module logo"),
    # Knobs (group 27): one frame each
    "Knob_MainPane": (36, 33, "knob", 101, "transport pane (36 x 3333 strip)"),
    # Sliders (group 28)
    "Slider_MixerBack": (18, 160, "track", 0, "bounds: mixer fader"),
    "Slider_MixerTop": (16, 24, "thumb", 0, "bounds: mixer fader"),
    "Slider_HorizontalBack": (200, 14, "track", 0, "bounds: extraction sliders"),
    "Slider_HorizontalBackShort": (120, 14, "track", 0, "bounds: extraction sliders"),
    "Slider_HorizontalTop": (12, 14, "thumb", 0, "bounds: extraction sliders"),
    "Slider_ChaffEnergy": (200, 14, "bar", 0, "bounds: expert extraction pane"),
    "Slider_ChaffEnergyBack": (200, 14, "track", 0, "bounds: expert extraction pane"),
    "Slider_ChaffFreqBandBackMax": (200, 14, "track", 0, "bounds: expert extraction pane"),
    "Slider_ChaffFreqBandBackMin": (200, 14, "track", 0, "bounds: expert extraction pane"),
    "Slider_ChaffFreqBandBarMax": (200, 14, "bar", 0, "bounds: expert extraction pane"),
    "Slider_ChaffFreqBandBarMin": (200, 14, "bar", 0, "bounds: expert extraction pane"),
    "Slider_ChaffFreqBandTop": (12, 14, "thumb", 0, "bounds: expert extraction pane"),
    "Slider_ChaffDirection": (200, 14, "track", 0, "bounds: expert extraction pane"),
    "Slider_VolumePedalBack": (60, 64, "track", 0, "bounds: volume pedal edit pane"),
    "Slider_VolumePedalTop": (58, 14, "thumb", 0, "bounds: volume pedal edit pane"),
    "Slider_TimeBar": (305, 8, "bar", 0, "player display time line"),
    "Slider_TimeBarBack": (305, 8, "track", 0, "player display time line"),
    "Slider_AldorWahBack": (60, 64, "track", 0, "bounds: wah edit pane"),
    "Slider_AldorWahTop": (58, 14, "thumb", 0, "bounds: wah edit pane"),
    "Slider_HDChamberBack": (18, 70, "track", 0, "bounds: HD chamber edit pane"),
    "Slider_HDChamberTop": (16, 12, "thumb", 0, "bounds: HD chamber edit pane"),
    # Buttons (group 29): one cell each, with the rows their users give
    "Button_AddLibrary": (37, 20, "status", 1, "player status pane 37 x 20, 1 row"),
    "Button_Shuffle": (37, 20, "status", 2, "player status pane 37 x 20, 2 rows"),
    "Button_Repeat": (36, 20, "status", 3, "player status pane 36 x 20, 3 rows"),
    "Button_Loop": (36, 20, "status", 2, "player status pane 36 x 20, 2 rows"),
    "Button_AutoChange": (37, 20, "status", 2, "player status pane 37 x 20, 2 rows"),
    "Button_ProgramUp": (20, 20, "button", 1, "effect header, 20 x 20, 1 row"),
    "Button_ProgramDown": (20, 20, "button", 1, "effect header, 20 x 20, 1 row"),
    "Button_Compare": (66, 19, "button", 2, "effect header, 66 x 19, 2 rows"),
    "Button_Save": (66, 19, "button", 1, "effect header, 66 x 19, 1 row"),
    "Button_SaveAs": (66, 19, "button", 2, "effect header, 66 x 19, 2 rows"),
    "Button_Info": (66, 19, "button", 2, "effect header, 66 x 19, 2 rows"),
    "Button_Snapshot": (88, 19, "button", 2, "effect header, 88 x 19, 2 rows"),
    "Button_Upload": (66, 19, "button", 2, "effect header, 66 x 19, 2 rows"),
    "Button_Audition": (88, 19, "button", 2, "effect header, 88 x 19, 2 rows"),
    "Button_Pedal": (66, 19, "button", 2, "effect header, 66 x 19, 2 rows"),
    "Button_AuditionMenu": (18, 19, "button", 1, "effect header, 18 x 19, 1 row"),
    "Button_SnapshotMenu": (18, 19, "button", 1, "effect header, 18 x 19, 1 row"),
    "Button_ClosePane": (13, 13, "button", 1, "floating panes, 39 x 13 strip, 1 row"),
    "Button_ControlPedal": (29, 29, "button", 1, "pedal settings pane, 29 x 29, 1 row"),
    "Button_Calibration": (78, 23, "button", 1, "pedal settings pane, 234 x 23 strip"),
    "Button_EventList": (20, 11, "button", 2, "transport pane, 60 x 22 strip, 2 rows"),
    "Button_InsertBlankMarker": (11, 11, "button", 1, "transport pane, 33 x 11 strip, 1 row"),
    "Button_PickupMetronome": (19, 19, "button", 2, "side column, 2 rows"),
    "Button_PitchTempo": (36, 17, "plain", 2, "transport pane, 36 x 17, 2 rows (captioned by the pane)"),
    "Button_PlayStop": (37, 34, "glyph", 4, "transport pane, 37 x 34, 4 rows"),
    "Button_PrevNext": (37, 34, "glyph", 2, "transport pane, 37 x 34, 2 rows"),
    "Button_Rec": (37, 34, "glyph", 2, "transport pane, 37 x 34, 2 rows"),
    "Button_Sieve": (43, 32, "button", 2, "transport pane, 43 x 32, 2 rows"),
    "Button_SieveEdit": (43, 17, "plain", 2, "transport pane, 43 x 17, 2 rows (captioned by the pane)"),
    "Button_ToLevelMeter": (12, 12, "button", 1, "player display, 36 x 12 strip, 1 row"),
    "Button_LoopInA": (20, 12, "glyph", 1, "player display, 60 x 12 strip, 1 row"),
    "Button_LoopOutB": (19, 12, "glyph", 1, "player display, 57 x 12 strip, 1 row"),
    "Button_LoopReset": (12, 12, "button", 1, "player display, 36 x 12 strip, 1 row"),
    "Button_SieveRedExt": (43, 19, "button", 2, "Sieve expert page algorithm buttons, 43 x 19, 2 rows"),
    "Button_SieveReduce": (54, 19, "button", 2, "Sieve edit frame, 54 x 19, 2 rows"),
    "Button_SieveExtract": (54, 19, "button", 2, "Sieve edit frame, 54 x 19, 2 rows"),
    "Button_SieveProgramUp": (16, 13, "button", 1, "Sieve edit frame, 16 x 13, 1 row"),
    "Button_SieveProgramDown": (16, 13, "button", 1, "Sieve edit frame, 16 x 13, 1 row"),
    "Button_SieveEasyOrExpert": (71, 17, "button", 2, "Sieve edit frame, 71 x 17, 2 rows"),
    "Button_SieveSave": (71, 17, "button", 1, "Sieve edit frame, 71 x 17, 1 row"),
    "Button_SieveSaveAs": (71, 17, "button", 2, "Sieve edit frame, 71 x 17, 2 rows"),
    "Button_Dip": (37, 17, "button", 2, "Sieve expert page area buttons, 37 x 17, 2 rows"),
    "Button_Beam": (37, 17, "button", 2, "Sieve expert page area buttons, 37 x 17, 2 rows"),
    "Button_ElasticDip": (37, 17, "button", 2, "Sieve expert page area buttons, 37 x 17, 2 rows"),
    "Button_ElasticBeam": (37, 17, "button", 2, "Sieve expert page area buttons, 37 x 17, 2 rows"),
    "Button_LShelf": (37, 17, "button", 2, "Sieve expert page area buttons, 37 x 17, 2 rows"),
    "Button_RShelf": (37, 17, "button", 2, "Sieve expert page area buttons, 37 x 17, 2 rows"),
    "Button_TunerLed1": (31, 11, "button", 1, "tuner module, 93 x 11 strip, 1 row"),
    "Button_TunerLed2": (31, 11, "button", 2, "tuner module, 93 x 22 strip, 2 rows"),
    "Button_MixerMute": (24, 16, "button", 2, "mixer pane, 2 rows"),
    "Button_MixerRec": (24, 16, "button", 2, "mixer pane, 2 rows"),
    "Button_BypassToggle": (24, 32, "bypass", 2, "effect rack bypass: a lever switch, off and on rows"),
    "Button_BypassLed": (12, 12, "bypass", 2, "effect rack bypass lamp, off and on rows"),
    "Button_BypassSquare": (24, 24, "bypass", 2, "effect rack bypass: a foot switch with its lamp, off and on rows"),
    "Button_BypassRect": (34, 20, "bypass", 2, "effect rack bypass: a push button with its lamp, off and on rows"),
    "Button_ModelUpGold": (14, 10, "arrow", 1, "effect rack model arrows, 1 row"),
    "Button_ModelDownGold": (14, 10, "arrow", 1, "effect rack model arrows, 1 row"),
    "Button_ModelUpWhite": (14, 10, "arrow", 1, "effect rack model arrows, 1 row"),
    "Button_ModelDownWhite": (14, 10, "arrow", 1, "effect rack model arrows, 1 row"),
    "Button_Resize": (16, 16, "button", 1, "main pane resizer, 1 row"),
    "Button_ProgramLevelUp": (12, 10, "button", 1, "program level pane, 1 row"),
    "Button_ProgramLevelDown": (12, 10, "button", 1, "program level pane, 1 row"),
    # Look and feel and single panes (not in the Images table)
    "ALDORClothBrush": (13, 19, "cloth", 0, "look and feel progress bar"),
    "Button_General": (16, 16, "toggle", 2, "look and feel toggle box, 48 x 32"),
    "PaneBack_Preferences": (447, 390, "plate", 0, "alert box and preferences background"),
    "Icon_Recommend": (11, 12, "icon", 0, "look and feel table header"),
    "WindowsSystemMenuBar": (978, 25, "plate", 0, "look and feel menu bar"),
    "Icon_Info": (48, 48, "alerticon", 0, "bounds: alert box icon"),
    "Icon_Warning": (79, 71, "alerticon", 0, "alert boxes' warning icon"),
    "PaneBack_About": (600, 440, "about", 0, "splash screen and about box: version and build at 224 and 246, copyright to 439"),
    "Logo_Zplane": (160, 24, "credit", 0, "bounds: about box credit"),
    "Logo_Plektra": (160, 40, "logo", 0, "bounds: login pane"),
    "PaneBack_MainFrame": (970, 681, "plate", 0, "main pane"),
    "PaneBack_BottomFrame": (827, 41, "plate", 0, "main pane"),
    "PaneCover_UpperFrame": (970, 133, "plate", 0, "main pane"),
    "PaneBack_SieveEditBase": (512, 300, "plate", 0, "Sieve edit frame 512 x 300"),
    "PaneBack_Calibration": (366, 360, "plate", 0, "pedal calibration pane"),
    "PaneBack_PedalSettings": (396, 350, "plate", 0, "pedal settings pane"),
    "Button_FootSWAssignment": (14, 14, "button", 2, "pedal settings pane, 3 x 2 cells of 14 x 14"),
    "LED_FootSWRed": (14, 14, "button", 2, "pedal settings pane, 3 x 2 cells of 14 x 14"),
    "LED_FootSWGreen": (14, 14, "button", 2, "pedal settings pane, 3 x 2 cells of 14 x 14"),
    "Knob_SieveKnob": (133, 130, "knob", 10, "Sieve easy edit pane pan knob 133 x 130, 10 frames"),
    "Button_ItemSearch": (16, 16, "button", 2, "library name cell, 16 x 16 cells, 2 rows (row 1 selected)"),
    "Button_TabSearch": (16, 16, "button", 2, "library name cell, 16 x 16 cells, 2 rows (row 1 selected)"),
    "Button_TabSearchDark": (16, 16, "button", 2, "library name cell, 16 x 16 cells, 2 rows (row 1 selected)"),
    "SeqView_Blank": (15, 15, "frames", 2, "marker list cells: two 15 x 15 frames, unselected over selected"),
    "SeqView_Mix": (15, 15, "frames", 2, "marker list cells: two 15 x 15 frames, unselected over selected"),
    "SeqView_GuitarProgram": (15, 15, "frames", 2, "marker list cells: two 15 x 15 frames, unselected over selected"),
    "SeqView_SieveProgram": (15, 15, "frames", 2, "marker list cells: two 15 x 15 frames, unselected over selected"),
    "SeqView_LoopA": (15, 15, "frames", 2, "marker list cells: two 15 x 15 frames, unselected over selected"),
    "SeqView_LoopB": (15, 15, "frames", 2, "marker list cells: two 15 x 15 frames, unselected over selected"),
    "SeqView_Playing": (15, 15, "frames", 2, "marker list cells: two 15 x 15 frames, unselected over selected"),
    "ListView_Speaker0": (15, 15, "frames", 2, "library status cell: two 15 x 15 frames, normal over selected"),
    "ListView_Speaker1": (15, 15, "frames", 2, "library status cell: two 15 x 15 frames, normal over selected"),
    "ListView_Speaker2": (15, 15, "frames", 2, "library status cell: two 15 x 15 frames, normal over selected"),
    "ListView_Missing": (15, 15, "frames", 2, "library status cell: two 15 x 15 frames, normal over selected"),
    "ListView_EffectUsed": (15, 15, "frames", 2, "library status cell: two 15 x 15 frames, normal over selected"),
    "ListView_SieveUsed": (15, 15, "frames", 2, "library status cell: two 15 x 15 frames, normal over selected"),
    "Sieve_200": (200, 200, "logo", 0, "bounds: Sieve program icon"),
    "DisplayCover": (379, 54, "cover", 0, "player display cover"),
    "LevelMeter": (307, 6, "meter", 1, "player display level meter, lit"),
    "LevelMeterOff": (307, 6, "meter", 0, "player display level meter, unlit"),
    "PlayerDisplayTimePosPoint": (4, 8, "pospoint", 0, "player display position point"),
}
# The preferences window's tab row: three frames (normal, mouse over, pressed) of 30 x 32 each.
for _name in ("General", "Effect", "Sieve", "Player", "Rec", "Hardware", "Network"):
    EXPLICIT["Prefs_TabButton" + _name] = (30, 32, "tab", 1, "preferences tab row, 3 frames of 30 x 32")
for part in range(1, 10):
    EXPLICIT["Button_SieveInstPart%d" % part] = (75, 48, "button", 2, "Sieve easy page part buttons, 75 x 48, 2 rows")
# Before starting: the expression pedal at rest (pulled back), its cable running to the interface.
EXPLICIT["Calibration_Step1"] = (186, 129, "calibconnect", 0, "pedal calibration pane, 186 x 129")
# The pedal pushed forward (the maximum), pulled back (the minimum), and the range between them.
for step in range(2, 5):
    EXPLICIT["Calibration_Step%d" % step] = (186, 129, "calibstep", 0, "pedal calibration pane, 186 x 129")

# The side column: its pictures take the bounds of the controls that show them.
EXPLICIT.update({
    "PaneBack_Pickup": (127, 90, "sideback", 0, "pickup selector pane 127 x 90"),
    "PaneBack_Metronome": (127, 150, "sideback", 0, "metronome pane 127 x 150"),
    "Slider_MixerBack": (27, 111, "track", 0, "mixer fader 27 x 111"),
    "Slider_MixerTop": (25, 14, "thumb", 0, "mixer fader 27 x 111"),
    "Button_MixerMute": (37, 17, "mixerbutton", 2, "mixer pane 37 x 17, 2 rows"),
    "Button_MixerRec": (37, 18, "mixerbutton", 2, "mixer pane 37 x 18, 2 rows"),
    "Button_TempoUp": (7, 5, "arrow", 1, "metronome pane 7 x 5, 1 row"),
    "Button_TempoDown": (8, 6, "arrow", 1, "metronome pane 8 x 6, 1 row"),
    "PeakIndicator": (23, 12, "peak", 10, "mixer peak lights, 10 frames of 23 x 12"),
    "CPUMeterBack": (62, 8, "track", 0, "CPU meter 62 x 8"),
    "CPUMeter": (60, 6, "bar", 0, "CPU meter 62 x 8, lit part"),
    "TubeTop": (121, 87, "tubetop", 0, "tube pane 121 x 87"),
})
for _name in ("Rhythm14", "Rhythm18", "Rhythm18T", "Rhythm18TMBO", "Rhythm116", "Rhythm116MBO",
              "Click", "SideStick", "Cowbell", "HiHat"):
    EXPLICIT["Icon_" + _name] = (13, 12, "icon", 0, "metronome selectors 13 x 12")
for _name in ("PickupSingle", "PickupHumbacker", "PickupHalfTone", "PickupPhaseOut"):
    EXPLICIT["Icon_" + _name] = (23, 14, "icon", 0, "pickup type selector 23 x 14")
for _name in ("6L6_4Tubes", "6V6_2Tubes", "5881S_2Tubes", "6881_4Tubes", "EL34_2Tubes", "EL34_4Tubes",
              "EL84_2Tubes", "EL84_4Tubes", "KT66_2Tubes"):
    EXPLICIT["TubeBase_" + _name] = (121, 87, "tubebase", 0, "tube pane 121 x 87")
for _name in ("2Tubes", "4Tubes"):
    EXPLICIT["TubeEmission_" + _name] = (121, 87, "tubeglow", 0, "tube pane 121 x 87")
# The marker line's pins: three state columns (normal, mouse over, pressed), one row; the cell is
# the size a marker component takes on the line.
for _name, _cell in (("Blank", (10, 13)), ("GuitarProgram", (10, 13)), ("SieveProgram", (11, 13)),
                     ("LoopA", (11, 18)), ("LoopB", (9, 18)), ("Mix", (12, 13)), ("MixLoopA", (11, 16)),
                     ("MixLoopB", (11, 16))):
    EXPLICIT["Icon_Marker" + _name] = (_cell[0], _cell[1], "markerpin", 1, "marker line pins, 3 x cell strip")
# Captions printed on the side column's backs (the panes' own labels lie outside them), at (x, y).
SIDE_CAPTIONS = {
    "PaneBack_Pickup": [("PICK-UP SELECTOR", 24, 4), ("TYPE", 4, 25), ("TONE", 4, 69)],
    "PaneBack_Metronome": [("METRONOME", 24, 4), ("TEMPO", 4, 28), ("VOLUME", 84, 22), ("RHYTHM", 4, 68),
                           ("BEATS", 84, 68), ("SOUND", 4, 106)],
}
# Fields framed on those backs (x, y, w, h): the tempo field, the selectors.
SIDE_FIELDS = {
    "PaneBack_Pickup": [(2, 37, 123, 18)],
    "PaneBack_Metronome": [(2, 41, 60, 20), (2, 82, 72, 18), (84, 82, 40, 18), (2, 120, 122, 18)],
}

# The pedal set-up: the floating pedal settings and the calibration.
EXPLICIT.update({
    "PaneBack_PedalSettings": (396, 350, "sideback", 0, "pedal settings pane 396 x 350"),
    "LED_FootSWRed": (10, 10, "ledstrip", 2, "pedal settings pane, 3 x 2 cells of 10 x 10"),
    "LED_FootSWGreen": (10, 10, "ledstrip", 2, "pedal settings pane, 3 x 2 cells of 10 x 10"),
    "ExpressionPedal": (98, 124, "pedal", 10, "pedal settings pane, 10 frames of 98 x 124"),
    "ExpPedalMeterBack": (7, 94, "track", 0, "expression pedal meter 7 x 94"),
    "ExpPedalMeterBar": (2, 1, "solid", 0, "expression pedal meter bar, opaque blue"),
    "Calibration_Backdrop": (366, 360, "plate", 0, "pedal calibration pane, under its skin"),
})
SIDE_CAPTIONS["PaneBack_PedalSettings"] = [
    ("PEDAL SETTINGS", 40, 22), ("FOOT SWITCH", 46, 40), ("Program Up/Down", 68, 57), ("Bypass / Effect Parameter", 68, 72),
    ("SW 1", 46, 92), ("SW 2", 134, 92), ("TAP", 46, 131), ("TAP", 134, 131), ("EXPRESSION PEDAL", 241, 52),
    ("MIN", 263, 100), ("MAX", 317, 100), ("SW 1", 80, 262), ("SW 2", 160, 262),
]
SIDE_FIELDS["PaneBack_PedalSettings"] = [(46, 103, 85, 22), (134, 103, 85, 22), (46, 142, 85, 22), (134, 142, 85, 22),
                                         (241, 66, 111, 22), (84, 195, 14, 14), (165, 195, 14, 14)]
SOLID_COLOURS = {"ExpPedalMeterBar": (0, 100, 255)}

# The CD importer window.
EXPLICIT.update({
    "PaneBack_Ripping": (661, 481, "sideback", 0, "CD importer pane 661 x 481"),
    "Button_RippingCheckBox": (13, 12, "toggle", 0, "CD importer track cells, 39 x 24: 3 x 2 boxes of 13 x 12"),
})
# Its title, "IMPORT CD" at (51, 14), is drawn by the window in the interface language.
SIDE_FIELDS["PaneBack_Ripping"] = [(48, 92, 563, 308)]

# Three-slice parts of the look and feel's push buttons and combo boxes: "Button_General" + part + size.
SLICE_SIZES = [((6, 20), (1, 20), (7, 20), (7, 17), (1, 17), (5, 17)),
               ((6, 28), (1, 28), (6, 28), (6, 25), (1, 25), (5, 25)),
               ((7, 40), (1, 40), (7, 40), (6, 37), (1, 37), (5, 37))]
for sizes in SLICE_SIZES:
    back = sizes[:3]
    face = sizes[3:]
    for side, (w, h) in zip(("Left", "Mid", "Right"), back):
        EXPLICIT["Button_General%sBack_%dx%d" % (side, w, h)] = (w, h, "slice", 0, "look and feel three-slice frame")
    for state in ("Normal", "MouseOver", "MouseDown"):
        for side, (w, h) in zip(("Left", "Mid", "Right"), face):
            EXPLICIT["Button_General%s%s_%dx%d" % (side, state, w, h)] = (w, h, "slice", 0, "look and feel three-slice face")

# The model catalogs: their buttons (captioned by the pane) and the backgrounds that hold a grid with
# the side panel at its right (5 x 4 and 4 x 4 grids of 135 x 110 cells are wider than 686).
EXPLICIT.update({
    "Button_CatalogOK": (65, 27, "plain", 1, "catalog pane OK, 65 x 27, 1 row (captioned by the pane)"),
    "Button_CatalogCancel": (65, 27, "plain", 1, "catalog pane Cancel, 65 x 27, 1 row (captioned by the pane)"),
    "Button_CatalogClose": (11, 11, "plain", 1, "catalog pane close box, 11 x 11, 1 row"),
    "CatalogBack_5x4General": (800, 640, "plate", 0, "catalog 5 x 4 grid from 101, 59 and its side panel"),
    "CatalogBack_4x4General": (800, 511, "plate", 0, "catalog 4 x 4 grid from 100, 113 and its side panel"),
})

# The software-update program's skin: its background with the logo, three-slice buttons (back and
# face, small and large) and the Install box sheet; the tray launcher's two icons.
EXPLICIT.update({
    "Background": (447, 390, "plate", 0, "update list pane and message boxes, stretched"),
    "ToggleButton": (16, 16, "toggle", 0, "update list Install boxes, 3 x 2 cells of 16 x 16"),
    "AldorLogoMini": (113, 65, "logo", 0, "update list pane logo at 10, 20"),
    "PKETaskIconConnected": (22, 22, "icon", 0, "tray launcher: the interface is plugged in"),
    "PKETaskIconDisconnected": (22, 22, "icon", 0, "tray launcher: no interface"),
})
for _w_l, _w_m, _w_r, _h_back, _f_l, _f_r, _h_face in ((6, 1, 7, 20, 7, 5, 17), (6, 1, 6, 28, 6, 5, 25)):
    for _side, _w in (("L", _w_l), ("R", _w_r), ("M", _w_m)):
        EXPLICIT["Button_%sBack_%dx%d" % (_side, _w, _h_back)] = (_w, _h_back, "slice", 0, "update program button frame")
    for _state in ("Normal", "MouseOver", "MouseDown"):
        for _side, _w in (("L", _f_l), ("R", _f_r), ("M", 1)):
            EXPLICIT["Button_%s%s_%dx%d" % (_side, _state, _w, _h_face)] = (_w, _h_face, "slice", 0, "update program button face")

# Words a picture prints in place of its name; an empty text prints none (the button draws its caption).
CAPTIONS = {
    "Background": "", "AldorLogoMini": "Aldor", "PKETaskIconConnected": "P", "PKETaskIconDisconnected": "-",
    "Button_SieveInstPart1": "Solo Classic", "Button_SieveInstPart2": "Solo Modern", "Button_SieveInstPart3": "Solo Metal",
    "Button_SieveInstPart4": "Backing Classic", "Button_SieveInstPart5": "Backing Modern",
    "Button_SieveInstPart6": "Backing Metal", "Button_SieveInstPart7": "Acoustic", "Button_SieveInstPart8": "Bass",
    "Button_SieveInstPart9": "Vocal", "Button_ElasticDip": "E.Dip", "Button_ElasticBeam": "E.Beam",
    "Button_LShelf": "L Shelf", "Button_RShelf": "R Shelf",
    "Button_SieveReduce": "", "Button_SieveExtract": "", "Button_SieveEasyOrExpert": "", "Button_SieveSave": "",
    "Button_SieveSaveAs": "", "Button_SieveRedExt": "",
    "Button_Calibration": "",
}

# Words that are part of a background picture, at their places (x, y of the word's top-left corner).
BACKGROUND_WORDS = {
    "PaneBack_SieveExpertEdit": [(256, 42, "Lo"), (473, 42, "Hi"), (256, 81, "Area"), (256, 113, "Direction"),
                                 (256, 137, "Width"), (256, 162, "Gain")],
    "PaneBack_SieveEasyEdit": [(350, 36, "Pan")],
}

# Captions and signs printed beside the controls that a pane lays over its background, where the
# controls' own pictures are shared by several of them (the tuner's two calibration buttons, its bypass
# and mute switches) or carry no words (the mixer's knobs): ("text", centre x, top, words) or
# ("up" / "down", centre x, centre y, size) in the picture's coordinates. The words are the panes'
# own fixed captions.
TUNER_MARKS = [("text", 107, 13, "CALIB"), ("up", 129, 30, 7), ("down", 129, 48, 7),
               ("text", 53, 31, "BYPASS"), ("text", 53, 58, "MUTE")]
BACKGROUND_MARKS = {
    "PaneBack_Tnr_LED": TUNER_MARKS,
    "PaneBack_Tnr_Needle": TUNER_MARKS,
    # the mixer's picture lies at (13, 14) of its pane; the knobs' centres at 31, 72 and 112 of the pane
    "PaneBack_Mixer": [("text", 18, 12, "PAN", 8), ("text", 59, 12, "ECHO", 8), ("text", 99, 12, "LOUDNESS", 8)],
}


def draw_marks(d, name, w):
    for kind, x, y, what, *size in BACKGROUND_MARKS.get(name, []):
        if kind == "text":
            f = font(size[0] if size else 9)
            tw = d.textlength(what, font=f)
            left = min(max(2, x - tw / 2), w - 2 - tw)
            d.text((left, y), what, font=f, fill=AMBER + (255,))
        else:
            half = what / 2.0
            tip, base = (y - half, y + half) if kind == "up" else (y + half, y - half)
            d.polygon([(x, tip), (x + half, base), (x - half, base)], fill=AMBER + (255,))


# Pictures of the Images table without a picture: nothing asks for them.
WITHOUT_PICTURE = {"CatalogRack_TunerNeedle", "CatalogRack_TunerLED", "CatalogRackNR_PresenceNR"}


def by_rule(name, group):
    """Sizes of the families whose users place every member at one size."""
    if name.startswith("PaneBack_Rvb_HD"):
        return (811, 97, "plate", 0, "effect rack 811 x 97")
    if name.startswith("PaneBack_"):
        return (812, 98, "plate", 0, "effect rack 812 x 98")
    # The routing view's buttons derive their pressed and mouse-over looks from one picture; an amp
    # over its cabinet is as large as one combination picture.
    if name.startswith("ModuleCombi_"):
        return (76, 92, "module", 0, "bounds: routing pane amp and cabinet button")
    if name.startswith(("ModuleAmp_", "ModuleCab_")):
        return (76, 46, "module", 0, "bounds: routing pane amp or cabinet half")
    if name.startswith("ModuleTuner_"):
        return (62, 64, "module", 0, "bounds: routing pane tuner button, room for the mini tuner")
    if name.startswith("Module"):
        return (62, 58, "module", 0, "bounds: routing pane module button")
    if name.startswith("CatalogRack"):
        return (210, 52, "plate", 0, "catalog side panel, above the selected model, at grid right + 20")
    if name.startswith("CatalogLogo_"):
        return (96, 16, "logo", 0, "catalog cell logo, centred over the item")
    if name.startswith("CatalogItem_Amp"):
        return (128, 68, "plate", 0, "catalog amp cell 135 x 110, unscaled at 3, 21")
    if name.startswith("CatalogItem_"):
        return (134, 90, "plate", 0, "catalog cabinet cell 135 x 110, unscaled at 0, 0")
    if name.startswith("CatalogBack_"):
        return (686, 511, "plate", 0, "catalog pane 686 x 511")
    if name.startswith("Knob_"):
        return (48, 48, "knob", 101, "effect edit pane knobs, 101 frames")
    if name.startswith("Button_"):
        return (24, 20, "button", 2, "bounds: effect rack buttons, 2 rows")
    if name.startswith("TubeBase_") or name.startswith("TubeEmission_") or name == "TubeTop":
        return (121, 87, "plate", 0, "amp body tube display 121 x 87")
    if name.startswith("Icon_") and name.endswith("128"):
        return (128, 128, "icon", 0, "bounds: library icons 128")
    if name.startswith("Icon_Marker"):
        return (33, 16, "icon", 0, "bounds: marker line icons")
    if name.startswith("Icon_"):
        return (16, 16, "icon", 0, "bounds: list icons")
    if name.startswith("Pickup_") or name.startswith("Metronome_"):
        return (41, 26, "menu2", 0, "custom menu item, 41 x 52 two-frame strip")
    if name.startswith("MouseCursor_"):
        return (32, 32, "icon", 0, "bounds: mouse cursor")
    if name.startswith("Segment_"):
        return (10 * (12 if name.endswith("Large") else 8), 16 if name.endswith("Large") else 11, "digits", 0,
                "bounds: segment digits 0-9")
    if name in ("PeakIndicator",):
        return (10, 10, "led", 0, "bounds: level meter peak")
    if name == "ExpressionPedal":
        return (60, 90, "plate", 0, "bounds: pedal settings pane")
    if name.startswith("TunerModule_Seg") or name.startswith("TunerLed"):
        return (6, 12, "led", 0, "bounds: tuner LEDs")
    if name.startswith("TunerPane_Led"):
        return (14, 14, "led", 0, "bounds: tuner pane LEDs")
    if name.startswith("TunerPane_"):
        return (550, 33, "plate", 0, "tuner pane 550 x 33")
    if name.startswith("TunerModule_"):
        return (16, 16, "icon", 0, "bounds: tuner module")
    return (32, 32, "icon", 0, "bounds")


def read_images(xml_path):
    root = ET.parse(xml_path).getroot()
    rows = []
    for index, group in enumerate(root):
        for image in group:
            rows.append((image.get("Name"), index))
    return rows


def all_pictures(xml_path):
    """(name, width, height, layout, count, source, group) of every picture, in a fixed order."""
    seen = set()
    out = []
    for name, group in read_images(xml_path):
        if name in WITHOUT_PICTURE or name in seen:
            continue
        seen.add(name)
        spec = EXPLICIT.get(name) or by_rule(name, group)
        out.append((name,) + spec + (group,))
    for name in sorted(EXPLICIT):
        if name not in seen:
            seen.add(name)
            out.append((name,) + EXPLICIT[name] + (-1,))
    return out


# ---------------------------------------------------------------------------------------------------
# Drawing
# ---------------------------------------------------------------------------------------------------
Image = ImageDraw = ImageFont = None
_fonts = {}


def load_pil():
    # Only drawing needs PIL; listing the names (at configure time) does not.
    global Image, ImageDraw, ImageFont
    from PIL import Image, ImageDraw, ImageFont  # noqa: F811


def font(size):
    size = max(6, int(size))
    if size not in _fonts:
        _fonts[size] = ImageFont.truetype(FONT_FILE, size)
    return _fonts[size]


def mix(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


# Buttons whose owner draws the caption itself, in its own font and offset: their plates stay blank.
CAPTIONED_BY_OWNER = {
    "Button_Compare", "Button_Save", "Button_SaveAs", "Button_Info", "Button_Snapshot", "Button_Upload",
    "Button_Audition", "Button_Pedal",
}


# Model names by picture, read from the engine's tables (--names): a model's picture prints its
# model's own name, not one guessed from the picture's key.
MODEL_NAMES = {}


def read_model_names(path):
    with open(path, encoding="utf-8") as f:
        for line in f:
            key, _, text = line.rstrip("\n").partition("\t")
            if key and text:
                MODEL_NAMES.setdefault(key, text)


def caption(name):
    """The words a picture prints: its model's name, else the part after the family prefix, split at
    capitals and digits."""
    if name in CAPTIONS:
        return CAPTIONS[name]
    if name in MODEL_NAMES:
        return MODEL_NAMES[name]
    stem = name.split("_", 1)[1] if "_" in name else name
    for prefix in ("Amp", "Cab", "Combi", "Pedal", "Mod", "Delay", "Reverb", "Pdl", "Dly", "Rvb", "Nrd", "Tnr"):
        if stem.startswith(prefix + "_"):
            stem = stem[len(prefix) + 1:]
            break
        if stem.startswith(prefix) and len(stem) > len(prefix) and (stem[len(prefix)].isupper() or stem[len(prefix)].isdigit()):
            stem = stem[len(prefix):]
            break
    stem = stem.lstrip("_")
    words = re.findall(r"[A-Z]{2,}(?=[A-Z][a-z]|\d|$)|[A-Z]?[a-z]+|\d+x\d+|\d+[A-Za-z]*|[A-Z]+", stem)
    return " ".join(words) if words else stem


def plate(w, h, base=CHARCOAL):
    top = mix(base, (0x48, 0x48, 0x4C), 0.35)
    column = Image.linear_gradient("L").resize((1, h))
    img = Image.composite(Image.new("RGBA", (1, h), base + (255,)), Image.new("RGBA", (1, h), top + (255,)), column)
    img = img.resize((w, h))
    d = ImageDraw.Draw(img)
    if w > 2 and h > 2:
        d.line([(0, 0), (w - 1, 0)], fill=(0x5A, 0x5A, 0x60, 255))
        d.line([(0, h - 1), (w - 1, h - 1)], fill=CHARCOAL_DARK + (255,))
    return img, d


def centred_text(d, box, text, colour, size):
    x0, y0, x1, y1 = box
    f = font(size)
    while size > 6 and d.textlength(text, font=f) > (x1 - x0) - 4:
        size -= 1
        f = font(size)
    tw = d.textlength(text, font=f)
    asc, desc = f.getmetrics()
    d.text((x0 + ((x1 - x0) - tw) / 2, y0 + ((y1 - y0) - (asc + desc)) / 2), text, font=f, fill=colour)


def is_background(name):
    return name.startswith(("PaneBack_", "PaneCover_", "Background_", "WindowsSystemMenuBar", "CatalogBack_"))


def draw_module(name, w, h):
    """A stomp box seen from above: a rounded charcoal case with an amber rim and the model's name.
    An amplifier or cabinet prints its name low on its front: the catalogs lay the brand's name plate
    across the middle of the picture."""
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, w - 1, h - 1], radius=6, fill=CHARCOAL + (255,), outline=AMBER + (255,), width=2)
    d.rounded_rectangle([4, 4, w - 5, h // 3], radius=3, fill=CHARCOAL_LIGHT + (255,))
    if name.startswith(("ModuleCombi_", "ModuleAmp_", "ModuleCab_")):
        centred_text(d, (2, int(h * 0.68), w - 2, h - 3), caption(name), TEXT + (255,), 10)
    else:
        centred_text(d, (2, h // 3, w - 2, h - 2), caption(name), TEXT + (255,), 11)
    return img


# Dark wells under the red names the panes print on some backgrounds (x, y, w, h, fill): the program
# name on the header, the model names on the racks, the tuner's calibration value. Red on the charcoal plates reads at about 3 : 1;
# on these wells at 4.5 : 1 or more.
NAME_WELL = (0x10, 0x10, 0x12)
PROGRAM_WELL = (0x04, 0x04, 0x05)


def name_wells(name):
    if name == "PaneBack_HeaderRouting":
        return [(14, 17, 326, 37, PROGRAM_WELL)]
    if name.startswith("PaneBack_Tnr_"):
        return [(86, 62, 44, 20, NAME_WELL)]  # the calibration value, "440Hz"
    if name.startswith("PaneBack_Amp_"):
        return [(70, 17, 142, 28, NAME_WELL), (70, 55, 142, 28, NAME_WELL)]
    if name.startswith(("PaneBack_Pdl_", "PaneBack_Nrd_", "PaneBack_Mod_", "PaneBack_Dly_", "PaneBack_Rvb_")):
        return [(69, 36, 142, 28, NAME_WELL)]
    return []


# The catalogs print their captions in the program's gold, which needs a ground a little darker than
# the other plates' tops for 4.5 : 1.
CATALOG_BASE = (0x1E, 0x1E, 0x20)


def draw_plate(name, w, h):
    img, d = plate(w, h, CATALOG_BASE if name.startswith("CatalogBack") else CHARCOAL)
    for x, y, ww, wh, fill in name_wells(name):
        d.rounded_rectangle([x, y, x + ww - 1, y + wh - 1], radius=4, fill=fill + (255,), outline=(0x4A, 0x4A, 0x50, 255))
    if w >= 40 and h >= 12:
        # an amber rule along the top and the name at the left, as on a rack front
        d.rectangle([0, 0, w - 1, max(0, min(2, h // 12))], fill=AMBER + (255,))
        if is_background(name):
            # backgrounds sit behind menus, texts and panes: a printed name would show through them
            for x, y, word in BACKGROUND_WORDS.get(name, []):
                d.text((x, y), word, font=font(9), fill=TEXT + (255,))
            draw_marks(d, name, w)
            if name == "PaneBack_SieveEditBase":
                draw_sieve_foot(img, d, w, h)
            return img
        size = max(8, min(18, h // 5 if h > 40 else h - 6))
        text = caption(name)
        f = font(size)
        d.text((8, max(2, min(h - size - 2, 6))), text, font=f, fill=TEXT + (255,))
    return img


# The Sieve panel's pages are 230 high over its 300-high frame: the frame's foot carries the panel's
# name plate, the Sieve's symbol and its name.
SIEVE_PAGE_HEIGHT = 230


def draw_sieve_foot(img, d, w, h):
    top = SIEVE_PAGE_HEIGHT + 6
    d.line([(12, SIEVE_PAGE_HEIGHT + 1), (w - 13, SIEVE_PAGE_HEIGHT + 1)], fill=mix(CHARCOAL, AMBER, 0.5) + (255,))
    d.rounded_rectangle([12, top, w - 13, h - 10], radius=6, fill=CHARCOAL_DARK + (255,), outline=(0x4A, 0x4A, 0x50, 255))
    side = h - 10 - top - 10
    img.alpha_composite(glyph_picture("Icon_C-HAFF", side, side, AMBER), (24, top + 5))
    f = font(26)
    d.text((24 + side + 12, (top + h - 10) / 2), "SIEVE", font=f, fill=AMBER + (255,), anchor="lm")
    tw = d.textlength("SIEVE", font=f)
    d.text((24 + side + 12 + tw + 12, (top + h - 10) / 2 + 1), "guitar winnowing", font=font(13), fill=TEXT + (255,), anchor="lm")


def draw_logo(name, w, h):
    img, d = plate(w, h, CHARCOAL_DARK)
    d.rectangle([0, 0, w - 1, h - 1], outline=AMBER + (255,))
    centred_text(d, (0, 0, w, h), caption(name).upper(), AMBER + (255,), h * 0.55)
    return img


def pick_outline(cx, top, size):
    """A plectrum: a rounded triangle, point down, as polygon points."""
    pts = []
    for k in range(120):
        t = 2 * math.pi * k / 120
        # a circle pulled into a rounded triangle (three lobes), the bottom lobe stretched into the point
        r = size * (1.0 + 0.12 * math.cos(3 * (t - math.pi / 2)))
        x, y = math.cos(t) * r, math.sin(t) * r
        if y > 0:
            y *= 1.0 + 0.35 * (y / size)
        pts.append((cx + x, top + size + y))
    return pts


def draw_about(name, w, h):
    """The splash and about picture: the logo in the upper half, dark bands under the texts the two
    panes draw (version and build right-aligned at 224 and 246, the start-up message at the bottom
    left, the copyright at the bottom right) so that their light grey reads on it."""
    scale = 2
    big = Image.new("RGBA", (w * scale, h * scale), CHARCOAL_DARK + (255,))
    d = ImageDraw.Draw(big)
    # a soft light from the upper left
    for k in range(24):
        r = (24 - k) * 18 * scale
        d.ellipse([150 * scale - r, 40 * scale - r, 150 * scale + r, 40 * scale + r],
                  fill=mix(CHARCOAL_DARK, (0x30, 0x30, 0x34), k / 24.0) + (255,))
    # the plectrum
    pick = [(x * scale, y * scale) for x, y in pick_outline(170, 34, 62)]
    d.polygon(pick, fill=AMBER + (255,))
    inner = [(x * scale, y * scale) for x, y in pick_outline(170, 48, 48)]
    d.polygon(inner, fill=mix(AMBER, (0xFF, 0xE8, 0x90), 0.35) + (255,))
    f = ImageFont.truetype(FONT_FILE, 64 * scale)
    d.text((170 * scale, 100 * scale), "P", font=f, fill=CHARCOAL_DARK + (255,), anchor="mm")
    # the word mark
    f = ImageFont.truetype(FONT_FILE, 58 * scale)
    d.text((262 * scale, 100 * scale), "PLEKTRA", font=f, fill=TEXT + (255,), anchor="lm")
    f = ImageFont.truetype(FONT_FILE.replace("Bold", "Regular"), 15 * scale)
    d.text((265 * scale, 140 * scale), "guitar practice and play-along", font=f, fill=AMBER + (255,), anchor="lm")
    img = big.resize((w, h), Image.LANCZOS)
    d = ImageDraw.Draw(img)
    # rules above the version lines and above the foot
    d.rectangle([0, 0, w - 1, 2], fill=AMBER + (255,))
    d.line([(90, 214), (w - 91, 214)], fill=mix(CHARCOAL_DARK, AMBER, 0.6) + (255,))
    d.line([(17, 404), (w - 18, 404)], fill=mix(CHARCOAL_DARK, AMBER, 0.4) + (255,))
    d.rectangle([0, 0, w - 1, h - 1], outline=(0x55, 0x55, 0x5A, 255))
    return img


def cell_glyph(d, kind, s, colour, back):
    """One list-cell symbol on a canvas s pixels square (drawn large, then scaled down)."""
    u = s / 15.0
    if kind == "Blank":
        # an empty marker flag
        d.line([(4 * u, 2 * u), (4 * u, 13 * u)], fill=colour, width=int(1.4 * u))
        d.polygon([(4 * u, 2 * u), (12 * u, 4.5 * u), (4 * u, 7 * u)], outline=colour, width=int(1.2 * u))
        return
    if kind in ("Playing",) or kind.startswith("Speaker"):
        # a loudspeaker; the speaker frames add 0, 1 or 2 sound waves
        d.polygon([(2 * u, 5.5 * u), (4.5 * u, 5.5 * u), (8 * u, 2.5 * u), (8 * u, 12.5 * u), (4.5 * u, 9.5 * u),
                   (2 * u, 9.5 * u)], fill=colour)
        waves = 2 if kind == "Playing" else int(kind[-1])
        for k in range(waves):
            r = (2.5 + 2.5 * k) * u
            d.arc([8 * u - r, 7.5 * u - r, 8 * u + r, 7.5 * u + r], -50, 50, fill=colour, width=int(1.3 * u))
        return
    if kind == "Missing":
        d.line([(3.5 * u, 3.5 * u), (11.5 * u, 11.5 * u)], fill=colour, width=int(2.2 * u))
        d.line([(11.5 * u, 3.5 * u), (3.5 * u, 11.5 * u)], fill=colour, width=int(2.2 * u))
        return
    letters = {"Mix": "GS", "GuitarProgram": "G", "SieveProgram": "S", "LoopA": "A", "LoopB": "B",
               "EffectUsed": "E", "SieveUsed": "S"}[kind]
    d.rounded_rectangle([1.5 * u, 1.5 * u, 13.5 * u, 13.5 * u], radius=3 * u, fill=back, outline=colour, width=int(1.1 * u))
    f = ImageFont.truetype(FONT_FILE, int((8.5 if len(letters) == 1 else 6.5) * u))
    d.text((7.5 * u, 7.7 * u), letters, font=f, fill=colour, anchor="mm")


CELL_COLOURS = {"GuitarProgram": AMBER, "EffectUsed": AMBER, "SieveProgram": (0x4A, 0x9A, 0xD8),
                "SieveUsed": (0x4A, 0x9A, 0xD8), "Mix": (0x9A, 0xC8, 0x4A), "LoopA": (0xE0, 0x50, 0x40),
                "LoopB": (0xE0, 0x50, 0x40), "Missing": (0xE0, 0x40, 0x30)}


def draw_frames(name, w, h, frames):
    """A list cell's picture: frames of w x h stacked, the upper for a normal row, the lower for a
    selected one; each frame holds the whole symbol, clear of the frame's edges."""
    kind = name.split("_", 1)[1]
    strip = Image.new("RGBA", (w, h * frames), (0, 0, 0, 0))
    scale = 8
    for k in range(frames):
        colour = CELL_COLOURS.get(kind, TEXT)
        if k == 1:
            colour = mix(colour, (0xFF, 0xFF, 0xFF), 0.45)
        big = Image.new("RGBA", (w * scale, h * scale), (0, 0, 0, 0))
        cell_glyph(ImageDraw.Draw(big), kind, w * scale, colour + (255,), CHARCOAL_DARK + (255,))
        strip.paste(big.resize((w, h), Image.LANCZOS), (0, k * h))
    return strip


# The mixer's buttons carry the pane's captions in white (off), red (Rec on) and blue (channel on):
# their face stays near black in every state so that all three read on it, and the state shows in
# the rim.
MIXER_FACE = (0x0E, 0x0E, 0x10)
MIXER_ON_RIM = {"Button_MixerRec": (0xE8, 0x30, 0x20), "Button_MixerMute": (0x10, 0x98, 0xF0)}


def draw_mixer_button(name, w, h, rows):
    strip = Image.new("RGBA", (3 * w, rows * h), (0, 0, 0, 0))
    d = ImageDraw.Draw(strip)
    for row in range(rows):
        for column in range(3):
            x, y = column * w, row * h
            rim = MIXER_ON_RIM[name] if row else (0x5A, 0x5A, 0x60)
            if column == 1:
                rim = mix(rim, (0xFF, 0xFF, 0xFF), 0.3)
            elif column == 2:
                rim = mix(rim, (0, 0, 0), 0.25)
            d.rounded_rectangle([x, y, x + w - 1, y + h - 1], radius=3, fill=MIXER_FACE + (255,), outline=rim + (255,),
                                width=2 if row else 1)
            if column == 2:
                d.rounded_rectangle([x + 2, y + 2, x + w - 3, y + h - 3], radius=2, outline=(0x00, 0x00, 0x00, 255))
    return strip


def draw_bypass(name, w, h, rows):
    """The racks' bypass controls, row 0 on (the module is heard) and row 1 bypassed, as the rack picks
    its row, in the three mouse-state columns: a lamp, a lever switch, a foot switch and a push button,
    each with a lamp that lights when on."""
    scale = 6
    strip = Image.new("RGBA", (3 * w, rows * h), (0, 0, 0, 0))
    for row in range(rows):
        for column in range(3):
            on = row == 0
            big = Image.new("RGBA", (w * scale, h * scale), (0, 0, 0, 0))
            d = ImageDraw.Draw(big)
            W, H = w * scale, h * scale
            lit = (0xFF, 0x40, 0x28) if on else (0x50, 0x1A, 0x16)
            metal = (0x8A, 0x8A, 0x90) if column != 1 else (0xB0, 0xB0, 0xB6)
            if column == 2:
                metal = mix(metal, (0, 0, 0), 0.3)

            def lamp(cx, cy, r):
                if on:
                    d.ellipse([cx - r * 1.6, cy - r * 1.6, cx + r * 1.6, cy + r * 1.6], fill=lit + (70,))
                d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=lit + (255,), outline=(0x20, 0x08, 0x06, 255), width=scale // 2)
                d.ellipse([cx - r * 0.45, cy - r * 0.6, cx - r * 0.05, cy - r * 0.2], fill=mix(lit, (0xFF, 0xFF, 0xFF), 0.6) + (255,))

            if name == "Button_BypassLed":
                lamp(W / 2, H / 2, W * 0.36)
            elif name == "Button_BypassToggle":
                # a round nut and a lever: down when off, up when on
                d.ellipse([W * 0.15, H * 0.33, W * 0.85, H * 0.67], fill=CHARCOAL_DARK + (255,), outline=metal + (255,), width=scale)
                tip_y = H * 0.2 if on else H * 0.8
                d.line([(W / 2, H / 2), (W / 2, tip_y)], fill=metal + (255,), width=int(W * 0.22))
                d.ellipse([W / 2 - W * 0.16, tip_y - W * 0.16, W / 2 + W * 0.16, tip_y + W * 0.16], fill=metal + (255,))
            else:
                d.rounded_rectangle([scale, scale, W - scale, H - scale], radius=4 * scale, fill=CHARCOAL_LIGHT + (255,),
                                    outline=metal + (255,), width=scale)
                r = min(W, H) * 0.16
                if name == "Button_BypassSquare":
                    d.ellipse([W * 0.28, H * 0.42, W * 0.72, H * 0.86], fill=metal + (255,), outline=(0x30, 0x30, 0x34, 255), width=scale)
                    lamp(W / 2, H * 0.22, r * 0.8)
                else:
                    lamp(W * 0.26, H / 2, r)
                    d.rounded_rectangle([W * 0.48, H * 0.3, W * 0.82, H * 0.7], radius=2 * scale, fill=metal + (255,))
            strip.paste(big.resize((w, h), Image.LANCZOS), (column * w, row * h))
    return strip


def draw_alert_icon(name, w, h):
    """The alert boxes' icons: a warning triangle with its mark, an information disc with its letter."""
    scale = 4
    big = Image.new("RGBA", (w * scale, h * scale), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    W, H = w * scale, h * scale
    if "Warning" in name:
        m = 3 * scale
        d.polygon([(W / 2, m), (W - m, H - m), (m, H - m)], fill=AMBER + (255,), outline=CHARCOAL_DARK + (255,))
        inner = 9 * scale
        d.polygon([(W / 2, m + inner * 1.3), (W - m - inner, H - m - inner * 0.55), (m + inner, H - m - inner * 0.55)],
                  fill=mix(AMBER, (0xFF, 0xE8, 0x90), 0.35) + (255,))
        bar_w = W * 0.07
        d.rounded_rectangle([W / 2 - bar_w, H * 0.34, W / 2 + bar_w, H * 0.68], radius=bar_w, fill=CHARCOAL_DARK + (255,))
        d.ellipse([W / 2 - bar_w * 1.1, H * 0.74, W / 2 + bar_w * 1.1, H * 0.74 + bar_w * 2.2], fill=CHARCOAL_DARK + (255,))
    else:
        d.ellipse([scale, scale, W - scale, H - scale], fill=(0x3A, 0x7A, 0xC8, 255), outline=(0xE8, 0xE8, 0xF0, 255), width=2 * scale)
        f = ImageFont.truetype(FONT_FILE, int(H * 0.62))
        d.text((W / 2, H * 0.53), "i", font=f, fill=(0xFF, 0xFF, 0xFF, 255), anchor="mm")
    return big.resize((w, h), Image.LANCZOS)


def draw_credit(name, w, h):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    centred_text(d, (0, 0, w, h), "Time stretching: Rubber Band Library", TEXT + (255,), h * 0.5)
    return img


def knob_frame(size_w, size_h, p):
    scale = 3
    W, H = size_w * scale, size_h * scale
    img = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    r = min(W, H) / 2 - scale
    cx, cy = W / 2, H / 2
    d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=CHARCOAL_DARK + (255,))
    d.ellipse([cx - r * 0.82, cy - r * 0.82, cx + r * 0.82, cy + r * 0.82], fill=CHARCOAL_LIGHT + (255,),
              outline=(0x55, 0x55, 0x5A, 255), width=scale)
    # the travelled arc in amber, from the lowest position to the pointer
    start = 135.0
    sweep = 270.0 * p
    if sweep > 0.5:
        d.arc([cx - r, cy - r, cx + r, cy + r], start, start + sweep, fill=AMBER + (255,), width=max(scale, int(r * 0.14)))
    a = math.radians(start + sweep)
    inner, outer = r * 0.2, r * 0.78
    d.line([(cx + inner * math.cos(a), cy + inner * math.sin(a)), (cx + outer * math.cos(a), cy + outer * math.sin(a))],
           fill=AMBER + (255,), width=max(scale, int(r * 0.12)))
    return img.resize((size_w, size_h), Image.LANCZOS)


def draw_knob(name, w, h, frames):
    strip = Image.new("RGBA", (w, h * frames), (0, 0, 0, 0))
    for k in range(frames):
        strip.paste(knob_frame(w, h, k / (frames - 1)), (0, k * h))
    return strip


STATE_FILL = [CHARCOAL, (0x48, 0x48, 0x4E), CHARCOAL_DARK]


# Small buttons that say what they do by a sign: close, previous (up), next (down), open a menu.
def _up(d, side, ink):
    skin_glyphs.triangle(d, side, ink, True)


def _down(d, side, ink):
    skin_glyphs.triangle(d, side, ink, False)


SMALL_GLYPHS = {
    "Button_ClosePane": skin_glyphs.cross,
    "Button_ProgramUp": _up, "Button_SieveProgramUp": _up, "Button_ProgramLevelUp": _up,
    "Button_ProgramDown": _down, "Button_SieveProgramDown": _down, "Button_ProgramLevelDown": _down,
    "Button_AuditionMenu": _down, "Button_SnapshotMenu": _down,
}


def button_cell(name, w, h, column, row, rows):
    cell = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(cell)
    fill = STATE_FILL[column]
    if row > 0:
        # A lit face stays dark, with an amber rim: the program draws a lit button's caption in a
        # light blue, which on an amber face read at 2.7 : 1.
        fill = mix(CHARCOAL_DARK if column != 1 else CHARCOAL, AMBER, 0.12 + 0.05 * (row - 1))
    radius = max(1, min(w, h) // 5)
    d.rounded_rectangle([0, 0, w - 1, h - 1], radius=radius, fill=fill + (255,),
                        outline=(AMBER if column > 0 or row > 0 else (0x60, 0x60, 0x66)) + (255,))
    if column == 2 and w > 4 and h > 4:
        d.rounded_rectangle([1, 1, w - 2, h - 2], radius=max(1, radius - 1), outline=CHARCOAL_DARK + (255,))
    text = "" if name in CAPTIONED_BY_OWNER else caption(name)
    if name in ("Button_MixerMute", "Button_MixerRec") or (name in CAPTIONS and not text):
        return cell
    if name in SMALL_GLYPHS:
        ink = TEXT if column == 0 else (0xFF, 0xD4, 0x40)
        side = min(w, h)
        big = Image.new("RGBA", (side * 8, side * 8), (0, 0, 0, 0))
        SMALL_GLYPHS[name](ImageDraw.Draw(big), side * 8, ink + (255,))
        cell.alpha_composite(big.resize((side, side), Image.LANCZOS), ((w - side) // 2, (h - side) // 2))
    elif w >= 36 and h >= 12:
        centred_text(d, (2, 0, w - 2, h), text, (TEXT if row == 0 else (0xFF, 0xF6, 0xD8)) + (255,), min(h * 0.6, 12))
    else:
        # too small for words: a lamp that shows the row (dim when off, amber when on)
        rr = max(1.5, min(w, h) / 5)
        cx, cy = w / 2, h / 2
        lamp = mix((0x50, 0x48, 0x30), AMBER, 1.0 if row > 0 else 0.0)
        if column == 1:
            lamp = mix(lamp, (0xFF, 0xFF, 0xFF), 0.25)
        d.ellipse([cx - rr, cy - rr, cx + rr, cy + rr], fill=lamp + (255,))
        for extra in range(1, row):
            ex = cx + (extra * 2 * rr + rr) * (1 if extra % 2 else -1)
            if 0 <= ex - rr and ex + rr < w:
                d.ellipse([ex - rr / 2, cy - rr / 2, ex + rr / 2, cy + rr / 2], fill=AMBER + (255,))
    return cell


def draw_button(name, w, h, rows):
    strip = Image.new("RGBA", (3 * w, rows * h), (0, 0, 0, 0))
    for row in range(rows):
        for column in range(3):
            strip.paste(button_cell(name, w, h, column, row, rows), (column * w, row * h))
    return strip


def status_glyph(d, name, w, h, row, colour, u):
    """The status strip's symbols, drawn u times larger than the cell: a list with a plus (new source
    list), crossed arrows (shuffle), a straight arrow / a closed loop / a loop with a 1 (repeat off, all,
    one), a bracketed span (loop region) and a flag with an arrow (program changes at markers)."""
    cx, cy = w * u / 2, h * u / 2
    lw = max(1, int(1.6 * u))

    def arrow_head(x, y, dx, dy, size):
        # a filled head pointing along (dx, dy)
        px, py = -dy, dx
        d.polygon([(x + dx * size, y + dy * size), (x + px * size * 0.8, y + py * size * 0.8),
                   (x - px * size * 0.8, y - py * size * 0.8)], fill=colour)

    if name == "Button_AddLibrary":
        for k in range(3):
            y = cy + (k - 1) * 4 * u
            d.line([(cx - 9 * u, y), (cx + 1 * u, y)], fill=colour, width=lw)
        d.line([(cx + 6 * u, cy - 5 * u), (cx + 6 * u, cy + 5 * u)], fill=colour, width=int(2.2 * u))
        d.line([(cx + 1 * u, cy), (cx + 11 * u, cy)], fill=colour, width=int(2.2 * u))
    elif name == "Button_Shuffle":
        d.line([(cx - 9 * u, cy + 4 * u), (cx + 5 * u, cy - 4 * u)], fill=colour, width=lw)
        d.line([(cx - 9 * u, cy - 4 * u), (cx + 5 * u, cy + 4 * u)], fill=colour, width=lw)
        arrow_head(cx + 5 * u, cy - 4 * u, 1, 0, 3.5 * u)
        arrow_head(cx + 5 * u, cy + 4 * u, 1, 0, 3.5 * u)
    elif name == "Button_Repeat":
        if row == 0:
            d.line([(cx - 10 * u, cy), (cx + 6 * u, cy)], fill=colour, width=lw)
            arrow_head(cx + 6 * u, cy, 1, 0, 3.5 * u)
        else:
            rx, ry = 9 * u, 5 * u
            d.arc([cx - rx, cy - ry, cx + rx, cy + ry], 200, 160 + 360, fill=colour, width=lw)
            arrow_head(cx + rx * math.cos(math.radians(160)), cy + ry * math.sin(math.radians(160)), 0, -1, 3.2 * u)
            if row == 2:
                f = ImageFont.truetype(FONT_FILE, int(8 * u))
                d.text((cx, cy), "1", font=f, fill=colour, anchor="mm")
    elif name == "Button_Loop":
        for side in (-1, 1):
            x = cx + side * 10 * u
            d.line([(x, cy - 6 * u), (x, cy + 6 * u)], fill=colour, width=lw)
            d.line([(x, cy - 6 * u), (x - side * 2.5 * u, cy - 6 * u)], fill=colour, width=lw)
            d.line([(x, cy + 6 * u), (x - side * 2.5 * u, cy + 6 * u)], fill=colour, width=lw)
        rx, ry = 5 * u, 3.5 * u
        d.arc([cx - rx, cy - ry, cx + rx, cy + ry], 30, 330, fill=colour, width=lw)
        arrow_head(cx + rx * math.cos(math.radians(30)), cy + ry * math.sin(math.radians(30)), 0, -1, 2.8 * u)
    elif name == "Button_AutoChange":
        x = cx - 8 * u
        d.line([(x, cy - 7 * u), (x, cy + 7 * u)], fill=colour, width=lw)
        d.polygon([(x, cy - 7 * u), (x + 8 * u, cy - 4.5 * u), (x, cy - 2 * u)], fill=colour)
        d.line([(cx - 3 * u, cy + 3 * u), (cx + 7 * u, cy + 3 * u)], fill=colour, width=lw)
        arrow_head(cx + 7 * u, cy + 3 * u, 1, 0, 3.2 * u)


def draw_status_button(name, w, h, rows):
    """The status strip's buttons: the plain faces of the state columns, each row's symbol on them;
    an on row lights the symbol amber on an amber-tinted face."""
    strip = Image.new("RGBA", (3 * w, rows * h), (0, 0, 0, 0))
    scale = 8
    for row in range(rows):
        lit = row > 0
        for column in range(3):
            cell = button_cell("", w, h, column, 1 if lit else 0, rows)
            colour = (0xFF, 0xD4, 0x40) if lit else mix(TEXT, CHARCOAL, 0.15)
            if column == 1:
                colour = mix(colour, (0xFF, 0xFF, 0xFF), 0.3)
            big = Image.new("RGBA", (w * scale, h * scale), (0, 0, 0, 0))
            status_glyph(ImageDraw.Draw(big), name, w, h, row, colour + (255,), scale)
            cell.alpha_composite(big.resize((w, h), Image.LANCZOS))
            strip.paste(cell, (column * w, row * h))
    return strip


# The player display's window in the transport strip: a light screen the dark texts stand on.
DISPLAY_WINDOW = (173, 6, 378, 54)
SCREEN = (0xD8, 0xDC, 0xCC)


def draw_transport(name, w, h):
    img = draw_plate(name, w, h)
    d = ImageDraw.Draw(img)
    x, y, dw, dh = DISPLAY_WINDOW
    d.rounded_rectangle([x - 2, y - 2, x + dw + 1, y + dh + 1], radius=4, fill=CHARCOAL_DARK + (255,))
    d.rounded_rectangle([x, y, x + dw - 1, y + dh - 1], radius=3, fill=SCREEN + (255,))
    # the search field's well
    d.rounded_rectangle([696, 29, 805, 51], radius=3, fill=CHARCOAL_DARK + (255,), outline=(0x60, 0x60, 0x66, 255))
    return img


def draw_cover(w, h):
    img = Image.new("RGBA", (w, h), SCREEN + (255,))
    d = ImageDraw.Draw(img)
    centred_text(d, (0, 0, w, h), "PLEKTRA", mix(SCREEN, CHARCOAL, 0.55) + (255,), 20)
    return img


def draw_meter(w, h, lit):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for x in range(0, w, 2):
        t = x / max(1, w - 1)
        colour = (mix((0x3A, 0x8A, 0x3A), AMBER, min(1.0, t / 0.85)) if t < 0.85 else (0xC8, 0x30, 0x20)) if lit \
            else mix(SCREEN, CHARCOAL, 0.25)
        d.line([(x, 0), (x, h - 1)], fill=colour + (255,))
    return img


def draw_pospoint(w, h):
    img = Image.new("RGBA", (w, h), (0x46, 0x46, 0x46, 255))
    d = ImageDraw.Draw(img)
    d.rectangle([1, 1, w - 2, h - 2], fill=(0xFF, 0xFF, 0xFF, 255))
    return img


def glyph(d, name, w, h, row, colour):
    cx, cy = w / 2, h / 2
    s = min(w, h) * 0.22
    if name == "Button_PlayStop":
        if row in (0, 1):
            d.polygon([(cx - s * 0.8, cy - s), (cx - s * 0.8, cy + s), (cx + s, cy)], fill=colour)
        elif row == 2:
            d.rectangle([cx - s * 0.8, cy - s, cx - s * 0.25, cy + s], fill=colour)
            d.rectangle([cx + s * 0.25, cy - s, cx + s * 0.8, cy + s], fill=colour)
        else:
            d.rectangle([cx - s * 0.8, cy - s * 0.8, cx + s * 0.8, cy + s * 0.8], fill=colour)
    elif name == "Button_PrevNext":
        k = -1 if row == 0 else 1
        d.polygon([(cx - k * s, cy - s), (cx - k * s, cy + s), (cx + k * s * 0.6, cy)], fill=colour)
        bar = sorted([cx + k * s * 0.6, cx + k * s])
        d.rectangle([bar[0], cy - s, bar[1], cy + s], fill=colour)
    elif name == "Button_Rec":
        d.ellipse([cx - s, cy - s, cx + s, cy + s], fill=(0xE0, 0x40, 0x30, 255) if row else colour)
    elif name in ("Button_LoopInA", "Button_LoopOutB"):
        centred_text(d, (0, 0, w, h), "A" if name.endswith("InA") else "B", colour, h - 2)


def draw_glyph_button(name, w, h, rows, with_glyph=True):
    strip = Image.new("RGBA", (3 * w, rows * h), (0, 0, 0, 0))
    for row in range(rows):
        for column in range(3):
            # Previous and Next are two pictures, not an off and an on state: both on the plain face.
            state = 0 if name == "Button_PrevNext" else row
            cell = button_cell("", w, h, column, state, rows)
            if with_glyph:
                glyph(ImageDraw.Draw(cell), name, w, h, row, (AMBER if state == 1 else TEXT) + (255,))
            strip.paste(cell, (column * w, row * h))
    return strip


def draw_toggle(w, h):
    strip = Image.new("RGBA", (3 * w, 2 * h), (0, 0, 0, 0))
    for row in range(2):
        for column in range(3):
            cell = Image.new("RGBA", (w, h), (0, 0, 0, 0))
            d = ImageDraw.Draw(cell)
            d.rectangle([1, 1, w - 2, h - 2], fill=(0xF2, 0xF0, 0xEA, 255) if row == 0 else mix((0xF2, 0xF0, 0xEA), AMBER, 0.5) + (255,),
                        outline=(AMBER if column else (0x60, 0x60, 0x66)) + (255,))
            if column == 2:
                d.rectangle([2, 2, w - 3, h - 3], outline=CHARCOAL + (255,))
            strip.paste(cell, (column * w, row * h))
    return strip


def draw_slice(name, w, h):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    back = "Back" in name
    if back:
        fill = CHARCOAL_DARK
    elif "MouseOver" in name:
        fill = (0x4A, 0x4A, 0x50)
    elif "MouseDown" in name:
        fill = mix(CHARCOAL_DARK, AMBER, 0.3)
    else:
        fill = CHARCOAL_LIGHT
    column = Image.linear_gradient("L").resize((w, h))
    top = mix(fill, (0xFF, 0xFF, 0xFF), 0.12)
    img = Image.composite(Image.new("RGBA", (w, h), fill + (255,)), Image.new("RGBA", (w, h), top + (255,)), column)
    d = ImageDraw.Draw(img)
    edge = AMBER if (back and "Mid" not in name) else (0x5A, 0x5A, 0x60)
    d.line([(0, 0), (w - 1, 0)], fill=edge + (255,))
    d.line([(0, h - 1), (w - 1, h - 1)], fill=(0x10, 0x10, 0x10, 255))
    if "Left" in name:
        d.line([(0, 0), (0, h - 1)], fill=edge + (255,))
    if "Right" in name:
        d.line([(w - 1, 0), (w - 1, h - 1)], fill=edge + (255,))
    return img


def draw_track(name, w, h):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, w - 1, h - 1], radius=max(1, min(w, h) // 3), fill=CHARCOAL_DARK + (255,),
                        outline=(0x55, 0x55, 0x5A, 255))
    if w > h:
        d.line([(3, h // 2), (w - 4, h // 2)], fill=(0x60, 0x60, 0x66, 255))
    else:
        d.line([(w // 2, 3), (w // 2, h - 4)], fill=(0x60, 0x60, 0x66, 255))
    return img


def draw_bar(name, w, h):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    ramp = Image.linear_gradient("L").rotate(90, expand=True).transpose(Image.FLIP_LEFT_RIGHT).resize((w, h))
    img = Image.composite(Image.new("RGBA", (w, h), AMBER + (255,)), Image.new("RGBA", (w, h), mix(AMBER, CHARCOAL, 0.6) + (255,)), ramp)
    return img


def draw_thumb(name, w, h):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, w - 1, h - 1], radius=max(1, min(w, h) // 4), fill=CHARCOAL_LIGHT + (255,),
                        outline=AMBER + (255,))
    if w > h:
        d.line([(w // 2, 2), (w // 2, h - 3)], fill=AMBER + (255,))
    else:
        d.line([(2, h // 2), (w - 3, h // 2)], fill=AMBER + (255,))
    return img


def glyph_picture(name, w, h, ink, scale=8):
    """The symbol of `name` in `ink` on a clear w x h picture, centred in its largest square."""
    side = min(w, h)
    big = Image.new("RGBA", (side * scale, side * scale), (0, 0, 0, 0))
    skin_glyphs.ICONS[name](ImageDraw.Draw(big), side * scale, ink + (255,), (0, 0, 0, 0))
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    img.alpha_composite(big.resize((side, side), Image.LANCZOS), ((w - side) // 2, (h - side) // 2))
    return img


def draw_item_picture(name, w, h):
    """The item-info window's picture of an item's kind: its symbol large on a dark plate."""
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, w - 1, h - 1], radius=w // 6, fill=CHARCOAL + (255,), outline=AMBER + (255,), width=2)
    inner = int(w * 0.72)
    img.alpha_composite(glyph_picture(name, inner, inner, AMBER), ((w - inner) // 2, (h - inner) // 2))
    return img


def draw_tab_button(name, w, h):
    """A preferences tab's three frames (normal, mouse over, pressed), each with the tab's symbol."""
    strip = Image.new("RGBA", (3 * w, h), (0, 0, 0, 0))
    for column in range(3):
        cell = button_cell("", w, h, column, 0, 1)
        ink = (TEXT, (0xFF, 0xD4, 0x40), AMBER)[column]
        side = min(w, h) - 8
        cell.alpha_composite(glyph_picture(name, side, side, ink), ((w - side) // 2, (h - side) // 2))
        strip.paste(cell, (column * w, 0))
    return strip


def draw_icon(name, w, h):
    if name in skin_glyphs.ICONS:
        if w >= 64:
            return draw_item_picture(name, w, h)
        return glyph_picture(name, w, h, AMBER)
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, w - 1, h - 1], radius=max(1, min(w, h) // 4), fill=CHARCOAL + (255,),
                        outline=AMBER + (255,))
    text = caption(name)
    letters = "".join(word[0] for word in text.split()[:2]) or "?"
    if min(w, h) >= 9:
        centred_text(d, (0, 0, w, h), letters if w < 48 else text, AMBER + (255,), min(h, w) * 0.55 if w < 48 else h * 0.18)
    return img


def draw_led(name, w, h):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    colour = (0xD0, 0x30, 0x20) if ("Red" in name or "Peak" in name) else ((0x40, 0xC0, 0x40) if ("Center" in name or "Green" in name) else AMBER)
    d.rounded_rectangle([0, 0, w - 1, h - 1], radius=max(1, min(w, h) // 3), fill=colour + (255,),
                        outline=mix(colour, (0, 0, 0), 0.5) + (255,))
    return img


def menu_symbol(name):
    """The symbol of a custom menu item's picture: the selector's icon of the same choice."""
    family, _, choice = name.partition("_")
    symbol = ("Icon_Pickup" if family == "Pickup" else "Icon_") + choice
    return symbol if symbol in skin_glyphs.ICONS else None


def draw_menu2(name, w, h):
    strip = Image.new("RGBA", (w, 2 * h), (0, 0, 0, 0))
    for frame in range(2):
        cell = draw_icon(name, w, h)
        symbol = menu_symbol(name)
        if symbol is not None:
            cell = Image.new("RGBA", (w, h), (0, 0, 0, 0))
            ImageDraw.Draw(cell).rounded_rectangle([0, 0, w - 1, h - 1], radius=max(1, min(w, h) // 4), fill=CHARCOAL + (255,),
                                                  outline=AMBER + (255,))
            side = h - 6
            cell.alpha_composite(glyph_picture(symbol, side, side, AMBER), ((w - side) // 2, 3))
        if frame:
            cell = Image.composite(Image.new("RGBA", (w, h), AMBER + (255,)), cell, Image.new("L", (w, h), 0).point(lambda _: 0))
            d = ImageDraw.Draw(cell)
            d.rounded_rectangle([0, 0, w - 1, h - 1], radius=max(1, min(w, h) // 4), outline=(0xFF, 0xFF, 0xFF, 255))
        strip.paste(cell, (0, frame * h))
    return strip


def draw_digits(name, w, h):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    cw = w // 10
    for digit in range(10):
        centred_text(d, (digit * cw, 0, (digit + 1) * cw, h), str(digit), AMBER + (255,), h * 0.9)
    return img


def draw_notes(w, h, rows):
    """The seven note letters C, D, E, F, G, A, B from top to bottom, one row each."""
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    cell = h // rows
    for row, letter in enumerate("CDEFGAB"):
        centred_text(d, (0, row * cell, w, (row + 1) * cell), letter, (0xFE, 0x26, 0x34, 255), cell * 0.9)
    return img


def draw_sharp(w, h):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    red = (0xFE, 0x26, 0x34, 255)
    for f in (0.35, 0.65):
        d.line([(int(w * f), 0), (int(w * f), h - 1)], fill=red, width=max(1, w // 8))
    for f in (0.35, 0.65):
        d.line([(0, int(h * f)), (w - 1, int(h * f) - max(1, h // 10))], fill=red, width=max(1, h // 10))
    return img


def draw_glass(w, h):
    """A see-through pane over the meter: a faint sheen and a thin frame, the LEDs show through."""
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for y in range(h // 3):
        d.line([(1, y + 1), (w - 2, y + 1)], fill=(255, 255, 255, max(0, 28 - 2 * y)))
    d.rectangle([0, 0, w - 1, h - 1], outline=CHARCOAL_LIGHT + (200,))
    return img


def draw_cloth(w, h):
    img = Image.new("RGBA", (w, h), CHARCOAL + (255,))
    d = ImageDraw.Draw(img)
    for y in range(0, h, 2):
        d.line([(0, y), (w - 1, y)], fill=mix(AMBER, CHARCOAL, 0.25 + 0.25 * ((y // 2) % 2)) + (255,))
    for x in range(0, w, 3):
        d.line([(x, 0), (x, h - 1)], fill=mix(AMBER, CHARCOAL, 0.55) + (255,))
    return img


def draw_side_back(name, w, h):
    img, d = plate(w, h)
    for x, y, fw, fh in SIDE_FIELDS.get(name, []):
        d.rounded_rectangle([x, y, x + fw - 1, y + fh - 1], radius=3, fill=CHARCOAL_DARK + (255,),
                            outline=(0x55, 0x55, 0x5A, 255))
    for text, x, y in SIDE_CAPTIONS.get(name, []):
        d.text((x, y), text, font=font(9), fill=AMBER + (255,))
    return img


def draw_arrow(name, w, h, rows):
    strip = Image.new("RGBA", (3 * w, rows * h), (0, 0, 0, 0))
    d = ImageDraw.Draw(strip)
    up = "Up" in name
    for column in range(3):
        colour = ((AMBER, mix(AMBER, (0xFF, 0xFF, 0xFF), 0.4), (0xFF, 0xFF, 0xFF)) if "Gold" in name
                  else (TEXT, AMBER, (0xFF, 0xFF, 0xFF)))[column]
        x0 = column * w
        points = [(x0, h - 1), (x0 + w - 1, h - 1), (x0 + (w - 1) / 2, 0)] if up else \
                 [(x0, 0), (x0 + w - 1, 0), (x0 + (w - 1) / 2, h - 1)]
        d.polygon(points, fill=colour + (255,))
    return strip


def draw_peak(name, w, h, frames):
    strip = Image.new("RGBA", (w, h * frames), (0, 0, 0, 0))
    d = ImageDraw.Draw(strip)
    for k in range(frames):
        y = k * h
        d.rounded_rectangle([0, y, w - 1, y + h - 1], radius=2, fill=CHARCOAL_DARK + (255,), outline=(0x55, 0x55, 0x5A, 255))
        # k of 9 segments lit, green to amber to red from the left; the others stay as dim lamps, so
        # that a silent channel still shows a meter
        for s in range(9):
            colour = (0x40, 0xC0, 0x40) if s < 6 else (AMBER if s < 8 else (0xE0, 0x30, 0x20))
            if s >= k:
                colour = mix(colour, CHARCOAL_DARK, 0.62)
            x = 2 + s * 2
            d.rectangle([x, y + 2, x, y + h - 3], fill=colour + (255,))
    return strip


def tube_count(name):
    return 4 if "4Tubes" in name else 2


def tube_boxes(n, w, h):
    tw = 16 if n == 4 else 22
    gap = (w - n * tw) // (n + 1)
    return [(gap + i * (tw + gap), 8, tw, h - 20) for i in range(n)]


def draw_tube_base(name, w, h):
    img, d = plate(w, h, CHARCOAL_DARK)
    for x, y, tw, th in tube_boxes(tube_count(name), w, h):
        d.rounded_rectangle([x, y, x + tw - 1, y + th - 1], radius=tw // 2, fill=(0x30, 0x30, 0x36, 255),
                            outline=(0x70, 0x70, 0x78, 255))
        d.rectangle([x + 3, y + th // 3, x + tw - 4, y + th - 6], fill=(0x22, 0x22, 0x26, 255))
    centred_text(d, (0, h - 12, w, h), name.split("_")[1], TEXT + (255,), 9)
    return img


def draw_tube_glow(name, w, h):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for x, y, tw, th in tube_boxes(tube_count(name), w, h):
        for r in range(4, 0, -1):
            d.rounded_rectangle([x + 3 - r, y + th // 3 - r, x + tw - 4 + r, y + th - 6 + r], radius=3,
                                fill=(0xFF, 0x70 + 0x18 * (4 - r), 0x20, 60 + 45 * (4 - r)))
    return img


def draw_tube_top(name, w, h):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, w - 1, h - 1], outline=(0x55, 0x55, 0x5A, 255))
    d.line([(4, 6), (w - 5, 6)], fill=(0x80, 0x80, 0x88, 160))
    return img


# A marker pin: a flag on a stem, coloured by what the marker carries; loop pins carry their letter.
MARKER_PIN_COLOURS = {
    "Blank": (0xB0, 0xB0, 0xB4), "GuitarProgram": AMBER, "SieveProgram": (0x4A, 0x9A, 0xD8),
    "Mix": (0x9A, 0xC8, 0x4A), "LoopA": (0xE0, 0x50, 0x40), "LoopB": (0xE0, 0x50, 0x40),
    "MixLoopA": (0xE0, 0x80, 0x30), "MixLoopB": (0xE0, 0x80, 0x30),
}


def draw_marker_pin(name, w, h):
    kind = name[len("Icon_Marker"):]
    base = MARKER_PIN_COLOURS.get(kind, AMBER)
    strip = Image.new("RGBA", (3 * w, h), (0, 0, 0, 0))
    for column in range(3):
        colour = base if column == 0 else mix(base, (0xFF, 0xFF, 0xFF), 0.3 if column == 1 else 0.0)
        if column == 2:
            colour = mix(base, (0, 0, 0), 0.3)
        cell = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        d = ImageDraw.Draw(cell)
        flag_h = min(h - 3, 8 if h < 16 else 10)
        d.polygon([(0, 0), (w - 1, 0), (w - 1, flag_h - 3), (w // 2, flag_h), (0, flag_h - 3)], fill=colour + (255,),
                  outline=CHARCOAL_DARK + (255,))
        d.line([(w // 2, flag_h), (w // 2, h - 1)], fill=colour + (255,))
        if "Loop" in kind:
            centred_text(d, (0, 0, w, flag_h - 1), kind[-1], CHARCOAL_DARK + (255,), flag_h * 0.9)
        strip.paste(cell, (column * w, 0))
    return strip


def draw_pedal(name, w, h, frames):
    """An expression pedal seen from the side, its treadle tilting from back (frame 0) to forward:
    the housing with its rubber feet and input jack, the hinge at the toe, the treadle with the ridges
    of its grip and the rack under the heel that shows how far it is pressed."""
    strip = Image.new("RGBA", (w, h * frames), (0, 0, 0, 0))
    scale = 4
    W, H = w * scale, h * scale
    metal = (0x8A, 0x8A, 0x90)
    for k in range(frames):
        big = Image.new("RGBA", (W, H), (0, 0, 0, 0))
        d = ImageDraw.Draw(big)
        base_top, base_bottom = H - 40 * scale, H - 14 * scale
        # the feet, then the housing: a long low box, its side plate and the input jack
        for fx in (12, w - 22):
            d.rounded_rectangle([fx * scale, base_bottom - 2 * scale, (fx + 10) * scale, H - 8 * scale], radius=2 * scale,
                                fill=(0x0C, 0x0C, 0x0E, 255))
        d.rounded_rectangle([6 * scale, base_top, W - 6 * scale, base_bottom], radius=5 * scale, fill=CHARCOAL_DARK + (255,),
                            outline=metal + (255,), width=scale)
        d.rounded_rectangle([12 * scale, base_top + 6 * scale, W - 12 * scale, base_bottom - 6 * scale], radius=3 * scale,
                            fill=CHARCOAL_LIGHT + (255,))
        jx, jy = 24 * scale, (base_top + base_bottom) / 2
        d.ellipse([jx - 5 * scale, jy - 5 * scale, jx + 5 * scale, jy + 5 * scale], fill=metal + (255,))
        d.ellipse([jx - 2.5 * scale, jy - 2.5 * scale, jx + 2.5 * scale, jy + 2.5 * scale], fill=(0x0C, 0x0C, 0x0E, 255))
        # the treadle turns about the hinge at the toe
        pivot = ((w - 16) * scale, base_top - 2 * scale)
        angle = math.radians(44 - 32 * k / max(1, frames - 1))
        length = (w - 22) * scale
        ca, sa = math.cos(angle), math.sin(angle)
        heel = (pivot[0] - length * ca, pivot[1] - length * sa)
        # the rack under the heel, from the housing up to the treadle's underside
        rack_x = pivot[0] - length * 0.8 * ca
        rack_top = pivot[1] - length * 0.8 * sa
        d.rectangle([rack_x - 3 * scale, rack_top, rack_x + 3 * scale, base_top], fill=metal + (255,))
        for ty in range(int(rack_top) + 3 * scale, int(base_top), 4 * scale):
            d.rectangle([rack_x + 3 * scale, ty, rack_x + 5 * scale, ty + 2 * scale], fill=metal + (255,))
        thick = 11 * scale
        nx, ny = -sa * thick, ca * thick  # towards the underside
        slab = [(pivot[0] - nx * 0.1, pivot[1] - ny * 0.1), (heel[0] - nx * 0.1, heel[1] - ny * 0.1),
                (heel[0] + nx * 0.9, heel[1] + ny * 0.9), (pivot[0] + nx * 0.9, pivot[1] + ny * 0.9)]
        d.polygon(slab, fill=(0x50, 0x50, 0x56, 255), outline=metal + (255,), width=scale)
        # the grip: dark rubber on top with ridges across
        grip_in = 0.06
        g0 = (pivot[0] - length * grip_in * ca, pivot[1] - length * grip_in * sa)
        g1 = (heel[0] + length * grip_in * ca, heel[1] + length * grip_in * sa)
        d.line([g0, g1], fill=(0x0C, 0x0C, 0x0E, 255), width=4 * scale)
        for r in range(1, 12):
            t = r / 12.0
            x = g0[0] + (g1[0] - g0[0]) * t
            y = g0[1] + (g1[1] - g0[1]) * t
            d.line([(x - nx * 0.05, y - ny * 0.05), (x + nx * 0.25, y + ny * 0.25)], fill=AMBER + (255,), width=scale)
        d.ellipse([pivot[0] - 5 * scale, pivot[1] - 1 * scale, pivot[0] + 5 * scale, pivot[1] + 9 * scale], fill=AMBER + (255,))
        strip.paste(big.resize((w, h), Image.LANCZOS), (0, k * h))
    return strip


def draw_calibration_connect(name, w, h):
    """The first calibration step: the expression pedal at rest, pulled back (the first frame of the
    pedal's strip), on a framed plate, its cable running from the jack to the interface on the
    right, whose input is lit."""
    img, d = calibration_plate(w, h)
    pw, ph = 98, 124
    pedal = draw_pedal("ExpressionPedal", pw, ph, 10).crop((0, 0, pw, ph))
    # the pedal stands on the plate's floor, its housing low: only its lower part is needed
    top = 30
    pedal = pedal.crop((0, top, pw, ph))
    px, py = 6, h - (ph - top) - 4
    # the interface: a small box with its input socket and a lit light
    bx0, by0, bx1, by1 = w - 58, h - 58, w - 8, h - 22
    d.rounded_rectangle([bx0, by0, bx1, by1], radius=4, fill=CHARCOAL_LIGHT + (255,), outline=(0x8A, 0x8A, 0x90, 255))
    centred_text(d, (bx0, by0 + 2, bx1, by0 + 14), "MONITOR", TEXT + (255,), 8)
    sx, sy = bx0 + 12, by1 - 10
    d.ellipse([sx - 4, sy - 4, sx + 4, sy + 4], fill=(0x8A, 0x8A, 0x90, 255))
    d.ellipse([sx - 2, sy - 2, sx + 2, sy + 2], fill=(0x0C, 0x0C, 0x0E, 255))
    d.ellipse([bx1 - 14, sy - 3, bx1 - 8, sy + 3], fill=(0x40, 0xD0, 0x40, 255))
    # the cable: from the pedal's jack (the housing's left end) under the pedal to the socket
    jack = (px + 24, py + (ph - top) - 27)
    cable = [jack, (px + 12, h - 10), (px + pw // 2, h - 7), (sx - 30, h - 8), (sx - 10, sy + 12), (sx, sy)]
    d.line(cable, fill=(0x0C, 0x0C, 0x0E, 255), width=4, joint="curve")
    d.line(cable, fill=(0x5A, 0x5A, 0x60, 255), width=2, joint="curve")
    img.alpha_composite(pedal, (px, py))
    return img


def calibration_plate(w, h):
    """The framed plate of the calibration steps with its amber rule. The pane prints the caption in
    the band under the rule, (6, 6) to (w - 6, 20), in the interface language."""
    img, d = plate(w, h, CHARCOAL_DARK)
    d.rectangle([0, 0, w - 1, h - 1], outline=(0x4A, 0x4A, 0x50, 255))
    d.rectangle([0, 0, w - 1, 1], fill=AMBER + (255,))
    return img, d


def draw_arrow_head_line(d, points, colour, width):
    """A line along `points` ending in a filled arrow head at the last point."""
    d.line(points, fill=colour, width=width, joint="curve")
    (x0, y0), (x1, y1) = points[-2], points[-1]
    length = math.hypot(x1 - x0, y1 - y0) or 1.0
    ux, uy = (x1 - x0) / length, (y1 - y0) / length
    size = 3 * width
    tip = (x1 + ux * size * 0.6, y1 + uy * size * 0.6)
    left = (x1 - uy * size * 0.7, y1 + ux * size * 0.7)
    right = (x1 + uy * size * 0.7, y1 - ux * size * 0.7)
    d.polygon([tip, left, right], fill=colour)


def draw_calibration_step(name, w, h, step):
    """The later calibration steps, on the plate of the first: step 2 the pedal pushed forward with
    an arrow away from the player; step 3 the pedal pulled back with an arrow towards the player;
    step 4 the pedal's two end positions one over the other. The pane draws the travel gauge at the
    right, (w - 34, 34) to (w - 20, h - 18), over the pictures: step 4's shows the ends measured."""
    frames = 10
    pw, ph = 98, 124
    top = 30
    strip = draw_pedal("ExpressionPedal", pw, ph, frames)

    def pedal_frame(k):
        return strip.crop((0, k * ph + top, pw, (k + 1) * ph))

    img, d = calibration_plate(w, h)
    px, py = 10, h - (ph - top) - 4
    arrow_colour = AMBER + (255,)
    if step == 2:
        img.alpha_composite(pedal_frame(frames - 1), (px, py))
        # away from the player, over the lowered treadle
        draw_arrow_head_line(d, [(px + 8, 46), (px + 72, 46)], arrow_colour, 3)
    elif step == 3:
        img.alpha_composite(pedal_frame(0), (px, py))
        # towards the player, beside the raised heel
        draw_arrow_head_line(d, [(px + 104, 34), (px + 56, 34)], arrow_colour, 3)
    else:
        # both end positions, the back one shown faint behind the forward one
        back = pedal_frame(0)
        faint = back.copy()
        faint.putalpha(back.getchannel("A").point(lambda a: a * 45 // 100))
        img.alpha_composite(faint, (px, py))
        img.alpha_composite(pedal_frame(frames - 1), (px, py))
    return img


def draw_led_strip(name, w, h, rows):
    """Row 0 unlit, row 1 lit, in the three mouse-state columns."""
    colour = (0xE0, 0x30, 0x20) if "Red" in name else (0x40, 0xD0, 0x40)
    strip = Image.new("RGBA", (3 * w, rows * h), (0, 0, 0, 0))
    d = ImageDraw.Draw(strip)
    for row in range(rows):
        fill = colour if row == 1 else mix(colour, CHARCOAL_DARK, 0.75)
        for column in range(3):
            x, y = column * w, row * h
            d.ellipse([x, y, x + w - 1, y + h - 1], fill=fill + (255,), outline=mix(colour, (0, 0, 0), 0.5) + (255,))
    return strip


def draw_solid(name, w, h):
    return Image.new("RGBA", (w, h), SOLID_COLOURS.get(name, AMBER) + (255,))


def draw(name, w, h, layout, count):
    by_layout = {
        "knob": lambda: draw_knob(name, w, h, count),
        "button": lambda: draw_button(name, w, h, count),
        "tab": lambda: draw_tab_button(name, w, h),
        "toggle": lambda: draw_toggle(w, h),
        "slice": lambda: draw_slice(name, w, h),
        "logo": lambda: draw_logo(name, w, h),
        "credit": lambda: draw_credit(name, w, h),
        "about": lambda: draw_about(name, w, h),
        "frames": lambda: draw_frames(name, w, h, count),
        "mixerbutton": lambda: draw_mixer_button(name, w, h, count),
        "bypass": lambda: draw_bypass(name, w, h, count),
        "alerticon": lambda: draw_alert_icon(name, w, h),
        "track": lambda: draw_track(name, w, h),
        "bar": lambda: draw_bar(name, w, h),
        "thumb": lambda: draw_thumb(name, w, h),
        "icon": lambda: draw_icon(name, w, h),
        "led": lambda: draw_led(name, w, h),
        "menu2": lambda: draw_menu2(name, w, h),
        "digits": lambda: draw_digits(name, w, h),
        "cloth": lambda: draw_cloth(w, h),
        "notes": lambda: draw_notes(w, h, count),
        "sharp": lambda: draw_sharp(w, h),
        "glass": lambda: draw_glass(w, h),
        "sideback": lambda: draw_side_back(name, w, h),
        "arrow": lambda: draw_arrow(name, w, h, count),
        "peak": lambda: draw_peak(name, w, h, count),
        "tubebase": lambda: draw_tube_base(name, w, h),
        "tubeglow": lambda: draw_tube_glow(name, w, h),
        "tubetop": lambda: draw_tube_top(name, w, h),
        "glyph": lambda: draw_glyph_button(name, w, h, count),
        "status": lambda: draw_status_button(name, w, h, count),
        "markerpin": lambda: draw_marker_pin(name, w, h),
        "plain": lambda: draw_glyph_button(name, w, h, count, False),
        "transport": lambda: draw_transport(name, w, h),
        "cover": lambda: draw_cover(w, h),
        "meter": lambda: draw_meter(w, h, count == 1),
        "pospoint": lambda: draw_pospoint(w, h),
        "pedal": lambda: draw_pedal(name, w, h, count),
        "calibconnect": lambda: draw_calibration_connect(name, w, h),
        "calibstep": lambda: draw_calibration_step(name, w, h, int(name[len("Calibration_Step"):])),
        "ledstrip": lambda: draw_led_strip(name, w, h, count),
        "solid": lambda: draw_solid(name, w, h),
        "module": lambda: draw_module(name, w, h),
    }
    return by_layout.get(layout, lambda: draw_plate(name, w, h))()


def picture_size(w, h, layout, count):
    if layout in ("knob", "peak", "pedal", "frames"):
        return w, h * count
    if layout in ("button", "tab", "status", "arrow", "glyph", "plain", "markerpin", "ledstrip", "mixerbutton", "bypass"):
        return 3 * w, h * count
    if layout == "toggle":
        return 3 * w, 2 * h
    if layout == "menu2":
        return w, 2 * h
    return w, h


def main(argv):
    if len(argv) == 3 and argv[1] == "--list":
        for row in all_pictures(argv[2]):
            print(row[0] + ".png")
        return 0
    if len(argv) == 5 and argv[1] == "--names":
        read_model_names(argv[2])
        argv = [argv[0]] + argv[3:]
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    xml_path, out_dir = argv[1], argv[2]
    load_pil()
    os.makedirs(out_dir, exist_ok=True)
    manifest = ["name\tgroup\twidth\theight\tlayout\tcount\tsource"]
    for name, w, h, layout, count, source, group in all_pictures(xml_path):
        img = draw(name, w, h, layout, count)
        assert img.size == picture_size(w, h, layout, count), name
        tmp = os.path.join(out_dir, name + ".png.tmp")
        img.save(tmp, "PNG", compress_level=6)
        os.replace(tmp, os.path.join(out_dir, name + ".png"))
        pw, ph = img.size
        manifest.append("%s\t%d\t%d\t%d\t%s\t%d\t%s" % (name, group, pw, ph, layout, count, source))
    with open(os.path.join(out_dir, "manifest.tsv"), "w", encoding="utf-8") as f:
        f.write("\n".join(manifest) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
