/*
 * Builds the hardware page with no device attached, compares its children with a table of names,
 * texts and bounds, then feeds it two notices and one choice of buffer size. Notices are called
 * directly on the page and become visible when the fixture's gui ticks, so the checks come in
 * pairs around that tick. A second test needs no page: it looks up buffer sizes through the static
 * findBufferSizeIndex.
 */
#include "tests/common/panes/debugtabs/DebugTabFixture.h"

#include "common/debug/CPKDebugHardwarePane.h"

TEST_F (DebugTabs, HardwareWithoutADeviceShowsItsFourteenChildrenAndSelects64)
{
    CPKDebugHardwarePane page;
    EXPECT_EQ (page.getName(), "");
    const TabRow rows[] = {
        { "", "Device Status:", 16, 56, 96, 24 }, { "", "Disconnected", 120, 56, 150, 24 },
        { "", "Switch 1:", 16, 96, 96, 24 },      { "", "Switch 2:", 16, 136, 96, 24 },
        { "", "0", 120, 96, 150, 24 },            { "", "0", 120, 136, 150, 24 },
        { "", "Exp. Pedal:", 16, 216, 96, 24 },   { "", "0", 120, 216, 64, 24 },
        { "", "Buffer Size:", 16, 256, 96, 24 },  { "", "64", 120, 256, 152, 24 },
        { "", "Headphones:", 16, 176, 96, 24 },   { "", "0", 120, 176, 150, 24 },
        { "", "Start", 16, 16, 96, 24 },          { "", "0", 200, 216, 72, 24 },
    };
    const auto children = page.getChildrenInOrder();
    // Row 9, the buffer size box, is left out here and checked by itself below, since its list and
    // selection matter too.
    for (int i = 0; i < 14; ++i)
        if (i != 9)
            expectRow (children[(size_t) i], rows[i], i);
    auto* box = page.getBufferSizeBox();
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (120, 256, 152, 24));
    EXPECT_EQ (box->getText(), "64");
    ASSERT_EQ (box->getNumItems(), 8);
    const char* entries[] = { "20", "32", "64", "128", "256", "512", "1024", "2048" };
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (box->getItemText (i), entries[i]);
        // Ids are the index plus one, because a JUCE combo box keeps id 0 for "nothing selected":
        // "64" has index 2 and id 3.
        EXPECT_EQ (box->getItemId (i), i + 1);
    }
    expectDebugLabel (*page.getStatusLabel(), 15.0f, false);
    EXPECT_FALSE (page.getStreamButton()->isEnabled());

    // Notices from the device threads show only after the next tick.
    page.deviceArrived (nullptr);
    page.expressionPedalChanged (nullptr, 77, 4000);
    // Still the old text: the notice has been given but no tick has run.
    EXPECT_EQ (page.getStatusLabel()->getText(), "Disconnected");
    gui->tick();
    EXPECT_EQ (page.getStatusLabel()->getText(), "Connected");
    EXPECT_EQ (page.getPedalValueLabel()->getText(), "77");
    EXPECT_EQ (page.getPedalRawLabel()->getText(), "4000");
    // No device: a choice changes nothing and reports nothing.
    box->setSelectedItemIndex (6, juce::sendNotificationSync);
    EXPECT_TRUE (dialogs.messages.empty());
    EXPECT_GT (inkedPixels (shoot (page, "hardware")), 300);
}

TEST (CPKDebugHardwarePane, BufferSizesOutsideTheTableSelect64)
{
    const struct
    {
        // An unlisted size is not rounded to a neighbour: 45 gives index 2 (64), not 1 (32), and
        // 4096 gives 2 rather than the last index, 7.
        int frames, index;
    } cases[] = { { 20, 0 }, { 64, 2 }, { 128, 3 }, { 256, 4 }, { 2048, 7 }, { 45, 2 }, { 0, 2 }, { -1, 2 }, { 4096, 2 } };
    for (auto& c : cases)
        EXPECT_EQ (CPKDebugHardwarePane::findBufferSizeIndex (c.frames), c.index) << c.frames;
}
