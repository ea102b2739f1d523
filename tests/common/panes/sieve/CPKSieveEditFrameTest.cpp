/*
 * Drives the Sieve's edit pages, the manager that switches between them and the program selector
 * strip through parameter changes, mouse events and posted messages. The fixtures put the page
 * under test over an engine, a library and a gui manager that the tests reach as members. Edits
 * and applied programs reach the widgets through the message queue, so most checks follow a
 * pump(), and a check placed before it shows that nothing has changed yet. The manager tests also
 * depend on the stored edit mode, which is read when the manager is created and written back when
 * it is released. The closing tests render a page to an image and measure its ink and contrast.
 */
#include "SievePaneFixture.h"

#include "common/panes/sieve/CPKSieveEasyPane.h"
#include "common/panes/sieve/CPKSieveEditModeManager.h"
#include "common/panes/sieve/CPKSieveExpertPane.h"
#include "common/panes/sieve/CPKSieveProgramSelector.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKTextButton.h"
#include "common/widgets/CPKLookAndFeel.h"
#include "marlow_juce/common/CMBXResource.h"

#include "tests/common/widgets/DrawnTextContrast.h"
#include "tests/common/widgets/TextContrastAudit.h"

#include <thread>

struct SieveEditFrame : SievePaneOf<CPKSieveExpertPane>
{
    // Calls the page's own mouseDown, so the press lands on the background handler even where a
    // child component covers that point.
    void press (int x, int y) { pane->mouseDown (mouseEventAt (*pane, (float) x, (float) y)); }
};

TEST_F (SieveEditFrame, ModeButtonsActAsOneSwitch)
{
    setParam (0, 0);
    // Brings the button images in line with the parameter directly, without waiting for a posted
    // message.
    pane->updateControls();
    EXPECT_EQ (pane->getReduceButton()->getImageRow(), 1);
    EXPECT_EQ (pane->getExtractButton()->getImageRow(), 0);
    pane->buttonClicked (pane->getReduceButton()); // the lit one switches too
    // Parameter and both images are checked with no pump() in between: the click itself has to
    // update them. Either button flips the mode, so two clicks lead from 0 to 1 and back to 0.
    EXPECT_EQ (param (0), 1.0f);
    EXPECT_EQ (pane->getReduceButton()->getImageRow(), 0);
    EXPECT_EQ (pane->getExtractButton()->getImageRow(), 1);
    pane->buttonClicked (pane->getExtractButton());
    EXPECT_EQ (param (0), 0.0f);
}

TEST_F (SieveEditFrame, BackgroundClicksHaveTheirHotZones)
{
    struct Row
    {
        int x, y;
        bool toggles;
    };
    // The false rows mark the edges of the zone: (50, 20) toggles but (50, 5) above it does not,
    // and (20, 20) toggles but (10, 20) to its left does not.
    const Row rows[] = { { 20, 20, true }, { 50, 20, true }, { 50, 5, false }, { 10, 20, false }, { 300, 100, false }, { 500, 100, false } };
    for (const auto& r : rows)
    {
        // Read anew for each row, because a toggling row leaves the bypass changed for the next
        // one; what counts is the change, not the state.
        const bool before = engine->isSieveBypassed();
        press (r.x, r.y);
        EXPECT_EQ (engine->isSieveBypassed() != before, r.toggles) << r.x << ", " << r.y;
    }
    pump();
    // The power button is lit (row 1) while the Sieve is running, so its row is the inverse of the
    // bypass flag.
    EXPECT_EQ (pane->getPowerButton()->getImageRow(), engine->isSieveBypassed() ? 0 : 1);
}

TEST_F (SieveEditFrame, SaveFollowsEditsOnTheMessageThreadOnly)
{
    auto* item = firstSieveItem();
    ASSERT_NE (item, nullptr);
    engine->applySieveProgram (item, true);
    pump();
    EXPECT_FALSE (pane->getSaveButton()->isEnabled());
    EXPECT_TRUE (pane->getSaveAsButton()->isEnabled());
    // The file's attributes count from 1 and the engine's parameters from 0, so Param4 is
    // parameter 3.
    const double width = item->getXml()->getDoubleAttribute ("Param4");
    // The new width must differ clearly from the stored one: a stored 0.6 gives 0.2, a stored 0.5
    // gives 0.9, so the gap is more than 0.3 either way.
    std::thread setter ([this, width] { setParam (3, width > 0.5 ? 0.2 : 0.9); });
    setter.join();
    EXPECT_FALSE (pane->getSaveButton()->isEnabled()); // nothing ran on the setter's thread
    pump();
    EXPECT_TRUE (pane->getSaveButton()->isEnabled());
    // Going back to the stored width has to disable Save again: being edited means differing from
    // the program, not having been touched once.
    setParam (3, width);
    pump();
    EXPECT_FALSE (pane->getSaveButton()->isEnabled());
}

TEST_F (SieveEditFrame, SaveWritesTheLibraryItemAndKeepsItsAuthor)
{
    auto* item = firstSieveItem();
    ASSERT_NE (item, nullptr);
    // Id and author are copied before the save, so that the checks below can look the item up
    // afresh by id and compare it with what it held before.
    const auto id = item->id;
    const auto author = item->getXml()->getStringAttribute ("Author");
    engine->applySieveProgram (item, true);
    setParam (3, 0.77);
    setParam (4, -1.25);
    // With this setting at 0 the save goes ahead without asking, which the check for no messages
    // at the end relies on.
    CPKPreferences::instance()->setIntValue ("Confirmation", "Settings", "SieveProgramOverwriteWarning", 0);
    pane->saveProgram();
    auto* saved = library->findItem (id, {}, nullptr, true);
    ASSERT_NE (saved, nullptr);
    EXPECT_NEAR (saved->getXml()->getDoubleAttribute ("Param4"), 0.77, 1e-6);
    EXPECT_NEAR (saved->getXml()->getDoubleAttribute ("Param5"), -1.25, 1e-6);
    EXPECT_EQ (saved->getXml()->getStringAttribute ("Author"), author);
    EXPECT_TRUE (dialogs.messages.empty());
}

TEST_F (SieveEditFrame, SaveWithoutItsLibraryItemWarnsAndAppliesNothing)
{
    juce::XmlElement element ("Item");
    element.setAttribute ("Type", "Sieve");
    // A fresh id that is not in the library. The program can be applied to the engine, but a save
    // finds no item to write to.
    const auto orphanId = juce::Uuid();
    element.setAttribute ("ID", orphanId.toString());
    element.setAttribute ("OriginalID", orphanId.toString());
    element.setAttribute ("Name", "Orphan");
    auto* node = CPKLibData::createFromXml (&element);
    ASSERT_NE (node, nullptr);
    engine->applySieveProgram (node, true);
    // Gives up the test's own reference; from here on the program has to live through the engine's
    // hold on it.
    node->release();
    setParam (3, 0.66);
    CPKPreferences::instance()->setIntValue ("Confirmation", "Settings", "SieveProgramOverwriteWarning", 0);
    int applied = 0;
    // Counts program changes through a reference to the local above. It is added after the orphan
    // has been applied, so that it watches the save, and is removed again while both locals still
    // exist.
    struct Counter : CPKEffectListener
    {
        int& n;
        explicit Counter (int& c) : n (c) {}
        void sieveProgramChanged (CPKEffectManager*) override { ++n; }
    } counter (applied);
    engine->addListener (&counter);
    pane->saveProgram();
    engine->removeListener (&counter);
    EXPECT_EQ (applied, 0);
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].icon, juce::MessageBoxIconType::WarningIcon);
    // The failed save must not add the orphan to the library by the back door either.
    EXPECT_EQ (library->findItem (orphanId, {}, nullptr, true), nullptr);
}

TEST_F (SieveEditFrame, DraggingStopsAtTheDesktopEdges)
{
    // On the desktop the page's position is a screen position, which is what the drag and the gui
    // manager's stored position are compared in.
    pane->addToDesktop (0);
    gui->setSieveEditWindowPosition (100, 100);
    // Pressed near the page's top-left corner, its window standing right of the middle at the
    // screen's top; the drag reads where the pointer stands on the screen, put at the bottom-left
    // corner: further left and down from the press than the desktop's edges let the page go.
    pane->setTopLeftPosition (600, 0);
    // The press stands at screen x 600 + 10 = 610, so the pointer at 0 is 610 pixels to its left,
    // while from the stored x of 100 there are just 552 pixels to the limit of -452.
    juce::Desktop::setMousePosition ({ 0, getTotalDisplayHeight() - 1 });
    pane->mouseDrag (mouseEventAt (*pane, 0.0f, 0.0f, {}, { 10.0f, 10.0f }));
    int x, y;
    gui->getSieveEditWindowPosition (x, y);
    // The left limit lets the page hang out of the screen: 60 - 512 = -452. Downwards the page's
    // top stops 50 pixels above the bottom edge. The stored position and the page itself must
    // agree on both.
    EXPECT_EQ (x, 60 - 512);
    EXPECT_EQ (y, getTotalDisplayHeight() - 50);
    EXPECT_EQ (pane->getPosition(), juce::Point<int> (x, y));
    pane->mouseUp (mouseEventAt (*pane, 0, 0));
    pane->removeFromDesktop();
}

//==================================================================================================
// The edit-mode manager

struct SieveEditModes : SievePaneShell
{
    void TearDown() override
    {
        // One release may not be enough, as a test can leave the manager held, for instance when
        // the gui manager created it. The loop drops every hold before the shell is torn down, so
        // no page outlives it.
        while (CPKSieveEditModeManager::instance() != nullptr)
            CPKSieveEditModeManager::releaseInstance();
        SievePaneShell::TearDown();
    }
    // The fallback of -1 is neither page, so a mode that was not written cannot pass for 0 or 1.
    static int storedMode() { return CPKPreferences::instance()->getIntValue ("Sieve", "Settings", "EditMode", -1); }
};

// The stored values 7 and -1 both open page 0, and 1 opens page 1. The release at the end of each
// round writes the corrected mode back, so 7 becomes 0, and lets the next round's getInstance read
// the preference anew.
TEST_F (SieveEditModes, AStoredModeOutsideThePagesCountsAsEasy)
{
    for (int stored : { 7, -1, 1 })
    {
        CPKPreferences::instance()->setIntValue ("Sieve", "Settings", "EditMode", stored);
        auto* m = CPKSieveEditModeManager::getInstance();
        EXPECT_EQ (m->getEditMode(), stored == 1 ? 1 : 0) << stored;
        EXPECT_EQ (m->getCurrentPane(), m->getPane (m->getEditMode()));
        CPKSieveEditModeManager::releaseInstance();
        EXPECT_EQ (storedMode(), stored == 1 ? 1 : 0);
    }
}

TEST_F (SieveEditModes, SwitchesShowTheNewPageBeforeHidingTheOldAtOnePlace)
{
    auto* m = CPKSieveEditModeManager::getInstance();
    pump();
    m->setPanesPosition (40, 50);
    // Page 1 is hidden at this point and still has to move, so that a later switch shows it at the
    // same place.
    EXPECT_EQ (m->getPane (1)->getPosition(), juce::Point<int> (40, 50));
    m->setCurrentPaneVisible (true);
    EXPECT_TRUE (m->getPane (0)->isVisible());
    EXPECT_TRUE (m->getPane (0)->isOnDesktop());
    EXPECT_TRUE (m->getPane (0)->isAlwaysOnTop());

    m->setEditMode (0); // the same mode posts nothing
    m->setEditMode (1);
    // Two opposite switches are waiting when pump() runs. Once both are worked through, page 0
    // must be the visible one and not stay hidden by the first switch.
    m->setEditMode (0);
    pump();
    EXPECT_EQ (m->getEditMode(), 0);
    EXPECT_TRUE (m->getPane (0)->isVisible());
    EXPECT_FALSE (m->getPane (1)->isVisible());

    m->setEditMode (1);
    pump();
    EXPECT_TRUE (m->getPane (1)->isVisible());
    EXPECT_FALSE (m->getPane (0)->isVisible());
    CPKSieveEditModeManager::releaseInstance();
    // The mode reaches the preferences with the release, so it is read after it.
    EXPECT_EQ (storedMode(), 1);
}

TEST_F (SieveEditModes, AShownPageMovedByOthersGoesBackOnceWhereItWasAsked)
{
    auto* m = CPKSieveEditModeManager::getInstance();
    pump();
    m->setPanesPosition (140, 150);
    m->setCurrentPaneVisible (true);
    // The manager keeps both pages, so this pointer stays the shown page as long as the mode does
    // not change.
    auto* pane = m->getPane (m->getEditMode());
    // The program's own move while the page waits for its place stands.
    m->setPanesPosition (160, 170);
    pump();
    EXPECT_EQ (pane->getPosition(), juce::Point<int> (160, 170));
    // A move the program did not ask for (a window manager placing the window itself) is undone once.
    pane->setTopLeftPosition (0, 0);
    pump();
    EXPECT_EQ (pane->getPosition(), juce::Point<int> (160, 170));
    // The one correction was used up by the move to (0, 0), so this second foreign move stands.
    // Were it undone too, the page and a window manager could keep moving it against each other.
    pane->setTopLeftPosition (30, 40);
    pump();
    EXPECT_EQ (pane->getPosition(), juce::Point<int> (30, 40));
    CPKSieveEditModeManager::releaseInstance();
}

TEST_F (SieveEditModes, TheGuiManagerShowsHidesAndTogglesThePages)
{
    mainWindowExists = true;
    // Set before the manager exists; the page must still come up at (30, 40) once it is shown.
    gui->setSieveEditWindowPosition (30, 40);
    gui->tick(); // creates the manager
    gui->setSieveEditPanelShown (true);
    // The request to show or hide is followed by a tick each time, as the gui manager acts on it
    // there.
    gui->tick();
    pump();
    auto* pane = gui->getSieveEditPane();
    ASSERT_NE (pane, nullptr);
    EXPECT_TRUE (pane->isVisible());
    EXPECT_EQ (pane->getPosition(), juce::Point<int> (30, 40));
    gui->toggleSieveEditMode();
    pump();
    // Toggling swaps which page the gui manager hands out, while the old page lives on and can
    // still be asked whether it is hidden.
    EXPECT_NE (gui->getSieveEditPane(), pane);
    EXPECT_TRUE (gui->getSieveEditPane()->isVisible());
    EXPECT_FALSE (pane->isVisible());
    gui->setSieveEditPanelShown (false);
    gui->tick();
    EXPECT_FALSE (gui->getSieveEditPane()->isVisible());
    mainWindowExists = false;
}

//==================================================================================================
// The program selector

struct SieveSelector : SievePaneOf<CPKSieveProgramSelector>
{
};

TEST_F (SieveSelector, MenuListsTheSieveProgramsUnderMyLibraryAndAppliesTheChoice)
{
    juce::PopupMenu menu;
    CPKSieveProgramSelector::MenuEntries entries;
    // Fills entries with library ids in menu order: the entry at index i has the menu id
    // firstMenuId + i.
    pane->buildMenu (menu, entries);
    ASSERT_FALSE (entries.empty());
    for (auto& id : entries)
    {
        auto* item = library->findItem (id, {}, nullptr, true);
        ASSERT_NE (item, nullptr);
        const auto type = item->getXml()->getStringAttribute ("Type");
        EXPECT_TRUE (type == "Sieve" || type == "Sieve_200") << type;
    }
    // The chosen entry is found again after the menu closed and applied; 0 and unknown ids are nothing.
    const auto chosen = entries.back();
    // Replaces the real popup, which would wait for a user, with one that closes without a choice
    // (0).
    pane->runMenu = [] (const juce::PopupMenu&) { return 0; };
    pane->mouseDown (mouseEventAt (*pane, 5, 5));
    // One past the last id: with three entries the valid ids are firstMenuId to firstMenuId + 2,
    // and firstMenuId + 3 must be ignored.
    pane->applyMenuResult (CPKSieveProgramSelector::firstMenuId + (int) entries.size(), entries);
    EXPECT_NE (engine->holdCurrentSieveProgram()->id, chosen);
    pane->applyMenuResult (CPKSieveProgramSelector::firstMenuId + (int) entries.size() - 1, entries);
    EXPECT_EQ (engine->holdCurrentSieveProgram()->id, chosen);
    pump();
    auto* item = library->findItem (chosen, {}, nullptr, true);
    EXPECT_EQ (pane->getProgramLabel()->getText(), item->getXml()->getStringAttribute ("Name"));

    // A rebuilt menu ticks exactly the current program.
    juce::PopupMenu again;
    CPKSieveProgramSelector::MenuEntries entriesAgain;
    pane->buildMenu (again, entriesAgain);
    int ticked = 0;
    // Programs can sit in submenus, so the count goes down into each of them. It is a
    // std::function because a lambda held by auto could not call itself by name.
    std::function<void (const juce::PopupMenu&)> count = [&] (const juce::PopupMenu& m) {
        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
        {
            ticked += it.getItem().isTicked ? 1 : 0;
            if (auto* sub = it.getItem().subMenu.get())
                count (*sub);
        }
    };
    count (again);
    EXPECT_EQ (ticked, 1);
}

TEST_F (SieveSelector, TheNameTurnsItalicWhileTheProgramIsEdited)
{
    auto* item = firstSieveItem();
    engine->applySieveProgram (item, true);
    pump();
    // Freshly applied, the parameters equal the program, so the name is upright; it follows the
    // same comparison with the stored width as the Save button.
    EXPECT_FALSE (pane->getProgramLabel()->getFont().isItalic());
    const double width = item->getXml()->getDoubleAttribute ("Param4");
    setParam (3, width > 0.5 ? 0.2 : 0.9);
    pump();
    EXPECT_TRUE (pane->getProgramLabel()->getFont().isItalic());
    // Italic is added to the bold face and must not replace it.
    EXPECT_TRUE (pane->getProgramLabel()->getFont().isBold());
    setParam (3, width);
    pump();
    EXPECT_FALSE (pane->getProgramLabel()->getFont().isItalic());
    // The status word has a place in the strip's right third.
    pane->setBounds (0, 0, 208, 24);
    // Integer division: 208 / 3 is 69, so the word may start at x 139 at the earliest.
    EXPECT_GE (pane->getStatusLabel()->getX(), 208 - 208 / 3);
    EXPECT_GE (pane->getStatusLabel()->getHeight(), 13);
}

// Below the pages the panel's foot is no empty band: it carries the Sieve's name plate, its symbol
// and its name, in both editions.
TEST_F (SieveEditFrame, TheFootBelowThePagesCarriesTheSievesNamePlate)
{
    const auto image = drawntext::render (*pane);
    drawntext::saveArtefact (image, "panes/sieve", "frame_foot.png");
    // The strip from y 232 down to the page's lower edge, over its full width.
    const juce::Rectangle<int> foot (0, 232, pane->getWidth(), pane->getHeight() - 232);
    EXPECT_GT (drawntext::warmInk (image, foot), 300) << "no symbol or name in the foot";
    EXPECT_GT (drawntext::luminanceSpread (image, foot), 0.05);
}

// "Editing..." and "Loading..." show in the strip's right third; the program's name then ends before
// them (cut, never drawn under the word) and takes the whole strip again once the word has gone.
TEST_F (SieveSelector, TheStatusWordNeverCoversTheProgramsName)
{
    pane->setBounds (0, 0, 208, 24);
    auto* item = firstSieveItem();
    // A name too long for a strip of 208 pixels, set before the program is applied so that the
    // label takes it over.
    item->getXml()->setAttribute ("Name", "Guitar Solo CLASSIC (Center-Wide) Reduction");
    engine->applySieveProgram (item, true);
    pump();
    const double width = item->getXml()->getDoubleAttribute ("Param4");
    setParam (3, width > 0.5 ? 0.2 : 0.9);
    pump();
    auto* status = pane->getStatusLabel();
    // Without the word on show the overlap check below would prove nothing, so the test stops
    // here.
    ASSERT_EQ (status->getText(), "Editing...");
    // the name's ink: the strip drawn with and without the name, the status word left out
    const auto word = status->getText();
    status->setText ({}, juce::dontSendNotification);
    const auto withName = drawntext::render (*pane);
    const auto name = pane->getProgramLabel()->getText();
    // The name is kept first, then emptied between the two renderings; as nothing else changes,
    // differing pixels are the name's ink. Both texts are put back before the artefact is drawn.
    pane->getProgramLabel()->setText ({}, juce::dontSendNotification);
    const auto withoutName = drawntext::render (*pane);
    pane->getProgramLabel()->setText (name, juce::dontSendNotification);
    status->setText (word, juce::dontSendNotification);
    drawntext::saveArtefact (drawntext::render (*pane), "panes/sieve", "selector_editing.png");
    int under = 0, inked = 0;
    for (int y = 0; y < withName.getHeight(); ++y)
        for (int x = 0; x < withName.getWidth(); ++x)
            if (drawntext::differs (withName.getPixelAt (x, y), withoutName.getPixelAt (x, y)))
            {
                ++inked;
                // Emptying the status text leaves the label's bounds in place, so they still mark
                // where the word stood.
                under += status->getBounds().contains (x, y) ? 1 : 0;
            }
    // Guards the next check: a name that was not drawn at all would also have no ink under the
    // word.
    EXPECT_GT (inked, 50);
    EXPECT_EQ (under, 0) << "the name runs under the status word";
    // the word goes, the name takes the strip again
    EXPECT_TRUE (plektra::test::waitUntil ([&] {
        // The word goes by way of messages, so they must be run on each try. The name counts as
        // widened once its right edge passes the middle of the status label.
        pump();
        return pane->getProgramLabel()->getRight() > status->getX() + status->getWidth() / 2;
    }));
}

// Every text of the Sieve panel, the expert page and the easy one, reads at 4.5 : 1 or more on what
// lies under it, drawn with the program's look.
namespace
{
// Audits a page under the program's look and fails if a text is below the contrast limit. More
// than atLeast texts must be found, so that an audit that finds next to nothing does not pass.
void expectEveryTextReads (juce::Component& page, const char* artefact, size_t atLeast)
{
    CPKLookAndFeel look (CMBXResource::instance());
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    page.sendLookAndFeelChange();
    const auto audit = drawntext::auditTexts (page);
    // The look is a local object, so the default is reset and the page told about it before the
    // function returns; otherwise both would be left with a dangling pointer.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    page.sendLookAndFeelChange();
    drawntext::saveArtefact (audit.with, "panes/sieve", artefact);
    EXPECT_GT (audit.all.size(), atLeast);
    EXPECT_TRUE (audit.below.empty()) << audit.report();
}
} // namespace

TEST_F (SieveEditFrame, EveryTextOfTheExpertPageReadsOnItsGround)
{
    // More than three texts are required here, and more than two on the easy page.
    expectEveryTextReads (*pane, "texts_expert.png", 3);
}

using SieveEasyFrame = SievePaneOf<CPKSieveEasyPane>;

TEST_F (SieveEasyFrame, EveryTextOfTheEasyPageReadsOnItsGround)
{
    expectEveryTextReads (*pane, "texts_easy.png", 2);
}
