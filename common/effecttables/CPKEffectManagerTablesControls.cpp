// The edit-panel layouts of every model, built once from the layout rules of each panel type.
#include "common/effecttables/CPKEffectManagerTables.h"

#include <array>
#include <initializer_list>

namespace
{
using Row = ControlAttribute;

// One parameter control as the layout rules give it: a word for the hint, and where it departs
// from a knob of the model's knob image at its place in the row.
struct ParamSpec
{
    // Appended to the model's hint prefix to form the LocalizedKey. The exact word "Type" also
    // matters to addParams, which looks for it when the spec has ownRange.
    const char* word;
    int type = Row::Knob;
    // Null means the model's own knob or slider image; a given image also keeps `type` as written,
    // even on a slider model.
    const char* image1 = nullptr;
    const char* image2 = nullptr;
    // A negative coordinate means "use the default", so 0 is still a usable explicit position. The
    // x default comes from positionsFor, the y default from the caller of addParams.
    int x = -1;
    int y = -1;
    bool hasState = true;
    int tipX = 0;
    int tipY = 0;
};

// The choice changes the number of rows as well as the image: toggleAndLed adds two Bypass rows,
// the other two styles add one.
enum class BypassStyle
{
    toggleAndLed,
    square,
    rect
};

// One model's panel in short form, expanded into full rows by pedalTypePanel. The position of a
// spec in its list is the model index, so reordering the lists moves layouts to other models.
struct ModelSpec
{
    const char* knob;
    std::vector<ParamSpec> params;
    BypassStyle bypass = BypassStyle::toggleAndLed;
    // Adds a stateless button at (735, 36) that carries the Bypass role, so countControlRole
    // counts it together with the real bypass controls.
    bool controlPedal = false;
    // Image of an extra stateless button, also filed under the Bypass role; null leaves it out.
    const char* footswitch = nullptr;
    int footswitchX = 506;
    int footswitchY = 3;
    bool duoPhaseButton = false;
    // Gives the parameter named "Type" a control range of 0 to 10. A spec without this flag keeps
    // UseControlRange false even if it has a "Type" parameter, as pedal 1 does.
    bool ownRange = false;
};

// Left edges of the six control columns, about 75 pixels apart, with a small shift that depends on
// the knob image. Every image not named here falls through to the last set.
std::vector<int> positionsFor (const juce::String& knob)
{
    if (knob == "Knob_Comp")
        return { 201, 276, 352, 427, 502, 577 };
    if (knob == "Knob_Dune")
        return { 196, 271, 346, 421, 496, 571 };
    if (knob == "Slider_HDChamberBack")
        return { 206, 281, 356, 431, 506, 581 };
    return { 204, 279, 354, 429, 504, 579 };
}

// The stem of a model's image keys: what follows "Module<kind>_" in its module image key.
juce::String stemOf (int module, int model)
{
    // The stem is read from the model table, so that table must be usable before the layouts are
    // built. An unknown model yields an empty stem.
    const auto* row = CPKEffectTables::model (module, model);
    if (row == nullptr)
        return {};
    const auto& key = row->columns[ModelAttribute::ModuleImageKey];
    // Cuts at the first underscore only, so any later underscore stays in the stem; a key without
    // one gives an empty string.
    return key.fromFirstOccurrenceOf ("_", false, false);
}

// Appends one row per parameter in spec order. Callers run it on an empty list, which makes the
// row index equal to the parameter index.
void addParams (std::vector<Row>& rows, const ModelSpec& spec, const juce::String& hintPrefix, int defaultY)
{
    const auto xs = positionsFor (spec.knob);
    for (size_t i = 0; i < spec.params.size(); ++i)
    {
        const auto& p = spec.params[i];
        Row r;
        r.ControlRole = Row::Param;
        r.ControlType = p.type;
        // Decided by the model's knob image, so it applies to every parameter of the spec that
        // brings no image of its own.
        const bool isSlider = juce::String (spec.knob).startsWith ("Slider_");
        if (p.image1 != nullptr)
            r.ControlImageName1 = p.image1;
        else if (isSlider)
        {
            r.ControlType = Row::Slider;
            r.ControlImageName1 = spec.knob;
            r.ControlImageName2 = "Slider_HDChamberTop";
        }
        else
            r.ControlImageName1 = spec.knob;
        // Comes after the slider branch so that an explicit second image replaces the shared
        // slider top.
        if (p.image2 != nullptr)
            r.ControlImageName2 = p.image2;
        r.HasState = p.hasState;
        // The clamp keeps the lookup inside the six columns: a seventh parameter without its own x
        // would land on the sixth. Modulation model 3 has seven and gives the last one x = 673.
        r.ControlPosX = p.x >= 0 ? p.x : xs[std::min (i, xs.size() - 1)];
        r.ControlPosY = p.y >= 0 ? p.y : defaultY;
        r.LocalizedKey = hintPrefix + p.word;
        r.TooltipOffsetX = p.tipX;
        r.TooltipOffsetY = p.tipY;
        // Wrapped in a String to compare the text; comparing two char pointers would only compare
        // addresses. The minimum stays at its default of 0.
        if (spec.ownRange && juce::String (p.word) == "Type")
        {
            r.UseControlRange = true;
            r.ControlRangeMax = 10.0;
        }
        rows.push_back (r);
    }
}

// Builds a button that isn't a parameter: no hint key, no second image and no control range, all
// left at the row defaults.
Row simpleRow (int role, const char* image, int x, int y, bool hasState)
{
    Row r;
    r.ControlRole = role;
    r.ControlType = Row::Button;
    r.ControlImageName1 = image;
    r.HasState = hasState;
    r.ControlPosX = x;
    r.ControlPosY = y;
    return r;
}

// Builds a panel in the order the table promises: parameters, everything with the Bypass role,
// model up, model down. Pedal 0, for example, gets 2 parameters, toggle, LED, control pedal, up
// and down, which makes 7 rows.
std::vector<Row> pedalTypePanel (const ModelSpec& spec, const juce::String& hintPrefix)
{
    std::vector<Row> rows;
    addParams (rows, spec, hintPrefix, 16);
    switch (spec.bypass)
    {
        case BypassStyle::toggleAndLed:
            rows.push_back (simpleRow (Row::Bypass, "Button_BypassToggle", 39, 32, true));
            rows.push_back (simpleRow (Row::Bypass, "Button_BypassLed", 22, 43, true));
            break;
        case BypassStyle::square: rows.push_back (simpleRow (Row::Bypass, "Button_BypassSquare", 21, 40, true)); break;
        case BypassStyle::rect: rows.push_back (simpleRow (Row::Bypass, "Button_BypassRect", 37, 37, true)); break;
    }
    if (spec.controlPedal)
        rows.push_back (simpleRow (Row::Bypass, "Button_ControlPedal", 735, 36, false));
    if (spec.footswitch != nullptr)
        rows.push_back (simpleRow (Row::Bypass, spec.footswitch, spec.footswitchX, spec.footswitchY, false));
    if (spec.duoPhaseButton)
        rows.push_back (simpleRow (Row::Bypass, "Button_ModDuoPhase", 743, 29, true));
    rows.push_back (simpleRow (Row::ModelUp, "Button_ModelUpWhite", 216, 37, false));
    rows.push_back (simpleRow (Row::ModelDown, "Button_ModelDownWhite", 216, 49, false));
    return rows;
}

// Makes plain knob specs that differ only in their word. Just the pointer is stored, so the words
// must outlive the specs; string literals do.
std::vector<ParamSpec> words (std::initializer_list<const char*> list)
{
    std::vector<ParamSpec> out;
    for (const auto* w : list)
        out.push_back ({ w });
    return out;
}

std::vector<ModelSpec> pedalSpecs()
{
    const char* stomp = "Knob_PKStomp";
    std::vector<ModelSpec> s (18);
    s[0] = { "Knob_Comp", words ({ "Sensitivity", "Level" }) };
    // Explicit columns for both knobs; the second sits at 275 where positionsFor would give 276.
    s[0].params[0].x = 201;
    s[0].params[1].x = 275;
    s[0].controlPedal = true;
    s[1] = { stomp, words ({ "Body", "Bass", "Treble", "Type" }) };
    s[1].controlPedal = true;
    s[2] = { stomp, { { "Volume", Row::PedalSlider, "Slider_VolumePedalBack", "Slider_VolumePedalTop", 225, 25 } } };
    // Rows follow parameter order, not screen order: Manual is the third row but its slider at x =
    // 270 lies between Close at 196 and Open at 495.
    s[3] = { "Knob_Dune",
             { { "Close", Row::Knob, nullptr, nullptr, 196, 17 },
               { "Open", Row::Knob, nullptr, nullptr, 495, 17 },
               { "Manual", Row::PedalSlider, "Slider_AldorWahBack", "Slider_AldorWahTop", 270, 29, true, 5, 5 },
               { "Type", Row::Button, "Button_AldorWah", nullptr, 570, 33, true, 8, 8 } } };
    s[3].ownRange = true;
    s[4] = { stomp, words ({ "Sens", "Polarity", "Attack", "Type" }) };
    s[4].params[3].tipX = 60;
    s[4].params[3].tipY = 12;
    s[4].controlPedal = true;
    s[4].ownRange = true;
    s[5] = { "Knob_Dune", words ({ "Speed", "Depth", "Mix" }) };
    s[6] = { "Knob_Comp", words ({ "Speed", "Depth", "Resonance", "Manual", "Type" }) };
    s[6].controlPedal = true;
    s[6].ownRange = true;
    s[7] = { stomp, words ({ "Direct", "1Octave", "2Octave" }) };
    s[7].footswitch = "Button_PedalOctave";
    s[8] = { "Knob_Comp", words ({ "Direct", "Effect", "Filter", "Manual" }) };
    s[8].controlPedal = true;
    s[9] = { "Knob_Dune", words ({ "Drive", "Level", "Tone" }) };
    s[9].controlPedal = true;
    s[10] = { stomp, words ({ "Drive", "Level", "Tone" }) };
    s[10].footswitch = "Button_PedalTubeOD";
    s[11] = { stomp, words ({ "Drive", "Level", "Tone" }) };
    s[11].footswitch = "Button_PedalSuperOD";
    s[12] = { stomp, words ({ "Drive", "Level", "Tone" }) };
    s[12].controlPedal = true;
    s[13] = { "Knob_Comp", words ({ "Drive", "Level", "Tone" }) };
    s[13].controlPedal = true;
    s[14] = { stomp, words ({ "Drive", "Level", "Tone" }) };
    s[14].footswitch = "Button_PedalOrangeDist";
    s[15] = { stomp, words ({ "Drive", "Level", "Treble", "Middle", "Bass" }) };
    s[15].footswitch = "Button_PedalMetalDist";
    // The fifth knob already stands at x = 504, so the default footswitch place of 506 would fall
    // on top of it.
    s[15].footswitchX = 644;
    s[16] = { "Knob_Comp", words ({ "Drive", "Level", "Tone" }) };
    s[16].controlPedal = true;
    s[17] = { stomp, words ({ "Drive", "Level", "Tone" }) };
    s[17].controlPedal = true;
    return s;
}

std::vector<ModelSpec> modulationSpecs()
{
    const char* stomp = "Knob_PKStomp";
    std::vector<ModelSpec> s (12);
    s[0] = { stomp, words ({ "Speed", "Depth", "Manual", "Mode" }) };
    s[1] = { stomp, words ({ "Speed", "Depth", "Time", "Mix" }) };
    s[2] = { stomp, words ({ "Speed", "Depth", "Manual", "Mix" }) };
    s[3] = { "Knob_Comp", words ({ "Speed", "Depth", "Resonance", "Manual", "Offset", "Mix" }) };
    // Pushed last to become parameter 6, placed to the right of the six regular columns, and drawn
    // without state.
    s[3].params.push_back ({ "LFOTrigger", Row::Button, "Button_ModClassicFlanger", nullptr, 673, 35, false });
    s[4] = { stomp, words ({ "Speed1", "Depth", "Resonance", "Speed2", "Mode", "Mix" }) };
    s[5] = { "Knob_DuoPhase", words ({ "Speed1", "Depth", "Resonance", "Speed2", "Mode" }) };
    s[5].bypass = BypassStyle::square;
    s[5].duoPhaseButton = true;
    s[6] = { "Knob_Dune", words ({ "Speed", "Depth", "Spread", "Level" }) };
    s[7] = { "Knob_DuoPhase", words ({ "Speed1", "Depth", "Speed2", "Accel", "SpeedSW" }) };
    s[8] = { "Knob_PK2Stage2", words ({ "Pitch", "Fine", "Tracking", "Direct", "Effect" }) };
    s[8].bypass = BypassStyle::square;
    s[9] = { "Knob_Comp", words ({ "Speed", "Depth", "Feedback", "Time", "Mode", "Mix" }) };
    s[10] = { "Knob_Comp", words ({ "Attack", "Depth", "Resonance", "Manual", "Polarity", "Sensitivity" }) };
    s[11] = { "Knob_Comp", words ({ "Attack", "Depth", "Type", "Manual", "Polarity", "Sensitivity" }) };
    // Models 3, 5, 6 and 8 are left out. Model 5 puts its own phase button at x = 743, where the
    // control pedal button at 735 would collide with it.
    for (int m : { 0, 1, 2, 4, 7, 9, 10, 11 })
        s[static_cast<size_t> (m)].controlPedal = true;
    return s;
}

std::vector<ModelSpec> delaySpecs()
{
    const char* stomp = "Knob_PKStomp";
    const char* stage2 = "Knob_PK2Stage2";
    std::vector<ModelSpec> s (11);
    s[0] = { "Knob_Dune", words ({ "Time", "Feedback", "Tone", "LoDamp", "Mix" }) };
    s[1] = { stomp, words ({ "Time", "Feedback", "Tone", "Mode", "Mix" }) };
    s[2] = { stomp, words ({ "Time", "Feedback", "Tone", "Mix" }) };
    s[2].footswitch = "Button_PedalAnalogDelay";
    s[2].footswitchX = 572;
    s[3] = { "Knob_PK2Stage1", words ({ "Time", "Feedback", "Tone", "Speed", "Mix" }), BypassStyle::rect };
    s[4] = { "Knob_PK2Stage1", words ({ "Time", "Feedback", "Tone", "Sensitivity", "Mix" }), BypassStyle::rect };
    s[5] = { stage2, words ({ "Time", "Feedback", "Tone", "Ducking", "Mix" }), BypassStyle::square };
    s[6] = { stage2, words ({ "Time", "Feedback", "Tone", "Ducking", "Mix" }), BypassStyle::square };
    s[7] = { stage2, words ({ "Time", "Feedback", "Tone", "Ducking", "TapTime", "Mix" }), BypassStyle::square };
    s[8] = { stage2, words ({ "Time", "Feedback", "Tone", "Ducking", "Rhythm", "Mix" }), BypassStyle::square };
    s[9] = { stage2, words ({ "Time", "Feedback", "Tone", "Mix" }), BypassStyle::square };
    // Follows Mix in the row order, so it is parameter 4 and must stay behind the four knobs.
    s[9].params.push_back ({ "HoldSW", Row::Button, "Button_DelayHold", nullptr, 516, 36 });
    s[10] = { stomp, words ({ "Time", "Feedback", "Tone", "Mix" }), BypassStyle::square };
    s[10].controlPedal = true;
    return s;
}

std::vector<ModelSpec> reverbSpecs()
{
    std::vector<ModelSpec> s (15);
    // The first twelve models share one layout; the loop has to run before model 1 swaps in its
    // own parameters, or it would overwrite them.
    for (int m = 0; m < 12; ++m)
    {
        s[static_cast<size_t> (m)] = { "Knob_PKStomp", words ({ "Time", "LoDamp", "HiDamp", "PreDelay", "Mix" }) };
        s[static_cast<size_t> (m)].controlPedal = true;
    }
    // Replaces only the parameter list, so the knob image and the control pedal set in the loop
    // remain. Shape pushes Mix from the fifth to the sixth column.
    s[1].params = words ({ "Time", "LoDamp", "HiDamp", "PreDelay", "Shape", "Mix" });
    for (int m = 12; m < 15; ++m)
        s[static_cast<size_t> (m)] = { "Slider_HDChamberBack", words ({ "PreLPF", "PreDelay", "Time", "HiDamp", "LoGain", "Mix" }),
                                       BypassStyle::square };
    return s;
}

std::vector<Row> ampPanel (int model)
{
    // Picks the knob image together with its matching coordinates. Model 18 shares the Cask knobs
    // with models 0 to 3 but not their gold model buttons, hence the separate test further down.
    const bool cask = model <= 3 || model == 18;
    const char* words7[] = { "Gain", "VRGain", "Treble", "Middle", "Bass", "Output", "Presence" };
    // Indexed by parameter, not left to right: Output comes before Presence in the rows but is
    // drawn to its right, at 486 against 411. Both arrays must keep the order of words7.
    const int caskX[] = { 36, 111, 186, 261, 336, 486, 411 };
    const int duneX[] = { 26, 101, 176, 251, 324, 476, 401 };
    std::vector<Row> rows;
    for (int i = 0; i < 7; ++i)
    {
        Row r;
        r.ControlRole = Row::Param;
        r.ControlType = Row::Knob;
        r.ControlImageName1 = cask ? "Knob_Cask" : "Knob_Dune";
        r.HasState = true;
        r.ControlPosX = cask ? caskX[i] : duneX[i];
        r.ControlPosY = cask ? 17 : 15;
        r.LocalizedKey = juce::String ("Hint_Amp_Common_") + words7[i];
        rows.push_back (r);
    }
    const bool gold = model <= 3;
    rows.push_back (simpleRow (Row::Bypass, "Button_BypassToggle", 37, 15, true));
    rows.push_back (simpleRow (Row::Bypass, "Button_BypassLed", 22, 23, true));
    rows.push_back (simpleRow (Row::ModelUp, gold ? "Button_ModelUpGold" : "Button_ModelUpWhite", 216, 17, false));
    rows.push_back (simpleRow (Row::ModelDown, gold ? "Button_ModelDownGold" : "Button_ModelDownWhite", 216, 30, false));
    return rows;
}

// Has no parameter rows, so row 0 is already a bypass control and a count of the Param role gives
// 0. Models 5 to 8 get the gold model buttons.
std::vector<Row> cabinetPanel (int model)
{
    const bool gold = model >= 5 && model <= 8;
    std::vector<Row> rows;
    rows.push_back (simpleRow (Row::Bypass, "Button_BypassToggle", 37, 51, true));
    rows.push_back (simpleRow (Row::Bypass, "Button_BypassLed", 22, 60, true));
    rows.push_back (simpleRow (Row::ModelUp, gold ? "Button_ModelUpGold" : "Button_ModelUpWhite", 216, 55, false));
    rows.push_back (simpleRow (Row::ModelDown, gold ? "Button_ModelDownGold" : "Button_ModelDownWhite", 216, 68, false));
    return rows;
}

struct AllLayouts
{
    // Index 0 pedals, 1 amps, 2 cabinets, 3 noise reduction, 4 modulation, 5 delay, 6 reverb.
    std::array<std::vector<std::vector<Row>>, 7> families;

    AllLayouts()
    {
        // Turns a list of specs into panels, with `module` used to look up the stems and `family`
        // forming part of the hint keys, as in "Hint_Pedal_" + stem + "_Level".
        auto familyOf = [] (const std::vector<ModelSpec>& specs, int module, const char* family)
        {
            std::vector<std::vector<Row>> out;
            for (size_t k = 0; k < specs.size(); ++k)
            {
                juce::String stem = stemOf (module, static_cast<int> (k));
                // Hint keys spell these two stems differently from the image keys. The whole stem
                // has to match, so a longer name that merely contains one is left alone.
                if (stem == "RingMod")
                    stem = "RingModulator";
                else if (stem == "OrgangeDist")
                    stem = "OrangeDist";
                out.push_back (pedalTypePanel (specs[k], juce::String ("Hint_") + family + "_" + stem + "_"));
            }
            return out;
        };
        // Stems come from module 1, and controlRows hands the same panels to module 2.
        families[0] = familyOf (pedalSpecs(), 1, "Pedal");
        // The Comp pedal's two knobs and the Aldor Wah's controls write their names in black.
        for (size_t i = 0; i < 2; ++i)
            families[0][0][i].ParamNameColor = 0;
        // Both colour loops rely on parameter rows coming first and on their bounds matching the
        // specs, 2 and 4 parameters. With fewer parameters they would recolour bypass rows
        // instead.
        for (size_t i = 0; i < 4; ++i)
            families[0][3][i].ParamNameColor = 0;
        for (int k = 0; k < 19; ++k)
            families[1].push_back (ampPanel (k));
        for (int k = 0; k < 12; ++k)
            families[2].push_back (cabinetPanel (k));
        // The single knob is placed in the fifth column, x = 504, instead of the first. With
        // toggle, LED, control pedal, up and down the panel has 6 rows.
        ModelSpec nr { "Knob_PKStomp", { { "Sens", Row::Knob, nullptr, nullptr, 504, 16 } } };
        nr.controlPedal = true;
        auto nrRows = pedalTypePanel (nr, "Hint_NoiseRed_");
        families[3].push_back (nrRows);
        families[4] = familyOf (modulationSpecs(), 6, "Mod");
        families[5] = familyOf (delaySpecs(), 7, "Delay");
        families[6] = familyOf (reverbSpecs(), 8, "Reverb");
    }
};

// Everything is built on the first call, and the language makes that initialisation run once even
// with several threads calling. Nothing changes the lists afterwards, so pointers into them stay
// valid until program exit.
const AllLayouts& layouts()
{
    static const AllLayouts all;
    return all;
}
} // namespace

const std::vector<ControlAttribute>* CPKEffectTables::controlRows (int module, int model)
{
    int family = -1;
    switch (module)
    {
        case 1:
        case 2: family = 0; break;
        case 3: family = 1; break;
        case 4: family = 2; break;
        case 5:
            family = 3;
            model = 0; // one layout, whatever the model index
            break;
        case 6: family = 4; break;
        case 7: family = 5; break;
        case 8: family = 6; break;
        default: return nullptr;
    }
    // Each case above either sets a family or returns, so the index is never -1 here. Module 7,
    // for instance, reads families[5], whose 11 layouts accept models 0 to 10.
    const auto& list = layouts().families[static_cast<size_t> (family)];
    if (model < 0 || model >= static_cast<int> (list.size()))
        return nullptr;
    return &list[static_cast<size_t> (model)];
}

// Relies on controlRows to reject bad modules and models, and adds the row check itself: an amp
// panel has 11 rows, so index 10 is the last that returns a row.
const ControlAttribute* CPKEffectTables::controlRow (int module, int model, int index)
{
    const auto* list = controlRows (module, model);
    if (list == nullptr || index < 0 || index >= static_cast<int> (list->size()))
        return nullptr;
    return &(*list)[static_cast<size_t> (index)];
}

// Counts by role, not by image: pedal 0 gives 3 for Bypass because its control pedal button counts
// along with toggle and LED. A role that doesn't occur and an unknown model both give 0.
int CPKEffectTables::countControlRole (int module, int model, int role)
{
    const auto* list = controlRows (module, model);
    if (list == nullptr)
        return 0;
    int n = 0;
    for (const auto& r : *list)
        if (r.ControlRole == role)
            ++n;
    return n;
}
