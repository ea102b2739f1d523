/*
 * Starts the real program as a child process in a home directory made for the test, ends it with
 * SIGTERM and judges it by the files it leaves: Startup.log, Preferences.xml and Libraries.xml.
 * The tests go through runOnce, planting or changing files before it and reading them back after
 * it. The log markers have two uses, since runOnce waits for them to know that start-up is
 * complete and the tests then compare or count them.
 */
#include "platform/SingleInstance.h"
#include "tests/support/TestSupport.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <unistd.h>

extern char** environ;

namespace
{
// The order matters. runOnce takes the last entry as the sign of a complete start and the third
// from the end as the one written while warnings are shown, so an entry added or moved near the
// end changes what it waits for.
const char* const kStartupLines[] = {
    "Plektra1.52.4",
    "E2BA713C-7DB9-4506-9A01-D5DE8EF30A1C", "0B9589C1-C8E8-4870-B0C8-E73DF194C161", "1DAE75A4-F09D-4bf4-B3EB-9B5F24A2E648",
    "9877937A-82E7-44ff-ACB5-1517980B1D58", "5430B458-20F1-41f5-8AE5-F01DB1948591", "ED1D9D28-AB7E-4fd6-B94C-B1F1EE7A164E",
    "B394A43F-44BC-4e43-BFDE-DCD7B27F9E95", "EF41A901-4BCD-4174-BD20-E96ABA1C42F1", "415BBEC5-FAEE-4dc6-9FFF-AF9AC651A59F",
    "0C07959E-BF00-4e6f-85D6-CE983D65ECF2", "83931088-4334-49ed-9A1C-A6353BA84E4C", "AA4AB304-3179-4963-84ED-3F90D6FA3E3B",
    "BAD1061C-F472-4794-B795-5DF4A6458B38", "E8B9D002-EA80-4e58-9EBF-67A5408EFDC8", "61CA500B-203F-443b-8BBF-20FB021DD884",
    "D815498F-598E-4d0b-8AA6-047E40E5DC1E", "10239A6E-AE3C-4598-9041-9B5C32C86474", "205728F5-0031-44a0-9A76-3CD1D1A659DC",
    "3CAD2AF2-45FA-4e43-8AE3-1B38E9D408C9", "3D1C7E63-1C4F-48cb-BCF5-F40416461072", "95C361BE-3610-416d-B5F6-72BCC2F282D1",
    "F3F4DDE8-3BE8-4eed-A3BC-8AC51E68742A", "237EABA4-2E33-4eba-B6BD-B8EFF7E29652", "C3EA93B3-B0DA-4144-858D-C7A4960D3520",
    "D093DAF6-6FE7-438d-8FB0-AEA4D2AAEAE8", "9EA39656-1B3C-48b6-AA73-E0A45FD2F7F1", "A0E3EA4F-2D6F-41e8-8B9C-A9F3B401D59F",
    "6B02AEA3-63C3-4ba1-8538-369AC4A9DA34", "F4DFC117-AD53-40e4-B8EE-7D7C41CF7B10", "7B93C3FA-8100-433a-A578-00B926C2A069",
    "33DJOREQ-DJ34-EJ35-EJD2-83027208DJ28", "8JEO7EJ2-E8G3-1E31-ADL3-9DJE8DHJ9DJE", "3E998613-A548-4173-A44D-A729548338B8",
    "14513413-EJE3-4802-S480-EU83H1JO9401", "14AC374E-B3BD-43b7-90A8-3F7DF4545036", "5DF4A705-802B-4f50-AE79-581704610452",
    "4C6E9444-5E2B-4d88-9FB6-67D4AA511141", "5DAE696E-40DF-4038-85E2-6C237B7DF5CB", "1CF3FAF0-5832-432c-B7CE-89B0092D983D",
    "967D9C59-DB0F-47b4-8A9A-E7FE60DA40B5", "908D50B7-3439-4199-9E41-59FD1994B12D",
};
// The second entry closes a run: the device's release steps must come before it, and the rerun
// test expects it as the last line of the first run.
const char* const kShutdownLines[] = { "5F967FFA-2606-420c-8C4E-D01861916E46", "E588CB43-F387-4fa9-9887-810CE4402E2A" };

// Sections that must be children of the Preferences root after a run. Only their presence is
// checked, so other sections may stand beside them.
const char* const kTemplateSections[] = { "Calibration", "Recording", "Metronome", "Player", "View", "Window",
                                          "Sieve", "SieveHelper", "Interlocking", "BasicOperation", "Autoload", "Start",
                                          "LibraryTreeViewState", "GetInfo", "CatalogType", "Pedal", "TabSearch" };

// Must match the place where the program puts its files below the directory given in PLEKTRA_HOME;
// the tests both plant and read files here.
std::filesystem::path dataDir (const std::filesystem::path& home) { return home / "config" / "ALDOR" / "Plektra"; }

// The audio device writes its own release steps into the same log while shutdown releases it.
const char* const kDeviceReleaseLines[] = { "if (s_hDevNotify != NULL) {",
                                            "::UnregisterDeviceNotification(s_hDevNotify);",
                                            "if (s_hWindow != NULL)",
                                            "PostMessageA(s_hWindow, WM_QUIT, 0L, 0L);",
                                            "stopThread(-1)",
                                            "PKAudioQSRDestroy(m_pQSR);",
                                            "m_pQSR = NULL;",
                                            "DestroyBuffers(-1)" };

// Reads the file anew on each call, so it can be polled while the program is writing. A log that
// does not exist yet loads as an empty string and gives an empty array. Blank lines are dropped,
// so sizes and indexes count only lines with text.
juce::StringArray allLogLines (const std::filesystem::path& home)
{
    juce::StringArray lines;
    lines.addLines (juce::File (dataDir (home).string()).getChildFile ("Startup.log").loadFileAsString());
    lines.removeEmptyStrings();
    return lines;
}

// The application's own markers: the log without the device's release steps.
juce::StringArray logLines (const std::filesystem::path& home)
{
    auto lines = allLogLines (home);
    // removeString takes out every occurrence, so the release steps of all runs in the log
    // disappear, not just those of the latest one.
    for (auto* l : kDeviceReleaseLines)
        lines.removeString (l);
    return lines;
}

// One run of the real program in `home`: started, waited for until its start-up is complete, then
// ended with SIGTERM as a desktop session would. Returns the exit status.
int runOnce (const std::filesystem::path& home)
{
    // These are set in the test process and reach the child through environ, so they must come
    // before posix_spawn. The last argument overwrites the values left by an earlier run.
    setenv ("PLEKTRA_HOME", home.c_str(), 1);
    // The device daemon the program starts serves this run alone.
    setenv ("PLEKTRA_DEVICE_SOCKET", (home / "plekdrv.sock").c_str(), 1);
    // The log grows from run to run. Counting first lets the wait below tell this run's lines from
    // those already there.
    const int linesBefore = logLines (home).size();
    // posix_spawn wants an argument array of non-const pointers, ended by a null pointer, but does
    // not write to the strings.
    char* argv[] = { const_cast<char*> (PLEKTRA_APP_PATH), nullptr };
    pid_t pid = 0;
    // posix_spawn returns an error number rather than setting errno. The -1 given back here cannot
    // be confused with an exit status, which is 0 to 255, or with 128 plus a signal number.
    if (posix_spawn (&pid, PLEKTRA_APP_PATH, nullptr, nullptr, argv, environ) != 0)
        return -1;

    int status = 0;
    bool exited = false;
    // A start that reports a replaced library waits in its alert box for the user (the log's last
    // line then says the warnings are being shown, and the box is a second window of the program):
    // a desktop session ends it there as well.
    const juce::String warnings = kStartupLines[std::size (kStartupLines) - 3];
    // xdotool prints one window id per line, so a single window gives one entry and false, and the
    // program's window together with the box gives two and true. It is asked only after the log
    // has reached the warnings line, which saves starting xdotool at every poll.
    auto warningShown = [pid] {
        std::string out;
        plektra::test::runProgram ({ "xdotool", "search", "--all", "--pid", std::to_string (pid), "--onlyvisible", "--name", "^Plektra$" }, &out);
        return juce::StringArray::fromLines (juce::String (out).trim()).size() >= 2;
    };
    // The result is not looked at: whether start-up completed or the time ran out, a program still
    // running is ended below, and the log checks in the tests show how far it came.
    plektra::test::waitUntil (
        [&] {
            const auto lines = logLines (home);
            // Having more lines than before also means the array is not empty, so the index size -
            // 1 is valid.
            if (lines.size() > linesBefore
                && (lines[lines.size() - 1] == kStartupLines[std::size (kStartupLines) - 1] || (lines[lines.size() - 1] == warnings && warningShown())))
                return true;
            // With WNOHANG, waitpid returns 0 while the child runs and its pid once it has ended.
            // That call also reaps the child, so exited has to be remembered: afterwards the pid
            // may belong to another process and must not be signalled or waited for again.
            exited = waitpid (pid, &status, WNOHANG) == pid;
            return exited;
        },
        2 * plektra::test::waitSeconds);
    // Skipped when the program ended by itself during the wait; status then already holds its
    // result.
    if (! exited)
    {
        kill (pid, SIGTERM);
        exited = plektra::test::waitUntil ([&] { return waitpid (pid, &status, WNOHANG) == pid; });
    }
    if (! exited)
    {
        // SIGKILL cannot be caught, so the blocking waitpid comes back and leaves no zombie. The
        // status is dropped and -1 returned, which makes a shutdown that hangs fail the tests'
        // check for 0.
        kill (pid, SIGKILL);
        waitpid (pid, &status, 0);
        return -1;
    }
    // A program that handles SIGTERM and exits normally gives its own code, such as 0. One that is
    // killed by it gives 128 + 15 = 143, so a result of 0 also shows that the signal was handled.
    return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
}

// Gives null when the file is missing or cannot be parsed, so callers assert on the result before
// using it.
std::unique_ptr<juce::XmlElement> loadPreferences (const std::filesystem::path& home)
{
    return juce::XmlDocument::parse (juce::File ((dataDir (home) / "Preferences.xml").string()));
}

// Fixture for tests that start the program. A skip in SetUp keeps the test body from running, so
// without a display these tests count as skipped, not failed.
class ProgramRun : public testing::Test
{
protected:
    void SetUp() override
    {
        if (getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs a display (scripts/test.sh runs the tests under Xvfb)";
    }
};
} // namespace

TEST_F (ProgramRun, StartAndQuitWriteEveryMarkerAndTheSettings)
{
    const auto home = plektra::test::freshDir ("run");
    ASSERT_EQ (runOnce (home), 0);

    // Compared as one whole array, so a marker that is missing, repeated, extra or out of order
    // fails the test.
    juce::StringArray expected;
    for (auto* l : kStartupLines)
        expected.add (l);
    for (auto* l : kShutdownLines)
        expected.add (l);
    EXPECT_EQ (logLines (home), expected);

    // The device's release steps come as one block, in order, before the last shutdown marker.
    const auto all = allLogLines (home);
    // indexOf gives -1 for a line that is not there, and the assertion stops the test before that
    // is used as a start index.
    const int first = all.indexOf (kDeviceReleaseLines[0]);
    ASSERT_GE (first, 0);
    // An index past the end of a StringArray yields an empty string, so a block cut short shows up
    // as a mismatch.
    for (int i = 0; i < (int) std::size (kDeviceReleaseLines); ++i)
        EXPECT_EQ (all[first + i], kDeviceReleaseLines[i]);
    EXPECT_LT (first, all.indexOf (kShutdownLines[1]));

    auto prefs = loadPreferences (home);
    ASSERT_NE (prefs, nullptr);
    for (auto* section : kTemplateSections)
        EXPECT_NE (prefs->getChildByName (section), nullptr) << section;
    EXPECT_EQ (prefs->getChildByName ("Version")->getStringAttribute ("Version"), "1.52.4");
    EXPECT_EQ (prefs->getChildByName ("Recording")->getChildByName ("Settings")->getIntAttribute ("Format"), 2);
    EXPECT_TRUE (std::filesystem::exists (dataDir (home) / "Libraries.xml"));
    EXPECT_FALSE (std::filesystem::exists (dataDir (home) / ".Libraries.xml"));
}

TEST_F (ProgramRun, ChangedValuesSurviveTheNextRunAndBothRunsAreLogged)
{
    const auto home = plektra::test::freshDir ("rerun");
    // The first run creates the file with the Player and Start sections that are changed below.
    ASSERT_EQ (runOnce (home), 0);

    const auto file = juce::File ((dataDir (home) / "Preferences.xml").string());
    auto prefs = loadPreferences (home);
    ASSERT_NE (prefs, nullptr);
    prefs->getChildByName ("Player")->getChildByName ("Settings")->setAttribute ("GlobalPitchChange", 1);
    prefs->getChildByName ("Start")->getChildByName ("Settings")->setAttribute ("AutoStart", 0);
    // Confirmation is not among kTemplateSections, so the test adds it, which also checks that a
    // section put in from outside is kept.
    prefs->createNewChildElement ("Confirmation")->createNewChildElement ("Settings")->setAttribute ("GuitarProgramOverwriteWarning", 0);
    ASSERT_TRUE (prefs->writeTo (file));

    ASSERT_EQ (runOnce (home), 0);
    auto back = loadPreferences (home);
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (back->getChildByName ("Player")->getChildByName ("Settings")->getIntAttribute ("GlobalPitchChange"), 1);
    EXPECT_EQ (back->getChildByName ("Start")->getChildByName ("Settings")->getIntAttribute ("AutoStart"), 0);
    // The default of 1 makes a lost attribute fail here instead of passing as 0.
    EXPECT_EQ (back->getChildByName ("Confirmation")->getChildByName ("Settings")->getIntAttribute ("GuitarProgramOverwriteWarning", 1), 0);
    for (auto* section : kTemplateSections)
        EXPECT_NE (back->getChildByName (section), nullptr) << section;

    const auto lines = logLines (home);
    const int perRun = (int) (std::size (kStartupLines) + std::size (kShutdownLines));
    ASSERT_EQ (lines.size(), 2 * perRun);
    EXPECT_EQ (lines[perRun], "Plektra1.52.4");
    EXPECT_EQ (lines[perRun - 1], kShutdownLines[1]);
}

TEST_F (ProgramRun, DamagedPreferencesAreKeptAsideAndTheProgramStillStarts)
{
    const auto home = plektra::test::freshDir ("damaged");
    std::filesystem::create_directories (dataDir (home));
    // The text stops inside a start tag, so it cannot be parsed.
    const juce::String damaged ("<Preferences><Player><Settings Loop=\"1\"");
    const auto file = juce::File ((dataDir (home) / "Preferences.xml").string());
    ASSERT_TRUE (file.replaceWithText (damaged));

    ASSERT_EQ (runOnce (home), 0);
    // The same number of markers as in an undisturbed run: the damage neither cuts the start short
    // nor adds lines.
    EXPECT_EQ (logLines (home).size(), (int) (std::size (kStartupLines) + std::size (kShutdownLines)));

    juce::Array<juce::File> kept;
    // The pattern leaves the end of the name open, and the search stays in this folder. Exactly
    // one copy may exist.
    juce::File (dataDir (home).string()).findChildFiles (kept, juce::File::findFiles, false, "Preferences.damaged-*");
    ASSERT_EQ (kept.size(), 1);
    EXPECT_EQ (kept[0].loadFileAsString(), damaged);
    auto fresh = loadPreferences (home);
    ASSERT_NE (fresh, nullptr);
    // The planted text holds only a Player section, so TabSearch can only have come from the
    // program.
    EXPECT_NE (fresh->getChildByName ("TabSearch"), nullptr);
}

TEST_F (ProgramRun, DeeplyNestedSettingsAndLibraryAreKeptAsideAndTheProgramStarts)
{
    // 200,000 levels crashed every start; 20,000 started but were written back as a huge file. A
    // replaced library is reported to the user at start, which the run waits out, so only the first
    // case takes the library along (the library manager's own tests cover it at other depths).
    for (const auto& [levels, withLibrary] : { std::pair { 200000, true }, std::pair { 20000, false } })
    {
        SCOPED_TRACE (levels);
        const auto home = plektra::test::freshDir ("nested");
        const auto folder = juce::File (dataDir (home).string());
        ASSERT_TRUE (folder.createDirectory());
        std::string prefs = "<Preferences>", library = "<Libraries>";
        // No element is closed, so the depth equals the number of levels. At 200,000 levels the
        // settings are 13 + 200,000 * 8 = 1,600,013 bytes long.
        for (int i = 0; i < levels; ++i)
        {
            prefs += "<Player>";
            library += "<Folder>";
        }
        ASSERT_TRUE (folder.getChildFile ("Preferences.xml").replaceWithData (prefs.data(), prefs.size()));
        if (withLibrary)
        {
            ASSERT_TRUE (folder.getChildFile ("Libraries.xml").replaceWithData (library.data(), library.size()));
        }

        ASSERT_EQ (runOnce (home), 0);
        EXPECT_EQ (logLines (home).size(), (int) (std::size (kStartupLines) + std::size (kShutdownLines)));

        // Pairs each name pattern with the size its copy must have. The library joins only when it
        // was planted, since otherwise there is nothing to be kept aside.
        std::vector<std::pair<const char*, size_t>> keptFiles { { "Preferences.damaged-*", prefs.size() } };
        if (withLibrary)
            keptFiles.push_back ({ "Libraries.damaged-*", library.size() });
        for (const auto& [pattern, size] : keptFiles)
        {
            SCOPED_TRACE (pattern);
            const auto kept = folder.findChildFiles (juce::File::findFiles, false, pattern);
            ASSERT_EQ (kept.size(), 1);
            EXPECT_EQ (kept[0].getSize(), static_cast<juce::int64> (size)); // kept as it was
        }
        // Both are written anew, at their ordinary size.
        EXPECT_LT (folder.getChildFile ("Preferences.xml").getSize(), 200000);
        EXPECT_LT (folder.getChildFile ("Libraries.xml").getSize(), 200000);
        EXPECT_NE (loadPreferences (home), nullptr);
    }
}

// Settings and library files as another program or a broken copy leaves them: a character
// reference cut off at the end (JUCE's parser read past its buffer on it), references to no
// character, a document that is no settings file. Each is kept aside as it was, the program starts,
// and both files are written anew in their own shape.
TEST_F (ProgramRun, SettingsAndLibraryThatAreNoWellFormedFilesOfOursAreKeptAsideAndWrittenAnew)
{
    // One row for each kind of damage, with both files planted in the same run. In the second row,
    // 0x110000 is one past the last Unicode code point, 0x10FFFF. In the third row the settings
    // are well formed and only their root element is foreign, so a successful parse is not enough
    // to accept a file.
    const struct
    {
        const char* what;
        std::string preferences, library;
    } cases[] = {
        { "reference cut off at the end", "<Preferences>&#x41", "<Root>A&#x" },
        { "references to no character", "<Preferences><UserInfo><Settings UserName=\"&#99999999999;\"/></UserInfo></Preferences>",
          "<Root><Libraries ID=\"&#x110000;155835e1e168c622b9897ddb1a5038c1\"/><Item Name=\"&#0;\"/></Root>" },
        { "another program's document", "<html><body>hello</body></html>", "<Root>A&#x41" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto home = plektra::test::freshDir ("notours");
        const auto folder = juce::File (dataDir (home).string());
        ASSERT_TRUE (folder.createDirectory());
        // Written as raw data, without any conversion of text or line ends, because the copy is
        // later compared byte for byte.
        ASSERT_TRUE (folder.getChildFile ("Preferences.xml").replaceWithData (c.preferences.data(), c.preferences.size()));
        ASSERT_TRUE (folder.getChildFile ("Libraries.xml").replaceWithData (c.library.data(), c.library.size()));

        ASSERT_EQ (runOnce (home), 0);
        EXPECT_EQ (logLines (home).size(), (int) (std::size (kStartupLines) + std::size (kShutdownLines)));
        for (const auto& [pattern, bytes] : { std::pair { "Preferences.damaged-*", c.preferences }, std::pair { "Libraries.damaged-*", c.library } })
        {
            SCOPED_TRACE (pattern);
            const auto kept = folder.findChildFiles (juce::File::findFiles, false, pattern);
            ASSERT_EQ (kept.size(), 1);
            // Loaded as raw data too. The planted texts are plain ASCII, so the way through
            // juce::String leaves them as they are.
            juce::MemoryBlock keptBytes;
            ASSERT_TRUE (kept[0].loadFileAsData (keptBytes));
            EXPECT_EQ (keptBytes.toString().toStdString(), bytes); // byte for byte
        }
        auto preferences = loadPreferences (home);
        ASSERT_NE (preferences, nullptr);
        // The html document would parse as well, so the root's name is checked, then a section
        // that none of the planted texts contains.
        EXPECT_EQ (preferences->getTagName(), "Preferences");
        EXPECT_NE (preferences->getChildByName ("TabSearch"), nullptr);
        EXPECT_FALSE (folder.getChildFile ("Preferences.xml").loadFileAsString().contains ("html"));
        auto library = juce::XmlDocument::parse (folder.getChildFile ("Libraries.xml"));
        ASSERT_NE (library, nullptr);
        ASSERT_NE (library->getChildByName ("Libraries"), nullptr);
        // The built-in tree, not one made up around an ID read wrongly.
        EXPECT_EQ (library->getChildByName ("Libraries")->getStringAttribute ("ID"), "155835e1e168c622b9897ddb1a5038c1");
    }
}

// 100,000 attributes on the root held the start for most of a minute and were written back at every
// quit. Unknown attributes, which may be a newer version's, are kept up to the first 1,000 of an
// element, and none longer than 64 kB; the known ones whatever they hold.
TEST_F (ProgramRun, UnknownAttributesOfTheSettingsAndTheLibraryAreKeptWithinBounds)
{
    const auto home = plektra::test::freshDir ("attributes");
    const auto folder = juce::File (dataDir (home).string());
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_EQ (runOnce (home), 0); // the program's own files first
    const juce::String longText = juce::String::repeatedString ("lyrics ", 12000); // 84 kB
    {
        auto preferences = loadPreferences (home);
        ASSERT_NE (preferences, nullptr);
        auto* user = preferences->getChildByName ("UserInfo");
        // The section may be absent from the program's own file, so it is added where needed; the
        // same goes for Settings below.
        if (user == nullptr)
            user = preferences->createNewChildElement ("UserInfo");
        auto* settings = user->getChildByName ("Settings");
        if (settings == nullptr)
            settings = user->createNewChildElement ("Settings");
        // The same text goes under a known name and an unknown one, so only the name can decide
        // which of the two survives.
        settings->setAttribute ("UserName", longText);
        settings->setAttribute ("NewerNotes", longText);
        ASSERT_TRUE (preferences->writeTo (folder.getChildFile ("Preferences.xml")));
    }
    juce::String itemId;
    {
        auto library = juce::XmlDocument::parse (folder.getChildFile ("Libraries.xml"));
        ASSERT_NE (library, nullptr);
        auto* libraries = library->getChildByName ("Libraries");
        ASSERT_NE (libraries, nullptr);
        juce::XmlElement* item = nullptr;
        // Depth-first search with a stack of its own, for an Item that has a Type. Finding one
        // ends both loops.
        std::vector<juce::XmlElement*> pending { libraries };
        while (item == nullptr && ! pending.empty())
        {
            auto* e = pending.back();
            pending.pop_back();
            for (auto* child : e->getChildIterator())
            {
                if (child->hasTagName ("Item") && child->hasAttribute ("Type"))
                {
                    item = child;
                    break;
                }
                pending.push_back (child);
            }
        }
        ASSERT_NE (item, nullptr);
        // The elements belong to library and are gone at the end of this block. The ID is what
        // finds the item again after the run.
        itemId = item->getStringAttribute ("ID");
        item->setAttribute ("Comment", longText);
        item->setAttribute ("NewerNotes", longText);
        ASSERT_TRUE (library->writeTo (folder.getChildFile ("Libraries.xml")));
    }
    // 100,000 attributes on each root, put into the text (JUCE's setAttribute would take minutes).
    std::string newerAttributes;
    // Each attribute begins with a space, so the text can follow directly on a tag name. The value
    // repeats the number, which lets the checks tell which ones were kept. All together they come
    // to about 1.9 MB.
    for (int i = 0; i < 100000; ++i)
        newerAttributes += " Newer" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";
    // Inserted right behind the first occurrence of the tag. In Libraries.xml that is the
    // Libraries element whose attributes are counted after the run.
    for (const auto& [name, tag] : { std::pair { "Preferences.xml", "<Preferences" }, std::pair { "Libraries.xml", "<Libraries" } })
    {
        const auto file = folder.getChildFile (name);
        auto text = file.loadFileAsString().toStdString();
        const auto at = text.find (tag);
        ASSERT_NE (at, std::string::npos) << name;
        text.insert (at + std::strlen (tag), newerAttributes);
        ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
    }
    ASSERT_EQ (runOnce (home), 0);
    {
        auto library = juce::XmlDocument::parse (folder.getChildFile ("Libraries.xml"));
        ASSERT_NE (library, nullptr);
        auto* libraries = library->getChildByName ("Libraries");
        ASSERT_NE (libraries, nullptr);
        int kept = 0;
        for (int i = 0; i < libraries->getNumAttributes(); ++i)
            kept += libraries->getAttributeName (i).startsWith ("Newer") ? 1 : 0;
        EXPECT_EQ (kept, 1000);
        // Searches by ID this time, so the item is found wherever it stands in the rewritten tree.
        const juce::XmlElement* item = nullptr;
        std::vector<const juce::XmlElement*> pending { libraries };
        while (item == nullptr && ! pending.empty())
        {
            const auto* e = pending.back();
            pending.pop_back();
            for (auto* child : e->getChildIterator())
                if (child->getStringAttribute ("ID") == itemId)
                    item = child;
                else
                    pending.push_back (child);
        }
        ASSERT_NE (item, nullptr);
        EXPECT_EQ (item->getStringAttribute ("Comment"), longText);
        EXPECT_FALSE (item->hasAttribute ("NewerNotes"));
        // No copy was set aside, so the excess was dropped from a file that was otherwise
        // accepted.
        EXPECT_TRUE (folder.findChildFiles (juce::File::findFiles, false, "Libraries.damaged-*").isEmpty());
    }
    auto preferences = loadPreferences (home);
    ASSERT_NE (preferences, nullptr);
    int newer = 0;
    for (int i = 0; i < preferences->getNumAttributes(); ++i)
        newer += preferences->getAttributeName (i).startsWith ("Newer") ? 1 : 0;
    EXPECT_EQ (newer, 1000);
    // Newer0 to Newer999 make up the first 1,000, so Newer999 is the last one kept and Newer1000
    // the first one dropped.
    EXPECT_EQ (preferences->getStringAttribute ("Newer999"), "999");
    EXPECT_FALSE (preferences->hasAttribute ("Newer1000"));
    // A missing UserInfo becomes a null pointer, which the assertion below reports, instead of a
    // crash.
    auto* settings = preferences->getChildByName ("UserInfo") != nullptr ? preferences->getChildByName ("UserInfo")->getChildByName ("Settings") : nullptr;
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getStringAttribute ("UserName"), longText);
    EXPECT_FALSE (settings->hasAttribute ("NewerNotes"));
    // The kept UserName of 84,000 characters and 1,000 short attributes of about 15 kB fit well
    // below this; the full set of attributes would not.
    EXPECT_LT (folder.getChildFile ("Preferences.xml").getSize(), 200000);
    EXPECT_TRUE (folder.findChildFiles (juce::File::findFiles, false, "Preferences.damaged-*").isEmpty());
}
