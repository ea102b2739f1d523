// The debug window's component tree against the tables of its panes, its settings in the
// preferences, and a picture of every tab.
#include "DebugFixture.h"

#include "common/debug/CPKDebugAudioPlayerPane.h"
#include "common/debug/CPKDebugCpuUsagePane.h"
#include "common/debug/CPKDebugParameterPane.h"
#include "common/debug/CPKDebugTabs.h"
#include "common/debug/CPKDebugTaskPane.h"

#include <functional>

namespace
{
using Rect = juce::Rectangle<int>;

// The position in this table is the tab index, so "Mixer" is 9 and "Loudness" is 14. The tree test
// compares captions by it, and the picture test builds its file names from it, so a tab added or
// moved in the window has to be moved here too.
const char* const tabNames[] = { "Info",   "Audio Player", "CPU Usage", "Routing",  "Reference", "List",
                                 "Metronome", "Dialog",    "UserInfo",  "Mixer",    "Hardware",  "Calyx",
                                 "Amp",    "Tuner",        "Loudness" };

// The audio player's children in their order: kind, component name, text, bounds at width w.
struct PlayerChild
{
    const char* kind;
    const char* name;
    const char* text;
    // A function and not a fixed rectangle, because many children stretch with the pane or hang on
    // its right edge.
    std::function<Rect (int)> bounds;
};

// The order of the rows is part of the check, since checkPlayerTree pairs them with the pane's
// children by index. In a pane 548 wide, the Playback Buffer bar is 516 wide and the Start and End
// buttons sit at x 404 and 476.
std::vector<PlayerChild> playerChildren()
{
    // Wraps a fixed rectangle in a function that ignores the width, so that fixed and stretching
    // children share one column type.
    auto at = [] (int x, int y, int wd, int h) { return [=] (int) { return Rect (x, y, wd, h); }; };
    return {
        { "group", "", "External Controllers", at (16, 272, 216, 96) },
        { "label", "LabelPlaybaskBuffer", "Playback Buffer", at (16, 64, 200, 16) },
        { "slider", "SliderPlaybackBuffer", "", [] (int w) { return Rect (16, 80, w - 32, 24); } },
        { "label", "LabelPath", "Path", at (16, 16, 150, 16) },
        { "editor", "EditPath", "", [] (int w) { return Rect (16, 32, w - 32, 24); } },
        { "slider", "SliderPosition", "", [] (int w) { return Rect (72, 136, w - 88, 16); } },
        { "label", "LabelPosition", "Position", at (16, 112, 150, 16) },
        { "slider", "SliderPitch", "", [] (int w) { return Rect (16, 248, w - 32, 16); } },
        { "label", "LabelPitch", "Pitch", at (16, 232, 150, 16) },
        { "button", "ButtonNewGUID", "New GUID", at (248, 336, 88, 24) },
        { "label", "LabelNewGUID", "", [] (int w) { return Rect (352, 336, w - 368, 24); } },
        { "slider", "", "", [] (int w) { return Rect (72, 160, w - 88, 16); } },
        { "label", "", "Current", at (16, 136, 48, 16) },
        { "label", "", "Start", at (16, 160, 48, 16) },
        { "label", "", "End", at (16, 184, 48, 16) },
        { "slider", "", "", [] (int w) { return Rect (72, 184, w - 88, 16); } },
        { "button", "", "Start", [] (int w) { return Rect (w - 144, 208, 56, 24); } },
        { "button", "", "End", [] (int w) { return Rect (w - 72, 208, 56, 24); } },
        { "toggle", "new toggle button", "Loop", [] (int w) { return Rect (w - 240, 208, 80, 24); } },
        { "label", "", "Pedal", at (24, 296, 40, 24) },
        { "label", "", "127", at (64, 296, 40, 24) },
        { "label", "", "Switch 1", at (112, 296, 64, 24) },
        { "label", "", "Off", at (176, 296, 40, 24) },
        { "label", "", "Switch 2", at (112, 328, 64, 24) },
        { "label", "", "Off", at (176, 328, 40, 24) },
    };
}

// JUCE's ToggleButton and TextButton are siblings under Button, so the order of those two tests
// does not matter. A class outside the list gives "other", which no row of the table uses, so it
// fails the comparison.
juce::String kindOf (juce::Component* c)
{
    if (dynamic_cast<juce::GroupComponent*> (c) != nullptr)
        return "group";
    if (dynamic_cast<juce::Label*> (c) != nullptr)
        return "label";
    if (dynamic_cast<juce::Slider*> (c) != nullptr)
        return "slider";
    if (dynamic_cast<juce::TextEditor*> (c) != nullptr)
        return "editor";
    if (dynamic_cast<juce::ToggleButton*> (c) != nullptr)
        return "toggle";
    if (dynamic_cast<juce::TextButton*> (c) != nullptr)
        return "button";
    return "other";
}

// Sliders and text editors fall through to the empty string, which is what their rows in the table
// hold; the content of the Path field is therefore not compared here.
juce::String textOf (juce::Component* c)
{
    if (auto* l = dynamic_cast<juce::Label*> (c))
        return l->getText();
    if (auto* b = dynamic_cast<juce::Button*> (c))
        return b->getButtonText();
    if (auto* g = dynamic_cast<juce::GroupComponent*> (c))
        return g->getText();
    return {};
}

// The three tables run in parallel, one entry per row of the CPU pane from top to bottom. The key
// forms the names of the three value labels: "Amp" gives LabelAmpNow, LabelAmpAvg and LabelAmpMax.
const char* const stageKeys[] = { "Pickup", "HPF",      "Emphasis", "Deemphasis", "Tuner",   "Pedal1",
                                  "Pedal2", "Amp",      "Cabinet",  "NoiseRed",   "Mod",     "Delay",
                                  "Reverb", "ProgLevel", "Modules", "Metronome",  "Echo",    "Loudness" };
// Caption names are listed in full because they do not all follow from the key: the caption of
// "Pedal2" is LabelPedalFx2.
const char* const stageNameLabels[] = { "LabelPickup", "LabelHPF",     "LabelEmphasis", "LabelDeemphasis", "LabelTuner",
                                        "LabelPedal1", "LabelPedalFx2", "LabelAmp",     "LabelCabinet",    "LabelNoiseRed",
                                        "LabelMod",    "LabelDelay",   "LabelReverb",   "LabelProgLevel",  "LabelModules",
                                        "LabelMetronome", "LabelEcho", "LabelLoudness" };
// The same holds for the bars, where the row "HPF" has a bar named SliderAudition.
const char* const stageBars[] = { "SliderPickup", "SliderAudition", "SliderEmphasis", "SliderDeemphasis", "SliderTuner",
                                  "SliderPedal1", "SliderPedal2",   "SliderAmp",      "SliderCabinet",    "SliderNoiseRed",
                                  "SliderMod",    "SliderDelay",    "SliderReverb",   "SliderProgLevel",  "SliderModules",
                                  "SliderMetronome", "SliderEcho",  "SliderLoudness" };

void checkPlayerTree (CPKDebugAudioPlayerPane& pane)
{
    const int w = pane.getWidth();
    const auto expected = playerChildren();
    const auto children = DebugFixture::childrenOf (pane);
    // The sizes must match before the loop indexes both lists. A failing ASSERT returns from this
    // helper alone, and the calling test carries on.
    ASSERT_EQ (children.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (testing::Message() << "child " << i + 1 << " at width " << w);
        EXPECT_EQ (kindOf (children[i]), expected[i].kind);
        EXPECT_EQ (children[i]->getName(), expected[i].name);
        EXPECT_EQ (textOf (children[i]), expected[i].text);
        EXPECT_EQ (children[i]->getBounds(), expected[i].bounds (w));
        EXPECT_TRUE (children[i]->isVisible());
    }
    // Indices 2 and 4 are the third and fifth rows of playerChildren(), so these two lines have to
    // follow any change in the order of that table.
    EXPECT_FALSE (children[2]->isEnabled()) << "the Playback Buffer bar";
    EXPECT_FALSE (children[4]->isEnabled()) << "the Path field";
}

void checkCpuTree (CPKDebugCpuUsagePane& pane)
{
    const int w = pane.getWidth();
    const auto children = DebugFixture::childrenOf (pane);
    // The 113 children are the 20 sliders and 93 labels counted below, so the two counts together
    // leave no room for a child of another kind.
    ASSERT_EQ (children.size(), 113u);
    int sliders = 0, labels = 0;
    for (auto* c : children)
    {
        sliders += dynamic_cast<juce::Slider*> (c) != nullptr;
        labels += dynamic_cast<juce::Label*> (c) != nullptr;
    }
    EXPECT_EQ (sliders, 20);
    EXPECT_EQ (labels, 93);
    // The helper returns a value, and ASSERT works only in functions returning void; it therefore
    // reports a missing child with EXPECT and hands back an empty rectangle, which then fails the
    // comparison without a null access.
    auto bounds = [&] (const char* name) {
        auto* c = DebugFixture::named (pane, name);
        EXPECT_NE (c, nullptr) << name;
        return c != nullptr ? c->getBounds() : Rect();
    };
    // Of the bounds checked here, only the title's width depends on the pane: 263 at a pane width
    // of 548 and 364 at 758.
    EXPECT_EQ (bounds ("LabelTitle"), Rect (5, 5, juce::roundToInt (0.48 * w), 25));
    EXPECT_EQ (bounds ("LabelMaxCycles"), Rect (429, 35, 40, 16));
    EXPECT_EQ (bounds ("LabelTotalByJuce"), Rect (16, 55, 65, 16));
    EXPECT_EQ (bounds ("LabelTotalByMARLOW"), Rect (16, 75, 50, 16));
    EXPECT_EQ (bounds ("SliderTotalByMARLOW"), Rect (85, 75, 130, 16));
    EXPECT_EQ (bounds ("pLabelTotalByMARLOWAvgCycles"), Rect (380, 75, 51, 16));
    EXPECT_EQ (bounds ("LabelTotalCyclesMaxByJuce"), Rect (430, 55, 51, 16));
    for (int i = 0; i < 18; ++i)
    {
        SCOPED_TRACE (stageKeys[i]);
        // Rows are 20 pixels apart with bars 16 high, so four pixels stay free between them. The
        // first row is at y 115 and the last, index 17, at 455.
        const int y = 115 + 20 * i;
        EXPECT_EQ (bounds (stageNameLabels[i]), Rect (15, y, 70, 16));
        EXPECT_EQ (bounds (stageBars[i]), Rect (85, y, 215, 16));
        const juce::String key (stageKeys[i]);
        // The joined string is a temporary, and the raw pointer into it stays valid until the end
        // of the whole expression, which is long enough for the lookup.
        EXPECT_EQ (bounds (("Label" + key + "Now").toRawUTF8()), Rect (325, y, 55, 16));
        EXPECT_EQ (bounds (("Label" + key + "Avg").toRawUTF8()), Rect (380, y, 55, 16));
        EXPECT_EQ (bounds (("Label" + key + "Max").toRawUTF8()), Rect (430, y, 55, 16));
        auto* value = dynamic_cast<juce::Label*> (DebugFixture::named (pane, "Label" + key + "Now"));
        ASSERT_NE (value, nullptr);
        // These are the texts a pane starts with. They hold because the GUI clock is stopped and
        // this test does not tick, so no measured figures have replaced them.
        EXPECT_EQ (value->getText(), "0%");
        auto* bar = dynamic_cast<juce::Slider*> (DebugFixture::named (pane, stageBars[i]));
        ASSERT_NE (bar, nullptr);
        EXPECT_EQ (bar->getMaximum(), 10000000.0);
        EXPECT_EQ (bar->getValue(), 0.0);
    }
    auto* cycles = dynamic_cast<juce::Label*> (DebugFixture::named (pane, "LabelTotalByJuceNowCycles"));
    ASSERT_NE (cycles, nullptr);
    EXPECT_EQ (cycles->getText(), "-");
}
} // namespace

// Adds nothing to DebugFixture; it gives the tests below a suite name of their own.
struct DebugWindowTree : DebugFixture
{
};

TEST_F (DebugWindowTree, TheWindowPaneAndTabsFollowTheirTablesAtTwoSizes)
{
    // As a local, the window is built after SetUp and destroyed before TearDown, so the singletons
    // it reads its settings from outlive it.
    CPKDebugWindow window;
    EXPECT_EQ (window.getName(), "PKDebugWindow");
    EXPECT_FALSE (window.isVisible()) << "made hidden; the program shows it";
    EXPECT_FALSE (window.isOnDesktop()) << "built off the desktop; shown, it goes there in its place";
    EXPECT_TRUE (window.isResizable());
    EXPECT_NE (dynamic_cast<juce::LookAndFeel_V2*> (&window.getLookAndFeel()), nullptr);
    // Together with the line above, this shows that the window carries its own V2 look and not the
    // program's default one.
    EXPECT_NE (&window.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
    auto* pane = window.getDebugPane();
    ASSERT_NE (pane, nullptr);
    EXPECT_EQ (pane->getName(), "PKDebugPane");
    EXPECT_EQ (pane->getBounds().getWidth(), 550);
    EXPECT_EQ (pane->getBounds().getHeight(), 450);

    auto* tabs = pane->getTabbedComponent();
    // Comparing whole lists checks at once that the tabbed component is there and that the pane
    // has no other child.
    ASSERT_EQ (childrenOf (*pane), std::vector<juce::Component*> { tabs });
    EXPECT_EQ (tabs->getOrientation(), juce::TabbedButtonBar::TabsAtBottom);
    EXPECT_EQ (tabs->getTabBarDepth(), 25);
    ASSERT_EQ (tabs->getNumTabs(), 15) << "the Task pane is no tab";
    for (int i = 0; i < 15; ++i)
    {
        EXPECT_EQ (tabs->getTabNames()[i], tabNames[i]);
        EXPECT_EQ (tabs->getTabBackgroundColour (i), juce::Colour (0xFFD3D3D3));
    }
    EXPECT_EQ (tabs->getCurrentTabIndex(), 0);
    // Pages are recognised by class or by component name, so both the order of the tabs and the
    // content behind a caption are checked.
    EXPECT_NE (dynamic_cast<CPKDebugInfoPane*> (tabs->getTabContentComponent (0)), nullptr);
    EXPECT_EQ (tabs->getTabContentComponent (1)->getName(), "DebugAudioPlayerPane");
    EXPECT_EQ (tabs->getTabContentComponent (2)->getName(), "DebugUsagePane");
    EXPECT_NE (dynamic_cast<CPKDebugRoutingPane*> (tabs->getTabContentComponent (3)), nullptr);
    EXPECT_EQ (tabs->getTabContentComponent (6)->getName(), "DebugMetronomePane");
    EXPECT_NE (dynamic_cast<m_pDebugDialogPane*> (tabs->getTabContentComponent (7)), nullptr);
    EXPECT_NE (dynamic_cast<CPKDebugMixerPane*> (tabs->getTabContentComponent (9)), nullptr);
    EXPECT_NE (dynamic_cast<CPKDebugCalyxPane*> (tabs->getTabContentComponent (11)), nullptr);
    EXPECT_EQ (tabs->getTabContentComponent (12)->getName(), "DebugAmpPane");
    EXPECT_EQ (tabs->getTabContentComponent (13)->getName(), "DebugTarnPane");
    EXPECT_EQ (tabs->getTabContentComponent (14)->getName(), "DebugLoudnessPane");
    for (int i = 0; i < tabs->getNumTabs(); ++i)
        EXPECT_EQ (dynamic_cast<CPKDebugTaskPane*> (tabs->getTabContentComponent (i)), nullptr) << i;

    // Two sizes tell stretching children from fixed ones, since a wrong formula can agree with the
    // right bounds at one width by chance.
    for (auto size : { juce::Point<int> (550, 450), juce::Point<int> (760, 620) })
    {
        SCOPED_TRACE (testing::Message() << "pane " << size.x << " x " << size.y);
        pane->setSize (size.x, size.y);
        EXPECT_EQ (tabs->getBounds(), Rect (0, 0, size.x, size.y));
        // The pages fill the tabbed component above its bar, inside its one-pixel outline.
        const Rect content (1, 1, size.x - 2, size.y - 25 - 1);
        // The page area is 548 x 424 for the first size and 758 x 594 for the second. Each page is
        // selected before its tree is checked, because an unselected page is hidden.
        pane->selectTab (1);
        auto* player = dynamic_cast<CPKDebugAudioPlayerPane*> (tabs->getTabContentComponent (1));
        ASSERT_NE (player, nullptr);
        EXPECT_EQ (player->getBounds(), content);
        EXPECT_TRUE (player->isVisible());
        checkPlayerTree (*player);
        pane->selectTab (2);
        auto* cpu = dynamic_cast<CPKDebugCpuUsagePane*> (tabs->getTabContentComponent (2));
        ASSERT_NE (cpu, nullptr);
        EXPECT_EQ (cpu->getBounds(), content);
        EXPECT_FALSE (player->isVisible()) << "only the selected page shows";
        checkCpuTree (*cpu);
    }
}

// Each tab as the window draws it, for the eye: build/.../debug_artefacts/tab_<n>.png.
TEST_F (DebugWindowTree, EveryTabIsDrawnIntoAPicture)
{
    // The folder comes from a macro set by the build. createDirectory also succeeds when the
    // folder already exists, so the test can be run again.
    const juce::File folder (DEBUG_ARTEFACTS);
    ASSERT_TRUE (folder.createDirectory());
    CPKDebugWindow window;
    auto* pane = window.getDebugPane();
    window.setVisible (true);
    for (int i = 0; i < CPKDebugPane::numTabs; ++i)
    {
        pane->selectTab (i);
        // The tick lets the page take in current values, and the pump lets pending messages run
        // before the snapshot is taken.
        guiManager->tick();
        pump (20);
        const auto image = pane->createComponentSnapshot (pane->getLocalBounds());
        // The index is padded to two digits so that the files sort in tab order: tab 1 becomes
        // tab_01_AudioPlayer.png.
        const auto file = folder.getChildFile ("tab_" + juce::String (i).paddedLeft ('0', 2) + "_"
                                               + juce::String (tabNames[i]).removeCharacters (" ") + ".png");
        // A JUCE FileOutputStream opens an existing file at its end, so an old picture has to go
        // first or the new one would be appended to it.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        juce::PNGImageFormat png;
        ASSERT_TRUE (png.writeImageToStream (image, out));
        // The tab bar is drawn at the bottom and the selected page fills the rest.
        EXPECT_EQ (pane->getTabbedComponent()->getCurrentTabIndex(), i);
    }
}

// The columns a tab's caption is drawn over, as the button draws itself: from the first to the last
// column where the button with its name differs from the same button without it.
static int captionInkWidth (juce::TabBarButton& button)
{
    // Comparing the button with itself cancels the background and the outline, leaving only the
    // caption's pixels. The button's text is put back before the columns are compared, so the
    // caller finds it unchanged.
    const auto named = button.createComponentSnapshot (button.getLocalBounds());
    const auto name = button.getButtonText();
    button.setButtonText ({});
    const auto blank = button.createComponentSnapshot (button.getLocalBounds());
    button.setButtonText (name);
    int first = -1, last = -1;
    for (int x = 0; x < named.getWidth(); ++x)
        for (int y = 0; y < named.getHeight(); ++y)
        {
            const auto a = named.getPixelAt (x, y), b = blank.getPixelAt (x, y);
            // The three channel differences are summed and must exceed 60, which leaves out the
            // faintest edge pixels: 20 per channel does not count, 21 does.
            if (std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()) > 60)
            {
                if (first < 0)
                    first = x;
                last = x;
                // One differing pixel is enough for a column, so the rest of it is skipped.
                break;
            }
        }
    // Both ends count: ink from column 5 to column 24 is 20 wide. A caption without ink gives 0,
    // which the caller rejects for the widened button.
    return first < 0 ? 0 : last - first + 1;
}

// Every tab's name reads whole at the window's own width: a tab in the bar is drawn as wide as it is
// with room to spare, and the tabs that find no room are offered whole by the bar's menu of extra tabs.
TEST_F (DebugWindowTree, EveryTabNameReadsWholeAtTheWindowsWidth)
{
    CPKDebugWindow window;
    window.setVisible (true);
    auto* pane = window.getDebugPane();
    // The bar slides its tabs to their places.
    pump (600);
    auto& bar = pane->getTabbedComponent()->getTabbedButtonBar();
    int inBar = 0;
    for (int i = 0; i < bar.getNumTabs(); ++i)
    {
        auto* button = bar.getTabButton (i);
        // Tabs that found no room are hidden buttons; they are skipped here and accounted for by
        // the extras check below.
        if (! button->isVisible())
            continue;
        ++inBar;
        SCOPED_TRACE (tabNames[i]);
        const auto drawn = captionInkWidth (*button);
        const auto place = button->getBounds();
        // The same button is measured again with 60 pixels beyond its best length, where the
        // caption has room to be drawn whole. A caption shortened or squeezed in the bar would
        // have a different ink width.
        button->setSize (button->getBestTabLength (bar.getHeight()) + 60, place.getHeight());
        const auto whole = captionInkWidth (*button);
        // The button gets its place back so that the bar is as it was for the remaining tabs.
        button->setBounds (place);
        EXPECT_GT (whole, 0);
        EXPECT_NEAR (drawn, whole, 1) << "drawn " << place.getWidth() << " px wide";
    }
    EXPECT_GT (inBar, 0);
    if (inBar < bar.getNumTabs())
    {
        // The extra tabs' button: a button of the bar that is no tab.
        int extras = 0;
        for (auto* child : bar.getChildren())
            if (dynamic_cast<juce::Button*> (child) != nullptr && dynamic_cast<juce::TabBarButton*> (child) == nullptr
                && child->isVisible())
                ++extras;
        EXPECT_EQ (extras, 1) << inBar << " of " << bar.getNumTabs() << " tabs in the bar";
    }
}

// The Debug / DebugWindow element: what is read at construction and written at destruction.
TEST_F (DebugWindowTree, SettingsAreReadWhenMadeAndWrittenWhenDeleted)
{
    auto* prefs = CPKPreferences::instance();
    // Starting without the section makes the result independent of what the preferences held
    // before.
    prefs->removeSectionElements ("Debug");

    // Without a section nothing is shown, and a window leaves its place, size and tab, no flag.
    EXPECT_FALSE (isDebugWindowShown());
    {
        // The inner scope matters: the settings are written by the window's destructor, so the
        // element can be looked up only after the closing brace.
        CPKDebugWindow window;
        EXPECT_EQ (prefs->getSectionElement ("Debug", false), nullptr) << "reading creates nothing";
        window.setBounds (40, 50, 600, 500);
    }
    auto* element = debugElement();
    ASSERT_NE (element, nullptr);
    for (auto* name : { "x", "y", "width", "height", "tab" })
        EXPECT_TRUE (element->hasAttribute (name)) << name;
    // The flag belongs to showing and hiding the window through the program; a window that merely
    // comes and goes must not create it.
    EXPECT_FALSE (element->hasAttribute ("shown"));
    EXPECT_EQ (element->getIntAttribute ("width"), 600);
    EXPECT_EQ (element->getIntAttribute ("height"), 500);
    EXPECT_EQ (element->getIntAttribute ("tab"), 0);

    // "Mixer" selected, closed, and the next window opens on it at the stored place.
    {
        CPKDebugWindow window;
        // Position is compared with what was stored and not with 40 and 50, while the size must be
        // exactly the one set above.
        EXPECT_EQ (window.getBounds(), Rect (element->getIntAttribute ("x"), element->getIntAttribute ("y"), 600, 500));
        window.getDebugPane()->selectTab (9);
    }
    EXPECT_EQ (debugElement()->getIntAttribute ("tab"), 9);
    {
        CPKDebugWindow window;
        EXPECT_EQ (window.getDebugPane()->getTabbedComponent()->getCurrentTabIndex(), 9);
        EXPECT_EQ (window.getDebugPane()->getTabbedComponent()->getCurrentTabName(), "Mixer");
    }

    // A stored tab outside the tabs opens the first, never an empty page.
    for (const char* stored : { "15", "-1", "99" })
    {
        // The attribute is set anew on every pass because the window of the pass before wrote its
        // own tab, 0, when it went. With 15 tabs, "15" is the first index past the end.
        debugElement()->setAttribute ("tab", stored);
        CPKDebugWindow window;
        EXPECT_EQ (window.getDebugPane()->getTabbedComponent()->getCurrentTabIndex(), 0) << stored;
        EXPECT_NE (window.getDebugPane()->getTabbedComponent()->getCurrentContentComponent(), nullptr);
    }
    // The highest valid index must still be honoured, which marks the other side of the limit
    // tested above.
    debugElement()->setAttribute ("tab", "14");
    {
        CPKDebugWindow window;
        EXPECT_EQ (window.getDebugPane()->getTabbedComponent()->getCurrentTabName(), "Loudness");
    }
}

TEST_F (DebugWindowTree, TheShownFlagReadsAsABoolean)
{
    struct Case
    {
        const char* stored;
        bool shown;
    };
    // Case and leading blanks do not matter, and a first letter can be enough. "2" reads false, so
    // the rule is not that of a non-zero number.
    const Case cases[] = { { "1", true },  { "true", true }, { "yes", true },  { "  Yes", true }, { "T", true },
                           { "0", false }, { "2", false },   { "no", false },  { "", false },     { "false", false } };
    for (const auto& c : cases)
    {
        CPKPreferences::instance()->removeSectionElements ("Debug");
        // Storing false creates the section and the element anew, so debugElement() is not null on
        // the next line and the attribute can be overwritten with the raw text of the case.
        storeDebugWindowShown (false);
        debugElement()->setAttribute ("shown", c.stored);
        EXPECT_EQ (isDebugWindowShown(), c.shown) << '"' << c.stored << '"';
    }
    // A missing element or attribute reads false.
    CPKPreferences::instance()->removeSectionElements ("Debug");
    EXPECT_FALSE (isDebugWindowShown());
    // Here the element exists but has no attribute, which is a different path from the missing
    // section just above.
    CPKPreferences::instance()->getSectionElement ("Debug", true)->createNewChildElement ("DebugWindow");
    EXPECT_FALSE (isDebugWindowShown());
}

TEST_F (DebugWindowTree, StoringTheFlagKeepsAnExistingSectionAndItsAttributes)
{
    auto* prefs = CPKPreferences::instance();
    prefs->removeSectionElements ("Debug");
    // The pointers taken here are compared later: storing the flag must change the existing
    // elements in place, or code holding them would be left with elements no longer in the
    // document.
    auto* section = prefs->getSectionElement ("Debug", true);
    section->setAttribute ("Note", "kept");
    section->createNewChildElement ("Other")->setAttribute ("a", "1");
    auto* element = section->createNewChildElement ("DebugWindow");
    element->setAttribute ("x", 12);
    element->setAttribute ("tab", 3);

    storeDebugWindowShown (true);
    EXPECT_EQ (prefs->getSectionElement ("Debug", false), section) << "the same section, not a new one";
    EXPECT_EQ (section->getStringAttribute ("Note"), "kept");
    EXPECT_NE (section->getChildByName ("Other"), nullptr);
    EXPECT_EQ (debugElement(), element);
    // The flag is stored as "1" or "0", both of which the reading test above covers.
    EXPECT_EQ (element->getStringAttribute ("shown"), "1");
    EXPECT_EQ (element->getIntAttribute ("x"), 12);
    EXPECT_EQ (element->getIntAttribute ("tab"), 3);
    storeDebugWindowShown (false);
    EXPECT_EQ (element->getStringAttribute ("shown"), "0");
    // Counts the direct children of the preferences document, so a second "Debug" section added
    // beside the first would show up.
    int sections = 0;
    for (auto* child : prefs->getDocument()->getChildIterator())
        sections += child->hasTagName ("Debug");
    EXPECT_EQ (sections, 1);
}

// The program's one window: made on first use, hidden by its close button through the program,
// its settings written when it goes.
TEST_F (DebugWindowTree, TheSharedWindowShowsHidesAndStoresTheFlag)
{
    CPKPreferences::instance()->removeSectionElements ("Debug");
    // The close button only raises this request; hiding the window is left to the handler, as the
    // program would install it. TearDown clears the handler so that it does not reach into the
    // next test.
    CPKDebugWindow::closeRequest() = [] { CPKDebugWindow::hideShared(); };
    EXPECT_EQ (CPKDebugWindow::getShared(), nullptr);
    CPKDebugWindow::showShared();
    auto* window = CPKDebugWindow::getShared();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_TRUE (isDebugWindowShown());
    // A tab other than the first is chosen so that the last check can tell a stored tab from the
    // default.
    window->getDebugPane()->selectTab (2);

    window->closeButtonPressed();
    EXPECT_EQ (CPKDebugWindow::getShared(), window) << "hidden, not deleted";
    EXPECT_FALSE (window->isVisible());
    EXPECT_FALSE (isDebugWindowShown());
    EXPECT_EQ (debugElement()->getStringAttribute ("shown"), "0");

    CPKDebugWindow::showShared();
    EXPECT_EQ (CPKDebugWindow::getShared(), window) << "the same window comes back";
    // TearDown calls destroyShared() again, so it has to accept that there is no shared window
    // left.
    CPKDebugWindow::destroyShared();
    EXPECT_EQ (CPKDebugWindow::getShared(), nullptr);
    // Hiding clears the flag and destroying leaves it alone, so a window still open at shutdown is
    // remembered as shown while its tab is written out.
    EXPECT_TRUE (isDebugWindowShown()) << "deleting at shutdown is not closing";
    EXPECT_EQ (debugElement()->getIntAttribute ("tab"), 2);
}
