// The Task pane: an empty list box, whatever tasks run, repainted on the GUI tick.
#include "DebugFixture.h"

#include "common/app/CPKTaskManager.h"
#include "common/debug/CPKDebugTaskPane.h"
#include "tests/support/TestSupport.h"

namespace
{
// Hands itself to the task manager, then runs until it is let go (or the manager, at its end, asks
// it to stop): however slowly the test runs, it is still running when the test looks.
struct HeldTask : juce::Thread
{
    juce::WaitableEvent letGo;
    std::atomic<bool> handedOver { false };
    explicit HeldTask (const juce::String& name) : juce::Thread (name) {}
    void run() override
    {
        CPKTaskManager::instance()->addTask (this);
        handedOver = true;
        while (! letGo.wait (50) && ! threadShouldExit())
        {
        }
    }
};
} // namespace

struct TaskPane : DebugFixture
{
    void SetUp() override
    {
        DebugFixture::SetUp();
        CPKTaskManager::getInstance();
    }
    void TearDown() override
    {
        CPKTaskManager::releaseInstance();
        DebugFixture::TearDown();
    }
};

TEST_F (TaskPane, TheListStaysEmptyWhileTasksRun)
{
    CPKDebugTaskPane pane;
    EXPECT_EQ (pane.getName(), "");
    EXPECT_EQ (pane.getListBox()->getBounds(), juce::Rectangle<int> (16, 16, 568, 368));
    EXPECT_EQ (pane.getListBox()->getModel(), &pane);

    auto* first = new HeldTask ("Library import");
    auto* second = new HeldTask ("CD ripping");
    first->startThread();
    second->startThread();
    ASSERT_TRUE (plektra::test::waitUntil ([&] { return first->handedOver && second->handedOver; }));
    ASSERT_EQ (CPKTaskManager::instance()->getRunningTaskNames().size(), 2);
    for (int tick = 0; tick < 5; ++tick)
        guiManager->tick();
    EXPECT_EQ (pane.getNumRows(), 0);
    EXPECT_EQ (pane.getListBox()->getModel()->getNumRows(), 0);

    // Drawn: white around one list box of a single colour, no row text in it.
    const auto image = pane.createComponentSnapshot (pane.getLocalBounds(), true, 1.0f);
    const auto box = pane.getListBox()->getBounds().reduced (2);
    const auto ground = image.getPixelAt (box.getX(), box.getY());
    int other = 0;
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
            other += image.getPixelAt (x, y) != ground ? 1 : 0;
    EXPECT_EQ (other, 0) << "something is drawn in the list box";
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colours::white);

    // A row the model is asked to draw anyway stays as it was.
    juce::Image row (juce::Image::ARGB, 100, 20, true);
    {
        juce::Graphics g (row);
        pane.paintListBoxItem (0, g, 100, 20, true);
    }
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ (row.getPixelAt (x, y).getARGB(), 0u);

    first->letGo.signal();
    second->letGo.signal();
    EXPECT_TRUE (plektra::test::waitUntil ([] { return CPKTaskManager::instance()->getRunningTaskNames().isEmpty(); }));
    guiManager->tick();
    EXPECT_EQ (pane.getNumRows(), 0);
}

TEST_F (TaskPane, ADeletedPaneIsNoLongerTicked)
{
    const auto before = guiManager->getNumListeners();
    auto pane = std::make_unique<CPKDebugTaskPane>();
    EXPECT_EQ (guiManager->getNumListeners(), before + 1);
    pane.reset();
    EXPECT_EQ (guiManager->getNumListeners(), before);
    guiManager->tick();
}
