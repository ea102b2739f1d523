#include "common/panes/side/CPKSidePane.h"

#include "common/gui/CPKAboutPane.h"
#include "common/gui/CPKGuiManager.h"
#include "common/gui/CPKWindowHelpers.h"
#include "common/panes/side/CPKMetronomePane.h"
#include "common/panes/side/CPKMixerPane.h"
#include "common/panes/side/CPKPickupSelectorPane.h"
#include "common/panes/side/CPKSideHelpers.h"
#include "common/panes/side/CPKTubePane.h"
#include "common/widgets/CPKModalBasePane.h"
#include "common/widgets/CPKTextButton.h"

namespace
{
constexpr int fullLayoutHeight = 675;

// The library's plain look and feel, minus the lozenge it would draw around the transparent logo
// button on mouse-over: the logo under it is the side pane's own picture.
struct LogoLookAndFeel : juce::LookAndFeel_V2
{
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
};
} // namespace

CPKSidePane::CPKSidePane (int paneHeight) : juce::Component ("PKSidePane"), guiManager (CPKGuiManager::instance())
{
    logoLookAndFeel = std::make_unique<LogoLookAndFeel>();
    logoImage = CPKSide::image (0, "Logo_Aldor");

    tubePane = std::make_unique<CPKTubePane>();
    addAndMakeVisible (*tubePane);
    pickupSelectorPane = std::make_unique<CPKPickupSelectorPane>();
    addAndMakeVisible (*pickupSelectorPane);
    metronomePane = std::make_unique<CPKMetronomePane>();
    addAndMakeVisible (*metronomePane);
    mixerPane = std::make_unique<CPKMixerPane>();
    addAndMakeVisible (*mixerPane);

    logoButton = std::make_unique<CPKTextButton> ("ButtonAldor", juce::String());
    addAndMakeVisible (*logoButton);
    logoButton->setButtonText ({});
    logoButton->setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000u));
    logoButton->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00000000u));
    logoButton->setLookAndFeel (logoLookAndFeel.get());
    logoButton->setWantsKeyboardFocus (false);
    logoButton->setMouseClickGrabsKeyboardFocus (false);
    logoButton->setHintText (CPKSide::text ("Hint_ShowAbout"));
    logoButton->addListener (this);

    auto makeSwitch = [this] (std::unique_ptr<CPKTextButton>& button, const char* name, const char* text, const char* tip, int edges) {
        button = std::make_unique<CPKTextButton> (name, juce::String());
        addAndMakeVisible (*button);
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFFBBBBBBu));
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFF444444u));
        button->setTextColour (0xFF222222u);
        button->setFont (CPKSide::font (3));
        button->setButtonText (text);
        button->setConnectedEdges (edges);
        button->juce::SettableTooltipClient::setTooltip (CPKSide::text (tip));
        const int offset = guiManager != nullptr ? guiManager->adjustTextOffset (-1) : -1;
        button->setTextOffset (0, offset + 1);
        button->repaint();
        button->addListener (this);
    };
    makeSwitch (pickupButton, "PickupButton", "Pickup", "Hint_ShowPickupSelectorButton", juce::Button::ConnectedOnRight);
    makeSwitch (metronomeButton, "MetronomeButton", "Metronome", "Hint_ShowMetronomeButton", juce::Button::ConnectedOnLeft);

    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setSize (142, paneHeight);
}

CPKSidePane::~CPKSidePane()
{
    // An open about box lies on the main pane, not here: it must not outlive its opener.
    closeAboutPane();
    cancelPendingUpdate();
    if (watchedWindow != nullptr)
        watchedWindow->removeComponentListener (this);
    tubePane.reset();
    pickupSelectorPane.reset();
    metronomePane.reset();
    mixerPane.reset();
    logoButton.reset();
    pickupButton.reset();
    metronomeButton.reset();
    logoLookAndFeel.reset();
}

bool CPKSidePane::isCompact() const { return compactLayout ? compactLayout() : isCompactSidePaneLayout(); }

juce::Component* CPKSidePane::getAboutCover() const noexcept { return aboutCover.get(); }

void CPKSidePane::resized()
{
    const int h = getHeight();
    const bool compact = isCompact();
    laidOutCompact = compact;
    const int viewed = guiManager != nullptr ? guiManager->getViewedComponentOnSide() : 0;
    tubePane->setBounds (14, 71, 121, 87);
    pickupSelectorPane->setBounds (12, 167, 127, 90);
    metronomePane->setBounds (12, 274, 127, 150);
    mixerPane->setBounds (1, h - 255, 144, 260);
    logoButton->setBounds (9, 11, 128, 48);
    pickupButton->setBounds (11, 75, 64, 24);
    metronomeButton->setBounds (74, 75, 64, 24);

    if (h < fullLayoutHeight)
    {
        pickupSelectorPane->setTopLeftPosition (12, compact ? 103 : 75);
        metronomePane->setTopLeftPosition (12, compact ? 105 : 182);
    }
    if (compact)
    {
        auto mark = [] (CPKTextButton& b, bool shown) {
            const juce::uint32 colour = shown ? 0xFF00A0FFu : 0xFFFFFFFFu;
            b.setTextColour (colour);
            b.setColour (juce::TextButton::textColourOffId, juce::Colour (colour));
            b.setColour (juce::TextButton::textColourOnId, juce::Colour (colour));
            b.pictureRow = shown ? 1 : 0;
            b.setToggleState (shown, juce::dontSendNotification);
            b.repaint();
        };
        mark (*pickupButton, viewed == 0);
        mark (*metronomeButton, viewed != 0);
    }
    // The pickup selector and the metronome share their place in a low window or on a small display.
    const bool oneAtATime = compact || isSmallDisplay();
    setShown (*tubePane, h >= fullLayoutHeight);
    setShown (*pickupSelectorPane, ! oneAtATime || viewed == 0);
    setShown (*metronomePane, ! oneAtATime || viewed != 0);
    setShown (*pickupButton, compact);
    setShown (*metronomeButton, compact);
}

void CPKSidePane::setShown (juce::Component& part, bool shown)
{
    // A part that goes while it has the keyboard focus hands it to its neighbour, and the toolkit
    // brings the main window's native window the input focus along with it. While another of the
    // program's windows has that focus (the search field's own window, typed into as soon as the
    // window is up) the focus is only let go: taken back, it would send the user's next keys to a
    // knob. The main window gives its default control the focus when it is next activated.
    if (! shown && part.isVisible() && part.hasKeyboardFocus (true))
        if (auto* peer = getPeer(); peer == nullptr || ! peer->isFocused())
            part.giveAwayKeyboardFocus();
    part.setVisible (shown);
}

void CPKSidePane::parentHierarchyChanged()
{
    auto* window = getTopLevelComponent();
    if (window == this)
        window = nullptr;
    if (window == watchedWindow)
        return;
    if (watchedWindow != nullptr)
        watchedWindow->removeComponentListener (this);
    watchedWindow = window;
    if (watchedWindow != nullptr)
        watchedWindow->addComponentListener (this);
}

void CPKSidePane::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    // The layout follows the main window's height, not the column's own (which a new window height
    // leaves as it is). Laid out as the window gets its size, before it first shows, the start
    // gives the focus to a control that stays: the switch buttons of the low layout would hand it
    // on once hidden, after the window is up and the user may have begun typing elsewhere.
    if (wasResized && isCompact() != laidOutCompact)
        resized();
}

void CPKSidePane::componentBeingDeleted (juce::Component& window)
{
    if (&window == watchedWindow)
        watchedWindow = nullptr;
}

void CPKSidePane::paint (juce::Graphics& g)
{
    if (logoImage != nullptr)
    {
        g.setOpacity (1.0f);
        g.drawImage (*logoImage, 5, 11, 138, 53, 0, 0, logoImage->getWidth(), logoImage->getHeight());
    }
    const bool compact = isCompact();
    // The column is laid out before the main window has its size: a window that turns out higher
    // or lower than at the last layout gets the other layout.
    if (compact != laidOutCompact)
        triggerAsyncUpdate();
    if (compact)
        return;
    const int base = getHeight() >= fullLayoutHeight ? 163 : 71;
    g.setColour (juce::Colour (0x7F000000u));
    g.fillRect (11, base + 99, 126, 1);
    g.setColour (juce::Colour (0xBF000000u));
    g.fillRect (11, base + 100, 126, 1);
    g.setColour (juce::Colour (0xD6000000u));
    g.fillRect (11, base + 101, 126, 1);
}

void CPKSidePane::handleAsyncUpdate()
{
    resized();
    repaint();
}

void CPKSidePane::buttonClicked (juce::Button* button)
{
    if (button == logoButton.get())
        showAboutPane();
    else if (button == pickupButton.get() || button == metronomeButton.get())
    {
        if (guiManager != nullptr)
            guiManager->setViewedComponentOnSide (button == pickupButton.get() ? 0 : 1);
        resized();
        repaint();
    }
}

void CPKSidePane::showAboutPane()
{
    if (aboutPane != nullptr)
        return;
    auto* about = new CPKAboutPane();
    // The box asks from inside its own key or mouse handler; it is deleted after that returns.
    about->closeRequested = [safe = SafePointer<CPKSidePane> (this)] {
        juce::MessageManager::callAsync ([safe] {
            if (safe != nullptr)
                safe->closeAboutPane();
        });
    };
    aboutCover.reset (CPKModalBasePane::showOverMainPane (about, getParentComponent()));
    aboutPane = about;
    about->grabKeyboardFocus();
}

void CPKSidePane::closeAboutPane()
{
    if (aboutPane != nullptr)
    {
        delete aboutPane;
        aboutPane = nullptr;
    }
    aboutCover.reset();
}

CPKSideBlankPane::CPKSideBlankPane()
{
    setName ("PKSideBlankPane");
    setSize (10, 680);
}
