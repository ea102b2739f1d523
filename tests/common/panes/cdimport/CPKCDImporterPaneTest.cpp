#include "tests/common/gui/GuiShellFixture.h"
#include "tests/common/widgets/TextContrastAudit.h"
#include "tests/platform/cd/CdImageFixture.h"

#include "common/audio/AudioFileTagReader.h"
#include "common/audio/CPKAudioProcessor.h"
#include "common/gui/CPKPostedMessage.h"
#include "common/library/CPKLibData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/panes/cdimport/CPKCDImporterPane.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKImageManager.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKLookAndFeel.h"
#include "common/widgets/CPKModalBasePane.h"
#include "common/widgets/CPKTextButton.h"
#include "marlow_juce/common/CMBXApplicationFolders.h"

#include <fstream>
#include <mutex>

using plektra::cd::CdDrive;
using State = CPKCDTrackList::ImportState;

namespace
{
// The window with what the rip thread tells it written down, in the order it arrives.
struct RecordingPane : CPKCDImporterPane
{
    using CPKCDImporterPane::CPKCDImporterPane;
    // A track's start is logged as "start 3", its progress as a bare number such as "40", so a
    // test can check order and values from one list.
    std::vector<std::string> events;
    // Runs after the window has handled the message, so a hook sees the import state the message
    // led to.
    std::function<void (RecordingPane&)> onMessage;
    void handleMessage (const juce::Message& m) override
    {
        const int id = CPKPostedMessage::idOf (m);
        // Other message types are passed on but not logged; the tests read the last entry as rip
        // progress and would be misled by foreign ones.
        if (auto* p = dynamic_cast<const CPKPostedMessage*> (&m))
            events.push_back ((id == trackStartedMessage ? "start " : "") + std::to_string (p->a));
        CPKCDImporterPane::handleMessage (m);
        if (onMessage)
            onMessage (*this);
    }
};

// The dialogs of the shell fixture, with the completion question's text kept too.
struct AskingDialogs : RecordingDialogs
{
    // Holds the message texts in the order asked; the count and the answer stay with the base
    // class.
    std::vector<juce::String> questions;
    bool askOkCancel (juce::MessageBoxIconType icon, const juce::String& t, const juce::String& m, const juce::String& ok,
                      const juce::String& cancel) override
    {
        questions.push_back (m);
        return RecordingDialogs::askOkCancel (icon, t, m, ok, cancel);
    }
};

// Shared set-up for the import tests. A test calls open() once to get a window, and may let it
// close itself or leave it to TearDown.
struct CdImport : GuiShellFixture
{
    cdtest::RegisteredDrives drives;
    AskingDialogs asking;
    CPKGuiManager* guiManager = nullptr;
    CPKLibraryManager* library = nullptr;
    CPKAudioProcessor* processor = nullptr;
    // Takes the place of the shell's main pane as the parent the window is laid over.
    juce::Component mainPane;
    // Becomes null when the window is deleted, which is how tests see that it has closed. The
    // helpers below dereference it, so they may be called only while the window lives.
    juce::Component::SafePointer<RecordingPane> pane;

    void SetUp() override
    {
        GuiShellFixture::SetUp();
        CPKDialogService::install (&asking);
        CPKImageManager::getInstance();
        CPKFontManager::getInstance();
        CPKCommandManager::getInstance();
        library = CPKLibraryManager::getInstance();
        library->initialise();
        library->setTagReader (readMusicFileTags);
        processor = CPKAudioProcessor::getInstance();
        // Starts from running audio, so that a rip switching it off and on again can be seen.
        processor->processingEnabled = true;
        guiManager = startGui();
        mainPane.setSize (970, 681);
        // Set explicitly so that a stored preference cannot change what the rip tests find.
        CPKPreferences::instance()->setIntValue ("Recording", "Settings", "Format", 0);
    }
    void TearDown() override
    {
        // The window sits inside a parent that goes with it, so the parent is deleted. After a
        // test that closed the window the pointer is null and nothing is left to delete.
        if (pane != nullptr)
            delete pane->getParentComponent();
        // Lets messages still queued run while the singletons they may use exist; these are then
        // released in the reverse order of their creation.
        pump();
        CPKAudioProcessor::releaseInstance();
        CPKLibraryManager::releaseInstance();
        CPKFontManager::releaseInstance();
        CPKImageManager::releaseInstance();
        GuiShellFixture::TearDown();
    }

    // As File > Import CD... opens it.
    RecordingPane& open()
    {
        // The state a closing window has to undo: several tests expect commandsEnabled to be true
        // again afterwards.
        CPKCommandManager::instance()->commandsEnabled = false;
        auto* p = new RecordingPane (20);
        p->setCover (CPKModalBasePane::showOverMainPane (p, &mainPane));
        auto& job = p->getRipJob();
        // The rip's pauses are cut to nothing so that tests run fast. A test that has to act in
        // the middle of a track raises pauseAfterProgressMs again after open().
        job.pauseAfterTrackMs = 0;
        job.pauseAfterProgressMs = 0;
        job.waitForRoomMs = 1;
        pane = p;
        return *p;
    }
    // The GUI manager's ticks with the message loop between them, until `done` or the time is up.
    bool runUntil (std::function<bool()> done, int ms = 10000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
        while (juce::Time::getMillisecondCounter() < end)
        {
            // Tested before the tick, so a condition that already holds returns without advancing
            // the window.
            if (done())
                return true;
            // Both steps are needed: the tick lets the window look at the drives and refresh its
            // buttons, and the pump delivers clicks and the rip thread's messages.
            guiManager->tick();
            pump (20);
        }
        // One last look, since the condition may have come true during the final pump, after the
        // loop's own test.
        return done();
    }
    // The cast is dereferenced unchecked, so the name has to be that of an existing text button.
    CPKTextButton& button (const char* name) { return *dynamic_cast<CPKTextButton*> (pane->findChild (name)); }
    juce::String status() { return dynamic_cast<CPKLabel*> (pane->findChild ("LabelImportState"))->getText(); }
    // Looks the key up at the time of the call, so the result follows a string table reloaded in
    // another language.
    static juce::String text (const char* key) { return CMBXResource::instance()->getString (key); }
    // One digit per button in the order of the list below, 1 for enabled: "011111" means that
    // Select All alone is off. Open Image is not part of it.
    std::string enabledButtons()
    {
        std::string out;
        for (const char* name : { "ButtonSelectAll", "ButtonDeselectAll", "ButtonImport", "ButtonEject", "ButtonCancel", "ButtonClose" })
            out += button (name).isEnabled() ? '1' : '0';
        return out;
    }
    static juce::File artefacts()
    {
        auto dir = juce::File::getCurrentWorkingDirectory().getChildFile ("cdimport_pane_artefacts");
        dir.createDirectory();
        return dir;
    }
    void shoot (const char* name)
    {
        auto file = artefacts().getChildFile (name);
        // A JUCE file output stream appends to an existing file, so an earlier run's picture has
        // to go first or the new one would land behind it.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (pane->createComponentSnapshot (pane->getLocalBounds()), out);
    }
    // Copies the list of item pointers, so the caller can loop over it or take its size; the items
    // still belong to the library. Without a Music library the result is empty.
    std::vector<CPKLibData*> musicItems()
    {
        auto* music = library->findMasterLibrary ("Music", nullptr);
        return music != nullptr ? std::vector<CPKLibData*> (music->children.begin(), music->children.end()) : std::vector<CPKLibData*>();
    }
};
} // namespace

// Also covers closing: Cancel must delete the window and give the commands back.
TEST_F (CdImport, BuiltWithTheBasicColumnsAndNoDisc)
{
    auto& p = open();
    auto& header = p.getTable().getHeader();
    ASSERT_EQ (header.getNumColumns (false), 3);
    const int widths[] = { 70, 250, 150 };
    for (int i = 0; i < 3; ++i)
    {
        // Column ids run from 1 while indices run from 0, so index 0 has id 1 and width 70.
        const int id = header.getColumnIdOfIndex (i, false);
        EXPECT_EQ (id, i + 1);
        EXPECT_EQ (header.getColumnWidth (id), widths[i]);
    }
    EXPECT_EQ (header.getColumnName (1), "Track No.");
    EXPECT_FALSE (header.isPopupMenuActive());
    EXPECT_EQ (p.getTrackList().getNumRows(), 0);
    EXPECT_EQ (button ("ButtonClose").getWidth(), 13);
    EXPECT_EQ (button ("ButtonImport").getButtonText(), "Import");
    EXPECT_EQ (p.getColumnName (5), "Guitarist") << "without a reader the extended set names the columns";
    EXPECT_FALSE (CPKCommandManager::instance()->commandsEnabled);
    ASSERT_TRUE (runUntil ([&] { return status() == text ("ImportCD_Message_Row1Row2_NotFoundCD_and_InsertCD"); }, 2000));
    EXPECT_EQ (p.getImportState(), State::NoDisc);
    EXPECT_EQ (enabledButtons(), "000011") << "only Cancel and Close";
    shoot ("no_disc.png");

    // triggerClick posts the click instead of making it at once, so the message loop has to run
    // before its effect can be checked.
    button ("ButtonCancel").triggerClick();
    pump();
    pump();
    EXPECT_EQ (pane.getComponent(), nullptr);
    EXPECT_TRUE (CPKCommandManager::instance()->commandsEnabled);
}

TEST_F (CdImport, AnImageAddedToTheDrivesIsListedWithinASecondAndTheTicksDriveTheButtons)
{
    auto& p = open();
    // Waits for the empty state first, so that the listing seen later can come only from the image
    // registered below.
    ASSERT_TRUE (runUntil ([&] { return p.getImportState() == State::NoDisc && status().isNotEmpty(); }, 2000));
    const auto dir = plektra::test::freshDir ("cdpane-image");
    const auto image = cdtest::makeImage (dir, { { true, 80 }, { true, 40 }, { true, 60 } });
    CdDrive::registerImageDrive ("I: image", image.cue.string());
    // The wait allows 3000 ms so that a slow listing ends in a clear failure of the one-second
    // check instead of a bare timeout.
    const auto added = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (runUntil ([&] { return p.getImportState() == State::DiscReady && p.getTrackList().getNumRows() == 3; }, 3000));
    EXPECT_LT (juce::Time::getMillisecondCounter() - added, 1000u);
    pump (50);
    // The status is two table strings joined without a separator, and it is compared whole.
    EXPECT_EQ (status(), text ("ImportCD_Message_Row1Row2_ClearCheckBoxes_and_ClickImport")
                             + text ("ImportCD_Message_Row1Row2_NamesWillNotBeShownAutomatically"));
    EXPECT_EQ (p.getTable().getHeader().getNumColumns (false), 3);
    // Rows count from 0, so row 1 is the second track.
    EXPECT_EQ (p.getTrackList().getRow (1)->getStringAttribute ("Name"), "Track 2");
    shoot ("disc_ready.png");

    // Select All, Deselect All, Import, Eject, Cancel, Close.
    EXPECT_EQ (enabledButtons(), "011111") << "every track starts ticked";
    // Unticks the second of three tracks: with one unticked Select All has work to do, and with
    // two still ticked so has Deselect All, hence six ones.
    p.toggleTrack (1);
    EXPECT_EQ (enabledButtons(), "111111");
    button ("ButtonDeselectAll").triggerClick();
    pump();
    EXPECT_EQ (enabledButtons(), "101111") << "Import stays on with no track ticked";
    const auto rippings = juce::File (getMyRippingsFolder (false));
    // Counted before the click, to show below that an import with nothing ticked creates no
    // folder.
    const int foldersBefore = rippings.getNumberOfChildFiles (juce::File::findDirectories);
    asking.messages.clear();
    button ("ButtonImport").triggerClick();
    pump();
    EXPECT_EQ (p.getImportState(), State::DiscReady);
    EXPECT_FALSE (p.isRipRunning());
    ASSERT_EQ (asking.messages.size(), 1u) << "the user is told that nothing was imported";
    EXPECT_EQ (asking.messages[0].message, text ("AlertDialogWindow_ImportingCDNoTrackTicked_Message")) << "from the string table";
    EXPECT_TRUE (asking.messages[0].message.contains ("nothing was imported")) << asking.messages[0].message;
    {
        // In German the notice is German: the pane takes it from the table of the interface language.
        const char* const saved = std::getenv ("LANGUAGE");
        // The text is copied because the pointer from getenv may no longer be valid once setenv
        // changes the variable.
        const std::string before = saved != nullptr ? saved : "";
        // The string table reads its language when it is created, so it has to be released and
        // built again with LANGUAGE already changed. The font manager is released before it and
        // recreated after it.
        CPKFontManager::releaseInstance();
        CMBXResource::releaseInstance();
        setenv ("LANGUAGE", "de", 1);
        CMBXResource::getInstance();
        CPKFontManager::getInstance();
        // Fetched while the German table is loaded; the check that it lacks the English words
        // guards against a silent fall back to English.
        const auto german = text ("AlertDialogWindow_ImportingCDNoTrackTicked_Message");
        asking.messages.clear();
        button ("ButtonImport").triggerClick();
        pump();
        ASSERT_EQ (asking.messages.size(), 1u);
        EXPECT_EQ (asking.messages[0].message, german);
        EXPECT_FALSE (german.contains ("nothing was imported")) << german;
        CPKFontManager::releaseInstance();
        CMBXResource::releaseInstance();
        // A variable that was not set is removed again instead of being left empty, so later tests
        // find the environment as it was.
        if (saved != nullptr)
            setenv ("LANGUAGE", before.c_str(), 1);
        else
            unsetenv ("LANGUAGE");
        CMBXResource::getInstance();
        CPKFontManager::getInstance();
    }
    EXPECT_EQ (rippings.getNumberOfChildFiles (juce::File::findDirectories), foldersBefore) << "no empty rip folder";
    button ("ButtonSelectAll").triggerClick();
    pump();
    EXPECT_EQ (enabledButtons(), "011111");

    // A Track cell of a row that has gone reads and writes nothing.
    std::unique_ptr<juce::Component> cell (p.refreshComponentForCell (2, 1, false, nullptr));
    ASSERT_NE (cell, nullptr);
    // Leaves one entry, so the cell made for row 2 now points past the end of the list.
    p.getTrackList().checkedTracks.resize (1);
    auto* box = dynamic_cast<CPKTextButton*> (cell->getChildComponent (0));
    ASSERT_NE (box, nullptr);
    // The click must neither write through the stale row nor grow the list, which therefore still
    // has one entry.
    box->triggerClick();
    pump();
    EXPECT_EQ (p.getTrackList().checkedTracks.size(), 1u);

    // With no drive registered the next ticks have to drop back to the empty state and clear the
    // rows.
    CdDrive::clearRegisteredDrives();
    ASSERT_TRUE (runUntil ([&] { return p.getImportState() == State::NoDisc; }, 3000));
    EXPECT_EQ (p.getTrackList().getNumRows(), 0);
}

TEST_F (CdImport, OpenImageListsTheChosenImageUntilTheWindowGoesAndRefusesWhatIsNoImage)
{
    const auto dir = plektra::test::freshDir ("cdpane-open-image");
    const auto image = cdtest::makeImage (dir, { { true, 40 }, { true, 30 } }, "chosen");
    // Opened with no image registered, so the listing can come only from the Open Image button.
    auto& p = open();
    ASSERT_TRUE (runUntil ([&] { return p.getImportState() == State::NoDisc && status().isNotEmpty(); }, 2000));
    ASSERT_TRUE (button ("ButtonOpenImage").isEnabled());

    // A file that is no cue sheet, and a sheet whose data file is missing: refused, nothing listed.
    const auto notes = dir / "notes.cue";
    std::ofstream (notes) << "no cue sheet here\n";
    const auto orphan = dir / "orphan.cue";
    std::ofstream (orphan) << "FILE \"missing.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
    // The third case is the image's own data file, which is real but is no cue sheet.
    for (const auto& bad : { notes, orphan, dir / "chosen.bin" })
    {
        asking.messages.clear();
        asking.openAnswer = juce::File (bad.string());
        button ("ButtonOpenImage").triggerClick();
        pump();
        ASSERT_EQ (asking.messages.size(), 1u) << bad;
        EXPECT_TRUE (asking.messages[0].message.contains (bad.filename().string())) << asking.messages[0].message;
        // Expected to time out: the full 600 ms of ticks show that a refused file is not listed
        // late either.
        EXPECT_FALSE (runUntil ([&] { return p.getImportState() == State::DiscReady; }, 600)) << bad;
    }
    ASSERT_FALSE (asking.openPatterns.empty());
    EXPECT_TRUE (asking.openPatterns.back().startsWith ("*.cue")) << asking.openPatterns.back();

    asking.messages.clear();
    asking.openAnswer = juce::File (image.cue.string());
    button ("ButtonOpenImage").triggerClick();
    ASSERT_TRUE (runUntil ([&] { return p.getImportState() == State::DiscReady && p.getTrackList().getNumRows() == 2; }, 5000));
    EXPECT_TRUE (asking.messages.empty());
    pump (50);
    EXPECT_EQ (dynamic_cast<CPKLabel*> (pane->findChild ("LabelCDName"))->getText(), "DRIVE : chosen.cue");
    // A CD sector holds 588 stereo frames (44100 / 75), so the second track's 30 sectors make
    // 17640 frames.
    EXPECT_EQ (p.getTrackList().cdReader->getLengthFrames(), 30 * 588) << "the last listed track is the image's second";
    shoot ("image_listed.png");

    button ("ButtonCancel").triggerClick();
    pump();
    pump();
    EXPECT_EQ (pane.getComponent(), nullptr);
    // The image was added to the shared drive list by the window, so closing has to take it out or
    // the next window would offer it.
    const auto names = CdDrive::listDrives();
    EXPECT_EQ (std::find (names.begin(), names.end(), "chosen.cue"), names.end()) << "the image goes with the window";
}

TEST_F (CdImport, RipThroughTheWindowEntersTheTickedTracksAndGivesBackAudioAndCommands)
{
    const auto dir = plektra::test::freshDir ("cdpane-rip");
    const auto image = cdtest::makeImage (dir, { { true, 50 }, { true, 30 }, { true, 40 } });
    CdDrive::registerImageDrive ("I: image", image.cue.string());
    auto& p = open();
    ASSERT_TRUE (runUntil ([&] { return p.getTrackList().getNumRows() == 3; }));
    p.toggleTrack (1); // untick track 2
    asking.okCancelAnswer = true; // Continue in the completion alert; the window's Close follows
    // The second flag starts true and can only fall: one message that finds the audio on during
    // the rip is enough to fail the test.
    bool sawImporting = false, audioOffDuringRip = true;
    p.onMessage = [&] (RecordingPane& r) {
        // Takes the picture at the first message that finds the import running, once.
        if (r.getImportState() == State::Importing && ! sawImporting)
        {
            sawImporting = true;
            shoot ("importing.png");
        }
        // Messages can still arrive after the thread has ended and the audio is back.
        if (r.isRipRunning())
            audioOffDuringRip = audioOffDuringRip && ! processor->processingEnabled.load();
    };
    button ("ButtonImport").triggerClick();
    ASSERT_TRUE (runUntil ([&] { return asking.okCancelQuestions == 1; }, 20000));
    EXPECT_TRUE (sawImporting);
    EXPECT_TRUE (audioOffDuringRip);
    EXPECT_TRUE (processor->processingEnabled.load()) << "audio flows again";

    // Each track's start came once, before its progress, which rose to 100.
    std::vector<std::string> starts;
    // A prefix test: rfind with position 0 matches at the start of the text or not at all.
    for (const auto& e : p.events)
        if (e.rfind ("start", 0) == 0)
            starts.push_back (e);
    std::string all;
    for (const auto& e : p.events)
        all += e + " ";
    EXPECT_EQ (starts, (std::vector<std::string> { "start 1", "start 3" })) << all;
    const auto s3 = std::find (p.events.begin(), p.events.end(), "start 3");
    ASSERT_NE (s3, p.events.end());
    // Together with the check above this makes s3 - 1 valid; without an entry before "start 3" the
    // next line would read in front of the list.
    ASSERT_NE (s3, p.events.begin());
    // The entry just before track 3 starts is track 1's last progress, since track 2 is not
    // ripped.
    EXPECT_EQ (*(s3 - 1), "100");
    EXPECT_EQ (p.events.back(), "100");
    // Below any percentage, so a first progress of 0 passes; after that each value has to exceed
    // the one before, and a repeated value fails.
    int last = -1;
    for (auto it = s3 + 1; it != p.events.end(); ++it)
    {
        EXPECT_GT (std::stoi (*it), last);
        last = std::stoi (*it);
    }
    shoot ("finished.png");

    const juce::File folder (p.getRipJob().getFolderPath());
    EXPECT_FALSE (folder.getChildFile ("Track 2.wav").exists());
    // Compares a ripped file with its stretch of the raw image. A sector is 2352 bytes, or 1176
    // 16-bit samples, so sectors 80 to 120 are samples 94080 up to 141120. Source samples of
    // -32768 are raised to -32767 before comparing, so the file is expected to hold -32767 there.
    const std::string script = R"(
import sys, wave, numpy as np
w = wave.open(sys.argv[1]); pcm = np.frombuffer(w.readframes(w.getnframes()), dtype='<i2')
src = np.maximum(np.fromfile(sys.argv[2], dtype='<i2')[int(sys.argv[3]) * 1176:int(sys.argv[4]) * 1176], -32767)
print('equal' if pcm.shape == src.shape and np.array_equal(pcm, src) else 'differ')
)";
    // Start and end are sectors of the image, end excluded: the tracks are 50, 30 and 40 long, so
    // track 3 starts at 50 + 30 = 80.
    for (const auto& [name, first, end] : { std::tuple { "Track 1.wav", 0, 50 }, std::tuple { "Track 3.wav", 80, 120 } })
    {
        std::string out;
        ASSERT_EQ (plektra::test::runProgram ({ PLEKTRA_PYTHON, "-c", script, folder.getChildFile (name).getFullPathName().toStdString(),
                                                image.bin.string(), std::to_string (first), std::to_string (end) },
                                              &out),
                   0);
        EXPECT_EQ (juce::String (out).trim(), "equal") << name;
        std::string rate;
        ASSERT_EQ (plektra::test::runProgram ({ "soxi", "-r", folder.getChildFile (name).getFullPathName().toStdString() }, &rate), 0);
        EXPECT_EQ (juce::String (rate).trim(), "44100");
    }
    int entered = 0;
    // Filtered by the rip's folder, so items already in the library do not count; the unticked
    // track 2 leaves two.
    for (auto* item : musicItems())
        if (item->getXml()->getStringAttribute ("Path").startsWith (folder.getFullPathName()))
        {
            ++entered;
            EXPECT_TRUE (item->getXml()->getStringAttribute ("Name").startsWith ("Track "));
            EXPECT_EQ (item->getXml()->getStringAttribute ("Artist"), "-");
        }
    EXPECT_EQ (entered, 2);

    ASSERT_NE (pane.getComponent(), nullptr) << "Continue keeps the window";
    ASSERT_TRUE (runUntil ([&] { return p.getImportState() == State::DiscReady && p.getTrackList().getNumRows() == 3; }, 3000));
    // Track 2 was unticked before the rip, so a tick here shows that the disc was really listed
    // again.
    EXPECT_TRUE (p.getTrackList().isTrackChecked (1)) << "listed anew, every track ticked";
    button ("ButtonClose").triggerClick();
    pump();
    pump();
    EXPECT_EQ (pane.getComponent(), nullptr);
    EXPECT_TRUE (CPKCommandManager::instance()->commandsEnabled);
    EXPECT_TRUE (processor->processingEnabled.load());
}

TEST_F (CdImport, CancelDuringTrackThreeKeepsTheFilesAndEntersNothing)
{
    cdtest::registerFakeDisc ("F: fake", { { true, 300 }, { true, 300 }, { true, 3000 }, { true, 300 } });
    auto& p = open();
    ASSERT_TRUE (runUntil ([&] { return p.getTrackList().getNumRows() == 4; }));
    p.getRipJob().pauseAfterProgressMs = 15; // about 1.5 s a track: time for the click to land in track 3
    bool cancelled = false;
    p.onMessage = [&] (RecordingPane& r) {
        // Acts once, when the latest entry is the start of track 3; by then tracks 1 and 2 are
        // complete files and track 3 is under way.
        if (! cancelled && ! r.events.empty() && r.events.back() == "start 3")
        {
            cancelled = true;
            // The progress window's Cancel button.
            auto* alert = r.getRipThread()->getAlertWindow();
            // Clicks whatever buttons the progress window has, so the test does not depend on the
            // label of Cancel.
            for (auto* c : alert->getChildren())
                if (auto* b = dynamic_cast<juce::Button*> (c))
                    b->triggerClick();
        }
    };
    // Compared as a count after the cancel: even the two finished tracks must not be entered in
    // the library, though their files stay.
    const auto before = musicItems().size();
    button ("ButtonImport").triggerClick();
    ASSERT_TRUE (runUntil ([&] { return ! asking.messages.empty(); }, 20000));
    ASSERT_TRUE (cancelled);
    const auto message = asking.messages.back().message;
    EXPECT_TRUE (message.contains ("Track 1.wav")) << message;
    EXPECT_TRUE (message.contains ("Track 2.wav")) << message;
    EXPECT_TRUE (message.contains ("Track 3.wav (incomplete)")) << message;
    EXPECT_FALSE (message.contains ("Track 1.wav (incomplete)")) << message;
    EXPECT_EQ (musicItems().size(), before);
    // A cancelled rip reports through a plain message; the Continue or Close question belongs to a
    // rip that ran to its end.
    EXPECT_EQ (asking.okCancelQuestions, 0);
    pump();
    pump();
    EXPECT_EQ (pane.getComponent(), nullptr);
    EXPECT_TRUE (CPKCommandManager::instance()->commandsEnabled);
    EXPECT_TRUE (processor->processingEnabled.load());
}

TEST_F (CdImport, ReadErrorsAndARemovedDiscAreNamedInTheCompletionAlert)
{
    auto disc = cdtest::registerFakeDisc ("F: fake", { { true, 30 }, { true, 30 }, { true, 30 } });
    // Tracks are 30 sectors each, so sector 40 lies in track 2 (30 to 59) and the removal at 75 in
    // track 3 (60 to 89). Track 1 stays unaffected.
    disc->addBadSector (40);
    auto& p = open();
    ASSERT_TRUE (runUntil ([&] { return p.getTrackList().getNumRows() == 3; }));
    // Set after the listing, so the disc is whole when its tracks are read and vanishes during the
    // rip.
    disc->removeAtSector (75);
    asking.okCancelAnswer = true; // Continue
    button ("ButtonImport").triggerClick();
    ASSERT_TRUE (runUntil ([&] { return asking.okCancelQuestions == 1; }, 20000));
    const auto question = asking.questions.back();
    EXPECT_TRUE (question.contains ("Track 2.wav: 1 sectors could not be read")) << question;
    EXPECT_TRUE (question.contains ("Track 3.wav: the disc was taken out")) << question;
    EXPECT_TRUE (question.contains (text ("AlertDialogWindow_ImportingCDCompleted_Mesasge")));
    EXPECT_NE (pane.getComponent(), nullptr) << "Continue keeps the window";
    // Staying open, the window looks at the drives again and finds the disc missing.
    ASSERT_TRUE (runUntil ([&] { return p.getImportState() == State::NoDisc; }, 3000)) << "the disc is gone";
}

// The track table as drawn during a rip: the rows alternate dark and lighter with a shadow along
// their left edge, and each track's bar says where the rip is: a finished track's is filled in
// 0xFF00D7FF, the running one's in 0xFFFF9E25 up to its percent, a waiting one's is empty.
TEST_F (CdImport, TheTrackTableDrawsStripedRowsAndEachTracksBarInTheColourOfItsState)
{
    // The program's look, as start-up installs it, draws the bars.
    CPKLookAndFeel look (CMBXResource::instance());
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    // Puts the default look back on every way out, including a failed ASSERT that returns early.
    // Being declared after the look it is destroyed first, so JUCE never keeps a pointer to a look
    // that is gone.
    struct LookBack
    {
        ~LookBack() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
    } lookBack;
    cdtest::registerFakeDisc ("F: fake", { { true, 300 }, { true, 3000 }, { true, 300 } });
    auto& p = open();
    ASSERT_TRUE (runUntil ([&] { return p.getTrackList().getNumRows() == 3; }));
    p.getRipJob().pauseAfterProgressMs = 15;
    juce::Image shot;
    int header = 0, rowHeight = 0;
    bool cancelled = false, inTrackTwo = false;
    p.onMessage = [&] (RecordingPane& r) {
        if (r.events.empty() || cancelled)
            return;
        // Progress entries carry no track number, so the start of track 2 is remembered to tell
        // its percentages from those of track 1.
        if (r.events.back() == "start 2")
            inTrackTwo = true;
        else if (inTrackTwo && r.events.back().rfind ("start", 0) != 0 && std::stoi (r.events.back()) >= 40)
        {
            // The table is drawn here, inside the message, because the cancel below takes the
            // window away. At 40 percent or more at least 10 of the bar's 26 pixels are filled,
            // well past the pixel sampled later, 3 from its left edge.
            r.getTable().updateContent();
            shot = r.getTable().createComponentSnapshot (r.getTable().getLocalBounds());
            header = r.getTable().getHeader().getHeight();
            rowHeight = r.getTable().getRowHeight();
            // The window goes with the cancelled rip.
            cancelled = true;
            for (auto* c : r.getRipThread()->getAlertWindow()->getChildren())
                if (auto* b = dynamic_cast<juce::Button*> (c))
                    b->triggerClick();
        }
    };
    button ("ButtonImport").triggerClick();
    ASSERT_TRUE (runUntil ([&] { return ! asking.messages.empty(); }, 20000));
    ASSERT_TRUE (shot.isValid());
    {
        auto file = artefacts().getChildFile ("track_table_ripping.png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (shot, out);
    }
    // The snapshot includes the header, so a row's top lies below it: row 2 starts at the header's
    // height plus two row heights.
    auto rowTop = [&] (int row) { return header + row * rowHeight; };
    // Backgrounds right of the columns' texts, and the left shadow.
    const int ground = shot.getWidth() - 30;
    for (int row = 0; row < 3; ++row)
    {
        SCOPED_TRACE (row);
        EXPECT_EQ (shot.getPixelAt (ground, rowTop (row) + rowHeight / 2).getARGB(), row % 2 != 0 ? 0xFF4D4D4Du : 0xFF333333u);
        // The shadow has to be darker than the row's ground 8 pixels in by more than 0.1 on JUCE's
        // brightness scale of 0 to 1.
        EXPECT_LT (shot.getPixelAt (0, rowTop (row) + 2).getBrightness() + 0.1f, shot.getPixelAt (8, rowTop (row) + 2).getBrightness());
    }
    // The bars (x 38, y 5, 26 x 9 in the first cell): the hue of their first third below the bar's
    // light middle line, or grey.
    auto barAt = [&] (int row) { return shot.getPixelAt (41, rowTop (row) + 12); };
    auto hueDegrees = [] (juce::Colour c) { return c.getHue() * 360.0f; };
    // Compared by hue because shading changes the lightness across the bar: 0xFF00D7FF has a hue
    // of about 189 degrees, so roughly 177 to 201 passes.
    EXPECT_NEAR (hueDegrees (barAt (0)), hueDegrees (juce::Colour (0xFF00D7FFu)), 12.0f) << barAt (0).toDisplayString (false);
    // The hue of a near-grey pixel says nothing, so some saturation is demanded as well.
    EXPECT_GT (barAt (0).getSaturation(), 0.25f);
    EXPECT_NEAR (hueDegrees (barAt (1)), hueDegrees (juce::Colour (0xFFFF9E25u)), 12.0f) << barAt (1).toDisplayString (false);
    EXPECT_GT (barAt (1).getSaturation(), 0.25f);
    // Track 3 is still waiting, so its pixel has to be the exact grey of an unfilled bar.
    EXPECT_EQ (barAt (2).getARGB(), 0xFFC6C6C6u) << barAt (2).toDisplayString (false);
}

// Every text of the import window reads at 4.5 : 1 or more on what lies under it.
// Escape is the close box's key: while a rip runs the box is off and Escape does nothing; other
// keys are not the window's.
TEST_F (CdImport, EscapeClosesTheWindowWheneverItsCloseBoxWould)
{
    auto& p = open();
    const juce::KeyPress escape (juce::KeyPress::escapeKey);
    // The rip's state, with no tick after it: the tick would list the drives' state again.
    p.setImportState (State::Importing);
    // The state alone does not touch the buttons; this call applies it, in place of the tick the
    // test avoids.
    p.refreshControls();
    ASSERT_FALSE (button ("ButtonClose").isEnabled());
    // The key counts as handled even though nothing closes, so it is not passed on to another
    // component.
    EXPECT_TRUE (p.keyPressed (escape));
    pump();
    pump();
    ASSERT_NE (pane.getComponent(), nullptr) << "Escape closed the window while its close box was off";
    p.setImportState (State::NoDisc);
    p.refreshControls();
    ASSERT_TRUE (button ("ButtonClose").isEnabled());
    EXPECT_FALSE (p.keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (p.keyPressed (escape));
    pump();
    pump();
    EXPECT_EQ (pane.getComponent(), nullptr);
    EXPECT_TRUE (CPKCommandManager::instance()->commandsEnabled);
    EXPECT_TRUE (processor->processingEnabled.load());
}

TEST_F (CdImport, EveryTextReadsOnItsGround)
{
    auto& p = open();
    // Waits for the status line, so that its text is among those audited.
    ASSERT_TRUE (runUntil ([&] { return status() == text ("ImportCD_Message_Row1Row2_NotFoundCD_and_InsertCD"); }, 2000));
    const auto audit = drawntext::auditTexts (p);
    drawntext::saveArtefact (audit.with, "panes/cdimport", "texts_cd_import.png");
    // Without a minimum number of texts found, an audit that saw nothing would pass the next
    // check.
    EXPECT_GT (audit.all.size(), 3u);
    EXPECT_TRUE (audit.below.empty()) << audit.report();
    button ("ButtonCancel").triggerClick();
    pump();
}
