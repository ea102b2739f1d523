/*
 * Converts guitar-program elements of older data versions in place. The entry point derives a
 * number from PlektraVersion and runs up to three stages: the first rescales module parameters and
 * fills in absent modules, the second resolves the expression-pedal target and writes parameter
 * counts, the third refreshes the counts of the two pedals. Each module step picks a row of rules
 * by the element's Model and hands it to one shared routine, which also rescales the pedal's Min
 * and Max when the pedal targets that module. Rescaling is not repeatable, so the version is read
 * before a stage stamps a new one.
 */
#include "common/library/CPKLibData.h"

#include "common/effecttables/CPKEffectManagerTables.h"
#include "common/library/CPKVersion.h"
#include "common/library/CPKXml.h"

#include <climits>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

// The guitar-program converter: programs of data versions before 0.1.5 stored most parameters at a
// tenth of today's scale, lacked some module elements and named the expression-pedal target by
// text. Each module step's rules are tables, one row per model.

namespace
{
enum class Rule
{
    times10,      // x * 10 + 0.5, truncated
    minusOneX10,  // (x - 1) * 10 + 0.5, truncated
    minusOne,     // integer value - 1
    remove
};

// One conversion of a module attribute. The index counts from 1 here but from 0 in PedalRangeRule,
// so the row { 2, X10 } for Param2 pairs with { 1, X10 } for the pedal.
struct ParamRule
{
    int param; // 1-based: "Param1" is 1
    Rule rule;
};

// How Min and Max change when the pedal drives this parameter. They are values on the parameter's
// own scale, so they must follow the conversion that the parameter gets.
struct PedalRangeRule
{
    int targetParam; // 0-based index of the pedal's target parameter
    Rule rule;
};

// One model's row. An empty row changes no parameter but still counts as known rules; a null
// pointer instead of a row ends the shared step after FxVersion.
struct ModelRules
{
    std::vector<ParamRule> params;
    std::vector<PedalRangeRule> pedal;
};

// Truncation toward zero that stays defined for values from outside (NaN, huge numbers).
int truncToInt (double v) noexcept
{
    // NaN has to be tested first: both comparisons below are false for it, and the cast at the end
    // would then be undefined.
    if (std::isnan (v))
        return 0;
    if (v >= static_cast<double> (INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double> (INT_MIN))
        return INT_MIN;
    return static_cast<int> (v);
}

juce::String paramName (int oneBased)
{
    return "Param" + juce::String (oneBased);
}

// Rewrites one attribute in place. Applying a scaling rule twice scales twice, so an attribute may
// stand in one rule of a row at most.
void applyRule (juce::XmlElement& e, const juce::String& name, Rule rule)
{
    switch (rule)
    {
        // Reads a double because old values carry fractions: 5.4 becomes 54.5 and is stored as 54.
        // The added half also absorbs binary fractions that land just below a whole number.
        case Rule::times10:
            CPKXml::setInt (e, name, truncToInt (CPKXml::getDouble (e, name) * 10.0 + 0.5));
            break;
        // For parameters whose old scale began at 1: 1.0 becomes 0 and 6.4 becomes 54.
        case Rule::minusOneX10:
            CPKXml::setInt (e, name, truncToInt ((CPKXml::getDouble (e, name) - 1.0) * 10.0 + 0.5));
            break;
        case Rule::minusOne:
        {
            const int v = CPKXml::getInt (e, name);
            // The lowest int stays as it is, since subtracting from it would overflow.
            CPKXml::setInt (e, name, v == INT_MIN ? INT_MIN : v - 1);
            break;
        }
        case Rule::remove:
            CPKXml::removeAttribute (e, name);
            break;
    }
}

// What the effect engine reports for kind 0 (module slots) comes from its constant tables; the
// converter reads them directly, so it runs before the engine exists and without it.
int32_t effectVersion (int slot, int model)
{
    return CPKEffectTables::effectVersion (0, slot, model);
}

int32_t programParameterCount (int slot, int model)
{
    return CPKEffectTables::numProgramParameters (0, slot, model);
}

// Full name from the constant table, or an empty string when the table has no row for the slot;
// modelName does the same for a model.
juce::String moduleName (int slot)
{
    const auto* row = CPKEffectTables::module (slot);
    return row != nullptr ? juce::String (row->ModuleFullName) : juce::String();
}

juce::String modelName (int slot, int model)
{
    const auto* row = CPKEffectTables::model (slot, model);
    return row != nullptr ? row->columns[ModelAttribute::ModelFullName] : juce::String();
}

// FxVersion first, then the module's own parameters, then the pedal range when the expression
// pedal targets this slot.
void runModuleStep (juce::XmlElement* module, juce::XmlElement* expPedal, int slot, int versionSlot,
                    const ModelRules* rules)
{
    // Callers may pass a null module; nothing is touched then, the pedal range included.
    if (module == nullptr)
        return;
    const int model = CPKXml::getInt (*module, "Model");
    // Written before the rules are checked, so a model without rules still gets its current
    // FxVersion. versionSlot differs from slot for Pedal2, which asks with 1 but is matched
    // against the pedal target as 2.
    CPKXml::setInt (*module, "FxVersion", effectVersion (versionSlot, model));
    if (rules == nullptr)
        return;

    for (const auto& r : rules->params)
        applyRule (*module, paramName (r.param), r.rule);

    // The pedal element is shared by all module steps. Comparing its target with this slot keeps
    // its range from being converted by a module it does not drive.
    if (expPedal == nullptr || CPKXml::getInt (*expPedal, "TargetModule") != slot)
        return;
    const int target = CPKXml::getInt (*expPedal, "TargetParam");
    for (const auto& r : rules->pedal)
    {
        // For target 1 with a times10 rule, Min 2 and Max 8 become 20 and 80. The first match ends
        // the search; a target without an entry leaves the range as stored.
        if (r.targetParam == target)
        {
            applyRule (*expPedal, "Min", r.rule);
            applyRule (*expPedal, "Max", r.rule);
            return;
        }
    }
}

constexpr Rule X10 = Rule::times10;
constexpr Rule XM1 = Rule::minusOneX10;
constexpr Rule M1 = Rule::minusOne;
constexpr Rule DEL = Rule::remove;

// Rows are found by position, so row order is the model number: model 0 rescales Param1 and Param2
// and drops Param3. The tables are static, built on the first call, and the returned pointers stay
// valid afterwards. A new row needs the bound below raised with it.
const ModelRules* pedalRules (int model)
{
    static const ModelRules drive { { { 1, XM1 }, { 2, X10 }, { 3, XM1 } }, { { 0, XM1 }, { 2, XM1 }, { 1, X10 } } };
    static const ModelRules table[] = {
        { { { 1, XM1 }, { 2, X10 }, { 3, DEL } }, { { 0, XM1 }, { 1, X10 } } },
        { { { 1, X10 }, { 2, XM1 }, { 3, XM1 }, { 4, M1 } }, { { 0, X10 }, { 1, XM1 }, { 2, XM1 } } },
        { { { 1, X10 } }, { { 0, X10 } } },
        { { { 1, XM1 }, { 2, XM1 }, { 3, XM1 } }, { { 2, XM1 } } },
        { {}, {} },
        { { { 2, X10 }, { 3, X10 } }, { { 1, X10 } } },
        { { { 2, X10 }, { 3, X10 }, { 4, XM1 } }, { { 1, X10 }, { 2, X10 }, { 3, XM1 } } },
        { { { 1, X10 }, { 2, X10 }, { 3, X10 } }, { { 0, X10 }, { 1, X10 }, { 2, X10 } } },
        { { { 1, X10 }, { 2, X10 }, { 3, XM1 }, { 4, X10 } }, { { 0, X10 }, { 1, X10 }, { 3, X10 }, { 2, XM1 } } },
    };
    static const ModelRules metal { { { 1, XM1 }, { 2, X10 }, { 3, X10 }, { 4, X10 }, { 5, X10 } },
                                    { { 0, XM1 }, { 1, X10 }, { 2, X10 }, { 3, X10 }, { 4, X10 } } };
    if (model >= 0 && model <= 8)
        return &table[model];
    // These models share one row, which saves repeating it in the table.
    if ((model >= 9 && model <= 14) || model == 16 || model == 17)
        return &drive;
    if (model == 15)
        return &metal;
    return nullptr;
}

const ModelRules* modulationRules (int model)
{
    static const ModelRules table[] = {
        { { { 2, X10 }, { 3, XM1 }, { 4, M1 } }, { { 1, X10 }, { 2, XM1 } } },
        { { { 2, X10 }, { 3, X10 }, { 4, X10 } }, { { 1, X10 }, { 3, X10 } } },
        { {}, {} },
        { { { 2, X10 }, { 3, X10 }, { 4, XM1 }, { 5, X10 }, { 6, X10 } }, { { 1, X10 }, { 2, X10 }, { 4, X10 }, { 3, XM1 } } },
        { { { 2, X10 }, { 3, X10 }, { 6, X10 } }, { { 1, X10 }, { 2, X10 }, { 5, X10 } } },
        { { { 2, X10 }, { 3, X10 } }, { { 1, X10 }, { 2, X10 } } },
        { { { 2, X10 }, { 3, X10 }, { 4, XM1 } }, { { 1, X10 }, { 2, XM1 } } },
        { { { 2, X10 }, { 4, XM1 } }, { { 1, X10 }, { 3, XM1 } } },
        { { { 4, X10 }, { 5, X10 } }, { { 3, X10 }, { 4, X10 } } }, // Param1 to Param3 handled apart
        { { { 2, X10 }, { 3, X10 }, { 4, XM1 }, { 5, M1 }, { 6, X10 } }, { { 1, X10 }, { 2, X10 }, { 5, X10 }, { 3, XM1 } } },
        { { { 1, XM1 }, { 2, X10 }, { 3, X10 }, { 4, XM1 }, { 6, X10 } }, { { 0, XM1 }, { 3, XM1 }, { 1, X10 }, { 2, X10 }, { 5, X10 } } },
        { { { 1, XM1 }, { 2, X10 }, { 4, XM1 }, { 6, X10 } }, { { 0, XM1 }, { 3, XM1 }, { 1, X10 }, { 5, X10 } } },
    };
    // Models outside the 12 rows give null, which leaves their parameters and the pedal range
    // alone.
    return model >= 0 && model <= 11 ? &table[model] : nullptr;
}

// The parameter lists leave out Param2 and Param3 because upgradeDelayModule converts them before
// the row is used; listing them here would scale them twice. The pedal lists do cover them, as
// targets 1 and 2.
const ModelRules* delayRules (int model)
{
    // Declared ahead of the table, which copies it into the rows of models 0, 4, 5 and 6.
    static const ModelRules plain { { { 4, X10 }, { 5, X10 } }, { { 1, X10 }, { 3, X10 }, { 4, X10 }, { 5, X10 }, { 2, XM1 } } };
    static const ModelRules table[] = {
        plain,
        { { { 4, M1 }, { 5, X10 } }, { { 1, X10 }, { 4, X10 }, { 5, X10 }, { 2, XM1 } } },
        { { { 4, X10 } }, { { 1, X10 }, { 3, X10 }, { 4, X10 }, { 2, XM1 } } },
        { { { 5, X10 } }, { { 1, X10 }, { 4, X10 }, { 5, X10 }, { 2, XM1 } } },
        plain,
        plain,
        plain,
        { { { 4, X10 }, { 5, X10 }, { 6, X10 }, { 7, DEL } }, { { 1, X10 }, { 3, X10 }, { 5, X10 }, { 7, X10 }, { 2, XM1 } } },
        { { { 4, X10 }, { 5, M1 }, { 6, X10 } }, { { 1, X10 }, { 3, X10 }, { 5, X10 }, { 6, X10 }, { 2, XM1 } } },
        { { { 4, X10 } }, { { 1, X10 }, { 3, X10 }, { 5, X10 }, { 2, XM1 } } },
        { { { 4, X10 } }, { { 1, X10 }, { 4, X10 }, { 2, XM1 } } },
    };
    return model >= 0 && model <= 10 ? &table[model] : nullptr;
}

// Appends a module element of the current form with the slot's model 0 and its default parameters.
void insertDefaultModule (juce::XmlElement& item, const char* tag, int slot, int position,
                          std::initializer_list<int> params)
{
    // Allocated raw because insertChildElement hands ownership to the item.
    auto* e = new juce::XmlElement (tag);
    CPKXml::setInt (*e, "ID", slot);
    CPKXml::setInt (*e, "FxVersion", effectVersion (slot, 0));
    CPKXml::setInt (*e, "IsConnected", 0);
    CPKXml::setInt (*e, "IsBypassed", 0);
    CPKXml::setInt (*e, "Model", 0);
    CPKXml::setString (*e, "ModelName", modelName (slot, 0));
    int n = 1;
    // Values are numbered in list order: { 19, 54 } gives Param1 19 and Param2 54. They are
    // already on the current scale and must not pass through a module step. NumParams is left for
    // stageB.
    for (int v : params)
        CPKXml::setInt (*e, paramName (n++), v);
    item.insertChildElement (e, position);
}

// Brings the program to the current scale. Each module is either converted or inserted with
// defaults, one or the other, so default values are not multiplied.
void stageA (juce::XmlElement& item)
{
    CPKXml::setString (item, "PlektraVersion", getVersionString (true));

    // Looked up before anything is inserted. The pointers survive the insertions below, because
    // JUCE keeps each child as a separate heap object.
    auto* pedal1 = CPKXml::getChild (item, "Pedal1");
    auto* pedal2 = CPKXml::getChild (item, "Pedal2");
    auto* modulation = CPKXml::getChild (item, "Modulation");
    auto* delay = CPKXml::getChild (item, "Delay");
    auto* reverb = CPKXml::getChild (item, "Reverb");
    auto* amp = CPKXml::getChild (item, "Amp");
    auto* noiseReduction = CPKXml::getChild (item, "NoiseReduction");
    auto* expPedal = CPKXml::getChild (item, "ExpPedal");

    // Holds a new pedal element outside the item while the modules are converted, so that it does
    // not shift their insert positions.
    std::unique_ptr<juce::XmlElement> createdExpPedal;
    if (expPedal == nullptr)
    {
        createdExpPedal = std::make_unique<juce::XmlElement> ("ExpPedal");
        // Target -1 equals no slot, so the module steps leave the 0 to 100 range of the new
        // element unchanged.
        CPKXml::setInt (*createdExpPedal, "TargetModule", -1);
        CPKXml::setInt (*createdExpPedal, "TargetParam", -1);
        CPKXml::setInt (*createdExpPedal, "Min", 0);
        CPKXml::setInt (*createdExpPedal, "Max", 100);
        expPedal = createdExpPedal.get();
    }

    // The insert position is the slot plus one for every module added here, Pedal1 in slot 1 going
    // to child index 2.
    if (pedal1 != nullptr)
        CPKLibData::upgradePedalModule (pedal1, 1, expPedal);
    else
        insertDefaultModule (item, "Pedal1", 1, 2, { 19, 54 });

    if (pedal2 != nullptr)
        CPKLibData::upgradePedalModule (pedal2, 2, expPedal);
    else
        insertDefaultModule (item, "Pedal2", 2, 3, { 19, 54 });

    if (modulation != nullptr)
        CPKLibData::upgradeModulationModule (modulation, expPedal);
    else
        insertDefaultModule (item, "Modulation", 6, 7, { 34, 58, 0, 0 });

    if (delay != nullptr)
        CPKLibData::upgradeDelayModule (delay, expPedal);
    else
        insertDefaultModule (item, "Delay", 7, 8, { 315, 38, 59, 19, 65 });

    if (reverb != nullptr)
        CPKLibData::upgradeReverbModule (reverb, expPedal);
    else
        insertDefaultModule (item, "Reverb", 8, 9, { 53, 37, 54, 0, 46 });

    if (amp != nullptr)
        CPKLibData::upgradeAmpModule (amp, expPedal);
    else
        insertDefaultModule (item, "Amp", 3, 4, { 50, 50, 50, 50, 50, 50, 50 });

    // release passes ownership to the item; without it the element would be deleted twice.
    if (createdExpPedal != nullptr)
        item.insertChildElement (createdExpPedal.release(), 11);

    // A program without a NoiseReduction element keeps none: there is no position for one.
    if (noiseReduction != nullptr)
    {
        // The two factors make five in total: 12 becomes 60.
        CPKXml::setInt (*noiseReduction, "Param1", truncToInt (CPKXml::getDouble (*noiseReduction, "Param1") * 10.0 * 0.5 + 0.5));
        CPKXml::removeAttribute (*noiseReduction, "Param2");
    }
}

// Looks up the count for the element's own Model, so it can run again without harm. An absent
// module is skipped.
void setProgramCount (juce::XmlElement& item, const char* tag, int slot)
{
    if (auto* module = CPKXml::getChild (item, tag))
        CPKXml::setInt (*module, "NumParams", programParameterCount (slot, CPKXml::getInt (*module, "Model")));
}

void stageB (juce::XmlElement& item)
{
    CPKXml::setString (item, "PlektraVersion", getVersionString (true));

    if (auto* exp = CPKXml::getChild (item, "ExpPedal"))
    {
        // A pedal without a target module gets no target parameter either.
        if (CPKXml::getInt (*exp, "TargetModule") == -1)
            CPKXml::setInt (*exp, "TargetParam", -1);
        const auto text = CPKXml::getString (*exp, "TargetModule");
        for (int slot : { 1, 6, 8, 3 })
        {
            // Older programs name the target by the module's full name; the matching name is
            // replaced by its slot number. A stored number matches none of these names and stays.
            if (text == moduleName (slot))
            {
                CPKXml::setInt (*exp, "TargetModule", slot);
                break;
            }
        }
        // An element without the attribute is taken to target slot 7, the delay.
        if (! CPKXml::hasAttribute (*exp, "TargetModule"))
            CPKXml::setInt (*exp, "TargetModule", 7);
    }

    // Also covers the modules that stageA inserted without a count, which is why it has to run
    // after that stage.
    setProgramCount (item, "Tuner", 0);
    setProgramCount (item, "Pedal1", 1);
    setProgramCount (item, "Pedal2", 2);
    setProgramCount (item, "Modulation", 6);
    setProgramCount (item, "Delay", 7);
    setProgramCount (item, "Reverb", 8);
    setProgramCount (item, "Amp", 3);
    setProgramCount (item, "Cabinet", 4);
    setProgramCount (item, "NoiseReduction", 5);
}

// Repeats work of stageB for newer programs that skip it. PlektraVersion is not stamped here, and
// running the stage again writes the same counts.
void stageC (juce::XmlElement& item)
{
    setProgramCount (item, "Pedal1", 1);
    setProgramCount (item, "Pedal2", 2);
}
} // namespace

// Reads one digit each at positions 0, 2 and 4, so every part of the version must be a single
// digit: "0.1.3" gives 1 << 16 plus 3 << 8, which is 0x10300. The largest first digit, 9, still
// fits the signed result.
int32_t CPKLibData::dataVersionOf (const juce::String& plektraVersion) noexcept
{
    // Positions a short text does not have count as 0, like any character that is not a digit.
    auto digitAt = [&plektraVersion] (int position) -> int32_t
    {
        if (position >= plektraVersion.length())
            return 0;
        const auto c = plektraVersion[position];
        return c >= '0' && c <= '9' ? static_cast<int32_t> (c - '0') : 0;
    };
    return (digitAt (0) << 24) + (digitAt (2) << 16) + (digitAt (4) << 8);
}

bool CPKLibData::upgradeGuitarProgram (juce::XmlElement* item)
{
    if (item == nullptr)
        return false;

    // Every writer of guitar programs stamps PlektraVersion (captures, presets, imports). A program
    // without it was not written by an early version; reading it as version 0 would multiply its
    // current values by ten, so it is taken as current.
    const auto versionText = CPKXml::getString (*item, "PlektraVersion");
    if (versionText.trim().isEmpty())
        return false;

    // Taken before the stages run, since stageA and stageB overwrite PlektraVersion; the return
    // value below relies on the old number too.
    const int32_t v = dataVersionOf (versionText);
    // The limits stand for 0.1.3, 0.1.4 and 0.1.5. An older program runs through all later stages
    // as well, in this order: "0.1.2" takes all three, "0.1.3" the last two, "0.1.4" the last one.
    if (v < 0x10300)
    {
        stageA (*item);
        stageB (*item);
        stageC (*item);
    }
    else if (v < 0x10400)
    {
        stageB (*item);
        stageC (*item);
    }
    else if (v < 0x10500)
    {
        stageC (*item);
    }
    return v < 0x10500;
}

void CPKLibData::upgradePedalModule (juce::XmlElement* pedal, int slot, juce::XmlElement* expPedal)
{
    if (pedal == nullptr)
        return;
    // Both pedal modules share one model array: the version is asked of slot 1.
    runModuleStep (pedal, expPedal, slot, 1, pedalRules (CPKXml::getInt (*pedal, "Model")));
}

void CPKLibData::upgradeModulationModule (juce::XmlElement* module, juce::XmlElement* expPedal)
{
    if (module == nullptr)
        return;
    const int model = CPKXml::getInt (*module, "Model");
    // Param1 to Param3 need offsets that no Rule expresses, so they are converted here; row 8 of
    // the table handles Param4 and Param5 afterwards.
    if (model == 8)
    {
        // Pitch shifter: pitch, fine and tracking moved to new origins.
        CPKXml::setInt (*module, "FxVersion", effectVersion (6, model));
        // Shifts the origin by 24 and rounds by the extra half: -12 becomes 12 and 0 becomes 24.
        CPKXml::setInt (*module, "Param1", truncToInt (CPKXml::getDouble (*module, "Param1") + 24.5));
        const int p2 = CPKXml::getInt (*module, "Param2");
        // The check before adding keeps a huge stored value from overflowing; -50 becomes 0.
        CPKXml::setInt (*module, "Param2", p2 > INT_MAX - 50 ? INT_MAX : p2 + 50);
        // Integer halving drops the remainder: 7 becomes 3.
        CPKXml::setInt (*module, "Param3", CPKXml::getInt (*module, "Param3") / 2);
    }
    runModuleStep (module, expPedal, 6, 6, modulationRules (model));
}

void CPKLibData::upgradeDelayModule (juce::XmlElement* module, juce::XmlElement* expPedal)
{
    if (module == nullptr)
        return;
    const int model = CPKXml::getInt (*module, "Model");
    CPKXml::setInt (*module, "FxVersion", effectVersion (7, model));
    // Common to all models, including those without a row: Param2 3.8 becomes 38 and Param3 6.9
    // becomes 59.
    applyRule (*module, "Param2", Rule::times10);
    applyRule (*module, "Param3", Rule::minusOneX10);
    const ModelRules* rules = delayRules (model);
    if (rules == nullptr)
        return; // models 11 and above stop here
    CPKXml::setString (*module, "ModelName", modelName (7, model));
    // FxVersion is already set; the shared step writes the same value again.
    runModuleStep (module, expPedal, 7, 7, rules);
}

void CPKLibData::upgradeReverbModule (juce::XmlElement* module, juce::XmlElement* expPedal)
{
    // One row serves every reverb model. Param4 is not listed and keeps its stored value.
    static const ModelRules rules { { { 1, XM1 }, { 2, X10 }, { 3, X10 }, { 5, X10 } },
                                    { { 0, XM1 }, { 1, X10 }, { 2, X10 }, { 4, X10 }, { 5, X10 } } };
    runModuleStep (module, expPedal, 8, 8, &rules);
}

void CPKLibData::upgradeAmpModule (juce::XmlElement* module, juce::XmlElement* expPedal)
{
    // All seven parameters share one scale change whatever the model. The pedal range is converted
    // for targets 0 and 1.
    static const ModelRules rules { { { 1, X10 }, { 2, X10 }, { 3, X10 }, { 4, X10 }, { 5, X10 }, { 6, X10 }, { 7, X10 } },
                                    { { 0, X10 }, { 1, X10 } } };
    runModuleStep (module, expPedal, 3, 3, &rules);
}
