#pragma once

#include "common/gui/CPKWindowPlacement.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>

class CPKDebugPane;

// The debug window's entry in the preferences: section "Debug", element "DebugWindow". Either
// pointer is null when missing and `create` is false; created ones belong to the document.
std::pair<juce::XmlElement*, juce::XmlElement*> findDebugWindowElement (bool create);
// The "shown" flag: true when its first character that is not white space is 1, y or t (any case).
bool isDebugWindowShown();
void storeDebugWindowShown (bool shown);

namespace plektra::debugwindow
{
// Keeps the look and feel alive until the window and every child that draws with it are gone.
// The library's default look, with tabs as wide as the text it draws in them: its own width leaves
// the name less room than the name needs, so that it is squeezed or cut ("CPU Us...").
struct TabsWideEnough : juce::LookAndFeel_V2
{
    int getTabButtonBestWidth (juce::TabBarButton& button, int tabDepth) override;
    // The tab bar's "+" button, which lists the tabs that find no room, fires when it is released:
    // a menu opened on the press went again when a press that lasted a moment ended over the button.
    juce::Button* createTabBarExtrasButton() override;
};

struct LookAndFeelHolder
{
    TabsWideEnough libraryDefault;
};
} // namespace plektra::debugwindow

// The developer debug window: a resizable dialog window around one CPKDebugPane, drawn with the
// library's default look. It reads its place, size and tab from the preferences when it is made
// and writes them when it is deleted.
class CPKDebugWindow : private plektra::debugwindow::LookAndFeelHolder, public juce::DialogWindow
{
public:
    CPKDebugWindow();
    ~CPKDebugWindow() override;

    void restoreSettings();
    void saveSettings();
    void closeButtonPressed() override;

    CPKDebugPane* getDebugPane() const;

    // What the close button asks for; the program answers by hiding the window.
    static std::function<void()>& closeRequest();

    // [message] The program's one window, made on first use: shown and brought to the front, or
    // hidden; both store the "shown" flag. `destroy` deletes it (its settings reach the store) and
    // leaves the flag alone.
    static CPKDebugWindow* getShared();
    static void showShared();
    static void hideShared();
    static void destroyShared();

private:
    // The library writes the size hints of a resizable window with a title bar again on its first
    // configure event, without the place in them; a window manager that reads them after that
    // places the window itself (at the screen's top-left corner, over the main window's menus).
    CPKWindowPlacement placement { *this, CPKWindowPlacement::Keeps::place };
};
