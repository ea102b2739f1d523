/*
 * Drives the application's commands by their numeric ids and checks what they leave behind: a
 * recorded hook call, a dialog request, changed player, view or library state, or a file on disk.
 * The CommandShell fixture starts the shell, fetches the singletons and fills the outward hooks
 * with functions that append to one list. The inherited dialogs object gives scripted answers and
 * keeps what was asked or shown. A test therefore sets the answers first, performs a command, then
 * reads the records. Because the managers are shared singletons, set-up and tear-down bracket the
 * tests, and switches such as commandsEnabled are put back after use.
 */
#include "GuiShellFixture.h"

#include "common/import/CPKItunesLibraryImporter.h"
#include "common/import/CPKSieveEasyEditPresetManager.h"
#include "common/library/CPKLibData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/player/CPKAudioPlayerManager.h"
#include "common/widgets/CPKLookAndFeel.h"
#include "tests/common/gui/InterfaceLanguage.h"
#include "tests/common/widgets/DrawnTextContrast.h"
#include "tests/support/TestSupport.h"

#include <map>
#include <set>

namespace
{
// The command manager with the player, the library and every hook that reaches outside this layer
// writing down that it was called.
struct CommandShell : GuiShellFixture
{
    // Names in the order of the calls, duplicates kept. The list is not emptied during a test, so
    // an entry means "called at some time since SetUp", not "called by the last command".
    std::vector<juce::String> hooksCalled;
    // The three pointers are borrowed from singletons: SetUp fetches them and TearDown releases
    // the instances, so a test must not delete them.
    CPKCommandManager* commands = nullptr;
    CPKAudioPlayerManager* player = nullptr;
    CPKLibraryManager* library = nullptr;

    void SetUp() override
    {
        // The shell comes first, then library, player and command manager. TearDown goes the
        // opposite way, so the command manager is released while the player and the library still
        // exist.
        GuiShellFixture::SetUp();
        startGui();
        library = CPKLibraryManager::getInstance();
        library->initialise();
        player = CPKAudioPlayerManager::getInstance();
        commands = CPKCommandManager::getInstance();
        // Builds a hook that records a fixed name. The closure keeps the bare pointer and the
        // fixture's this, so the name must be a string literal and the hook must not be called
        // once the fixture is gone.
        auto note = [this] (const char* name) { return [this, name] { hooksCalled.push_back (name); }; };
        auto& h = CPKCommandManager::hooks();
        h.quit = note ("quit");
        // The id becomes part of the record, so 101 and 111, which share this hook, stay
        // distinguishable as "list view 101" and "list view 111".
        h.listViewCommand = [this] (int id) { hooksCalled.push_back ("list view " + juce::String (id)); };
        h.importCd = note ("import CD");
        // With the answer "not open", command 402 is expected to go on to showPreferencesWindow.
        h.isPreferencesWindowOpen = [] { return false; };
        h.showPreferencesWindow = note ("preferences");
        h.showLoginWindow = note ("login");
        h.showAudioSettings = note ("audio settings");
        h.softwareUpdate = note ("software update");
        h.importItunes = note ("iTunes");
        h.command9092 = note ("9092");
        // Answers that no preset is current: both outputs are -1 and the result is false. Command
        // 9091 is judged by having asked, not by what it does with a preset.
        h.currentEasyEditPreset = [this] (int& part, int& pan) {
            hooksCalled.push_back ("current preset");
            part = pan = -1;
            return false;
        };
    }
    void TearDown() override
    {
        // Released in the reverse order of SetUp, before the shell underneath is taken down.
        CPKCommandManager::releaseInstance();
        CPKAudioPlayerManager::releaseInstance();
        CPKLibraryManager::releaseInstance();
        GuiShellFixture::TearDown();
    }

    // Expected addresses are looked up by key, so a test proves that a command uses the right
    // table entry without repeating the entry's content.
    juce::String text (const char* key) { return CMBXResource::instance()->getString (key); }
    bool called (const juce::String& hook) const { return std::find (hooksCalled.begin(), hooksCalled.end(), hook) != hooksCalled.end(); }
};

// Counts the calls instead of setting a flag, so a command that notified twice would fail the
// comparison with 1.
struct MarkerListener : CPKCommandManagerListener
{
    int next = 0, previous = 0;
    void selectNextMarker (CPKCommandManager*) override { ++next; }
    void selectPreviousMarker (CPKCommandManager*) override { ++previous; }
};
} // namespace

// Performs the menu's commands one after the other in a single session, so state carries over: 213
// expects the repeat mode 2 that 212 left. An entry of the table has to hold after all the
// commands before it in the menu, not just after a fresh start.
TEST_F (CommandShell, EveryCommandOfTheMenuDoesWhatItsEntrySays)
{
    // A menu entry's text as the menu shows it, without its closing dots.
    auto menuText = [] (const char* key) { return CMBXResource::instance()->getString (key).trimCharactersAtEnd ("."); };
    // Pins one text to a literal. The chooser titles further down are compared with the result of
    // this same lookup, and without a fixed point a lookup that gave the wrong text on both sides
    // would pass.
    EXPECT_EQ (menuText ("Menu_System_File_AddToLibrary"), "Add to Library");
    juce::Array<int> ids;
    commands->collectCommandIds (commands->getMenu(), ids);
    // The sum is 143. Its last term, 93, is made up of the 90 presets 9001 to 9090 and the
    // commands 9000, 9091 and 9092. A wrong count stops the test here, before any command runs.
    ASSERT_EQ (ids.size(), 13 + 15 + 7 + 3 + 12 + 93);

    MarkerListener markers;
    commands->addListener (&markers);
    auto* gui = CPKGuiManager::instance();
    // Reads the four view states afresh at each call and packs them into a tuple, so one
    // comparison shows whether any of them moved.
    const auto before = [&] { return std::tuple { gui->isSieveEditPanelShown(), gui->isMarkerListShown(), gui->isPedalSettingsShown(), gui->isPlayerZoomEnabled() }; };

    // What each command leaves behind; commands without an entry must at least be known.
    const std::map<int, std::function<void()>> effects = {
        { 101, [&] { EXPECT_TRUE (called ("list view 101")); } },
        // Each chooser is titled by its command, and offers every kind of song the program reads.
        { 103, [&] { EXPECT_EQ (dialogs.openPatterns.back(), "*.aif;*.aiff;*.wav;*.wave;*.mp3;*.m4a;*.wma;*.flac;*.ogg;*.oga;*.opus;*.dsf;*.dff");
                     // The records are read with back(). An entry runs straight after its command,
                     // so the newest record is that command's own. Open and save choosers share
                     // the one list of titles.
                     EXPECT_EQ (dialogs.chooserTitles.back(), menuText ("Menu_System_File_AddToLibrary")); } },
        { 104, [&] { EXPECT_TRUE (called ("iTunes")); } },
        { 105, [&] { EXPECT_TRUE (called ("import CD")); EXPECT_FALSE (commands->commandsEnabled); commands->commandsEnabled = true; } },
        { 106, [&] { EXPECT_EQ (dialogs.openPatterns.back(), "*.sdlp"); EXPECT_EQ (dialogs.chooserTitles.back(), menuText ("Menu_System_File_ImportSundialMKProgram")); } },
        { 107, [&] { EXPECT_EQ (dialogs.openPatterns.back(), "*.pkq;*.xml"); EXPECT_EQ (dialogs.chooserTitles.back(), menuText ("Menu_System_File_ImportGuitarProgram")); } },
        { 108, [&] { EXPECT_EQ (dialogs.savePatterns.back(), "*.pkq"); EXPECT_EQ (dialogs.chooserTitles.back(), menuText ("Menu_System_File_ExportGuitarProgram")); } },
        { 109, [&] { EXPECT_EQ (dialogs.openPatterns.back(), "*.sieve;*.xml"); EXPECT_EQ (dialogs.chooserTitles.back(), menuText ("Menu_System_File_ImportSieveProgram")); } },
        { 110, [&] { EXPECT_EQ (dialogs.savePatterns.back(), "*.sieve"); EXPECT_EQ (dialogs.chooserTitles.back(), menuText ("Menu_System_File_ExportSieveProgram")); } },
        { 111, [&] { EXPECT_TRUE (called ("list view 111")); } },
        { 112, [&] { EXPECT_TRUE (called ("quit")); } },
        { 203, [&] { EXPECT_EQ (player->getPlayState(), 0); EXPECT_DOUBLE_EQ (player->getPosition(), 0.0); } },
        { 208, [&] { EXPECT_EQ (markers.next, 1); } },
        { 209, [&] { EXPECT_EQ (markers.previous, 1); } },
        { 210, [&] { EXPECT_EQ (player->getRepeatMode(), 0); } },
        { 211, [&] { EXPECT_EQ (player->getRepeatMode(), 1); } },
        { 212, [&] { EXPECT_EQ (player->getRepeatMode(), 2); } },
        { 213, [&] { EXPECT_TRUE (player->isLoopEnabled()); EXPECT_EQ (player->getRepeatMode(), 2); } },
        { 214, [&] { EXPECT_TRUE (player->isAutoChangeOn()); } },
        { 300, [&] { EXPECT_TRUE (gui->isSieveEditPanelShown()); } },
        { 301, [&] { EXPECT_TRUE (gui->isMarkerListShown()); } },
        { 302, [&] { EXPECT_TRUE (gui->isPedalSettingsShown()); } },
        { 303, [&] { EXPECT_FALSE (gui->isPlayerZoomEnabled()); } },
        { 400, [&] { EXPECT_EQ (dialogs.urls.back(), text ("URL_PlektraOnlineSite")); } },
        { 401, [&] { EXPECT_EQ (dialogs.urls.back(), text ("URL_TabwrightSite")); } },
        { 402, [&] { EXPECT_TRUE (called ("preferences")); } },
        { 500, [&] { EXPECT_EQ (dialogs.documents.back().getFileName(), "Plektra_OM_E.pdf"); } },
        { 501, [&] { EXPECT_EQ (dialogs.documents.back().getFileName(), "Plektra_FX_E.pdf"); } },
        { 502, [&] { EXPECT_EQ (dialogs.documents.back().getFileName(), "Plektra_ISG_E.pdf"); } },
        { 503, [&] { EXPECT_EQ (dialogs.documents.back().getFileName(), "Plektra_Shortcut_E.pdf"); } },
        { 504, [&] { EXPECT_EQ (dialogs.urls.back(), text ("URL_PlektraOnline_FAQPage")); } },
        { 505, [&] { EXPECT_EQ (dialogs.urls.back(), text ("URL_PlektraOnline_ForumPage")); } },
        { 506, [&] { EXPECT_TRUE (called ("software update")); } },
        { 507, [&] { EXPECT_EQ (dialogs.urls.back(), text ("URL_PlektraOnline_UserRegistrationPage")); } },
        { 508, [&] { EXPECT_TRUE (called ("login")); } },
        { 509, [&] { EXPECT_EQ (dialogs.urls.back(), text ("URL_PlektraOnline_MyPage")); } },
        { 510, [&] { EXPECT_EQ (dialogs.urls.back(), text ("URL_ALDORSite")); } },
        { 511, [&] { EXPECT_EQ (dialogs.urls.back(), text ("URL_IMSTASite")); } },
        { 9000, [&] { EXPECT_TRUE (called ("audio settings")); } },
        { 9091, [&] { EXPECT_TRUE (called ("current preset")); } },
        { 9092, [&] { EXPECT_TRUE (called ("9092")); } },
    };
    // Marker playback starts switched off, so that 214, which must leave it on, has something to
    // change.
    player->setMarkerPlayback (false);
    const auto viewBefore = before();
    for (int id : ids)
    {
        SCOPED_TRACE (id);
        if (id >= 300 && id <= 303)
        {
            // The view commands are performed twice each, see the end of the loop, so the states
            // must equal the starting ones whenever the next view command comes up.
            EXPECT_EQ (before(), viewBefore); // each view command flips only its own request
        }
        // Resolves the selected id to a node again at each call, because a command may move the
        // selection to a node that did not exist before.
        auto selectedNode = [this] { return library->findNode (library->getSelectedLibraryId(), nullptr, true); };
        const auto selectedBefore = selectedNode();
        // The second argument is the key-down flag. A true result says the id is known. Command
        // 105 leaves commandsEnabled false, and its entry in the table switches it on again for
        // the commands that follow.
        EXPECT_TRUE (commands->performCommand (id, false));
        if (auto it = effects.find (id); it != effects.end())
            it->second();
        // These two stand outside the table because they need the selection from before the
        // command: the new node must exist, be selected and differ from the old one.
        if (id == 100 || id == 102)
        {
            auto* selected = selectedNode();
            ASSERT_NE (selected, nullptr);
            EXPECT_NE (selected, selectedBefore);
            // The tag tells the two apart: 100 makes a "Library" element and 102 a "Folder"
            // element.
            EXPECT_EQ (selected->getXml()->getTagName(), id == 100 ? "Library" : "Folder");
        }
        if (id >= 300 && id <= 303)
            commands->performCommand (id, false); // back as it was for the next one
    }
    // The neighbours just outside the known ids: 100 is the lowest and 9092 the highest, so 99 and
    // 9093 must be refused.
    EXPECT_FALSE (commands->performCommand (99, false));
    EXPECT_FALSE (commands->performCommand (9093, false));
    commands->removeListener (&markers);
}

TEST_F (CommandShell, ManualWithoutPdfApplicationShowsTheWarning)
{
    // The scripted answer stands in for the desktop, so no real viewer is started and the outcome
    // does not depend on what is installed.
    dialogs.documentAnswer = CPKDialogService::OpenResult::noApplication;
    commands->performCommand (500, false);
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].title, "Cannot open the Owner's manual.");
    // The warning goes on to name a viewer to install and the file that would have opened.
    const auto& message = dialogs.messages[0].message;
    EXPECT_TRUE (message.startsWith ("Cannot open the Owner's manual. There is no application associated with PDF files.\n"))
        << message;
    EXPECT_TRUE (message.contains ("sudo apt install evince")) << message;
    // The requested file is recorded even though the answer says it could not be opened, so its
    // full path can be compared with the last line of the message.
    EXPECT_TRUE (message.endsWith ("\n" + dialogs.documents.back().getFullPathName())) << message;
    dialogs.documentAnswer = CPKDialogService::OpenResult::failed;
    commands->performCommand (501, false);
    // The messages were not cleared in between: one from command 500 and one from 501 make two.
    EXPECT_EQ (dialogs.messages.size(), 2u); // a missing manual is reported too
}

TEST_F (CommandShell, WebPageWithoutBrowserSaysSoWithTheAddress)
{
    dialogs.browserAnswer = false;
    for (int id : { 400, 401, 504, 505, 507, 509, 510, 511 })
    {
        SCOPED_TRACE (id);
        // Cleared for each id, so the count of 1 below belongs to this command alone and a second
        // message would be noticed.
        dialogs.messages.clear();
        commands->performCommand (id, false);
        ASSERT_EQ (dialogs.messages.size(), 1u);
        EXPECT_EQ (dialogs.messages[0].title, "Cannot open the web page.");
        // The line breaks on both sides prove that the address stands on a line of its own. It is
        // taken from the request the same command made just before.
        EXPECT_TRUE (dialogs.messages[0].message.contains ("\n" + dialogs.urls.back() + "\n")) << dialogs.messages[0].message;
    }
    // The counterpart: with a working browser the same kind of command must stay silent.
    dialogs.browserAnswer = true;
    dialogs.messages.clear();
    commands->performCommand (510, false);
    EXPECT_TRUE (dialogs.messages.empty());
}

// The program's look, telling the lines of text an alert lays out as it draws them.
struct LinesTellingLook : CPKLookAndFeel
{
    using CPKLookAndFeel::CPKLookAndFeel;
    // Belongs to the latest alert drawn and starts from zero at each drawing, so it has to be read
    // after rendering one window and before rendering the next.
    int lines = 0;
    void drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& area, juce::TextLayout& layout) override
    {
        // Counts the lines that carry visible text. Lines with 12, 1, 30 and 8 glyphs give 3,
        // since the line with a single glyph is taken as a bare line break.
        lines = 0;
        for (int i = 0; i < layout.getNumLines(); ++i)
        {
            // A line that holds more than its line break.
            int glyphs = 0;
            // A line can be split into several runs, for instance where the font changes, so the
            // glyphs are summed over all of them before the line is judged.
            for (auto* run : layout.getLine (i).runs)
                glyphs += run->glyphs.size();
            lines += glyphs > 1 ? 1 : 0;
        }
        // The base class draws from the very layout that was counted, so the number and the
        // picture describe the same text.
        CPKLookAndFeel::drawAlertBox (g, alert, area, layout);
    }
};

// The alerts with the longest texts (the guides without a PDF viewer, a web page without a browser),
// in English and German, at three screen sizes, draw their bold heading and every line of their
// message inside the window: as many lines of ink right of the icon as the alert lays out, the first
// below the window's top edge, the last above the OK button, none running into the right edge.
TEST_F (CommandShell, LongAlertsDrawTheirHeadingAndMessageWholeInsideTheWindow)
{
    ScopedInterfaceLanguage languages;
    for (const char* language : { "en", "de" })
    {
        languages.use (language);
        LinesTellingLook look (CMBXResource::instance());
        // The alert windows below have no look of their own and take the default one. That is how
        // their drawing reaches this object and fills its line count.
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
        dialogs.messages.clear();
        dialogs.documentAnswer = CPKDialogService::OpenResult::noApplication;
        dialogs.browserAnswer = false;
        // Four guides and one web page give five messages. They are collected first and then drawn
        // in fresh windows at three sizes, which makes 15 windows per language and 30 in all.
        for (int id : { 500, 501, 502, 503, 400 })
            commands->performCommand (id, false);
        ASSERT_EQ (dialogs.messages.size(), 5u) << language;
        for (auto [width, height] : { std::pair { 1024, 768 }, { 1280, 1024 }, { 1920, 1080 } })
            for (const auto& shown : dialogs.messages)
            {
                SCOPED_TRACE (juce::String (language) + " " + juce::String (width) + "x" + juce::String (height) + ": " + shown.title);
                // Laid out on a screen of that size: the window's size comes from the area it opens in.
                juce::Component screen;
                screen.setSize (width, height);
                juce::AlertWindow alert (shown.title, shown.message, shown.icon);
                // The window joins the screen before it gets its button, because adding a button
                // lays the window out again, and that layout must be measured against this parent.
                // Being declared after the screen, the window is also destroyed before it.
                screen.addChildComponent (alert);
                alert.addButton (CMBXResource::instance()->getString ("Common_Action_OK"), 1, juce::KeyPress (juce::KeyPress::returnKey));
                // The first child is just a starting value; the loop replaces it with the text
                // button. The button's top edge becomes the lower limit of the area searched for
                // text.
                auto* ok = alert.getChildComponent (0);
                for (auto* c : alert.getChildren())
                    if (dynamic_cast<juce::TextButton*> (c) != nullptr)
                        ok = c;
                ASSERT_NE (ok, nullptr);
                // Rendering runs drawAlertBox, which sets look.lines, so this must come before the
                // comparison with the number of bands.
                const auto shot = drawntext::render (alert);
                // The pointer difference is the message's index, 0 to 4, which keeps the file
                // names apart, as in long_alert_de_1280_0.png. It works because shown is a
                // reference into the vector; a copy would have an unrelated address.
                drawntext::saveArtefact (shot, "gui", juce::String ("long_alert_") + language + "_" + juce::String (width) + "_"
                                                          + juce::String (&shown - dialogs.messages.data()) + ".png");
                // Rows and columns of ink right of the icon: a pixel that stands out of its row's
                // ground, the colour of the gap between the icon and the text (the window's picture
                // runs from top to bottom, so a row's ground is one colour).
                const auto icon = CMBXResource::instance()->getImage ("Icon_Warning", "png");
                // With an icon 48 pixels wide, gap is column 59 and the search for ink starts at
                // column 62. It leaves out the two outermost columns on the right and ends just
                // above the button.
                const int gap = 10 + icon.getWidth() + 1, left = gap + 3, right = alert.getWidth() - 2, bottom = ok->getY();
                // One range of rows for each line of ink found, from top to bottom, with the end
                // exclusive.
                std::vector<juce::Range<int>> bands;
                int inkRight = 0;
                // Starts at row 1, so the topmost row of pixels is not searched.
                for (int y = 1; y < bottom; ++y)
                {
                    const float ground = shot.getPixelAt (gap, y).getBrightness();
                    bool inked = false;
                    // The whole row is scanned even after the first hit, because inkRight needs
                    // the rightmost inked pixel and not just the fact that there is one.
                    // Brightness runs from 0 to 1, so a difference of 0.3 or less, such as a faint
                    // smoothed edge, does not count as ink.
                    for (int x = left; x < right; ++x)
                        if (std::abs (shot.getPixelAt (x, y).getBrightness() - ground) > 0.3f)
                        {
                            inked = true;
                            inkRight = juce::jmax (inkRight, x);
                        }
                    // A row directly below the last band extends it; any other inked row opens a
                    // new one. Ink in rows 12 to 14 and again in 16 gives the bands [12, 15) and
                    // [16, 17). Two lines of text count separately as long as a clear row lies
                    // between them.
                    if (inked && ! bands.empty() && bands.back().getEnd() == y)
                        bands.back().setEnd (y + 1);
                    else if (inked)
                        bands.push_back ({ y, y + 1 });
                }
                ASSERT_FALSE (bands.empty());
                // Fewer bands than lines means that a line was left out or ran into its neighbour;
                // more bands means ink that is not a line of the layout.
                EXPECT_EQ ((int) bands.size(), look.lines);
                EXPECT_GE (bands.front().getStart(), 5) << "the heading is cut at the window's top";
                // The end is exclusive and the search stops at the button. Text reaching down to
                // the button would ink the row just above it, give an end equal to bottom and fail
                // here.
                EXPECT_LT (bands.back().getEnd(), bottom);
                EXPECT_LT (inkRight, alert.getWidth() - 5) << "the text runs into the window's right edge";
                EXPECT_TRUE (screen.getLocalBounds().contains (alert.getBounds())) << alert.getBounds().toString();
            }
        // The default is reset while look still exists, as it lives in the loop's body and is
        // destroyed right after this.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }
}

TEST_F (CommandShell, TextEnabledAndTickedFollowTheirStates)
{
    juce::ApplicationCommandInfo info (0);
    // Fills a new info record at each call, because the text of a command such as 300 depends on
    // the state at that moment.
    auto name = [&] (int id) {
        juce::ApplicationCommandInfo i (id);
        commands->getCommandInfo (commands->getMenu(), id, i);
        return i.shortName;
    };
    // Right after start these four wait for another part to switch them on.
    for (int id : { 111, 304, 204, 205 })
        EXPECT_FALSE (commands->isCommandEnabled (id)) << id;
    EXPECT_EQ (name (300), "Open Sieve Edit Panel");
    CPKGuiManager::instance()->setSieveEditPanelShown (true);
    EXPECT_EQ (name (300), "Close Sieve Edit Panel");
    CPKGuiManager::instance()->setPlayerZoomEnabled (false, false);
    EXPECT_EQ (name (303), "Reset Player Position");
    // The comparison is exact, and the blank at the end belongs to the expected text.
    EXPECT_EQ (name (213), "Play a looped region in a song ");

    for (int mode : { 0, 1, 2 })
    {
        // The three modes exclude one another: 210, 211 and 212 stand for 0, 1 and 2, so with mode
        // 1 the command 211 is ticked and the other two are not.
        player->setRepeatMode (mode);
        for (int id : { 210, 211, 212 })
            EXPECT_EQ (commands->isCommandTicked (id), id - 210 == mode);
    }
    player->setMarkerPlayback (true);
    EXPECT_TRUE (commands->isCommandTicked (214));

    commands->setCommandEnabled (204, true);
    commands->setCommandEnabled (205, true);
    EXPECT_TRUE (commands->isCommandEnabled (204));
    // The general switch outranks the single ones: 204 was just enabled by itself and must still
    // report disabled here.
    commands->commandsEnabled = false;
    for (int id : { 100, 112, 201, 204, 300, 402, 9091 })
        EXPECT_FALSE (commands->isCommandEnabled (id)) << id;
    commands->commandsEnabled = true;
}

TEST_F (CommandShell, ShortcutsAndTheMenuBarComeFromTheTable)
{
    struct Case
    {
        int id;
        juce::KeyPress key;
    };
    const auto ctrl = juce::ModifierKeys::ctrlModifier, shift = juce::ModifierKeys::shiftModifier, alt = juce::ModifierKeys::altModifier;
    // The third argument of a KeyPress, the text character, is 0, which its comparison treats as
    // matching any character. The table therefore fixes the key and its modifiers and nothing
    // else.
    const Case cases[] = {
        { 100, juce::KeyPress ('N', ctrl, 0) },
        { 101, juce::KeyPress ('N', ctrl | shift, 0) },
        { 102, juce::KeyPress ('N', ctrl | shift | alt, 0) },
        { 200, juce::KeyPress (juce::KeyPress::spaceKey) },
        { 206, juce::KeyPress (juce::KeyPress::rightKey) },
        { 209, juce::KeyPress (juce::KeyPress::leftKey, ctrl, 0) },
        { 300, juce::KeyPress ('E') },
        { 301, juce::KeyPress ('M', ctrl, 0) },
        { 402, juce::KeyPress (',', ctrl, 0) },
        { 9091, juce::KeyPress ('S', ctrl | shift | alt, 0) },
        { 9092, juce::KeyPress ('D', ctrl | shift | alt, 0) },
    };
    for (const auto& c : cases)
    {
        juce::ApplicationCommandInfo info (c.id);
        commands->getCommandInfo (commands->getMenu(), c.id, info);
        // Stops the test if there is no shortcut, since the next check reads element 0.
        ASSERT_EQ (info.defaultKeypresses.size(), 1) << c.id;
        EXPECT_EQ (info.defaultKeypresses[0], c.key) << c.id;
        EXPECT_EQ (info.categoryName, "Category");
    }
    // A lower-case modifier code gives a shortcut without modifiers.
    auto* entry = commands->getMenu()->getChildElement (0)->getChildElement (0);
    // Edits the live menu element of command 100 in place. The same command gave Ctrl+N in the
    // table above and must now give a plain N, so the attribute has to be read at each request and
    // not remembered.
    entry->setAttribute ("Modifier", "c");
    juce::ApplicationCommandInfo info (100);
    commands->getCommandInfo (commands->getMenu(), 100, info);
    EXPECT_EQ (info.defaultKeypresses[0], juce::KeyPress ('N'));

    EXPECT_EQ (commands->getMenuBarNames(), juce::StringArray ({ "File", "Controls", "View", "Options", "Help" }));
}

// Compares two readings of the menu: the resource as an outside tool counts it, and the tree that
// the command manager holds.
TEST_F (CommandShell, TheMenuResourceIsWholeAndEveryTextKeyIsInTheEnglishTable)
{
    const auto path = plektra::test::sourceDir() / "resources" / "xml" / "MenuBar.xml";
    std::string out;
    // xmllint is the independent reader: distinct IDs, and 90 preset items from 9001 to 9090.
    ASSERT_EQ (plektra::test::runProgram ({ "xmllint", "--xpath", "count(//*[@ID])", path.string() }, &out), 0);
    // The exit code was asserted first, so the text is converted to a number only after the tool
    // has succeeded.
    const int withId = std::stoi (out);
    ASSERT_EQ (plektra::test::runProgram ({ "xmllint", "--xpath", "count(//*[@ID>=9001 and @ID<=9090])", path.string() }, &out), 0);
    EXPECT_EQ (std::stoi (out), 90);

    // A set swallows repeats while the tool counts elements. If one ID stood on two elements, the
    // tool would count 2 and the set 1, and the comparison below would fail.
    std::set<int> distinct;
    // The lambda calls itself for nested menus, so it needs a named std::function that it can
    // capture by reference. It examines the children of the element it is given, not that
    // element's own attributes.
    std::function<void (const juce::XmlElement&)> walk = [&] (const juce::XmlElement& e) {
        for (auto* child : e.getChildIterator())
        {
            if (child->hasAttribute ("ID"))
                distinct.insert (child->getIntAttribute ("ID"));
            for (auto* attribute : { "LocalizedKey", "LocalizedKeyDefault", "LocalizedKeySub1", "LocalizedKeySub2",
                                     "LocalizedKeySub3", "LocalizedKeySub4" })
                if (child->hasAttribute (attribute))
                {
                    EXPECT_TRUE (text (child->getStringAttribute (attribute).toRawUTF8()).isNotEmpty())
                        << child->getStringAttribute (attribute);
                }
            walk (*child);
        }
    };
    walk (*commands->getMenu());
    EXPECT_EQ ((int) distinct.size(), withId);
    // The count of 90 alone would not show which ids are there; this proves that the range has no
    // hole.
    for (int id = 9001; id <= 9090; ++id)
        EXPECT_EQ (distinct.count (id), 1u) << id;
}

TEST_F (CommandShell, SavedProgramsNeverOverwriteAndFailuresAreShown)
{
    // Loads a guitar program first, so that the export has something to write.
    CPKEffectManager::instance()->loadGuitarProgramTemplate (true);
    const auto folder = juce::File (juce::String (plektra::test::freshDir ("saved_programs").string()));
    folder.getChildFile ("prog.pkq").replaceWithText ("keep me");
    // The chosen name ends in .xml, yet the program is written as .pkq. That name is already taken
    // by the file made above, so the first export goes to prog(2).pkq and the second to
    // prog(3).pkq.
    dialogs.saveAnswer = folder.getChildFile ("prog.xml");
    commands->performCommand (108, false);
    commands->performCommand (108, false);
    EXPECT_EQ (folder.getChildFile ("prog.pkq").loadFileAsString(), "keep me");
    for (auto* name : { "prog(2).pkq", "prog(3).pkq" })
    {
        const auto written = folder.getChildFile (name);
        ASSERT_TRUE (written.existsAsFile()) << name;
        EXPECT_TRUE (written.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        auto root = juce::XmlDocument::parse (written);
        ASSERT_NE (root, nullptr);
        // An exported program carries the same value in both ids, so it names itself as its own
        // origin.
        EXPECT_EQ (root->getStringAttribute ("ID"), root->getStringAttribute ("OriginalID"));
    }
    // The containing folder is remembered, not the file that was written.
    EXPECT_EQ (CPKPreferences::instance()->getStringValue ("Path", "Settings", "GuitarProgram", {}), folder.getFullPathName());
    EXPECT_TRUE (dialogs.messages.empty());

    // A folder that cannot be written to: the user is told, nothing is remembered.
    dialogs.saveAnswer = juce::File ("/proc/no_such_folder/prog.pkq");
    commands->performCommand (108, false);
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].icon, juce::MessageBoxIconType::WarningIcon);
    // The setting still names the folder of the last export that succeeded.
    EXPECT_EQ (CPKPreferences::instance()->getStringValue ("Path", "Settings", "GuitarProgram", {}), folder.getFullPathName());
}

TEST_F (CommandShell, LoadedProgramsAreNewItemsAndUnreadableFilesAreReported)
{
    CPKEffectManager::instance()->loadGuitarProgramTemplate (true);
    const auto folder = juce::File (juce::String (plektra::test::freshDir ("loaded_programs").string()));
    dialogs.saveAnswer = folder.getChildFile ("a.pkq");
    commands->performCommand (108, false);
    const auto saved = folder.getChildFile ("a.pkq");
    ASSERT_TRUE (saved.existsAsFile());

    dialogs.openAnswer = saved;
    juce::Uuid ids[2];
    // Imports the same file twice. The new program is expected at the end of the list, with an id
    // that differs between the two rounds and an original id that follows the new id.
    for (auto& id : ids)
    {
        commands->performCommand (107, false);
        auto* programs = library->findMasterLibrary ("Effect");
        ASSERT_NE (programs, nullptr);
        ASSERT_FALSE (programs->children.empty());
        auto* newest = programs->children.back();
        id = newest->id;
        EXPECT_EQ (newest->originalId, newest->id);
    }
    EXPECT_NE (ids[0], ids[1]);
    EXPECT_TRUE (dialogs.messages.empty());

    // Not XML, XML that is no guitar program, broken UTF-8 or nesting far deeper than any program:
    // the user is told (the last two with the reason), nothing is added, the file stays.
    const auto programs = library->findMasterLibrary ("Effect")->children.size();
    std::string deep;
    // Makes 600000 bytes of opening tags without a closing one. A reader that goes one call deeper
    // per element could exhaust its stack on this, so getting a message at all is part of what is
    // tested.
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    const struct
    {
        std::string content;
        bool saysWhy;
    } cases[] = {
        { "this is no program", false },
        { "<Item Type=\"Music\" ID=\"00000000000000000000000000000001\"/>", false },
        { "<Item Type=\"Effect\" Name=\"\xff\xfe\xc3\"/>", true },
        { deep, true },
    };
    for (const auto& c : cases)
    {
        // Shortens the text printed when a check fails; the nested case would otherwise fill the
        // output with 600000 characters.
        const auto shown = c.content.substr (0, 40);
        const auto broken = folder.getChildFile ("broken.pkq");
        // Written as raw bytes with an explicit size, so that the invalid UTF-8 reaches the file
        // unaltered.
        broken.replaceWithData (c.content.data(), c.content.size());
        const auto before = broken.getSize();
        dialogs.openAnswer = broken;
        dialogs.messages.clear();
        commands->performCommand (107, false);
        ASSERT_EQ (dialogs.messages.size(), 1u) << shown;
        EXPECT_TRUE (dialogs.messages[0].message.startsWith (broken.getFullPathName())) << dialogs.messages[0].message;
        if (c.saysWhy)
        {
            // The message begins with the path, so a reason is recognised by its length: more than
            // five characters beyond the path.
            EXPECT_GT (dialogs.messages[0].message.length(), broken.getFullPathName().length() + 5) << dialogs.messages[0].message;
        }
        EXPECT_EQ (broken.getSize(), before) << shown;
    }
    EXPECT_EQ (library->findMasterLibrary ("Effect")->children.size(), programs);
}

TEST_F (CommandShell, EasyEditPresetsAreChosenByTheSieveModeAndRewrittenMatchOrNot)
{
    auto* engine = CPKEffectManager::instance();
    engine->loadSieveProgramTemplate (true);
    const juce::File folder (CMBXResource::getApplicationDataFolder (true, true, "ALDOR", "Plektra"));
    // Two presets with different roles: part 2, pan 3 is the one to be replaced, and part 0, pan 0
    // must survive.
    const juce::String presets = "<Presets><Item InstPart=\"2\" Pan=\"3\" Name=\"old\"/><Item InstPart=\"0\" Pan=\"0\" Name=\"first\"/></Presets>";

    // The Sieve's mode (0 reduces, 1 extracts) names the file the menu command rewrites; the other
    // mode's file is left alone.
    const struct
    {
        int mode;
        const char* file;
        const char* otherFile;
    } modes[] = { { 0, "SieveEasyEditPresets_Reduce.xml", "SieveEasyEditPresets_Extract.xml" },
                  { 1, "SieveEasyEditPresets_Extract.xml", "SieveEasyEditPresets_Reduce.xml" } };
    for (const auto& m : modes)
    {
        SCOPED_TRACE (m.file);
        const auto chosen = folder.getChildFile (m.file);
        const auto other = folder.getChildFile (m.otherFile);
        // Both files are reset at the start of each round, because the round before ended with
        // broken bytes in its chosen file, which is the other file of this round.
        chosen.replaceWithText (presets);
        other.replaceWithText (presets);
        engine->setParameterValue (4, 0, m.mode, -1, false);
        // The mode picks the file, so the rest of the round would prove nothing if the value had
        // not arrived.
        ASSERT_EQ ((int) engine->getParameterValue (4, 0, -1), m.mode);
        EXPECT_EQ (CPKCommandManager::easyEditPresetFileName (m.mode), m.file);

        // No such preset in the file: it is written again, holding what it held, as a laid-out
        // document with its declaration.
        commands->performCommand (9001 + 10 * 8 + 9, false);
        // The command was 9001 + 80 + 9 = 9090, that is part 8 and pan 9, which the file does not
        // contain.
        const auto rewritten = chosen.loadFileAsString();
        EXPECT_TRUE (rewritten.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << rewritten;
        // More than two lines means that the root's content is not squeezed onto one line under
        // the declaration. Trimming keeps a final line break from adding to the count.
        EXPECT_GT (juce::StringArray::fromLines (rewritten.trim()).size(), 2) << rewritten;
        {
            const auto again = juce::XmlDocument::parse (rewritten);
            const auto before = juce::XmlDocument::parse (presets);
            ASSERT_NE (again, nullptr);
            // The false makes the order of the attributes count as well, so nothing may be
            // rearranged by the rewriting.
            EXPECT_TRUE (again->isEquivalentTo (before.get(), false)) << rewritten;
        }

        // Preset ids are 9001 + 10 * part + pan, with parts 0 to 8 and pans 0 to 9. This one is
        // 9024: part 2, pan 3.
        commands->performCommand (9001 + 10 * 2 + 3, false);
        auto root = juce::XmlDocument::parse (chosen);
        ASSERT_NE (root, nullptr);
        // Still at index 0: the preset is replaced where it stood and not moved to the end, so its
        // neighbour keeps index 1.
        auto* replaced = root->getChildElement (0);
        EXPECT_EQ (replaced->getIntAttribute ("InstPart"), 2);
        EXPECT_EQ (replaced->getStringAttribute ("Pan"), "3");
        EXPECT_NE (replaced->getStringAttribute ("Name"), "old");
        EXPECT_EQ (root->getChildElement (1)->getStringAttribute ("Name"), "first");
        EXPECT_EQ (other.loadFileAsString(), presets);

        // What the command wrote is what the easy-edit view reads: its set for this mode holds the
        // program as the preset of that part and pan, and the current program is recognised as it.
        const auto nameOfPreset = [] (bool extract) {
            // Loads the set anew at each call, so it sees what is on disk now. A missing set or a
            // missing preset both end in "(none)".
            const auto set = CPKSieveEasyEditPresetManager::loadPresetSet (extract);
            for (auto* p = set != nullptr ? set->getFirstChildElement() : nullptr; p != nullptr; p = p->getNextElement())
                if (p->getIntAttribute ("InstPart", -1) == 2 && p->getIntAttribute ("Pan", -1) == 3)
                    return p->getStringAttribute ("Name");
            return juce::String ("(none)");
        };
        EXPECT_NE (nameOfPreset (m.mode == 1), "old");
        // Asks for the opposite mode, whose file was not rewritten and must still give the old
        // name.
        EXPECT_EQ (nameOfPreset (m.mode != 1), "old");
        auto* easy = CPKSieveEasyEditPresetManager::getInstance();
        EXPECT_EQ (easy->findPresetInstPart(), 2);
        EXPECT_EQ (easy->findPresetPan(), 3);
        EXPECT_TRUE (easy->applyPreset (2, 3));
        EXPECT_TRUE (easy->isCurrentPresetUnchanged());
        // Released within the round, so that the next mode starts with a new instance.
        CPKSieveEasyEditPresetManager::releaseInstance();

        // A preset file in broken UTF-8 is not rewritten from what could be read of it.
        const char broken[] = "<Presets><Item InstPart=\"2\" Pan=\"3\" Name=\"\xff\xfe\"/></Presets>";
        // The size leaves out the terminating null of the array, so the file holds just the XML
        // bytes; the comparison below uses the same length.
        chosen.replaceWithData (broken, sizeof broken - 1);
        commands->performCommand (9001 + 10 * 2 + 3, false);
        juce::MemoryBlock after;
        ASSERT_TRUE (chosen.loadFileAsData (after));
        EXPECT_EQ (after, juce::MemoryBlock (broken, sizeof broken - 1));
    }
    // The loop ends in mode 1; this sets the mode back to 0.
    engine->setParameterValue (4, 0, 0, -1, false);
}

TEST_F (CommandShell, PostedCommandsRunOnTheMessageThread)
{
    // Passes JUCE's command calls on to the command manager, so that a posted command travels
    // through the real dispatcher and ends in performCommand.
    struct Target : juce::ApplicationCommandTarget
    {
        CPKCommandManager* c;
        ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
        void getAllCommands (juce::Array<juce::CommandID>& ids) override { c->collectCommandIds (c->getMenu(), ids); }
        void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override { c->getCommandInfo (c->getMenu(), id, info); }
        bool perform (const InvocationInfo& i) override { return c->performCommand (i.commandID, i.isKeyDown); }
    } target;
    // Must be set before the registration, which immediately calls getAllCommands and
    // getCommandInfo on the target, and both use this pointer.
    target.c = commands;
    auto& acm = commands->getApplicationCommandManager();
    acm.registerAllCommandsForTarget (&target);
    acm.setFirstCommandTarget (&target);
    std::thread other ([this] { commands->postCommandMessage (212); });
    // After the join the command has certainly been posted. That the mode is still not 2 shows
    // that posting does not run it on the calling thread; it takes effect when the messages are
    // pumped.
    other.join();
    EXPECT_NE (player->getRepeatMode(), 2);
    pump();
    EXPECT_EQ (player->getRepeatMode(), 2);

    // While the commands are switched off a posted command changes nothing either.
    commands->commandsEnabled = false;
    commands->postCommandMessage (210);
    // Pumped while the switch is still off, so the command would be delivered now. If it ran, 210
    // would set the repeat mode to 0.
    pump();
    EXPECT_EQ (player->getRepeatMode(), 2);
    commands->commandsEnabled = true;
    // The dispatcher lets go of the target before the target, a local object, is destroyed.
    acm.setFirstCommandTarget (nullptr);
}

// File > Import iTunes Library... without an export: nothing is asked or shown, and a deleted
// "iTunes Library" is made again and selected.
TEST_F (CommandShell, ItunesImportWithoutAnExportRestoresTheLibrarySilently)
{
    const juce::Uuid itunes ("8af74c816552a7feae9f1fd02ea9bdea");
    // Replaces the recording hook with the real import, pointed at a file that does not exist.
    CPKCommandManager::hooks().importItunes = [] {
        CPKItunesLibraryImporter::runMenuImport (juce::File ("/no/such/folder/iTunes Music Library.xml"));
    };
    // The library is there, is removed and is confirmed gone. Without these three steps, finding
    // it at the end would not prove that the command made it again.
    ASSERT_NE (library->findLibrary (itunes, nullptr, true), nullptr);
    ASSERT_TRUE (library->removeNodeById (itunes, true));
    ASSERT_EQ (library->findLibrary (itunes, nullptr, true), nullptr);
    // Keeps the id from the latest notification, or a fresh Uuid when no library is named.
    struct Heard : CPKLibraryListener
    {
        juce::Uuid changed;
        void libraryContentsChanged (CPKLibraryManager*, CPKLibData* l) override { changed = l != nullptr ? l->id : juce::Uuid(); }
    } heard;
    library->addListener (&heard);
    EXPECT_TRUE (commands->performCommand (104, false));
    // Delivers pending messages while the listener is still registered, so that a notification
    // sent that way is heard too.
    pump();
    library->removeListener (&heard);
    auto* restored = library->findLibrary (itunes, nullptr, true);
    ASSERT_NE (restored, nullptr) << "the iTunes Library is made again";
    EXPECT_EQ (restored->getXml()->getStringAttribute ("Name"), "iTunes Library");
    // The fixed id comes back with the library, so whatever refers to the library by that id finds
    // it again.
    EXPECT_EQ (heard.changed, itunes);
    ASSERT_NE (library->getSelectedNode(), nullptr);
    EXPECT_EQ (library->getSelectedNode()->id, itunes) << "and selected";
    // The streamed text is evaluated when the check fails, and then there is a first message to
    // read; with an empty list front() is not reached.
    EXPECT_TRUE (dialogs.messages.empty()) << dialogs.messages.front().message;
    EXPECT_EQ (dialogs.okCancelQuestions, 0);
}
