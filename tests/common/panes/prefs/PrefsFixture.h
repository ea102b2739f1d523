/*
 * Supplies what the preferences tests share: a started GUI with the singletons the pages need,
 * helpers to read settings, click and save pictures, and an account validator answered by the
 * test. Setup builds on the shell fixture and teardown undoes it in reverse. Clicks and validator
 * answers travel through the message queue, so they take effect once messages are pumped.
 */
#pragma once

#include "tests/common/gui/GuiShellFixture.h"

#include "common/import/CPKAutoloadManager.h"
#include "common/import/CPKSnapshotManager.h"
#include "common/online/CPKAccountValidator.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKImageManager.h"

#include <atomic>

// An account validator the test answers itself: validate() only records the call; answer() delivers
// the status on the message thread as the program's validator does.
struct ScriptedValidator : CAccountValidator
{
    CMBXCriticalSection lock;
    std::atomic<int> status { statusUnauthorised };
    juce::String name;
    // Holds one callback; a second validate() before answer() replaces the first.
    std::function<void (int)> pending;
    int validateCalls = 0, revalidateCalls = 0;

    CMBXCriticalSection& getLock() override { return lock; }
    bool isValid() const override { return status.load() == statusValid; }
    void validate (const juce::String& user, const juce::String&, std::function<void (int)> done) override
    {
        ++validateCalls;
        name = user;
        pending = std::move (done);
    }
    juce::String getUserName() const override { return name; }
    void revalidate() override { ++revalidateCalls; }

    // Posts the answer, as from the worker thread.
    void answer (int s)
    {
        // Set before the message is posted, so isValid() already agrees with the status when the
        // callback runs.
        status = s;
        auto done = std::move (pending);
        juce::MessageManager::callAsync ([done, s] {
            // Empty if answer() came without a validate() before it.
            if (done)
                done (s);
        });
    }
    // Calls the listeners on another thread and waits for it, so a listener that blocks on the
    // calling thread would deadlock.
    void notifyFromWorker()
    {
        std::thread ([this] { callListeners ([this] (CAccountValidatorListener& l) { l.accountValidationChanged (this); }); }).join();
    }
};

// The shell's singletons with the fonts and pictures the pages draw with, and the managers whose
// settings the pages show.
struct PrefsFixture : GuiShellFixture
{
    CPKGuiManager* guiManager = nullptr;

    void SetUp() override
    {
        GuiShellFixture::SetUp();
        CPKImageManager::getInstance();
        CPKFontManager::getInstance();
        CPKAutoloadManager::getInstance();
        CPKSnapshotManager::getInstance();
        guiManager = startGui();
        CPKCommandManager::getInstance();
    }
    void TearDown() override
    {
        CPKSnapshotManager::releaseInstance();
        CPKAutoloadManager::releaseInstance();
        CPKFontManager::releaseInstance();
        CPKImageManager::releaseInstance();
        GuiShellFixture::TearDown();
    }

    static CPKPreferences& prefs() { return *CPKPreferences::instance(); }
    // The default text tells a key that was never stored from one stored as empty.
    static juce::String stored (const char* section, const char* group, const char* key)
    {
        return prefs().getStringValue (section, group, key, "<missing>");
    }
    static void click (juce::Component* c)
    {
        ASSERT_NE (c, nullptr);
        auto* b = dynamic_cast<juce::Button*> (c);
        ASSERT_NE (b, nullptr);
        // triggerClick() posts the click, hence the pump. A failed assertion above leaves this
        // helper, not the calling test.
        b->triggerClick();
        pump (10);
    }
    static juce::File artefactFolder()
    {
        auto dir = juce::File::getCurrentWorkingDirectory().getChildFile ("prefs_pane_artefacts");
        dir.createDirectory();
        return dir;
    }
    static void savePng (const juce::Image& image, const juce::String& name)
    {
        auto file = artefactFolder().getChildFile (name);
        // JUCE's file stream appends to an existing file, so an old picture must go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
};
