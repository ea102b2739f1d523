/*
 * Drives the routing pane that the fixture supplies, along with its engine, GUI manager and main
 * pane, and checks where buttons, name labels and the selection frame stand, what they say and how
 * clicks are answered. Changes reach the pane either through the engine or by calling its listener
 * methods directly. Requests for an update are recorded in deferredUpdateRequested and
 * deferredUpdateValue and carried out by gui->tick(), so the order of notice, tick and check
 * matters. Modules are numbered 0 to 8, and module 4, the cabinet, is named on the label of module
 * 3.
 */
#include "tests/common/panes/routing/RoutingFixture.h"

#include "common/panes/effect/CPKFXAmpCabiBodyPane.h"
#include "common/panes/effect/CPKFXEffectBodyPane.h"
#include "common/panes/effect/CPKFXTunerModule.h"
#include "tests/support/TestSupport.h"

#include <filesystem>
#include <thread>

namespace
{
// JUCE draws children in index order, so the highest index lies on top. A component that is not a
// child gives -1.
int childIndex (juce::Component& parent, juce::Component* child) { return parent.getIndexOfChildComponent (child); }
} // namespace

TEST_F (RoutingPanes, BuiltWithNineButtonsLabelsFrameAndLevelFieldOnTop)
{
    auto& r = *routing;
    EXPECT_EQ (r.getName(), "PKFXRoutingPane");
    EXPECT_EQ (r.getWidth(), 812);
    EXPECT_EQ (r.getHeight(), 185); // the body's height
    EXPECT_FALSE (r.isOpaque());
    EXPECT_NE (dynamic_cast<CPKFXTunerModule*> (r.getModuleButton (0)), nullptr);
    for (int m = 0; m < 9; ++m)
    {
        // Module 4 has no slot, so its button and both labels are hidden. Modules 0 and 5 have
        // plain names, without arrow or hover highlight, and a click on them opens no catalog.
        // Module 3 is the one button that cannot be dragged.
        SCOPED_TRACE (m);
        EXPECT_EQ (r.getModuleButton (m)->isVisible(), m != 4);
        EXPECT_FALSE (r.getModuleNameLabel (m)->isVisible());
        EXPECT_EQ (r.getModelNameLabel (m)->isVisible(), m != 4);
        const bool plain = m == 0 || m == 5;
        EXPECT_EQ (r.getModelNameLabel (m)->showsArrow(), ! plain);
        EXPECT_EQ (r.getModelNameLabel (m)->hasHoverHighlight(), ! plain);
        EXPECT_EQ (r.getModuleButton (m)->isDraggable(), m != 3);
        EXPECT_EQ (r.isSlotted (m), m != 4);
    }
    EXPECT_EQ (childIndex (r, r.getProgramLevelPane()), r.getNumChildComponents() - 1);
    EXPECT_EQ (r.getProgramLevelPane()->getBounds(), juce::Rectangle<int> (700, 3, 99, 21));
    // Every slotted button has its picture, so the row spans the pane.
    EXPECT_EQ (r.getSlotBounds()[4], juce::Rectangle<int>());
    // Walks the slots in chain order: the first must start at 0 and each later one exactly at the
    // right edge of the one before, so a gap or overlap of a single pixel fails at the slot that
    // causes it.
    int right = 0;
    for (int m : order())
        if (m != 4)
        {
            EXPECT_EQ (r.getSlotBounds()[(size_t) m].getX(), right);
            right = r.getSlotBounds()[(size_t) m].getRight();
        }
    EXPECT_GT (right, 800);
    EXPECT_LE (right, 812);
}

TEST_F (RoutingPanes, ButtonsAndLabelsSitWhereTheLayoutPutsThem)
{
    auto& r = *routing;
    const auto state = r.readChainState();
    for (int m = 0; m < 9; ++m)
    {
        if (m == 4)
            continue;
        SCOPED_TRACE (m);
        const auto s = r.getSlotBounds()[(size_t) m];
        auto* b = r.getModuleButton (m);
        auto* l = r.getModelNameLabel (m);
        // Half the spare width is cut to a whole pixel: a slot 11 pixels wider than its button
        // puts the button 5 pixels in from the slot's left edge.
        EXPECT_EQ (b->getX(), s.getX() + (int) ((float) (s.getWidth() - b->getWidth()) * 0.5f));
        // With a label 17 high, a connected module's name stands at 185 - 17 - 13 = 155, and a
        // disconnected one's 55 pixels further up, at 100.
        EXPECT_EQ (l->getY(), state.connected[(size_t) m] ? 185 - l->getHeight() - 13 : 185 - l->getHeight() - 13 - 55);
        EXPECT_EQ (l->getHeight(), 17);
    }
    // The selection frame on the selected module.
    const int selected = engine->getSelectedModule();
    EXPECT_EQ (r.getSelectionFrame()->getBounds(), r.getSelectionFrameBounds (selected));
    // The frame starts at the slot's left edge, not at that of the button, which is centred inside
    // the slot.
    EXPECT_EQ (r.getSelectionFrame()->getX(), r.getSlotBounds()[(size_t) selected].getX());
}

TEST_F (RoutingPanes, TextsNameTheModelsInCapitals)
{
    auto& r = *routing;
    juce::String shortName, cabinet, modelName;
    engine->getModelShortName (shortName, 1, engine->getCurrentModel (1), false);
    EXPECT_EQ (r.getModelNameLabel (1)->getText(), shortName.toUpperCase());
    // The 30 pixels are added to the width of the capitals, the text as it is drawn; the name as
    // the engine returns it can measure differently.
    EXPECT_EQ (r.getModelNameLabel (1)->getWidth(), r.getModelNameLabel (1)->getFont().getStringWidth (shortName.toUpperCase()) + 30);

    engine->getModelShortName (shortName, 3, engine->getCurrentModel (3), false);
    // The cabinet has no visible label, so its full model name follows the amp's short one here.
    engine->getModelName (cabinet, 4, engine->getCurrentModel (4), false);
    EXPECT_EQ (r.getModelNameLabel (3)->getText(), shortName.toUpperCase() + " / " + cabinet.toUpperCase());

    EXPECT_FALSE (r.getModelNameLabel (0)->isTooltipEnabled());
    EXPECT_FALSE (r.getModelNameLabel (5)->isTooltipEnabled());
    engine->getModelName (modelName, 8, -1, false);
    const auto tip = r.getModelNameLabel (8)->getTooltip();
    // Only the start and the end of the tooltip are fixed by this test; the lines between them may
    // vary.
    EXPECT_TRUE (tip.startsWith ("Selects reverb effect in the catalog.\n")) << tip;
    EXPECT_TRUE (tip.endsWith ("Reverb : " + modelName.toUpperCase())) << tip;
    engine->getModelName (modelName, 1, -1, false);
    EXPECT_TRUE (r.getModuleButton (1)->getTooltip().endsWith ("Pedal FX 1 : " + modelName.toUpperCase()));
}

// The Amp's label names both models whole, 35 pixels wider than its text, drawn at its full width
// (not squeezed or cut) where the names beside it leave the room; where they do not, it takes the
// room they leave and writes over none of them.
TEST_F (RoutingPanes, TheAmpLabelDrawsBothModelNamesWholeWhereThereIsRoom)
{
    auto& r = *routing;
    auto& label = *r.getModelNameLabel (3);
    // Draws the label alone on a transparent image and returns the distance from the first to the
    // last column with a clearly opaque pixel, both included. A label that draws nothing leaves
    // left at the image width and right at -1, which gives a negative result and fails the
    // comparison below.
    auto inkWidth = [&label] {
        juce::Image drawn (juce::Image::ARGB, label.getWidth(), label.getHeight(), true);
        {
            // The inner scope destroys the Graphics object before any pixel is read, so the
            // drawing has been completed by then.
            juce::Graphics g (drawn);
            label.paintEntireComponent (g, true);
        }
        int left = drawn.getWidth(), right = -1;
        for (int y = 0; y < drawn.getHeight(); ++y)
            for (int x = 0; x < drawn.getWidth(); ++x)
                if (drawn.getPixelAt (x, y).getAlpha() > 100)
                {
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                }
        return right - left + 1;
    };
    // Alone in its row.
    for (int m = 0; m < 9; ++m)
        if (m != 3)
            r.getModelNameLabel (m)->setVisible (false);
    // The layout has to run again after the other labels are hidden, because the amp label's width
    // depends on which neighbours are showing.
    r.updateModelNameLabels (true);
    const auto text = label.getText();
    const int slash = text.indexOf (" / ");
    // indexOf gives -1 when the separator is missing and 0 when no amp name stands before it; in
    // both cases the two substrings below would not be the two names.
    ASSERT_GT (slash, 0) << text;
    // Measured in two parts: the amp's name, then " / " and the cabinet's.
    const int textWidth = label.getFont().getStringWidth (text.substring (0, slash)) + label.getFont().getStringWidth (text.substring (slash));
    EXPECT_EQ (label.getWidth(), textWidth + 35);
    // The ink spans the text's width (a glyph's side bearings aside).
    EXPECT_GE (inkWidth(), textWidth - 4) << text;

    // With its neighbours' names shown: clear of them, and as wide as they leave it.
    for (int m = 0; m < 9; ++m)
        r.getModelNameLabel (m)->setVisible (m != 4);
    r.updateModelNameLabels (true);
    for (int m = 0; m < 9; ++m)
        if (m != 3 && m != 4)
        {
            SCOPED_TRACE (r.getModelNameLabel (m)->getText());
            EXPECT_FALSE (label.getBounds().intersects (r.getModelNameLabel (m)->getBounds()));
        }
    // However close the neighbours come, the label keeps at least the width of the Amp's own slot.
    EXPECT_GE (label.getWidth(), r.getSlotBounds()[3].getWidth());
}

// What the routing view draws: the Amp's two names whole beside its neighbours' names, which stay as
// they are drawn without it: with the pedals out of the chain (their names lifted to the row above),
// in number order and with the second pedal after Noise Reduction.
TEST_F (RoutingPanes, TheAmpNamesAreDrawnWholeAndLeaveTheNeighboursNamesIntact)
{
    auto& r = *routing;
    auto& amp = *r.getModelNameLabel (3);
    const auto folder = plektra::test::binaryDir() / "artefacts" / "routing";
    std::filesystem::create_directories (folder);
    // Measures from the first to the last column with a bright pixel, so the gaps between letters
    // and words count as part of the span. One bright pixel is enough for a column, hence the
    // break. With no bright pixel the range stays empty and the length is 0.
    auto inkColumns = [] (const juce::Image& image, juce::Rectangle<int> box) {
        // Columns holding the labels' white text (the plates under them are dark).
        juce::Range<int> span;
        for (int x = box.getX(); x < box.getRight(); ++x)
            for (int y = box.getY(); y < box.getBottom(); ++y)
                if (image.getPixelAt (x, y).getBrightness() > 0.85f)
                {
                    span = span.isEmpty() ? juce::Range<int> (x, x + 1) : span.getUnionWith (x);
                    break;
                }
        return span.getLength();
    };
    // Modules 3 and 4 stay next to each other in both rows; what changes is whether module 2
    // stands before the Amp or after module 5.
    const std::vector<std::array<int, 9>> orders { { 0, 1, 2, 3, 4, 5, 6, 7, 8 }, { 0, 1, 3, 4, 5, 2, 6, 7, 8 } };
    for (size_t o = 0; o < orders.size(); ++o)
    {
        SCOPED_TRACE (o);
        {
            // The order is written straight into the program, so the engine lock is held for the
            // write and for queueing the chain update. It is released at the end of this scope,
            // also when the assertion returns early, and before the pane is told and laid out.
            CMBXScopedLock guard (engine->getEngineLock());
            auto* program = engine->getCurrentGuitarProgram();
            ASSERT_NE (program, nullptr);
            program->currentState.order = orders[o];
            engine->queueChainUpdate (2);
        }
        for (int m : { 1, 2 })
            engine->disconnectModule (m, true);
        // Nothing above went through a move of the engine's, so the pane is given the order notice
        // by hand.
        r.moduleOrderChanged (engine, 0);
        settle();
        r.resized();
        settle();
        const auto text = amp.getText();
        const int slash = text.indexOf (" / ");
        ASSERT_GT (slash, 0) << text;
        const int textWidth = amp.getFont().getStringWidth (text.substring (0, slash)) + amp.getFont().getStringWidth (text.substring (slash));
        // The two pictures differ only in the amp label's visibility, so a differing pixel inside
        // another label's box comes from the Amp's text or plate.
        const auto shown = r.createComponentSnapshot (r.getLocalBounds(), true, 1.0f);
        amp.setVisible (false);
        const auto without = r.createComponentSnapshot (r.getLocalBounds(), true, 1.0f);
        amp.setVisible (true);
        for (auto [image, name] : { std::pair { &shown, "with" }, { &without, "without" } })
        {
            juce::File file ((folder / ("amp_label_order" + std::to_string (o) + "_" + name + "_amp.png")).string());
            // A juce::FileOutputStream appends to a file that already exists, so a picture left by
            // an earlier run has to go first.
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (*image, out);
        }
        // The whole of both names: the ink spans the text (a glyph's side bearings aside).
        EXPECT_GE (inkColumns (shown, amp.getBounds()), textWidth - 4) << text;
        EXPECT_GE (amp.getWidth(), textWidth);
        // Every other name is drawn as it is without the Amp's.
        for (int m = 0; m < 9; ++m)
        {
            auto* l = r.getModelNameLabel (m);
            // The cabinet's label is hidden and drops out through the visibility check, so only
            // module 3 needs naming.
            if (m == 3 || ! l->isVisible())
                continue;
            SCOPED_TRACE (l->getText());
            // Cut to the pane, because the snapshots hold no pixels beyond its edges.
            const auto box = l->getBounds().getIntersection (r.getLocalBounds());
            int changed = 0;
            for (int y = box.getY(); y < box.getBottom(); ++y)
                for (int x = box.getX(); x < box.getRight(); ++x)
                    changed += shown.getPixelAt (x, y) != without.getPixelAt (x, y);
            EXPECT_EQ (changed, 0);
            // An unchanged name could still be one that is cut off in both pictures, so its ink
            // must also span its text.
            EXPECT_GE (inkColumns (shown, box), l->getFont().getStringWidth (l->getText()) - 4);
        }
    }
}

TEST_F (RoutingPanes, NoticesCollapseIntoOneUpdateOnTheTick)
{
    auto& r = *routing;
    // A selection notice makes the next moves instant, and the edit notice after it takes that
    // back while asking for an update of its own.
    r.selectedModuleChanged (engine, 6, 1);
    EXPECT_TRUE (r.isMovingInstantly());
    r.guitarProgramEdited (engine);
    EXPECT_FALSE (r.isMovingInstantly());
    EXPECT_TRUE (r.deferredUpdateRequested.load());
    EXPECT_EQ (r.deferredUpdateValue.load(), 0);

    r.modelChanged (engine, 6, 1);
    r.moduleOrderChanged (engine, 6);
    // The value is still 0 after three notices, and the single tick below serves all of them.
    EXPECT_EQ (r.deferredUpdateValue.load(), 0);
    gui->tick();
    EXPECT_FALSE (r.deferredUpdateRequested.load());

    // A module number outside 0..8 is no notice.
    for (int bad : { -1, 9, 1000 })
    {
        // The tick above cleared the flag, so any one of these calls that got past the range check
        // would show as a new request.
        r.moduleConnected (engine, bad);
        r.moduleDisconnected (engine, bad);
        r.moduleActivated (engine, bad);
        r.moduleBypassed (engine, bad);
    }
    EXPECT_FALSE (r.deferredUpdateRequested.load());

    // While a catalog shows, a model change is no notice.
    main->showCatalogPane (5);
    // Called on the test's own thread, where the pane can look for an open catalog at once and
    // record nothing. The next test makes the same call from another thread.
    r.modelChanged (engine, 6, 2);
    EXPECT_FALSE (r.deferredUpdateRequested.load());
    main->closeCatalogPane();
}

TEST_F (RoutingPanes, NoticesFromAnotherThreadOnlyRecordTheRequest)
{
    auto& r = *routing;
    // Kept from before the thread starts, to show that the notices moved nothing.
    const auto before = r.getModuleButton (6)->getBounds();
    std::thread changer ([&] {
        r.moduleBypassed (engine, 6);
        r.modelChanged (engine, 6, 1);
        r.selectedModuleChanged (engine, 7, 6);
    });
    // The join makes all three calls complete before the checks, and no tick runs in between, so
    // what is seen here is the recorded request and not its outcome.
    changer.join();
    EXPECT_TRUE (r.isMovingInstantly());
    EXPECT_TRUE (r.deferredUpdateRequested.load());
    EXPECT_FALSE (r.getModuleButton (6)->isBypassed());
    EXPECT_EQ (r.getModuleButton (6)->getBounds(), before);

    // A model notice from another thread asks about the catalog when its update runs.
    main->showCatalogPane (5);
    std::thread model ([&] { r.modelChanged (engine, 6, 1); });
    model.join();
    // The value 1 marks an update that depends on the catalog: the request is recorded although a
    // catalog is open, and the decision is left to the tick.
    EXPECT_EQ (r.deferredUpdateValue.load(), 1);
    const auto text = r.getModelNameLabel (6)->getText();
    // The model has not really changed, so an update would write the same name again and go
    // unnoticed. The planted text would be overwritten by any update that ran, and it survives
    // because the catalog is open.
    r.getModelNameLabel (6)->setText ("stale", false);
    gui->tick();
    EXPECT_EQ (r.getModelNameLabel (6)->getText(), "stale");
    main->closeCatalogPane();
}

TEST_F (RoutingPanes, BypassAndConnectionShowOnTheButtons)
{
    auto& r = *routing;
    // The second argument is not the wanted state: both calls pass false, yet the first leaves the
    // button bypassed and the second clears it.
    engine->setModuleBypassed (6, false);
    EXPECT_TRUE (r.getModuleButton (6)->isBypassed());
    engine->setModuleActive (6, false);
    EXPECT_FALSE (r.getModuleButton (6)->isBypassed());

    engine->connectModule (7, false);
    // The button travels to its new place, so its position is read only after it has come to rest.
    settle();
    const int connectedY = r.getModuleButton (7)->getY();
    engine->disconnectModule (7, false);
    settle();
    EXPECT_FALSE (r.getModuleButton (7)->isUpright());
    EXPECT_EQ (r.getModelNameLabel (7)->getY(), 185 - 17 - 13 - 55);
    // A smaller y is higher up: the button of a disconnected module rises along with its name.
    EXPECT_LT (r.getModuleButton (7)->getY(), connectedY);
}

TEST_F (RoutingPanes, AClickSelectsTheModuleAndTheSectionShowsItsRack)
{
    auto& r = *routing;
    // The Amp can be selected only while its panel is not permanently shown, so that setting is
    // turned off first, whatever it was before.
    if (gui->isAlwaysAmpEditPanelShown())
        gui->toggleAlwaysAmpEditPanelShown();
    pump();
    click (*r.getModuleButton (3));
    EXPECT_EQ (engine->getSelectedModule(), 3);
    EXPECT_TRUE (body().getAmpCabiBodyPane()->isVisible());
    click (*r.getModuleButton (7));
    EXPECT_EQ (engine->getSelectedModule(), 7);
    EXPECT_TRUE (body().getEffectBodyPane()->isVisible());
    // The frame is checked after settling, when it stands at the slot of the module clicked last.
    settle();
    EXPECT_EQ (r.getSelectionFrame()->getX(), r.getSlotBounds()[7].getX());

    // With the amp panel always shown the Amp is no choice, and a selected Amp gives way to pedal 1.
    click (*r.getModuleButton (3));
    EXPECT_EQ (engine->getSelectedModule(), 3);
    gui->toggleAlwaysAmpEditPanelShown();
    pump();
    EXPECT_EQ (engine->getSelectedModule(), 1);
    // The same click that selected the Amp a few lines above now leaves the selection on module 1.
    click (*r.getModuleButton (3));
    EXPECT_EQ (engine->getSelectedModule(), 1);
}

TEST_F (RoutingPanes, ModelNamesAndDoubleClicksOpenTheirCatalogs)
{
    auto& r = *routing;
    struct Case
    {
        int module;
        bool onLabel;
        int catalog;  // -1: none
        int selected; // after the click
    };
    engine->setSelectedModule (1, false);
    // The rows build on each other, since the selection carries over. A click on the Amp's label
    // opens catalog 4 but leaves module 6 selected from the row before, and the two plain labels
    // change nothing, so 6 holds until the row for module 2.
    const Case cases[] = {
        { 6, true, 5, 6 }, { 3, true, 4, 6 }, { 0, true, -1, 6 }, { 5, true, -1, 6 }, { 2, true, 1, 2 },
        { 7, false, 6, 7 }, { 8, false, 7, 8 },   { 1, true, 0, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.module);
        // Without this a catalog left open by the row before would be reported in the rows that
        // expect -1.
        main->closeCatalogPane();
        juce::Component* target = c.onLabel ? static_cast<juce::Component*> (r.getModelNameLabel (c.module))
                                             : static_cast<juce::Component*> (r.getModuleButton (c.module));
        // The handlers are called on the pane itself, so the event has to carry the label or
        // button as its component for the pane to tell which module was hit. The click count is 1
        // for a label and 2 for a button.
        const auto e = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f },
                                         juce::ModifierKeys(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, target, target,
                                         juce::Time::getCurrentTime(), { 5.0f, 5.0f }, juce::Time::getCurrentTime(),
                                         c.onLabel ? 1 : 2, false);
        if (c.onLabel)
            r.mouseDown (e);
        else
            r.mouseDoubleClick (e);
        EXPECT_EQ (main->getShownCatalog(), c.catalog);
        EXPECT_EQ (engine->getSelectedModule(), c.selected);
    }
    main->closeCatalogPane();
}
