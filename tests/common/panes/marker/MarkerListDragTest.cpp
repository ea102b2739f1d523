// A song row dragged over the marker list, with real input (xdotool) on a display of the test's own:
// the table beneath draws no drop frame and takes nothing; the guitar-program cell still does.
#include "tests/common/gui/OwnXServer.h"
#include "MarkerLineFixture.h"

#include "common/panes/marker/CPKSeqBasePane.h"
#include "common/panes/marker/CPKSeqView.h"

namespace
{
using plektra::test::runProgram;

// A window that starts a drag of its payload when the mouse drags over it, as a library row does:
// to the program's other windows too.
struct DragSource : juce::Component, juce::DragAndDropContainer
{
    juce::String payload;
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }
    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (e.getDistanceFromDragStart() > 4 && ! isDragAndDropActive())
            startDragging (payload, this, juce::ScaledImage(), true);
    }
};

struct MarkerListDrag : MarkerLineFixture
{
    plektra::test::OwnXServer ownDisplay;
    std::unique_ptr<CPKSeqBasePane> window;
    DragSource source;

    void SetUp() override
    {
        ownDisplay.start();
        MarkerLineFixture::SetUp();
        ASSERT_TRUE (plektra::test::hasProgram ("xdotool"));
    }
    void TearDown() override
    {
        source.removeFromDesktop();
        if (window != nullptr)
            window->removeFromDesktop();
        window.reset();
        MarkerLineFixture::TearDown();
        ownDisplay.finish();
    }
    void settle (int ms = 150)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
        while (juce::Time::getMillisecondCounter() < end)
        {
            guiManager->tick();
            pump (10);
        }
    }
    void xdo (std::vector<std::string> args)
    {
        args.insert (args.begin(), "xdotool");
        EXPECT_EQ (runProgram (args), 0);
        settle();
    }
    void moveTo (juce::Point<int> p) { xdo ({ "mousemove", "--sync", std::to_string (p.x), std::to_string (p.y) }); }
    // Presses on the source and moves, in steps, to `over`, keeping the button down.
    void dragOver (juce::Point<int> over)
    {
        const auto from = source.getScreenBounds().getCentre();
        moveTo (from);
        xdo ({ "mousedown", "1" });
        for (int i = 1; i <= 10; ++i)
            moveTo (from + (over - from) * i / 10);
        settle (400);
    }
    juce::Image tableImage() { return window->getView().getTable().createComponentSnapshot (window->getView().getTable().getLocalBounds()); }
};

// How many pixels of two pictures of one size differ at all.
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++n;
    return n;
}
} // namespace

TEST_F (MarkerListDrag, ASongRowOverTheTableDrawsNoDropFrameAndLandsNowhere)
{
    loadSong (200.0);
    auto* fx = addProgram ("Effect", "Crunch");
    const auto a = addMarker (100.0);
    window = std::make_unique<CPKSeqBasePane>();
    window->setSize (655, 400);
    window->setTopLeftPosition (300, 60);
    window->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window->setVisible (true);
    window->getView().setSong (player->getCurrentSongOriginalId(), true);
    source.setBounds (40, 60, 120, 80);
    source.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    source.setVisible (true);
    settle (400);

    auto& table = window->getView().getTable();
    auto* song = library->findItem (player->getCurrentSongId(), "Music", allMusic(), true);
    ASSERT_NE (song, nullptr);
    const auto still = tableImage();
    // Over the table's empty part, below the rows: no cell there.
    const auto empty = table.localPointToGlobal (juce::Point<int> (table.getWidth() / 2, table.getHeight() - 30));
    for (auto* item : { song, fx })
    {
        SCOPED_TRACE (item->getXml()->getStringAttribute ("Name"));
        source.payload = payloadOf (item);
        dragOver (empty);
        const auto hovered = tableImage();
        xdo ({ "mouseup", "1" });
        settle (300);
        EXPECT_EQ (differingPixels (still, hovered), 0) << "the table drew something while the row hovered";
        EXPECT_TRUE (player->findMarker (a)->effectId.isNull());
    }

    // A guitar program over the marker's guitar cell still lands there.
    const int row = player->indexOfMarker (a);
    table.updateContent();
    auto* cell = table.getCellComponent (CPKSeqView::guitarColumn, row);
    ASSERT_NE (cell, nullptr);
    source.payload = payloadOf (fx);
    dragOver (cell->getScreenBounds().getCentre());
    xdo ({ "mouseup", "1" });
    settle (300);
    EXPECT_EQ (player->findMarker (a)->effectId, fx->id);
    moveTo ({ 5, 5 });
}
