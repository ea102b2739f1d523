/*
 * Brings up the managers and the engine that the effect panes read, and offers helpers that change
 * the engine or click a button and then pump, so that the panes have caught up when the helper
 * returns. The main pane is built only on request, because some tests make a section or a window
 * of their own. Teardown drops the pane first and then releases the managers in the reverse of
 * their creation.
 */
#pragma once

#include "tests/common/gui/GuiShellFixture.h"

#include "common/audio/CPKAudioProcessor.h"
#include "common/engine/CPKTunerManager.h"
#include "common/panes/shell/CPKMainPane.h"
#include "common/panes/shell/CPKMainWindow.h"
#include "common/panes/effect/CPKFXBodyPane.h"
#include "common/panes/effect/CPKFXPane.h"
#include "common/player/CPKAudioPlayerManager.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKImageManager.h"

#include <memory>

// The effect section in a real main pane, over the real engine, tuner manager, image and font
// managers, with the GUI manager's tick driven by hand.
struct EffectPanes : GuiShellFixture
{
    // Borrowed from singletons and valid only between SetUp and TearDown.
    CPKGuiManager* gui = nullptr;
    CPKEffectManager* engine = nullptr;
    CPKTunerManager* tuner = nullptr;
    // Owned here and null until buildMainPane runs.
    std::unique_ptr<CPKMainPane> main;

    void SetUp() override
    {
        GuiShellFixture::SetUp();
        gui = startGui();
        // These calls are made for their effect: each creates its singleton, so that it exists
        // before a pane is built.
        CPKFontManager::getInstance();
        CPKImageManager::getInstance();
        CPKAudioProcessor::getInstance();
        CPKAudioPlayerManager::getInstance();
        CPKCommandManager::getInstance();
        engine = CPKEffectManager::instance();
        tuner = CPKTunerManager::getInstance();
    }
    void TearDown() override
    {
        // The panes listen to the engine and use the managers' pictures and fonts, so they have to
        // go before any manager does.
        main.reset();
        CPKTunerManager::releaseInstance();
        CPKCommandManager::releaseInstance();
        CPKAudioPlayerManager::releaseInstance();
        CPKAudioProcessor::releaseInstance();
        CPKImageManager::releaseInstance();
        CPKFontManager::releaseInstance();
        GuiShellFixture::TearDown();
    }

    void buildMainPane()
    {
        main = std::make_unique<CPKMainPane>();
        pump();
    }
    // Needs buildMainPane first, as it dereferences main without a check.
    CPKFXBodyPane& body() const { return *main->getFxPane()->getBodyPane(); }

    void select (int module)
    {
        engine->setSelectedModule (module, false);
        pump();
    }
    void selectModel (int module, int model)
    {
        // The engine takes the model before the module, the reverse of this helper's own order.
        engine->selectModel (model, module, true, true, false, true, true);
        pump();
    }
    // A click as the mouse gives it, delivered.
    static void click (juce::Button& b)
    {
        // triggerClick posts the click, so the button's action runs in the pump below and not
        // here.
        b.triggerClick();
        pump();
    }
};
