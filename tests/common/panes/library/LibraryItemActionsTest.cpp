#include "common/audio/CPKAudioProcessor.h"
#include "common/panes/library/CPKFolderView.h"
#include "common/panes/library/CPKLocalLibraryView.h"
#include "common/player/CPKAudioPlayerManager.h"
#include "tests/common/panes/library/LibraryBrowserFixture.h"

#include "marlow_juce/common/CMBXApplicationFolders.h"
#include "marlow_juce/common/CMBXResource.h"

#include <cstdlib>
#include <map>
#include <array>
#include <sys/stat.h>
#include <thread>

namespace
{
// The library fixture with the real player, one song made by sox in All Music and a list holding a
// guitar program, a Sieve program and songs.
struct LibraryItemActions : LibraryBrowserFixture
{
    CPKAudioPlayerManager* player = nullptr;
    juce::File songFile;
    CPKLibData* song = nullptr;
    CPKLibData* list = nullptr;
    juce::Uuid guitarId, sieveId;

    void SetUp() override
    {
        LibraryBrowserFixture::SetUp();
        CPKAudioProcessor::getInstance();
        player = CPKAudioPlayerManager::getInstance();
        player->setDataProvider (library);
        const auto folder = juce::File (juce::String (plektra::test::freshDir ("library_actions").string()));
        songFile = folder.getChildFile ("real song.wav");
        ASSERT_EQ (plektra::test::runProgram ({ "sox", "-n", "-r", "44100", "-c", "2", "-b", "16", songFile.getFullPathName().toStdString(),
                                                "synth", "3", "sine", "440" }),
                   0)
            << "sox makes the test song";
        song = library->addAudioFile (songFile, library->findMasterLibrary ("Music"), false);
        ASSERT_NE (song, nullptr);
        list = node (listId (0));
        ASSERT_NE (list, nullptr);
        guitarId = addProgram ("Effect", "Crunch");
        sieveId = addProgram ("Sieve_200", "Lead Only");
        library->addItem (song, list, { false, false });
    }
    // The player takes a loaded song over on its own thread; the message loop runs meanwhile.
    bool songTakenOver (const juce::Uuid& id)
    {
        return plektra::test::waitUntil ([&] { return player->getCurrentSongId() == id; }, plektra::test::waitSeconds, [] { pump (10); });
    }
    void TearDown() override
    {
        CPKLocalListViewBase::itemMenuRunner() = {};
        CPKLocalLibraryView::deletionQuestion() = {};
        if (player != nullptr)
        {
            player->unloadSong();
            player->setDataProvider (nullptr);
        }
        CPKAudioPlayerManager::releaseInstance();
        CPKAudioProcessor::releaseInstance();
        LibraryBrowserFixture::TearDown();
    }

    juce::Uuid addProgram (const char* type, const char* name)
    {
        juce::XmlElement e ("Item");
        const juce::Uuid id;
        e.setAttribute ("Type", type);
        e.setAttribute ("ID", id.toString());
        e.setAttribute ("Name", name);
        const bool guitar = juce::String (type).startsWith ("Effect");
        auto* master = library->addItemFromXml (&e, library->findMasterLibrary (guitar ? "Effect" : "Sieve"), { false, false });
        EXPECT_NE (master, nullptr);
        library->addItem (master, list, { false, false });
        return master != nullptr ? master->id : juce::Uuid::null();
    }

    // The row whose master item has this ID.
    static int rowOf (CPKLocalListViewBase& view, const juce::Uuid& id)
    {
        for (int row = 0; row < view.getNumRows(); ++row)
            if (auto* entry = view.getRowItem (row); entry != nullptr && entry->getMaster()->id == id)
                return row;
        return -1;
    }
    static void select (CPKLocalListViewBase& view, std::initializer_list<int> rows)
    {
        juce::SparseSet<int> set;
        for (int r : rows)
            set.addRange ({ r, r + 1 });
        view.getTable()->setSelectedRows (set, juce::dontSendNotification);
    }
    // The plain entries of a menu by result code, with their enabled state; command entries by command.
    static std::map<int, bool> entriesOf (juce::PopupMenu& menu)
    {
        std::map<int, bool> entries;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();
            entries[item.commandManager != nullptr ? -item.itemID : item.itemID] = item.isEnabled;
        }
        return entries;
    }
};
} // namespace

// Which entries a selection enables: the song-only, program-only and single-row rules, and Set to
// Song only while a song is loaded; Get Info is the command manager's command 111.
TEST_F (LibraryItemActions, MenuEnablingFollowsTheSelection)
{
    CPKLocalLibraryView view (list, {});
    view.setSize (800, 400);
    const int songRow = rowOf (view, song->id), guitarRow = rowOf (view, guitarId), sieveRow = rowOf (view, sieveId);
    ASSERT_GE (songRow, 0);
    ASSERT_GE (guitarRow, 0);
    ASSERT_GE (sieveRow, 0);
    struct Case
    {
        const char* name;
        std::vector<int> rows;
        bool loaded;
        bool show, remove, setToSong, upload;
    };
    const Case cases[] = {
        { "song", { songRow }, false, true, true, false, false },
        { "program, nothing loaded", { guitarRow }, false, false, true, false, true },
        { "program, song loaded", { guitarRow }, true, false, true, true, true },
        { "two programs", { guitarRow, sieveRow }, true, false, true, false, true },
        { "song and program", { songRow, sieveRow }, true, false, true, false, true },
        { "nothing", {}, false, false, true, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (! c.loaded)
            player->unloadSong();
        else if (player->getCurrentSongId().isNull())
        {
            ASSERT_TRUE (player->loadSong (song, false));
            ASSERT_TRUE (songTakenOver (song->id));
        }
        juce::SparseSet<int> rows;
        for (int r : c.rows)
            rows.addRange ({ r, r + 1 });
        auto menu = view.buildItemPopupMenu (rows);
        auto entries = entriesOf (*menu);
        juce::String shown;
        for (auto& [id, on] : entries)
            shown << id << (on ? "+ " : "- ");
        SCOPED_TRACE (shown);
        // Get Info: the command where the window registered it, else a plain entry that runs it.
        EXPECT_EQ (entries.count (-111) + entries.count (1), 1u);
        EXPECT_EQ (entries[2], c.show);
        EXPECT_EQ (entries[3], c.remove);
        EXPECT_EQ (entries[4], c.setToSong);
        EXPECT_EQ (entries[5], c.upload);
    }
    // The entry that shows a file has the one text for every desktop here; the menu holds the entries
    // the owner's manual lists, in their order.
    auto menu = view.buildItemPopupMenu ({});
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (*menu); it.next();)
    {
        if (it.getItem().itemID == 2)
        {
            EXPECT_EQ (it.getItem().text, "Show in File Manager");
        }
        texts.add (it.getItem().text);
    }
    EXPECT_EQ (texts, CPKLocalListViewBase::itemMenuTexts (*CMBXResource::instance()));
}

// Set to Song from the menu: the clicked row's program at the player's position, kind 0 for a guitar
// program and 1 for a Sieve program, in the slot of its kind; a time past the end is clamped; a
// song row places nothing.
TEST_F (LibraryItemActions, SetToSongWritesMarkersOfTheProgramsKind)
{
    CPKLocalLibraryView view (list, {});
    view.setSize (800, 400);
    ASSERT_TRUE (player->loadSong (song, false));
    // The player takes the song over on its own thread; markers set before that have no song.
    ASSERT_TRUE (songTakenOver (song->id));
    player->setMarkerPlayback (false);
    const int before = player->getNumMarkers (true);

    CPKLocalListViewBase::itemMenuRunner() = [] (juce::PopupMenu&) { return 4; };
    select (view, { rowOf (view, guitarId) });
    view.showItemMenu (rowOf (view, guitarId));
    view.setRowProgramToSong (rowOf (view, sieveId), 1000.0);
    view.setRowProgramToSong (rowOf (view, song->id), 1.0);
    ASSERT_EQ (player->getNumMarkers (true), before + 2);
    EXPECT_TRUE (player->isAutoChangeOn());

    bool sawGuitar = false, sawSieve = false;
    for (int i = 0; i < player->getNumMarkers (false); ++i)
    {
        auto m = player->getMarkerAt (i);
        ASSERT_TRUE (m.has_value());
        if (m->effectId == guitarId)
        {
            sawGuitar = true;
            EXPECT_EQ (m->sieveOnOff, 0);
            EXPECT_TRUE (m->sieveId.isNull());
            EXPECT_NEAR (m->time, player->getPosition(), 0.5);
        }
        if (m->sieveId == sieveId)
        {
            sawSieve = true;
            EXPECT_EQ (m->sieveOnOff, 1);
            EXPECT_TRUE (m->effectId.isNull());
            EXPECT_NEAR (m->time, player->getSongLength(), 1e-9);
            EXPECT_NEAR (player->getSongLength(), 3.0, 0.05);
        }
    }
    EXPECT_TRUE (sawGuitar);
    EXPECT_TRUE (sawSieve);
}

// Removal asks first; Cancel with the toggle ticked keeps both the items and the question, OK with it
// ticked removes and silences the question. The selected rows go with one notification.
TEST_F (LibraryItemActions, DeletionAsksAndOnlyAConfirmedRemovalStoresTheToggle)
{
    auto* prefs = CPKPreferences::instance();
    struct Heard : CPKLibraryListener
    {
        std::atomic<int> changed { 0 };
        // The removal's own notices: the library file written after it lets the views store their
        // layout, which tells the listeners of no library in particular.
        void libraryContentsChanged (CPKLibraryManager*, CPKLibData* l) override { changed += l != nullptr ? 1 : 0; }
    } heard;
    library->addListener (&heard);
    int asked = 0;
    bool answer = false;
    juce::String shownMessage;
    CPKLocalLibraryView::deletionQuestion() = [&] (const juce::String&, const juce::String& message, bool& dontAsk) {
        ++asked;
        shownMessage = message;
        dontAsk = true;
        return answer;
    };
    {
        CPKLocalLibraryView view (list, {});
        view.setSize (800, 400);
        const int rows = view.getNumRows();
        select (view, { 2, 4, 7 });
        CPKLocalListViewBase::itemMenuRunner() = [] (juce::PopupMenu&) { return 3; };
        view.showItemMenu (2);
        EXPECT_EQ (asked, 1);
        EXPECT_TRUE (shownMessage.isEmpty()); // a list of the user's, not a master library
        EXPECT_TRUE (prefs->getBoolValue ("Confirmation", "Settings", "ListItemDeleteWarning", true));
        EXPECT_EQ ((int) list->children.size(), rows);

        juce::StringArray kept;
        for (int row = 0; row < rows; ++row)
            if (row != 2 && row != 4 && row != 7)
                kept.add (view.getRowItem (row)->id.toString());
        answer = true;
        heard.changed = 0;
        view.showItemMenu (2);
        EXPECT_EQ (asked, 2);
        EXPECT_EQ (heard.changed.load(), 1);
        EXPECT_FALSE (prefs->getBoolValue ("Confirmation", "Settings", "ListItemDeleteWarning", true));
        juce::StringArray left;
        for (auto* entry : list->children)
            left.add (entry->id.toString());
        left.sort (false);
        kept.sort (false);
        EXPECT_EQ (left, kept);
        // The removal is kept when the command returns, and in the library file once the save's
        // own thread has written it: the list there, read back on its own, holds the entries that
        // are left and no others.
        library->waitForWrites();
        auto onDisk = juce::parseXML (library->getLibraryFilePath (false));
        ASSERT_NE (onDisk, nullptr);
        juce::StringArray stored;
        std::function<void (const juce::XmlElement&)> find = [&] (const juce::XmlElement& e) {
            if (juce::Uuid (e.getStringAttribute ("ID")) == list->id)
                for (auto* child : e.getChildIterator())
                    if (child->hasTagName ("Item"))
                        stored.add (juce::Uuid (child->getStringAttribute ("ID")).toString());
            for (auto* child : e.getChildIterator())
                find (*child);
        };
        find (*onDisk);
        stored.sort (false);
        EXPECT_EQ (stored, kept);
    }
    // Silenced: the next removal goes without a question.
    CPKLocalLibraryView again (list, {});
    again.setSize (800, 400);
    select (again, { 0 });
    again.deleteKeyPressed (0);
    EXPECT_EQ (asked, 2);
    // A master library's question says that the items go completely; a folder view removes nothing.
    prefs->setIntValue ("Confirmation", "Settings", "ListItemDeleteWarning", 1);
    answer = false;
    CPKLocalLibraryView master (library->findMasterLibrary ("Music"), {});
    master.setSize (800, 400);
    select (master, { 0 });
    master.deleteKeyPressed (0);
    EXPECT_EQ (shownMessage, CMBXResource::instance()->getString ("AlertDialogWindow_DeletingItemOnList_Message"));
    CPKFolderView folder (node (generatedFolder));
    folder.setSize (800, 400);
    const int folderRows = folder.getNumRows();
    select (folder, { 0 });
    folder.performItemMenuResult (3, 0);
    EXPECT_EQ (asked, 3);
    pump();
    EXPECT_EQ (folder.getNumRows(), folderRows);
    library->removeListener (&heard);
}

// A song whose file moved: Yes, then the file chosen where it went, writes its path and loads it; a
// chosen file that does not open is reported and the old path stays; No changes nothing.
TEST_F (LibraryItemActions, RelocationWritesOnlyAPathThatOpens)
{
    const auto oldPath = songFile.getFullPathName();
    const auto moved = songFile.getSiblingFile ("moved away.wav");
    ASSERT_TRUE (songFile.moveFileTo (moved));
    auto* master = library->findMasterLibrary ("Music");
    CPKLocalLibraryView view (master, {});
    view.setSize (800, 400);
    const int row = rowOf (view, song->id);
    ASSERT_GE (row, 0);
    auto path = [&] { return song->getXml()->getStringAttribute ("Path"); };

    dialogs.okCancelAnswer = false;
    view.pickRow (row);
    EXPECT_EQ (dialogs.okCancelQuestions, 1);
    EXPECT_TRUE (dialogs.openPatterns.empty());
    EXPECT_EQ (path(), oldPath);

    const auto broken = songFile.getSiblingFile ("not audio.wav");
    ASSERT_TRUE (broken.replaceWithText ("no sound in here"));
    dialogs.okCancelAnswer = true;
    dialogs.openAnswer = broken;
    view.pickRow (row);
    EXPECT_EQ (path(), oldPath);
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].title, CMBXResource::instance()->getString ("AlertDialogWindow_RelocatedSongCannotOpen_Title"));
    ASSERT_EQ (dialogs.openPatterns.size(), 1u);
    EXPECT_EQ (dialogs.openPatterns[0], "*.aif;*.aiff;*.wav;*.wave;*.mp3;*.m4a;*.wma;*.flac;*.ogg;*.oga;*.opus;*.dsf;*.dff");
    EXPECT_EQ (dialogs.chooserTitles[0], "Please select the audio file you want to play...");
    EXPECT_EQ (dialogs.openStartFolders[0], juce::File::getSpecialLocation (juce::File::userHomeDirectory)) << "the chooser opens at home";

    dialogs.openAnswer = moved;
    view.pickRow (row);
    EXPECT_EQ (path(), moved.getFullPathName());
    EXPECT_TRUE (songTakenOver (song->id));
    EXPECT_EQ (dialogs.messages.size(), 1u);

    // Moved back: found again the same way, and the file itself is never touched.
    player->unloadSong();
    ASSERT_TRUE (moved.moveFileTo (songFile));
    dialogs.openAnswer = songFile;
    view.pickRow (row);
    EXPECT_EQ (path(), oldPath);
    EXPECT_TRUE (songFile.existsAsFile());
    EXPECT_TRUE (broken.existsAsFile());
}

namespace
{
// The first component of a class inside `parent`, depth first.
template <typename T>
T* findInside (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<T*> (child))
            return found;
        if (auto* found = findInside<T> (*child))
            return found;
    }
    return nullptr;
}
} // namespace

// The toolkit's own chooser for a moved song opens in the home folder with nothing in its file box,
// also where there is no music folder: the user types the name of the file found there, presses
// Return, and the song takes that path.
TEST_F (LibraryItemActions, TheMovedSongsChooserOpensAtHomeWithAnEmptyFileBox)
{
    const auto home = juce::File (juce::String (plektra::test::freshDir ("chooser_home").string()));
    ASSERT_FALSE (home.getChildFile ("Music").exists());
    const auto found = home.getChildFile ("found again.wav");
    ASSERT_TRUE (songFile.moveFileTo (found));
    const auto homeBefore = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    CPKLocalLibraryView view (library->findMasterLibrary ("Music"), {});
    view.setSize (800, 400);
    const int row = rowOf (view, song->id);
    ASSERT_GE (row, 0);
    dialogs.okCancelAnswer = true;
    dialogs.realFileChooser = true;

    // Works the chooser from inside its modal loop: looks, types, presses Return; a chooser still up
    // long after that is closed, so that the test goes on.
    struct Watcher : juce::Timer
    {
        std::function<void()> tick;
        void timerCallback() override { tick(); }
    } watcher;
    juce::File root;
    juce::String inFileBox;
    int ticksAfterReturn = -1;
    watcher.tick = [&] {
        auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
        if (box == nullptr)
            return;
        if (ticksAfterReturn >= 0)
        {
            if (++ticksAfterReturn > 100)
                box->exitModalState (0);
            return;
        }
        auto* browser = findInside<juce::FileBrowserComponent> (*box);
        auto* fileBox = browser != nullptr ? findInside<juce::TextEditor> (*browser) : nullptr;
        if (fileBox == nullptr || ! box->isShowing())
            return;
        root = browser->getRoot();
        inFileBox = fileBox->getText();
        fileBox->insertTextAtCaret ("found again.wav");
        fileBox->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        ticksAfterReturn = 0;
    };
    watcher.startTimer (50);
    view.pickRow (row);
    watcher.stopTimer();
    ::setenv ("HOME", homeBefore.toRawUTF8(), 1);

    ASSERT_GE (ticksAfterReturn, 0) << "no chooser showed";
    EXPECT_EQ (root, home);
    EXPECT_EQ (inFileBox, juce::String()) << "the file box did not start empty";
    EXPECT_EQ (song->getXml()->getStringAttribute ("Path"), found.getFullPathName());
    EXPECT_TRUE (songTakenOver (song->id));
}

// A song whose file is there but does not open as audio is said to be unreadable, with its path: it
// is never offered for a search as if it were gone. Only a file that is not there is.
TEST_F (LibraryItemActions, AFileThatIsThereButDoesNotOpenIsNotCalledMissing)
{
    auto* master = library->findMasterLibrary ("Music");
    CPKLocalLibraryView view (master, {});
    view.setSize (800, 400);
    const int row = rowOf (view, song->id);
    ASSERT_GE (row, 0);
    const auto dir = songFile.getParentDirectory();
    // Random bytes named as an MP3, a folder named as a WAV, an AIFF cut inside its header, a FIFO.
    const auto noise = dir.getChildFile ("noise.mp3");
    juce::MemoryBlock bytes;
    juce::Random random (7);
    for (int i = 0; i < 20000; ++i)
        bytes.append (std::array<uint8_t, 1> { static_cast<uint8_t> (random.nextInt (256)) }.data(), 1);
    ASSERT_TRUE (noise.replaceWithData (bytes.getData(), bytes.getSize()));
    const auto folder = dir.getChildFile ("folder.wav");
    ASSERT_TRUE (folder.createDirectory());
    const auto cut = dir.getChildFile ("cut.aif");
    ASSERT_EQ (plektra::test::runProgram ({ "sox", "-n", "-r", "44100", "-c", "2", "-b", "16", cut.getFullPathName().toStdString(), "synth",
                                            "0.5", "sine", "440" }),
               0);
    {
        juce::MemoryBlock whole;
        ASSERT_TRUE (cut.loadFileAsData (whole));
        ASSERT_TRUE (cut.replaceWithData (whole.getData(), 30));
    }
    const auto fifo = dir.getChildFile ("fifo.wav");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto title = CMBXResource::instance()->getString ("AlertDialogWindow_SongCannotBeRead_Title");
    ASSERT_TRUE (title.isNotEmpty());
    for (const auto& file : { noise, folder, cut, fifo })
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        song->getXml()->setAttribute ("Path", file.getFullPathName());
        dialogs.messages.clear();
        view.pickRow (row);
        EXPECT_EQ (dialogs.okCancelQuestions, 0) << "offered a search for a file that is there";
        ASSERT_EQ (dialogs.messages.size(), 1u);
        EXPECT_EQ (dialogs.messages[0].title, title);
        EXPECT_TRUE (dialogs.messages[0].message.contains (file.getFullPathName()));
        EXPECT_EQ (player->getLastLoadFailure(), SongOpenFailure::unreadable);
    }
    // A file that is gone is the one offered for a search.
    song->getXml()->setAttribute ("Path", dir.getChildFile ("gone.wav").getFullPathName());
    dialogs.messages.clear();
    dialogs.okCancelAnswer = false;
    view.pickRow (row);
    EXPECT_EQ (dialogs.okCancelQuestions, 1);
    EXPECT_TRUE (dialogs.messages.empty());
    EXPECT_EQ (player->getLastLoadFailure(), SongOpenFailure::missing);
}

// "Show in File Manager" hands the folder to xdg-open as one argument: quotes, blanks and a command
// substitution in the path run nothing. A rhythm pattern's folder is its file's real parent.
TEST_F (LibraryItemActions, ShowInFileManagerPassesOneArgumentAndRunsNothing)
{
    const auto root = juce::File (juce::String (plektra::test::freshDir ("xdg_stand_in").string()));
    const auto bin = root.getChildFile ("bin");
    ASSERT_TRUE (bin.createDirectory());
    const auto record = root.getChildFile ("args.txt");
    const auto standIn = bin.getChildFile ("xdg-open");
    ASSERT_TRUE (standIn.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record.getFullPathName() + "'\n", false, false, "\n"));
    ASSERT_TRUE (standIn.setExecutePermission (true));
    const juce::String oldPath (std::getenv ("PATH"));
    setenv ("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);

    const auto folder = root.getChildFile ("it's \"my\" music $(touch x)");
    ASSERT_TRUE (folder.createDirectory());
    song->getXml()->setAttribute ("Path", folder.getChildFile ("a song.wav").getFullPathName());
    CPKLocalLibraryView view (list, {});
    view.setSize (800, 400);
    select (view, { rowOf (view, song->id) });
    CPKLocalListViewBase::itemMenuRunner() = [] (juce::PopupMenu&) { return 2; };
    view.showItemMenu (rowOf (view, song->id));
    // Both lines come from one printf of the stand-in.
    EXPECT_TRUE (plektra::test::waitUntil ([&] { return record.loadFileAsString().endsWith ("\n"); }));
    // A command substitution, had the path gone through a shell, would run a moment later.
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    setenv ("PATH", oldPath.toRawUTF8(), 1);
    const auto lines = juce::StringArray::fromLines (record.loadFileAsString().trimEnd());
    ASSERT_EQ (lines.size(), 2) << record.loadFileAsString();
    EXPECT_EQ (lines[0], "1");
    EXPECT_EQ (lines[1], folder.getFullPathName());
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("x").exists());
    EXPECT_FALSE (root.getChildFile ("x").exists());

    juce::XmlElement pattern ("Item");
    pattern.setAttribute ("Path", "/001_Rock 1 [95].wma");
    pattern.setAttribute ("ParentPath", "Rhythm Patterns");
    EXPECT_EQ (CPKLocalListViewBase::songFolderOf (pattern).getFullPathName(), getRhythmPatternsFolder());
    pattern.setAttribute ("ParentPath", "");
    pattern.setAttribute ("Path", "C:\\Music\\a.wav");
    EXPECT_EQ (CPKLocalListViewBase::songFolderOf (pattern), juce::File());
    pattern.setAttribute ("Path", "/music\\sub\\a.wav");
    EXPECT_EQ (CPKLocalListViewBase::songFolderOf (pattern).getFullPathName(), "/music/sub");
}
