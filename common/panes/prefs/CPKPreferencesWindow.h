#pragma once

#include "common/gui/CPKGuiManager.h"
#include "common/gui/CPKWindowPlacement.h"
#include "common/panes/prefs/CPKTabButtonComponent.h"
#include "common/widgets/CPKFixedSizeWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

// The preferences window's content: a row of seven tab buttons over one visible page. Its height is
// the tab row plus the selected page; the window follows it.
class CPKPreferencesPane : public juce::Component, public CPKGuiManagerListener, public CPKTabButtonComponentListener
{
public:
    static constexpr int numTabs = 7;
    static constexpr int width = 620;

    explicit CPKPreferencesPane (int initialTab);
    ~CPKPreferencesPane() override;

    int getSelectedTab() const noexcept { return selectedTab; }
    // A tab outside 0...6 (a damaged or hand-edited settings file) selects the first.
    void setSelectedTab (int tab);
    int getContentHeight() const;
    // The height the layout gives the pane: the tab row and the selected page.
    int getLaidOutHeight() const;
    void updateLayout();

    juce::Component* getContentPane (int tab) const { return contentPanes[(size_t) tab].get(); }
    CPKTabButtonComponent* getTabButton (int tab) const { return tabButtons[(size_t) tab].get(); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void deferredUpdate (int) override { updateLayout(); }
    void tabButtonClicked (CPKTabButtonComponent* button) override;

    static bool isValidTab (int tab) noexcept { return tab >= 0 && tab < numTabs; }

private:
    void createContents();

    CPKGuiManager* guiManager = nullptr;
    std::array<std::unique_ptr<CPKTabButtonComponent>, numTabs> tabButtons;
    std::array<juce::Image, numTabs> tabImages;
    std::array<std::unique_ptr<juce::Component>, numTabs> contentPanes;
    juce::Image backgroundImage;
    int selectedTab = 0;
    bool laying = false;
};

// The preferences window: a fixed-size dialog holding the tab host. It remembers its tab and place in
// the settings element "PrefsWindow".
class CPKPreferencesWindow : public juce::DialogWindow, public juce::ApplicationCommandTarget
{
public:
    CPKPreferencesWindow();
    ~CPKPreferencesWindow() override;

    void saveState();
    CPKPreferencesPane* getPane() const { return dynamic_cast<CPKPreferencesPane*> (getContentComponent()); }

    bool keyPressed (const juce::KeyPress& key) override;
    void closeButtonPressed() override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return findFirstTargetParentComponent(); }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    // Where a window of `size` goes when the stored place is given: there when any part of it lies
    // on a display, else nowhere (the caller keeps the centred place).
    static bool isOnSomeDisplay (juce::Rectangle<int> bounds);

    void paint (juce::Graphics& g) override
    {
        juce::DialogWindow::paint (g);
        fixedSize.painted();
    }

private:
    CPKFixedSizeHints fixedSize { *this };
    bool keyListenerAdded = false;
    // Where the window opens: a window manager that reads the window's size limits after the
    // toolkit has renewed them (without the place) places it by its own rule, in a corner of the
    // screen.
    CPKWindowPlacement placement { *this, CPKWindowPlacement::Keeps::place };
};
