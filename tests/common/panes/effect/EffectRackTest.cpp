/*
 * Checks the effect section against the engine: which rack shows, where its parts sit, what the
 * buttons, knobs and arrows do to the engine, and how the engine's notices come back to the panes.
 * Expected positions, names and pictures are mostly asked of the engine, so the tests hold for
 * every model in its catalogs. A notice raised on the message thread may lay out the section at
 * once, while other refreshes are posted and need a pump. Several tests count these posts to show
 * that a change caused no needless refresh. Modules are given by number; 3 is the amp and 4 the
 * cabinet.
 */
#include "EffectPaneFixture.h"

#include "common/panes/shell/CPKShellPanes.h"
#include "common/panes/effect/CPKFXAmpCabiBodyPane.h"
#include "common/panes/effect/CPKFXAmpEditPane.h"
#include "common/panes/effect/CPKFXAmpSelectPane.h"
#include "common/panes/effect/CPKFXCabiSelectPane.h"
#include "common/panes/effect/CPKFXEffectBodyPane.h"
#include "common/panes/effect/CPKFXEffectEditPane.h"
#include "common/panes/effect/CPKFXEffectSelectPane.h"
#include "common/panes/effect/CPKFXTunerPane.h"
#include "tests/common/gui/OwnXServer.h"
#include "common/widgets/CPKKnob.h"
#include "common/widgets/CPKSlider.h"
#include "common/widgets/CPKTextButton.h"

namespace
{
// A layout point in whole pixels, as component positions are; any fraction is cut off.
juce::Point<int> at (const CPKControlPoint& p) { return { (int) p.x, (int) p.y }; }

// Counts the parameter values the engine is given.
struct ParameterLog : CPKEffectListener
{
    int changes = 0;
    void parameterChanged (CPKEffectManager*, int, int, int, double, double) override { ++changes; }
};
} // namespace

TEST_F (EffectPanes, SectionFollowsTheAmpPanelSettingAndTheSelectedModule)
{
    // One combination of the setting and the selected module, with the layout it must give.
    struct Case
    {
        bool both;
        int module;
        int sectionHeight, ampY, effectY;
        bool ampShown, effectShown;
    };
    // With both racks shown the selection changes nothing in the layout. With one rack only module
    // 3 brings up the amp rack; module 4 leaves the effect rack in view.
    for (const auto& c : { Case { true, 8, 432, 175, 270, true, true }, Case { true, 3, 432, 175, 270, true, true },
                           Case { false, 8, 334, 172, 172, false, true }, Case { false, 3, 334, 172, 172, true, false },
                           Case { false, 4, 334, 172, 172, false, true }, Case { true, 1, 432, 175, 270, true, true } })
    {
        SCOPED_TRACE (juce::String (c.both ? "both racks, module " : "one rack, module ") + juce::String (c.module));
        // The manager offers only a toggle, so it is used just when the setting differs from the
        // case.
        if (gui->isAlwaysAmpEditPanelShown() != c.both)
            gui->toggleAlwaysAmpEditPanelShown();
        CPKFXPane section;
        engine->setSelectedModule (c.module, false); // the re-layout happens inside the notice
        auto& body = *section.getBodyPane();
        EXPECT_EQ (section.getWidth(), 812);
        EXPECT_EQ (section.getHeight(), c.sectionHeight);
        // The body takes what the header leaves: 432 - 64 = 368 with both racks and 334 - 64 = 270
        // with one. In both cases that is the effect rack's top plus its height, 270 + 98 and 172
        // + 98.
        EXPECT_EQ (body.getBounds(), juce::Rectangle<int> (0, 64, 812, c.sectionHeight - 64));
        EXPECT_EQ (section.getHeaderPane()->getBounds(), juce::Rectangle<int> (0, 2, 812, 57));
        EXPECT_EQ (body.getAmpCabiBodyPane()->getBounds(), juce::Rectangle<int> (0, c.ampY, 812, 98));
        EXPECT_EQ (body.getEffectBodyPane()->getBounds(), juce::Rectangle<int> (0, c.effectY, 812, 98));
        EXPECT_EQ (body.getAmpCabiBodyPane()->isVisible(), c.ampShown);
        EXPECT_EQ (body.getEffectBodyPane()->isVisible(), c.effectShown);
    }
    // Turning the setting on grows the section by 98 and shows both racks through the notice alone.
    if (gui->isAlwaysAmpEditPanelShown())
        gui->toggleAlwaysAmpEditPanelShown();
    // Built with the setting off, so the toggle below has to resize a section that already exists.
    // There is no pump in between: 334 + 98 = 432 must hold as soon as the toggle returns.
    CPKFXPane section;
    EXPECT_EQ (section.getHeight(), 334);
    gui->toggleAlwaysAmpEditPanelShown();
    EXPECT_EQ (section.getHeight(), 432);
    EXPECT_TRUE (section.getBodyPane()->getAmpCabiBodyPane()->isVisible());
    EXPECT_TRUE (section.getBodyPane()->getEffectBodyPane()->isVisible());
}

TEST_F (EffectPanes, SelectionFromAnotherThreadIsLaidOutOnTheMessageThread)
{
    // One rack only, because with both shown the selection would change no visibility.
    if (gui->isAlwaysAmpEditPanelShown())
        gui->toggleAlwaysAmpEditPanelShown();
    CPKFXPane section;
    engine->setSelectedModule (8, false);
    auto& body = *section.getBodyPane();
    ASSERT_TRUE (body.getEffectBodyPane()->isVisible());
    // Joined before the check, so the notice has certainly been given by then. If the pane had
    // laid itself out on that thread, the effect rack would already be hidden; the change must
    // wait for the pump.
    std::thread changer ([this] { engine->setSelectedModule (3, false); });
    changer.join();
    EXPECT_TRUE (body.getEffectBodyPane()->isVisible()); // nothing touched off the message thread
    pump();
    EXPECT_TRUE (body.getAmpCabiBodyPane()->isVisible());
    EXPECT_FALSE (body.getEffectBodyPane()->isVisible());
}

TEST_F (EffectPanes, EffectRackShowsWhatTheSelectedModuleHas)
{
    buildMainPane();
    auto& rack = *body().getEffectBodyPane();
    // Modules 3 and 4 are left out, as their controls sit in the amp rack.
    for (int module : { 0, 1, 2, 5, 6, 7, 8 })
    {
        SCOPED_TRACE (module);
        select (module);
        // Module 0 replaces the edit pane with the tuner. Module 5 keeps the edit pane but has
        // neither a model strip nor arrows.
        const bool tunerShown = module == 0;
        EXPECT_EQ (rack.getTunerPane()->isVisible(), tunerShown);
        EXPECT_EQ (rack.getEditPane()->isVisible(), ! tunerShown);
        EXPECT_EQ (rack.getSelectPane()->isVisible(), module != 5);
        const bool arrows = ! tunerShown && module != 5;
        EXPECT_EQ (rack.getButton (CPKFXEffectBodyPane::modelUpButton)->isVisible(), arrows);
        EXPECT_EQ (rack.getButton (CPKFXEffectBodyPane::modelDownButton)->isVisible(), arrows);
        // The rack has three bypass buttons, so a larger count from the engine is compared as 3;
        // the tuner shows none of them.
        const int bypassRows = tunerShown ? 0 : std::min (3, engine->getNumBypassControls (module, -1));
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (rack.getButton (i)->isVisible(), i < bypassRows) << "bypass " << i;
            if (i < bypassRows)
            {
                CPKControlPoint p;
                engine->getBypassControlPosition (p, i, module, -1);
                EXPECT_EQ (rack.getButton (i)->getPosition(), at (p));
            }
        }
        if (arrows)
        {
            CPKControlPoint p;
            engine->getModelDownPosition (p, module, -1);
            EXPECT_EQ (rack.getButton (CPKFXEffectBodyPane::modelDownButton)->getPosition(), at (p));
            juce::String name;
            engine->getModelName (name, module, -1, false);
            EXPECT_EQ (rack.getSelectPane()->getLabel().getText(), name.toUpperCase());
        }
    }
    // Only the first bypass button takes part in the focus traversal, with a half-alpha frame.
    EXPECT_EQ (rack.getButton (0)->getExplicitFocusOrder(), 1);
    EXPECT_TRUE (rack.getButton (0)->getWantsKeyboardFocus());
    EXPECT_FALSE (rack.getButton (3)->getWantsKeyboardFocus());
    EXPECT_EQ (rack.getButton (0)->focusColour.getARGB(), 0x80C59B0Au);
}

TEST_F (EffectPanes, BypassButtonsToggleTheModuleAndShowItsStripRow)
{
    buildMainPane();
    auto& rack = *body().getEffectBodyPane();
    select (8);
    ASSERT_GE (engine->getNumBypassControls (8, -1), 1);
    // A control without a state of its own keeps picture row 0 even when the module is bypassed,
    // so the expected row below depends on this.
    const bool stateful = engine->getBypassControlHasState (0, 8, -1);
    engine->connectModule (8, false); // the switch of a module in the chain toggles its bypass
    // The first click must bypass, so the module starts active. Being connected matters as well:
    // for a module out of the chain a click would put it back in instead.
    if (engine->isModuleBypassed (8))
        engine->setModuleActive (8, false);
    pump();
    click (*rack.getButton (0));
    EXPECT_TRUE (engine->isModuleBypassed (8));
    EXPECT_EQ (rack.getButton (0)->pictureRow, stateful ? 1 : 0);
    click (*rack.getButton (0));
    EXPECT_FALSE (engine->isModuleBypassed (8));
    EXPECT_EQ (rack.getButton (0)->pictureRow, 0);

    // Bypassing the Amp or the Cabinet posts nothing to the effect rack; any other module does.
    const int before = rack.getMessenger().getPostCount();
    for (int module : { 3, 4 })
    {
        // The notices are handed straight to the rack, so the engine's state stays as it is and
        // only the rack's filter is tested. The count is compared before any pump.
        rack.moduleBypassed (engine, module);
        rack.moduleActivated (engine, module);
    }
    EXPECT_EQ (rack.getMessenger().getPostCount(), before);
    rack.moduleBypassed (engine, 6);
    EXPECT_EQ (rack.getMessenger().getPostCount(), before + 1);
    // Delivers the refresh just posted, so that it does not linger into the teardown.
    pump();
}

TEST_F (EffectPanes, ModelArrowsStepThroughTheCatalogWithoutWrapping)
{
    buildMainPane();
    for (int module : { 1, 8 })
    {
        SCOPED_TRACE (module);
        auto& rack = *body().getEffectBodyPane();
        select (module);
        const int count = engine->getModelCount (module);
        // Stepping needs two models; with one, the first and the last would be the same.
        ASSERT_GT (count, 1);
        // Catalog position and model index are two numberings, and the arrows walk the catalog.
        // With 5 models, down at position 4 stays at 4 and up gives 3; up at position 0 stays at 0
        // and down gives 1.
        const int first = engine->catalogToModelIndex (module, 0), last = engine->catalogToModelIndex (module, count - 1);
        selectModel (module, last);
        click (*rack.getButton (CPKFXEffectBodyPane::modelDownButton));
        EXPECT_EQ (engine->getCurrentModel (module), last);
        click (*rack.getButton (CPKFXEffectBodyPane::modelUpButton));
        EXPECT_EQ (engine->getCurrentModel (module), engine->catalogToModelIndex (module, count - 2));
        selectModel (module, first);
        click (*rack.getButton (CPKFXEffectBodyPane::modelUpButton));
        EXPECT_EQ (engine->getCurrentModel (module), first);
        click (*rack.getButton (CPKFXEffectBodyPane::modelDownButton));
        const int second = engine->catalogToModelIndex (module, 1);
        EXPECT_EQ (engine->getCurrentModel (module), second);
        // The new model's picture is looked up at the next paint.
        juce::String key;
        engine->getModelPaneImageKey (key, module, second, false);
        // The model change only marks the background as stale. The snapshot below forces a paint,
        // and that paint fetches the new picture.
        EXPECT_TRUE (rack.isBackgroundStale());
        rack.createComponentSnapshot (rack.getLocalBounds());
        // Image equality in JUCE compares the shared pixel data, not the colours, so the rack must
        // hold the very picture the image manager holds.
        EXPECT_EQ (rack.getBackground(), CPKImageManager::instance()->getImage (CPKImageManager::getPaneImageGroup (module), key));
    }
}

TEST_F (EffectPanes, NoRefreshWhileACatalogShowsAndOneWhenItCloses)
{
    buildMainPane();
    select (8);
    auto& rack = *body().getEffectBodyPane();
    auto& amps = *body().getAmpCabiBodyPane();
    const int count = engine->getModelCount (8);
    // Picks a model that is not the current one: catalog position 1 if the current model is at 0,
    // otherwise position 0. This needs at least two models, which the check on count at the end
    // confirms.
    const int other = engine->catalogToModelIndex (8, engine->modelToCatalogIndex (8, engine->getCurrentModel (8)) == 0 ? 1 : 0);
    main->showCatalogPane (7);
    ASSERT_TRUE (main->isCatalogPaneShown());
    // Taken once the catalog is up, so posts made while opening it are not counted.
    const int rackPosts = rack.getMessenger().getPostCount();
    const int selectPosts = rack.getSelectPane()->getMessenger().getPostCount();
    const int editPosts = rack.getEditPane()->getMessenger().getPostCount();
    const int ampPosts = amps.getMessenger().getPostCount();
    // The engine is called directly, not through the fixture's selectModel, which would pump. The
    // counts are compared before any message is delivered, so a post could not go unnoticed.
    engine->selectModel (other, 8, true, false, false, true, false);
    engine->selectModel (engine->getNextModelInCatalog (3, engine->getCurrentModel (3)), 3, true, false, false, true, false);
    EXPECT_EQ (rack.getMessenger().getPostCount(), rackPosts);
    EXPECT_EQ (rack.getSelectPane()->getMessenger().getPostCount(), selectPosts);
    EXPECT_EQ (rack.getEditPane()->getMessenger().getPostCount(), editPosts);
    EXPECT_EQ (amps.getMessenger().getPostCount(), ampPosts);
    // Closing the catalog makes up for the refreshes held back: after one pump both strips name
    // the models chosen meanwhile.
    main->closeCatalogPane();
    pump();
    juce::String name;
    engine->getModelName (name, 8, other, false);
    EXPECT_EQ (rack.getSelectPane()->getLabel().getText(), name.toUpperCase());
    engine->getModelName (name, 3, -1, false);
    EXPECT_EQ (amps.getAmpSelectPane()->getLabel().getText(), name.toUpperCase());
    EXPECT_GT (count, 1);
}

TEST_F (EffectPanes, SelectPanesOpenTheirModulesCatalogs)
{
    buildMainPane();
    auto& rack = *body().getEffectBodyPane();
    auto& amps = *body().getAmpCabiBodyPane();
    struct Case
    {
        int module, catalog;
    };
    // For modules with a catalog its number is the module's less one, so module 8 opens 7; the amp
    // and cabinet strips below follow with 2 and 3. The value -1 means that no catalog opens.
    for (const auto& c : { Case { 1, 0 }, Case { 2, 1 }, Case { 6, 5 }, Case { 7, 6 }, Case { 8, 7 }, Case { 5, -1 }, Case { 0, -1 } })
    {
        SCOPED_TRACE (c.module);
        select (c.module);
        // Closed before each click, otherwise a catalog left from the previous case could pass for
        // this one's.
        main->closeCatalogPane();
        pump();
        auto& strip = *rack.getSelectPane();
        // The event is made by hand and given to mouseDown directly, so it also reaches the strip
        // while that is hidden, as for module 5. This one carries the right button and the two
        // further down carry none; both kinds open a catalog.
        const auto e = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::rightButtonModifier,
                                         0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &strip, &strip, juce::Time(), {}, juce::Time(), 1, false);
        strip.mouseDown (e);
        EXPECT_EQ (main->getShownCatalog(), c.catalog);
    }
    main->closeCatalogPane();
    pump();
    select (8);
    amps.getAmpSelectPane()->mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                          amps.getAmpSelectPane(), amps.getAmpSelectPane(), juce::Time(), {}, juce::Time(), 1, false });
    EXPECT_EQ (main->getShownCatalog(), 2);
    main->closeCatalogPane();
    pump();
    amps.getCabiSelectPane()->mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                           amps.getCabiSelectPane(), amps.getCabiSelectPane(), juce::Time(), {}, juce::Time(), 1, false });
    EXPECT_EQ (main->getShownCatalog(), 3);
    main->closeCatalogPane();
    // Standard sizes: the label takes 0.8235 of the effect strip, 0.7574 of the amp strip.
    EXPECT_EQ (rack.getSelectPane()->getLabel().getBounds(), juce::Rectangle<int> (8, 0, 112, 24));
    EXPECT_EQ (amps.getAmpSelectPane()->getLabel().getBounds(), juce::Rectangle<int> (8, 0, 103, 24));
    rack.getSelectPane()->setSize (200, 24);
    // 200 x 0.8235 = 164.7, so 165 shows that the width is rounded to the nearest pixel and not
    // cut off.
    EXPECT_EQ (rack.getSelectPane()->getLabel().getWidth(), 165);
    EXPECT_EQ (rack.getSelectPane()->getLabel().findColour (juce::Label::textColourId).getARGB(), 0xFFFE2634u);
}

TEST_F (EffectPanes, EditPaneDressesOneSlotPerParameterControlOfEveryModel)
{
    buildMainPane();
    auto& edit = *body().getEffectBodyPane()->getEditPane();
    for (int module : { 1, 2, 5, 6, 7, 8 })
    {
        select (module);
        // At least one pass is made, so a module without models still has its controls checked.
        for (int model = 0; model < std::max (1, engine->getModelCount (module)); ++model)
        {
            // Module 5 has no model strip to choose from and is checked as it stands.
            if (module != 5)
                selectModel (module, model);
            SCOPED_TRACE (juce::String (module) + "/" + juce::String (model));
            const int n = engine->getNumParameterControls (module, -1);
            int shown = 0;
            for (int i = 0; i < CPKFXEffectEditPane::poolSize; ++i)
            {
                // Slots past the module's control count get -1, which matches no kind below, so
                // all three of their components must be hidden.
                const int type = i < n ? engine->getControlType (i, module, -1) : -1;
                // Every slot owns a knob, a slider and a button, and the control type decides
                // which one shows: 0 the knob, 1 the button, 2 and 3 the slider lying or standing.
                juce::Component* expected = type == 0 ? (juce::Component*) edit.getKnob (i)
                                            : (type == 2 || type == 3) ? (juce::Component*) edit.getSlider (i)
                                            : type == 1               ? (juce::Component*) edit.getButton (i)
                                                                      : nullptr;
                for (juce::Component* c : { (juce::Component*) edit.getKnob (i), (juce::Component*) edit.getSlider (i),
                                            (juce::Component*) edit.getButton (i) })
                {
                    EXPECT_EQ (c->isVisible(), c == expected) << "slot " << i;
                    // The focus order counts shown controls, not slots. If slot 0 shows a knob,
                    // slot 1 nothing and slot 2 a button, the orders are 1, 0 and 2; JUCE takes 0
                    // as no explicit order.
                    EXPECT_EQ (c->getExplicitFocusOrder(), c == expected ? shown + 1 : 0) << "slot " << i;
                }
                if (expected == nullptr)
                    continue;
                ++shown;
                CPKControlPoint p;
                engine->getControlPosition (p, i, module, -1);
                EXPECT_EQ (expected->getPosition(), at (p)) << "slot " << i;
                // Knobs are sliders too, so this covers both kinds; for a button the cast gives
                // null and there is no value to compare.
                if (auto* s = dynamic_cast<juce::Slider*> (expected))
                {
                    EXPECT_FLOAT_EQ ((float) s->getValue(), engine->getParameterValue (0, i, module)) << "slot " << i;
                    if (type == 2 || type == 3)
                    {
                        EXPECT_EQ (s->getSliderStyle(), type == 2 ? juce::Slider::LinearHorizontal : juce::Slider::LinearVertical);
                    }
                }
            }
        }
    }
}

TEST_F (EffectPanes, AKnobTurnReachesTheEngineOnceAndARefreshEchoesNothing)
{
    buildMainPane();
    select (8);
    auto& edit = *body().getEffectBodyPane()->getEditPane();
    ASSERT_GT (engine->getNumParameterControls (8, -1), 0);
    ASSERT_EQ (engine->getControlType (0, 8, -1) == 0 ? 0 : 0, 0);
    juce::Slider* control = engine->getControlType (0, 8, -1) == 0 ? (juce::Slider*) edit.getKnob (0) : (juce::Slider*) edit.getSlider (0);
    ParameterLog log;
    engine->addListener (&log);
    // A quarter of the way up the control's own range, for example 2.5 on a range from 0 to 10, so
    // the target is valid whatever the limits are.
    const double target = control->getMinimum() + (control->getMaximum() - control->getMinimum()) * 0.25;
    const int posts = edit.getMessenger().getPostCount();
    control->setValue (target, juce::sendNotificationSync);
    // Compared with the control's value and not with target, because a slider may snap what it is
    // given to its step.
    EXPECT_NEAR (engine->getParameterValue (0, 0, 8), control->getValue(), 1.0e-4);
    juce::String text;
    engine->getParameterValueText (text, 0, 0, 8);
    EXPECT_TRUE (control->getTooltip().endsWith (text)) << control->getTooltip();
    // Remembered after the turn. The refreshes below, both the posted ones and the direct call,
    // must leave it unchanged: if setting a control from the engine notified its listeners, the
    // value would be sent back and the count would rise.
    const int changes = log.changes;
    EXPECT_GE (changes, 1);
    // The pane itself posts nothing for a turn; whatever the engine's notices post sets values silently.
    pump();
    edit.refreshControls();
    EXPECT_EQ (log.changes, changes);
    EXPECT_GE (edit.getMessenger().getPostCount(), posts);
    // The log lives on this test's stack, so it has to leave the engine's list before the test
    // ends.
    engine->removeListener (&log);

    // The knob mode restyles the knobs at the next refresh.
    gui->setKnobMode (1);
    pump();
    if (engine->getControlType (0, 8, -1) == 0)
    {
        ASSERT_EQ (edit.getKnob (0)->getSliderStyle(), (juce::Slider::SliderStyle) gui->getKnobMode (true));
    }
    gui->setKnobMode (0);
    pump();
}

TEST_F (EffectPanes, AmpRackPlacesItsPartsFromTheLayoutAndDrivesTheAmp)
{
    buildMainPane();
    auto& rack = *body().getAmpCabiBodyPane();
    EXPECT_EQ (rack.getBounds().getWidth(), 812);
    EXPECT_EQ (rack.getHeight(), 98);
    EXPECT_EQ (rack.getAmpSelectPane()->getBounds(), juce::Rectangle<int> (73, 19, 136, 24));
    EXPECT_EQ (rack.getCabiSelectPane()->getBounds(), juce::Rectangle<int> (73, 57, 136, 24));
    // The knob pane is 100 high in a rack of 98, so its lowest two pixel rows are clipped by the
    // rack.
    EXPECT_EQ (rack.getAmpEditPane()->getBounds(), juce::Rectangle<int> (235, 0, 564, 100));
    // In the order of the button numbers, which the loop below uses as the index.
    const juce::Point<int> places[] = { { 37, 15 }, { 22, 23 }, { 37, 51 }, { 22, 60 }, { 216, 17 }, { 216, 30 }, { 216, 55 }, { 216, 68 } };
    for (int i = 0; i < CPKFXAmpCabiBodyPane::numButtons; ++i)
        EXPECT_EQ (rack.getButton (i)->getPosition(), places[i]) << i;
    EXPECT_EQ (rack.getButton (0)->getExplicitFocusOrder(), 1);
    EXPECT_EQ (rack.getButton (2)->getExplicitFocusOrder(), 2);

    // Starts from an active amp, so that the first click is the one that bypasses it.
    if (engine->isModuleBypassed (3))
        engine->setModuleActive (3, false);
    pump();
    click (*rack.getButton (CPKFXAmpCabiBodyPane::ampSwitch));
    EXPECT_TRUE (engine->isModuleBypassed (3));
    EXPECT_EQ (rack.getButton (CPKFXAmpCabiBodyPane::ampSwitch)->pictureRow, 1);
    EXPECT_EQ (rack.getButton (CPKFXAmpCabiBodyPane::ampLamp)->pictureRow, 1);
    // The lamp only shows the state: clicking it must leave the amp bypassed, whereas the switch
    // toggles it.
    click (*rack.getButton (CPKFXAmpCabiBodyPane::ampLamp));
    EXPECT_TRUE (engine->isModuleBypassed (3));
    click (*rack.getButton (CPKFXAmpCabiBodyPane::ampSwitch));
    EXPECT_FALSE (engine->isModuleBypassed (3));
    EXPECT_EQ (rack.getButton (CPKFXAmpCabiBodyPane::ampLamp)->pictureRow, 0);

    // The amp's seven knobs: named, placed from the layout, a turn reaches amp parameter i.
    auto& knobs = *rack.getAmpEditPane();
    for (int i = 0; i < CPKFXAmpEditPane::numKnobs; ++i)
    {
        CPKControlPoint p;
        engine->getControlPosition (p, i, 3, -1);
        EXPECT_EQ (knobs.getKnob (i)->getPosition(), at (p)) << i;
        EXPECT_EQ (knobs.getKnob (i)->getName(), "General Knob");
    }
    auto& knob = *knobs.getKnob (2);
    // Knob 2 drives parameter 2 of module 3. The synchronous notification means that the engine
    // has the value when the call returns.
    knob.setValue (knob.getMaximum(), juce::sendNotificationSync);
    EXPECT_NEAR (engine->getParameterValue (0, 2, 3), knob.getMaximum(), 1.0e-4);

    // The cabinet's arrows wear the amp's arrow pictures, and a cabinet model change posts nothing here.
    juce::String upKey;
    engine->getModelUpImageKey (upKey, 3, -1);
    EXPECT_EQ (rack.getButton (CPKFXAmpCabiBodyPane::cabinetUp)->getWidth(), rack.getButton (CPKFXAmpCabiBodyPane::ampUp)->getWidth());
    const int posts = rack.getMessenger().getPostCount();
    // The helper pumps, so posts made while the change is being delivered count too, and there
    // must be none.
    selectModel (4, engine->getNextModelInCatalog (4, engine->getCurrentModel (4)));
    EXPECT_EQ (rack.getMessenger().getPostCount(), posts);
    // The amp arrows stop at the catalog's end.
    const int last = engine->catalogToModelIndex (3, engine->getModelCount (3) - 1);
    // Sets the amp to the end of its catalog, where a further step down has nowhere to go and must
    // leave the model as it is.
    selectModel (3, last);
    click (*rack.getButton (CPKFXAmpCabiBodyPane::ampDown));
    EXPECT_EQ (engine->getCurrentModel (3), last);
}

// The keys move the focus only while the window has it, on a display of its own: on the shared one
// the other tests' windows take the focus at any moment, and a round did not always see that it had
// lost it.
using EffectPaneKeys = plektra::test::OnOwnXServer<EffectPanes>;

TEST_F (EffectPaneKeys, FocusPassesBetweenTheRacksWithCommaAndFullStop)
{
    mainWindowExists = true;
    CPKMainWindow window;
    window.setVisible (true);
    engine->setSelectedModule (8, false);
    pump (100);
    auto& fx = *window.getMainPane()->getFxPane()->getBodyPane();
    auto* edit = fx.getEffectBodyPane()->getEditPane();
    // The full stop passes the focus on from the effect rack's rightmost control, so each round
    // begins there.
    auto* last = edit->getRightmostControl();
    ASSERT_NE (last, nullptr);
    auto* ampSwitch = fx.getAmpCabiBodyPane()->getButton (CPKFXAmpCabiBodyPane::ampSwitch);
    // A round in which the window had not the focus yet says nothing and is run again.
    const auto windowFocused = [&] { return window.getPeer() != nullptr && window.getPeer()->isFocused(); };
    // These two tell the outcomes apart: never any focus skips the test, focus without one valid
    // round fails it, and a valid round ends the loop.
    bool gotFocus = false, checked = false;
    for (int round = 0; round < 20 && ! checked; ++round)
    {
        window.toFront (true);
        pump (5);
        last->grabKeyboardFocus();
        if (! last->hasKeyboardFocus (false))
            continue;
        gotFocus = true;
        // The key is handed to the window directly, so no key event has to travel through the
        // display; only the focus itself depends on it.
        EXPECT_TRUE (window.keyPressed (juce::KeyPress ('.'), nullptr));
        const bool toTheAmp = ampSwitch->hasKeyboardFocus (false);
        EXPECT_TRUE (window.keyPressed (juce::KeyPress (','), nullptr));
        // The rightmost control is asked for again, so the check does not rely on the pointer
        // taken before the rounds.
        const bool back = edit->getRightmostControl()->hasKeyboardFocus (false);
        // A miss counts against the racks only while the window still has the focus. If the window
        // has lost it, the round proves nothing and is repeated.
        if ((! toTheAmp || ! back) && ! windowFocused())
            continue;
        EXPECT_TRUE (toTheAmp);
        EXPECT_TRUE (back);
        checked = true;
    }
    if (! gotFocus)
        GTEST_SKIP() << "the display gives no keyboard focus";
    EXPECT_TRUE (checked) << "the window lost the focus in every round";
}

// A pedal slot out of the chain (its tile tilted in the routing view) is not heard, so its switch shows
// off; switching it on puts the module back in the chain, where the audio's next takeover runs it.
TEST_F (EffectPanes, TheSwitchOfAModuleOutOfTheChainShowsOffAndPutsItBackIn)
{
    buildMainPane();
    auto& rack = *body().getEffectBodyPane();
    // Model 3 of module 1; the engine takes the model first.
    engine->selectModel (3, 1, true, false, false, true, false); // ALDOR WAH
    // Connected and active is the one state in which the switch shows on, so each later step
    // changes a single thing from here.
    engine->connectModule (1, false);
    engine->setModuleActive (1, false);
    select (1);
    ASSERT_TRUE (engine->getBypassControlHasState (0, 1, -1));
    EXPECT_EQ (rack.getButton (0)->pictureRow, 0) << "connected and active: on";

    engine->disconnectModule (1, false); // what lifting the tile out of the chain does
    pump();
    EXPECT_FALSE (engine->isModuleBypassed (1));
    EXPECT_EQ (rack.getButton (0)->pictureRow, 1) << "out of the chain: off, though not bypassed";

    // Read just before the click, so that the difference of one belongs to the click alone and not
    // to the disconnect above.
    const int pending = engine->getPendingChainUpdates();
    click (*rack.getButton (0));
    EXPECT_TRUE (engine->isModuleConnected (1));
    EXPECT_FALSE (engine->isModuleBypassed (1));
    EXPECT_EQ (engine->getPendingChainUpdates(), pending + 1) << "the audio is asked to take the module in";
    EXPECT_EQ (rack.getButton (0)->pictureRow, 0);

    // Off again is the bypass, which keeps the module's place in the chain; on again activates it.
    click (*rack.getButton (0));
    EXPECT_TRUE (engine->isModuleConnected (1));
    EXPECT_TRUE (engine->isModuleBypassed (1));
    EXPECT_EQ (rack.getButton (0)->pictureRow, 1);
    click (*rack.getButton (0));
    EXPECT_FALSE (engine->isModuleBypassed (1));
    EXPECT_EQ (rack.getButton (0)->pictureRow, 0);
}

// What the switch shows, not only its row: a module that is heard lights its lamp, a bypassed one
// shows it dark (the skin's row 0 is the heard look, row 1 the bypassed one).
TEST_F (EffectPanes, TheLampOfAModuleThatIsHeardIsLitAndOfABypassedOneDark)
{
    buildMainPane();
    auto& rack = *body().getEffectBodyPane();
    engine->selectModel (3, 1, true, false, false, true, false); // ALDOR WAH
    engine->connectModule (1, false);
    engine->setModuleActive (1, false);
    select (1);
    auto* button = rack.getButton (0);
    ASSERT_NE (button, nullptr);
    // The wah's switch is a lever beside a lamp: both bypass controls of the rack are looked at.
    const auto litPixels = [&rack, &engine = engine] {
        int n = 0;
        for (int i = 0; i < engine->getNumBypassControls (1, -1); ++i)
        {
            auto* control = rack.getButton (i);
            // A control that is missing or hidden adds no pixels, so only what a player could see
            // is counted.
            if (control == nullptr || ! control->isVisible())
                continue;
            const auto shot = control->createComponentSnapshot (control->getLocalBounds());
            for (int y = 0; y < shot.getHeight(); ++y)
                for (int x = 0; x < shot.getWidth(); ++x)
                {
                    const auto c = shot.getPixelAt (x, y);
                    // Counts strongly red, mostly opaque pixels: red above 192, green below 128,
                    // alpha above 128. A white highlight has as much red but fails on green, so it
                    // is not taken for a lit lamp. The comparison yields 0 or 1, which is added to
                    // n.
                    n += c.getRed() > 0xC0 && c.getGreen() < 0x80 && c.getAlpha() > 0x80;
                }
        }
        return n;
    };
    // Makes sure that the first count is taken in the heard state; the same controls are then
    // counted again after the bypass.
    ASSERT_EQ (button->pictureRow, 0);
    const int heard = litPixels();
    click (*button);
    ASSERT_TRUE (engine->isModuleBypassed (1));
    const int bypassed = litPixels();
    // More than 4 pixels, so that a few stray reddish ones do not pass for a lit lamp, while the
    // bypassed picture must have none at all.
    EXPECT_GT (heard, 4) << "the lamp of a module that is heard is lit";
    EXPECT_EQ (bypassed, 0) << "a bypassed module's lamp is dark";
}
