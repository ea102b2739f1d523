/*
 * Opens the real preferences window and checks its tabs, size, place, keys, texts and pictures.
 * The fixture owns the window and points the program's open, close and is-open hooks at it, so
 * commands and key presses act on the same pointer the tests read. State passes from one window to
 * the next through the PrefsWindow section of the preferences: closing writes it and opening reads
 * it. Two of the drawing tests install a default look before opening and take it away after the
 * window is closed.
 */
#include "tests/common/panes/prefs/PrefsFixture.h"

#include "common/panes/prefs/CPKPreferencesGeneralPane.h"
#include "common/panes/prefs/CPKPreferencesWindow.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKLookAndFeel.h"
#include "tests/common/widgets/DrawnTextContrast.h"
#include "tests/common/widgets/TextContrastAudit.h"

#include <cstdlib>
#include <string>

namespace
{
struct PreferencesWindowTest : PrefsFixture
{
    std::unique_ptr<CPKPreferencesWindow> window;

    void SetUp() override
    {
        PrefsFixture::SetUp();
        // The window's own close routes through the command hook, as in the program.
        CPKCommandManager::hooks().closePreferencesWindow = [this] { window.reset(); };
        // Answered from the pointer itself, so it turns false as soon as the close hook has run.
        CPKCommandManager::hooks().isPreferencesWindowOpen = [this] { return window != nullptr; };
        CPKCommandManager::hooks().showPreferencesWindow = [this] { open(); };
    }
    void TearDown() override
    {
        // The window goes first: its destructor still writes to the preferences, and its pages
        // draw with fonts and pictures that the base releases.
        window.reset();
        PrefsFixture::TearDown();
    }
    // Shows a new window and lets 20 rounds of messages settle its layout. The reference dies with
    // the next reset() or open().
    CPKPreferencesWindow& open()
    {
        // The new window is built before the assignment destroys an old one. A test that wants the
        // saved state read back must therefore call reset() first.
        window = std::make_unique<CPKPreferencesWindow>();
        window->setVisible (true);
        pump (20);
        return *window;
    }
    // Takes text rather than numbers, so a test can plant values as they would stand in a settings
    // file, including ones out of range.
    static void storeWindow (const char* tab, const char* x, const char* y)
    {
        auto* e = prefs().getSectionElement ("PrefsWindow", true);
        e->setAttribute ("tab", tab);
        e->setAttribute ("x", x);
        e->setAttribute ("y", y);
    }
    juce::Rectangle<int> screenArea() const
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    }
};
} // namespace

TEST_F (PreferencesWindowTest, FirstOpeningShowsGeneralTabCentredAndSizedToIt)
{
    // Without a stored section the window has to fall back on its own defaults: first tab,
    // centred.
    prefs().removeSectionElements ("PrefsWindow");
    auto& w = open();
    auto* pane = w.getPane();
    ASSERT_NE (pane, nullptr);
    EXPECT_EQ (pane->getSelectedTab(), 0);
    EXPECT_EQ (pane->getWidth(), 620);
    // The page starts at y 69, below the tab row, so the pane is as high as that row and the page
    // together.
    EXPECT_EQ (pane->getHeight(), 69 + pane->getContentPane (0)->getHeight());
    EXPECT_EQ (w.getName(), CMBXResource::instance()->getString ("Preferences_Window_Title"));
    // Two pixels of tolerance allow for halves lost when integer widths are centred.
    EXPECT_NEAR (w.getBounds().getCentreX(), screenArea().getCentreX(), 2);
    // Exactly one page is shown, the selected one, under the tab row.
    for (int i = 0; i < CPKPreferencesPane::numTabs; ++i)
    {
        EXPECT_EQ (pane->getContentPane (i)->isVisible(), i == 0) << i;
        EXPECT_EQ (pane->getTabButton (i)->selected, i == 0) << i;
    }
    EXPECT_EQ (pane->getContentPane (0)->getY(), 69);
}

TEST_F (PreferencesWindowTest, TabClickResizesToThePageAndKeepsTheTopLeftCorner)
{
    auto& w = open();
    auto* pane = w.getPane();
    const auto topLeft = w.getPosition();
    // Each tab differs from the one before it, so each click is a real change, and the last one
    // returns to the first page.
    for (int tab : { 4, 5, 6, 1, 0 })
    {
        // Calls the pane's listener method directly, as a released tab button would, without
        // needing mouse events.
        pane->tabButtonClicked (pane->getTabButton (tab));
        EXPECT_EQ (pane->getSelectedTab(), tab);
        EXPECT_EQ (pane->getHeight(), 69 + pane->getContentPane (tab)->getHeight()) << tab;
        EXPECT_EQ (w.getHeight(), pane->getHeight()) << tab;
        EXPECT_EQ (w.getWidth(), 620);
        // Compared with the corner from before the first click, so small shifts that add up over
        // several changes show too.
        EXPECT_EQ (w.getPosition(), topLeft) << tab;
        EXPECT_TRUE (pane->getContentPane (tab)->isVisible());
    }
}

TEST_F (PreferencesWindowTest, ReopensOnTheSameTabAndPlace)
{
    auto& w = open();
    w.getPane()->setSelectedTab (4);
    w.setTopLeftPosition (120, 90);
    pump (20);
    // The stored x and y are those of the pane on the screen, not of the window's frame. They must
    // be read now, as the pane dies with the window.
    const auto clientTopLeft = w.getPane()->getScreenPosition();
    window.reset();   // the destructor saves
    // With false the section is not created by the lookup, so the null check really tells whether
    // one was saved.
    auto* e = prefs().getSectionElement ("PrefsWindow", false);
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->getIntAttribute ("tab"), 4);
    EXPECT_EQ (e->getIntAttribute ("width"), 620);
    EXPECT_EQ (e->getIntAttribute ("x"), clientTopLeft.x);
    EXPECT_EQ (e->getIntAttribute ("y"), clientTopLeft.y);
    auto& again = open();
    EXPECT_EQ (again.getPane()->getSelectedTab(), 4);
    EXPECT_EQ (again.getPane()->getContentHeight(), again.getPane()->getContentPane (4)->getHeight());
}

TEST_F (PreferencesWindowTest, DamagedStoredStateOpensOnTheFirstTabAndOnScreen)
{
    struct Case
    {
        const char *tab, *x, *y;
        int expectedTab;
    };
    // The first two cases have a bad tab and fall back to 0. The last two have a bad place but a
    // good tab, which must survive: "-5000" still opens tab 3.
    for (const auto& c : { Case { "99", "100", "100", 0 }, Case { "-1", "100", "100", 0 }, Case { "3", "-5000", "40", 3 },
                           Case { "2", "100", "90000", 2 } })
    {
        storeWindow (c.tab, c.x, c.y);
        auto& w = open();
        EXPECT_EQ (w.getPane()->getSelectedTab(), c.expectedTab) << c.tab;
        // Some overlap with the screen is enough here; the window need not lie wholly inside it.
        EXPECT_TRUE (screenArea().intersects (w.getBounds())) << c.x << "," << c.y;
        // Closing saves the corrected state over the damaged one, so each round stores its own
        // values afresh.
        window.reset();
    }
}

TEST_F (PreferencesWindowTest, EscapeAndCtrlWCloseAndPreferencesCommandToggles)
{
    for (const auto& key : { juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress ('w', juce::ModifierKeys::ctrlModifier, 0) })
    {
        open();
        // The close hook empties the pointer before this call returns, which is why the next check
        // needs no pump.
        EXPECT_TRUE (window->keyPressed (key));
        EXPECT_EQ (window, nullptr);
    }
    auto* commands = CPKCommandManager::instance();
    // The same command opens, then closes. The pointer can be filled here through the show hook
    // alone, so this also proves the command uses it.
    commands->performCommand (402, false);
    EXPECT_NE (window, nullptr);
    commands->performCommand (402, false);
    EXPECT_EQ (window, nullptr);
}

TEST_F (PreferencesWindowTest, TabButtonsReportReleasesAndTabKeyFocusOnly)
{
    struct Recorder : CPKTabButtonComponentListener
    {
        int clicks = 0;
        void tabButtonClicked (CPKTabButtonComponent*) override { ++clicks; }
    } recorder;
    CPKTabButtonComponent button;
    button.listener = &recorder;
    juce::ModifierKeys mods;
    // Builds an event at the button's origin with one click and no drag; the handlers are called
    // by hand, so no real mouse is involved.
    auto event = [&] {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, mods, 1.0f, 0, 0, 0, 0, &button,
                                 &button, juce::Time(), {}, juce::Time(), 1, false);
    };
    button.mouseEnter (event());
    EXPECT_EQ (button.mouseState, 1);
    button.mouseDown (event());
    EXPECT_EQ (button.mouseState, 2);
    // A press alone reports nothing; the listener hears of it on release.
    EXPECT_EQ (recorder.clicks, 0);
    button.mouseUp (event());
    EXPECT_EQ (button.mouseState, 0);
    EXPECT_EQ (recorder.clicks, 1);
    // A mouse click also brings focus. Reporting it here would count the same click twice, while
    // focus from the Tab key has no release to report it.
    button.focusGained (juce::Component::focusChangedByMouseClick);
    EXPECT_EQ (recorder.clicks, 1);
    button.focusGained (juce::Component::focusChangedByTabKey);
    EXPECT_EQ (recorder.clicks, 2);
}

TEST_F (PreferencesWindowTest, EveryTabRendersAtItsHeightInEnglishAndJapanese)
{
    const char* const saved = std::getenv ("LANGUAGE");
    // Copied because setenv may invalidate the pointer getenv gave. That pointer is used later
    // just to tell an unset variable from an empty one.
    const std::string before = saved != nullptr ? saved : "";
    for (const char* language : { "en", "ja" })
    {
        // Texts and fonts follow the interface language from their construction on.
        CPKFontManager::releaseInstance();
        CMBXResource::releaseInstance();
        // Has to stand between the releases and the getInstance calls, or the new instances would
        // be built for the previous language.
        setenv ("LANGUAGE", language, 1);
        CMBXResource::getInstance();
        CPKFontManager::getInstance();
        // Drawn as the program draws them, in the program's look.
        CPKLookAndFeel look (CMBXResource::instance());
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
        auto& w = open();
        auto* pane = w.getPane();
        EXPECT_EQ (pane->getTabButton (0)->getLabel().getText(), CMBXResource::instance()->getString ("Preferences_Tab_General"));
        for (int tab = 0; tab < CPKPreferencesPane::numTabs; ++tab)
        {
            pane->setSelectedTab (tab);
            const auto shot = pane->createComponentSnapshot (pane->getLocalBounds());
            EXPECT_EQ (shot.getHeight(), 69 + pane->getContentPane (tab)->getHeight());
            savePng (shot, juce::String ("prefs_") + language + "_tab" + juce::String (tab) + ".png");
        }
        // The look lives for one round of the loop, so the window using it and the default pointer
        // to it must both go before the round ends.
        window.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }
    if (saved != nullptr)
        setenv ("LANGUAGE", before.c_str(), 1);
    else
        unsetenv ("LANGUAGE");
}

TEST_F (PreferencesWindowTest, GeneralPageFollowsTheMainWindowHeight)
{
    // The expected values fit the given height less 70, held between 0 and 550: 900 gives 830 and
    // is cut to 550, 400 gives 330, and 50 gives 0 instead of -20. A negative height yields the
    // full 550.
    EXPECT_EQ (CPKPreferencesGeneralPane::visibleHeightFor (-1), 550);
    EXPECT_EQ (CPKPreferencesGeneralPane::visibleHeightFor (900), 550);
    EXPECT_EQ (CPKPreferencesGeneralPane::visibleHeightFor (400), 330);
    EXPECT_EQ (CPKPreferencesGeneralPane::visibleHeightFor (50), 0);
}

namespace
{
// Walks the tree depth first and appends labels that have text. A hidden child is skipped with its
// whole subtree, since its own children may still have their visible flag set. The pointers are
// borrowed and last as long as the page.
void collectLabels (juce::Component& c, std::vector<juce::Label*>& out)
{
    for (auto* child : c.getChildren())
    {
        if (! child->isVisible())
            continue;
        if (auto* l = dynamic_cast<juce::Label*> (child); l != nullptr && l->getText().trim().isNotEmpty())
            out.push_back (l);
        collectLabels (*child, out);
    }
}
} // namespace

// Every caption of every page reads on what is drawn under it: the page as drawn, and again with
// one caption's colour made clear, give its ink and the ground under it; and so does every other
// text the window draws.
TEST_F (PreferencesWindowTest, EveryCaptionReadsOnItsGround)
{
    CPKLookAndFeel look (CMBXResource::instance());
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    auto& w = open();
    auto* pane = w.getPane();
    for (int tab = 0; tab < CPKPreferencesPane::numTabs; ++tab)
    {
        pane->setSelectedTab (tab);
        pump (5);
        const auto with = drawntext::render (*pane);
        drawntext::saveArtefact (with, "panes/prefs", "captions_tab" + juce::String (tab) + ".png");
        // Every other text of the page too (boxes, buttons, tab names), read through its glyphs.
        const auto audit = drawntext::auditTexts (*pane);
        // Guards the next check: an audit that found no texts would have nothing below the limit
        // and pass.
        EXPECT_GT (audit.all.size(), 3u) << "tab " << tab;
        EXPECT_TRUE (audit.below.empty()) << "tab " << tab << ":\n" << audit.report();
        std::vector<juce::Label*> labels;
        collectLabels (*pane->getContentPane (tab), labels);
        for (auto* l : labels)
        {
            const auto box = pane->getLocalArea (l, l->getLocalBounds());
            // A page may reach beyond the pane; a caption wholly outside is not in the rendered
            // image and cannot be measured.
            if (! pane->getLocalBounds().intersects (box))
                continue;
            SCOPED_TRACE ("tab " + juce::String (tab) + " " + l->getName() + ": " + l->getText());
            // The ink is found with the caption in a loud colour (a faint one would hide its own
            // glyphs); the ratio is that of the caption's own colour on the ground.
            const auto colour = l->findColour (juce::Label::textColourId);
            // Three states follow: clear for the bare ground, loud for the glyphs, then the
            // caption's own colour again. Pixels that differ between the first two are the ink.
            l->setColour (juce::Label::textColourId, juce::Colours::transparentBlack);
            const auto without = drawntext::render (*pane);
            l->setColour (juce::Label::textColourId, juce::Colour (0xFFFF00FF));
            const auto probe = drawntext::render (*pane);
            // Put back before anything can leave the round, so later captions are rendered beside
            // this one in its usual colour.
            l->setColour (juce::Label::textColourId, colour);
            const auto r = drawntext::read (probe, without, box, colour);
            if (r.inked == 0)
                continue; // a caption under another component, or clipped away
            // Judged by the worst value, so one unreadable spot fails the caption even if the rest
            // is clear.
            EXPECT_GE (r.worst, 4.5) << colour.toString();
        }
    }
    window.reset();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

// Each tab's picture says what its page holds: seven different symbols, each drawn over its frame's
// face, not one dot shared by all.
TEST_F (PreferencesWindowTest, EveryTabShowsASymbolOfItsOwn)
{
    auto* pane = open().getPane();
    ASSERT_NE (pane, nullptr);
    std::vector<juce::Image> pictures;
    for (int tab = 0; tab < CPKPreferencesPane::numTabs; ++tab)
    {
        auto* button = pane->getTabButton (tab);
        const auto image = drawntext::render (*button);
        drawntext::saveArtefact (image, "panes/prefs", "tab_" + juce::String (tab) + ".png");
        // the picture's square, 30 x 32 from the top at the centre
        const juce::Rectangle<int> face (button->getWidth() / 2 - 15, 6, 30, 32);
        // A clipped image shares its pixels with the source, so the copy gives each entry its own.
        // The index in the list is the tab number.
        pictures.push_back (image.getClippedImage (face).createCopy());
        // the symbol covers much of the face: more than a lamp's dot
        int inked = 0;
        // Sampled just left of the scanned area, at mid height, where the face must be free of the
        // symbol for the count to hold.
        const auto ground = pictures.back().getPixelAt (3, 16);
        for (int y = 4; y < 28; ++y)
            for (int x = 4; x < 26; ++x)
                inked += drawntext::differs (pictures.back().getPixelAt (x, y), ground, 90) ? 1 : 0;
        // The scan covers 22 x 24 = 528 pixels, so the symbol must fill more than about 15 % of
        // them.
        EXPECT_GT (inked, 80) << "tab " << tab;
    }
    // Starting b at a + 1 takes each pair once, 21 for seven tabs, and never compares a picture
    // with itself.
    for (size_t a = 0; a < pictures.size(); ++a)
        for (size_t b = a + 1; b < pictures.size(); ++b)
            EXPECT_GT (drawntext::differingPixels (pictures[a], pictures[b]), 40) << "tabs " << a << " and " << b << " show the same picture";
}
