// The modal window: how it closes, its titles and sizes, Previous and Next through a list, and
// what other threads may do while it is open.
#include "ItemInfoFixture.h"

#include "common/library/CPKListData.h"
#include "common/panes/iteminfo/CPKGetInfoMultiPane.h"
#include "common/panes/iteminfo/CPKGetInfoTabPane.h"
#include "common/panes/iteminfo/CPKItemInfoWindow.h"
#include "common/widgets/CPKTextButton.h"
#include "common/widgets/CPKToggleButton.h"

#include <atomic>
#include <thread>

using namespace headerfixture;

using ItemInfoWindow = ItemInfoFixture;

namespace
{
// A list outside the tree with `count` guitar programs; the caller releases it.
CPKListData* makeProgramList (int count, const juce::XmlElement& preset)
{
    auto* list = CPKListData::createListNode ("Library", "Many", juce::Uuid::null());
    for (int i = 0; i < count; ++i)
    {
        juce::XmlElement e (preset);
        const auto id = CPKLibData::newId().toString();
        e.setAttribute ("ID", id);
        e.setAttribute ("OriginalID", id);
        e.setAttribute ("Name", "Program " + juce::String (i));
        auto* node = CPKLibData::createFromXml (&e);
        node->parent = list;
        list->children.push_back (node);
    }
    return list;
}
} // namespace

TEST_F (ItemInfoWindow, EveryWayOfClosingReturnsZero)
{
    struct Case
    {
        const char* what;
        std::function<void (CPKItemInfoWindow&)> close;
    };
    const Case cases[] = {
        { "Escape", [] (CPKItemInfoWindow& w) { w.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); } },
        { "Ctrl+W", [] (CPKItemInfoWindow& w) { w.keyPressed (juce::KeyPress ('w', juce::ModifierKeys::ctrlModifier, 'w')); } },
        { "close button", [] (CPKItemInfoWindow& w) { w.closeButtonPressed(); } },
        { "Cancel", [] (CPKItemInfoWindow& w) { dynamic_cast<CPKGetInfoPane*> (w.getPage())->getCancelButton()->triggerClick(); } },
        { "OK", [] (CPKItemInfoWindow& w) { dynamic_cast<CPKGetInfoPane*> (w.getPage())->getOkButton()->triggerClick(); } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::String title;
        juce::Rectangle<int> client;
        auto watch = answerNextModal ([&] (juce::Component& modal) {
            auto& window = dynamic_cast<CPKItemInfoWindow&> (modal);
            title = window.getName();
            client = window.getPage()->getBounds();
            c.close (window);
        });
        EXPECT_EQ (CPKItemInfoWindow::showModal (nullptr, { itemById (program1) }, 0, 0), 0);
        EXPECT_EQ (title, "Item Information");
        EXPECT_EQ (client.getWidth(), 544);
        EXPECT_EQ (client.getHeight(), 575);
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    }
}

// Previous and Next walk a thousand programs and back; every count ends where it started.
TEST_F (ItemInfoWindow, StepsThroughAListAndGivesEveryReferenceBack)
{
    auto* list = makeProgramList (1000, *itemById (program1)->getXml());
    std::vector<int> before;
    for (auto* child : list->children)
        before.push_back (child->getRefCount());
    const int listBefore = list->getRefCount();
    {
        CPKGetInfoPane pane (list, list->children.front(), 0, 0);
        EXPECT_FALSE (pane.getPreviousButton()->isEnabled());
        EXPECT_TRUE (pane.getNextButton()->isEnabled());
        int steps = 0;
        while (pane.step (true))
            ++steps;
        EXPECT_EQ (steps, 999);
        EXPECT_EQ (pane.getItem(), list->children.back());
        EXPECT_FALSE (pane.getNextButton()->isEnabled());
        EXPECT_EQ (pane.getItemTitle(), CMBXResource::instance()->getString ("LibraryTreeItem_AllGuitarPrograms") + " : Program 999");
        while (pane.step (false))
            --steps;
        EXPECT_EQ (steps, 0);
    }
    for (size_t i = 0; i < list->children.size(); ++i)
        ASSERT_EQ (list->children[i]->getRefCount(), before[i]) << i;
    EXPECT_EQ (list->getRefCount(), listBefore);

    // Uploading shows no stepping buttons, and their keys do not step (they would upload).
    CPKGetInfoPane upload (list, list->children[3], 0, 2);
    EXPECT_FALSE (upload.getNextButton()->isVisible());
    EXPECT_FALSE (upload.step (true));
    EXPECT_FALSE (upload.getNextButton()->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (upload.getItem(), list->children[3]);
    library->releaseItem (list);
}

// The dialog holds no message-manager lock while it is open, and a library view rebuilt from
// another thread meanwhile frees nothing the dialog shows.
TEST_F (ItemInfoWindow, OtherThreadsCarryOnWhileItIsOpen)
{
    std::atomic<bool> locked { false }, done { false };
    auto* a = itemById (program1);
    auto* b = itemById (program2);
    // The caller's own counts, as the library view takes them.
    auto* list = makeProgramList (3, *a->getXml());
    std::vector<CPKLibData*> held { list->children[0], list->children[1] };
    for (auto* item : held)
        item->retain();
    list->retain();
    std::thread worker;
    auto watch = answerNextModal ([&] (juce::Component& modal) {
        worker = std::thread ([&] {
            const juce::MessageManagerLock lock;
            locked = lock.lockWasGained();
            // The posted rebuild gives back everything the view held.
            juce::MessageManager::callAsync ([&] {
                for (auto* item : held)
                    library->releaseItem (item);
                library->releaseItem (list);
                library->releaseItem (list);
            });
            done = true;
        });
        // The worker's lock is granted by this thread's message loop, which keeps running here.
        for (int i = 0; i < 500 && ! done; ++i)
            GuiShellFixture::pump (10);
        worker.join();
        GuiShellFixture::pump (50);
        auto& window = dynamic_cast<CPKItemInfoWindow&> (modal);
        if (auto* multi = dynamic_cast<CPKGetInfoMultiPane*> (window.getPage()))
        {
            multi->getEditor ("Artist")->setText ("After the rebuild", false);
            multi->getBox ("Artist")->setToggleState (true, juce::dontSendNotification);
            multi->applyChanges();
        }
    });
    CPKItemInfoWindow::showModal (list, { held[0], held[1] }, 0, 0);
    EXPECT_TRUE (locked.load());
    juce::ignoreUnused (a, b);
}
