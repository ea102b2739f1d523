#include "common/app/CPKPreferences.h"
#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKGuiManager.h"
#include "marlow_juce/common/CMBXResource.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// The singletons start-up creates before the GUI manager, over the test's own settings folder.
struct CPKGuiManagerWithEngine : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;

    void SetUp() override
    {
        CMBXResource::getInstance();
        auto* prefs = CPKPreferences::getInstance();
        prefs->setSavingEnabled (false);
        prefs->load();
        CPKEffectManager::getInstance();
    }
    void TearDown() override
    {
        CPKGuiManager::releaseInstance();
        CPKEffectManager::releaseInstance();
        CPKPreferences::releaseInstance();
        CMBXResource::releaseInstance();
    }
    static void storeViewValue (const char* text)
    {
        CPKPreferences::instance()->getSectionElement ("View", true)->setAttribute ("AlwaysAmpEditPanelShown", text);
    }
    static bool ampAndCabinetSelectable()
    {
        auto* engine = CPKEffectManager::instance();
        const bool amp = engine->isModuleSelectable (3);
        EXPECT_EQ (engine->isModuleSelectable (4), amp);
        return amp;
    }
};

struct PanelListener : CPKGuiManagerListener
{
    int changes = 0;
    void ampEditPanelShownChanged (CPKGuiManager*) override { ++changes; }
};
} // namespace

TEST_F (CPKGuiManagerWithEngine, EngineFollowsTheAmpEditPanelSettingAtStart)
{
    // With both racks shown, Amp and Cabinet are reached through their own rack, not selected.
    struct Case
    {
        const char* stored;
        bool shown;
    };
    for (const auto& c : { Case { "1", true }, Case { "0", false }, Case { "true", true }, Case { "false", false } })
    {
        SCOPED_TRACE (c.stored);
        CPKEffectManager::instance()->setAlwaysAmpEditPanelShown (! c.shown); // whatever the engine had
        storeViewValue (c.stored);
        CPKGuiManager::getInstance();
        EXPECT_EQ (CPKGuiManager::instance()->isAlwaysAmpEditPanelShown(), c.shown);
        EXPECT_EQ (ampAndCabinetSelectable(), ! c.shown);
        CPKGuiManager::releaseInstance();
    }
}

TEST_F (CPKGuiManagerWithEngine, EngineFollowsEveryToggleAndTheSettingIsSavedAsDigit)
{
    storeViewValue ("1");
    auto* gui = CPKGuiManager::getInstance();
    PanelListener listener;
    gui->addListener (&listener);
    EXPECT_FALSE (ampAndCabinetSelectable());

    gui->toggleAlwaysAmpEditPanelShown();
    EXPECT_FALSE (gui->isAlwaysAmpEditPanelShown());
    EXPECT_TRUE (ampAndCabinetSelectable());
    EXPECT_EQ (listener.changes, 1);

    gui->saveViewSettings();
    EXPECT_EQ (CPKPreferences::instance()->getSectionElement ("View", false)->getStringAttribute ("AlwaysAmpEditPanelShown"), "0");

    gui->toggleAlwaysAmpEditPanelShown();
    EXPECT_TRUE (gui->isAlwaysAmpEditPanelShown());
    EXPECT_FALSE (ampAndCabinetSelectable());
    EXPECT_EQ (listener.changes, 2);
    gui->removeListener (&listener);

    // The next start reads back what was saved.
    gui->toggleAlwaysAmpEditPanelShown();
    gui->saveViewSettings();
    CPKGuiManager::releaseInstance();
    CPKEffectManager::instance()->setAlwaysAmpEditPanelShown (true);
    CPKGuiManager::getInstance();
    EXPECT_TRUE (ampAndCabinetSelectable());
}
