// The forms' bounds tables at two widths, the tab buttons, the description editor and the 44
// children of the multi-item page; the editors' input restrictions.
#include "ItemInfoFixture.h"

#include "common/panes/iteminfo/CPKGetInfoDescPane.h"
#include "common/panes/iteminfo/CPKGetInfoEffectInfoPane.h"
#include "common/panes/iteminfo/CPKGetInfoMultiPane.h"
#include "common/panes/iteminfo/CPKGetInfoSieveInfoPane.h"
#include "common/panes/iteminfo/CPKGetInfoSongInfoPane.h"
#include "common/panes/iteminfo/CPKGetInfoTabPane.h"
#include "common/widgets/CPKComboBox.h"
#include "common/widgets/CPKTextButton.h"
#include "common/widgets/CPKToggleButton.h"

using namespace headerfixture;

namespace
{
using Bounds = juce::Rectangle<int>;

// Children named by component name (or the text of an unnamed label), with their bounds.
Bounds boundsOf (juce::Component& page, const juce::String& name)
{
    // Looks at direct children and takes the first match. A missing name gives an empty rectangle,
    // so a renamed or removed child fails its table row instead of being skipped.
    for (auto* c : page.getChildren())
        if (c->getName() == name)
            return c->getBounds();
    return {};
}

// Expected bounds of one child, relative to the page, at page widths 512 and 600.
struct Row
{
    const char* name;
    Bounds at512, at600;
};

// Resizes the same page from 512 to 600, so the second pass also proves that the layout follows a
// later resize and not just the first one. The page is left at width 600.
void checkRows (juce::Component& page, const std::vector<Row>& rows)
{
    for (int w : { 512, 600 })
    {
        // The height stays at 482 for both widths. Bounds are not clipped to the page, so a row
        // such as EditorGenre may end at 464 + 24 = 488.
        page.setSize (w, 482);
        for (auto& row : rows)
            EXPECT_EQ (boundsOf (page, row.name), w == 512 ? row.at512 : row.at600) << row.name << " at W = " << w;
    }
}
} // namespace

using ItemInfoLayout = ItemInfoFixture;

TEST_F (ItemInfoLayout, ProgramFormFollowsItsTableAtBothWidths)
{
    // The second width is 88 more than the first, and a row takes that up in one of two ways.
    // Fields of the left column grow (EditorName from 480 to 568 wide), while those of the right
    // column keep their width and move (EditorYear from x 408 to 496). A new row should follow one
    // of these patterns.
    const std::vector<Row> rows = {
        { "ListView_Column_Author", { 64, 64, 400, 16 }, { 64, 64, 488, 16 } },
        { "LibItemAttr_Name", { 16, 88, 480, 16 }, { 16, 88, 568, 16 } },
        { "EditorName", { 16, 104, 480, 24 }, { 16, 104, 568, 24 } },
        { "EditorSong", { 16, 152, 376, 24 }, { 16, 152, 464, 24 } },
        { "LibItemAttr_Year", { 408, 136, 88, 16 }, { 496, 136, 88, 16 } },
        { "EditorYear", { 408, 152, 88, 24 }, { 496, 152, 88, 24 } },
        { "EditorArtist", { 16, 200, 376, 24 }, { 16, 200, 464, 24 } },
        { "EditorTrack", { 408, 200, 32, 24 }, { 496, 200, 32, 24 } },
        { "EditorTotalTracks", { 464, 200, 32, 24 }, { 552, 200, 32, 24 } },
        { "EditorAlbum", { 16, 248, 376, 24 }, { 16, 248, 464, 24 } },
        { "EditorDisc", { 408, 248, 32, 24 }, { 496, 248, 32, 24 } },
        { "EditorTotalDiscs", { 464, 248, 32, 24 }, { 552, 248, 32, 24 } },
        { "EditorGuitarist", { 16, 296, 376, 24 }, { 16, 296, 464, 24 } },
        { "EditorBPM", { 408, 296, 88, 24 }, { 496, 296, 88, 24 } },
        { "EditorComposer", { 16, 344, 376, 24 }, { 16, 344, 464, 24 } },
        { "LibItemAttr_Comment", { 16, 376, 480, 16 }, { 16, 376, 568, 16 } },
        { "EditorComment", { 16, 392, 480, 48 }, { 16, 392, 568, 48 } },
        { "LibItemAttr_Genre", { 16, 448, 280, 16 }, { 16, 448, 368, 16 } },
        { "EditorGenre", { 16, 464, 296, 24 }, { 16, 464, 384, 24 } },
        { "ItemInfoAttribute_PartOfACompilation", { 328, 464, 168, 24 }, { 416, 464, 168, 24 } },
    };
    CPKGetInfoEffectInfoPane guitar (itemById (program1), 0, 0);
    // The table names just some of the children, so the total catches a control that was added or
    // dropped without a row here.
    EXPECT_EQ (guitar.getNumChildComponents(), 32);
    checkRows (guitar, rows);
    guitar.setSize (600, 482);
    EXPECT_EQ (guitar.getTitleLabel()->getBounds(), Bounds (64, 40, 504, 24));
    EXPECT_EQ (boundsOf (guitar, ""), Bounds (16, 40, 40, 40)); // the icon, the first unnamed child
    // The separators sit between a count and its total.
    int separators = 0;
    for (auto* c : guitar.getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (c); l != nullptr && l->getText() == "/")
        {
            // At width 600 a count editor ends at 496 + 32 = 528 and its total starts at 552, so
            // the slash begins right at the end of the count and has a gap of 24 to stand in.
            EXPECT_EQ (l->getX(), 528);
            ++separators;
        }
    // One for track and one for disc. Without this total the loop would pass on a page with no
    // separators at all.
    EXPECT_EQ (separators, 2);
}

TEST_F (ItemInfoLayout, SongFormFollowsItsTableAtBothWidths)
{
    // Compared with the program form, Artist, Album, Guitarist and Composer each sit 48 higher
    // here. The comment editor takes up the space: it starts at 344 instead of 392 and is 96 high
    // instead of 48, so both forms end it at 440 and share the genre row below.
    const std::vector<Row> rows = {
        { "LibItemAttr_Year", { 408, 136, 88, 16 }, { 496, 136, 88, 16 } },
        { "EditorGuitarist", { 16, 248, 376, 24 }, { 16, 248, 464, 24 } },
        { "EditorName", { 16, 104, 480, 24 }, { 16, 104, 568, 24 } },
        { "EditorArtist", { 16, 152, 376, 24 }, { 16, 152, 464, 24 } },
        { "EditorYear", { 408, 152, 88, 24 }, { 496, 152, 88, 24 } },
        { "EditorTrack", { 408, 200, 32, 24 }, { 496, 200, 32, 24 } },
        { "EditorTotalTracks", { 464, 200, 32, 24 }, { 552, 200, 32, 24 } },
        { "EditorAlbum", { 16, 200, 376, 24 }, { 16, 200, 464, 24 } },
        { "EditorDisc", { 408, 248, 32, 24 }, { 496, 248, 32, 24 } },
        { "EditorBPM", { 408, 296, 88, 24 }, { 496, 296, 88, 24 } },
        { "EditorComposer", { 16, 296, 376, 24 }, { 16, 296, 464, 24 } },
        { "EditorComment", { 16, 344, 480, 96 }, { 16, 344, 568, 96 } },
        { "LibItemAttr_Genre", { 16, 448, 280, 16 }, { 16, 448, 368, 16 } },
        { "EditorGenre", { 16, 464, 296, 24 }, { 16, 464, 384, 24 } },
        { "ItemInfoAttribute_PartOfACompilation", { 328, 464, 168, 24 }, { 416, 464, 168, 24 } },
    };
    // The qualifier is needed: the variable being declared is already in scope in its own
    // initializer and would hide the fixture's ID of the same name.
    CPKGetInfoSongInfoPane song (itemById (headerfixture::song), 0, 0);
    EXPECT_EQ (song.getNumChildComponents(), 30);
    checkRows (song, rows);
    song.setSize (600, 482);
    EXPECT_EQ (song.getTitleLabel()->getBounds(), Bounds (64, 40, 504, 24));
    EXPECT_EQ (song.getLocationLabel()->getBounds(), Bounds (64, 64, 416, 32));
}

TEST_F (ItemInfoLayout, TabButtonsDescriptionEditorAndMultiPage)
{
    CPKGetInfoTabPane tabs (itemById (program1), 0, 0);
    tabs.setSize (512, 509);
    // The two buttons touch, 155 + 100 = 255, which is the seam where the drawing test below
    // expects square corners.
    EXPECT_EQ (tabs.getInfoButton()->getBounds(), Bounds (155, 0, 100, 25));
    EXPECT_EQ (tabs.getDescriptionButton()->getBounds(), Bounds (255, 0, 100, 25));
    // The cast gives null for a page of another type as well as for a missing page, so this also
    // checks that a guitar program gets the program form.
    EXPECT_NE (dynamic_cast<CPKGetInfoEffectInfoPane*> (tabs.getInfoPage()), nullptr);
    EXPECT_NE (dynamic_cast<CPKGetInfoDescPane*> (tabs.getDescriptionPage()), nullptr);

    CPKGetInfoDescPane description (itemById (program1), 0, 0);
    description.setSize (480, 400);
    // Margins of 15 at the sides, 40 above and 16 below: 480 - 30 = 450 wide and 400 - 56 = 344
    // high.
    EXPECT_EQ (description.getEditor()->getBounds(), Bounds (15, 40, 450, 344));

    // No size is set here: the page has to arrive at 560 by 460 by itself, and the bounds below
    // hold for that size.
    CPKGetInfoMultiPane multi ({ itemById (program1), itemById (headerfixture::song) });
    EXPECT_EQ (multi.getNumChildComponents(), 44);
    EXPECT_EQ (multi.getWidth(), 560);
    EXPECT_EQ (multi.getHeight(), 460);
    // A box stands directly left of its editor: SongName's box ends at 16 + 24 = 40, where the
    // editor starts. The narrow TotalTracks pair leaves one pixel between them, 480 + 23 = 503
    // against 504.
    const std::vector<std::pair<juce::Component*, Bounds>> expected = {
        { multi.getEditor ("Genre"), { 40, 384, 352, 24 } },      { multi.getCompilationCombo(), { 424, 384, 112, 24 } },
        { multi.getEditor ("BPM"), { 424, 176, 112, 24 } },       { multi.getOkButton(), { 425, 422, 111, 27 } },
        { multi.getCancelButton(), { 314, 422, 111, 27 } },      { multi.getEditor ("TotalTracks"), { 504, 80, 31, 24 } },
        { multi.getBox ("TotalTracks"), { 480, 80, 23, 24 } },   { multi.getEditor ("Comment"), { 40, 272, 496, 88 } },
        { multi.getBox ("Compilation"), { 400, 384, 24, 24 } },  { multi.getEditor ("SongName"), { 40, 32, 352, 24 } },
        { multi.getBox ("SongName"), { 16, 32, 24, 24 } },       { multi.getEditor ("TotalDiscs"), { 504, 128, 31, 24 } },
    };
    for (auto& [child, bounds] : expected)
        EXPECT_EQ (child->getBounds(), bounds) << child->getName();
    EXPECT_EQ (boundsOf (multi, "LibItemAttr_Genre"), Bounds (40, 368, 352, 16));
    EXPECT_EQ (boundsOf (multi, "LibItemAttr_Song"), Bounds (40, 16, 352, 16));
}

// Typed and pasted text alike stop at the limits; a stored value beyond them is shown whole and,
// left alone, not written back.
TEST_F (ItemInfoLayout, InputRestrictionsBindTypingButNotStoredValues)
{
    auto* item = itemById (program1);
    // Written straight into the XML before the page is built, so the page loads it as a stored
    // value and the recorder hears nothing of it.
    item->getXml()->setAttribute ("Year", "19999");
    CPKGetInfoEffectInfoPane page (item, 0, 0);
    EXPECT_EQ (editorNamed (page, "EditorYear")->getText(), "19999");
    // Had the page shortened the year to the four digits it accepts from typing, this call would
    // see a changed field, and both the recorder and the attribute would show it.
    page.applyChanges();
    EXPECT_TRUE (recorder.modified.empty());
    EXPECT_EQ (item->getXml()->getStringAttribute ("Year"), "19999");

    struct Case
    {
        const char* editor;
        const char* typed;
        const char* kept;
    };
    // Characters that are not allowed are dropped before the length is cut: "12a34" becomes "1234"
    // and then "123", where stopping at the letter would give "12". BPM accepts a decimal point,
    // as "9.5" shows, but holds three characters, so "120.5" ends as "120".
    const Case cases[] = { { "EditorYear", "2024x7", "2024" }, { "EditorTrack", "12a34", "123" },
                           { "EditorTotalDiscs", "9999", "999" }, { "EditorBPM", "120.5", "120" },
                           { "EditorBPM", "9.5", "9.5" },      { "EditorName", "Any text 123", "Any text 123" } };
    for (auto& c : cases)
    {
        auto* editor = editorNamed (page, c.editor);
        ASSERT_NE (editor, nullptr) << c.editor;
        // Emptied first because the limit counts text already present; the second BPM case would
        // otherwise start with the "120" left by the first. In JUCE, setText does not pass through
        // the input filter, whereas insertTextAtCaret does.
        editor->setText ({}, false);
        editor->insertTextAtCaret (c.typed); // what typing and pasting both go through
        EXPECT_EQ (editor->getText(), juce::String (c.kept)) << c.editor << " " << c.typed;
    }
}

// The two tab buttons as drawn: corners of radius 5.5 on their outer side with the body filling them
// up to the outline (no darker wedge in a corner), sharp corners where the two meet, and the outer
// outline darker on the tab that is on.
TEST_F (ItemInfoLayout, TabButtonsDrawRoundedOuterCornersAndTheOnTabsDarkerOutline)
{
    CPKGetInfoTabPane tabs (itemById (program1), 0, 0);
    tabs.setSize (512, 509);
    // Draws the button alone on white, so a pixel it leaves unpainted outside a rounded corner
    // reads as full brightness.
    auto render = [] (juce::Button& b) {
        juce::Image image (juce::Image::RGB, b.getWidth(), b.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        b.paintEntireComponent (g, true);
        return image;
    };
    auto brightness = [] (const juce::Image& i, int x, int y) { return i.getPixelAt (x, y).getBrightness(); };
    struct Row
    {
        CPKTextButton* button;
        bool roundOnLeft;
    };
    for (auto r : { Row { tabs.getInfoButton(), true }, Row { tabs.getDescriptionButton(), false } })
        for (bool on : { false, true })
        {
            SCOPED_TRACE (r.button->getName() + (on ? " on" : " off"));
            // Sets the state without notifying listeners, so the test changes how the button is
            // drawn and not which page is shown.
            r.button->setToggleState (on, juce::dontSendNotification);
            const auto shot = render (*r.button);
            const int w = shot.getWidth(), h = shot.getHeight();
            // Mirrored so that the rounded side is on the left.
            auto at = [&] (int x, int y) { return brightness (shot, r.roundOnLeft ? x : w - 1 - x, y); };
            // Reads from the opposite end to the function above: for the info button x = 0 is the
            // last column, for the description button the first.
            auto atFlat = [&] (int x, int y) { return brightness (shot, r.roundOnLeft ? w - 1 - x : x, y); };
            for (int top : { 0, 1 })
            {
                // Flips rows for the bottom edge, so the same small coordinates serve both
                // corners: with a height of 25, y = 0 reads row 24.
                auto row = [&] (int y) { return top == 1 ? y : h - 1 - y; };
                // Round: the very corner is the ground; the flat side's corner is drawn.
                EXPECT_GT (at (0, row (0)), 0.9f);
                EXPECT_LT (atFlat (0, row (0)), 0.7f);
                // Inside the arc the body is what it is further along its row, give or take the
                // shading of its end.
                for (int y = 2; y <= 5; ++y)
                    for (int x = 2; x <= 5; ++x)
                        if (std::hypot (x + 0.5 - 5.85, y + 0.5 - 5.85) <= 4.0)
                        {
                            // The distance is taken from the pixel's centre to the arc's centre,
                            // and the limit of 4 keeps the outline and its blended edge out. Pixel
                            // (2, 2) lies 4.74 away and is skipped; (3, 3) lies 3.32 away and is
                            // compared with column 10 of its own row.
                            EXPECT_NEAR (at (x, row (y)), at (10, row (y)), 0.25f) << x << ", " << y;
                        }
            }
        }

    // One colour on and off: the outline alone tells them apart.
    auto* b = tabs.getDescriptionButton();
    b->setColour (juce::TextButton::buttonOnColourId, b->findColour (juce::TextButton::buttonColourId));
    // Set explicitly because the loop above leaves this button on.
    b->setToggleState (false, juce::dontSendNotification);
    const auto off = render (*b);
    b->setToggleState (true, juce::dontSendNotification);
    const auto on = render (*b);
    // Half way along the edge, clear of the rounded and square ends, so the first and last rows
    // show the plain outline. The comparison is strict: equal outlines fail.
    const int middle = b->getWidth() / 2;
    EXPECT_LT (brightness (on, middle, 0), brightness (off, middle, 0));
    EXPECT_LT (brightness (on, middle, b->getHeight() - 1), brightness (off, middle, b->getHeight() - 1));
}
