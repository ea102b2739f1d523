#pragma once

#include "common/widgets/CPKStretchableLayoutResizerBar.h"
#include "common/gui/CPKGuiManager.h"
#include "common/gui/CPKPostedMessage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class CPKAudioProcessor;
class CPKFXPane;
class CPKSidePane;
class CPKPlayerPane;
class CPKSideBlankPane;
class CPKCornerLeftPane;
class CPKShutterPane;
class CPKMainPane;

// The main window's content: builds and lays out the effect section, side column and player area,
// draws the frame pictures, shows one model catalog at a time over the whole window and turns
// upload results and the visual-effects warning into alerts on the message thread. Its layout is
// what lets the audio processor make sound.
class CPKMainPane : public juce::Component,
                    public juce::DragAndDropContainer,
                    public CPKGuiManagerListener,
                    public CPKStretchableLayoutResizerBarListener,
                    private juce::MessageListener
{
public:
    static constexpr int paneWidth = 970;
    static constexpr int normalHeight = 681;
    static constexpr int smallHeight = 512;

    static constexpr int uploadedMessage = 0x11223344;
    static constexpr int unauthorizedMessage = 0x11223345;
    static constexpr int connectionProblemMessage = 0x11223346;
    static constexpr int badRequestMessage = 0x11223347;
    static constexpr int visualFxMessage = 0x11223348;
    static constexpr int otherUploadFailureMessage = 0x11223349;

    CPKMainPane();
    ~CPKMainPane() override;

    bool isCatalogPaneShown() const noexcept { return shownCatalog != -1; }
    int getShownCatalog() const noexcept { return shownCatalog; }
    void showCatalogPane (int index);
    void closeCatalogPane();
    void relayoutWithShutter();
    juce::Component* getCatalogPane (int index) const;

    // [any thread] The status of a finished program upload (the online client's worker thread).
    void uploadFinished (int status);

    void paint (juce::Graphics& g) override;
    void resized() override;

    void guiTick (CPKGuiManager*) override;
    void playerZoomChanged (CPKGuiManager*, bool zoomEnabled) override;
    void ampEditPanelShownChanged (CPKGuiManager*) override;
    void deferredUpdate (int) override { updateLayout(); }
    void resizerBarMoved (CPKStretchableLayoutResizerBar*) override;

    CPKFXPane* getFxPane() const noexcept { return fxPane.get(); }
    CPKPlayerPane* getPlayerPane() const noexcept { return playerPane.get(); }
    juce::Component* getResizerBar() const noexcept { return resizerBar.get(); }
    juce::Component* getShutterPane() const noexcept;
    bool isBarPlacementPending() const noexcept { return barPlacementPending; }

    // The desktop's visual-effects choice (2 is "best performance"; Linux has no such choice, so 2)
    // and the frame pictures; tests replace them.
    struct Hooks
    {
        std::function<int()> visualEffectsSetting;
        std::function<juce::Image (const juce::String& name)> loadPicture;
        std::function<void()> showVisualFxAlert;
    };
    static Hooks& hooks();

private:
    void handleMessage (const juce::Message& m) override;
    void updateLayout();
    void layoutPanes();
    // The effect section's height with every row of its routing view and racks shown.
    int wholeFxHeight() const;
    void setLayoutItems();
    void createFrameAndOverlays();
    void buildCatalogPanes();
    void attachCatalogPanes();
    void placeResizerBar();
    int captionHeight() const;

    juce::StretchableLayoutManager paneLayout;
    std::unique_ptr<CPKStretchableLayoutResizerBar> resizerBar;
    CPKGuiManager* guiManager;
    CPKAudioProcessor* audioProcessor;
    std::unique_ptr<CPKShutterPane> shutterPane;
    std::vector<std::unique_ptr<juce::Component>> catalogPanes;
    juce::Image mainFrameImage, bottomFrameImage, upperFrameImage;
    bool barPlacementPending = false;
    int shownCatalog = -1;
    int paneHeight = normalHeight;
    std::unique_ptr<CPKFXPane> fxPane;
    std::unique_ptr<CPKSidePane> sidePane;
    std::unique_ptr<CPKPlayerPane> playerPane;
    std::unique_ptr<CPKSideBlankPane> blankPane;
    std::unique_ptr<CPKCornerLeftPane> cornerPane;
    // Hears the search manager's upload answers (on its worker) and hands them to uploadFinished.
    struct UploadRelay;
    std::unique_ptr<UploadRelay> uploadRelay;
};
