#pragma once

#include "common/gui/CPKGuiManager.h"
#include "common/library/CPKLibraryListener.h"
#include "common/player/CPKAudioPlayerManagerListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CPKAudioPlayerManager;
class CPKDisplayLoopAreaComponent;
class CPKLibraryManager;
class CPKPlayerDisplayTimePosPoint;
class CPKSlider;

// The time bar of the transport display (305 x 8): the played part of the song, the position
// point and the loop band. It follows the player on every GUI tick and seeks when the bar is
// clicked or dragged or the point is dragged. It keeps no pointer into the player's or the
// library's data: the song's item is found again by its ID on every refresh. The loop's ends are
// moved with the loop buttons and the markers, never on the bar: nothing lies over the band's ends
// that could take a click meant to seek there.
class CPKPlayerDisplayTimeLinePane : public juce::Component,
                                     public CPKGuiManagerListener,
                                     public CPKAudioPlayerManagerListener,
                                     public CPKLibraryListener,
                                     public juce::Slider::Listener
{
public:
    // [message] Needs the GUI manager, the player and the library manager.
    CPKPlayerDisplayTimeLinePane();
    ~CPKPlayerDisplayTimeLinePane() override;

    // [message]
    void setUpBarPictures();
    void refreshSongState();
    void placeLoopArea();
    int timeToX (double seconds) const;
    double xToTime (int x) const;
    void movePositionPoint (double percent);
    void seekToX (juce::Component* from, int x);

    CPKSlider& getTimeBar() const noexcept { return *timeBar; }
    CPKDisplayLoopAreaComponent& getLoopBand() const noexcept { return *loopBand; }
    CPKPlayerDisplayTimePosPoint& getPositionPoint() const noexcept { return *positionPoint; }
    bool isSongItemKnown() const noexcept { return songItemKnown; }

    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override {}
    bool keyPressed (const juce::KeyPress&) override { return false; }
    void resized() override;

    void guiTick (CPKGuiManager*) override;
    void deferredUpdate (int) override { refreshSongState(); }

    // [any] Each only asks the next tick for a refresh.
    void songUnloaded (CPKAudioPlayerManager*) override { requestDeferredUpdate (0); }
    void loopEnabledChanged (CPKAudioPlayerManager*, bool) override { requestDeferredUpdate (0); }
    void songLoaded (CPKAudioPlayerManager*) override { requestDeferredUpdate (0); }
    void markerAdded (CPKAudioPlayerManager*, int, juce::Uuid) override { requestDeferredUpdate (0); }
    void markerRemoved (CPKAudioPlayerManager*, int, juce::Uuid) override { requestDeferredUpdate (0); }
    void markerMoved (CPKAudioPlayerManager*, int, juce::Uuid) override { requestDeferredUpdate (0); }
    void itemModified (CPKLibraryManager*, CPKLibData* item) override;

    void sliderValueChanged (juce::Slider* slider) override;

private:
    // The current song's library item, or null (no song, or the library does not hold it).
    CPKLibData* findSongItem() const;
    void releaseHold();

    CPKGuiManager* guiManager;
    CPKAudioPlayerManager* player;
    CPKLibraryManager* libraryManager;
    bool songItemKnown = false;
    int barLeft = 0, barWidth = 305;
    std::unique_ptr<CPKSlider> timeBar;
    std::unique_ptr<CPKDisplayLoopAreaComponent> loopBand;
    std::unique_ptr<CPKPlayerDisplayTimePosPoint> positionPoint;
};
