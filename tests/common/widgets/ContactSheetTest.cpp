/*
 * Paints widgets and look-and-feel parts off screen, one small image per state, and joins the
 * images of each test into a PNG for looking at. A Sheet collects the cells: add paints at once,
 * so a test can reuse one widget and change its state between calls, and save writes the file and
 * returns how many cells stayed blank, which each test expects to be 0. The ContactSheets fixture
 * supplies the embedded pictures, the default look and feel and a real window, needed only for
 * cells that show keyboard focus. Mouse states are passed in as flags or set by calling a handler,
 * so no pointer is involved.
 */
#include "common/widgets/CPKComboBox.h"
#include "common/widgets/CPKCustomMenuItem.h"
#include "common/widgets/CPKGeneralImageComponent.h"
#include "common/widgets/CPKTabbedComponent.h"
#include "common/widgets/CPKTextEditor.h"
#include "common/widgets/CPKDragEditLabel.h"
#include "common/widgets/CPKGroup.h"
#include "common/widgets/CPKImageManager.h"
#include "common/widgets/CPKKnob.h"
#include "common/widgets/CPKLookAndFeelVariants.h"
#include "common/widgets/CPKSlider.h"
#include "common/widgets/CPKTableListBox.h"
#include "common/widgets/CPKTextButton.h"
#include "common/widgets/CPKToggleButton.h"
#include "marlow_juce/common/CMBXResource.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

// Draws every widget and look-and-feel control in its states into one contact sheet per family
// (saved beside the build as test artefacts) and checks that each cell drew something.
namespace
{
class Sheet
{
public:
    // columns must be at least 1, since save divides by it; cellH includes the 14 pixels at the
    // bottom kept for the caption.
    Sheet (int columns, int cellW, int cellH) : columns (columns), cellW (cellW), cellH (cellH) {}

    // Draws one labelled cell; `draw` paints into a cell-sized graphics context.
    void add (const juce::String& caption, std::function<void (juce::Graphics&)> draw)
    {
        juce::Image cell (juce::Image::ARGB, cellW, cellH, true);
        {
            // The inner block ends the Graphics before the cell is stored, so the drawing is
            // complete by then.
            juce::Graphics g (cell);
            // drewNothing compares against exactly this colour, so the two have to change
            // together.
            g.fillAll (juce::Colour (0xFF1E1E20u));
            juce::Graphics::ScopedSaveState s (g);
            // The clip is set before the origin moves, so it is measured from the cell's corner.
            // It keeps an oversized widget out of the caption strip.
            g.reduceClipRegion (0, 0, cellW, cellH - 14);
            g.setOrigin (4, 4);
            // Called here and not kept, which is why callers may capture loop variables and local
            // widgets by reference.
            draw (g);
        }
        cells.push_back ({ caption, cell });
    }
    void addComponent (const juce::String& caption, juce::Component& c)
    {
        // Paints the component with its children, whether or not it is on a window; true leaves
        // the component's own alpha out.
        add (caption, [&c] (juce::Graphics& g) { c.paintEntireComponent (g, true); });
    }

    // Saves the sheet; returns the number of cells that drew nothing over the background.
    int save (const juce::String& family)
    {
        // Rounds up so that a partly filled last row gets its space: 41 cells in 6 columns give
        // (41 + 5) / 6 = 7 rows.
        const int rows = ((int) cells.size() + columns - 1) / columns;
        juce::Image sheet (juce::Image::ARGB, columns * cellW, rows * cellH, true);
        int blank = 0;
        {
            juce::Graphics g (sheet);
            g.fillAll (juce::Colour (0xFF101012u));
            for (size_t i = 0; i < cells.size(); ++i)
            {
                // Cells fill from left to right, then down: with 6 columns, cell 7 lands in column
                // 1 of row 1.
                const int x = (int) (i % (size_t) columns) * cellW, y = (int) (i / (size_t) columns) * cellH;
                g.drawImageAt (cells[i].image, x, y);
                g.setColour (juce::Colours::white);
                g.setFont (11.0f);
                g.drawText (cells[i].caption, x + 2, y + cellH - 14, cellW - 4, 13, juce::Justification::centredLeft);
                // Looks at the stored cell and not at the sheet, where the caption just drawn
                // would count as content.
                blank += drewNothing (cells[i].image) ? 1 : 0;
            }
        }
        const juce::File dir (PLEKTRA_ARTEFACT_DIR);
        dir.createDirectory();
        const auto file = dir.getChildFile (family + ".png");
        // juce::FileOutputStream opens an existing file at its end, so without this a second run
        // would append its picture behind the old one.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (sheet, out);
        return blank;
    }

private:
    // One differing pixel above the caption strip is enough to count as drawn. A widget that
    // paints only the background's own colour would be counted as blank.
    bool drewNothing (const juce::Image& cell) const
    {
        for (int y = 0; y < cellH - 14; ++y)
            for (int x = 0; x < cellW; ++x)
                if (cell.getPixelAt (x, y) != juce::Colour (0xFF1E1E20u))
                    return false;
        return true;
    }
    struct Cell
    {
        juce::String caption;
        juce::Image image;
    };
    int columns, cellW, cellH;
    std::vector<Cell> cells;
};

struct ContactSheets : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    // Declared before images and look, which are given its address: members are built in this
    // order and destroyed in reverse, so the resources outlive both.
    CMBXResource resources { CMBXResource::embeddedFinder (1033) };
    CPKImageManager images { &resources };
    CPKLookAndFeel look { &resources };
    // A window on the (virtual) display, so that components can hold the keyboard focus.
    std::unique_ptr<juce::DocumentWindow> window;

    // Without a window manager the X server rejects some window properties JUCE sets; the focus
    // cells still need a real window, so such errors are ignored here.
    static void ignoreXErrors()
    {
        juce::Desktop::getInstance().getDisplays(); // JUCE installs its own handler on first use
        using Handler = int (*) (void*, void*);
        // RTLD_NOLOAD yields a handle only if the library is already in the process; otherwise
        // nothing is changed. Looking the function up by name with untyped pointers avoids
        // including the X headers.
        if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_NOLOAD))
            if (auto* set = reinterpret_cast<Handler (*) (Handler)> (dlsym (x11, "XSetErrorHandler")))
                set ([] (void*, void*) { return 0; });
    }

    void SetUp() override
    {
        // Has to come before the window is made, as making it is what can raise the errors.
        ignoreXErrors();
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
        window = std::make_unique<juce::DocumentWindow> ("sheet", juce::Colours::black, 0);
        window->setBounds (0, 0, 400, 300);
        window->setVisible (true);
    }
    void TearDown() override
    {
        // The window goes while its look and feel is still set. The default is then reset because
        // it points at the fixture's member, which is destroyed right after.
        window.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }
    // Puts a component into the window and gives it the keyboard focus.
    void focus (juce::Component& c)
    {
        // The window does not take ownership, as the widgets are locals of the tests; true fits
        // the window to the widget's size. Pair each call with release before the widget goes out
        // of scope.
        window->setContentNonOwned (&c, true);
        // Must precede grabKeyboardFocus: a component that does not want the focus does not take
        // it itself.
        c.setWantsKeyboardFocus (true);
        window->toFront (true);
        c.grabKeyboardFocus();
    }
    void release() { window->clearContentComponent(); }
};
} // namespace

TEST_F (ContactSheets, PictureButtonsInEveryStateAndRow)
{
    Sheet sheet (6, 110, 50);
    for (auto [name, rows] : { std::pair { "Button_PlayStop", 4 }, std::pair { "Button_Compare", 2 }, std::pair { "Button_Repeat", 3 },
                               std::pair { "Button_BypassLed", 2 } })
    {
        auto* strip = images.getImage (29, name);
        // Ends the whole test on a missing picture, before the pointer is handed to a button.
        ASSERT_NE (strip, nullptr) << name;
        CPKTextButton button (name);
        button.setButtonText ({});
        button.setButtonImage (strip, rows);
        for (int row = 0; row < rows; ++row)
        {
            button.setImageRow (row);
            // A pressed button also counts as hovered, hence true for both flags. The lambda
            // copies the flags under their own names because structured bindings cannot be
            // captured by [&] in C++17.
            for (auto [state, over, down] : { std::tuple { "normal", false, false }, std::tuple { "over", true, false },
                                              std::tuple { "pressed", true, true } })
                sheet.add (juce::String (name).fromFirstOccurrenceOf ("_", false, false) + " r" + juce::String (row) + " " + state,
                           [&, over = over, down = down] (juce::Graphics& g) { button.paintButton (g, over, down); });
        }
        // The row is still the last one from the loop, so the disabled and focused cells both show
        // row rows - 1.
        button.setEnabled (false);
        sheet.add (juce::String (name) + " disabled", [&] (juce::Graphics& g) { button.paintButton (g, false, false); });
        // A disabled component cannot take the keyboard focus, so this has to come before focus.
        button.setEnabled (true);
        focus (button);
        sheet.add (juce::String (name) + " focused", [&] (juce::Graphics& g) { button.paintButton (g, false, false); });
        release();
    }
    EXPECT_EQ (sheet.save ("buttons"), 0);
}

TEST_F (ContactSheets, KnobsAtMinimumMiddleMaximumDisabledAndFocused)
{
    // Each knob makes five cells, three values plus disabled and focused, so with five columns
    // each knob has a row to itself.
    Sheet sheet (5, 80, 70);
    for (auto name : { "Knob_Cask", "Knob_Dune", "Knob_Comp", "Knob_DuoPhase", "Knob_PKStomp", "Knob_MainPane" })
    {
        auto* strip = images.getImage (27, name);
        ASSERT_NE (strip, nullptr) << name;
        CPKKnob knob (name, strip, 101);
        // Without a text box the knob's picture has the whole component to itself.
        knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        knob.setRange (0.0, 1.0, 0.0);
        for (double v : { 0.0, 0.5, 1.0 })
        {
            knob.setValue (v, juce::dontSendNotification);
            // substring (5) cuts the "Knob_" prefix from the caption.
            sheet.addComponent (juce::String (name).substring (5) + " " + juce::String (v), knob);
        }
        // The value is still 1.0 from the loop, so the last two cells show the knob at its
        // maximum.
        knob.setEnabled (false);
        sheet.addComponent ("disabled", knob);
        knob.setEnabled (true);
        knob.focusColour = juce::Colour (0xFFC59B0Au);
        focus (knob);
        sheet.addComponent ("focused", knob);
        release();
    }
    EXPECT_EQ (sheet.save ("knobs"), 0);
}

TEST_F (ContactSheets, LabelsSlidersAndSmallWidgets)
{
    Sheet sheet (4, 160, 60);
    CPKLabel label ("label", "Gain");
    label.setSize (120, 24);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    sheet.addComponent ("label", label);
    // The same label goes on collecting changes: the disabled cell that follows also has the
    // shadow.
    label.textShadow = true;
    sheet.addComponent ("label shadow", label);
    label.setEnabled (false);
    sheet.addComponent ("label disabled", label);
    CPKDragEditLabel level ("level");
    level.setSize (60, 22);
    level.setColour (juce::Label::textColourId, juce::Colours::white);
    level.setValue (64.0, false);
    sheet.addComponent ("drag edit label", level);

    CPKSlider fader ("fader", images.getImage (28, "Slider_MixerTop"), images.getImage (28, "Slider_MixerBack"), nullptr);
    fader.setSliderStyle (juce::Slider::LinearVertical);
    fader.setRange (0.0, 1.0);
    for (double v : { 0.0, 0.5, 1.0 })
    {
        fader.setValue (v, juce::dontSendNotification);
        // The fader is scaled down to fit the 160 by 60 cell. The scale is applied after add has
        // moved the origin, so the 4 pixel margin keeps its size.
        sheet.add ("fader " + juce::String (v), [&] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::scale (0.3f)); fader.paintEntireComponent (g, true); });
    }
    // No thumb picture here; the third picture is the level bar, whose visible part follows the
    // value.
    CPKSlider time ("time", nullptr, images.getImage (28, "Slider_TimeBarBack"), images.getImage (28, "Slider_TimeBar"));
    time.setSliderStyle (juce::Slider::LinearHorizontal);
    time.setValue (0.4, juce::dontSendNotification);
    sheet.add ("level bar", [&] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::scale (0.45f)); time.paintEntireComponent (g, true); });
    time.setEnabled (false);
    sheet.add ("level bar disabled", [&] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::scale (0.45f)); time.paintEntireComponent (g, true); });

    CPKGroup group ("group", "text");
    group.setSize (140, 40);
    sheet.addComponent ("group", group);
    CPKComboBox combo ("combo");
    // Item ids start at 1 because JUCE uses 0 for "nothing selected".
    combo.addItem ("Linear", 1);
    combo.setSelectedId (1);
    combo.setSize (140, 24);
    sheet.addComponent ("combo box", combo);
    combo.setEnabled (false);
    sheet.addComponent ("combo disabled", combo);
    EXPECT_EQ (sheet.save ("labels-sliders"), 0);
}

TEST_F (ContactSheets, LookAndFeelControls)
{
    Sheet sheet (4, 170, 60);
    // One height for each size that sliceSizeForHeight tells apart: below 22, from 22 to 31, and
    // from 32 up.
    for (int h : { 20, 26, 36 })
    {
        juce::TextButton button ("OK");
        button.setSize (100, h);
        for (auto [state, over, down] : { std::tuple { "normal", false, false }, std::tuple { "over", true, false }, std::tuple { "pressed", true, true } })
            sheet.add ("push " + juce::String (h) + " " + state, [&, over = over, down = down] (juce::Graphics& g) {
                // Background and text are separate calls on the look and feel, so both are needed
                // for a complete button; calling them directly allows any over and down state.
                look.drawButtonBackground (g, button, {}, over, down);
                look.drawButtonText (g, button, over, down);
            });
    }
    CPKToggleButton toggle ("Show hints");
    toggle.setSize (150, 24);
    toggle.setColour (juce::ToggleButton::textColourId, juce::Colours::white);
    for (bool on : { false, true })
        for (auto [state, over, down] : { std::tuple { "normal", false, false }, std::tuple { "over", true, false }, std::tuple { "pressed", true, true } })
        {
            toggle.setToggleState (on, juce::dontSendNotification);
            sheet.add (juce::String (on ? "on " : "off ") + state, [&, over = over, down = down] (juce::Graphics& g) { look.drawToggleButton (g, toggle, over, down); });
        }
    // The loop ended with the toggle on, so the disabled and focused cells show it ticked.
    toggle.setEnabled (false);
    sheet.add ("toggle disabled", [&] (juce::Graphics& g) { look.drawToggleButton (g, toggle, false, false); });
    toggle.setEnabled (true);
    focus (toggle);
    sheet.add ("toggle focused", [&] (juce::Graphics& g) { look.drawToggleButton (g, toggle, false, false); });
    release();

    juce::ComboBox combo;
    combo.setSize (140, 24);
    sheet.add ("combo", [&] (juce::Graphics& g) { look.drawComboBox (g, 140, 24, false, 0, 0, 0, 0, combo); });
    // juce::ProgressBar keeps a reference to this variable, so it has to be declared before the
    // bar and outlive it.
    double progress = 0.5;
    juce::ProgressBar bar (progress);
    sheet.add ("progress 50%", [&] (juce::Graphics& g) { look.drawProgressBar (g, bar, 104, 20, 0.5, {}); });
    sheet.add ("hint", [&] (juce::Graphics& g) {
        int w = 0, h = 0;
        // Fills w and h for exactly this text; drawTooltip must get the same string or the box
        // will not fit it.
        CPKLookAndFeel::measureHint ("Adjusts the tone.\n50", w, h);
        look.drawTooltip (g, "Adjusts the tone.\n50", w, h);
    });
    sheet.add ("popup menu", [&] (juce::Graphics& g) { look.drawPopupMenuBackground (g, 150, 40); });
    juce::ScrollBar scroll (true);
    scroll.setSize (14, 40);
    sheet.add ("scroll bar", [&] (juce::Graphics& g) { look.drawScrollbar (g, scroll, 0, 0, 14, 40, true, 5, 20, false, false); });
    CPKLookAndFeelCatalog catalog { &resources };
    // Uses the 14 pixel wide scroll bar object again but draws 16 wide: the area comes from the
    // arguments, not from the component's size.
    sheet.add ("catalog scroll bar", [&] (juce::Graphics& g) { catalog.drawScrollbar (g, scroll, 0, 0, 16, 40, true, 5, 20, false, false); });
    juce::Slider linear (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    linear.setSize (150, 20);
    // 70 is a pixel position and not a value: the track runs from x 7 to 143, so the thumb sits
    // just left of its middle.
    sheet.add ("linear slider", [&] (juce::Graphics& g) { look.drawLinearSlider (g, 7, 0, 136, 20, 70.0f, 0.0f, 0.0f, juce::Slider::LinearHorizontal, linear); });
    juce::TableHeaderComponent header;
    // The column is 100 wide in a header of 150, so the right third shows the bare header
    // background.
    header.addColumn ("Name", 1, 100);
    header.setSize (150, 20);
    sheet.add ("table header", [&] (juce::Graphics& g) {
        look.drawTableHeaderBackground (g, header);
        look.drawTableHeaderColumn (g, header, "Name", 1, 100, 20, false, false, juce::TableHeaderComponent::sortedForwards);
    });
    struct Rows : CPKTableListBoxModel
    {
        int getNumRows() override { return 3; }
        // Left empty so that the cell shows the row backgrounds alone.
        void paintCell (juce::Graphics&, int, int, int, int, bool) override {}
    } rows;
    sheet.add ("table rows", [&] (juce::Graphics& g) {
        for (int r = 0; r < 3; ++r)
        {
            // Restores the origin after each row. Without it the shifts would add up and row 2
            // would start at 14 + 28 = 42 instead of 28.
            juce::Graphics::ScopedSaveState s (g);
            g.setOrigin (0, r * 14);
            g.reduceClipRegion (0, 0, 150, 14);
            rows.paintRowBackground (g, r, 150, 14, false);
        }
    });
    EXPECT_EQ (sheet.save ("look-and-feel"), 0);
}

TEST_F (ContactSheets, TablesTabsEditorsPicturesAndMenuItems)
{
    Sheet sheet (4, 170, 90);
    struct Rows : CPKTableListBoxModel
    {
        int getNumRows() override { return 8; }
        void paintCell (juce::Graphics& g, int row, int, int w, int h, bool) override
        {
            g.setColour (juce::Colours::white);
            // Rows count from 0, the titles from 1.
            g.drawText ("Song " + juce::String (row + 1), 4, 0, w - 4, h, juce::Justification::centredLeft);
        }
    } rows;
    CPKTableListBox table ("table", &rows);
    table.getHeader().addColumn ("Name", 1, 140);
    table.setSize (160, 70);
    // Makes the table read the model's row count before it is painted.
    table.updateContent();
    sheet.addComponent ("table", table);
    juce::StringArray files { "/tmp/a.wav" };
    // Calling the drag handler puts the table into its hover state, which lasts until
    // fileDragExit, so the cell has to be painted between the two.
    table.fileDragEnter (files, 10, 30);
    sheet.addComponent ("table drag hover", table);
    table.fileDragExit (files);

    CPKTabbedComponent tabs (juce::TabbedButtonBar::TabsAtTop);
    // The tab has no content component, so the cell shows the tab bar and the outline only.
    tabs.addTab ("Info", juce::Colours::transparentBlack, nullptr, false);
    tabs.setOutline (juce::Colour (0xFFC59B0Au), 1);
    tabs.setSize (160, 70);
    sheet.addComponent ("tabbed component", tabs);

    CPKTextEditor editor ("editor");
    editor.setText ("Artist");
    editor.setSize (150, 24);
    sheet.addComponent ("text editor", editor);
    focus (editor);
    sheet.addComponent ("text editor focused", editor);
    release();

    CPKGeneralImageComponent led (images.getImage (36, "TunerPane_LedCenter"));
    sheet.addComponent ("image component", led);
    led.setOpacity (0.3f);
    sheet.addComponent ("image component 0.3", led);

    for (bool lit : { false, true })
    {
        // A new item on each pass, so the highlight of one cell cannot carry over to another.
        CPKCustomMenuItem item (images.getImage (38, "Metronome_Click"), "Click", 4);
        item.setSize (130, 36);
        // The highlight is set by handing mouseEnter a made-up event that names the item as its
        // component; position, times and click count are left at zero.
        if (lit)
            item.mouseEnter (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                               &item, &item, juce::Time(), {}, juce::Time(), 0, false));
        sheet.add (lit ? "menu item highlighted" : "menu item", [&] (juce::Graphics& g) { item.paint (g); });
    }
    EXPECT_EQ (sheet.save ("tables-tabs-editors"), 0);
}
