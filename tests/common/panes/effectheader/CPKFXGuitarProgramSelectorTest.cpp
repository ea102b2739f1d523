/*
 * Tests the header's program selector: the menu it builds, what choosing from it does, and how its
 * name label shows the program's state. The menu is flattened into text lines and compared with
 * those a Python script derives from the saved library file. Building also fills a table that
 * links item IDs to library entries, and a later choice is looked up in that table. The label
 * tests change the program through the fixture, call pump and then read the text, status and
 * typeface, or compare drawn pixels.
 */
#include "HeaderFixture.h"

#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKLookAndFeel.h"
#include "tests/common/widgets/DrawnTextContrast.h"

using namespace headerfixture;

namespace
{
using ProgramSelector = HeaderFixture;

// The menu as lines in the form the oracle prints.
void dump (const juce::PopupMenu& menu, int depth, juce::StringArray& lines)
{
    // The iterator is used for one level at a time, and submenus are entered by the recursion so
    // that each line can carry its depth.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // Headers are written first and without a depth, as in "H My Library". A submenu gives "S1
        // Deep", and an entry gives depth, item ID, tick and text, as in "I3 <id> 1 Second
        // Program".
        if (item.isSectionHeader)
            lines.add ("H " + item.text);
        else if (item.subMenu != nullptr)
        {
            lines.add ("S" + juce::String (depth) + " " + item.text);
            dump (*item.subMenu, depth + 1, lines);
        }
        else
            lines.add ("I" + juce::String (depth) + " " + juce::String (item.itemID) + " " + (item.isTicked ? "1" : "0") + " "
                       + item.text);
    }
}

juce::StringArray expectedMenu (const juce::File& libraryFile, const juce::String& current)
{
    std::string out;
    const auto dir = plektra::test::sourceDir();
    // The script gets the library file, the English strings and the ID of the entry to tick, so it
    // reaches its result without the selector's code.
    EXPECT_EQ (plektra::test::runProgram ({ PLEKTRA_PYTHON, (dir / "tests/common/panes/effectheader/expected_program_menu.py").string(),
                                            libraryFile.getFullPathName().toStdString(), (dir / "resources/strings/en.xml").string(),
                                            current.toStdString() },
                                          &out),
               0);
    // The end is trimmed so that the last line break cannot add an empty line the built menu does
    // not have.
    return juce::StringArray::fromLines (juce::String (out).trimEnd());
}

juce::StringArray builtMenu (CPKFXGuitarProgramSelector& selector, CPKFXGuitarProgramSelector::MenuTable& table)
{
    juce::PopupMenu menu;
    // Fills menu and table together. The menu is dropped once it is written out, but the table
    // stays with the caller, since applyChosenProgram needs it.
    selector.buildProgramMenu (menu, table);
    juce::StringArray lines;
    dump (menu, 0, lines);
    return lines;
}
} // namespace

TEST_F (ProgramSelector, MenuEqualsTheTreeReadFromTheLibraryFile)
{
    // Applied before the header is made, so the menu has a current entry to tick.
    applyEntry (setBProgram1);
    makeHeader();
    auto& selector = *header->getProgramSelector();
    CPKFXGuitarProgramSelector::MenuTable table;
    const auto built = builtMenu (selector, table);
    // The library is saved from the state the menu was built from. A change between the two would
    // make the script describe another tree.
    const auto expected = expectedMenu (saveLibrary ("Libraries.xml"), setBProgram1);
    EXPECT_EQ (built.joinIntoString ("\n"), expected.joinIntoString ("\n"));

    // The fixture's own cases, so that the oracle is known to see them.
    const auto text = built.joinIntoString ("\n");
    // Pins the nesting: two submenus inside each other, then the set, then entries at depth 3.
    EXPECT_TRUE (text.contains ("S0 Rock\nS1 Deep\nS2 Set A\nI3 "));
    EXPECT_FALSE (text.contains ("Empty"));
    EXPECT_FALSE (text.contains ("Songs"));
    EXPECT_FALSE (text.contains ("Only Songs"));
    EXPECT_TRUE (text.contains (" 0 Keyless Program"));
    EXPECT_TRUE (text.contains ("0 All Music"));
    EXPECT_EQ (built[0], "H My Library");
    EXPECT_EQ (text.indexOf (" 1 "), text.lastIndexOf (" 1 ")); // one tick: the entry in Set B only
    int items = 0;
    for (auto& line : built)
        items += line.startsWith ("I") ? 1 : 0;
    // Each entry line must have its own place in the table, or item IDs and entries would drift
    // apart.
    EXPECT_EQ (items, static_cast<int> (table.entries.size()));
}

TEST_F (ProgramSelector, EmptyMenuWithoutMyLibraryAndNoTickWithoutProgram)
{
    makeHeader();
    auto& selector = *header->getProgramSelector();
    ASSERT_TRUE (library->removeNodeById (juce::Uuid ("c2000000000000000000000000000001"), true));
    CPKFXGuitarProgramSelector::MenuTable table;
    const auto built = builtMenu (selector, table);
    EXPECT_FALSE (built.joinIntoString ("\n").contains ("Rock"));
    // 0 is what a JUCE menu returns when it is closed without a choice, and 99999 lies beyond the
    // table. Both must be turned down rather than used as an index.
    EXPECT_EQ (selector.applyChosenProgram (table, 0), false);
    EXPECT_EQ (selector.applyChosenProgram (table, 99999), false);
}

TEST_F (ProgramSelector, AChoiceIsFoundAgainAfterTheMenuAndAGoneEntryAppliesNothing)
{
    makeHeader();
    auto& selector = *header->getProgramSelector();
    CPKFXGuitarProgramSelector::MenuTable table;
    builtMenu (selector, table);
    // An item ID is the first program ID plus the entry's index in the table, so index 4 means
    // firstProgramItemId + 4. An entry that is missing gives -1, which the assertion below
    // catches.
    auto itemIdOf = [&table] (const char* entry) {
        for (size_t i = 0; i < table.entries.size(); ++i)
            if (table.entries[i].entryId == juce::Uuid (entry))
                return CPKFXGuitarProgramSelector::firstProgramItemId + static_cast<int> (i);
        return -1;
    };
    const int first = itemIdOf (setAProgram1), second = itemIdOf (setAProgram2);
    ASSERT_GT (first, 0);
    // Neighbours in the same set get consecutive IDs. The last check of this test builds on that.
    ASSERT_EQ (second, first + 1);
    EXPECT_TRUE (selector.applyChosenProgram (table, second));
    EXPECT_EQ (program()->id, juce::Uuid (setAProgram2));

    // While the menu was open the entry left its library (an edit, an online job).
    ASSERT_TRUE (library->removeItemById (juce::Uuid (setAProgram1), library->findLibrary (juce::Uuid (setA), nullptr, true), true));
    // The old table still lists the removed entry, so the ID is valid but its entry can no longer
    // be found. The choice must fail and leave the second program applied.
    EXPECT_FALSE (selector.applyChosenProgram (table, first));
    EXPECT_EQ (program()->id, juce::Uuid (setAProgram2));

    // A menu built now ticks the applied entry, which took the removed one's item ID.
    CPKFXGuitarProgramSelector::MenuTable again;
    const auto text = builtMenu (selector, again).joinIntoString ("\n");
    // With the first entry gone its neighbour moves up one place, so it now has the ID held in
    // first.
    EXPECT_TRUE (text.contains ("I3 " + juce::String (first) + " 1 Second Program")) << text;
}

TEST_F (ProgramSelector, StatusTextsFlashAndFaceFollowTheNotices)
{
    makeHeader();
    auto& selector = *header->getProgramSelector();
    EXPECT_EQ (selector.getProgramLabel()->getText(), "First Program");
    EXPECT_FALSE (selector.getProgramLabel()->getFont().isItalic());

    // Counts are compared with a starting value, because making the header may already have
    // flashed.
    const int flashes = selector.getFlashCount();
    applyEntry (setAProgram2);
    // The label and status are read after pump, which lets the pending notices reach the selector.
    pump();
    EXPECT_EQ (selector.getProgramLabel()->getText(), "Second Program");
    EXPECT_EQ (selector.getLastStatusText(), "Loading...");
    EXPECT_EQ (selector.getFlashCount(), flashes + 1);
    EXPECT_FALSE (selector.getFlashButton()->isVisible()); // faded: hidden at once

    editLevel (level() + 2.0);
    pump();
    EXPECT_EQ (selector.getLastStatusText(), "Editing...");
    // Italic marks a program with unsaved edits.
    EXPECT_TRUE (selector.getProgramLabel()->getFont().isItalic());

    header->buttonClicked (header->compareButton());
    pump();
    EXPECT_EQ (selector.getLastStatusText(), "Comparing...");
    // The comparison shows the saved program, so the face is upright until the second click brings
    // the edits back.
    EXPECT_FALSE (selector.getProgramLabel()->getFont().isItalic());
    header->buttonClicked (header->compareButton());
    pump();
    EXPECT_TRUE (selector.getProgramLabel()->getFont().isItalic());

    // A change of the information shows at once, without a status text.
    juce::XmlElement info (*program()->getXml());
    info.setAttribute ("Name", "Renamed");
    engine->setProgramInfo (&info);
    pump();
    EXPECT_EQ (selector.getProgramLabel()->getText(), "Renamed");

    // A program from the online place previews.
    masterElement (program1)->setAttribute ("Place", "Online");
    applyEntry (setAProgram1);
    pump();
    EXPECT_EQ (selector.getLastStatusText(), "Preview...");

    // Applied while suppressed (the header's Save): the name follows, nothing flashes.
    const int before = selector.getFlashCount();
    selector.setStatusTextSuppressed (true);
    applyEntry (setAProgram2);
    // Lifted before pump runs, so the suppression has to count at the moment the program is
    // applied. Deciding on the flash when the notice arrives would let it through.
    selector.setStatusTextSuppressed (false);
    pump();
    EXPECT_EQ (selector.getFlashCount(), before);
    EXPECT_EQ (selector.getProgramLabel()->getText(), "Second Program");
}

// What the name label draws, on black so that the text's pixels are the only ones lit.
juce::Image drawnName (juce::Label& label)
{
    juce::Image image (juce::Image::ARGB, label.getWidth(), label.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    // Passing true ignores the label's own alpha, so a faded label would still be drawn at full
    // strength.
    label.paintEntireComponent (g, true);
    return image;
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    // Covers the area both images have, so a difference in size cannot read outside either.
    for (int y = 0; y < juce::jmin (a.getHeight(), b.getHeight()); ++y)
        for (int x = 0; x < juce::jmin (a.getWidth(), b.getWidth()); ++x)
            n += std::abs (a.getPixelAt (x, y).getBrightness() - b.getPixelAt (x, y).getBrightness()) > 0.25f ? 1 : 0;
    return n;
}

TEST_F (ProgramSelector, AnEditedNameIsDrawnInTheItalicFace)
{
    // The program's own look resolves every face, as in the running program.
    CPKLookAndFeel look (CMBXResource::instance());
    // Set before the header is made so that its components use it from the start.
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    {
        makeHeader();
        auto& label = *header->getProgramSelector()->getProgramLabel();
        // Widened to at least 300 so that the whole name has room in both faces. Both drawings use
        // the same bounds and can be compared pixel by pixel.
        label.setBounds (label.getBounds().withWidth (juce::jmax (label.getWidth(), 300)));
        const auto saved = drawnName (label);

        editLevel (level() + 2.0);
        pump();
        ASSERT_EQ (label.getText(), "First Program");
        const auto edited = drawnName (label);
        // The same text, in another face: a good share of the glyphs' pixels move.
        int lit = 0;
        for (int y = 0; y < saved.getHeight(); ++y)
            for (int x = 0; x < saved.getWidth(); ++x)
                lit += saved.getPixelAt (x, y).getBrightness() > 0.25f ? 1 : 0;
        // Makes sure that text was drawn at all, as two blank images would say nothing about the
        // face.
        ASSERT_GT (lit, 50);
        // The limit grows with the amount of text: with 200 lit pixels more than 50 must differ.
        EXPECT_GT (differingPixels (saved, edited), lit / 4);
        drawntext::saveArtefact (edited, "effectheader", "program_name_edited.png");
        drawntext::saveArtefact (saved, "effectheader", "program_name_saved.png");
        // The header goes while the look still exists. The default is then reset before look
        // itself is destroyed at the end of the test.
        header.reset();
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

TEST_F (ProgramSelector, LocalizedKeyWithoutTextShowsTheName)
{
    // The first program is applied before the header exists and the second after, so the name is
    // checked both when the label is first filled and when a notice changes it.
    applyEntry (setBKeyless);
    makeHeader();
    EXPECT_EQ (header->getProgramSelector()->getProgramLabel()->getText(), "Keyless Program");
    applyEntry (setBTranslated);
    pump();
    EXPECT_EQ (header->getProgramSelector()->getProgramLabel()->getText(), "All Music");
}
