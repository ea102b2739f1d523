#include "MarkerLineFixture.h"

#include "common/widgets/CPKLookAndFeelVariants.h"
#include "common/widgets/CPKFontManager.h"

#include <atomic>
#include <thread>

namespace
{
constexpr int loopFlags = CPKSeqPlayer::loopStartFlag | CPKSeqPlayer::loopEndFlag;
}

// Right after construction all 22 components exist, hidden, showing no marker; the first tick
// assigns them, and every manager's listener list is as before once the pane is gone.
TEST_F (MarkerLineFixture, ConstructionFirstTickAndTeardown)
{
    const auto guiBefore = guiManager->getNumListeners(), playerBefore = player->getNumListeners();
    auto fresh = std::make_unique<CPKPlayerDisplayMarkerLinePane>();
    EXPECT_EQ (fresh->getWidth(), 319);
    EXPECT_EQ (fresh->getHeight(), 19);
    EXPECT_EQ (fresh->getLineWidth(), 308);
    for (int i = 0; i < 22; ++i)
    {
        EXPECT_FALSE (fresh->componentAt (i)->isVisible());
        EXPECT_TRUE (fresh->componentAt (i)->getMarkerId().isNull());
    }
    fresh.reset();
    EXPECT_EQ (guiManager->getNumListeners(), guiBefore);
    EXPECT_EQ (player->getNumListeners(), playerBefore);
}

// x = trunc(308 t / L); the song's end at 308; y 0 for loop markers, 5 for others.
TEST_F (MarkerLineFixture, PlacementTable)
{
    loadSong (200.0);
    struct Case
    {
        double t;
        int x;
    };
    const double t9999 = 99.99 * 200.0 / 308.0;
    for (auto c : { Case { 0.0, 0 }, Case { 100.0, 154 }, Case { 200.0, 308 }, Case { t9999, 99 }, Case { 1.0, 1 } })
    {
        const auto id = addMarker (c.t);
        tick();
        ASSERT_NE (comp (id), nullptr);
        EXPECT_EQ (comp (id)->getX(), c.x) << c.t;
        EXPECT_EQ (comp (id)->getY(), 5);
        EXPECT_EQ (pane->timeToX (c.t), c.x);
        player->removeMarker (player->indexOfMarker (id));
    }
    player->setLoopEnabled (true);
    tick();
    auto* start = comp (flaggedMarker (CPKSeqPlayer::loopStartFlag));
    auto* end = comp (flaggedMarker (CPKSeqPlayer::loopEndFlag));
    EXPECT_EQ (start->getPosition(), juce::Point<int> (0, 0));
    EXPECT_EQ (end->getPosition(), juce::Point<int> (308, 0));
}

// The eight picture kinds and the five cell sizes they give.
TEST_F (MarkerLineFixture, PictureKindsAndCellSizes)
{
    loadSong (200.0);
    auto* fx = addProgram ("Effect", "Crunch");
    auto* sv = addProgram ("Sieve", "Vocal Cut");
    const auto none = juce::Uuid::null();
    struct Case
    {
        juce::Uuid guitar, sieve;
        int kind, w, h;
    };
    for (auto c : { Case { none, none, 0, 10, 13 }, Case { fx->id, none, 1, 10, 13 }, Case { none, sv->id, 2, 11, 13 },
                    Case { fx->id, sv->id, 5, 12, 13 }, Case { juce::Uuid(), none, 0, 10, 13 } })
    {
        const auto id = addMarker (50.0, c.guitar, c.sieve);
        tick();
        const auto info = pane->lookupMarker (id);
        ASSERT_TRUE (info.has_value());
        EXPECT_EQ (CPKPlayerDisplayMarkerLinePane::getPictureKind (*info), c.kind);
        EXPECT_EQ (comp (id)->getWidth(), c.w);
        EXPECT_EQ (comp (id)->getHeight(), c.h);
        player->removeMarker (player->indexOfMarker (id));
    }
    player->setLoopEnabled (true);
    tick();
    const auto startId = flaggedMarker (CPKSeqPlayer::loopStartFlag), endId = flaggedMarker (CPKSeqPlayer::loopEndFlag);
    EXPECT_EQ (comp (startId)->getBounds().getHeight(), 18);
    EXPECT_EQ (comp (startId)->getWidth(), 11);
    EXPECT_EQ (comp (endId)->getWidth(), 9);
    EXPECT_EQ (comp (endId)->getHeight(), 18);
    // A loop marker carrying a program (from an older file) shows the taller mixed pin.
    CPKPlayerDisplayMarkerLinePane::MarkerInfo mixStart;
    mixStart.record.flags = CPKSeqPlayer::loopStartFlag;
    mixStart.hasGuitarProgram = true;
    EXPECT_EQ (CPKPlayerDisplayMarkerLinePane::getPictureKind (mixStart), 6);
    mixStart.record.flags = CPKSeqPlayer::loopEndFlag;
    EXPECT_EQ (CPKPlayerDisplayMarkerLinePane::getPictureKind (mixStart), 7);
}

// Loop markers follow the loop switch, the others marker playback; the selected marker lies on top;
// the focus order follows the time order after a move.
TEST_F (MarkerLineFixture, EnabledVisibleStackingAndFocusOrder)
{
    loadSong (200.0);
    const auto a = addMarker (10.0), b = addMarker (10.0);
    player->setLoopEnabled (false);
    player->setMarkerPlayback (false);
    tick();
    const auto startId = flaggedMarker (CPKSeqPlayer::loopStartFlag);
    EXPECT_FALSE (comp (startId)->isVisible());
    EXPECT_TRUE (comp (a)->isVisible());
    EXPECT_FALSE (comp (a)->isEnabled());
    player->setLoopEnabled (true);
    player->setMarkerPlayback (true);
    tick();
    EXPECT_TRUE (comp (startId)->isVisible());
    EXPECT_TRUE (comp (startId)->isEnabled());
    EXPECT_TRUE (comp (a)->isEnabled());

    player->selectMarker (player->indexOfMarker (a), false);
    tick();
    EXPECT_EQ (pane->getChildren().getLast(), comp (a));

    // b moved before a: the focus order now puts b first among the two.
    player->setMarkerTime (player->indexOfMarker (b), 5.0);
    tick();
    EXPECT_LT (comp (b)->getExplicitFocusOrder(), comp (a)->getExplicitFocusOrder());
    EXPECT_EQ (comp (startId)->getExplicitFocusOrder(), 1);
}

// A song of length 0 places nothing and computes no time.
TEST_F (MarkerLineFixture, ZeroLengthSongHasNoTimeAxis)
{
    CPKPlayerDisplayMarkerLinePane line;
    EXPECT_EQ (line.getSongLength(), 0.0);
    EXPECT_EQ (line.timeToX (10.0), 0);
    EXPECT_EQ (line.xToTime (100), 0.0);
    line.layoutMarkers();
}

// The snap window's half-width by song length, and two windows worked out by hand.
TEST_F (MarkerLineFixture, SnapWindow)
{
    struct Row
    {
        double length, d;
    };
    for (auto r : { Row { 4.9, 0.2 }, Row { 5.0, 0.4 }, Row { 10.0, 0.7 }, Row { 20.0, 1.0 }, Row { 30.0, 1.4 }, Row { 40.0, 1.8 },
                    Row { 50.0, 2.2 }, Row { 60.0, 2.6 }, Row { 70.0, 3.0 } })
        EXPECT_DOUBLE_EQ (CPKPlayerDisplayMarkerLinePane::snapHalfWidth (r.length), r.d) << r.length;

    loadSong (4.0);
    seekTo (3.9);
    tick();
    double s = 0, e = 0;
    pane->getSnapWindow (s, e);
    EXPECT_NEAR (s, 3.7, 1e-9);
    EXPECT_NEAR (e, 4.0, 1e-9);
    EXPECT_TRUE (pane->isInSnapWindow (3.7));
    EXPECT_TRUE (pane->isInSnapWindow (4.0));

    loadSong (200.0);
    pane->getSnapWindow (s, e);
    EXPECT_NEAR (s, 0.0, 1e-9);
    EXPECT_NEAR (e, 3.0, 1e-9);
}

// Programs dropped from the library: on the free line, on a marker, on a loop marker; the ID of
// the payload goes in unchanged.
TEST_F (MarkerLineFixture, ProgramDrops)
{
    loadSong (200.0);
    auto* fx = addProgram ("Effect", "Crunch");
    auto* sv = addProgram ("Sieve", "Vocal Cut");
    player->setMarkerPlayback (false);

    // On the free line, outside the snap window: a marker at the pointer's time, playback on.
    pane->itemDropped (details (payloadOf (fx), nullptr, 154));
    tick();
    ASSERT_EQ (player->getNumMarkers (true), 1);
    const auto m = player->getMarkerAt (1);
    ASSERT_TRUE (m.has_value());
    EXPECT_NEAR (m->time, 100.0, 1e-9);
    EXPECT_EQ (m->effectId, fx->id);
    EXPECT_TRUE (player->isAutoChangeOn());

    // Inside the snap window: exactly at the playback position (0 here).
    pane->itemDropped (details (payloadOf (sv), nullptr, 2));
    const auto snapped = player->getMarkerAt (1);
    EXPECT_EQ (snapped->time, 0.0);
    EXPECT_EQ (snapped->sieveId, sv->id);

    // A Sieve program on the guitar marker keeps its guitar program.
    const auto target = m->id;
    pane->markerItemDropped (payloadOf (sv), comp (target), nullptr, 3, 5);
    EXPECT_EQ (player->findMarker (target)->sieveId, sv->id);
    EXPECT_EQ (player->findMarker (target)->effectId, fx->id);

    // On a loop marker a new marker is made at the pointer's time, even inside the snap window.
    player->setLoopEnabled (true);
    tick();
    const int before = player->getNumMarkers (false);
    const auto startId = flaggedMarker (CPKSeqPlayer::loopStartFlag);
    pane->markerItemDropped (payloadOf (fx), comp (startId), nullptr, 1, 5);
    EXPECT_EQ (player->getNumMarkers (false), before + 1);
    EXPECT_EQ (player->findMarker (startId)->effectId, juce::Uuid::null());

    // A reference entry's own ID is what the marker gets, not its original's.
    const juce::Uuid referenceId;
    const auto reference = "<LibraryItems><Item ID=\"" + referenceId.toString() + "\" OriginalID=\"" + fx->id.toString()
                         + "\" Type=\"Effect\" Name=\"Crunch\"/></LibraryItems>";
    pane->markerItemDropped (reference, comp (target), nullptr, 3, 5);
    EXPECT_EQ (player->findMarker (target)->effectId, referenceId);

    // A song dropped anywhere changes nothing.
    auto* song = allMusic()->children.front();
    const int count = player->getNumMarkers (false);
    pane->itemDropped (details (payloadOf (song), nullptr, 200));
    pane->markerItemDropped (payloadOf (song), comp (target), nullptr, 3, 5);
    EXPECT_EQ (player->getNumMarkers (false), count);
    EXPECT_FALSE (pane->isDropHighlightShown());
}

// Checked payloads: two items, another root, a bad ID, a document type, a huge text assign nothing.
TEST_F (MarkerLineFixture, UncheckedPayloadsAssignNothing)
{
    loadSong (200.0);
    auto* fx = addProgram ("Effect", "Crunch");
    const auto target = addMarker (100.0);
    const auto id = fx->id.toString();
    const juce::String item = "<Item ID=\"" + id + "\" Type=\"Effect\" Name=\"x\"/>";
    const juce::String payloads[] = {
        "<LibraryItems>" + item + item + "</LibraryItems>",
        "<Other>" + item + "</Other>",
        "<LibraryItems><Item ID=\"" + id.substring (1) + "\" Type=\"Effect\"/></LibraryItems>",
        "<!DOCTYPE LibraryItems [<!ENTITY a \"b\">]><LibraryItems>" + item + "</LibraryItems>",
        "<LibraryItems>" + item + "<!--" + juce::String::repeatedString ("x", 70000) + "--></LibraryItems>",
        "not xml at all",
    };
    for (const auto& p : payloads)
    {
        const int count = player->getNumMarkers (false);
        pane->itemDropped (details (p, nullptr, 50));
        pane->markerItemDropped (p, comp (target), nullptr, 3, 5);
        EXPECT_EQ (player->getNumMarkers (false), count) << p.substring (0, 60);
        EXPECT_TRUE (player->findMarker (target)->effectId.isNull()) << p.substring (0, 60);
    }
}

// A drag text from another program holds whatever bytes it sent; JUCE keeps overlong forms as they
// come. The text the marker-drag fuzzer found, and a real item with such bytes in its name, reach
// every drop and drag-over on the line and its markers and change nothing; the same item written
// properly is assigned, so the texts did reach the code that would have assigned them.
TEST_F (MarkerLineFixture, DragTextsWithBrokenUtf8AssignNothing)
{
    loadSong (200.0);
    auto* fx = addProgram ("Effect", "Crunch");
    const auto target = addMarker (100.0);
    const auto asDropped = [] (const std::string& bytes) {
        // How a drop from outside becomes a juce::String: any bytes JUCE's own check lets through.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (bytes.data(), (int) bytes.size()));
        return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
    };
    juce::MemoryBlock found;
    const auto input = plektra::test::sourceDir() / "fuzz" / "regressions" / "marker_drag" / "overlong-utf8-trimstart";
    ASSERT_TRUE (juce::File (juce::String (input.string())).loadFileAsData (found));
    const auto clean = payloadOf (fx);
    const std::string proper = clean.toStdString();
    ASSERT_NE (proper.find ("Name=\""), std::string::npos);
    const auto at = proper.find ("Name=\"") + 6;
    const juce::String texts[] = {
        asDropped (std::string ((const char*) found.getData(), found.getSize())),
        asDropped ("\n\n" + proper.substr (0, at) + "\xE0\x89\x9A" + proper.substr (at)),
        asDropped (proper.substr (0, at) + "\xC0\xAF" + proper.substr (at)),
    };
    for (const auto& t : texts)
    {
        const int count = player->getNumMarkers (false);
        pane->itemDragMove (details (t, nullptr, 50));
        EXPECT_FALSE (pane->isDropHighlightShown());
        pane->itemDropped (details (t, nullptr, 50));
        pane->markerItemDragMove (t, comp (target), nullptr, 3, 5);
        pane->markerItemDropped (t, comp (target), nullptr, 3, 5);
        EXPECT_EQ (player->getNumMarkers (false), count);
        EXPECT_TRUE (player->findMarker (target)->effectId.isNull());
    }
    pane->markerItemDropped (asDropped (proper), comp (target), nullptr, 3, 5);
    EXPECT_EQ (player->findMarker (target)->effectId, fx->id);
}

// Markers dragged along the line: moved, copied with Alt, a loop marker always moved, a marker
// dropped on another moved even as a copy, snapping to the playback position.
TEST_F (MarkerLineFixture, MarkerMovesAndCopies)
{
    loadSong (200.0);
    auto* fx = addProgram ("Effect", "Crunch");
    const auto id = addMarker (100.0, fx->id, juce::Uuid::null(), 1);
    tick();
    auto* c = comp (id);
    const int h = c->getWidth() / 2;

    // Picked up at its centre and dropped without moving: it lands at its own left-edge pixel.
    pane->itemDragMove (details ({}, c, c->getX() + h));
    EXPECT_EQ (pane->getDraggedMarker(), c);
    pane->itemDropped (details ({}, c, c->getX() + h));
    EXPECT_NEAR (timeOf (id), 154.0 / 308.0 * 200.0, 1e-9);

    // Moved to x 200 (left edge 200 - h).
    pane->itemDropped (details ({}, c, 200));
    EXPECT_NEAR (timeOf (id), (200.0 - h) / 308.0 * 200.0, 1e-9);

    // Alt at the start of the drag: a copy with both programs and no command.
    c->mouseDrag (mouse (*c, 2, 2, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier)));
    ASSERT_TRUE (c->isCopyDrag());
    const int before = player->getNumMarkers (false);
    pane->itemDropped (details ({}, c, 50 + h));
    ASSERT_EQ (player->getNumMarkers (false), before + 1);
    const auto copy = player->getMarkerAt (1);
    EXPECT_NE (copy->id, id);
    EXPECT_NEAR (copy->time, 50.0 / 308.0 * 200.0, 1e-9);
    EXPECT_EQ (copy->effectId, fx->id);
    EXPECT_EQ (copy->sieveOnOff, 0);

    // The copy took the component the marker had (components follow the time order).
    ASSERT_TRUE (c->isCopyDrag());
    auto* dragged = c;
    tick();
    c = comp (id);
    // The copy drag dropped on another marker moves, never copies.
    const int count = player->getNumMarkers (false);
    auto* other = comp (copy->id);
    pane->markerItemDropped ({}, other, c, h, 5);
    EXPECT_EQ (player->getNumMarkers (false), count);
    EXPECT_NEAR (timeOf (id), timeOf (copy->id), 200.0 / 308.0);
    dragged->mouseExit (mouse (*dragged, 30, 30, {}));
    EXPECT_FALSE (dragged->isDragStarted());
    EXPECT_FALSE (dragged->isCopyDrag());

    // A loop marker dragged with Alt is moved.
    player->setLoopEnabled (true);
    tick();
    auto* end = comp (flaggedMarker (CPKSeqPlayer::loopEndFlag));
    end->mouseDrag (mouse (*end, 2, 2, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier)));
    const int withLoop = player->getNumMarkers (false);
    pane->itemDropped (details ({}, end, 250));
    EXPECT_EQ (player->getNumMarkers (false), withLoop);
    EXPECT_NEAR (timeOf (end->getMarkerId()), (250.0 - end->getWidth() / 2) / 308.0 * 200.0, 1e-9);

    // Near the playback position (0 s) a move snaps to it exactly.
    c = comp (id);
    pane->itemDropped (details ({}, c, 3));
    EXPECT_EQ (timeOf (id), 0.0);
    // A right-button drag starts nothing.
    auto* fresh = comp (copy->id);
    fresh->mouseExit (mouse (*fresh, 30, 30, {}));
    fresh->mouseDrag (mouse (*fresh, 2, 2, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    EXPECT_FALSE (fresh->isDragStarted());
}

// With 22 markers a program on the free line shows the markers-full alert and adds nothing, while
// one dropped on an ordinary marker is still assigned.
TEST_F (MarkerLineFixture, FullSequenceAlerts)
{
    loadSong (200.0);
    auto* fx = addProgram ("Effect", "Crunch");
    while (player->getNumMarkers (false) < 22)
        addMarker (player->getNumMarkers (false) * 5.0);
    tick();
    pane->itemDropped (details (payloadOf (fx), nullptr, 200));
    EXPECT_EQ (player->getNumMarkers (false), 22);
    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (alerts[0].first, "AlertDialogWindow_MarkersAreFull_Title");
    const auto ordinary = markerAt (3);
    pane->markerItemDropped (payloadOf (fx), comp (ordinary), nullptr, 2, 5);
    EXPECT_EQ (player->findMarker (ordinary)->effectId, fx->id);
    // A double click on the free line adds nothing either.
    pane->mouseDoubleClick (mouse (*pane, 100, 10, {}, 2));
    EXPECT_EQ (player->getNumMarkers (false), 22);
}

// Menu tables: which entries are enabled and ticked.
TEST_F (MarkerLineFixture, MenuEnableAndTickTables)
{
    loadSong (200.0);
    auto* fx = addProgram ("Effect", "Crunch");
    player->setLoopEnabled (true);
    const auto first = addMarker (0.0), sieveOnly = addMarker (50.0, {}, {}, 1), withGuitar = addMarker (60.0, fx->id),
               missing = addMarker (70.0, juce::Uuid());
    tick();
    using P = CPKPlayerDisplayMarkerLinePane;
    EXPECT_EQ (P::getMarkerMenuEntryCount (0), 18);
    EXPECT_EQ (P::getMarkerMenuEntryCount (1), 10);
    EXPECT_EQ (P::getMarkerMenuEntryCount (2), 3);
    EXPECT_EQ (P::getMarkerMenuEntryCount (3), 2);
    EXPECT_EQ (P::getMarkerMenuEntryCount (4), 0);
    EXPECT_EQ (P::getMarkerMenuCommandId (0, 4), 6);
    EXPECT_EQ (P::findMarkerMenuEntry (0, 5), nullptr);

    auto enabled = [&] (int kind, int command, const juce::Uuid& id) { return pane->isMarkerCommandEnabled (kind, command, *pane->lookupMarker (id)); };
    // The loop start lies before `first` (both at 0 s, the loop start first in the sequence).
    const auto lastId = flaggedMarker (CPKSeqPlayer::loopEndFlag);
    EXPECT_TRUE (enabled (0, 2, first));
    EXPECT_FALSE (enabled (0, 12, first)); // at time 0
    EXPECT_TRUE (enabled (1, 3, flaggedMarker (CPKSeqPlayer::loopStartFlag)));
    EXPECT_FALSE (enabled (1, 2, flaggedMarker (CPKSeqPlayer::loopStartFlag)));
    EXPECT_FALSE (enabled (1, 1, lastId));
    EXPECT_TRUE (enabled (0, 11, sieveOnly));
    EXPECT_FALSE (enabled (0, 9, sieveOnly));
    EXPECT_FALSE (enabled (0, 10, sieveOnly));
    EXPECT_TRUE (enabled (0, 9, withGuitar));
    EXPECT_FALSE (enabled (0, 9, missing)); // its program is not in the library
    EXPECT_FALSE (enabled (0, 11, missing));

    const auto info = *pane->lookupMarker (sieveOnly);
    EXPECT_FALSE (P::isMarkerCommandTicked (2, 100, info));
    EXPECT_TRUE (P::isMarkerCommandTicked (2, 101, info));
    pane->performMarkerCommand (11, sieveOnly);
    EXPECT_TRUE (P::isMarkerCommandTicked (2, 100, *pane->lookupMarker (sieveOnly)));

    // The built menu: 18 items of which one submenu; the last reads Open / Close Marker List.
    juce::PopupMenu menu;
    pane->buildMarkerMenu (menu, 0, *pane->lookupMarker (withGuitar));
    juce::PopupMenu::MenuItemIterator it (menu);
    juce::StringArray texts;
    while (it.next())
        if (! it.getItem().isSeparator)
            texts.add (it.getItem().text);
    EXPECT_EQ (texts.size(), 18);
    EXPECT_EQ (texts[texts.size() - 1], "Open Marker List");
    guiManager->setMarkerListShown (true);
    EXPECT_EQ (pane->getMarkerCommandText (0, 17, 19), "Close Marker List");
    guiManager->setMarkerListShown (false);
}

// The commands, read through the player afterwards.
TEST_F (MarkerLineFixture, Commands)
{
    loadSong (200.0);
    auto* fx = addProgram ("Effect", "Crunch");
    const auto a = addMarker (1.0, fx->id), b = addMarker (30.0);

    // Preview at 1.0 s asks for -1.0 s: the player holds it at 0.
    seekTo (50.0);
    pane->performMarkerCommand (17, a);
    EXPECT_TRUE (positionBecomes (0.0));

    // Preview with loop at 1.5 s: the loop runs 0 to 2.5 s, on, repeat mode 2.
    player->setMarkerTime (player->indexOfMarker (a), 1.5);
    pane->performMarkerCommand (18, a);
    EXPECT_NEAR (player->getLoopStart(), 0.0, 1e-9);
    EXPECT_NEAR (player->getLoopEnd(), 2.5, 1e-9);
    EXPECT_NEAR (timeOf (flaggedMarker (CPKSeqPlayer::loopEndFlag)), 2.5, 1e-9);
    EXPECT_TRUE (player->isLoopEnabled());
    EXPECT_EQ (player->getRepeatMode(), 2);

    // With the loop at 10 to 12 s and the marker at 30 s the loop becomes 28 to 31 s.
    player->setLoopEnd (12.0);
    player->setLoopStart (10.0);
    pane->performMarkerCommand (18, b);
    EXPECT_NEAR (player->getLoopStart(), 28.0, 1e-9);
    EXPECT_NEAR (player->getLoopEnd(), 31.0, 1e-9);
    EXPECT_NEAR (timeOf (flaggedMarker (CPKSeqPlayer::loopStartFlag)), 28.0, 1e-9);

    // Reset Loop In A/Out B: the whole song, loop on, repeat mode 2.
    player->setLoopEnabled (false);
    pane->performLoopMarkerCommand (7, flaggedMarker (CPKSeqPlayer::loopStartFlag));
    EXPECT_NEAR (player->getLoopStart(), 0.0, 1e-9);
    EXPECT_NEAR (player->getLoopEnd(), 200.0, 1e-6);
    EXPECT_TRUE (player->isLoopEnabled());

    // Move to next marker, Duplicate, Deselect guitar program, commands 100-102, Delete.
    pane->performMarkerCommand (14, a);
    EXPECT_NEAR (timeOf (a), 30.0, 1e-9);
    const int count = player->getNumMarkers (false);
    pane->performMarkerCommand (7, a);
    EXPECT_EQ (player->getNumMarkers (false), count + 1);
    pane->performMarkerCommand (9, a);
    EXPECT_TRUE (player->findMarker (a)->effectId.isNull());
    pane->performMarkerCommand (102, a);
    EXPECT_EQ (player->findMarker (a)->sieveOnOff, 2);
    pane->performMarkerCommand (6, a);
    EXPECT_FALSE (player->findMarker (a).has_value());
    // A command for a marker that has gone does nothing.
    pane->performMarkerCommand (12, a);
    pane->performMarkerCommand (19, b);
    EXPECT_TRUE (guiManager->isMarkerListShown());
    pane->performMarkerCommand (19, b);
    EXPECT_FALSE (guiManager->isMarkerListShown());
}

// A menu chosen after its marker was deleted acts on nothing; the chosen entry runs in the callback.
TEST_F (MarkerLineFixture, MenuActsOnItsMarkerByIdWhenItCloses)
{
    loadSong (200.0);
    const auto a = addMarker (40.0), b = addMarker (80.0);
    tick();
    pane->addToDesktop (0);
    pane->setVisible (true);
    pane->showMarkerMenu (mouse (*comp (a), 2, 2, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    ASSERT_NE (pane->getLastMenu(), nullptr);
    EXPECT_TRUE (player->findMarker (a)->selected);
    player->removeMarker (player->indexOfMarker (a));
    pane->chooseFromLastMenu (12); // Move to Beginning
    EXPECT_NEAR (timeOf (b), 80.0, 1e-9);
    pane->showMarkerMenu (mouse (*comp (b), 2, 2, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier)));
    pane->chooseFromLastMenu (12);
    EXPECT_EQ (timeOf (b), 0.0);
    pane->removeFromDesktop();
}

// Hints: the five-line example, the loop start with programs, kind 4 with and without a source.
TEST_F (MarkerLineFixture, Hints)
{
    loadSong (200.0);
    auto* fx = addProgram ("Effect", "Crunch");
    const auto id = addMarker (83.5, fx->id, juce::Uuid::null(), 1);
    const auto blank = addMarker (90.0);
    tick();
    EXPECT_EQ (pane->buildMarkerHint (0, {}, comp (id), nullptr),
               "Marker Information\nGTR : Crunch\nSieve :  No Assign \nCommand : Sieve ON\nTime : 1:23.50\n");
    EXPECT_EQ (comp (id)->getTooltip(), pane->buildMarkerHint (0, {}, comp (id), nullptr));
    const auto startId = flaggedMarker (CPKSeqPlayer::loopStartFlag);
    EXPECT_EQ (pane->buildMarkerHint (4, {}, comp (startId), comp (id)), "Overwrite Marker\nLOOP IN A\nTime : 0:00.00");
    EXPECT_EQ (pane->buildMarkerHint (15, "0:05.00", comp (flaggedMarker (CPKSeqPlayer::loopEndFlag)), nullptr),
               "Loop Information\nLOOP OUT B\nTime : 0:05.00");
    EXPECT_EQ (pane->buildMarkerHint (4, {}, comp (id), comp (blank)),
               "Overwrite Marker\nGTR : No Assign   >  Crunch\nSieve : No Assign   >   No Assign \n");
    EXPECT_EQ (pane->buildMarkerHint (4, {}, comp (id), nullptr), "Overwrite Marker\nGTR :   >  Crunch\nSieve :   >   No Assign \n");
    // A source that left the sequence counts as one without programs.
    auto* gone = comp (blank);
    player->removeMarker (player->indexOfMarker (blank));
    EXPECT_EQ (pane->buildMarkerHint (4, {}, comp (id), gone),
               "Overwrite Marker\nGTR : No Assign   >  Crunch\nSieve : No Assign   >   No Assign \n");
    EXPECT_EQ (pane->buildMarkerHint (0, {}, nullptr, nullptr), "");
    EXPECT_EQ (pane->getHintTitle (-1), "");
    EXPECT_EQ (pane->getHintTitle (18), "");
    EXPECT_EQ (pane->getHintTitle (17), "Move Marker");
}

// Keys on a focused marker.
TEST_F (MarkerLineFixture, Keys)
{
    loadSong (200.0);
    player->setLoopEnabled (true);
    const auto id = addMarker (60.0);
    tick();
    auto* c = comp (id);
    using K = juce::KeyPress;
    EXPECT_TRUE (pane->keyPressed (K (K::rightKey), c));
    EXPECT_NEAR (timeOf (id), 60.01, 1e-9);
    EXPECT_TRUE (c->getTooltip().contains ("Time : 1:00.01"));
    EXPECT_TRUE (pane->keyPressed (K (K::upKey, juce::ModifierKeys::altModifier, 0), c));
    EXPECT_NEAR (timeOf (id), 61.01, 1e-9);
    EXPECT_FALSE (pane->keyPressed (K (K::upKey, juce::ModifierKeys::shiftModifier, 0), c));
    EXPECT_FALSE (pane->keyPressed (K (K::leftKey, juce::ModifierKeys::ctrlModifier, 0), c));
    EXPECT_NEAR (timeOf (id), 61.01, 1e-9);
    EXPECT_FALSE (pane->keyPressed (K ('a'), c));
    EXPECT_FALSE (pane->keyPressed (K (K::upKey), pane.get()));

    // Up at the song's end stays there.
    player->setMarkerTime (player->indexOfMarker (id), 200.0);
    EXPECT_TRUE (pane->keyPressed (K (K::upKey), c));
    EXPECT_NEAR (timeOf (id), 200.0, 1e-9);

    // Down on the loop end past the start: held at the start.
    player->setLoopEnd (20.0);
    player->setLoopStart (19.5);
    const auto endId = flaggedMarker (CPKSeqPlayer::loopEndFlag);
    EXPECT_TRUE (pane->keyPressed (K (K::downKey), comp (endId)));
    EXPECT_NEAR (timeOf (endId), 19.5, 1e-9);
    EXPECT_NEAR (player->getLoopEnd(), 19.5, 1e-9);

    // Delete on a loop marker is consumed and deletes nothing; on an ordinary marker it deletes.
    const int count = player->getNumMarkers (false);
    EXPECT_TRUE (pane->keyPressed (K (K::deleteKey), comp (endId)));
    EXPECT_EQ (player->getNumMarkers (false), count);
    EXPECT_TRUE (pane->keyPressed (K (K::backspaceKey), c));
    EXPECT_EQ (player->getNumMarkers (false), count - 1);
    EXPECT_TRUE (pane->keyStateChanged (true, comp (endId)));
    EXPECT_FALSE (pane->keyStateChanged (true, pane.get()));
}

// Ctrl+Right / Ctrl+Left move the focus through the markers in time order, skipping loop markers
// while the loop is off; removals shift the components.
TEST_F (MarkerLineFixture, FocusStepsAndReassignment)
{
    loadSong (200.0);
    player->setLoopEnabled (false);
    const auto a = addMarker (10.0), b = addMarker (20.0), c3 = addMarker (30.0);
    tick();
    pane->addToDesktop (0);
    pane->setVisible (true);
    comp (c3)->grabKeyboardFocus();
    if (! comp (c3)->hasKeyboardFocus (false))
        GTEST_SKIP() << "no keyboard focus without a window manager";
    pane->selectNextMarker (nullptr);
    EXPECT_TRUE (comp (a)->hasKeyboardFocus (false));
    pane->selectPreviousMarker (nullptr);
    EXPECT_TRUE (comp (c3)->hasKeyboardFocus (false));
    pane->selectPreviousMarker (nullptr);
    EXPECT_TRUE (comp (b)->hasKeyboardFocus (false));
    pane->removeFromDesktop();
}

TEST_F (MarkerLineFixture, RemovalShiftsComponents)
{
    loadSong (200.0);
    std::vector<juce::Uuid> ids;
    for (int i = 1; i <= 5; ++i)
        ids.push_back (addMarker (i * 10.0));
    tick();
    // Index 0 is the loop start: the five markers sit at 1 to 5.
    player->removeMarker (player->indexOfMarker (ids[2]));
    EXPECT_EQ (pane->componentAt (3)->getMarkerId(), ids[3]);
    EXPECT_EQ (pane->componentAt (4)->getMarkerId(), ids[4]);
    for (int i = 6; i < 22; ++i)
        EXPECT_TRUE (pane->componentAt (i)->getMarkerId().isNull()) << i;
    // The first component without a marker.
    EXPECT_EQ (pane->findComponentById (juce::Uuid::null()), pane->componentAt (6));
}

// The menus' font is the program's at 12.5.
TEST_F (MarkerLineFixture, MenuFont)
{
    CPKLookAndFeelMarker look;
    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), CPKFontManager::getInstance()->getFont (20).getHeight());
    CPKFontManager::releaseInstance();
}

// The player's thread reports the current marker and song changes while the ticks, layouts and the
// list's refreshes run: the panes only hand the values over (a data race here fails the
// ThreadSanitizer build), and both end in the state the last report asked for.
TEST_F (MarkerLineFixture, PlayerReportsFromAnotherThreadWhileTicksRun)
{
    loadSong (200.0);
    for (int i = 1; i <= 10; ++i)
        addMarker (i * 15.0);
    std::atomic<bool> stop { false };
    std::thread notifier ([&] {
        int i = 0;
        while (! stop.load())
        {
            pane->currentMarkerChanged (player, i % 12, juce::Uuid::null());
            pane->songUnloaded (player);
            pane->playStateChanged (player, i % 3);
            pane->markerMoved (player, i % 12, juce::Uuid::null());
            ++i;
        }
        pane->currentMarkerChanged (player, 4, juce::Uuid::null());
    });
    const auto until = juce::Time::getMillisecondCounter() + 2000;
    while (juce::Time::getMillisecondCounter() < until)
    {
        guiManager->tick();
        pane->layoutMarkers();
    }
    stop.store (true);
    notifier.join();
    tick (2);
    EXPECT_EQ (pane->getCurrentMarkerIndex(), 4);
    EXPECT_EQ (pane->getShownSongId(), player->getCurrentSongId());
    EXPECT_EQ (pane->componentAt (1)->getMarkerId(), markerAt (1));
}

// The player's marker operations the panes rely on: neighbours by ID, programs refused on loop
// markers, each change told to the listeners, a loop marker held at the other loop point.
TEST_F (MarkerLineFixture, PlayerMarkerOperations)
{
    loadSong (200.0);
    auto* fx = addProgram ("Effect", "Crunch");
    const auto a = addMarker (50.0), b = addMarker (60.0);
    const auto startId = flaggedMarker (CPKSeqPlayer::loopStartFlag), endId = flaggedMarker (CPKSeqPlayer::loopEndFlag);
    juce::Uuid out;
    EXPECT_EQ (player->getNextMarkerId (out, a), b);
    EXPECT_EQ (out, b);
    EXPECT_EQ (player->getPreviousMarkerId (out, a), startId);
    EXPECT_TRUE (player->getPreviousMarkerId (out, startId).isNull());
    EXPECT_TRUE (player->getNextMarkerId (out, endId).isNull());
    EXPECT_TRUE (player->getNextMarkerId (out, juce::Uuid()).isNull());

    struct Moves : CPKAudioPlayerManagerListener
    {
        int moved = 0;
        void markerMoved (CPKAudioPlayerManager*, int, juce::Uuid) override { ++moved; }
    } moves;
    player->addListener (&moves);
    player->setMarkerEffectProgram (player->indexOfMarker (a), fx->id);
    player->setMarkerSieveProgram (player->indexOfMarker (a), fx->id);
    EXPECT_EQ (moves.moved, 2);
    player->setMarkerEffectProgram (player->indexOfMarker (startId), fx->id);
    player->setMarkerSieveOnOff (player->indexOfMarker (endId), 1);
    player->setMarkerEffectProgram (-1, fx->id);
    EXPECT_EQ (moves.moved, 2);
    EXPECT_TRUE (player->findMarker (startId)->effectId.isNull());
    EXPECT_EQ (player->findMarker (endId)->sieveOnOff, 0);
    EXPECT_EQ (player->findMarker (a)->effectId, fx->id);
    player->removeListener (&moves);

    // A loop start moved past the loop end is held at it; the end likewise at the start.
    player->setMarkerTime (player->indexOfMarker (startId), 250.0);
    EXPECT_NEAR (timeOf (startId), 200.0, 1e-9);
    EXPECT_NEAR (player->getLoopStart(), 200.0, 1e-9);
    player->setMarkerTime (player->indexOfMarker (endId), 0.0);
    EXPECT_NEAR (timeOf (endId), 200.0, 1e-9) << "held at the start";
    EXPECT_NEAR (player->getLoopEnd(), 200.0, 1e-9);
}
