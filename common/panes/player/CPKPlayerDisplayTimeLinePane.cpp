/*
 * Keeps three children in step with the player: a slider running from 0 to 100 percent, a band for
 * the loop and a point for the position. Each GUI tick pulls the position from the player. User
 * input goes the other way, through sliderValueChanged for the bar and mouseDrag for the point,
 * and ends in setPositionPercent. Changes of song, loop or item lead to refreshSongState, which
 * decides what is enabled and shown and lets placeLoopArea set the band. The player's hold flag
 * and the bar's dragBlocked span one mouse gesture, and releaseHold clears both.
 */
#include "common/panes/player/CPKPlayerDisplayTimeLinePane.h"

#include "common/library/CPKLibData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/panes/player/CPKDisplayLoopAreaComponent.h"
#include "common/panes/player/CPKPlayerDisplayTimePosPoint.h"
#include "common/player/CPKAudioPlayerManager.h"
#include "common/widgets/CPKImageManager.h"
#include "common/widgets/CPKSlider.h"
#include "effects/framework/ParameterMapping.h"

#include <cmath>

// The children must exist before setSize, because that calls resized, which uses all three. The
// listeners join last, so that the managers do not call into a pane still being built.
CPKPlayerDisplayTimeLinePane::CPKPlayerDisplayTimeLinePane()
    : juce::Component ("PlayerDisplayTimeLinePane"),
      guiManager (CPKGuiManager::instance()),
      player (CPKAudioPlayerManager::instance()),
      libraryManager (CPKLibraryManager::instance())
{
    timeBar = std::make_unique<CPKSlider> ("SliderTimeBar");
    addAndMakeVisible (*timeBar);
    // Percent instead of seconds, so the range need not change with the song; the interval 0 lets
    // the value move without steps.
    timeBar->setRange (0.0, 100.0, 0.0);
    timeBar->setSliderStyle (juce::Slider::LinearBar);
    timeBar->setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
    // Only the pictures show: every colour of the bar is transparent.
    timeBar->setColour (juce::Slider::thumbColourId, juce::Colour (0x00727272));
    timeBar->setColour (juce::Slider::trackColourId, juce::Colour (0x00FFFFFF));
    for (auto id : { juce::Slider::rotarySliderFillColourId, juce::Slider::rotarySliderOutlineColourId,
                     juce::Slider::textBoxTextColourId, juce::Slider::textBoxBackgroundColourId,
                     juce::Slider::textBoxHighlightColourId, juce::Slider::textBoxOutlineColourId })
        timeBar->setColour (id, juce::Colour (0x00000000));
    timeBar->addListener (this);

    loopBand = std::make_unique<CPKDisplayLoopAreaComponent>();
    addAndMakeVisible (*loopBand);
    positionPoint = std::make_unique<CPKPlayerDisplayTimePosPoint>();
    addAndMakeVisible (*positionPoint);

    setUpBarPictures();
    setSize (305, 8);

    if (guiManager != nullptr)
        guiManager->addListener (this);
    if (player != nullptr)
        player->addListener (this);
    if (libraryManager != nullptr)
        libraryManager->addListener (this);
}

// Leaves the managers before the children go, since the callbacks use the children.
CPKPlayerDisplayTimeLinePane::~CPKPlayerDisplayTimeLinePane()
{
    if (libraryManager != nullptr)
        libraryManager->removeListener (this);
    if (player != nullptr)
        player->removeListener (this);
    if (guiManager != nullptr)
        guiManager->removeListener (this);
    timeBar->removeMouseListener (this);
    positionPoint->removeMouseListener (this);
    timeBar.reset();
    loopBand.reset();
    positionPoint.reset();
}

void CPKPlayerDisplayTimeLinePane::setUpBarPictures()
{
    if (auto* images = CPKImageManager::instance())
        timeBar->setSliderImages (nullptr, images->getImage (28, "Slider_TimeBarBack"), images->getImage (28, "Slider_TimeBar"));
    timeBar->setWantsKeyboardFocus (false);
    // During construction the bar has no bounds yet, so barLeft becomes 0 and barWidth keeps 305,
    // the width setSize then gives the pane. The test below keeps a width of 0 out of barWidth, by
    // which xToTime divides.
    barLeft = timeBar->getX();
    if (timeBar->getWidth() > 0)
        barWidth = timeBar->getWidth();
    timeBar->addMouseListener (this, false);
    positionPoint->addMouseListener (this, false);
}

// A result other than null also proves that player is set, which placeLoopArea relies on when it
// asks for the markers and the length.
CPKLibData* CPKPlayerDisplayTimeLinePane::findSongItem() const
{
    if (player == nullptr || libraryManager == nullptr)
        return nullptr;
    const auto id = player->getCurrentSongId();
    if (id.isNull())
        return nullptr;
    return libraryManager->findItem (id, "Music", player->getSourceList(), true);
}

void CPKPlayerDisplayTimeLinePane::refreshSongState()
{
    const bool hasSong = player != nullptr && ! player->getCurrentSongId().isNull();
    const bool loopOn = player != nullptr && player->isLoopEnabled();
    songItemKnown = findSongItem() != nullptr;
    timeBar->setEnabled (hasSong);
    positionPoint->setEnabled (hasSong);
    loopBand->setEnabled (hasSong);
    positionPoint->setVisible (hasSong);
    loopBand->setVisible (hasSong && loopOn);
    // Comes last because it may hide the band that the line above has just shown, when the song
    // has no length.
    placeLoopArea();
}

void CPKPlayerDisplayTimeLinePane::placeLoopArea()
{
    auto* item = findSongItem();
    auto* xml = item != nullptr ? item->getXml() : nullptr;
    if (xml == nullptr || xml->getStringAttribute ("Type") != "Music")
        return;
    double start = xml->getDoubleAttribute ("StartTime", 0.0);
    double end = xml->getDoubleAttribute ("EndTime", 0.0);
    // The live loop markers win over what the item stored; while the player swaps songs there is
    // no sequence and the item's values stand.
    player->getLoopMarkerTimes (start, end);
    if (! (player->getSongLength() > 0.0))
    {
        // No length to divide by: nothing of the song to mark.
        loopBand->setVisible (false);
        return;
    }
    // With a song of 200 seconds and a bar 305 wide at 0, a loop from 50 to 100 seconds gives x0 =
    // 76, x1 = 152 and a width of 77, as both end pixels count. A very short loop still gets 3
    // pixels. The jmax keeps the upper limit from falling below the lower one, which jlimit does
    // not allow.
    const int x0 = timeToX (start), x1 = timeToX (end);
    const int width = juce::jlimit (3, juce::jmax (3, getWidth()), x1 - x0 + 1);
    loopBand->setBounds (x0, loopBand->getY(), width, loopBand->getHeight());
}

int CPKPlayerDisplayTimeLinePane::timeToX (double seconds) const
{
    const double length = player != nullptr ? player->getSongLength() : 0.0;
    // Written this way round, the test also catches a length that is not a number, for which every
    // comparison is false.
    if (! (length > 0.0))
        return barLeft;
    const double c = seconds < 0.0 ? 0.0 : std::min (seconds, length);
    return (int) (barLeft + c / length * barWidth);
}

// With the bar at 0 and 305 wide, x = 61 in a song of 200 seconds gives 40 seconds. Without a
// player the length counts as 0, and so does the result.
double CPKPlayerDisplayTimeLinePane::xToTime (int x) const
{
    const double length = player != nullptr ? player->getSongLength() : 0.0;
    const double c = juce::jlimit (barLeft, barLeft + barWidth, x);
    return c / barWidth * 100.0 * length * 0.01;
}

// The travel is shortened so that the picture ends flush with the bar. For a point 8 wide, half is
// 4: 0 percent gives x = -2 and 100 percent gives 301 - 2 = 299. The picture starts 2 pixels
// inside the point, so it spans 0 to 4 at the start and 301 to 305 at the end.
void CPKPlayerDisplayTimeLinePane::movePositionPoint (double percent)
{
    const int half = positionPoint->getWidth() / 2;
    const int x = (int) ((barWidth - half) * percent / 100.0) + barLeft - half / 2;
    positionPoint->setTopLeftPosition (x, positionPoint->getY());
}

// Shifts x from the component's coordinates into the bar's: a point at 148 with the mouse at 4
// inside it gives 152 out of 305. The clamp turns a drag beyond either end into 0 or 100 percent.
// The caller must have checked player.
void CPKPlayerDisplayTimeLinePane::seekToX (juce::Component* from, int x)
{
    const auto bar = timeBar->getBounds();
    const double p = juce::jlimit (0.0, 100.0,
                                   normalizeInRange ((float) (x + from->getX() - bar.getX()), 0.0f, (float) bar.getWidth()) * 100.0);
    player->setPositionPercent (p);
}

void CPKPlayerDisplayTimeLinePane::resized()
{
    timeBar->setBounds (0, 0, getWidth(), getHeight());
    // Only y and height last here: placeLoopArea keeps them and replaces x and width once it finds
    // the song's item.
    loopBand->setBounds (54, 0, 86, 8);
    positionPoint->setBounds (8, 0, 8, 8);
    refreshSongState();
}

void CPKPlayerDisplayTimeLinePane::guiTick (CPKGuiManager*)
{
    const double p = player != nullptr ? player->getPositionPercent() : 0.0;
    const juce::MessageManagerLock lock;
    // With a notification this would reach sliderValueChanged and seek the player to the place it
    // has just reported.
    timeBar->setValue (p, juce::dontSendNotification);
    movePositionPoint (p);
}

void CPKPlayerDisplayTimeLinePane::itemModified (CPKLibraryManager*, CPKLibData* item)
{
    auto* xml = item != nullptr ? item->getXml() : nullptr;
    if (xml != nullptr && player != nullptr && xml->getStringAttribute ("Type") == "Music" && item->id == player->getCurrentSongId())
        requestDeferredUpdate (0);
}

void CPKPlayerDisplayTimeLinePane::sliderValueChanged (juce::Slider* slider)
{
    if (slider != timeBar.get() || timeBar->dragBlocked || player == nullptr)
        return;
    const double v = timeBar->getValue();
    // Moves the point at once instead of leaving it behind until the next tick.
    movePositionPoint (v);
    player->setPositionPercent (v);
}

void CPKPlayerDisplayTimeLinePane::mouseDown (const juce::MouseEvent& e)
{
    if (player != nullptr && (e.eventComponent == timeBar.get() || e.eventComponent == positionPoint.get()))
        player->setHoldFlag();
}

void CPKPlayerDisplayTimeLinePane::mouseDrag (const juce::MouseEvent& e)
{
    if (player == nullptr || (e.eventComponent != timeBar.get() && e.eventComponent != positionPoint.get()))
        return;
    // Set before the dragBlocked test, so the hold stays on while further seeks are blocked.
    player->setHoldFlag();
    if (timeBar->dragBlocked)
        return;
    // Only the point needs a seek from here; a drag on the bar changes the slider's value and
    // arrives in sliderValueChanged.
    if (e.originalComponent == positionPoint.get() && songItemKnown)
        seekToX (positionPoint.get(), e.x);
    // Past the end while playing: one seek to the end, then none until release, so the player's
    // end-of-song handling is not fed more seeks.
    const auto bar = timeBar->getBounds();
    if (e.x > bar.getX() + bar.getWidth() && player->getPlayState() == 2)
        timeBar->dragBlocked = true;
}

void CPKPlayerDisplayTimeLinePane::releaseHold()
{
    if (player != nullptr)
        player->clearHoldFlag();
    timeBar->dragBlocked = false;
}

void CPKPlayerDisplayTimeLinePane::mouseUp (const juce::MouseEvent&) { releaseHold(); }

void CPKPlayerDisplayTimeLinePane::mouseExit (const juce::MouseEvent&) { releaseHold(); }
