/*
 * Checks how the engine reads its settings sections from the preferences document and writes them
 * back. Tests shape the document through rebuild, which destroys the old engine, edits the XML and
 * builds a new engine whose constructor loads it; they then read the values or look at the saved
 * elements. Because the log joins after construction, tests that expect notices from a load call
 * the load method again.
 */
#include "ProgramTestSupport.h"

#include "common/effecttables/CPKEffectManagerTables.h"
#include "common/library/CPKXml.h"

using namespace programtest;

namespace
{
// The level expected where none is stored or a silent one is repaired. Nine significant digits are
// enough for the saved text to bring back the same float.
constexpr float defaultLevel = 0.795275986f;

class SettingsFixture : public ProgramFixture
{
protected:
    // Builds a new engine over a preferences document shaped by `shape`. The old engine goes
    // first: its destructor saves its own sections over the document.
    void rebuild (const std::function<void()>& shape = {})
    {
        engine->removeListener (&log);
        engine.reset();
        // Without a shape the new engine reads what the old one left in the document, which is how
        // a save is checked by loading it again.
        if (shape)
            shape();
        log.clear();
        // No message poster is set here as SetUp does, so posted gets no work from a rebuilt
        // engine.
        engine = std::make_unique<enginetest::TestEngine>();
        engine->addListener (&log);
    }
    void setSection (const juce::String& xml)
    {
        auto e = juce::parseXML (xml);
        ASSERT_NE (e, nullptr);
        prefs->setSectionElement (e.release());
    }
    void removeSection (const juce::String& name)
    {
        auto* root = prefs->getDocument();
        // Removes one at a time until none is left, since a document may hold several sections of
        // one name.
        while (auto* s = CPKXml::getChild (*root, name))
            root->removeChildElement (s, true);
    }
    // module stays -1 for settings that belong to no program module; the tuner is read with module
    // 0.
    float value (int kind, int index, int module = -1) { return engine->getParameterValue (kind, index, module); }
};
} // namespace

TEST_F (SettingsFixture, ValuesFromTheFileAreClampedToTheParameterRange)
{
    rebuild ([&] {
        setSection (R"(<Tuner><Settings Calibration="9999" Mute="yes"/></Tuner>)");
        setSection (R"(<Metronome><Settings Param1="5000" Param2="-3" Param4="nan"/></Metronome>)");
        setSection (R"(<Mixer><CH1 Level="7" Pan="-40"/><CH2 Level="0.5" Pan="300"/></Mixer>)");
        setSection (R"(<PickupSelector><Settings Type="99" Tone="55"/></PickupSelector>)");
    });
    EXPECT_EQ (value (0, 0, 0), engine->getParameterMax (0, 0, 0, -1));
    EXPECT_EQ (value (0, 1, 0), 1.0f);
    // ParamN is read as index N - 1, so Param1 is index 0 and Param4 is index 3.
    EXPECT_EQ (value (3, 0), engine->getParameterMax (3, 0, -1, -1));
    EXPECT_EQ (value (3, 1), engine->getParameterMin (3, 1, -1, -1));
    EXPECT_EQ (value (3, 3), 10.0f); // a value that is not a number is skipped
    // Each channel takes four indexes, with level first and pan second: CH2 Pan is 4 * 1 + 1 = 5,
    // and CH5 Level is 4 * 4 = 16.
    EXPECT_EQ (value (8, 0), engine->getParameterMax (8, 0, -1, -1));
    EXPECT_EQ (value (8, 1), engine->getParameterMin (8, 1, -1, -1));
    EXPECT_EQ (value (8, 4), 0.5f);
    EXPECT_EQ (value (8, 5), engine->getParameterMax (8, 5, -1, -1));
    EXPECT_EQ (value (2, 0), engine->getParameterMax (2, 0, -1, -1));
    EXPECT_EQ (value (2, 1), 55.0f);
}

TEST_F (SettingsFixture, TunerCalibrationIsReadAsAnInteger)
{
    rebuild ([&] {
        setSection (R"(<Tuner><Settings Calibration="441.7"/></Tuner>)");
    });
    // The fraction is cut off, not rounded.
    EXPECT_EQ (value (0, 0, 0), 441.0f);
}

TEST_F (SettingsFixture, MissingMixerSectionRepairsOnlyTheCountInChannel)
{
    rebuild ([&] {
        removeSection ("Mixer");
        prefs->setIntValue ("Recording", "Settings", "RecMetronome", 0);
    });
    EXPECT_EQ (log.count ("mixerSettingsChanged"), 0);
    EXPECT_FLOAT_EQ (value (8, 16), defaultLevel);
    // Index 15 is the last of CH4's four values and follows RecMetronome, which is 0 here and 1 in
    // the second rebuild.
    EXPECT_EQ (value (8, 15), 0.0f);

    rebuild ([&] {
        prefs->setIntValue ("Recording", "Settings", "RecMetronome", 1);
    });
    EXPECT_EQ (value (8, 15), 1.0f);
}

TEST_F (SettingsFixture, SilentLevelsAreRepaired)
{
    struct Case
    {
        const char* xml;
        bool repaired;
    };
    // CH1 to CH3 all silent leads to a repair, and so does a silent CH5, the only difference
    // between the second and third case. CH1 and CH2 silent while CH3 sounds is left alone.
    const Case cases[] = {
        { R"(<Mixer><CH1 Level="0"/><CH2 Level="0"/><CH3 Level="0"/><CH4 Level="0.3"/><CH5 Level="0.2"/></Mixer>)", true },
        { R"(<Mixer><CH1 Level="0"/><CH2 Level="0"/><CH3 Level="0.4"/><CH4 Level="0.3"/><CH5 Level="0"/></Mixer>)", true },
        { R"(<Mixer><CH1 Level="0"/><CH2 Level="0"/><CH3 Level="0.4"/><CH4 Level="0.3"/><CH5 Level="0.2"/></Mixer>)", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.xml);
        rebuild ([&] {
            setSection (c.xml);
        });
        // Construction loads with no listener yet; a second load shows the notices.
        engine->loadMixerSettings();
        EXPECT_EQ (log.count ("mixerSettingsChanged"), 5);
        if (c.repaired)
        {
            EXPECT_FLOAT_EQ (value (8, 0), defaultLevel);
            EXPECT_FLOAT_EQ (value (8, 4), defaultLevel);
        }
        else
        {
            EXPECT_EQ (value (8, 0), 0.0f);
            EXPECT_FLOAT_EQ (value (8, 8), 0.4f);
        }
        // CH5 ends at the default in all three cases, even where the section gives 0.2.
        EXPECT_FLOAT_EQ (value (8, 16), defaultLevel);
    }

    rebuild ([&] {
        setSection (R"(<Mixer><CH1 Level="0.5"/><CH4 Level="0"/><X/><Y/><Z/><W/><V/></Mixer>)");
    });
    engine->loadMixerSettings();
    EXPECT_EQ (log.count ("mixerSettingsChanged"), 7); // once per child element, whatever its name
    EXPECT_FLOAT_EQ (value (8, 12), defaultLevel);
}

TEST_F (SettingsFixture, PickupSelectorBypassAndNotices)
{
    rebuild ([&] {
        removeSection ("PickupSelector");
    });
    // A missing section leaves the selector bypassed, and loading again sends no settings notice.
    EXPECT_TRUE (engine->isPickupSelectorBypassed());
    engine->loadPickupSelectorSettings();
    EXPECT_EQ (log.count ("pickupSelectorSettingsChanged"), 0);

    for (auto [text, bypassed] : { std::pair { "yes", true }, std::pair { "t", true }, std::pair { "0", false }, std::pair { "no", false } })
    {
        SCOPED_TRACE (text);
        rebuild ([&] {
            setSection (juce::String ("<PickupSelector><Settings Bypass=\"") + text + "\"/></PickupSelector>");
        });
        EXPECT_EQ (engine->isPickupSelectorBypassed(), bypassed);
        engine->loadPickupSelectorSettings();
        EXPECT_EQ (log.count ("pickupSelectorSettingsChanged"), 1);
        EXPECT_EQ (log.count (bypassed ? "pickupSelectorBypassed" : "pickupSelectorEnabled"), 1);
    }

    // Asking for what is already in place tells nobody and queues nothing.
    engine->bypassPickupSelector (false);
    // The call above only makes sure of the state. The log is cleared after it, so that the second
    // call is the one measured.
    log.clear();
    const int pending = engine->getPendingChainUpdates();
    engine->bypassPickupSelector (false);
    EXPECT_TRUE (log.names.empty());
    EXPECT_EQ (engine->getPendingChainUpdates(), pending);
    // Unlike bypassPickupSelector (false), this sends its notice even though the selector is
    // already enabled.
    engine->enablePickupSelector (false);
    EXPECT_FALSE (engine->isPickupSelectorBypassed());
    EXPECT_EQ (log.count ("pickupSelectorEnabled"), 1);
}

TEST_F (SettingsFixture, SavesReplaceSectionsButKeepTheSieveGroup)
{
    rebuild ([&] {
        setSection (R"(<Sieve><Settings Bypass="1" Other="keep"/></Sieve>)");
        setSection (R"(<Tuner><Settings Calibration="445" Extra="dropped"/></Tuner>)");
    });
    // The Tuner section is written anew, so the unknown Extra is lost, while the Sieve group is
    // updated in place and keeps Other.
    engine->saveTunerSettings();
    engine->saveSieveBypassSetting();
    engine->saveMixerSettings();
    engine->saveMetronomeSettings();

    auto* tuner = prefs->getGroupElement ("Tuner", "Settings", false);
    ASSERT_NE (tuner, nullptr);
    EXPECT_EQ (tuner->getStringAttribute ("Calibration"), "445");
    EXPECT_FALSE (tuner->hasAttribute ("Extra"));
    auto* sieve = prefs->getGroupElement ("Sieve", "Settings", false);
    ASSERT_NE (sieve, nullptr);
    EXPECT_EQ (sieve->getStringAttribute ("Other"), "keep");
    EXPECT_EQ (sieve->getStringAttribute ("Bypass"), "1");
    auto* ch5 = prefs->getGroupElement ("Mixer", "CH5", false);
    ASSERT_NE (ch5, nullptr);
    EXPECT_EQ (ch5->getStringAttribute ("Level"), "0.795275986");
    EXPECT_EQ (prefs->getGroupElement ("Metronome", "Settings", false)->getNumAttributes(), 15);

    // What was saved loads back to the same values.
    const float pan1 = value (8, 1);
    rebuild();
    EXPECT_EQ (value (0, 0, 0), 445.0f);
    EXPECT_EQ (value (8, 1), pan1);
}

TEST_F (SettingsFixture, MetronomeParamsGroupIsIgnored)
{
    rebuild ([&] {
        setSection (R"(<Metronome><Params Param1="200"/></Metronome>)");
    });
    // Only the Settings group counts: a value under Params leaves the default of 120 in place and
    // causes no notice.
    EXPECT_EQ (value (3, 0), 120.0f);
    engine->loadMetronomeSettings();
    EXPECT_EQ (log.count ("metronomeSettingsChanged"), 0);
    rebuild ([&] {
        setSection (R"(<Metronome><Settings Param1="200"/></Metronome>)");
    });
    EXPECT_EQ (value (3, 0), 200.0f);
    EXPECT_EQ (value (3, 1), 4.0f);
}

TEST_F (SettingsFixture, TwoSectionsOfOneNameAreReadInOrderAndTheFirstIsSaved)
{
    rebuild ([&] {
        // Clears any section already there, so that exactly the two below exist. They are added
        // straight to the root, which takes ownership of them.
        removeSection ("Loudness");
        auto* root = prefs->getDocument();
        root->addChildElement (juce::parseXML (R"(<Loudness><Settings Send="20"/></Loudness>)").release());
        root->addChildElement (juce::parseXML (R"(<Loudness><Settings Send="30"/></Loudness>)").release());
    });
    EXPECT_EQ (value (CPKEffectTables::kindLoudness, 0), 30.0f); // the later one wins
    engine->setParameterValue (CPKEffectTables::kindLoudness, 0, 45.0, -1, true);
    engine->saveLoudnessSettings();
    int count = 0;
    for (auto* s : prefs->getDocument()->getChildWithTagNameIterator ("Loudness"))
    {
        const auto send = CPKXml::getChild (*s, "Settings")->getStringAttribute ("Send");
        // Only the first section takes the new 45; the second still holds the 30 that was loaded.
        EXPECT_EQ (send, count == 0 ? "45" : "30");
        ++count;
    }
    EXPECT_EQ (count, 2);
}

// A threshold that is no number reads as the default and is saved back as the default, as a
// missing one is; numbers pass as they are.
TEST_F (SettingsFixture, CountInThresholdThatIsNoNumberFallsBackToTheDefault)
{
    for (const char* stored : { "nan", "NaN", "inf", "-inf", "0.7" })
    {
        SCOPED_TRACE (stored);
        // The attribute must be spelled Threhold, as the engine reads it; with another spelling
        // the threshold would count as missing and the 0.7 case would fail.
        rebuild ([&] { setSection (juce::String (R"(<Recording><Settings Threhold=")") + stored + R"("/></Recording>)"); });
        engine->loadCountInSettings();
        const float expected = juce::String (stored) == "0.7" ? 0.7f : 0.53f;
        EXPECT_FLOAT_EQ (value (CPKEffectTables::kindCountIn, 0), expected);
        engine->saveCountInSettings();
        // The fallback of -1 matches neither 0.7 nor 0.53, so an attribute lost in the save makes
        // the test fail.
        EXPECT_NEAR (prefs->getDoubleValue ("Recording", "Settings", "Threhold", -1.0), expected, 1e-6);
    }
}
