#pragma once

#include "../../gui/GuiShellFixture.h"

#include "common/audio/CPKAudioProcessor.h"
#include "common/library/CPKLibData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/online/CPKSearchManager.h"
#include "common/player/CPKAudioPlayerManager.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKImageManager.h"
#include "tests/support/TestSupport.h"

#include <string>
#include <vector>

// The real player, engine, library, search manager, pictures and fonts over the test's own
// PLEKTRA_HOME, with the GUI manager's clock stopped so that the test runs the ticks.
struct PlayerPaneFixture : GuiShellFixture
{
    CPKGuiManager* guiManager = nullptr;
    CPKLibraryManager* library = nullptr;
    CPKAudioPlayerManager* player = nullptr;
    CPKSearchManager* search = nullptr;

    void SetUp() override
    {
        GuiShellFixture::SetUp();
        guiManager = startGui();
        CPKFontManager::getInstance();
        CPKImageManager::getInstance();
        library = CPKLibraryManager::getInstance();
        library->initialise();
        CPKAudioProcessor::getInstance();
        player = CPKAudioPlayerManager::getInstance();
        player->setDataProvider (library);
        search = CPKSearchManager::getInstance();
        CPKCommandManager::getInstance();
    }
    void TearDown() override
    {
        if (player != nullptr)
        {
            player->unloadSong();
            player->setDataProvider (nullptr);
        }
        CPKCommandManager::releaseInstance();
        CPKSearchManager::releaseInstance();
        CPKAudioPlayerManager::releaseInstance();
        CPKAudioProcessor::releaseInstance();
        CPKLibraryManager::releaseInstance();
        CPKImageManager::releaseInstance();
        CPKFontManager::releaseInstance();
        GuiShellFixture::TearDown();
    }

    // A stereo 16-bit WAV of a sine at `amplitude` (linear), made by sox.
    static juce::File makeSong (const std::string& name, double seconds, double amplitude = 0.5)
    {
        const auto path = plektra::test::freshDir ("songs") / (name + ".wav");
        const int status = plektra::test::runProgram ({ "sox", "-n", "-r", "44100", "-c", "2", "-b", "16", path.string(), "synth",
                                                        juce::String (seconds).toStdString(), "sine", "440", "vol",
                                                        juce::String (amplitude).toStdString() });
        EXPECT_EQ (status, 0) << "sox makes the test songs";
        return juce::File (juce::String (path.string()));
    }

    // The All Music library, which the player plays from.
    CPKLibData* allMusic() const { return library->findMasterLibrary ("Music"); }

    // Adds the song to All Music with the given attributes and returns its entry.
    CPKLibData* addSong (const juce::File& file, std::initializer_list<std::pair<const char*, const char*>> attributes = {})
    {
        auto* item = library->addAudioFile (file, allMusic(), false);
        EXPECT_NE (item, nullptr);
        if (item != nullptr)
            for (auto& [name, value] : attributes)
                item->getXml()->setAttribute (name, value);
        return item;
    }

    // Loads the entry and waits until the player's thread has made it the current song.
    bool loadAndWait (CPKLibData* item, bool autoplay = false)
    {
        player->setSourceList (allMusic(), false);
        if (! player->loadSong (item, autoplay))
            return false;
        return plektra::test::waitUntil ([&] { return ! player->hasPendingSong() && player->getCurrentSongId() == item->id; }, 10);
    }

    // Runs one GUI tick and lets posted messages arrive.
    void tick (int times = 1)
    {
        for (int i = 0; i < times; ++i)
            guiManager->tick();
        pump (5);
    }

    // Lines printed by a Python snippet: the independent reckoning of the expected values.
    static std::vector<juce::String> python (const std::string& code)
    {
        std::string out;
        EXPECT_EQ (plektra::test::runProgram ({ "/usr/bin/python3", "-c", code }, &out), 0) << code;
        juce::StringArray lines;
        lines.addLines (juce::String (out));
        lines.removeEmptyStrings();
        return { lines.begin(), lines.end() };
    }
};
