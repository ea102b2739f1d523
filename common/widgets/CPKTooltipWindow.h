#pragma once

#include "common/widgets/CPKTooltipCustomizer.h"
#include "common/widgets/CPKWidgetClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The program's one hint window. On every GUI tick it looks at the component under the mouse and,
// when that is a widget carrying a tooltip customizer, shows its hint beside it after the delay
// (60 ticks, 1.2 s), moves it or hides it; a widget can also force its hint for a number of ticks.
// Inside an area marked for the library's own widgets (the developer window) a plain widget's
// tooltip shows the same way, while the program is in front, whichever of its windows is active.
class CPKTooltipWindow : public juce::Component, public CPKWidgetTickListener
{
public:
    static constexpr int showDelayTicks = 60;

    // Without a parent the window lives on the desktop as a small temporary window.
    explicit CPKTooltipWindow (juce::Component* parent = nullptr);
    ~CPKTooltipWindow() override;

    // The application's window, when one exists.
    static CPKTooltipWindow* getInstance() noexcept;

    void paint (juce::Graphics& g) override;
    void widgetTick() override;

    // Switches hints on or off (the ShowHints view setting); off hides a shown hint at the next tick.
    void setHintsShown (bool shown) { hintsShownFlag = shown; }
    void setForcedComponent (juce::Component* component) { forcedComponent = component; }
    juce::Component* getForcedComponent() const { return forcedComponent.getComponent(); }
    void refreshShownTooltip();
    const juce::String& getShownText() const noexcept { return shownText; }

    // Marks `area` and everything in it as drawn with the library's own widgets, which carry no
    // customizer: their tooltips show after the delay at their bottom-right corner.
    static void showPlainTooltipsIn (juce::Component& area);
    static bool showsPlainTooltips (const juce::Component& component);

    // What the tick treats as the component under the mouse (tests move a virtual mouse).
    std::function<juce::Component*()> componentUnderMouse;

private:
    // How a plain widget's tooltip behaves: the defaults, delay on, no offset.
    struct PlainTooltip : CPKTooltipCustomizer
    {
        juce::Component* getTooltipComponent() override { return nullptr; }
    };

    void hide (juce::Component* component);
    void layOut (juce::Component& anchor, class CPKTooltipCustomizer& customizer);
    void measure (int& w, int& h) const;
    juce::Component* findComponentUnderMouse() const;

    juce::Component::SafePointer<juce::Component> forcedComponent;
    juce::Component::SafePointer<juce::Component> lastComponent;
    juce::Component* lastComponentRaw = nullptr;
    PlainTooltip plainTooltip;
    juce::String text, shownText;
    int x = 0, y = 0;
    int delayTicks = 0;
    bool delayArmed = false;
    bool hintsShownFlag = true;
};
