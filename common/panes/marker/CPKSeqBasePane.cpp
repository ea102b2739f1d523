/*
 * Runs the floating window of the marker list: it lays out the list and its handle, paints the
 * backdrop and turns mouse drags into positions and sizes that it passes to the GUI manager. The
 * constructor makes the pane a mouse listener on both children, and mouseDrag tells a move from a
 * resize by the component the event came from. Moves go through windowDrag, whose steps, on a drag
 * or a release, end in dragTo. A resize works from the size read at its first event until mouseUp
 * clears the flag.
 */
#include "common/panes/marker/CPKSeqBasePane.h"

#include "common/gui/CPKCommandManager.h"
#include "common/gui/CPKGuiManager.h"
#include "common/gui/CPKWindowHelpers.h"
#include "common/gui/CPKKeyPressAdapter.h"
#include "common/panes/marker/CPKSeqView.h"
#include "common/widgets/CPKImageManager.h"
#include "common/widgets/CPKTextButton.h"
#include "marlow_juce/common/CMBXResource.h"

CPKSeqBasePane::CPKSeqBasePane() : juce::Component ("PKSeqBasePane"), guiManager (CPKGuiManager::instance())
{
    view = std::make_unique<CPKSeqView>();
    addAndMakeVisible (*view);
    resizeButton = std::make_unique<CPKTextButton> ("ButtonResizer", juce::String());
    addAndMakeVisible (*resizeButton);
    resizeButton->setButtonText ({});
    resizeButton->setConnectedEdges (15);
    resizeButton->addListener (this);
    auto* images = CPKImageManager::instance();
    if (images != nullptr)
        resizeButton->setButtonImage (images->getImage (29, "Button_Resize"), 1);
    resizeButton->setWantsKeyboardFocus (false);
    if (images != nullptr)
        listPaneBackground = images->getImage (0, "PaneBack_ListPane");
    if (auto* resources = CMBXResource::instance())
        windowBackground = resources->loadImage ("PaneBack_Preferences", "png");
    if (auto* commands = CPKCommandManager::instance())
    {
        // Registering calls back into getAllCommands and getCommandInfo while the pane is still
        // being built, so those two must not rely on anything set up further down.
        commands->getApplicationCommandManager().registerAllCommandsForTarget (this);
        addKeyListener (commands->getApplicationCommandManager().getKeyMappings());
    }
    // setSize calls resized at once, and that uses both children without a null check, so they
    // must exist by now.
    setSize (600, 400);
    // The bare pane takes no clicks but its children do; their events reach it through the two
    // listeners below. The false there leaves out nested components, so a drag inside the table
    // does not move the window.
    setInterceptsMouseClicks (false, true);
    view->addMouseListener (this, false);
    resizeButton->addMouseListener (this, false);
    // The keys (Delete, Return, Escape, Ctrl+W) need the focus when the window is shown.
    setWantsKeyboardFocus (true);
}

CPKSeqBasePane::~CPKSeqBasePane()
{
    if (auto* commands = CPKCommandManager::instance())
        removeKeyListener (commands->getApplicationCommandManager().getKeyMappings());
    view.reset();
    resizeButton.reset();
}

void CPKSeqBasePane::resized()
{
    view->setBounds (0, 0, getWidth(), getHeight() - 20);
    resizeButton->setBounds (getWidth() - 12, getHeight() - 12, 12, 12);
}

void CPKSeqBasePane::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    if (windowBackground.isValid())
    {
        g.setColour (juce::Colours::black);
        g.drawImage (windowBackground, 0, 0, w, h, 0, 0, windowBackground.getWidth(), windowBackground.getHeight());
    }
    else
        g.fillAll (juce::Colour (0xFF2B2E33));
    if (listPaneBackground != nullptr)
    {
        g.setColour (juce::Colours::black);
        g.setOpacity (0.75f);
        // The top 24 and bottom 16 pixels are left out of both target and source: at a height of
        // 400 the picture covers 24 to 384.
        g.drawImage (*listPaneBackground, 0, 24, w, h - 40, 0, 24, listPaneBackground->getWidth(), listPaneBackground->getHeight() - 40);
        g.setOpacity (1.0f);
    }
    g.setColour (juce::Colours::black);
    g.fillRect (0, h - 16, w, 16);
    g.setColour (juce::Colour (0x0FFFFFFFu).withAlpha (0.3f));
    g.drawLine (0.0f, 23.0f, (float) w, 23.0f, 0.5f);
    g.drawLine (0.0f, (float) (h - 16), (float) w, (float) (h - 16), 0.5f);
}

void CPKSeqBasePane::mouseDown (const juce::MouseEvent&)
{
    toFront (false);
}

void CPKSeqBasePane::mouseDrag (const juce::MouseEvent& e)
{
    if (guiManager == nullptr)
        return;
    if (e.eventComponent == view.get() || e.eventComponent == this)
    {
        // (A resize keeps the window's corner, so the events' own offsets serve it.)
        const auto step = windowDrag.dragged (e, [this] {
            int x = 0, y = 0;
            guiManager->getMarkerListPosition (x, y);
            return juce::Point<int> (x, y);
        });
        if (step)
            dragTo (*step);
    }
    else if (e.eventComponent == resizeButton.get())
    {
        if (! resizing)
        {
            // The size is read once per drag because each offset counts from the press. From 600
            // wide, offsets of 30 and then 50 give 630 and 650; added to the current width they
            // would end at 680.
            resizing = true;
            guiManager->getMarkerListSize (dragStartWidth, dragStartHeight);
        }
        const auto offset = e.getOffsetFromDragStart();
        // Starting from 600, an offset of 300 stops at 800 and one of -500 stops at 200.
        const int w = std::max (minimumSize, std::min (maximumSize, dragStartWidth + offset.x));
        const int h = std::max (minimumSize, std::min (maximumSize, dragStartHeight + offset.y));
        guiManager->setMarkerListSize (w, h);
        setSize (w, h);
    }
}

void CPKSeqBasePane::mouseUp (const juce::MouseEvent& e)
{
    if (const auto step = windowDrag.released (e))
        dragTo (*step);
    resizing = false;
}

void CPKSeqBasePane::dragTo (const CPKWindowDrag::Step& step)
{
    // A place of (-40, 30) becomes (5, 30); the right and bottom sides are not limited here.
    const int x = std::max (screenMargin, step.place().x);
    const int y = std::max (screenMargin, step.place().y);
    guiManager->setMarkerListPosition (x, y);
    setTopLeftPosition (x, y);
}

bool CPKSeqBasePane::keyPressed (const juce::KeyPress& key)
{
    const bool ctrlW = (key.getKeyCode() == 'W' || key.getKeyCode() == 'w') && key.getModifiers().isCommandDown();
    if (key == juce::KeyPress::escapeKey || ctrlW)
    {
        if (guiManager != nullptr)
            guiManager->setMarkerListShown (false);
        // False leaves the key unclaimed, so other handlers can still see it.
        return false;
    }
    passKeyToShortcuts (key, nullptr);
    return false;
}

void CPKSeqBasePane::focusGained (FocusChangeType)
{
    if (view != nullptr && isShowing())
        view->getTable().grabKeyboardFocus();
}

void CPKSeqBasePane::getAllCommands (juce::Array<juce::CommandID>& ids)
{
    if (auto* commands = CPKCommandManager::instance())
        commands->collectCommandIds (commands->getMenu(), ids);
}

void CPKSeqBasePane::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    if (auto* commands = CPKCommandManager::instance())
        commands->getCommandInfo (commands->getMenu(), id, info);
}

bool CPKSeqBasePane::perform (const InvocationInfo& info)
{
    auto* commands = CPKCommandManager::instance();
    return commands != nullptr && commands->performCommand (info.commandID, info.isKeyDown);
}
