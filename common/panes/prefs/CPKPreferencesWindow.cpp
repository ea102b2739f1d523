/*
 * Builds the preferences dialog: a pane with seven tab buttons over seven stacked pages, one shown
 * at a time, and the window that carries it. A tab click, a move with the Tab key or a stored tab
 * number ends up in selectedTab, and updateLayout() turns that into page visibility, button
 * highlights and the pane's height. The window's constructor restores the tab and place from the
 * settings element; its destructor writes them back through saveState() while the pane still
 * exists. The window is also a command target that hands menu commands and shortcuts on to the
 * command manager.
 */
#include "common/panes/prefs/CPKPreferencesWindow.h"

#include "common/app/CPKPreferences.h"
#include "common/gui/CPKCommandManager.h"
#include "common/gui/CPKKeyPressAdapter.h"
#include "common/gui/CPKWindowHelpers.h"
#include "common/panes/prefs/CPKPreferencesGeneralPane.h"
#include "common/panes/prefs/CPKPreferencesHardwarePane.h"
#include "common/panes/prefs/CPKPreferencesPlektraNetPane.h"
#include "common/panes/prefs/CPKPreferencesRecordingPane.h"
#include "common/panes/prefs/CPKPreferencesSmallTabs.h"
#include "common/panes/prefs/CPKPrefsHelpers.h"

namespace
{
// The row number is the tab number, shared with tabX, tabWidth, contentPanes and the stored "tab"
// attribute.
struct TabInfo
{
    const char* buttonName;
    const char* textKey;
    const char* imageKey;
};

// The order must match the pages made in createContents(): row 4 names the recording tab, so
// contentPanes[4] has to be the recording page. Reordering both also changes which page an already
// stored tab number opens.
constexpr TabInfo tabTable[CPKPreferencesPane::numTabs] = {
    { "TabButtonGeneral", "Preferences_Tab_General", "Prefs_TabButtonGeneral" },
    { "TabButtonGuitarProgram", "Preferences_Tab_GuitarProgram", "Prefs_TabButtonEffect" },
    { "TabButtonSieve", "Preferences_Tab_Sieve", "Prefs_TabButtonSieve" },
    { "TabButtonPlayer", "Preferences_Tab_Player", "Prefs_TabButtonPlayer" },
    { "TabButtonRec", "Preferences_Tab_Recording", "Prefs_TabButtonRec" },
    { "TabButtonHardware", "Preferences_Tab_Hardware", "Prefs_TabButtonHardware" },
    { "TabButtonPlektranet", "Preferences_Tab_PlektraNET", "Prefs_TabButtonNetwork" },
};

// Each x is the previous x plus the previous width, so the tabs touch: 85 + 110 = 195. The last
// ends at 525 + 90 = 615, leaving the same 5 pixels of the pane's 620 as on the left.
constexpr int tabX[CPKPreferencesPane::numTabs] = { 5, 85, 195, 275, 355, 435, 525 };
constexpr int tabWidth[CPKPreferencesPane::numTabs] = { 80, 110, 80, 80, 80, 90, 90 };
// paint() draws its line at a written-out 69, so a change here needs one there.
constexpr int tabRowHeight = 69;

const char* const windowElement = "PrefsWindow";

// Null both without a store and without a saved element, so the constructor has one pointer to
// test.
juce::XmlElement* findWindowElement()
{
    auto* prefs = CPKPrefs::store();
    return prefs != nullptr ? prefs->getSectionElement (windowElement, false) : nullptr;
}

void closeWindow()
{
    // With no hook installed the request does nothing. Both callers finish without touching the
    // window again, because what the hook does to it is decided elsewhere.
    if (auto& close = CPKCommandManager::hooks().closePreferencesWindow)
        close();
}
} // namespace

//==================================================================================================
CPKPreferencesPane::CPKPreferencesPane (int initialTab)
    : juce::Component ("PKPreferencesPane"), guiManager (CPKGuiManager::instance()),
      selectedTab (isValidTab (initialTab) ? initialTab : 0)
{
    for (int i = 0; i < numTabs; ++i)
    {
        auto& b = tabButtons[(size_t) i];
        b = std::make_unique<CPKTabButtonComponent>();
        addAndMakeVisible (*b);
        // Counted from 1, since JUCE reads 0 as having no explicit order.
        b->setExplicitFocusOrder (i + 1);
        b->setName (tabTable[i].buttonName);
    }
    // The pages must exist before setSize(), which runs resized() and so updateLayout(), and that
    // dereferences them. The height of 70 is passing: the layout replaces it with the tab row plus
    // the selected page.
    createContents();
    setSize (width, 70);
    if (guiManager != nullptr)
        guiManager->addListener (this);
    for (auto& b : tabButtons)
        b->listener = this;
}

CPKPreferencesPane::~CPKPreferencesPane()
{
    // Unregistered first: deferredUpdate() runs the layout, which dereferences the buttons and
    // pages destroyed below.
    if (guiManager != nullptr)
        guiManager->removeListener (this);
    for (auto& b : tabButtons)
        b.reset();
    // The pages go last first, as they were made.
    for (int i = numTabs - 1; i >= 0; --i)
        contentPanes[(size_t) i].reset();
}

void CPKPreferencesPane::createContents()
{
    backgroundImage = CPKPrefs::image ("PaneBack_Preferences");
    for (int i = 0; i < numTabs; ++i)
    {
        tabImages[(size_t) i] = CPKPrefs::image (tabTable[i].imageKey);
        // The button keeps a bare pointer into tabImages, so that array must stay in place as long
        // as the buttons do.
        tabButtons[(size_t) i]->image = &tabImages[(size_t) i];
        tabButtons[(size_t) i]->getLabel().setText (CPKPrefs::text (tabTable[i].textKey), false);
    }
    contentPanes[0] = std::make_unique<CPKPreferencesGeneralPane>();
    contentPanes[1] = std::make_unique<CPKPreferencesGuitarProgramPane>();
    contentPanes[2] = std::make_unique<CPKPreferencesSievePane>();
    contentPanes[3] = std::make_unique<CPKPreferencesMusicPlayerPane>();
    contentPanes[4] = std::make_unique<CPKPreferencesRecordingPane>();
    contentPanes[5] = std::make_unique<CPKPreferencesHardwarePane>();
    contentPanes[6] = std::make_unique<CPKPreferencesPlektraNetPane>();
    for (auto& p : contentPanes)
    {
        addAndMakeVisible (*p);
        // Hidden until updateLayout() picks one.
        p->setVisible (false);
    }
}

void CPKPreferencesPane::setSelectedTab (int tab)
{
    selectedTab = isValidTab (tab) ? tab : 0;
    updateLayout();
}

// Derived from the present height, whereas getLaidOutHeight() works from the selected page. With a
// 400 pixel page and a finished layout they give 400 and 469.
int CPKPreferencesPane::getContentHeight() const { return getHeight() - tabButtons[0]->getHeight(); }

int CPKPreferencesPane::getLaidOutHeight() const { return tabRowHeight + contentPanes[(size_t) selectedTab]->getHeight(); }

void CPKPreferencesPane::resized()
{
    for (int i = 0; i < numTabs; ++i)
        tabButtons[(size_t) i]->setBounds (tabX[i], 0, tabWidth[i], tabRowHeight);
    updateLayout();
}

// Makes the pane agree with selectedTab. It relies on resized() having sized the tab buttons,
// because the first button's height is where the pages start.
void CPKPreferencesPane::updateLayout()
{
    // Setting our own size below re-enters resized(); the nested pass has nothing left to do.
    if (laying)
        return;
    const juce::ScopedValueSetter<bool> guard (laying, true);
    const int top = tabButtons[0]->getHeight();
    for (auto& p : contentPanes)
    {
        // The width is forced to 620 but a page keeps its own height, which in turn decides the
        // pane's.
        p->setBounds (0, top, width, p->getHeight());
        p->setVisible (false);
    }
    setSize (width, top + contentPanes[(size_t) selectedTab]->getHeight());
    for (int j = 0; j < numTabs; ++j)
    {
        auto& b = *tabButtons[(size_t) j];
        b.selected = j == selectedTab;
        b.repaint();
        // Called directly because a change of selection leaves the button's size alone, so JUCE
        // would not call it.
        b.resized();
    }
    contentPanes[(size_t) selectedTab]->setVisible (true);
}

void CPKPreferencesPane::tabButtonClicked (CPKTabButtonComponent* button)
{
    // Matched by address; a button that is not in the row changes nothing.
    for (int i = 0; i < numTabs; ++i)
        if (tabButtons[(size_t) i].get() == button)
        {
            selectedTab = i;
            updateLayout();
            return;
        }
}

void CPKPreferencesPane::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, 0, 0, getWidth(), getHeight(), 0, 0, backgroundImage.getWidth(),
                     backgroundImage.getHeight());
    // The shade fades from alpha 0x54 at y 50 to clear at y 104. The fill starts at 70, about 37 %
    // of the way down, so it begins at roughly 63 % of that strength, and below 104 it adds
    // nothing.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x549C9C9Cu), 0.0f, 50.0f, juce::Colour (0x00008000u), 0.0f,
                                             104.0f, false));
    g.fillRect (0, 70, getWidth(), 79);
    g.setColour (juce::Colour (0xFF868686u));
    g.fillRect (0, 69, getWidth(), 1);
}

//==================================================================================================
CPKPreferencesWindow::CPKPreferencesWindow()
    : juce::DialogWindow ("PKPreferencesWindow", juce::Colour (0xFFD3D3D3u), false, true)
{
    setTitleBarButtonsRequired (juce::DocumentWindow::closeButton, false);
    setOpaque (true);
    auto* stored = findWindowElement();
    const int initialTab = stored != nullptr ? stored->getIntAttribute ("tab", 0) : 0;
    auto* pane = new CPKPreferencesPane (initialTab);
    // The native title bar first: switched on later, the window's own border would widen the pane.
    setUsingNativeTitleBar (true);
    // The window owns the pane from here, and the true makes it follow the pane's size when
    // another tab changes the height.
    setContentOwned (pane, true);
    setResizable (false, false);
    centreWithSize (pane->getWidth(), pane->getContentHeight());
    // Over the main window, where the user is looking, and wholly on its screen.
    if (auto* main = findMainWindow(); main != nullptr && main->isOnDesktop())
    {
        const auto centre = main->getScreenBounds().getCentre();
        // The window takes the pane's whole height once it shows, from the same top left (and then
        // gives the window manager the place it asks for, which a move alone does not).
        const auto wanted = juce::Rectangle<int> (pane->getWidth(), pane->getLaidOutHeight()).withCentre (centre);
        // Worked out with the full laid-out height, so that the lower part of a tall page is
        // counted when fitting it to the screen.
        const auto place = pullOntoScreen (wanted, screenAreaFor (main->getScreenBounds())).getPosition();
        setBounds (place.x, place.y, pane->getWidth(), pane->getContentHeight());
    }
    setWantsKeyboardFocus (false);
    setName (CPKPrefs::text ("Preferences_Window_Title"));
    if (stored != nullptr)
    {
        // A missing coordinate falls back to the position chosen above.
        const int x = stored->getIntAttribute ("x", getX());
        const int y = stored->getIntAttribute ("y", getY());
        pane->setSelectedTab (stored->getIntAttribute ("tab", 0));
        // A place stored on a display that has gone since (or a hand-edited one) keeps the centred place.
        if (isOnSomeDisplay ({ x, y, pane->getWidth(), pane->getHeight() }))
            setBounds (x, y, pane->getWidth(), pane->getContentHeight());
    }
    if (auto* commands = CPKCommandManager::instance())
    {
        // JUCE calls getAllCommands() and getCommandInfo() on this window during the registration.
        commands->getApplicationCommandManager().registerAllCommandsForTarget (this);
        if (auto* mapping = commands->getApplicationCommandManager().getKeyMappings())
        {
            addKeyListener (mapping);
            // Remembered so that the destructor removes the listener only if it was added.
            keyListenerAdded = true;
        }
    }
}

CPKPreferencesWindow::~CPKPreferencesWindow()
{
    // Has to come before clearContentComponent(), which deletes the pane that supplies the tab and
    // size.
    saveState();
    if (keyListenerAdded)
        if (auto* commands = CPKCommandManager::instance())
            if (auto* mapping = commands->getApplicationCommandManager().getKeyMappings())
                removeKeyListener (mapping);
    clearContentComponent();
}

bool CPKPreferencesWindow::isOnSomeDisplay (juce::Rectangle<int> bounds)
{
    // Any overlap will do. For a 620 wide window and a display starting at x 0, an x of -600 still
    // passes with 20 pixels showing, while -620 merely touches the edge and fails.
    for (const auto& d : juce::Desktop::getInstance().getDisplays().displays)
        if (d.userArea.intersects (bounds))
            return true;
    return false;
}

void CPKPreferencesWindow::saveState()
{
    auto* prefs = CPKPrefs::store();
    if (prefs == nullptr)
        return;
    auto* element = prefs->getSectionElement (windowElement, false);
    if (element == nullptr)
    {
        element = new juce::XmlElement (windowElement);
        prefs->setSectionElement (element);
    }
    // The window's position is the fallback; a pane that is on screen supplies its own screen
    // position instead.
    juce::Point<int> place = getPosition();
    if (auto* pane = getPane())
    {
        element->setAttribute ("tab", pane->getSelectedTab());
        // Width and height are recorded, but the constructor reads back just tab, x and y, since
        // the page sets the size.
        element->setAttribute ("width", pane->getWidth());
        element->setAttribute ("height", pane->getContentHeight());
        if (pane->isShowing())
            place = pane->getScreenPosition();
    }
    element->setAttribute ("x", place.x);
    element->setAttribute ("y", place.y);
    prefs->setSectionElement (element);
}

bool CPKPreferencesWindow::keyPressed (const juce::KeyPress& key)
{
    // Escape is handled here because the base class was told not to treat it as the close button.
    // isKeyCode() ignores modifiers, so Shift+Escape closes too.
    if (key.isKeyCode (juce::KeyPress::escapeKey) || (key.getModifiers().isCtrlDown() && (key.getKeyCode() == 'w' || key.getKeyCode() == 'W')))
    {
        closeWindow();
        return true;
    }
    return passKeyToShortcuts (key, nullptr);
}

void CPKPreferencesWindow::closeButtonPressed() { closeWindow(); }

void CPKPreferencesWindow::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    if (auto* m = CPKCommandManager::instance())
        m->collectCommandIds (m->getMenu(), commands);
}

void CPKPreferencesWindow::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    if (auto* m = CPKCommandManager::instance())
        m->getCommandInfo (m->getMenu(), commandID, result);
}

bool CPKPreferencesWindow::perform (const InvocationInfo& info)
{
    auto* m = CPKCommandManager::instance();
    // False without a manager, which reports the command as not performed.
    return m != nullptr && m->performCommand (info.commandID, info.isKeyDown);
}
