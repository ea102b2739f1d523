#include "HeaderFixture.h"

#include "common/gui/CPKAlerts.h"
#include "platform/SafeFile.h"
#include "tests/common/gui/OwnXServer.h"

#include <cerrno>
#include <future>
#include <vector>

using namespace headerfixture;

namespace
{
using HeaderCommands = HeaderFixture;

const std::string python = PLEKTRA_PYTHON;

std::string here() { return (plektra::test::sourceDir() / "tests/common/panes/effectheader").string(); }

juce::String xpath (const juce::File& file, const juce::String& expression)
{
    std::string out;
    EXPECT_EQ (plektra::test::runProgram ({ "xmllint", "--xpath", expression.toStdString(), file.getFullPathName().toStdString() }, &out), 0);
    return juce::String (out).trim();
}

void clickOk (juce::Component& modal) { modal.exitModalState (1); }

// The oracle's word on `library`: its master of the first program and the reference to it hold the
// chain as the engine has it now, signed by the tester.
void expectTheLibraryHoldsTheChain (CPKEffectManager& engine, const juce::File& library, const char* scratch)
{
    std::unique_ptr<CPKFXData> expected (engine.captureGuitarProgram (false));
    ASSERT_NE (expected, nullptr);
    const juce::File expectedFile (juce::String ((plektra::test::freshDir (scratch) / "program.xml").string()));
    ASSERT_TRUE (expected->getXml()->writeTo (expectedFile));
    expected.release()->release();
    std::string out;
    EXPECT_EQ (plektra::test::runProgram ({ python, here() + "/check_saved_program.py", library.getFullPathName().toStdString(),
                                            expectedFile.getFullPathName().toStdString(), program1, setAProgram1, "tester" },
                                          &out),
               0)
        << out;
    EXPECT_EQ (juce::String (out).trim(), "ok");
}
} // namespace

TEST_F (HeaderCommands, SaveWritesTheChainIntoTheReferencesMaster)
{
    CPKPreferences::instance()->setStringValue ("UserInfo", "Settings", "UserName", "tester");
    makeHeader();
    const double edited = level() + 7.0;
    editLevel (edited);
    ASSERT_TRUE (program()->isEdited);

    header->buttonClicked (header->saveButton());
    EXPECT_FALSE (program()->isEdited);
    EXPECT_EQ (level(), edited);
    EXPECT_EQ (program()->id, juce::Uuid (setAProgram1)); // still the entry it was chosen from
    EXPECT_EQ (header->getProgramSelector()->getLastStatusText(), "Saving...");
    EXPECT_EQ (header->getProgramSelector()->getFlashCount(), 1);

    // The chain as it is now, beside the library as the program writes it.
    expectTheLibraryHoldsTheChain (*engine, saveLibrary ("Libraries.xml"), "expected");
    pump (50); // the notices of the re-apply arrive suppressed: no second flash
    EXPECT_EQ (header->getProgramSelector()->getFlashCount(), 1);
}

TEST_F (HeaderCommands, SaveKeepsAnotherAuthorsName)
{
    CPKPreferences::instance()->setStringValue ("UserInfo", "Settings", "UserName", "tester");
    masterElement (program2)->setAttribute ("Author", "someone");
    applyEntry (setAProgram2);
    makeHeader();
    editLevel (level() + 1.0);
    header->saveProgram();
    EXPECT_EQ (masterElement (program2)->getStringAttribute ("Author"), "someone");
    EXPECT_EQ (program()->getXml()->getStringAttribute ("Author"), "someone");
}

TEST_F (HeaderCommands, SaveWithoutItsLibraryItemSaysSoAndChangesNothing)
{
    makeHeader();
    editLevel (level() + 4.0);
    // The program's item leaves the library while the program is in the chain.
    ASSERT_TRUE (library->removeItemById (juce::Uuid (program1), library->findMasterLibrary ("Effect"), true));
    ASSERT_EQ (library->findItem (juce::Uuid (program1), {}, nullptr, true), nullptr);
    ASSERT_EQ (library->findItem (juce::Uuid (setAProgram1), {}, nullptr, true), nullptr);

    juce::String title;
    auto answer1 = answerNextModal ([&] (juce::Component& modal) {
        title = modal.getName();
        clickOk (modal);
    });
    header->saveProgram();
    EXPECT_EQ (title, "The guitar program was not saved.");
    EXPECT_TRUE (program()->isEdited);
    EXPECT_EQ (header->getProgramSelector()->getFlashCount(), 0);
    EXPECT_NE (header->getProgramSelector()->getLastStatusText(), "Saving...");
}

// A Save whose library file cannot be written is said where every write of the library is, once:
// the header adds no box of its own, least of all one that calls the program gone from the library.
TEST_F (HeaderCommands, ASaveTheDiskRefusesIsSaidOnceByTheLibrary)
{
    makeHeader();
    editLevel (level() + 2.0);
    std::vector<CPKLibraryManager::SaveFailure> told;
    library->setSaveFailureTeller ([&told] (const CPKLibraryManager::SaveFailure& f) { told.push_back (f); });
    library->setFileWriter ([] (const juce::File&, const juce::String&, juce::String* error, int* number) {
        *error = "No space left on device";
        *number = ENOSPC;
        return false;
    });
    juce::String boxed;
    auto answer = answerNextModal ([&] (juce::Component& modal) {
        boxed = modal.getName();
        clickOk (modal);
    });
    header->saveProgram();
    pump (40);
    EXPECT_EQ (boxed, "") << "the header said it too";
    ASSERT_EQ (told.size(), 1u);
    EXPECT_EQ (told[0].file, library->getLibraryFilePath (false));
    EXPECT_EQ (told[0].errorNumber, ENOSPC);
    library->setSaveFailureTeller ({});
    library->setFileWriter ({});
    if (auto* modal = juce::Component::getCurrentlyModalComponent())
        modal->exitModalState (0);
}

TEST_F (HeaderCommands, CancelWritesNothingAndDontAskAgainPersists)
{
    auto* prefs = CPKPreferences::instance();
    prefs->setIntValue ("Confirmation", "Settings", "GuitarProgramOverwriteWarning", 1);
    makeHeader();
    editLevel (level() + 5.0);
    const auto before = masterElement (program1)->toString();

    auto answer2 = answerNextModal ([] (juce::Component& modal) { modal.exitModalState (2); });
    header->saveProgram();
    EXPECT_EQ (masterElement (program1)->toString(), before);
    EXPECT_TRUE (program()->isEdited);
    EXPECT_TRUE (prefs->getBoolValue ("Confirmation", "Settings", "GuitarProgramOverwriteWarning", false));

    auto answer3 = answerNextModal ([] (juce::Component& modal) {
        for (auto* child : modal.getChildren())
            if (auto* toggle = dynamic_cast<juce::ToggleButton*> (child))
                toggle->setToggleState (true, juce::dontSendNotification);
        modal.exitModalState (1);
    });
    header->saveProgram();
    EXPECT_NE (masterElement (program1)->toString(), before);
    EXPECT_FALSE (program()->isEdited);

    prefs->setSavingEnabled (true);
    ASSERT_TRUE (prefs->save());
    prefs->setSavingEnabled (false);
    EXPECT_EQ (xpath (prefs->getFile(), "string(/*/Confirmation/Settings/@GuitarProgramOverwriteWarning)"), "0");

    // The next save asks nothing.
    editLevel (level() + 1.0);
    bool asked = false;
    auto answer4 = answerNextModal ([&] (juce::Component& modal) {
        asked = true;
        modal.exitModalState (2);
    });
    header->saveProgram();
    EXPECT_FALSE (program()->isEdited);
    pump (40);
    EXPECT_FALSE (asked);
    if (auto* modal = juce::Component::getCurrentlyModalComponent())
        modal->exitModalState (0);
}

TEST_F (HeaderCommands, CompareTwiceRestoresTheEditAndAnEditWhileComparingReplacesIt)
{
    makeHeader();
    const double saved = level();
    editLevel (saved + 10.0);

    header->buttonClicked (header->compareButton());
    EXPECT_TRUE (program()->isSaved);
    EXPECT_EQ (level(), saved);
    EXPECT_EQ (header->compareButton()->getImageRow(), 1);
    EXPECT_FALSE (header->saveButton()->isEnabled());
    header->buttonClicked (header->compareButton());
    EXPECT_FALSE (program()->isSaved);
    EXPECT_TRUE (program()->isEdited);
    EXPECT_EQ (level(), saved + 10.0);
    EXPECT_EQ (header->compareButton()->getImageRow(), 0);

    header->buttonClicked (header->compareButton());
    editLevel (saved + 20.0);
    EXPECT_FALSE (program()->isSaved);
    EXPECT_EQ (level(), saved + 20.0);
    // The set-aside edit is gone: comparing again and back gives the new one.
    header->buttonClicked (header->compareButton());
    header->buttonClicked (header->compareButton());
    EXPECT_EQ (level(), saved + 20.0);
}

TEST_F (HeaderCommands, StepButtonsWrapThroughTheListsPrograms)
{
    makeHeader();
    // Set A: program 1, a song, program 2; the song is passed over.
    header->buttonClicked (header->programDownButton());
    EXPECT_EQ (program()->id, juce::Uuid (setAProgram2));
    header->buttonClicked (header->programDownButton());
    EXPECT_EQ (program()->id, juce::Uuid (setAProgram1));
    header->buttonClicked (header->programUpButton());
    EXPECT_EQ (program()->id, juce::Uuid (setAProgram2));
}

// The snapshot menu is answered with keys from inside its loop; a toolkit menu closes itself once
// another program's window takes X's focus, or at a press it sees outside it, and the run's shared
// display has other tests' windows and presses at any moment: this check has a display of its own.
using HeaderMenus = plektra::test::OnOwnXServer<HeaderFixture>;

TEST_F (HeaderMenus, HundredAndOneSnapshotsKeepAHundredAndALoadedOneEditsTheProgram)
{
    makeHeader();
    auto* snapshots = CPKSnapshotManager::instance();
    snapshots->clearSnapshots();
    const double saved = level();
    for (int i = 0; i < 101; ++i)
    {
        editLevel (saved + 1.0 + (i % 50));
        header->buttonClicked (header->snapshotButton());
    }
    EXPECT_EQ (snapshots->getNumSnapshots(), 100);

    auto* prefs = CPKPreferences::instance();
    snapshots->saveState();
    prefs->setSavingEnabled (true);
    ASSERT_TRUE (prefs->save());
    prefs->setSavingEnabled (false);
    EXPECT_EQ (xpath (prefs->getFile(), "count(//Snapshots/Snapshot)"), "100");

    // Back to the saved settings, then the newest snapshot from the menu (Down, Return).
    applyEntry (setAProgram1);
    ASSERT_FALSE (program()->isEdited);
    bool answered = false;
    auto answer5 = answerNextModal (
        [&answered] (juce::Component& menu) {
            answered = true;
            menu.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
            menu.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        },
        "menu");
    header->buttonClicked (header->snapshotHistoryButton());
    ASSERT_TRUE (answered) << "the snapshot menu closed before its keys came";
    pump (50);
    EXPECT_EQ (program()->id, juce::Uuid (setAProgram1));
    EXPECT_TRUE (program()->isEdited);
    EXPECT_EQ (level(), saved + 1.0 + (100 % 50));

    // Save then writes the snapshot's settings into the library program.
    header->saveProgram();
    EXPECT_FALSE (program()->isEdited);
    auto* item = library->findItem (juce::Uuid (program1), {}, nullptr, true);
    ASSERT_NE (item, nullptr);
    const auto* levelElement = item->getXml()->getChildByName ("ProgramLevel");
    ASSERT_NE (levelElement, nullptr);
    EXPECT_EQ (levelElement->getDoubleAttribute ("Param", -1.0), saved + 1.0 + (100 % 50)) << levelElement->toString();
}

namespace
{
// A login the test decides, without the service.
struct LoggedIn : CAccountValidator
{
    juce::String user;
    bool valid = true;
    CMBXCriticalSection lock;
    CMBXCriticalSection& getLock() override { return lock; }
    bool isValid() const override { return valid; }
    void validate (const juce::String&, const juce::String&, std::function<void (int)>) override {}
    juce::String getUserName() const override { return user; }
    void revalidate() override {}
};
} // namespace

// Upload from the header asks about the chain's program: once it is edited it is the user's own,
// whoever signed the copy it came from; asked about a library item, the Author alone decides.
TEST_F (HeaderCommands, AnEditedCurrentProgramIsTheUsersOwnWhenTheCurrentProgramIsAsked)
{
    masterElement (program2)->setAttribute ("Author", "someone");
    applyEntry (setAProgram2);
    makeHeader();
    LoggedIn validator;
    validator.user = "tester";
    auto* item = program();
    ASSERT_FALSE (item->isEdited);
    ASSERT_EQ (item->getXml()->getStringAttribute ("Author"), "someone");
    EXPECT_FALSE (confirmProgramOwnership (item, false, true, &validator));

    editLevel (level() + 3.0);
    ASSERT_TRUE (program()->isEdited);
    item = program();
    EXPECT_TRUE (confirmProgramOwnership (item, false, true, &validator));
    EXPECT_FALSE (confirmProgramOwnership (item, false, false, &validator));
    validator.valid = false; // no login owns nothing, edited or not
    EXPECT_FALSE (confirmProgramOwnership (item, false, true, &validator));
    validator.valid = true;
    validator.user = "Someone"; // names compare exactly
    EXPECT_FALSE (confirmProgramOwnership (item, false, false, &validator));
    validator.user = "someone";
    EXPECT_TRUE (confirmProgramOwnership (item, false, false, &validator));
}

// Save is on the disk before it returns: in the auto-save copy, which the next start loads, so a
// kill right after it loses nothing; then in the library file, written off the caller's thread,
// after which the copy goes. Each file, read by the oracle, holds the saved chain.
TEST_F (HeaderCommands, SaveIsOnDiskWhenItReturns)
{
    CPKPreferences::instance()->setStringValue ("UserInfo", "Settings", "UserName", "tester");
    const auto onDisk = library->getLibraryFilePath (false);
    const auto before = onDisk.loadFileAsString();
    // The library file's write waits until the copy has been read, as a kill would find it.
    std::promise<void> copyRead;
    auto read = copyRead.get_future().share();
    library->setFileWriter ([&onDisk, read] (const juce::File& target, const juce::String& text, juce::String* error, int* number) {
        if (target == onDisk)
            read.wait();
        return plektra::platform::safefile::writeAtomically (target, text, 0644, error, number);
    });
    makeHeader();
    editLevel (level() + 5.0);
    header->saveProgram();
    ASSERT_FALSE (program()->isEdited);
    const auto copy = library->getAutosaveFile();
    expectTheLibraryHoldsTheChain (*engine, copy, "expected-in-copy");
    copyRead.set_value();
    library->waitForWrites();
    library->setFileWriter ({});
    ASSERT_NE (onDisk.loadFileAsString(), before) << "Save left the library file as it was";
    expectTheLibraryHoldsTheChain (*engine, onDisk, "expected-on-disk");
    EXPECT_FALSE (copy.exists());
}
