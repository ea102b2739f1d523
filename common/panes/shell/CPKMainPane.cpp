/*
 * Builds the window content from its child panes and keeps the effect section and the player area
 * sharing the height. Size changes, bar drags and gui manager callbacks end in updateLayout, where
 * a three-item stretchable layout divides the column and the result is written back to the gui
 * manager. Catalog panes and the shutter are built once, stay hidden and are shown on top. Upload
 * answers and the visual-effects check travel as posted messages to handleMessage, which opens the
 * dialogs.
 */
#include "common/panes/shell/CPKMainPane.h"
#include "common/widgets/CPKFade.h"

#include "common/app/CPKCpuSelector.h"
#include "common/app/CPKPreferences.h"
#include "common/audio/CPKAudioProcessor.h"
#include "common/engine/CPKEffectManager.h"
#include "common/gui/CPKAboutPane.h"
#include "common/gui/CPKDialogService.h"
#include "common/panes/shell/CPKMainWindow.h"
#include "common/panes/shell/CPKShellPanes.h"
#include "common/panes/effect/CPKFXPane.h"
#include "common/panes/shell/CPKAlertPanes.h"
#include "common/gui/CPKWindowHelpers.h"
#include "common/online/CPKSearchManager.h"
#include "marlow_juce/common/CMBXResource.h"

namespace
{
juce::String text (const char* key)
{
    auto* r = CMBXResource::instance();
    return r != nullptr ? r->getString (key) : juce::String();
}

// An empty lookup result selects the fallback, so this covers both an absent key text and an
// absent resource instance.
juce::String textOr (const char* key, const char* fallback)
{
    const auto t = text (key);
    return t.isNotEmpty() ? t : juce::String (fallback);
}
} // namespace

// One set for the whole process. An empty member means the built-in behaviour. The picture and
// setting hooks are read during construction, so they must be filled in before a pane is created.
CPKMainPane::Hooks& CPKMainPane::hooks()
{
    static Hooks h;
    return h;
}

// Registers for its own lifetime and remembers which manager it registered with, because the
// current instance may be gone or different by the time the pane closes.
struct CPKMainPane::UploadRelay : CPKSearchListener
{
    explicit UploadRelay (CPKMainPane& p) : pane (p), manager (CPKSearchManager::instance())
    {
        if (manager != nullptr)
            manager->addListener (this);
    }
    ~UploadRelay() override
    {
        // The stored pointer is compared before it is used: if the instance has changed, the old
        // object may no longer exist and must not be called.
        if (manager != nullptr && CPKSearchManager::instance() == manager)
            manager->removeListener (this);
    }
    void uploadFinished (CPKSearchManager*, int status) override { pane.uploadFinished (status); }

    CPKMainPane& pane;
    CPKSearchManager* manager;
};

// The order matters: the five panes come first because createFrameAndOverlays reads the effect
// pane's height and raises the corner pane, and setSize comes after both because it runs resized
// at once, which uses all of them.
CPKMainPane::CPKMainPane()
    : juce::Component ("PKMainPane"),
      guiManager (CPKGuiManager::instance()),
      audioProcessor (CPKAudioProcessor::instance())
{
    paneHeight = isSmallDisplay() ? smallHeight : normalHeight;
    fxPane = std::make_unique<CPKFXPane>();
    addAndMakeVisible (*fxPane);
    sidePane = std::make_unique<CPKSidePane> (paneHeight);
    addAndMakeVisible (*sidePane);
    playerPane = std::make_unique<CPKPlayerPane>();
    addAndMakeVisible (*playerPane);
    blankPane = std::make_unique<CPKSideBlankPane>();
    addAndMakeVisible (*blankPane);
    cornerPane = std::make_unique<CPKCornerLeftPane>();
    addAndMakeVisible (*cornerPane);
    createFrameAndOverlays();
    auto& vfx = hooks().visualEffectsSetting;
    // Posted rather than shown here, so the alert opens from the message loop after construction.
    // It needs a main window, and this pane is still being built as that window's content.
    if ((vfx ? vfx() : getVisualEffectsSetting()) != 2)
        postMessage (new CPKPostedMessage (visualFxMessage));
    setSize (paneWidth, paneHeight);
    if (guiManager != nullptr)
    {
        guiManager->mainPaneWidth = getWidth();
        // Registered after the first layout, so no gui manager callback reaches this pane while
        // setSize is still running.
        guiManager->addListener (this);
    }
    uploadRelay = std::make_unique<UploadRelay> (*this);
    resizerBar->setListener (this);
}

CPKMainPane::~CPKMainPane()
{
    // The pane lives as long as its window, which its owner may close after releasing the managers.
    uploadRelay.reset();
    if (guiManager != nullptr && CPKGuiManager::instance() == guiManager)
        guiManager->removeListener (this);
    // Explicit resets fix the order of destruction. Left to the members, it would run in reverse
    // order of declaration, starting with the corner pane.
    fxPane.reset();
    sidePane.reset();
    playerPane.reset();
    blankPane.reset();
    cornerPane.reset();
    resizerBar.reset();
    shutterPane.reset();
    while (! catalogPanes.empty())
        catalogPanes.pop_back();
}

// Stacking follows the order of the calls: the resizer bar, then the corner pane, then the
// catalogs, and the shutter above them all.
void CPKMainPane::createFrameAndOverlays()
{
    setOpaque (true);
    auto& load = hooks().loadPicture;
    // Yields a null image when there is no resource instance, which is why paint tests each
    // picture before drawing it.
    auto picture = [&] (const char* name) {
        if (load)
            return load (name);
        auto* r = CMBXResource::instance();
        return r != nullptr ? r->loadImage (name, "png") : juce::Image();
    };
    mainFrameImage = picture ("PaneBack_MainFrame");
    bottomFrameImage = picture ("PaneBack_BottomFrame");
    upperFrameImage = picture ("PaneCover_UpperFrame");
    resizerBar = std::make_unique<CPKStretchableLayoutResizerBar> (&paneLayout, 1, false);
    addAndMakeVisible (*resizerBar);
    setLayoutItems();
    cornerPane->toFront (false);
    buildCatalogPanes();
    attachCatalogPanes();
    shutterPane = std::make_unique<CPKShutterPane>();
    addChildComponent (*shutterPane);
    shutterPane->toFront (false);
}

// The position in this list is the index that showCatalogPane takes: 0 and 1 are the two pedal
// panes, 2 the amp, up to 7 for the reverb. Reordering the lines changes what callers open.
void CPKMainPane::buildCatalogPanes()
{
    catalogPanes.push_back (std::make_unique<CPKCatalogPedalPane> (0));
    catalogPanes.push_back (std::make_unique<CPKCatalogPedalPane> (1));
    catalogPanes.push_back (std::make_unique<CPKCatalogAmpPane>());
    catalogPanes.push_back (std::make_unique<CPKCatalogCabPane>());
    catalogPanes.push_back (std::make_unique<CPKCatalogCombiPane>());
    catalogPanes.push_back (std::make_unique<CPKCatalogModPane>());
    catalogPanes.push_back (std::make_unique<CPKCatalogDelayPane>());
    catalogPanes.push_back (std::make_unique<CPKCatalogReverbPane>());
}

void CPKMainPane::attachCatalogPanes()
{
    for (auto& pane : catalogPanes)
    {
        // The list holds plain components, so the cast finds those that have a layout to build.
        if (auto* catalog = dynamic_cast<CPKCatalogBasePane*> (pane.get()))
            catalog->buildLayout();
        addAndMakeVisible (*pane);
        pane->setVisible (false);
        pane->toFront (false);
    }
}

// Item 0 is the effect section, item 2 the player area, and item 1 a gap of no height whose
// position marks the border between them. JUCE scales the preferred sizes to the available space,
// so they act as shares: 1 against 0 on a small display gives the effect section all it may take,
// while the player keeps its minimum.
void CPKMainPane::setLayoutItems()
{
    const int header = guiManager != nullptr ? guiManager->fxHeaderHeight : 57;
    const int bottom = guiManager != nullptr ? guiManager->transportPaneHeight + guiManager->statusPaneHeight : 103;
    const bool small = isSmallDisplay();
    const double fxPreferred = small ? 1.0 : (guiManager != nullptr ? guiManager->FxPaneHeight : 432);
    const double playerPreferred = small ? 0.0 : (guiManager != nullptr ? guiManager->PlayerPaneHeight : 248);
    // The maximum is the height the effect pane has before resized has run, so this must come
    // before the first layout. The gui manager callbacks later replace it with 432 or 334.
    paneLayout.setItemLayout (0, header, fxPane->getHeight(), fxPreferred);
    paneLayout.setItemLayout (1, 0, 0, 0);
    paneLayout.setItemLayout (2, bottom, 2000, playerPreferred);
}

juce::Component* CPKMainPane::getShutterPane() const noexcept { return shutterPane.get(); }

// An index out of range gives null. Callers rely on this for shownCatalog, which is -1 while no
// catalog is open.
juce::Component* CPKMainPane::getCatalogPane (int index) const
{
    return index >= 0 && index < (int) catalogPanes.size() ? catalogPanes[(size_t) index].get() : nullptr;
}

void CPKMainPane::resized()
{
    // The x and width set here define the column that layoutPanes reads back; the heights are
    // starting values that it replaces. At a height of 681 the two sections meet exactly, as 432 +
    // 249 = 681.
    fxPane->setBounds (145, 0, 812, 432);
    sidePane->setBounds (0, 0, 146, getHeight());
    playerPane->setBounds (145, getHeight() - 249, 812, 249);
    blankPane->setBounds (getWidth() - 10, 0, 10, 688);
    cornerPane->setBounds (143, 55, 816, 30);
    updateLayout();
}

void CPKMainPane::placeResizerBar()
{
    // The bar lies over the top 8 pixels of the player area, since its layout item takes up no
    // height.
    resizerBar->setBounds (playerPane->getX(), playerPane->getY(), playerPane->getWidth(), 8);
}

// Works in two passes: the first shows what height the shares give, then the border is corrected,
// and the second moves the components, because setItemPosition changes only the layout's own
// numbers.
void CPKMainPane::layoutPanes()
{
    juce::Component* items[] = { fxPane.get(), nullptr, playerPane.get() };
    const int x = fxPane->getX(), w = fxPane->getWidth();
    paneLayout.layOutComponents (items, 3, x, 0, w, getHeight(), true, true);
    // Stored heights whose sum is not the pane's (a taller window, or one laid out without its menu
    // bar) squeeze the section below the routing view's rows; the section is either folded to its
    // header or whole, whichever the layout came nearer to.
    const int header = guiManager != nullptr ? guiManager->fxHeaderHeight : 57;
    const int whole = wholeFxHeight();
    // With 432 and 248 stored and 600 pixels to fill, the first pass gives 432 * 600 / 680 = 381.
    // That is 324 above a header of 57 but 51 short of 432, so the section becomes whole.
    if (const int h = fxPane->getHeight(); h > header && h < whole)
        paneLayout.setItemPosition (1, h - header < whole - h ? header : whole);
    else
        paneLayout.setItemPosition (1, paneLayout.getItemCurrentPosition (1));
    paneLayout.layOutComponents (items, 3, x, 0, w, getHeight(), true, true);
    placeResizerBar();
    if (guiManager != nullptr)
    {
        // The flag still has its value from before this layout. While it is off, the stored
        // heights are left alone, so they remain for when the zoom is turned on again.
        if (guiManager->isPlayerZoomEnabled())
        {
            guiManager->FxPaneHeight = fxPane->getHeight();
            guiManager->PlayerPaneHeight = playerPane->getHeight();
        }
        guiManager->setPlayerZoomEnabled (fxPane->getHeight() != 57, false);
    }
    barPlacementPending = true;
}

int CPKMainPane::wholeFxHeight() const
{
    const bool bothRacks = guiManager == nullptr || guiManager->isAlwaysAmpEditPanelShown();
    const int bottom = guiManager != nullptr ? guiManager->transportPaneHeight + guiManager->statusPaneHeight : 103;
    // The cap leaves room for the transport and status rows: at a height of 512 with 103 for those
    // rows, 409 replaces 432.
    return juce::jmin (bothRacks ? 432 : 334, getHeight() - bottom);
}

int CPKMainPane::captionHeight() const { return CPKMainWindow::getTitleBarHeight(); }

void CPKMainPane::updateLayout()
{
    layoutPanes();
    shutterPane->setBounds (0, 0, paneWidth, paneHeight);
    // The processor stays silent until the panes that show and steer it are laid out.
    if (audioProcessor != nullptr && ! audioProcessor->processingEnabled.load())
        audioProcessor->processingEnabled = true;
    // Shifted up by the caption height and made taller by the same amount, so the bottom edge
    // stays put: a caption of 25 gives a top of -25 and a height of 706, ending at 681.
    if (auto* catalog = getCatalogPane (shownCatalog))
        catalog->setBounds (getX(), -captionHeight(), paneWidth, paneHeight + captionHeight());
}

void CPKMainPane::relayoutWithShutter()
{
    CPKFade::flash (*shutterPane, 160);
    updateLayout();
}

void CPKMainPane::showCatalogPane (int index)
{
    // Set before updateLayout, which finds the catalog to size through this index; a catalog gets
    // its bounds nowhere else.
    shownCatalog = index;
    auto* pane = getCatalogPane (index);
    if (pane == nullptr)
        return;
    if (! pane->isVisible())
    {
        pane->setVisible (true);
        pane->toFront (false);
    }
    updateLayout();
}

// The main window calls this on every resize, so it returns early when no catalog is open and the
// modules are not refreshed needlessly.
void CPKMainPane::closeCatalogPane()
{
    auto* pane = getCatalogPane (shownCatalog);
    if (pane == nullptr || ! pane->isVisible())
        return;
    pane->setVisible (false);
    shownCatalog = -1;
    if (auto* engine = CPKEffectManager::instance())
        engine->refreshAllModules();
}

void CPKMainPane::paint (juce::Graphics& g)
{
    if (mainFrameImage.isValid())
        g.drawImage (mainFrameImage, 0, 0, getWidth(), getHeight(), 0, 0, mainFrameImage.getWidth(), mainFrameImage.getHeight());
    else
        g.fillAll (juce::Colour (0xff202226)); // the pane is opaque even without its skin
    if (bottomFrameImage.isValid())
        g.drawImageAt (bottomFrameImage, 143, getHeight() - bottomFrameImage.getHeight());
    if (upperFrameImage.isValid())
        g.drawImageAt (upperFrameImage, 0, 0);
}

void CPKMainPane::guiTick (CPKGuiManager*)
{
    if (! barPlacementPending)
        return;
    barPlacementPending = false;
    placeResizerBar();
}

// A drag has already changed the positions in paneLayout. resized applies them, and layoutPanes
// snaps a section dropped halfway to its folded or whole height.
void CPKMainPane::resizerBarMoved (CPKStretchableLayoutResizerBar*)
{
    repaint();
    resized();
    barPlacementPending = true;
}

// With the zoom off, shares of 0 and 1 push the effect section down to its header and give the
// rest to the player. resized is called directly because the pane's own size has not changed.
void CPKMainPane::playerZoomChanged (CPKGuiManager* gui, bool zoomEnabled)
{
    const int fxMax = gui->isAlwaysAmpEditPanelShown() ? 432 : 334;
    paneLayout.setItemLayout (0, gui->fxHeaderHeight, fxMax, zoomEnabled ? gui->FxPaneHeight : 0);
    paneLayout.setItemLayout (2, gui->transportPaneHeight + gui->statusPaneHeight, 2000, zoomEnabled ? gui->PlayerPaneHeight : 1);
    resized();
}

void CPKMainPane::ampEditPanelShownChanged (CPKGuiManager* gui)
{
    // The limit wins over the stored height: with the panel hidden, a stored 432 yields at most
    // 334.
    const int fxMax = gui->isAlwaysAmpEditPanelShown() ? 432 : 334;
    paneLayout.setItemLayout (0, gui->fxHeaderHeight, fxMax, gui->FxPaneHeight);
    paneLayout.setItemLayout (2, gui->transportPaneHeight + gui->statusPaneHeight, 2000, gui->PlayerPaneHeight);
    resized();
}

// Touches no member and only posts, because it may run on a worker thread. The status travels with
// the message, so a 500, which has no case here, can still be named in the dialog.
void CPKMainPane::uploadFinished (int status)
{
    int id = otherUploadFailureMessage;
    switch (status)
    {
        case 201: id = uploadedMessage; break;
        case 401: id = unauthorizedMessage; break;
        case 403: id = connectionProblemMessage; break;
        case 400: id = badRequestMessage; break;
        default: break;
    }
    postMessage (new CPKPostedMessage (id, status));
}

void CPKMainPane::handleMessage (const juce::Message& m)
{
    const int id = CPKPostedMessage::idOf (m);
    auto& dialogs = CPKDialogService::get();
    // The upload answers and the stems of their texts ("AlertDialogWindow_<stem>_Title" and "_Message").
    struct UploadBox
    {
        int id;
        juce::MessageBoxIconType icon;
        const char* stem;
    };
    static const UploadBox boxes[] = {
        { uploadedMessage, juce::MessageBoxIconType::InfoIcon, "ProgramUploadedOnPlektraNET" },
        { unauthorizedMessage, juce::MessageBoxIconType::WarningIcon, "PlektraNETUnauthorized" },
        { connectionProblemMessage, juce::MessageBoxIconType::WarningIcon, "PlektraNETConnectionProblem" },
        { badRequestMessage, juce::MessageBoxIconType::WarningIcon, "PlektraNETBadRequest" },
    };
    for (const auto& b : boxes)
    {
        if (b.id != id)
            continue;
        const juce::String stem = juce::String ("AlertDialogWindow_") + b.stem;
        // The joined strings are temporaries that last until the end of this statement, so their
        // raw pointers are valid for the lookups but must not be kept.
        dialogs.showMessage (b.icon, text ((stem + "_Title").toRawUTF8()), text ((stem + "_Message").toRawUTF8()),
                             text ("Common_Action_OK"));
        return;
    }
    switch (id)
    {
        case otherUploadFailureMessage:
        {
            // Any other answer is a failure the user must hear of, not silence.
            auto* posted = dynamic_cast<const CPKPostedMessage*> (&m);
            // The status is appended to the text, so an answer of 500 ends in "(500)".
            dialogs.showMessage (juce::MessageBoxIconType::WarningIcon,
                                 textOr ("AlertDialogWindow_PlektraNETUploadFailed_Title", "Plektra failed to upload your program."),
                                 textOr ("AlertDialogWindow_PlektraNETUploadFailed_Message", "Plektra-Online answered with an error.")
                                     + " (" + juce::String (posted != nullptr ? posted->a : 0) + ")",
                                 text ("Common_Action_OK"));
            break;
        }
        case visualFxMessage:
        {
            auto* prefs = CPKPreferences::instance();
            // Asked when the message arrives, not when it was posted. Without preferences the
            // warning is shown.
            if (prefs == nullptr || prefs->getBoolValue ("Confirmation", "Settings", "VisualFxSettingWarning", true))
            {
                if (auto& show = hooks().showVisualFxAlert)
                    show();
                else
                    CPKVisualFxSettingAlertPane::showModal();
            }
            break;
        }
        default: break;
    }
}
