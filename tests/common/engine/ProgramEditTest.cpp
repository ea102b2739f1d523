#include "ProgramTestSupport.h"

#include "common/library/CPKXml.h"

using namespace programtest;

namespace
{
class EditFixture : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // A unit that keeps values as set, in the Volume pedal the template uses.
        volume = new ParamUnit (1, { { 0.0f, 100.0f, 100.0f } });
        engine->exchangeModelUnit (2, 2, std::unique_ptr<AudioEffectX> (volume));
        engine->reapplyGuitarProgramState();
        log.clear();
    }
    CPKFXData& program() { return *engine->getCurrentGuitarProgram(); }
    ParamUnit* volume = nullptr;
};
} // namespace

TEST_F (EditFixture, EditsCompareAndRestore)
{
    engine->setParameterValue (0, 0, 40.0, 2, true);
    EXPECT_TRUE (program().isEdited);
    EXPECT_EQ (log.count ("guitarProgramEdited"), 1);

    log.clear();
    engine->setGuitarProgramCompare (true, false);
    EXPECT_TRUE (engine->isGuitarProgramComparing());
    EXPECT_EQ (volume->values[0], 100.0f); // the program as loaded plays
    // The re-apply re-sends the program's own pedal target, which says the program was modified.
    EXPECT_EQ (log.names, (std::vector<std::string> { "programModified", "guitarProgramCompareOn", "guitarProgramUnedited" }));

    log.clear();
    engine->setGuitarProgramCompare (true, false); // already comparing: nothing at all
    EXPECT_TRUE (log.names.empty());

    engine->setGuitarProgramCompare (false, false);
    EXPECT_EQ (volume->values[0], 40.0f); // the edit is back
    EXPECT_TRUE (program().isEdited);
    EXPECT_EQ (log.names, (std::vector<std::string> { "programModified", "guitarProgramCompareOff", "guitarProgramEdited" }));

    // Turning the knob back leaves the program unedited.
    log.clear();
    engine->setParameterValue (0, 0, 100.0, 2, true);
    EXPECT_FALSE (program().isEdited);
    EXPECT_EQ (log.count ("guitarProgramUnedited"), 1);
}

TEST_F (EditFixture, AnEditWhileComparingEndsCompareKeepingTheLoadedProgram)
{
    engine->setParameterValue (0, 0, 40.0, 2, true);
    state().programLevel = 20.0;
    engine->setGuitarProgramCompare (true, false);
    log.clear();
    engine->setParameterValue (0, 0, 60.0, 2, true);
    EXPECT_FALSE (engine->isGuitarProgramComparing());
    EXPECT_EQ (state().modules[2].params[0], 60.0);
    EXPECT_EQ (state().programLevel, 50.0); // the earlier edit is gone
    EXPECT_EQ (log.count ("guitarProgramCompareOff"), 1);
}

TEST_F (EditFixture, SnapshotContentBecomesAnEditOfTheCurrentProgram)
{
    const auto id = program().id;
    ProgramRecipe recipe;
    recipe.models[2] = 2;
    recipe.params[2] = { 25.0 };
    recipe.name = "Snapshot";
    auto* snap = nodeFromXml (recipe.toXml());
    engine->loadGuitarProgramContent (snap);
    snap->release();
    EXPECT_EQ (program().id, id);
    EXPECT_EQ (volume->values[0], 25.0f);
    EXPECT_EQ (CPKXml::getString (*program().getXml(), "Name"), "Snapshot");
    EXPECT_TRUE (program().isEdited);
    EXPECT_EQ (log.count ("guitarProgramChanged"), 1);
    EXPECT_EQ (log.count ("programInfoChanged"), 1);

    // The program as loaded, loaded as a snapshot: unedited, and still a change.
    auto* same = engine->captureGuitarProgram (false);
    engine->setGuitarProgramCompare (true, false);
    engine->setGuitarProgramCompare (false, true);
    log.clear();
    auto* original = CPKLibData::createFromXml (&program().referenceInfo);
    engine->loadGuitarProgramContent (original);
    EXPECT_FALSE (program().isEdited);
    EXPECT_EQ (log.count ("guitarProgramChanged"), 1);
    original->release();
    same->release();

    // Not a guitar program: nothing.
    log.clear();
    auto* song = nodeFromXml (R"(<Item Type="Music" ID="11111111111111111111111111111111"/>)");
    engine->loadGuitarProgramContent (song);
    engine->loadGuitarProgramContent (nullptr);
    song->release();
    EXPECT_TRUE (log.names.empty());
}

TEST_F (EditFixture, InformationAttributes)
{
    juce::XmlElement info ("Item");
    info.setAttribute ("Name", "New Name");
    info.setAttribute ("Description", "desc");
    info.setAttribute ("SongName", "never copied");
    engine->setProgramInfo (&info);
    const auto* e = program().getXml();
    EXPECT_EQ (CPKXml::getString (*e, "Name"), "New Name");
    EXPECT_TRUE (CPKXml::hasAttribute (*e, "Album")); // written empty
    EXPECT_EQ (CPKXml::getString (*e, "SongName"), "");
    EXPECT_TRUE (program().isEdited);
    EXPECT_EQ (log.count ("programInfoChanged"), 1);

    // Only AlbumArtist and Grouping: copied, the edit state stays as it was.
    engine->setProgramInfo (program().getXml()); // itself: nothing differs any more from what it holds
    juce::XmlElement loaded (program().referenceInfo);
    engine->setProgramInfo (&loaded);
    EXPECT_FALSE (program().isEdited);
    loaded.setAttribute ("AlbumArtist", "AA");
    loaded.setAttribute ("Grouping", "G");
    engine->setProgramInfo (&loaded);
    EXPECT_EQ (CPKXml::getString (*e, "Grouping"), "G");
    EXPECT_FALSE (program().isEdited);

    // The Sieve program's description stays.
    auto* sieve = engine->getCurrentSieveProgram();
    sieve->getXml()->setAttribute ("Description", "kept");
    engine->setSieveProgramInfo (&info);
    EXPECT_EQ (CPKXml::getString (*sieve->getXml(), "Description"), "kept");
    EXPECT_EQ (CPKXml::getString (*sieve->getXml(), "Name"), "New Name");
    log.clear();
    engine->setSieveProgramInfo (nullptr);
    EXPECT_TRUE (log.names.empty());
}

TEST_F (EditFixture, RecordingValues)
{
    engine->recordParameterValue (0, 12, 5.0, 8); // past the program's ten values
    EXPECT_EQ (state().modules[8].params[9], 0.0);
    engine->recordParameterValue (11, 0, 33.0, -1);
    EXPECT_EQ (state().programLevel, 33.0);
    engine->recordParameterValue (4, 3, 0.25, -1);
    EXPECT_EQ (engine->getCurrentSieveProgram()->params[3], 0.25);
    engine->recordParameterValue (4, 40, 1.0, -1); // outside the Sieve values: ignored
    state().modules[8].model = 12;
    engine->recordParameterValue (0, 12, 5.0, 8);
    EXPECT_EQ (engine->getCalyxValue (12), 5.0);

    // The re-apply leaves the tuner alone.
    const float calibration = engine->getParameterValue (0, 0, 0);
    state().modules[0].params[0] = 470.0;
    engine->reapplyGuitarProgramState();
    EXPECT_EQ (engine->getParameterValue (0, 0, 0), calibration);
}
