// Opening the preferences window: the window, its tab host and all seven pages built, laid out and
// shown, then closed again; what the user waits for between Ctrl+, and the window. Needs a display
// (run under Xvfb).
#include "common/app/CPKPreferences.h"
#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKCommandManager.h"
#include "common/gui/CPKGuiManager.h"
#include "common/import/CPKAutoloadManager.h"
#include "common/import/CPKSnapshotManager.h"
#include "common/panes/prefs/CPKPreferencesWindow.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKImageManager.h"
#include "marlow_juce/common/CMBXResource.h"
#include "marlow_juce/common/CPKGuidManager.h"

#include <benchmark/benchmark.h>

#include "bench/common/gui/GuiBenchXErrors.h"

static void BM_OpenPreferencesWindow (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Desktop::getInstance();
    guibench::letXErrorsPass();
    CMBXResource::getInstance();
    auto* prefs = CPKPreferences::getInstance();
    prefs->setSavingEnabled (false);
    prefs->load();
    CPKGuidManager::getInstance();
    CPKEffectManager::getInstance();
    CPKImageManager::getInstance();
    CPKFontManager::getInstance();
    CPKAutoloadManager::getInstance();
    CPKSnapshotManager::getInstance();
    CPKGuiManager::getInstance()->stopTicking();
    CPKCommandManager::getInstance();
    for (auto _ : state)
    {
        CPKPreferencesWindow window;
        window.setVisible (true);
        benchmark::DoNotOptimize (window.getPane()->getContentHeight());
    }
    CPKCommandManager::releaseInstance();
    CPKGuiManager::releaseInstance();
    CPKSnapshotManager::releaseInstance();
    CPKAutoloadManager::releaseInstance();
    CPKFontManager::releaseInstance();
    CPKImageManager::releaseInstance();
    CPKEffectManager::releaseInstance();
    CPKGuidManager::releaseInstance();
    CPKPreferences::releaseInstance();
    CMBXResource::releaseInstance();
}
BENCHMARK (BM_OpenPreferencesWindow)->Unit (benchmark::kMillisecond)->Iterations (20);
