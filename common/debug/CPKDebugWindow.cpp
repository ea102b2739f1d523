#include "common/debug/CPKDebugWindow.h"

#include <cmath>

#include "common/app/CPKPreferences.h"
#include "common/debug/CPKDebugPane.h"

namespace
{
const juce::Colour lightGrey (0xFFD3D3D3);

// The tab bar makes its "+" button fire on the press; this one always waits for the release, as
// the other buttons do, so that its menu opens once the mouse is up and stays.
struct ExtraTabsButton : juce::DrawableButton
{
    ExtraTabsButton() : juce::DrawableButton ("DefaultExtraItemsButton", juce::DrawableButton::ImageFitted) {}
    void mouseDown (const juce::MouseEvent& e) override
    {
        setTriggeredOnMouseDown (false);
        juce::DrawableButton::mouseDown (e);
    }
};

std::unique_ptr<CPKDebugWindow>& sharedWindow()
{
    static std::unique_ptr<CPKDebugWindow> window;
    return window;
}
} // namespace

std::pair<juce::XmlElement*, juce::XmlElement*> findDebugWindowElement (bool create)
{
    auto* prefs = CPKPreferences::instance();
    if (prefs == nullptr)
        return {};
    auto* section = prefs->getSectionElement ("Debug", false);
    if (section == nullptr)
    {
        if (! create)
            return {};
        // Appended to the document at once; handing it to the store again keeps it as it is.
        section = prefs->getSectionElement ("Debug", true);
    }
    auto* element = CPKPreferences::findChild (section, "DebugWindow");
    if (element == nullptr && create)
        element = section->createNewChildElement ("DebugWindow");
    return { section, element };
}

bool isDebugWindowShown()
{
    auto [section, element] = findDebugWindowElement (false);
    if (element == nullptr)
        return false;
    const auto text = element->getStringAttribute ("shown").trimStart();
    return text.isNotEmpty() && juce::String ("1yYtT").containsChar (text[0]);
}

void storeDebugWindowShown (bool shown)
{
    auto [section, element] = findDebugWindowElement (true);
    if (element == nullptr)
        return;
    element->setAttribute ("shown", shown ? 1 : 0);
    CPKPreferences::instance()->setSectionElement (section);
}

int plektra::debugwindow::TabsWideEnough::getTabButtonBestWidth (juce::TabBarButton& button, int tabDepth)
{
    // The name is drawn in the tab's text area, which leaves out the slanted sides and a margin;
    // the font is the one the drawing takes for that area's depth.
    const auto font = getTabButtonFont (button, (float) tabDepth);
    const int text = (int) std::ceil (font.getStringWidthFloat (button.getButtonText().trim()));
    return juce::jmax (juce::LookAndFeel_V2::getTabButtonBestWidth (button, tabDepth),
                       text + getTabButtonOverlap (tabDepth) * 2 + tabDepth);
}

juce::Button* plektra::debugwindow::TabsWideEnough::createTabBarExtrasButton()
{
    // The library's own "+" drawing, on a button that fires on its release.
    const std::unique_ptr<juce::Button> library (juce::LookAndFeel_V2::createTabBarExtrasButton());
    auto* button = new ExtraTabsButton();
    if (auto* drawn = dynamic_cast<juce::DrawableButton*> (library.get()))
        button->setImages (drawn->getNormalImage(), drawn->getOverImage(), drawn->getDownImage());
    return button;
}

// Built off the desktop and put there once placed (showShared): on it, the title bar's change and
// the resizing below each made the window again and showed it, and a half-built window flashed at
// the screen's top-left corner before the placed one came.
CPKDebugWindow::CPKDebugWindow() : juce::DialogWindow ("PKDebugWindow", lightGrey, false, false)
{
    setOpaque (true);
    // The title bar and the look first: fitting the pane afterwards keeps it at its own size.
    setUsingNativeTitleBar (true);
    setLookAndFeel (&libraryDefault);
    setContentOwned (new CPKDebugPane(), true);
    // The pane laid its tab bar out before it had this window's look: once more with it, so that
    // the tabs take the widths this look draws their names in.
    getContentComponent()->sendLookAndFeelChange();
    setResizable (true, true);
    centreWithSize (getWidth(), getHeight());
    setTitleBarHeight (16);
    restoreSettings();
}

CPKDebugWindow::~CPKDebugWindow()
{
    saveSettings();
    clearContentComponent();
    setLookAndFeel (nullptr);
}

CPKDebugPane* CPKDebugWindow::getDebugPane() const { return dynamic_cast<CPKDebugPane*> (getContentComponent()); }

void CPKDebugWindow::restoreSettings()
{
    auto [section, element] = findDebugWindowElement (false);
    if (element == nullptr)
        return;
    setBounds (element->getIntAttribute ("x", getX()), element->getIntAttribute ("y", getY()),
               element->getIntAttribute ("width", getWidth()), element->getIntAttribute ("height", getHeight()));
    if (auto* pane = getDebugPane())
        pane->selectTab (element->getIntAttribute ("tab", 0));
}

void CPKDebugWindow::saveSettings()
{
    if (CPKPreferences::instance() == nullptr)
        return;
    auto [section, element] = findDebugWindowElement (true);
    element->setAttribute ("x", getX());
    element->setAttribute ("y", getY());
    element->setAttribute ("width", getWidth());
    element->setAttribute ("height", getHeight());
    CPKPreferences::instance()->setSectionElement (section);
    if (auto* pane = getDebugPane())
        element->setAttribute ("tab", pane->getSelectedTab());
}

std::function<void()>& CPKDebugWindow::closeRequest()
{
    static std::function<void()> request;
    return request;
}

void CPKDebugWindow::closeButtonPressed()
{
    if (auto& request = closeRequest())
        request();
}

CPKDebugWindow* CPKDebugWindow::getShared() { return sharedWindow().get(); }

void CPKDebugWindow::showShared()
{
    auto& window = sharedWindow();
    if (window == nullptr)
        window = std::make_unique<CPKDebugWindow>();
    if (! window->isOnDesktop())
        window->addToDesktop();
    window->setVisible (true);
    window->toFront (true);
    storeDebugWindowShown (true);
}

void CPKDebugWindow::hideShared()
{
    if (auto* window = getShared())
        window->setVisible (false);
    storeDebugWindowShown (false);
}

void CPKDebugWindow::destroyShared() { sharedWindow().reset(); }

