// The program's own start-up, shortcuts and shutdown, driven in this process: nothing is killed,
// the test calls what the message loop would call.
#include "app/CPKApp.h"
#include "app/CPKAppKeyTargets.h"
#include "app/CPKAppMarkers.h"
#include "common/app/CPKDriverCheck.h"
#include "common/app/CPKKeyEventHandler.h"
#include "common/app/CPKPreferences.h"
#include "common/app/CPKPreferencesListener.h"
#include "common/audio/CPKAudioDeviceManager.h"
#include "common/engine/CPKEffectManager.h"
#include "common/library/CPKLibraryListener.h"
#include "common/library/CPKLibraryManager.h"
#include "common/player/CPKAudioPlayerManager.h"
#include "device/common/DeviceIo.h"
#include "device/common/DeviceProtocol.h"
#include "marlow_juce/common/CMBXResource.h"
#include "platform/KeyStore.h"
#include "tests/support/TestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace
{
constexpr int metronomeKind = 3;
constexpr int metronomeSwitch = 4;

std::filesystem::path dataFolder (const std::filesystem::path& home) { return home / "config" / "ALDOR" / "Plektra"; }

CPKKey plain (int code) { return { code, false, false, false }; }

// Remembers which shutdown step was running whenever the Sieve switch was written to the store.
struct SieveWriteWatcher : CPKPreferencesListener
{
    explicit SieveWriteWatcher (CPKApp& a) : app (a) {}
    void preferenceChanged (CPKPreferences*, const juce::String& section, const juce::String&, const juce::String& key) override
    {
        if (section == "Sieve" && key == "Bypass")
            stepsAtWrite.add (app.getShutdownSteps().isEmpty() ? juce::String() : app.getShutdownSteps()[app.getShutdownSteps().size() - 1]);
    }
    CPKApp& app;
    juce::StringArray stepsAtWrite;
};

class InProcessRun : public testing::Test
{
protected:
    void SetUp() override
    {
        if (getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs a display (scripts/test.sh runs the tests under Xvfb)";
        home = plektra::test::freshDir ("inprocess");
        setenv ("PLEKTRA_HOME", home.c_str(), 1);
        // No daemon answers here, and none is beside the test to be started: no interface.
        setenv ("PLEKTRA_DEVICE_SOCKET", (home / "plekdrv.sock").c_str(), 1);
    }

    std::filesystem::path home;
};
} // namespace

TEST_F (InProcessRun, SwitchKeysReachTheEngineAndShutdownSavesThemBeforeTheSettingsFile)
{
    // As the program's entry does: JUCE then treats this process as the application's own.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI gui;
    auto app = std::make_unique<CPKApp>();
    app->initialise ({});

    // The one hint window of the program, by the name the start-up gives it.
    ASSERT_TRUE (app->hasTooltipWindow());
    EXPECT_EQ (app->getTooltipWindow()->getName(), "Tooltip");

    auto* engine = CPKEffectManager::instance();
    auto* keys = CPKKeyEventHandler::instance();
    ASSERT_NE (engine, nullptr);
    ASSERT_NE (keys, nullptr);

    const bool metronomeWasOn = engine->getParameterValue (metronomeKind, metronomeSwitch, -1) != 0.0f;
    const bool pickupWasBypassed = engine->isPickupSelectorBypassed();
    const bool sieveWasBypassed = engine->isSieveBypassed();

    EXPECT_TRUE (keys->handleKeyPress (plain ('M'), nullptr));
    EXPECT_TRUE (keys->handleKeyPress (plain ('S'), nullptr));
    EXPECT_TRUE (keys->handleKeyPress (plain ('X'), nullptr));
    EXPECT_EQ (engine->getParameterValue (metronomeKind, metronomeSwitch, -1) != 0.0f, ! metronomeWasOn);
    EXPECT_EQ (engine->isPickupSelectorBypassed(), ! pickupWasBypassed);
    EXPECT_EQ (engine->isSieveBypassed(), ! sieveWasBypassed);

    // No interface is attached here, so a reset fails: the program's reporter logs it.
    EXPECT_FALSE (CPKAudioDeviceManager::instance()->resetDevice());
    const auto log = juce::File ((dataFolder (home) / "Startup.log").string());
    EXPECT_TRUE (log.loadFileAsString().contains ("Plektra: Failed to open the device. Please try to reset again."));

    SieveWriteWatcher watcher (*app);
    CPKPreferences::instance()->addListener (&watcher);
    app->shutdown();

    const auto& steps = app->getShutdownSteps();
    namespace step = plektra::shutdownstep;
    const juce::StringArray expected { step::library, step::autoload, step::windowState, step::viewSettings,
                                       step::deviceAndPlayer, step::effectSettings, step::preferencesFile,
                                       step::autosaveCopy, step::playbackStopped, step::windows, step::singletons };
    EXPECT_EQ (steps, expected);
    // The first time the switch reached the store was in its own step, before the file was written.
    ASSERT_FALSE (watcher.stepsAtWrite.isEmpty());
    EXPECT_EQ (watcher.stepsAtWrite[0], juce::String (step::effectSettings));

    auto prefs = juce::XmlDocument::parse (juce::File ((dataFolder (home) / "Preferences.xml").string()));
    ASSERT_NE (prefs, nullptr);
    auto settingsOf = [&] (const char* section) -> const juce::XmlElement* {
        auto* s = prefs->getChildByName (section);
        return s != nullptr ? s->getChildByName ("Settings") : nullptr;
    };
    ASSERT_NE (settingsOf ("Metronome"), nullptr);
    ASSERT_NE (settingsOf ("PickupSelector"), nullptr);
    ASSERT_NE (settingsOf ("Sieve"), nullptr);
    EXPECT_EQ (settingsOf ("Metronome")->getDoubleAttribute ("Param5") != 0.0, ! metronomeWasOn);
    EXPECT_EQ (settingsOf ("PickupSelector")->getIntAttribute ("Bypass") != 0, ! pickupWasBypassed);
    EXPECT_EQ (settingsOf ("Sieve")->getIntAttribute ("Bypass") != 0, ! sieveWasBypassed);
    app.reset();
}

// A quit asked again before the message loop has ended (the key pressed twice, or sent again to a
// program that was slow to end) saves nothing more: each one once wrote the whole library text
// again, which with 200,000 songs under ThreadSanitizer held the quit up for minutes.
TEST_F (InProcessRun, AQuitAskedAgainChecksTheLibraryOnce)
{
    struct SaveWatcher : CPKLibraryListener
    {
        void libraryWillBeSaved (CPKLibraryManager*) override { ++saves; }
        int saves = 0;
    } watcher;
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI gui;
    auto app = std::make_unique<CPKApp>();
    app->initialise ({});
    auto* library = CPKLibraryManager::instance();
    ASSERT_NE (library, nullptr);
    library->addListener (&watcher);
    app->systemRequestedQuit();
    EXPECT_EQ (watcher.saves, 1);
    app->systemRequestedQuit();
    app->systemRequestedQuit();
    EXPECT_EQ (watcher.saves, 1);
    library->removeListener (&watcher);
    app->shutdown();
    app.reset();
}

// A song still opening as the user quits is named in the song-open note: a normal end removes the
// note once the settings file no longer names a song for the next start. When that file could not be
// written, the note stays, so that the next start, which reads the older file, still leaves out the
// song a run ended on. (One start a process: the parameter says whether the settings file is written.)
class InProcessEnd : public InProcessRun, public testing::WithParamInterface<bool>
{
};

TEST_P (InProcessEnd, RemovesTheSongOpenNoteOnlyOnceTheSettingsAreWritten)
{
    const bool settingsWritable = GetParam();
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI gui;
    auto app = std::make_unique<CPKApp>();
    app->initialise ({});
    auto note = CPKAudioPlayerManager::instance()->getSongOpenNote();
    ASSERT_NE (note, nullptr);
    ASSERT_NE (note->write ((home / "opening.wav").string(), juce::Uuid()), 0u);
    const auto settings = dataFolder (home) / "Preferences.xml";
    if (! settingsWritable)
    {
        // A folder in the file's place: the new file cannot be renamed over it.
        std::filesystem::remove (settings);
        std::filesystem::create_directory (settings);
    }
    app->shutdown();
    app.reset();
    EXPECT_EQ (note->getFile().existsAsFile(), ! settingsWritable) << note->getFile().getFullPathName();
    if (settingsWritable)
    {
        auto written = juce::XmlDocument::parse (juce::File (settings.string()));
        ASSERT_NE (written, nullptr);
        ASSERT_NE (written->getChildByName ("Autoload"), nullptr);
        EXPECT_EQ (written->getChildByName ("Autoload")->getStringAttribute ("SongID"), juce::Uuid::null().toString());
    }
}

INSTANTIATE_TEST_SUITE_P (Settings, InProcessEnd, testing::Bool(),
                          [] (const testing::TestParamInfo<bool>& info) { return info.param ? "Written" : "NotWritten"; });

namespace
{
// A device stack that lists one interface on the USB bus and opens none.
struct OneInterfaceDeviceIo : plektra::device::NoDeviceIo
{
    std::vector<std::string> interfaces (const std::string& classGuid) override
    {
        if (classGuid != plektra::device::interfaceClassGuid)
            return {};
        return { "\\\\?\\plektra#usb-001-004#0#" + classGuid };
    }
};

// Answers the first modal box with the button of the given text, as a user's click would.
struct AlertAnswerer : juce::Timer
{
    juce::String buttonKey;
    juce::StringArray titlesSeen;
    void timerCallback() override
    {
        auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        if (alert == nullptr || titlesSeen.size() > 0)
            return;
        titlesSeen.add (alert->getName());
        alert->triggerButtonClick (CMBXResource::instance()->getString (buttonKey));
    }
};

// A start with a real interface whose driver was never installed, the driver question answered
// with the button of `answerKey`.
void startWithoutDriver (const std::filesystem::path& home, const char* answerKey)
{
    plektra::platform::KeyStore::forHive (plektra::platform::KeyStore::Hive::localMachine).deleteKey (CPKDriverCheck::registryKey);
    plektra::device::DeviceIo::setCurrent (std::make_shared<OneInterfaceDeviceIo>());

    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI gui;
    auto app = std::make_unique<CPKApp>();
    AlertAnswerer answerer;
    answerer.buttonKey = answerKey;
    answerer.startTimer (20);
    app->initialise ({});
    answerer.stopTimer();
    plektra::device::DeviceIo::setCurrent (nullptr);

    ASSERT_EQ (answerer.titlesSeen.size(), 1) << "the start asked nothing";
    EXPECT_TRUE (answerer.titlesSeen[0].startsWith ("Install the Plektra USB Driver")) << answerer.titlesSeen[0];
    EXPECT_EQ (app->getApplicationReturnValue(), 0);

    // What the toolkit calls once the loop has ended: no shutdown step runs, nothing is saved.
    app->shutdown();
    EXPECT_TRUE (app->getShutdownSteps().isEmpty());
    EXPECT_FALSE (app->hasTooltipWindow());
    for (const auto& entry : std::filesystem::recursive_directory_iterator (home))
        EXPECT_NE (entry.path().filename(), "Preferences.xml") << entry.path();
    app.reset();
}
} // namespace

// The start offers the installer and ends with status 0 whatever the user answers.
TEST_F (InProcessRun, ADriverNeverInstalledEndsTheStartWithZeroWhenTheUserCancels)
{
    startWithoutDriver (home, "Common_Action_Cancel");
}

TEST_F (InProcessRun, ADriverNeverInstalledEndsTheStartWithZeroWhenTheUserInstalls)
{
    startWithoutDriver (home, "Common_Action_Install");
}

// The shortcuts' adapter over a bare engine: each switch key flips the engine's own state and a
// second press flips it back.
TEST (ApplicationKeyTargets, SwitchKeysToggleTheEngineUnits)
{
    juce::ScopedJuceInitialiser_GUI gui;
    setenv ("PLEKTRA_HOME", plektra::test::freshDir ("keytargets").c_str(), 1);
    CMBXResource::getInstance();
    CPKPreferences::getInstance()->load();
    auto* engine = CPKEffectManager::getInstance();
    {
        CPKKeyEventHandler handler;
        handler.setTargets (createApplicationKeyTargets());

        engine->setParameterValue (metronomeKind, metronomeSwitch, 0.0, -1, true);
        ASSERT_TRUE (handler.handleKeyPress (plain ('M'), nullptr));
        EXPECT_EQ (engine->getParameterValue (metronomeKind, metronomeSwitch, -1), 1.0f);
        ASSERT_TRUE (handler.handleKeyPress (plain ('M'), nullptr));
        EXPECT_EQ (engine->getParameterValue (metronomeKind, metronomeSwitch, -1), 0.0f);

        engine->bypassPickupSelector (true);
        ASSERT_TRUE (handler.handleKeyPress (plain ('S'), nullptr));
        EXPECT_FALSE (engine->isPickupSelectorBypassed());
        ASSERT_TRUE (handler.handleKeyPress (plain ('S'), nullptr));
        EXPECT_TRUE (engine->isPickupSelectorBypassed());

        engine->enableSieve (true);
        ASSERT_TRUE (handler.handleKeyPress (plain ('X'), nullptr));
        EXPECT_TRUE (engine->isSieveBypassed());
        ASSERT_TRUE (handler.handleKeyPress (plain ('X'), nullptr));
        EXPECT_FALSE (engine->isSieveBypassed());
    }
    CPKEffectManager::releaseInstance();
    CPKPreferences::getInstance()->setSavingEnabled (false);
    CPKPreferences::releaseInstance();
    CPKPreferences::releaseInstance();
    CMBXResource::releaseInstance();
}
