/*
 * Shows the current song in a narrow strip, with a standing label that gives way at intervals to
 * four lines rolling through one after another. Everything is driven by guiTick: it serves a
 * refill request, counts down a wait, starts the next roll step, then polls the moving line until
 * it has arrived. After the last line has left, setMode brings the standing label back and the
 * cycle starts again. Clicks choose which standing label is used. The fields mode, step,
 * countdown, animating and running hold the whole state, and setMode is the way back to a known
 * one.
 */
#include "common/panes/player/CPKPlayerDisplaySongInfoPane.h"
#include "common/widgets/CPKFade.h"

#include "common/app/CPKLocalization.h"
#include "common/library/CPKLibData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/panes/player/CPKPlayerPaneText.h"
#include "common/player/CPKAudioPlayerManager.h"
#include "common/widgets/CPKLabel.h"
#include "marlow_juce/common/CMBXResource.h"

CPKPlayerDisplaySongInfoPane::CPKPlayerDisplaySongInfoPane()
    : juce::Component ("PKPlayerDisplaySongInfoPane"),
      resources (CMBXResource::instance()),
      guiManager (CPKGuiManager::instance()),
      player (CPKAudioPlayerManager::instance()),
      libraryManager (CPKLibraryManager::instance())
{
    auto make = [this] (const char* name) {
        auto label = std::make_unique<CPKLabel> (name, juce::String());
        addAndMakeVisible (*label);
        label->setJustificationType (juce::Justification::centred);
        label->setEditable (false, false, false);
        label->setColour (juce::Label::textColourId, juce::Colour (0xFF222222));
        label->setBorderSize ({});
        return label;
    };
    nameLine = make ("LabelScrollName");
    albumLine = make ("LabelScrollAlbum");
    guitaristLine = make ("LabelScrollGuitarist");
    artistLine = make ("LabelScrollArtist");
    nameLabel = make ("LabelName");
    nameAndArtistLabel = make ("LabelNameAndArtist");
    artistLabel = make ("LabelArtist");
    // The labels cover the strip and take the clicks themselves, so the pane listens on each of
    // them and tells them apart in mouseDown.
    for (auto* l : { nameLabel.get(), artistLabel.get(), nameAndArtistLabel.get(), guitaristLine.get(), artistLine.get(),
                     nameLine.get(), albumLine.get() })
        l->addMouseListener (this, false);
    setMode (0, firstWait);
    const auto font = CPKPlayerPaneText::font (43);
    for (auto* l : { nameLine.get(), albumLine.get(), guitaristLine.get(), artistLine.get(), nameLabel.get(),
                     nameAndArtistLabel.get(), artistLabel.get() })
        l->setFont (font);
    // A song loaded before this pane existed is picked up by a request to the first tick, which
    // fills in the texts.
    if (player != nullptr && ! player->getCurrentSongId().isNull())
        refillRequested.store (true, std::memory_order_relaxed);
    setSize (264, 16);
    // The rolling boxes keep the construction size, whatever size the owner gives the strip later.
    const int w = getWidth(), h = getHeight();
    const int restY = guiManager != nullptr ? guiManager->adjustTextOffset (-2) : -2;
    // A rolling line waits just under the strip, stops at rest and leaves over the top. With the
    // construction height of 16 these are y = 16, about -2 and -16. setSize has to come first, as
    // the boxes are built from its result.
    below = { 0, h, w, h };
    rest = { 0, restY, w, h };
    above = { 0, -h, w, h };
    if (guiManager != nullptr)
        guiManager->addListener (this);
    if (player != nullptr)
        player->addListener (this);
}

CPKPlayerDisplaySongInfoPane::~CPKPlayerDisplaySongInfoPane()
{
    if (player != nullptr)
        player->removeListener (this);
    if (guiManager != nullptr)
        guiManager->removeListener (this);
    // The animators hold on to labels that are about to be destroyed, so they are stopped first;
    // false leaves the labels where they are instead of moving them to their targets.
    outgoing.cancelAllAnimations (false);
    incoming.cancelAllAnimations (false);
}

void CPKPlayerDisplaySongInfoPane::resized()
{
    const int offset = guiManager != nullptr ? guiManager->adjustTextOffset (-3) : -3;
    const int w = getWidth(), h = getHeight();
    for (auto* l : { nameLine.get(), albumLine.get(), guitaristLine.get(), artistLine.get() })
        l->setBounds (0, h + offset, w, h);
    for (auto* l : { nameLabel.get(), nameAndArtistLabel.get(), artistLabel.get() })
        l->setBounds (0, offset, w, h);
}

void CPKPlayerDisplaySongInfoPane::hideRollingLines()
{
    for (auto* l : { nameLine.get(), albumLine.get(), guitaristLine.get(), artistLine.get() })
        CPKPlayerPaneText::setShown (*l, false);
}

// Passing true puts each moving line at its target before it is hidden. Neither step nor countdown
// is touched, so the caller has to go through setMode for the cycle to start afresh.
void CPKPlayerDisplaySongInfoPane::stopAnimations()
{
    animating = false;
    outgoing.cancelAllAnimations (true);
    incoming.cancelAllAnimations (true);
    hideRollingLines();
}

// Restarts the cycle from any point: a running roll is dropped, the standing label for the mode is
// shown (0 name, 1 artist, 2 both) and step returns to 0. A delay of 0 or less leaves the present
// countdown as it is.
void CPKPlayerDisplaySongInfoPane::setMode (int newMode, int delay)
{
    if (animating)
        stopAnimations();
    mode = newMode;
    hideRollingLines();
    if (mode >= 0 && mode <= 2)
    {
        // The roll faded the line that shows between rolls.
        for (auto [label, shown] : { std::pair { nameLabel.get(), mode == 0 }, { artistLabel.get(), mode == 1 },
                                     { nameAndArtistLabel.get(), mode == 2 } })
        {
            if (shown)
                CPKFade::showAgain (*label);
            else
                CPKPlayerPaneText::setShown (*label, false);
        }
    }
    step = 0;
    if (delay > 0)
        countdown = delay;
    running = true;
}

// Starts one step of the roll and returns at once; guiTick notices when the movement is done. The
// order is name, artist, album, guitarist, with each line pushed out over the top as the next
// comes up from below.
void CPKPlayerDisplaySongInfoPane::rollStep()
{
    if (step == 0)
    {
        hideRollingLines();
        // The standing label fades over the same time as the name line takes to rise, so one gives
        // way to the other.
        for (auto* l : { nameLabel.get(), artistLabel.get(), nameAndArtistLabel.get() })
            if (l->isVisible())
                CPKFade::fadeOut (*l, moveMs);
        for (auto* l : { nameLine.get(), albumLine.get(), guitaristLine.get(), artistLine.get() })
            l->setBounds (below);
    }
    auto moveOut = [this] (juce::Component& c, juce::Rectangle<int> to) {
        outgoing.animateComponent (&c, to, 1.0f, moveMs, false, 1.0, 1.0);
    };
    auto moveIn = [this] (juce::Component& c) { incoming.animateComponent (&c, rest, 1.0f, moveMs, false, 1.0, 1.0); };
    // The step is raised before the movement ends, so while the name line is arriving step is
    // already 1. The table in guiTick counts on this.
    switch (step++)
    {
        case 0:
            nameLine->setVisible (true);
            moveOut (*nameLine, rest);
            break;
        case 1:
            artistLine->setVisible (true);
            moveOut (*nameLine, above);
            moveIn (*artistLine);
            break;
        case 2:
            // The line sent out by the step before has left the strip by now and can be hidden.
            nameLine->setVisible (false);
            albumLine->setVisible (true);
            moveOut (*artistLine, above);
            moveIn (*albumLine);
            break;
        case 3:
            artistLine->setVisible (false);
            guitaristLine->setVisible (true);
            moveOut (*albumLine, above);
            moveIn (*guitaristLine);
            break;
        case 4:
            albumLine->setVisible (false);
            // Nothing follows the last line. Step becomes 5, for which guiTick waits until this
            // line is above the strip.
            moveOut (*guitaristLine, above);
            break;
        default:
            return;
    }
    animating = true;
}

// Any failed lookup, from a missing manager to an item without XML, leaves all four texts empty.
// The rolling lines then show a dash for each value and the standing name and artist labels are
// blank.
void CPKPlayerDisplaySongInfoPane::refill()
{
    juce::String name, artist, album, guitarist;
    if (player != nullptr && libraryManager != nullptr)
    {
        const auto id = player->getCurrentSongId();
        if (auto* list = player->getSourceList())
            if (auto* item = libraryManager->findItem (id, {}, list, true))
                if (auto* xml = item->getXml())
                {
                    // The localized name wins; the plain attribute is used only when that comes
                    // back empty.
                    name = getLocalizedAttribute (xml, "LocalizedKey", "Name");
                    if (name.isEmpty())
                        name = xml->getStringAttribute ("Name");
                    artist = xml->getStringAttribute ("Artist");
                    album = xml->getStringAttribute ("Album");
                    guitarist = xml->getStringAttribute ("Guitarist");
                }
    }
    auto line = [] (const char* key, const juce::String& value) {
        return CPKPlayerPaneText::text (key) + " : " + (value.isEmpty() ? juce::String ("-") : value);
    };
    // Keeps the user's choice of label but starts the wait again, so the new song's name does not
    // appear in the middle of a roll.
    setMode (mode, firstWait);
    nameLabel->setText (name, false);
    artistLabel->setText (artist, false);
    nameAndArtistLabel->setText (name + " / " + artist, false);
    nameLine->setText (line ("LibItemAttr_Name", name), false);
    artistLine->setText (line ("LibItemAttr_Artist", artist), false);
    albumLine->setText (line ("LibItemAttr_Album", album), false);
    guitaristLine->setText (line ("LibItemAttr_Guitarist", guitarist), false);
    for (auto* l : { nameLine.get(), albumLine.get(), guitaristLine.get(), artistLine.get() })
        l->setBounds (below);
}

void CPKPlayerDisplaySongInfoPane::guiTick (CPKGuiManager*)
{
    if (refillRequested.exchange (false, std::memory_order_acquire))
    {
        if (animating)
            stopAnimations();
        refill();
    }
    if (! running)
        return;
    // The tick that ends the wait also starts the step and returns, so arrival is first tested on
    // the next tick.
    if (countdown > 0)
    {
        if (--countdown == 0)
            rollStep();
        return;
    }
    const std::pair<int, CPKLabel*> arriving[] = { { 1, nameLine.get() }, { 2, artistLine.get() }, { 3, albumLine.get() },
                                                   { 4, guitaristLine.get() } };
    // Arrival is read from the line's y, which starts at the below box and equals the rest box
    // once it has come up. Setting the countdown then sends the following ticks to the branch
    // above, so the same arrival is not counted again and the next step starts when it runs out.
    for (const auto& [s, l] : arriving)
        if (step == s && l->getY() == rest.getY())
        {
            animating = false;
            countdown = lineWait;
            running = true;
            return;
        }
    if (step == 5 && guitaristLine->getY() == above.getY())
    {
        // Cleared before setMode, which would otherwise stop animations that have already
        // finished. setMode sets running again, so the cycle goes on after the longer way through
        // step 0.
        animating = false;
        running = false;
        setMode (mode, restWait);
    }
}

void CPKPlayerDisplaySongInfoPane::mouseDown (const juce::MouseEvent& e)
{
    // Clicks on the standing label go round name, artist, both and back to name. A click on a
    // rolling line keeps the mode, but ends the roll and brings the standing label back for a new
    // wait.
    auto* c = e.originalComponent;
    if (c == nameLabel.get())
        setMode (1, firstWait);
    else if (c == artistLabel.get())
        setMode (2, firstWait);
    else if (c == nameAndArtistLabel.get())
        setMode (0, firstWait);
    else if (c == nameLine.get() || c == artistLine.get() || c == albumLine.get() || c == guitaristLine.get())
        setMode (mode, firstWait);
}
