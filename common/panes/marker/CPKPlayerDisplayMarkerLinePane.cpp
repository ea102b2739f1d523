// The marker line: structure, placement, the shared operations and the managers' callbacks.
#include "common/panes/marker/CPKPlayerDisplayMarkerLinePane.h"

#include "common/app/CPKKeyEventHandler.h"
#include "common/app/CPKLocalization.h"
#include "common/engine/CPKEffectManager.h"
#include "common/library/CPKDataProvider.h"
#include "common/library/CPKLibData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/widgets/CPKLookAndFeelVariants.h"
#include "common/panes/marker/CPKMarkerProgramName.h"
#include "common/player/CPKAudioPlayerManager.h"
#include "common/widgets/CPKImageManager.h"
#include "common/widgets/CPKLookAndFeel.h"
#include "common/widgets/CPKWidgetClock.h"
#include "marlow_juce/common/CMBXResource.h"

#include <cmath>

namespace
{
// Indexed by the result of getPictureKind; the order here, in createMarkerComponents and in that
// method must stay the same.
constexpr const char* iconNames[8] = { "Icon_MarkerBlank", "Icon_MarkerGuitarProgram", "Icon_MarkerSieveProgram",
                                       "Icon_MarkerLoopA", "Icon_MarkerLoopB",         "Icon_MarkerMix",
                                       "Icon_MarkerMixLoopA", "Icon_MarkerMixLoopB" };

using plektra::markers::programName;
} // namespace

// The order matters: setSize calls resized and so layoutMarkers, which needs the components to
// exist, and the listeners are added once the components can take callbacks.
CPKPlayerDisplayMarkerLinePane::CPKPlayerDisplayMarkerLinePane()
    : juce::Component ("PlayerDisplayMarkerLinePane"),
      resource (CMBXResource::instance()),
      guiManager (CPKGuiManager::instance()),
      effectManager (CPKEffectManager::instance()),
      libraryManager (CPKLibraryManager::instance()),
      playerManager (CPKAudioPlayerManager::instance()),
      commandManager (CPKCommandManager::instance()),
      imageManager (CPKImageManager::instance()),
      keyEventHandler (CPKKeyEventHandler::instance())
{
    markerLookAndFeel = std::make_unique<CPKLookAndFeelMarker>();
    if (imageManager != nullptr)
        backgroundImage = imageManager->getImage (0, "Background_MarkerLine");
    createMarkerComponents();
    setSize (paneWidth, paneHeight);
    if (guiManager != nullptr)
        guiManager->addListener (this);
    if (libraryManager != nullptr)
        libraryManager->addListener (this);
    if (playerManager != nullptr)
        playerManager->addListener (this);
    if (commandManager != nullptr)
        commandManager->addListener (this);
    if (keyEventHandler != nullptr)
        keyEventHandler->addListener (this);
    // Leaves 308 of the 319 pixels as the time axis, so a marker placed at the very end of the
    // song still has 11 pixels to its right.
    lineWidth = getWidth() - 11;
    {
        // The player listener is already registered, so songUnloaded may be writing the same ID
        // from another thread.
        const juce::SpinLock::ScopedLockType guard (songIdLock);
        currentSongId = playerManager != nullptr ? playerManager->getCurrentSongId() : juce::Uuid::null();
    }
    // The components have no marker IDs yet; the first guiTick reads the song length and assigns
    // them.
    reloadPending.store (true);
    setWantsKeyboardFocus (true);
}

// Listeners go before the components, so that no manager calls back into a pane whose markers are
// already gone.
CPKPlayerDisplayMarkerLinePane::~CPKPlayerDisplayMarkerLinePane()
{
    if (keyEventHandler != nullptr)
        keyEventHandler->removeListener (this);
    if (commandManager != nullptr)
        commandManager->removeListener (this);
    if (playerManager != nullptr)
        playerManager->removeListener (this);
    if (libraryManager != nullptr)
        libraryManager->removeListener (this);
    if (guiManager != nullptr)
        guiManager->removeListener (this);
    deleteMarkerComponents();
}

// Makes the fixed pool of components, one for each marker the player can hold; markers that come
// and go only change the IDs. Calling it again reloads the icons but keeps the existing
// components.
void CPKPlayerDisplayMarkerLinePane::createMarkerComponents()
{
    markerIcons.clear();
    for (auto* name : iconNames)
        markerIcons.push_back (imageManager != nullptr ? imageManager->getImage (iconGroup, name) : nullptr);
    if (markerComponents.empty())
        for (int i = 0; i < componentCount; ++i)
        {
            auto c = std::make_unique<CPKMarkerComponent>();
            addAndMakeVisible (*c);
            c->setExplicitFocusOrder (i);
            c->listener = this;
            c->setButtonText ({});
            c->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF707070));
            c->setFocusOutlineColour (CPKWidgetClock::get().dragHoverColour);
            c->setRepeatSpeed (200, 300, 100);
            // Hidden until layoutMarkers finds a marker ID in it.
            c->setVisible (false);
            c->addKeyListener (this);
            c->addListener (this);
            c->addMouseListener (this, false);
            c->setWantsKeyboardFocus (true);
            markerComponents.push_back (std::move (c));
        }
    setTooltipEnabled (false);
    tooltipFollows = true;
}

// Each component leaves the vector before it is destroyed, so a callback set off by its destructor
// can't find it through findOwnComponent or findComponentById. The look and feel is dropped after
// the last component.
void CPKPlayerDisplayMarkerLinePane::deleteMarkerComponents()
{
    while (! markerComponents.empty())
    {
        auto c = std::move (markerComponents.back());
        markerComponents.pop_back();
        c.reset();
    }
    markerLookAndFeel.reset();
}

void CPKPlayerDisplayMarkerLinePane::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    if (backgroundImage != nullptr)
        g.drawImage (*backgroundImage, 0, getHeight() - 15, getWidth(), 14, 0, 0, backgroundImage->getWidth(), backgroundImage->getHeight());
    if (dropHighlightShown)
    {
        g.setColour (CPKWidgetClock::get().dragHoverColour);
        g.fillRect (dropHighlightArea);
    }
}

//==================================================================================================
// Placement

const char* CPKPlayerDisplayMarkerLinePane::getIconName (int kind) noexcept
{
    return kind >= 0 && kind < 8 ? iconNames[kind] : "";
}

// Chooses the icon index. Loop flags win over programs, and a start flag wins over an end flag. A
// marker with both programs gives 5, a loop end with one or both gives 7. These numbers differ
// from those of getMarkerKind, so the two must not be swapped.
int CPKPlayerDisplayMarkerLinePane::getPictureKind (const MarkerInfo& m) noexcept
{
    const bool anyProgram = m.hasGuitarProgram || m.hasSieveProgram;
    if (m.isLoopStart())
        return anyProgram ? 6 : 3;
    if (m.isLoopEnd())
        return anyProgram ? 7 : 4;
    if (m.hasGuitarProgram)
        return m.hasSieveProgram ? 5 : 1;
    return m.hasSieveProgram ? 2 : 0;
}

// Brings every component in line with its marker: hint, icon, position, enablement and visibility,
// then stacking and focus order. While layingOut is set, lookupMarker and text answer from caches
// that start empty here, so names and texts shared by several hints are fetched once for each
// layout.
void CPKPlayerDisplayMarkerLinePane::layoutMarkers()
{
    if (markerComponents.empty())
        return;
    layingOut = true;
    layoutTexts.clear();
    layoutProgramNames.clear();
    const bool loopOn = playerManager != nullptr && playerManager->isLoopEnabled();
    const bool markerPlayback = playerManager != nullptr && playerManager->isAutoChangeOn();
    // Keeps the looked-up records for the stacking pass below, which then needs no second lookup.
    std::vector<std::optional<MarkerInfo>> infos (markerComponents.size());
    for (size_t i = 0; i < markerComponents.size(); ++i)
    {
        auto* c = markerComponents[i].get();
        infos[i] = lookupMarker (c->getMarkerId());
        const auto& info = infos[i];
        bool loop = false;
        if (info)
        {
            loop = info->isLoop();
            // During a drag the hints belong to the drag code; a layout caused by some other event
            // must not overwrite them.
            if (draggedMarker == nullptr)
                updateMarkerHint (c, info);
            c->setButtonImage (markerIcons[(size_t) getPictureKind (*info)], 1);
            // A song without length has no time axis: its markers keep their places.
            if (songLength > 0.0)
                c->setTopLeftPosition (timeToX (info->record.time), loop ? 0 : 5);
        }
        // Loop markers follow the loop switch, the others the automatic program change. With the
        // loop off, loop markers are also hidden, while ordinary markers stay visible but
        // disabled.
        c->setEnabled (loop ? loopOn : markerPlayback);
        c->setVisible (! c->getMarkerId().isNull() && ! (loop && ! loopOn));
    }
    // Runs after all icons are placed, so a selected marker lies above its neighbours where they
    // overlap. Passing false keeps the keyboard focus where it is.
    for (size_t i = 0; i < markerComponents.size(); ++i)
        if (infos[i] && infos[i]->record.selected)
            markerComponents[i]->toFront (false);
    // Tab order follows the player's marker order and not the order of the pool. The null check
    // matters because unused components carry the null ID and would match it.
    int order = 1;
    if (playerManager != nullptr)
        for (int j = 0; j < componentCount; ++j)
            if (const auto m = playerManager->getMarkerAt (j))
                if (auto* c = findComponentById (m->id); c != nullptr && ! m->id.isNull())
                    c->setExplicitFocusOrder (order++);
    layingOut = false;
}

//==================================================================================================
// Shared operations

std::optional<CPKPlayerDisplayMarkerLinePane::MarkerInfo> CPKPlayerDisplayMarkerLinePane::lookupMarker (const juce::Uuid& id) const
{
    if (playerManager == nullptr || id.isNull())
        return std::nullopt;
    const auto record = playerManager->findMarker (id);
    if (! record)
        return std::nullopt;
    MarkerInfo info;
    info.record = *record;
    auto* library = playerManager->getDataProvider();
    auto nameOf = [&] (const juce::Uuid& programId) {
        if (! layingOut)
            return programName (library, programId);
        auto it = layoutProgramNames.find (programId);
        // A failed lookup is cached as well, as an empty optional, so a missing program isn't
        // searched for again in the same layout.
        if (it == layoutProgramNames.end())
            it = layoutProgramNames.emplace (programId, programName (library, programId)).first;
        return it->second;
    };
    if (auto name = nameOf (record->effectId))
    {
        info.hasGuitarProgram = true;
        info.guitarName = *name;
    }
    if (auto name = nameOf (record->sieveId))
    {
        info.hasSieveProgram = true;
        info.sieveName = *name;
    }
    return info;
}

// A null draggedMarker also lets layoutMarkers refresh the hints again; -1 stands for no drag
// position.
void CPKPlayerDisplayMarkerLinePane::clearDragState()
{
    draggedMarker = nullptr;
    dragTimeText = {};
    dragLeft = -1;
    dragShift = -1;
}

bool CPKPlayerDisplayMarkerLinePane::isLoopMarkerComponent (const CPKMarkerComponent* c) const
{
    if (c == nullptr || playerManager == nullptr)
        return false;
    const auto m = playerManager->findMarker (c->getMarkerId());
    return m && (m->flags & (CPKSeqPlayer::loopStartFlag | CPKSeqPlayer::loopEndFlag)) != 0;
}

// Numbers markers for menus and hints: 0 blank, 1 guitar, 2 sieve, 3 both, 4 and 5 loop start and
// end, 6 and 7 the same with a program. A missing component or marker counts as blank.
int CPKPlayerDisplayMarkerLinePane::getMarkerKind (const CPKMarkerComponent* c) const
{
    const auto info = c != nullptr ? lookupMarker (c->getMarkerId()) : std::nullopt;
    if (! info)
        return 0;
    const bool anyProgram = info->hasGuitarProgram || info->hasSieveProgram;
    if (info->isLoopStart())
        return anyProgram ? 6 : 4;
    if (info->isLoopEnd())
        return anyProgram ? 7 : 5;
    if (info->hasGuitarProgram)
        return info->hasSieveProgram ? 3 : 1;
    return info->hasSieveProgram ? 2 : 0;
}

// Only compares addresses, so null or a component from elsewhere is fine and gives null.
CPKMarkerComponent* CPKPlayerDisplayMarkerLinePane::findOwnComponent (const juce::Component* c) const noexcept
{
    for (auto& m : markerComponents)
        if (m.get() == c)
            return m.get();
    return nullptr;
}

// The null ID matches the first unused component, so callers that want a real marker must check
// for it first.
CPKMarkerComponent* CPKPlayerDisplayMarkerLinePane::findComponentById (const juce::Uuid& id) const noexcept
{
    for (auto& m : markerComponents)
        if (m->getMarkerId() == id)
            return m.get();
    return nullptr;
}

double CPKPlayerDisplayMarkerLinePane::xToTime (int x) const noexcept
{
    return lineWidth > 0 ? (double) x / (double) lineWidth * songLength : 0.0;
}

// Inverse of xToTime, except that the pixel is truncated: with 308 pixels and a song of 200 s, 50
// s lands on 77, and 51 s on 78 (from 78.54). Converting back can therefore give a slightly
// earlier time.
int CPKPlayerDisplayMarkerLinePane::timeToX (double seconds) const noexcept
{
    if (! (songLength > 0.0) || ! std::isfinite (seconds))
        return 0;
    return (int) ((double) lineWidth * (seconds / songLength));
}

// Gives the snap distance in seconds to either side of the playback position, growing with the
// song length. The bounds are exclusive: 25 s falls in the row below 30 and gives 1.0, exactly 30
// s gives 1.4, and 70 s or more gives 3.0.
double CPKPlayerDisplayMarkerLinePane::snapHalfWidth (double length) noexcept
{
    struct Row
    {
        double below, d;
    };
    static constexpr Row rows[] = { { 5.0, 0.2 }, { 10.0, 0.4 }, { 20.0, 0.7 }, { 30.0, 1.0 },
                                    { 40.0, 1.4 }, { 50.0, 1.8 }, { 60.0, 2.2 }, { 70.0, 2.6 } };
    for (const auto& r : rows)
        if (length < r.below)
            return r.d;
    return 3.0;
}

void CPKPlayerDisplayMarkerLinePane::refreshSnapWindow()
{
    const double d = snapHalfWidth (songLength);
    const double p = playerManager != nullptr ? playerManager->getPosition() : 0.0;
    playbackPosition.store (p);
    // Both ends are kept within the song. For a length of 25 s (distance 1.0), position 0.3 gives
    // 0 to 1.3 and position 24.5 gives 23.5 to 25.
    snapWindowStart = p - d < 0.0 ? 0.0 : std::min (songLength, p - d);
    snapWindowEnd = p + d < 0.0 ? 0.0 : std::min (songLength, p + d);
}

int CPKPlayerDisplayMarkerLinePane::getTooltipTextWidth (const juce::String& t)
{
    int w = 0, h = 0;
    CPKLookAndFeel::measureHint (t, w, h);
    return std::max (0, w);
}

// For one of the pane's markers this clears that marker's hint; for null or any other component it
// clears the pane's own.
void CPKPlayerDisplayMarkerLinePane::hideHint (juce::Component* c)
{
    if (auto* m = findOwnComponent (c))
    {
        m->setTooltipEnabled (false);
        m->setTooltip ({});
        return;
    }
    setTooltipEnabled (false);
    setTooltip ({});
}

// Shows the hint on the given marker, or on the pane itself when c is null. Unlike hideHint, it
// ignores components that aren't the pane's markers.
void CPKPlayerDisplayMarkerLinePane::showHint (const juce::String& t, int dx, int dy, juce::Component* c)
{
    if (auto* m = findOwnComponent (c))
    {
        m->setTooltip (t);
        m->setTooltipOffset (dx, dy);
        m->setTooltipEnabled (true);
        return;
    }
    if (c != nullptr)
        return;
    setTooltip (t);
    setTooltipOffset (dx, dy);
    setTooltipEnabled (true);
    showTooltipNow (100);
}

// Component i takes the ID of the player's marker i. The reset to null comes first, so a slot
// without a marker doesn't keep an ID from before and gets hidden by the next layout.
void CPKPlayerDisplayMarkerLinePane::reassignComponents()
{
    for (int i = 0; i < (int) markerComponents.size(); ++i)
    {
        auto* c = markerComponents[(size_t) i].get();
        c->setMarkerId (juce::Uuid::null());
        if (playerManager != nullptr)
            if (const auto m = playerManager->getMarkerAt (i))
                c->setMarkerId (m->id);
    }
}

//==================================================================================================
// Callbacks

juce::Uuid CPKPlayerDisplayMarkerLinePane::readCurrentSongId() const
{
    // The ID is wider than one atomic value; without the lock a reader could get half of the old
    // and half of the new one.
    const juce::SpinLock::ScopedLockType guard (songIdLock);
    return currentSongId;
}

void CPKPlayerDisplayMarkerLinePane::songUnloaded (CPKAudioPlayerManager* m)
{
    // The player is asked before the lock is taken, so the spin lock is held only for the copy.
    const auto id = m != nullptr ? m->getCurrentSongId() : juce::Uuid::null();
    {
        const juce::SpinLock::ScopedLockType guard (songIdLock);
        currentSongId = id;
    }
    currentMarkerIndex.store (-1);
    // Set after the ID is stored, so a tick that sees the flag also reads the new ID.
    reloadPending.store (true);
}

void CPKPlayerDisplayMarkerLinePane::playStateChanged (CPKAudioPlayerManager* m, int)
{
    if (m != nullptr)
        playbackPosition.store (m->getPosition());
}

void CPKPlayerDisplayMarkerLinePane::songLoaded (CPKAudioPlayerManager*)
{
    currentMarkerIndex.store (-1);
    requestDeferredUpdate (0);
}

void CPKPlayerDisplayMarkerLinePane::currentMarkerChanged (CPKAudioPlayerManager*, int index, juce::Uuid)
{
    // exchange returns the previous index, so a repeated report of the same marker causes no
    // layout.
    if (currentMarkerIndex.exchange (index) != index)
        requestDeferredUpdate (0);
}

void CPKPlayerDisplayMarkerLinePane::componentsChanged()
{
    // Additions and removals follow the user's actions on the message thread; from anywhere else
    // the next tick reassigns.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
        && juce::MessageManager::getInstanceWithoutCreating()->isThisTheMessageThread())
        reassignComponents();
    else
        reassignPending.store (true);
    // Needed on both paths: new IDs show only once layoutMarkers has placed and revealed the
    // components.
    requestDeferredUpdate (0);
}

// Carries out on the message thread what the player's callbacks only flagged, then moves the snap
// window along with playback. Placement itself is left to deferredUpdate.
void CPKPlayerDisplayMarkerLinePane::guiTick (CPKGuiManager*)
{
    // The flag is cleared before the work starts, so an event arriving meanwhile sets it again and
    // is handled by the next tick.
    if (reloadPending.exchange (false))
    {
        shownSongId = readCurrentSongId();
        songLength = playerManager != nullptr ? playerManager->getSongLength() : 0.0;
        reassignComponents();
        reassignPending.store (false);
        requestDeferredUpdate (0);
    }
    else if (reassignPending.exchange (false))
    {
        reassignComponents();
        requestDeferredUpdate (0);
    }
    const double oldStart = snapWindowStart, oldEnd = snapWindowEnd;
    refreshSnapWindow();
    const bool changed = ! (oldStart == snapWindowStart) || ! (oldEnd == snapWindowEnd);
    // During playback the window can reach or leave a marker that is held still, so the snapping
    // state and its hint are worked out again without any mouse movement.
    if (changed && draggedMarker != nullptr)
    {
        dragSnapsToPlayback = isInSnapWindow (xToTime (dragLeft));
        updateMarkerHint (draggedMarker);
    }
}

void CPKPlayerDisplayMarkerLinePane::deferredUpdate (int)
{
    layoutMarkers();
    repaint();
}

void CPKPlayerDisplayMarkerLinePane::markerKeyPressed (CPKKeyEventHandler*, int markerIndex)
{
    if (playerManager == nullptr)
        return;
    if (const auto m = playerManager->getMarkerAt (markerIndex))
        if (auto* c = findComponentById (m->id); c != nullptr && ! m->id.isNull())
            c->grabKeyboardFocus();
}

// Walks the markers in the player's order, leaving out loop markers while the loop is off, since
// layoutMarkers hides those and they can't take the focus.
void CPKPlayerDisplayMarkerLinePane::moveFocus (bool next)
{
    if (playerManager == nullptr)
        return;
    const bool loopOn = playerManager->isLoopEnabled();
    std::vector<CPKMarkerComponent*> list;
    for (int i = 0; i < componentCount; ++i)
        if (const auto m = playerManager->getMarkerAt (i))
        {
            const bool loop = (m->flags & (CPKSeqPlayer::loopStartFlag | CPKSeqPlayer::loopEndFlag)) != 0;
            if (m->id.isNull() || (loop && ! loopOn))
                continue;
            if (auto* c = findComponentById (m->id))
                list.push_back (c);
        }
    const int n = (int) list.size();
    if (next)
    {
        for (int i = 0; i < n; ++i)
            if (list[(size_t) i]->hasKeyboardFocus (false))
            {
                // Wraps around: with 4 markers, the one after index 3 is (3 + 1) % 4 = 0.
                list[(size_t) ((i + 1) % n)]->grabKeyboardFocus();
                return;
            }
        const int first = loopOn ? 0 : 1;
        if (first < n)
            list[(size_t) first]->grabKeyboardFocus();
        return;
    }
    for (int i = n - 1; i >= 0; --i)
        if (list[(size_t) i]->hasKeyboardFocus (false))
        {
            // Adding n keeps the left operand of % from going negative: from index 0 of 4 it gives
            // (0 + 4 - 1) % 4 = 3.
            list[(size_t) ((i + n - 1) % n)]->grabKeyboardFocus();
            return;
        }
    componentAt (loopOn ? 0 : 1)->grabKeyboardFocus();
}

juce::String CPKPlayerDisplayMarkerLinePane::text (const char* key) const
{
    if (resource == nullptr)
        return {};
    if (! layingOut)
        return resource->getString (key);
    // The cache compares key addresses, not characters, so keys must be strings that stay
    // unchanged at their address during a layout, such as literals.
    auto it = layoutTexts.find (key);
    if (it == layoutTexts.end())
        it = layoutTexts.emplace (key, resource->getString (key)).first;
    return it->second;
}
