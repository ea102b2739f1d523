/*
 * Checks how stored guitar programs of older data versions are brought to today's form. A typical
 * test parses a program from text, lets upgradeGuitarProgram() change the element in place, and
 * compares attributes with check() or the whole element as text. The version decides how much is
 * done: in these tests 0.1.2 and below go through stages A, B and C, 0.1.3 through B and C, 0.1.4
 * through C alone, and 0.1.5 and above, or an absent or empty version, through none. Values are
 * compared as text, so a number must also have the expected spelling.
 */
#include "LibraryTestHelpers.h"

#include "common/library/CPKXml.h"

#include <gtest/gtest.h>

using namespace libtest;

namespace
{
struct Expect
{
    const char* element; // "" for the item itself
    const char* attribute;
    const char* value;   // null: the attribute must be absent
};

// An ASSERT leaves just this function, so a missing child ends the remaining rows of the table
// while the calling test goes on.
void check (const juce::XmlElement& item, std::initializer_list<Expect> expected)
{
    for (const auto& e : expected)
    {
        SCOPED_TRACE (std::string (e.element) + "/" + e.attribute);
        const juce::XmlElement* target = *e.element == 0 ? &item : item.getChildByName (e.element);
        ASSERT_NE (target, nullptr);
        // The fallback text in the last branch keeps a missing attribute from passing for an empty
        // one.
        if (e.value == nullptr)
            EXPECT_FALSE (CPKXml::hasAttribute (*target, e.attribute));
        else
            EXPECT_EQ (CPKXml::getString (*target, e.attribute, "<absent>"), e.value);
    }
}

// Gives the document order, which check() cannot see because it looks children up by name.
std::vector<std::string> childTags (const juce::XmlElement& item)
{
    std::vector<std::string> out;
    for (auto* c = item.getFirstChildElement(); c != nullptr; c = c->getNextElement())
        out.push_back (c->getTagName().toStdString());
    return out;
}

// A program of data version 0.1.2: every module present, values at the old scale (binary-exact, so
// the expected values are those of the conversion tables without rounding doubt).
const char* oldProgram = R"(<Item Type="Effect" PlektraVersion="0.1.2">
  <Routing Module="1"/>
  <Tuner ID="0" Model="0"/>
  <Pedal1 ID="1" Model="0" Param1="2.5" Param2="3.25" Param3="7"/>
  <Pedal2 ID="2" Model="15" Param1="1.25" Param2="0.5" Param3="1" Param4="2" Param5="3.75"/>
  <Amp ID="3" Model="4" Param1="5" Param2="5.5" Param3="0" Param4="10" Param5="1.25" Param6="7" Param7="3"/>
  <Cabinet ID="4" Model="6"/>
  <NoiseReduction ID="5" Model="0" Param1="5" Param2="9"/>
  <Modulation ID="6" Model="8" Param1="-12" Param2="-10" Param3="7" Param4="4" Param5="6"/>
  <Delay ID="7" Model="7" ModelName="old" Param1="300" Param2="4" Param3="5.5" Param4="1" Param5="2" Param6="3" Param7="9"/>
  <Reverb ID="8" Model="3" Param1="3" Param2="4" Param3="5" Param4="20" Param5="6"/>
  <ProgramLevel Param="50"/>
  <ExpPedal TargetModule="2" TargetParam="0" Min="1" Max="4"/>
</Item>)";
} // namespace

TEST (CPKLibDataConverter, DataVersionReadsDigitsAtFixedPositions)
{
    // The characters at positions 0, 2 and 4 fill the bits from 24, 16 and 8 up, and a non-digit
    // counts as 0. For 0.1.2 they are 0, 1 and 2, giving 0x10200. For 1.52.4 they are 1, 5 and a
    // dot, giving 0x1050000, so the second digit of a two-digit part is not seen.
    const struct { const char* text; int32_t v; } cases[] = {
        { "0.1.2", 0x10200 }, { "0.1.3", 0x10300 }, { "1.0.0", 0x1000000 }, { "1.52.4", 0x1050000 },
        { "0.1", 0x10000 }, { "0", 0 }, { "x.y.z", 0 }, { "", 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (CPKLibData::dataVersionOf (c.text), c.v) << c.text;
}

TEST (CPKLibDataConverter, OldestProgramsGoThroughAllThreeStages)
{
    auto item = xml (oldProgram);
    CPKLibData::upgradeGuitarProgram (item.get());
    // Pedal1 Param1 is (2.5 - 1) x 10 = 15, and Param2 is 3.25 x 10 = 32.5, rounded up to 33. The
    // pitch shifter's values are cut instead: -12 + 24.5 = 12.5 becomes 12 and 7 / 2 = 3.5 becomes
    // 3. ExpPedal aims at module 2, Pedal2, so its range follows that pedal's Param1: 1 becomes 0
    // and 4 becomes 30. FxVersion 16777216 is 0x1000000, which dataVersionOf() gives for 1.0.0.
    // NumParams is not a count of the attributes present: Delay has 7 although its Param7 is
    // removed.
    check (*item, {
        { "", "PlektraVersion", "1.52.4" },
        // Pedal 1, model 0: (x-1)x10, x10, Param3 removed; the pedal targets slot 2, so no range change here.
        { "Pedal1", "FxVersion", "16777216" }, { "Pedal1", "Param1", "15" }, { "Pedal1", "Param2", "33" },
        { "Pedal1", "Param3", nullptr }, { "Pedal1", "NumParams", "2" },
        // Pedal 2, model 15 (metal): (x-1)x10 then x10 for Param2..5; the pedal on its Param1: (x-1)x10.
        { "Pedal2", "Param1", "3" }, { "Pedal2", "Param2", "5" }, { "Pedal2", "Param3", "10" },
        { "Pedal2", "Param4", "20" }, { "Pedal2", "Param5", "38" }, { "Pedal2", "NumParams", "5" },
        { "ExpPedal", "Min", "0" }, { "ExpPedal", "Max", "30" }, { "ExpPedal", "TargetModule", "2" },
        { "Amp", "Param1", "50" }, { "Amp", "Param2", "55" }, { "Amp", "Param3", "0" }, { "Amp", "Param4", "100" },
        { "Amp", "Param5", "13" }, { "Amp", "Param6", "70" }, { "Amp", "Param7", "30" }, { "Amp", "NumParams", "7" },
        { "Amp", "FxVersion", "16777216" },
        { "NoiseReduction", "Param1", "25" }, { "NoiseReduction", "Param2", nullptr }, { "NoiseReduction", "NumParams", "1" },
        // Pitch shifter: +24.5, +50, /2, then x10.
        { "Modulation", "Param1", "12" }, { "Modulation", "Param2", "40" }, { "Modulation", "Param3", "3" },
        { "Modulation", "Param4", "40" }, { "Modulation", "Param5", "60" }, { "Modulation", "NumParams", "5" },
        // 2 Tap Delay: Param2 x10, Param3 (x-1)x10, name renewed, Param4..6 x10, Param7 removed.
        { "Delay", "Param1", "300" }, { "Delay", "Param2", "40" }, { "Delay", "Param3", "45" },
        { "Delay", "ModelName", "2 Tap Delay" }, { "Delay", "Param4", "10" }, { "Delay", "Param5", "20" },
        { "Delay", "Param6", "30" }, { "Delay", "Param7", nullptr }, { "Delay", "NumParams", "7" },
        { "Reverb", "Param1", "20" }, { "Reverb", "Param2", "40" }, { "Reverb", "Param3", "50" },
        { "Reverb", "Param4", "20" }, { "Reverb", "Param5", "60" }, { "Reverb", "NumParams", "5" },
        { "Cabinet", "NumParams", "0" }, { "Tuner", "NumParams", "2" }, { "Cabinet", "FxVersion", nullptr },
    });
}

TEST (CPKLibDataConverter, MissingModulesAreCreatedInTemplateOrder)
{
    // Seven modules are absent here and have to be created between and after the four given ones,
    // each at its own place.
    auto item = xml (R"(<Item Type="Effect" PlektraVersion="0.1.2"><Routing/><Tuner/><Cabinet Model="6"/><NoiseReduction Param1="4"/></Item>)");
    CPKLibData::upgradeGuitarProgram (item.get());
    EXPECT_EQ (childTags (*item), (std::vector<std::string> { "Routing", "Tuner", "Pedal1", "Pedal2", "Amp", "Cabinet",
                                                              "NoiseReduction", "Modulation", "Delay", "Reverb", "ExpPedal" }));
    // The given NoiseReduction is rescaled, 4 x 5 = 20. The created Pedal1 keeps its default of
    // 19; a conversion would have made it (19 - 1) x 10 = 180.
    check (*item, {
        { "Pedal1", "ID", "1" }, { "Pedal1", "FxVersion", "16777216" }, { "Pedal1", "IsConnected", "0" },
        { "Pedal1", "IsBypassed", "0" }, { "Pedal1", "Model", "0" }, { "Pedal1", "ModelName", "Comp" },
        { "Pedal1", "Param1", "19" }, { "Pedal1", "Param2", "54" }, { "Pedal1", "NumParams", "2" },
        { "Pedal2", "ID", "2" }, { "Pedal2", "Param1", "19" },
        { "Amp", "ID", "3" }, { "Amp", "ModelName", "Aldor Fennel" }, { "Amp", "Param7", "50" }, { "Amp", "NumParams", "7" },
        { "Modulation", "ID", "6" }, { "Modulation", "ModelName", "Classic Chorus" }, { "Modulation", "Param2", "58" },
        { "Modulation", "Param4", "0" }, { "Modulation", "NumParams", "5" },
        { "Delay", "ModelName", "Echo Plus" }, { "Delay", "Param1", "315" }, { "Delay", "Param5", "65" }, { "Delay", "NumParams", "6" },
        { "Reverb", "ModelName", "Slap" }, { "Reverb", "Param5", "46" }, { "Reverb", "NumParams", "5" },
        { "ExpPedal", "TargetModule", "-1" }, { "ExpPedal", "TargetParam", "-1" }, { "ExpPedal", "Min", "0" }, { "ExpPedal", "Max", "100" },
        { "NoiseReduction", "Param1", "20" },
    });
    // Defaults are already at today's scale: no element was converted twice.
    auto* amp = item->getChildByName ("Amp");
    // The order of attributes shows in the written text, and check() does not test it.
    EXPECT_EQ (amp->getAttributeName (0), "ID");
    EXPECT_EQ (amp->getAttributeName (1), "FxVersion");
}

TEST (CPKLibDataConverter, AbsentParametersAndPedalRangesFollowTheRules)
{
    auto item = xml (R"(<Item Type="Effect" PlektraVersion="0.1.0"><Pedal1 Model="1"/><Pedal2 Model="1"/>
        <Amp Model="0" Param1="1"/><ExpPedal TargetModule="3" TargetParam="1" Min="2.5" Max="7"/></Item>)");
    CPKLibData::upgradeGuitarProgram (item.get());
    // An absent parameter is converted as if it were 0 and then written, so Pedal1 ends with
    // negative values instead of gaps. The -9 fits (0 - 1) x 10 = -10 with a half added and the
    // fraction cut: -9.5 becomes -9.
    check (*item, {
        { "Pedal1", "Param1", "0" }, { "Pedal1", "Param2", "-9" }, { "Pedal1", "Param3", "-9" }, { "Pedal1", "Param4", "-1" },
        { "Pedal1", "NumParams", "4" },
        { "ExpPedal", "Min", "25" }, { "ExpPedal", "Max", "70" }, // amp, TargetParam 1: x10
        { "Amp", "Param2", "0" },
    });
}

TEST (CPKLibDataConverter, LaterStagesOnly)
{
    {
        SCOPED_TRACE ("0.1.3: stages B and C");
        auto item = xml (R"(<Item Type="Effect" PlektraVersion="0.1.3"><Pedal1 Model="7" NumParams="9" Param1="2"/>
            <Delay Model="9" Param2="3"/><ExpPedal TargetModule="Modulation" TargetParam="2" Min="1" Max="2"/></Item>)");
        CPKLibData::upgradeGuitarProgram (item.get());
        // Without stage A no value is rescaled: Param1 stays 2, Min stays 1 and Delay gets no
        // FxVersion. The target's name becomes module ID 6, the version is renewed and the
        // NumParams of 9 is replaced by 3.
        check (*item, { { "", "PlektraVersion", "1.52.4" }, { "ExpPedal", "TargetModule", "6" }, { "ExpPedal", "TargetParam", "2" },
                        { "ExpPedal", "Min", "1" }, { "Pedal1", "Param1", "2" }, { "Pedal1", "NumParams", "3" },
                        { "Delay", "NumParams", "6" }, { "Delay", "Param2", "3" }, { "Delay", "FxVersion", nullptr } });
    }
    {
        SCOPED_TRACE ("named targets");
        // A name in the converter's list becomes a module ID, such as Reverb to 8. The text Delay
        // passes through unchanged, and so does -1.
        const struct { const char* text; const char* result; } names[] = {
            { "Pedal FX 1", "1" }, { "Reverb", "8" }, { "Amp", "3" }, { "Delay", "Delay" }, { "-1", "-1" },
        };
        for (const auto& n : names)
        {
            auto item = xml (std::string (R"(<Item Type="Effect" PlektraVersion="0.1.3"><ExpPedal TargetModule=")") + n.text
                             + R"(" TargetParam="4"/></Item>)");
            CPKLibData::upgradeGuitarProgram (item.get());
            check (*item, { { "ExpPedal", "TargetModule", n.result } });
        }
        // With the module at -1 there is nothing to point at, so the target parameter 4 is reset
        // to -1 as well.
        auto none = xml (R"(<Item Type="Effect" PlektraVersion="0.1.3"><ExpPedal TargetModule="-1" TargetParam="4"/></Item>)");
        CPKLibData::upgradeGuitarProgram (none.get());
        check (*none, { { "ExpPedal", "TargetParam", "-1" } });
        // An absent TargetModule is a case of its own: it ends as 7, the Delay's ID, and not as
        // -1.
        auto missing = xml (R"(<Item Type="Effect" PlektraVersion="0.1.3"><ExpPedal TargetParam="4"/></Item>)");
        CPKLibData::upgradeGuitarProgram (missing.get());
        check (*missing, { { "ExpPedal", "TargetModule", "7" } });
    }
    {
        SCOPED_TRACE ("0.1.4: stage C only");
        auto item = xml (R"(<Item Type="Effect" PlektraVersion="0.1.4"><Pedal1 Model="15"/><Pedal2 Model="2" NumParams="7"/>
            <Amp Model="0" NumParams="3"/></Item>)");
        CPKLibData::upgradeGuitarProgram (item.get());
        // Stage C alone leaves the version at 0.1.4, so the same program would go through it again
        // at the next upgrade. It sets NumParams anew for both pedals, but the Amp's 3 stays.
        check (*item, { { "", "PlektraVersion", "0.1.4" }, { "Pedal1", "NumParams", "5" }, { "Pedal2", "NumParams", "1" },
                        { "Amp", "NumParams", "3" } });
    }
}

TEST (CPKLibDataConverter, CurrentProgramsAreLeftAlone)
{
    // A program without PlektraVersion is taken as current: no writer of programs leaves it out,
    // and reading it as version 0 would multiply its values by ten.
    for (const char* version : std::initializer_list<const char*> { "0.1.5", "1.0.0", "1.52.4", "1.50.15", "", nullptr })
    {
        SCOPED_TRACE (version == nullptr ? "absent" : version);
        // Absent and empty are two separate cases, so the attribute is added just when the version
        // is not null.
        std::string text = R"(<Item Type="Effect")";
        if (version != nullptr)
            text += std::string (" PlektraVersion=\"") + version + "\"";
        // Both values would give a stage away: stage A would turn Param1 from 5 into 50, and stage
        // C would turn NumParams from 9 into 2.
        text += R"(><Amp Model="2" Param1="5"/><Pedal1 Model="0" NumParams="9"/></Item>)";
        auto item = xml (text);
        const std::string before = dump (*item);
        CPKLibData::upgradeGuitarProgram (item.get());
        EXPECT_EQ (dump (*item), before);
    }
}

TEST (CPKLibDataConverter, OutsideValuesNeverOverflow)
{
    // In C++ converting a NaN, or a double outside the int range, to int is undefined, so such
    // values have to be caught first: 1e300 ends as 2147483647 and nan as 0. The steps on whole
    // numbers must hold at the ends too, where Param4 - 1 and Param2 + 50 would overflow. The
    // models 99 and -5 are outside the known ones and get a NumParams of 0.
    auto item = xml (R"(<Item Type="Effect" PlektraVersion="0.0.1"><Amp Model="0" Param1="1e300" Param2="-1e300" Param3="nan"/>
        <Pedal1 Model="1" Param4="-2147483648"/><Modulation Model="8" Param2="2147483647"/><Delay Model="99"/><Pedal2 Model="-5"/></Item>)");
    CPKLibData::upgradeGuitarProgram (item.get());
    check (*item, { { "Amp", "Param1", "2147483647" }, { "Amp", "Param2", "-2147483648" }, { "Amp", "Param3", "0" },
                    { "Pedal1", "Param4", "-2147483648" }, { "Modulation", "Param2", "2147483647" },
                    { "Delay", "FxVersion", "0" }, { "Delay", "NumParams", "0" }, { "Pedal2", "NumParams", "0" } });
}
