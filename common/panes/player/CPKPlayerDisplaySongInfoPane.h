#pragma once

#include "common/gui/CPKGuiManager.h"
#include "common/player/CPKAudioPlayerManagerListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

class CMBXResource;
class CPKLabel;
class CPKLibraryManager;

// The one-line song strip of the player display: a static line (name, artist, or both; a click
// cycles them) and, every so often, the name, artist, album and guitarist rolling up through the
// strip one after the other. All timing counts GUI ticks; two animators make the movements.
class CPKPlayerDisplaySongInfoPane : public juce::Component, public CPKGuiManagerListener, public CPKAudioPlayerManagerListener
{
public:
    // Ticks of the static line before a roll, of each rolled line, and after a whole roll.
    static constexpr int firstWait = 300, lineWait = 50, restWait = 900, moveMs = 1000;

    CPKPlayerDisplaySongInfoPane();
    ~CPKPlayerDisplaySongInfoPane() override;

    // [message]
    void setMode (int mode, int delay);
    void rollStep();
    void refill();

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics&) override {}
    void resized() override;
    // [message]
    void guiTick (CPKGuiManager*) override;
    // [any] Also sent from the player's thread just before the next song is reported loaded.
    void songUnloaded (CPKAudioPlayerManager*) override { refillRequested.store (true, std::memory_order_release); }

    int getMode() const noexcept { return mode; }
    int getStep() const noexcept { return step; }
    int getCountdown() const noexcept { return countdown; }
    bool isRunning() const noexcept { return running; }
    bool isAnimating() const noexcept { return animating; }
    CPKLabel& getNameLine() const noexcept { return *nameLine; }
    CPKLabel& getArtistLine() const noexcept { return *artistLine; }
    CPKLabel& getAlbumLine() const noexcept { return *albumLine; }
    CPKLabel& getGuitaristLine() const noexcept { return *guitaristLine; }
    CPKLabel& getNameLabel() const noexcept { return *nameLabel; }
    CPKLabel& getArtistLabel() const noexcept { return *artistLabel; }
    CPKLabel& getNameAndArtistLabel() const noexcept { return *nameAndArtistLabel; }
    juce::Rectangle<int> getRestArea() const noexcept { return rest; }
    juce::Rectangle<int> getAboveArea() const noexcept { return above; }
    juce::Rectangle<int> getBelowArea() const noexcept { return below; }

private:
    void stopAnimations();
    void hideRollingLines();

    CMBXResource* resources;
    CPKGuiManager* guiManager;
    CPKAudioPlayerManager* player;
    CPKLibraryManager* libraryManager;
    juce::ComponentAnimator outgoing, incoming;
    juce::Rectangle<int> below, rest, above;
    bool running = false, animating = false;
    std::atomic<bool> refillRequested { false };
    int countdown = 0, step = 0, mode = 0;
    std::unique_ptr<CPKLabel> nameLine, albumLine, guitaristLine, artistLine, nameLabel, nameAndArtistLabel, artistLabel;
};
