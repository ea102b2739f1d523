#pragma once

#include "common/engine/CPKEffectListener.h"
#include "common/gui/CPKGuiManager.h"
#include "common/panes/effect/CPKFXRoutingLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class CMBXResource;
class CPKEffectManager;
class CPKFXModelLabel;
class CPKFXModule;
class CPKFXProgramLevelPane;
class CPKGroup;
class CPKImageManager;
class CPKLabel;

// The signal chain of the effect section: one button per module in chain order along the signal
// bar, the current model's name under each, a frame around the selected module and the program
// level field. A click on a button selects its module; a click on a model name (or a double click
// on either) opens that module's model catalog; dragging a button sideways reorders the chain while
// it plays, dragging it up takes the module out of the chain and down puts it back.
//
// Threads: the engine's notices may come from an effect changer's thread, so they only record what
// the next GUI tick has to do (the deferred update); every read of the engine and every change of a
// child happens on the message thread.
class CPKFXRoutingPane : public juce::Component,
                         public juce::DragAndDropTarget,
                         public juce::DragAndDropContainer,
                         public juce::Button::Listener,
                         public CPKGuiManagerListener,
                         public CPKEffectListener
{
public:
    static constexpr int numModules = CPKFXRoutingLayout::numModules;
    static constexpr float highlightMaxAlpha = 0.13f;
    static constexpr float highlightStep = 0.01f;

    // What the layout reads of the current program, taken in one go under the engine lock.
    struct ChainState
    {
        bool valid = false;
        int selected = -1;
        std::array<int, numModules> order {};
        std::array<int, numModules> models {};
        std::array<bool, numModules> connected {};
        std::array<bool, numModules> bypassed {};
    };

    CPKFXRoutingPane();
    ~CPKFXRoutingPane() override;

    // ---- component
    void mouseMove (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress&) override { return false; }
    void resized() override;

    // ---- dragging a module button
    bool isInterestedInDragSource (const SourceDetails&) override { return true; }
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    // The same steps for a source and a pane position (tests drive them without a mouse).
    void dragEnter (juce::Component* source, juce::Point<int> at);
    void dragMove (juce::Component* source, juce::Point<int> at);
    void dragExit (juce::Component* source);
    void dropped (juce::Component* source, juce::Point<int> at);

    void buttonClicked (juce::Button* button) override;

    // ---- GUI manager
    void guiTick (CPKGuiManager*) override;
    void ampEditPanelShownChanged (CPKGuiManager*) override;
    void deferredUpdate (int value) override;

    // ---- engine [any thread]
    void guitarProgramChanged (CPKEffectManager*) override { requestRelayout (false); }
    void moduleOrderChanged (CPKEffectManager*, int) override { requestRelayout (false); }
    void selectedModuleChanged (CPKEffectManager*, int, int) override { requestRelayout (true); }
    void modelChanged (CPKEffectManager*, int module, int model) override;
    void moduleConnected (CPKEffectManager*, int module) override;
    void moduleDisconnected (CPKEffectManager*, int module) override;
    void moduleActivated (CPKEffectManager*, int module) override;
    void moduleBypassed (CPKEffectManager*, int module) override;
    void guitarProgramCompareOn (CPKEffectManager*) override { requestRelayout (false); }
    void guitarProgramCompareOff (CPKEffectManager*) override { requestRelayout (false); }
    void guitarProgramEdited (CPKEffectManager*) override { requestRelayout (false); }
    void guitarProgramUnedited (CPKEffectManager*) override { requestRelayout (false); }

    // ---- layout [message]; the developer window runs them in this order after a tuning change
    void updateModuleButtons (bool applyBoundsNow);
    void updateModuleNameLabels (bool reposition);
    void updateModelNameLabels (bool reposition);
    void fitAmpLabelBetweenNeighbours (bool reposition);
    juce::Range<int> ampLabelRoom() const;
    void placeSelectionFrame (bool apply);
    void computeModuleLayout();
    void placeModuleButtons (bool immediately);
    void placeModuleNameLabels (bool immediately);
    void placeModelNameLabels (bool immediately);
    void animateSelectionFrame (bool immediately);
    void buildConnectorArrows();
    void relayout();
    juce::Point<float> getModelLabelPosition (int module) const;
    juce::Rectangle<int> getSelectionFrameBounds (int module) const;
    // The final place of a slotted module's button.
    juce::Point<float> getModuleButtonTarget (int module) const;

    // [message] The current program's chain as the engine holds it now.
    ChainState readChainState() const;

    // ---- what tests and the bench look at
    CPKFXModule* getModuleButton (int module) const;
    CPKFXModelLabel* getModelNameLabel (int module) const;
    CPKLabel* getModuleNameLabel (int module) const;
    CPKGroup* getSelectionFrame() const noexcept { return selectionFrame.get(); }
    CPKFXProgramLevelPane* getProgramLevelPane() const noexcept { return programLevelPane.get(); }
    juce::ComponentAnimator& getAnimator() noexcept { return animator; }
    const std::array<juce::Rectangle<int>, numModules>& getSlotBounds() const noexcept { return slotBounds; }
    const std::array<juce::Path, numModules>& getConnectorArrows() const noexcept { return connectorArrows; }
    bool isMovingInstantly() const noexcept { return moveInstantly.load (std::memory_order_acquire); }
    int getSelectedModuleY() const noexcept { return selectedModuleY; }
    int getHighlightSlot() const noexcept { return highlightSlot; }
    int getHighlightFade() const noexcept { return highlightFade; }
    float getHighlightAlpha() const noexcept { return highlightAlpha; }
    bool isHighlightFading() const noexcept { return highlightFading; }
    bool isDragLifted() const noexcept { return dragLifted; }
    int getLastReorderFrom() const noexcept { return lastReorderFrom; }
    int getLastReorderTo() const noexcept { return lastReorderTo; }
    // Whether a module has a slot: it can be ordered and depends on no other module.
    bool isSlotted (int module) const;
    bool isMovable (int module) const { return isSlotted (module); }

    // Tuning values the developer window's routing tab writes.
    int msToSpendFadeOut = 300;
    int msToSpendMoving = 450;
    float startSpeed = 0.2f;
    float endSpeed = 0.8f;
    int routingLeftMargin = 0;
    int routingRightMargin = 0;

private:
    void createChildren();
    // A name label at the module's default place, not editable, taking no focus.
    void dressLabel (CPKLabel& l, int module, float fontHeight, juce::Colour colour);
    void deleteChildren();
    // [any] Records how the next relayout moves and asks the next tick for it.
    void requestRelayout (bool instantly);
    // [any] Connection and bypass notices: the button's look changes at once on the message thread;
    // from another thread the relayout, which reads the same state, brings it in line.
    void moduleStateNotice (int module, int lookChange);
    int moduleOfButton (const juce::Component* c) const;
    int moduleOfModelLabel (const juce::Component* c) const;
    void openCatalogFor (int module);
    void updateCombiPicture (const ChainState& state);
    void animateTo (juce::Component& c, juce::Rectangle<int> to, int durationMs);
    int moveDuration (bool immediately) const;
    int maxButtonHeight() const;
    // The size the button gives itself for its picture and connection; a move under way may show
    // it at a size in between, which must not become the layout's.
    static juce::Point<int> sizeOf (const CPKFXModule& b);
    int liftOf (int module, const ChainState& state) const;
    void startHighlightFadeOut();
    void showDraggedModule (int module);

    CMBXResource* resource;
    CPKGuiManager* guiManager;
    CPKEffectManager* effectManager;
    CPKImageManager* imageManager;
    std::vector<std::unique_ptr<CPKFXModule>> moduleButtons;
    std::vector<std::unique_ptr<CPKLabel>> moduleNameLabels;
    std::vector<std::unique_ptr<CPKFXModelLabel>> modelNameLabels;
    std::unique_ptr<CPKGroup> selectionFrame;
    juce::ComponentAnimator animator;
    // Written by the notices (any thread) before the deferred request, read by the tick's update.
    std::atomic<bool> moveInstantly { false };
    // A model notice from another thread cannot ask the main pane whether a catalog shows; the
    // update asks when it runs.
    std::atomic<bool> modelUpdateNeedsCatalogCheck { false };
    // The chain as the last update read it; the place operations between two updates use it.
    ChainState chain;
    std::array<juce::Rectangle<int>, numModules> slotBounds {};
    std::array<juce::Path, numModules> connectorArrows;
    int selectedModuleY = 0;
    int dragDirection = 0;
    juce::Point<float> lastDragPoint;
    int lastReorderFrom = -1;
    int lastReorderTo = -1;
    int lastReorderDirection = 0;
    int highlightFade = -1;
    int highlightSlot = -1;
    float highlightAlpha = highlightMaxAlpha;
    bool highlightFading = false;
    bool dragLifted = false;
    std::unique_ptr<CPKFXProgramLevelPane> programLevelPane;
};
