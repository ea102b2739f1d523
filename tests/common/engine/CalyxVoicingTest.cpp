/*
 * Checks how the engine saves, loads and refuses the 22-entry Calyx voicing, and when its values
 * reach the unit installed as model 12 of module 8. The fixture installs that unit without
 * selecting it, so a test has to call useHdRoom() before a load can change the unit. voicing()
 * builds a file that loads, and the tests for bad or partial input start from it and alter one or
 * two attributes. Refused loads are judged by unchanged state and an empty log.
 */
#include "ProgramTestSupport.h"

#include "common/library/CPKXml.h"

#include <limits>

using namespace programtest;

namespace
{
class CalyxFixture : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // An HD-Room unit with 22 parameters: six knobs, sixteen hidden ones, each 0..100 except
        // parameter 3 (0..10).
        std::vector<ParamUnit::Param> table (22, ParamUnit::Param { 0.0f, 100.0f, 5.0f });
        table[3] = { 0.0f, 10.0f, 2.0f };
        auto unit = std::make_unique<ParamUnit> (6, table);
        // Taken before the move, which empties the unique_ptr. The engine owns the unit from then
        // on, so the pointer is good only while the engine keeps that unit.
        hdRoom = unit.get();
        engine->exchangeModelUnit (8, 12, std::move (unit));
    }

    void useHdRoom()
    {
        // This only edits the program's state; the reapply below makes the engine act on it.
        state().modules[8].model = 12;
        engine->reapplyGuitarProgramState();
    }

    std::unique_ptr<juce::XmlElement> voicing (double value3 = 7.5)
    {
        auto e = std::make_unique<juce::XmlElement> ("Calyx");
        e->setAttribute ("ReverbName", "Warm Room");
        for (int i = 0; i < 22; ++i)
        {
            e->setAttribute ("Name" + juce::String (i), "P" + juce::String (i));
            // Gives 40 for entry 0 up to 61 for entry 21, all within 0..100. Entry 3 has the
            // narrow range 0..10, so it takes its value from the argument.
            e->setAttribute ("Value" + juce::String (i), CPKXml::formatReal (i == 3 ? value3 : 40.0 + i));
            e->setAttribute ("Usable" + juce::String (i), i % 2);
        }
        return e;
    }

    ParamUnit* hdRoom = nullptr;
};
} // namespace

TEST_F (CalyxFixture, SavedVoicingHasEveryEntry)
{
    engine->setCalyxVoicingName ("Hall 2");
    engine->setCalyxValueName (21, "Mod Depth");
    engine->setCalyxValueUsable (21, true);
    std::unique_ptr<juce::XmlElement> e (engine->createCalyxVoicingXml());
    EXPECT_EQ (e->getTagName(), "Calyx");
    // One name plus three attributes for each of 22 entries: 1 + 22 * 3 = 67.
    EXPECT_EQ (e->getNumAttributes(), 67);
    EXPECT_EQ (e->getAttributeName (0), "ReverbName");
    EXPECT_EQ (e->getAttributeName (1), "Name0");
    EXPECT_EQ (e->getAttributeName (2), "Value0");
    EXPECT_EQ (e->getAttributeName (3), "Usable0");
    EXPECT_EQ (e->getStringAttribute ("Name21"), "Mod Depth");
    EXPECT_EQ (e->getStringAttribute ("Usable21"), "1");
    EXPECT_EQ (e->getStringAttribute ("ReverbName"), "Hall 2");
}

TEST_F (CalyxFixture, LoadReachesTheReverbOnlyWhileHdRoomPlays)
{
    log.clear();
    ASSERT_TRUE (engine->loadCalyxVoicingXml (voicing().get()));
    EXPECT_EQ (engine->getCalyxVoicingName(), "Warm Room");
    EXPECT_EQ (engine->getCalyxValue (3), 7.5);
    EXPECT_TRUE (engine->isCalyxValueUsable (1));
    EXPECT_FALSE (engine->isCalyxValueUsable (2));
    EXPECT_EQ (hdRoom->values[3], 2.0f); // the Reverb plays another model: untouched
    EXPECT_EQ (log.count ("calyxVoicingChanged"), 1);

    useHdRoom();
    // 9.0 differs from the 7.5 loaded before, so the unit can only have it from this load.
    ASSERT_TRUE (engine->loadCalyxVoicingXml (voicing (9.0).get()));
    EXPECT_EQ (hdRoom->values[3], 9.0f);
    EXPECT_EQ (hdRoom->values[21], 61.0f);
    EXPECT_EQ (state().modules[8].params[3], 9.0); // recorded in the program

    // A knob turned while HD-Room plays lands in the voicing too, past the program's ten values.
    engine->setParameterValue (0, 15, 33.0, 8, true);
    EXPECT_EQ (engine->getCalyxValue (15), 33.0);
}

TEST_F (CalyxFixture, DamagedOrForeignFilesKeepThePreviousVoicing)
{
    useHdRoom();
    ASSERT_TRUE (engine->loadCalyxVoicingXml (voicing().get()));
    const float before = hdRoom->values[3];

    auto wrongTag = voicing();
    wrongTag->setTagName ("Item");
    auto outOfRange = voicing (11.0);
    auto notANumber = voicing();
    notANumber->setAttribute ("Value7", "nan");
    auto infinite = voicing();
    // Too large for a double, so it does not read as a finite number.
    infinite->setAttribute ("Value0", "1e999");

    log.clear();
    // The cast gives nullptr the type of the other entries; a braced list of mixed types would not
    // compile here.
    for (auto* bad : { wrongTag.get(), outOfRange.get(), notANumber.get(), infinite.get(), (juce::XmlElement*) nullptr })
    {
        EXPECT_FALSE (engine->loadCalyxVoicingXml (bad));
        EXPECT_EQ (engine->getCalyxVoicingName(), "Warm Room");
        EXPECT_EQ (engine->getCalyxValue (3), 7.5);
        EXPECT_EQ (hdRoom->values[3], before);
    }
    EXPECT_TRUE (log.names.empty());
}

TEST_F (CalyxFixture, MissingAttributesLoadAsEmptyZeroAndUnusable)
{
    auto e = voicing();
    // Entry 5 is odd and so was written as usable: the false below comes from the missing
    // attribute.
    e->removeAttribute ("Usable5");
    e->setAttribute ("Usable1", "yes");
    ASSERT_TRUE (engine->loadCalyxVoicingXml (e.get()));
    EXPECT_FALSE (engine->isCalyxValueUsable (5));
    EXPECT_TRUE (engine->isCalyxValueUsable (1));
    EXPECT_TRUE (engine->isCalyxValueUsable (7));

    juce::XmlElement bare ("Calyx");
    // A bare tag is accepted because a missing value counts as 0, which lies in every range of
    // this unit. Entry 7 was usable after the load above, so its false below shows that a load
    // replaces old entries instead of merging with them.
    ASSERT_TRUE (engine->loadCalyxVoicingXml (&bare));
    EXPECT_EQ (engine->getCalyxVoicingName(), "");
    EXPECT_EQ (engine->getCalyxValueName (0), "");
    EXPECT_EQ (engine->getCalyxValue (21), 0.0);
    EXPECT_FALSE (engine->isCalyxValueUsable (7));

    // Indexes outside the record are ignored.
    engine->setCalyxValueName (22, "x");
    EXPECT_EQ (engine->getCalyxValueName (22), "");
    EXPECT_FALSE (engine->isCalyxValueUsable (-1));
}

TEST_F (CalyxFixture, DefaultsComeFromTheHdRoomUnit)
{
    // useHdRoom() is not called: the defaults are read from the unit even while the Reverb plays
    // another model.
    engine->loadCalyxDefaults();
    EXPECT_EQ (engine->getCalyxValue (0), 5.0);
    EXPECT_EQ (engine->getCalyxValue (3), 2.0);
}
