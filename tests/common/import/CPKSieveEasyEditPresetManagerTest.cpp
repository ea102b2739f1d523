/*
 * Checks how the preset manager writes the nine parameters of a stored preset into the engine's
 * current sieve program and recognizes them again. A preset is found by its InstPart and Pan in
 * one of two sets, and the engine's mode selects the set: 0 for Reduce, 1 for Extract. A user file
 * can take the place of a set, and the last test compares the built-in sets with their generator.
 * The manager is a single shared instance and the user files lie on disk, so each test has to
 * clear both away.
 */
#include "common/import/CPKSieveEasyEditPresetManager.h"

#include "ImportTestSupport.h"
#include "common/library/CPKSieveData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Members are built in this order, so the program exists before the manager is fetched. The
// destructor body runs while the program is still alive: releasing the instance lets the next test
// start with no preset applied, and a user file left behind would replace a built-in set there.
struct Presets
{
    importtest::Program program { true };
    CPKSieveEasyEditPresetManager* manager = CPKSieveEasyEditPresetManager::getInstance();
    ~Presets()
    {
        CPKSieveEasyEditPresetManager::releaseInstance();
        for (bool extract : { false, true })
            CPKSieveEasyEditPresetManager::getUserPresetFile (extract).deleteFile();
    }
    void setMode (int mode) { program.engine->setParameterValue (4, 0, mode, -1, true); }
    // Returns a copy, so values taken earlier stay as they were when the engine changes.
    std::vector<double> values() const { return program.engine->holdCurrentSieveProgram()->params; }
};

// Reads the expected values directly from the set, without applying anything. An unknown key gives
// an empty vector, which cannot equal the nine values of a program.
std::vector<double> presetValues (bool extract, int inst, int pan)
{
    const auto set = CPKSieveEasyEditPresetManager::loadPresetSet (extract);
    for (auto* p : set->getChildIterator())
        if (p->getIntAttribute ("InstPart") == inst && p->getIntAttribute ("Pan") == pan)
        {
            std::vector<double> v;
            for (int k = 1; k <= 9; ++k)
                v.push_back (p->getDoubleAttribute ("Param" + juce::String (k)));
            return v;
        }
    return {};
}
} // namespace

TEST (CPKSieveEasyEditPresetManager, TheBuiltInVocalCentrePresetInEachMode)
{
    Presets p;
    EXPECT_EQ (p.manager->getCurrentInstPart(), -1);
    p.manager->applyCurrentPreset(); // nothing applied yet: nothing changes
    EXPECT_FALSE (p.manager->isCurrentPresetUnchanged());

    p.setMode (0);
    ASSERT_TRUE (p.manager->applyPreset (8, 4));
    const auto v = p.values();
    ASSERT_GE (v.size(), 9u);
    const std::vector<double> expected { 0, 1, 5, 0.699999988, 0, 1, 41, 1091, 0 };
    EXPECT_EQ (v, expected) << "bit-identical doubles";
    EXPECT_EQ (p.manager->findPresetInstPart(), 8);
    EXPECT_EQ (p.manager->findPresetPan(), 4);
    EXPECT_TRUE (p.manager->isCurrentPresetUnchanged());

    p.setMode (1);
    ASSERT_TRUE (p.manager->applyPreset (8, 4));
    EXPECT_EQ (p.values()[0], 1.0) << "the mode is never set by a preset";
    EXPECT_EQ (p.values(), presetValues (true, 8, 4));

    // The smallest change leaves every preset.
    p.program.engine->setParameterValue (4, 3, std::nextafter (0.699999988, 1.0), -1, true);
    EXPECT_FALSE (p.manager->isCurrentPresetUnchanged());
    EXPECT_EQ (p.manager->findPresetInstPart(), -1);
    EXPECT_EQ (p.manager->findPresetPan(), -1);
}

TEST (CPKSieveEasyEditPresetManager, AModeSwitchCarriesTheKeyOver)
{
    Presets p;
    p.setMode (0);
    ASSERT_TRUE (p.manager->applyPreset (8, 1));
    p.manager->applyCurrentPreset();
    // No apply call follows: the change of mode alone must load the preset with the same key from
    // the other set.
    p.setMode (1);
    EXPECT_EQ (p.values(), presetValues (true, 8, 1));
    EXPECT_EQ (p.manager->getCurrentInstPart(), 8);
    EXPECT_EQ (p.manager->getCurrentPan(), 1);
    EXPECT_TRUE (p.manager->isCurrentPresetUnchanged());
    EXPECT_FALSE (p.manager->applyPreset (9, 0));
    EXPECT_EQ (p.manager->getCurrentInstPart(), 8) << "a failed apply changes nothing";
}

TEST (CPKSieveEasyEditPresetManager, UserFilesReplaceASetWholeOrAreIgnoredWhenDamaged)
{
    Presets p;
    p.setMode (0);
    const auto reduceFile = CPKSieveEasyEditPresetManager::getUserPresetFile (false);
    // Well-formed but without items, so it counts as a complete, empty set and no key is found in
    // it.
    ASSERT_TRUE (reduceFile.replaceWithText ("<Mine/>"));
    EXPECT_FALSE (p.manager->applyPreset (8, 4)) << "the built-in Reduce set is not consulted";
    p.setMode (1);
    EXPECT_TRUE (p.manager->applyPreset (8, 4)) << "the Extract set still comes from its resource";

    ASSERT_TRUE (reduceFile.replaceWithText ("<Mine><Item InstPart=\"3\"") );
    p.setMode (0);
    EXPECT_TRUE (p.manager->applyPreset (8, 4)) << "not well-formed: as if absent";

    // Keys without Pan count as 0; the first of two equal keys wins; names ignore case.
    ASSERT_TRUE (reduceFile.replaceWithText ("<Mine><Item instpart=\"2\" PARAM2=\"1\" Param8=\"7\"/>"
                                             "<Item InstPart=\"2\" Pan=\"0\" Param8=\"9\"/></Mine>"));
    ASSERT_TRUE (p.manager->applyPreset (2, 0));
    // Attributes count from 1 and values from 0, so index 7 is Param8: 7 from the first item, not
    // 9 from the second.
    EXPECT_EQ (p.values()[7], 7.0);
    EXPECT_EQ (p.values()[1], 1.0);
    EXPECT_EQ (p.values()[2], 0.0) << "a missing parameter counts as 0";
}

TEST (CPKSieveEasyEditPresetManager, GeneratedSetsFollowTheRulesAndAreWhatTheGeneratorWrites)
{
    const auto source = plektra::test::sourceDir();
    std::string out;
    ASSERT_EQ (plektra::test::runProgram ({ PLEKTRA_PYTHON, (source / "tests/common/import/check_easyedit_presets.py").string(),
                                            (source / "resources/xml/SieveEasyEditPresets_Reduce.xml").string(),
                                            (source / "resources/xml/SieveEasyEditPresets_Extract.xml").string(),
                                            (source / "resources/generators/easyedit_given_rows.csv").string() },
                                          &out),
               0);
    EXPECT_EQ (juce::String (out).trim(), "ok");

    const auto dir = plektra::test::freshDir ("easyedit");
    // The generator's output must match the kept files as text, so an edit made by hand in the
    // resources fails here unless the generator produces it too.
    ASSERT_EQ (plektra::test::runProgram ({ PLEKTRA_PYTHON, (source / "resources/generators/make_easyedit_presets.py").string(), dir.string() }), 0);
    for (const char* name : { "SieveEasyEditPresets_Reduce.xml", "SieveEasyEditPresets_Extract.xml" })
    {
        const juce::File made (juce::String ((dir / name).string()));
        const juce::File kept (juce::String ((source / "resources/xml" / name).string()));
        EXPECT_EQ (made.loadFileAsString(), kept.loadFileAsString()) << name;
    }
}
