/*
 * Sets up what the shell's GUI tests share: the singletons in start-up order, a dialog service
 * that answers from fields, and hooks the test controls. A test sets the answers in the dialogs
 * member, triggers something in the shell and then reads the recorded questions. SetUp creates no
 * GUI manager: a test first writes view settings with storeView if it needs them, then calls
 * startGui. TearDown releases the managers while the hooks and dialogs are still in place, and
 * only then clears those.
 */
#pragma once

#include "common/app/CPKPreferences.h"
#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKCommandManager.h"
#include "common/gui/CPKDialogService.h"
#include "common/gui/CPKGuiManager.h"
#include "common/panes/shell/CPKMainPane.h"
#include "common/panes/shell/CPKShellPanes.h"
#include "marlow_juce/common/CMBXResource.h"
#include "marlow_juce/common/CPKGuidManager.h"
#include "tests/support/IgnoreXErrors.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>
#include <vector>

// Answers every question the shell asks and records what it was asked.
struct RecordingDialogs : CPKDialogService
{
    struct Shown
    {
        juce::MessageBoxIconType icon;
        juce::String title, message;
    };
    // The lists here grow in call order and are not emptied by this class, so a test that counts
    // per step has to clear them itself.
    std::vector<Shown> messages;
    std::vector<juce::String> urls;
    std::vector<juce::File> documents;
    std::vector<juce::String> openPatterns, savePatterns, chooserTitles;
    std::vector<FileRequest> requests;
    std::vector<juce::File> openStartFolders;
    // The toolkit's own chooser opens, for the test to work it on the screen.
    bool realFileChooser = false;
    // Left unset they are empty files, which is what JUCE's own chooser yields when nothing was
    // picked.
    juce::File openAnswer, saveAnswer;
    OpenResult documentAnswer = OpenResult::opened;
    bool browserAnswer = true;
    bool okCancelAnswer = false;
    int okCancelQuestions = 0;
    std::vector<juce::String> questions;

    void showMessage (juce::MessageBoxIconType icon, const juce::String& t, const juce::String& m, const juce::String&) override
    {
        messages.push_back ({ icon, t, m });
    }
    bool askOkCancel (juce::MessageBoxIconType, const juce::String&, const juce::String& m, const juce::String&,
                      const juce::String&) override
    {
        ++okCancelQuestions;
        questions.push_back (m);
        return okCancelAnswer;
    }
    juce::File chooseFileToOpen (const juce::File& startFolder, const juce::String& patterns, const juce::String& title) override
    {
        openStartFolders.push_back (startFolder);
        openPatterns.push_back (patterns);
        chooserTitles.push_back (title);
        // Checked after the recording, so a real chooser leaves the same entries. The qualified
        // call goes to the base class and so does not come back to this override. Saving has no
        // such branch and always returns saveAnswer.
        if (realFileChooser)
            return CPKDialogService::chooseFileToOpen (startFolder, patterns, title);
        return openAnswer;
    }
    juce::File chooseFileToSave (const juce::File&, const juce::String& patterns, const juce::String& title) override
    {
        savePatterns.push_back (patterns);
        chooserTitles.push_back (title);
        return saveAnswer;
    }
    juce::File chooseFile (const FileRequest& request) override
    {
        // The request is then passed on to one of the two methods above, so a single save request
        // leaves an entry in requests, in savePatterns and in chooserTitles.
        requests.push_back (request);
        return request.save ? chooseFileToSave (request.startFolder, request.patterns, request.title)
                            : chooseFileToOpen (request.startFolder, request.patterns, request.title);
    }
    bool openUrl (const juce::String& url, std::function<void()> onNoBrowser) override
    {
        urls.push_back (url);
        // As the desktop's opener does without a browser: started, then ended with a failure.
        if (! browserAnswer && onNoBrowser)
            onNoBrowser();
        // True even when browserAnswer is false: the failure is reported through the callback
        // alone, which has already run by the time this returns.
        return true;
    }
    OpenResult openDocument (const juce::File& f, const juce::String&, std::function<void()>) override
    {
        documents.push_back (f);
        return documentAnswer;
    }
};

// The singletons start-up creates before the shell, over the test's own settings (never saved),
// with the dialogs answered by the test and no main window unless the test says so.
struct GuiShellFixture : ::testing::Test
{
    // Declared first and so destroyed last: JUCE outlives the dialogs member and everything
    // TearDown releases.
    juce::ScopedJuceInitialiser_GUI gui;
    RecordingDialogs dialogs;
    bool mainWindowExists = false;

    void SetUp() override
    {
        ignoreXErrorsAsTheProgramDoes();
        CMBXResource::getInstance();
        auto* prefs = CPKPreferences::getInstance();
        // Comes before the load and before the other singletons are made, so nothing they set is
        // written out.
        prefs->setSavingEnabled (false);
        prefs->load();
        CPKGuidManager::getInstance();
        CPKEffectManager::getInstance();
        CPKDialogService::install (&dialogs);
        // Reads the member at each call, so a test can flip mainWindowExists between two ticks. It
        // holds this fixture's address, which is why TearDown has to empty the hooks.
        CPKGuiManager::hooks().hasMainWindow = [this] { return mainWindowExists; };
        installFloatingWindowPanes (CPKGuiManager::hooks());
        // With 2 the main pane raises no animations warning; 0 or 3 would raise it while the
        // warning is switched on.
        CPKMainPane::hooks().visualEffectsSetting = [] { return 2; };
    }
    void TearDown() override
    {
        CPKCommandManager::releaseInstance();
        CPKGuiManager::releaseInstance();
        CPKGuiManager::hooks() = {};
        CPKCommandManager::hooks() = {};
        CPKMainPane::hooks() = {};
        // The dialogs member dies with the fixture, so its address must not stay installed for the
        // next test.
        CPKDialogService::install (nullptr);
        CPKEffectManager::releaseInstance();
        CPKGuidManager::releaseInstance();
        CPKPreferences::releaseInstance();
        CMBXResource::releaseInstance();
    }

    static CPKGuiManager* startGui()
    {
        auto* g = CPKGuiManager::getInstance();
        // Otherwise the manager's own ticks could run inside pump() and upset tests that count
        // them.
        g->stopTicking();
        return g;
    }

    // The View section as a stored settings file would hold it.
    static void storeView (std::initializer_list<std::pair<const char*, const char*>> attributes)
    {
        // To be called before startGui, since the manager reads the section when it is made. The
        // old attributes go first, so one that is not listed counts as missing and does not keep
        // an earlier value.
        auto* view = CPKPreferences::instance()->getSectionElement ("View", true);
        view->removeAllAttributes();
        for (auto& [name, value] : attributes)
            view->setAttribute (name, value);
    }

    // Runs the message loop for a moment so that posted messages arrive.
    static void pump (int ms = 30) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }
};
