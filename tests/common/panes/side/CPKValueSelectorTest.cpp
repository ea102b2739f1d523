/*
 * Tests the value selectors of the side column, which show an engine parameter as one row of a
 * fixed table and let keys or a pop-up menu change it. Most tests write a parameter with the
 * fixture's set(), act on the selector, and read the result back from the engine with value() and
 * from the selector's label. The pop-up is replaced by a preset answer, so no test waits for a
 * user. The remaining tests create and destroy selectors while parameters change, and measure the
 * drawn icons pixel by pixel.
 */
#include "SidePaneFixture.h"
#include "tests/common/panes/EngineNoticeChurn.h"

#include "common/panes/side/CPKSideHelpers.h"
#include "common/panes/side/CPKValueSelector.h"
#include "tests/common/widgets/DrawnTextContrast.h"

#include <memory>

namespace
{
// The pop-up's answer comes from the test.
template <typename Selector>
struct Answered : Selector
{
    // The menu result to hand back: the row's index plus one, or 0 for a menu dismissed without a
    // choice.
    int answer = 0;
    // Counts the openings, so a test can tell a dismissed menu from one that never opened.
    int shown = 0;
    int showPopupMenu() override
    {
        ++shown;
        return answer;
    }
};

juce::KeyPress key (int code, juce::ModifierKeys mods = {}) { return juce::KeyPress (code, mods, 0); }
} // namespace

using ValueSelectors = SidePaneFixture;

TEST_F (ValueSelectors, EntryTablesShowTheParameterAsTheirRows)
{
    CPKMetronomeBeatSelector beat;
    CPKMetronomeRhythmSelector rhythm;
    CPKMetronomeSoundSelector sound;
    CPKPickupTypeSelector type;
    const struct
    {
        CPKValueSelector* selector;
        const char* name;
        int width, entries;
        juce::Rectangle<int> label;
    } shapes[] = { { &beat, "PKMetronomeBeatSelector", 40, 10, { 5, 4, 38, 12 } },
                   { &rhythm, "PKMetronomeRhythmSelector", 72, 6, { 18, 4, 50, 12 } },
                   { &sound, "PKMetronomeSoundSelector", 122, 4, { 20, 3, 96, 12 } },
                   { &type, "PKPickupTypeSelector", 119, 4, { 24, 4, 100, 12 } } };
    for (auto& s : shapes)
    {
        SCOPED_TRACE (s.name);
        EXPECT_EQ (s.selector->getName(), s.name);
        EXPECT_EQ (s.selector->getWidth(), s.width);
        EXPECT_EQ (s.selector->getEntryCount(), s.entries);
        // The menu has to offer exactly the table's rows, since its result is turned back into a
        // row index.
        EXPECT_EQ (s.selector->getPopupMenu().getNumItems(), s.entries);
        EXPECT_EQ (s.selector->getValueLabel().getBounds(), s.label);
        EXPECT_TRUE (s.selector->getWantsKeyboardFocus());
    }

    const struct
    {
        CPKValueSelector* selector;
        int kind, parameter;
        double value;
        const char* label;
        // Kept apart from the label because the two can differ: the pickup type is cut to "Hum >
        // Single" on the label and written out as "Humbucker > Single" in the tooltip.
        const char* tooltipLine;
    } rows[] = { { &beat, 3, 1, 7, "7", "7" },
                 { &rhythm, 3, 2, 3, "1/8T M", "1/8T M" },
                 { &rhythm, 3, 2, 5, "1/16 M", "1/16 M" },
                 { &sound, 3, 5, 3, "Side Stick", "Side Stick" },
                 { &sound, 3, 5, 7, "Hi-Hat", "Hi-Hat" },
                 { &type, 2, 0, 0, "Hum > Single", "Humbucker > Single" },
                 { &type, 2, 0, 3, "Phase Out", "Phase Out" },
                 { &beat, 3, 1, 42, "9", "9" } }; // set elsewhere beyond the table: the last row
    for (auto& row : rows)
    {
        SCOPED_TRACE (row.label);
        // The value goes straight to the engine, past the selector, so the selector is then told
        // to read it again. A sound value may be odd: 7 shows "Hi-Hat", the same row that writes 6
        // as its accent.
        set (row.kind, row.parameter, row.value);
        row.selector->refreshDisplay();
        EXPECT_EQ (row.selector->getValueLabel().getText(), row.label);
        // Without a hint text the component's name stands as the tooltip's first line.
        EXPECT_EQ (row.selector->getTooltip(), row.selector->getName() + "\n" + row.tooltipLine);
    }

    // A hint takes the place of the name on the first line; the current choice still follows on
    // the second.
    type.setHintText (CPKSide::text ("Hint_PickupSelector_TypeMenu"));
    set (2, 0, 3);
    type.refreshDisplay();
    EXPECT_EQ (type.getTooltip(), "Selects the type of pickup.\nPhase Out");
}

TEST_F (ValueSelectors, ArrowKeysStepAndClampUpAndLeftDownward)
{
    CPKMetronomeBeatSelector beat;
    // Up and left go one row back, down and right one row on, and Shift makes no difference. With
    // ten rows the value stops at 0 and 9.
    const struct
    {
        double start;
        int code;
        bool shift;
        double expected;
    } rows[] = { { 4, juce::KeyPress::upKey, false, 3 },    { 4, juce::KeyPress::leftKey, false, 3 },
                 { 4, juce::KeyPress::downKey, false, 5 },  { 4, juce::KeyPress::rightKey, true, 5 },
                 { 0, juce::KeyPress::upKey, false, 0 },    { 9, juce::KeyPress::downKey, false, 9 },
                 { 5, juce::KeyPress::returnKey, false, 5 } };
    for (auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.start) + " key " + juce::String (row.code));
        set (3, 1, row.start);
        // False is returned even for a key that changed the value, so the key press still travels
        // on to the parent component.
        EXPECT_FALSE (beat.keyPressed (key (row.code, row.shift ? juce::ModifierKeys::shiftModifier : 0)));
        EXPECT_EQ (value (3, 1), row.expected);
        if (row.code != juce::KeyPress::returnKey) // other keys neither write nor refresh
        {
            EXPECT_EQ (beat.getValueLabel().getText(), juce::String ((int) row.expected));
        }
    }

    // The sound selector steps entries and writes the accent and the four rhythm instruments.
    CPKMetronomeSoundSelector sound;
    const struct
    {
        int startEntry, code, entry;
    } sounds[] = { { 3, juce::KeyPress::downKey, 3 }, { 0, juce::KeyPress::upKey, 0 }, { 1, juce::KeyPress::rightKey, 2 },
                   { 2, juce::KeyPress::leftKey, 1 } };
    // Entry 1 with the right key becomes entry 2, which writes 4 to parameter 5 and 5 to
    // parameters 6 to 9. A step stopped at the end writes too: set() touches only parameter 5, so
    // the second row must replace the 7s left in 6 to 9 by the first with 1s.
    for (auto& row : sounds)
    {
        SCOPED_TRACE (row.startEntry);
        set (3, 5, 2 * row.startEntry);
        sound.keyPressed (key (row.code));
        EXPECT_EQ (value (3, 5), 2.0f * row.entry);
        for (int p = 6; p <= 9; ++p)
            EXPECT_EQ (value (3, p), 2.0f * row.entry + 1.0f) << p;
    }
}

TEST_F (ValueSelectors, ThePopUpChoiceIsWrittenAndADismissalChangesNothing)
{
    Answered<CPKMetronomeBeatSelector> beat;
    Answered<CPKMetronomeSoundSelector> sound;
    juce::Component host;
    host.setSize (200, 100);
    // getComponentAt() finds only visible components, so the label check further down needs the
    // selector shown.
    host.addAndMakeVisible (beat);
    set (3, 1, 4);
    // The eighth item is row 7, and for beats the row is also the parameter's value.
    beat.answer = 8; // "7"
    beat.mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0, 0, 0, 0, &beat, &beat,
                      juce::Time(), {}, juce::Time(), 1, false });
    EXPECT_EQ (value (3, 1), 7.0f);
    EXPECT_EQ (beat.getValueLabel().getText(), "7");
    beat.answer = 0;
    beat.mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0, 0, 0, 0, &beat, &beat,
                      juce::Time(), {}, juce::Time(), 1, false });
    EXPECT_EQ (value (3, 1), 7.0f);
    // Both presses opened the menu, so the value stayed at 7 because of the dismissal and not for
    // want of a menu.
    EXPECT_EQ (beat.shown, 2);

    // A press on the label reaches the selector (the label takes no clicks of its own).
    EXPECT_EQ (beat.getComponentAt (beat.getValueLabel().getBounds().getCentre()), &beat);

    // Sound k writes 2k to the accent and 2k + 1 to the rhythm instruments.
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE (k);
        // Menu results count from 1, so row k is answered as k + 1.
        sound.answer = k + 1;
        sound.mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0, 0, 0, 0, &sound, &sound,
                           juce::Time(), {}, juce::Time(), 1, false });
        EXPECT_EQ (value (3, 5), 2.0f * k);
        for (int p = 6; p <= 9; ++p)
            EXPECT_EQ (value (3, p), 2.0f * k + 1.0f) << p;
    }
    EXPECT_EQ (sound.getValueLabel().getText(), "Hi-Hat");
}

// Selectors made and dropped while another thread sets a parameter (the engine notifies on the
// setter's thread): each is in the engine's list only while whole.
TEST_F (ValueSelectors, ComeAndGoWhileAnotherThreadSetsParameters)
{
    // Grouped so that a single allocation builds all four kinds and a single delete drops them,
    // while notifications are running.
    struct Selectors
    {
        CPKMetronomeBeatSelector beat;
        CPKMetronomeRhythmSelector rhythm;
        CPKMetronomeSoundSelector sound;
        CPKPickupTypeSelector type;
    };
    // Touched only by the setting lambda, so it needs no lock. The remainder by 10 keeps the beat
    // within its table.
    int value = 0;
    churnListenersWhileNotifying (
        *engine, [&] { engine->setParameterValue (3, 1, value++ % 10, -1, false); }, 4,
        [] { return std::make_unique<Selectors>(); });
}

namespace
{
// A selector's icon box as its drawing places it.
template <typename Selector>
struct IconPlace : Selector
{
    // Repeats the placing rule: a fixed x, and a y that centres the icon's height plus an extra
    // shift. It returns an empty box if the current entry has no icon.
    juce::Rectangle<int> iconBox()
    {
        const int i = this->currentEntry();
        if (i < 0 || i >= (int) this->icons.size() || this->icons[(size_t) i] == nullptr)
            return {};
        const auto& icon = *this->icons[(size_t) i];
        return { this->config.iconX, (this->getHeight() - icon.getHeight()) / 2 + this->config.iconYExtra, icon.getWidth(), icon.getHeight() };
    }
};

// Draws the selector and counts the pixels in its icon box that stand out from the field around
// it, which separates a symbol from a filled plate and from a blank.
template <typename Selector>
void expectASymbolNotABadge (const char* what)
{
    SCOPED_TRACE (what);
    IconPlace<Selector> selector;
    const auto box = selector.iconBox();
    // An empty box would leave nothing to count, so the helper gives up here.
    ASSERT_FALSE (box.isEmpty());
    const auto image = drawntext::render (selector);
    drawntext::saveArtefact (image, "panes/side", juce::String ("selector_icon_") + what + ".png");
    // a badge covers its whole box with its plate; a symbol leaves most of the field showing
    const auto ground = image.getPixelAt (box.getX() - 2, box.getCentreY());
    int covered = 0;
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
            covered += drawntext::differs (image.getPixelAt (x, y), ground, 30) ? 1 : 0;
    const int area = box.getWidth() * box.getHeight();
    // The share must lie between 10 and 70 percent, in whole numbers: a box of 16 by 16 has 256
    // pixels and passes with 26 to 179 covered.
    EXPECT_LT (covered * 10, area * 7) << "the icon is a badge";
    EXPECT_GT (covered * 10, area) << "the icon draws nothing";
}
} // namespace

// The rhythm, sound and pickup-type selectors show their choice as a symbol (a note value, a
// metronome, a coil), not as letters on a badge.
TEST_F (ValueSelectors, IconsAreSymbolsOfTheirChoices)
{
    expectASymbolNotABadge<CPKMetronomeRhythmSelector> ("rhythm");
    expectASymbolNotABadge<CPKMetronomeSoundSelector> ("sound");
    expectASymbolNotABadge<CPKPickupTypeSelector> ("pickup");
}
