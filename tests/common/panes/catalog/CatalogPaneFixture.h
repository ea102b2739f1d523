/*
 * Gives catalog tests a running GUI over the real singletons, with helpers that act as a user
 * would. SetUp creates the managers, buildMainPane adds the pane tree over them, and show opens
 * one catalog in it. The helpers that change something pump the message loop afterwards, so a test
 * can read engine and pane right away.
 */
#pragma once

#include "tests/common/gui/GuiShellFixture.h"

#include "common/audio/CPKAudioProcessor.h"
#include "common/engine/CPKEffectManager.h"
#include "common/panes/shell/CPKMainPane.h"
#include "common/panes/catalog/CPKCatalogCell.h"
#include "common/panes/catalog/CPKCatalogPanes.h"
#include "common/player/CPKAudioPlayerManager.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKImageManager.h"

#include <memory>

// The eight catalogs in a real main pane over the real engine, image and font managers, with the GUI
// manager's tick driven by hand.
struct CatalogPanes : GuiShellFixture
{
    static constexpr int kinds = 8;
    CPKGuiManager* gui = nullptr;
    CPKEffectManager* engine = nullptr;
    // Null until buildMainPane; catalog and show dereference it.
    std::unique_ptr<CPKMainPane> main;

    void SetUp() override
    {
        GuiShellFixture::SetUp();
        gui = startGui();
        CPKFontManager::getInstance();
        CPKImageManager::getInstance();
        CPKAudioProcessor::getInstance();
        CPKAudioPlayerManager::getInstance();
        CPKCommandManager::getInstance();
        engine = CPKEffectManager::instance();
    }
    void TearDown() override
    {
        // The panes go first, while the managers still exist; these are then released in the
        // reverse of the order SetUp made them in.
        main.reset();
        CPKCommandManager::releaseInstance();
        CPKAudioPlayerManager::releaseInstance();
        CPKAudioProcessor::releaseInstance();
        CPKImageManager::releaseInstance();
        CPKFontManager::releaseInstance();
        GuiShellFixture::TearDown();
    }

    CPKMainPane& buildMainPane()
    {
        main = std::make_unique<CPKMainPane>();
        pump();
        return *main;
    }
    CPKCatalogBasePane& catalog (int kind) const { return *dynamic_cast<CPKCatalogBasePane*> (main->getCatalogPane (kind)); }
    CPKCatalogBasePane& show (int kind)
    {
        main->showCatalogPane (kind);
        pump();
        return catalog (kind);
    }
    // A press on the cell as the mouse gives it.
    static void press (CPKCatalogBasePane& pane, int row, int column)
    {
        pane.cellClicked (pane.getCell (row, column), row, column);
        pump();
    }
    static void click (juce::Button& b)
    {
        // triggerClick only posts the click, so it takes effect in the pump.
        b.triggerClick();
        pump();
    }
    // A position is a place in the catalog and differs from the engine's model index, so the two
    // need converting.
    int currentPosition (int module) const { return engine->modelToCatalogIndex (module, engine->getCurrentModel (module)); }
    // Takes the module first, while the engine's call takes the model first.
    void selectModel (int module, int model)
    {
        engine->selectModel (model, module, true, true, false, true, true);
        pump();
    }
    // The models each catalog kind lists, as the engine counts them.
    static int modelCountOf (int kind) { return kind == 4 ? 20 : CPKEffectManager::getModelCountOf (CPKCatalogBasePane::getModulesForKind (kind)[0]); }
};
