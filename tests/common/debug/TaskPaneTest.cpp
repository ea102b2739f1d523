// The Task pane follows the task manager's running threads by name.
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

TEST_F (TaskPane, RunningThreadsAppearByNameAndGoWhenTheyEnd)
{
    CPKDebugTaskPane pane;
    EXPECT_EQ (pane.getName(), "");
    EXPECT_EQ (pane.getListBox()->getBounds(), juce::Rectangle<int> (16, 16, 568, 368));
    guiManager->tick();
    EXPECT_EQ (pane.getListBox()->getModel()->getNumRows(), 0);

    auto* first = new HeldTask ("Library import");
    auto* second = new HeldTask ("CD ripping");
    first->startThread();
    second->startThread();
    ASSERT_TRUE (plektra::test::waitUntil ([&] { return first->handedOver && second->handedOver; }));
    guiManager->tick();
    auto names = pane.getTaskNames();
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ "CD ripping", "Library import" }));
    EXPECT_EQ (pane.getListBox()->getModel()->getNumRows(), 2);

    // The manager may delete an ended thread at any sweep, so the test waits on what the pane shows
    // and never touches a let-go thread again.
    auto paneShows = [&] (const juce::StringArray& expected) {
        return plektra::test::waitUntil ([&] {
            guiManager->tick();
            return pane.getTaskNames() == expected;
        });
    };
    first->letGo.signal();
    EXPECT_TRUE (paneShows ({ "CD ripping" })) << pane.getTaskNames().joinIntoString (", ");
    second->letGo.signal();
    EXPECT_TRUE (paneShows ({})) << pane.getTaskNames().joinIntoString (", ");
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
