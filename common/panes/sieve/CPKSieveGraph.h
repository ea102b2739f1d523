#pragma once

#include "common/engine/CPKEffectListener.h"
#include "common/gui/CPKGuiManager.h"
#include "common/panes/sieve/CPKSieveGraphShape.h"
#include "common/widgets/CPKTooltipCustomizer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class CPKEffectManager;
class CPKLabel;
class AudioEffectX;

// One of the two width handles on the Sieve graph: a white ring on a translucent disc.
class CPKChaffGraphBall : public juce::Button
{
public:
    CPKChaffGraphBall();
    void mouseMove (const juce::MouseEvent&) override;
    void resized() override {}
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
};

// The picture of the Sieve area in the expert page: the gain curve of the unit's current direction,
// width, gain and area type, two balls on its half-height line that mark the width, and a label with
// the values being edited. Dragging the area moves direction (x) and gain (y), dragging a ball
// changes the width, the arrow keys step gain and direction. It follows every change of the unit,
// whoever made it, on the GUI manager's next tick.
//
// Threads: message thread, except the two engine notices, which only raise the deferred request.
class CPKSieveGraph : public juce::Component,
                      public juce::Button::Listener,
                      public CPKEffectListener,
                      public CPKGuiManagerListener,
                      public CPKTooltipCustomizer
{
public:
    CPKSieveGraph();
    ~CPKSieveGraph() override;

    // [message] Reads the unit into the cached geometry, rebuilds the curve and lays out the balls.
    void updateFromEngine();
    void buildCurve();
    void placeBalls();
    void updateBallVisibility();

    // Editing.
    void dragCentre (int x, int y);
    double classifyMovement (int x, int y, double gainBase);
    void showValueText();

    // juce::Component
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    void resized() override;

    void buttonClicked (juce::Button*) override {}
    void buttonStateChanged (juce::Button*) override {}

    // CPKEffectListener
    void sieveProgramChanged (CPKEffectManager*) override;
    void parameterChanged (CPKEffectManager*, int kind, int paramIndex, int module, double value, double normalised) override;
    // CPKGuiManagerListener: a request from any thread, served by the GUI manager's next tick.
    void requestDeferredUpdate (int value);
    void deferredUpdate (int value) override;
    // CPKTooltipCustomizer
    juce::Component* getTooltipComponent() override { return this; }

    const CPKSieveGraphShape& getShape() const noexcept { return shape; }
    CPKChaffGraphBall* getBall (int index) const { return balls[(size_t) index].get(); }
    CPKLabel* getLabel() const noexcept { return label.get(); }

    // Editing state (public for the expert page's tests and the benchmarks).
    int dragTarget = 0;
    int lastX = 0, lastY = 0;
    bool dragging = false, shiftDown = false, altDown = false;
    int savedCursorX = 0, savedCursorY = 0;
    int axisLock = 0;
    std::vector<int> moveHistory;
    bool directionSnapActive = false;
    int directionSnapCount = -1;
    bool gainSnapActive = false;
    int gainSnapCount = -1;
    double widthScale = 0.3;

private:
    void drawWidthBand (juce::Graphics&);
    void drawWidthArrows (juce::Graphics&);
    int targetFor (const juce::Component* c) const noexcept;
    void setCursorPicture (const char* name);
    float param (int index) const;
    void setParam (int index, double value);

    std::vector<std::unique_ptr<CPKChaffGraphBall>> balls;
    std::unique_ptr<CPKLabel> label;
    CPKEffectManager* effectManager = nullptr;
    CPKGuiManager* guiManager = nullptr;
    AudioEffectX* canceller = nullptr;
    CPKSieveGraphShape shape;
};
