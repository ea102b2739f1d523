/*
 * Gives each test a fresh home directory holding a generated library that is already loaded. SetUp
 * points PLEKTRA_HOME at that directory before it starts the GUI and creates the library manager,
 * then has a Python script write the library file at the path the manager reports, and only then
 * initialises the manager. Tests reach the generated folders and lists through the fixed IDs and
 * node(). TearDown releases the managers before the base fixture shuts down.
 */
#pragma once

#include "common/app/CPKPreferences.h"
#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKCommandManager.h"
#include "common/gui/CPKDialogService.h"
#include "common/gui/CPKGuiManager.h"
#include "common/library/CPKItemData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/library/CPKListData.h"
#include "common/online/CPKSearchManager.h"
#include "marlow_juce/common/CMBXResource.h"
#include "marlow_juce/common/CPKGuidManager.h"
#include "tests/common/gui/GuiShellFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The GUI singletons over the test's own settings, and a library manager started from a library
// file that python (lxml) wrote: All Music with generated songs, and the folder "Generated" in My
// Library whose lists (half of them in the sub-folder "Deeper") share songs.
struct LibraryBrowserFixture : GuiShellFixture
{
    static constexpr const char* generatedFolder = "9e000000000000000000000000000001";
    static constexpr const char* deeperFolder = "9e000000000000000000000000000002";
    // Pads the hex index so that the ID has 32 digits: listId (5) is "9e1", 28 zeros and "5".
    static juce::String listId (int k) { return "9e1" + juce::String::toHexString (k).paddedLeft ('0', 29); }

    juce::File home, libraryFile;
    CPKLibraryManager* library = nullptr;

    int songs() const { return 200; }
    int lists() const { return 6; }

    void SetUp() override
    {
        GuiShellFixture::SetUp();
        home = juce::File (juce::String (plektra::test::freshDir ("librarypane").string()));
        setenv ("PLEKTRA_HOME", home.getFullPathName().toRawUTF8(), 1);
        CPKSearchManager::getInstance();
        startGui();
        CPKCommandManager::getInstance();
        library = CPKLibraryManager::getInstance();
        libraryFile = library->getLibraryFilePath (false);
        libraryFile.getParentDirectory().createDirectory();
        const auto made = runPython ({ script ("make_library.py"), PLEKTRA_LIBRARY_TEMPLATE, libraryFile.getFullPathName(),
                                       juce::String (songs()), juce::String (lists()), "7" });
        // A fatal failure here leaves only this SetUp: a derived SetUp that called it carries on,
        // and TearDown still runs.
        ASSERT_EQ (made.exitCode, 0) << made.output;
        ASSERT_EQ (library->initialise(), CPKLibraryManager::loadedNormally);
    }

    void TearDown() override
    {
        // Messages still queued are handled while the managers they may refer to exist.
        pump();
        CPKLibraryManager::releaseInstance();
        CPKSearchManager::releaseInstance();
        GuiShellFixture::TearDown();
    }

    struct Run
    {
        // Stays -1 when the process cannot start, so a check for 0 fails and prints the output.
        int exitCode = -1;
        juce::String output;
    };

    static juce::String script (const char* name) { return juce::String (PLEKTRA_LIBRARY_SCRIPTS) + "/" + name; }

    // An oracle run: fails the test (never skips) when the tool is not there.
    static Run runTool (const juce::StringArray& command)
    {
        juce::ChildProcess child;
        Run run;
        if (! child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        {
            run.output = "cannot start " + command[0];
            return run;
        }
        // Reads until the output ends before waiting, as a child blocked on a full pipe would
        // never exit.
        run.output = child.readAllProcessOutput();
        child.waitForProcessToFinish (60000);
        run.exitCode = (int) child.getExitCode();
        return run;
    }

    static Run runPython (juce::StringArray arguments)
    {
        arguments.insert (0, "/usr/bin/python3");
        return runTool (arguments);
    }


    CPKLibData* node (const juce::String& id) { return library->findNode (juce::Uuid (id), nullptr, true); }
};
