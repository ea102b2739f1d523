#include "common/widgets/CPKModalBasePane.h"

#include "platform/X11Windows.h"

CPKModalBasePane* CPKModalBasePane::showOverMainPane (juce::Component* content, juce::Component* over)
{
    if (over == nullptr && mainPane)
        over = mainPane();
    auto* pane = new CPKModalBasePane();
    if (over != nullptr)
    {
        over->addAndMakeVisible (pane, -1);
        pane->setBounds (0, 0, over->getWidth(), over->getHeight());
    }
    if (content != nullptr)
        pane->setContent (content);
    // The cover lies in the main window: a window of the program over it (the preferences) would
    // hide the pane the user just opened.
    if (over != nullptr)
        if (auto* window = over->getTopLevelComponent(); window != nullptr && window->isOnDesktop())
        {
            // Asking the window manager to raise it does nothing without one; a restack against
            // each of the program's other windows over it does. The toolkit's X11 restack puts the
            // window it is called on above the one it is given (it lists it first), by asking for
            // the other to go below it, which a window manager carries out by lowering that one.
            // A window transient for this one (a floating window) is left alone: the window manager
            // keeps it above its owner and lowers the owner with it, under every other window.
            window->toFront (false);
            const auto handle = (unsigned long) (juce::pointer_sized_uint) window->getWindowHandle();
            auto& desktop = juce::Desktop::getInstance();
            for (int i = desktop.getNumComponents(); --i >= 0;)
                if (auto* other = desktop.getComponent (i); other != nullptr && other != window && other->isVisible()
                                                            && ! other->isAlwaysOnTop()
                                                            && dynamic_cast<juce::TopLevelWindow*> (other) != nullptr
                                                            && other->getScreenBounds().intersects (window->getScreenBounds())
                                                            && plektra::platform::x11::transientOwner (
                                                                   (unsigned long) (juce::pointer_sized_uint) other->getWindowHandle())
                                                                   != handle)
                    window->toBehind (other);
        }
    return pane;
}

void CPKModalBasePane::setContent (juce::Component* newContent)
{
    if (content != nullptr)
    {
        removeChildComponent (content);
        delete content;
        content = nullptr;
    }
    if (newContent == nullptr)
        return;
    content = newContent;
    addAndMakeVisible (content, -1);
    centreContent();
}

void CPKModalBasePane::parentSizeChanged()
{
    if (auto* parent = getParentComponent())
        setSize (parent->getWidth(), parent->getHeight());
}

void CPKModalBasePane::centreContent()
{
    if (content != nullptr)
        content->setCentrePosition (getWidth() / 2, getHeight() / 2);
}

CPKModalNativeWindow::CPKModalNativeWindow (juce::Component* content, const juce::String& title, const juce::String& url, bool runModal)
    : juce::DialogWindow ("PKPreferencesWindow", juce::Colours::lightgrey, false, false)
{
    if (suspendFloatingWindows)
        suspendFloatingWindows();
    setOpaque (true);
    setName (title);
    setContentOwned (content, true);
    setUsingNativeTitleBar (true);
    centreWithSize (content->getWidth(), content->getHeight());
    setWantsKeyboardFocus (false);
    // On the desktop only now that it is placed: put there earlier, the change of title bar showed
    // it at the screen's top-left corner first.
    addToDesktop();
    setVisible (true);
    toFront (false);
    if (url.isNotEmpty())
        juce::URL (url).launchInDefaultBrowser();
    if (runModal)
    {
#if JUCE_MODAL_LOOPS_PERMITTED
        runModalLoop();
#else
        enterModalState();
#endif
    }
}

CPKModalNativeWindow::~CPKModalNativeWindow()
{
    if (resumeFloatingWindows)
        resumeFloatingWindows();
}

bool CPKModalNativeWindow::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::escapeKey) || (key.getModifiers().isCtrlDown() && (key.getKeyCode() == 'w' || key.getKeyCode() == 'W')))
        exitModalState (0);
    else if (forwardKey)
        forwardKey (key);
    return false;
}
