/*
 * Checks the save-as pane on its own, without an engine behind it. Children are reached by index
 * and cast to the widget expected there, so the order in which the pane adds them is part of what
 * is tested. One test compares the bounds of chosen children at two sizes. The other looks at the
 * fields' starting state and clicks two of the buttons.
 */
#include "common/panes/effect/CPKEffectSaveAsPane.h"

#include <gtest/gtest.h>

namespace
{
// The initialiser has to live before the first component is made and after the last is gone. As a
// fixture member it outlives the pane, which is local to each test.
struct SaveAsPane : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
};

// The right-hand column moves with the width, the left-hand fields stretch, the Group caption
// keeps its width; the height moves nothing.
TEST_F (SaveAsPane, LaysOutByWidthOnly)
{
    CPKEffectSaveAsPane pane;
    EXPECT_EQ (pane.getName(), "EffectSaveAsPane");
    EXPECT_EQ (pane.getWidth(), 544);
    EXPECT_EQ (pane.getHeight(), 600);
    EXPECT_TRUE (pane.isOpaque());
    EXPECT_FALSE (pane.isVisible());
    // Asserted because the rows below fetch children by index and use them without a null check.
    ASSERT_EQ (pane.getNumChildComponents(), CPKEffectSaveAsPane::numChildren);

    struct Row
    {
        int index;
        juce::Rectangle<int> at544;
        juce::Rectangle<int> at644;
    };
    // The two sizes differ by 100 in width. Save moves from x 304 to 404 at the same width, the
    // name field stays at 16 and grows from 512 to 612, and the Group caption does neither.
    const Row rows[] = {
        { 0, { 304, 560, 104, 24 }, { 404, 560, 104, 24 } },  // Save
        { 1, { 424, 560, 104, 24 }, { 524, 560, 104, 24 } },  // Cancel
        { 3, { 16, 32, 512, 24 }, { 16, 32, 612, 24 } },      // name
        { 13, { 472, 176, 24, 24 }, { 572, 176, 24, 24 } },   // "/"
        { 20, { 16, 256, 464, 16 }, { 16, 256, 464, 16 } },   // Group caption
        { 21, { 16, 272, 408, 24 }, { 16, 272, 508, 24 } },   // group editor
        { 27, { 16, 368, 512, 64 }, { 16, 368, 612, 64 } },   // comment
        { 29, { 16, 456, 312, 24 }, { 16, 456, 412, 24 } },   // genre
        { 31, { 16, 128, 408, 24 }, { 16, 128, 508, 24 } },   // guitarist
        { 32, { 360, 456, 168, 24 }, { 460, 456, 168, 24 } }, // compilation switch
    };
    for (const auto& r : rows)
        EXPECT_EQ (pane.getChild (r.index)->getBounds(), r.at544) << r.index;
    // The height changes too, from 600 to 900, so unchanged y values in the second column show
    // that nothing follows it.
    pane.setSize (644, 900);
    for (const auto& r : rows)
        EXPECT_EQ (pane.getChild (r.index)->getBounds(), r.at644) << r.index;
}

TEST_F (SaveAsPane, FieldsStartEmptyAndReturnBreaksNoLine)
{
    CPKEffectSaveAsPane pane;
    auto* comment = dynamic_cast<juce::TextEditor*> (pane.getChild (27));
    ASSERT_NE (comment, nullptr);
    EXPECT_TRUE (comment->isMultiLine());
    EXPECT_FALSE (comment->getReturnKeyStartsNewLine());
    EXPECT_EQ (comment->getName(), "new text editor");
    // Goes through every child and lets the cast pick out the text editors, so a field added later
    // is covered as well.
    for (int i = 0; i < CPKEffectSaveAsPane::numChildren; ++i)
        if (auto* editor = dynamic_cast<juce::TextEditor*> (pane.getChild (i)))
        {
            EXPECT_TRUE (editor->isEmpty()) << i;
            EXPECT_FALSE (editor->getReturnKeyStartsNewLine()) << i;
        }
    auto* genre = dynamic_cast<juce::ComboBox*> (pane.getChild (29));
    ASSERT_NE (genre, nullptr);
    EXPECT_EQ (genre->getNumItems(), 0);
    EXPECT_EQ (genre->getTextWhenNoChoicesAvailable(), "(no choices)");
    EXPECT_TRUE (genre->isTextEditable());

    // The switch only toggles itself; the buttons do nothing.
    auto* compilation = dynamic_cast<juce::ToggleButton*> (pane.getChild (32));
    ASSERT_NE (compilation, nullptr);
    EXPECT_FALSE (compilation->getToggleState());
    // triggerClick posts a message rather than clicking at once, so the loop has to run before the
    // state is read.
    compilation->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (compilation->getToggleState());
    dynamic_cast<juce::Button*> (pane.getChild (0))->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // The Save click must leave the switch as the click before it set it.
    EXPECT_TRUE (compilation->getToggleState());
}
} // namespace
