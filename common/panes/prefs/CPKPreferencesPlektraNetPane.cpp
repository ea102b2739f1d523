/*
 * Shows whether an account is logged in, with a login button and a registration link. The
 * validator holds the account state and the page mirrors it: updateFromAccount switches the
 * labels, and paint() adds the tick. A validator change, or a login that returns 0, posts a
 * message whose handler refreshes the page on the message thread. The first state comes from the
 * layout that the constructor's setSize sets off.
 */
#include "common/panes/prefs/CPKPreferencesPlektraNetPane.h"

#include "common/gui/CPKPostedMessage.h"
#include "common/panes/prefs/CPKLoginPane.h"
#include "common/panes/prefs/CPKPrefsHelpers.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKTextButton.h"

namespace
{
// The two small pictures the page draws itself: a green disc with a white tick, and the light field
// behind the account row.
juce::Image drawCheckMark()
{
    // Cleared to transparent, so the frame shows through at the corners around the disc.
    juce::Image image (juce::Image::ARGB, 21, 21, true);
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xFF2EA043u));
    g.fillEllipse (0.5f, 0.5f, 20.0f, 20.0f);
    juce::Path tick;
    tick.startNewSubPath (5.5f, 11.0f);
    tick.lineTo (9.0f, 14.5f);
    tick.lineTo (15.5f, 6.5f);
    g.setColour (juce::Colours::white);
    g.strokePath (tick, juce::PathStrokeType (2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    return image;
}

juce::Image drawFrame()
{
    // The size equals the area paint() draws it into, so the picture is not scaled; change both
    // together.
    juce::Image image (juce::Image::ARGB, 378, 59, true);
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xFFE6E6E6u));
    g.fillRoundedRectangle (0.5f, 0.5f, 377.0f, 58.0f, 5.0f);
    // A dark band along the top: the logo and the white heading stand on it, the dark hint below
    // on the light body.
    juce::Path band;
    band.addRoundedRectangle (0.5f, 0.5f, 377.0f, 22.0f, 5.0f, 5.0f, true, true, false, false);
    g.setColour (juce::Colour (0xFF2A2A2Cu));
    g.fillPath (band);
    // The outline is drawn last so that the band does not cover it.
    g.setColour (juce::Colour (0xFFB0B0B0u));
    g.drawRoundedRectangle (0.5f, 0.5f, 377.0f, 58.0f, 5.0f, 1.0f);
    return image;
}
} // namespace

CPKPreferencesPlektraNetPane::CPKPreferencesPlektraNetPane()
    : juce::Component ("PKPreferencesPlektraNetPane"), validator (CPKAccountValidator::instance())
{
    // The login pane's source, if set, takes precedence over the shared instance. It has to be
    // settled before addListener below, so that the listener is added to and later removed from
    // the same object. The result may be null.
    if (CPKLoginPane::validatorSource)
        validator = CPKLoginPane::validatorSource();
    checkMark = drawCheckMark();
    // The colour is ARGB, so 0xB8222222 is a dark grey at an opacity of 184 out of 255.
    auto label = [this] (std::unique_ptr<CPKLabel>& m, const char* name, int fontKind, juce::Justification j, juce::uint32 colour) {
        m = std::make_unique<CPKLabel> (name);
        m->setComponentID (name);
        addAndMakeVisible (*m);
        CPKPrefs::styleLabel (*m, fontKind, j, juce::Colour (colour));
    };
    label (clickLogIn, "LabelClickLogIn", 30, juce::Justification::centred, 0xB8222222u);
    login = std::make_unique<CPKTextButton> ("ButtonLogin", juce::String());
    login->setComponentID ("ButtonLogin");
    addAndMakeVisible (*login);
    login->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFFE2E2E2u));
    login->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    login->addListener (this);
    registration = std::make_unique<CPKPrefs::Link> ("Create your own account", "URL_PlektraOnline_UserRegistrationPage");
    addAndMakeVisible (*registration);
    label (userName, "LabelYourUserName", 30, juce::Justification::centredLeft, 0xD8222222u);
    label (heading, "LabelPlektraAccount", 31, juce::Justification::centredLeft, 0xFFFFFFFFu);
    label (dontHave, "LabelDontHaveAccount", 29, juce::Justification::centredLeft, 0xFFFFFFFFu);
    label (userNameCaption, "LabelUserName", 30, juce::Justification::centredRight, 0xD8222222u);
    frame = drawFrame();
    logo = CPKPrefs::image ("Logo_Plektra");

    using CPKPrefs::text;
    login->setFont (CPKPrefs::font (29));
    login->setButtonText (text ("Common_Action_Login"));
    login->setTextOffset (0, 1);
    registration->setFont (CPKPrefs::font (29), false, juce::Justification::centredLeft);
    registration->setButtonText (text ("Common_Action_UserRegistration"));
    clickLogIn->setText (text ("Preferences_PlektraNET_ClickLoginButtonIfYouHaveAccount"), false);
    heading->setText (text ("Preferences_PlektraNET_Account"), false);
    dontHave->setText (text ("Preferences_PlektraNET_DontHavePlektraAccount"), false);
    userNameCaption->setText (text ("Preferences_PlektraNET_UserName") + " : ", false);
    userName->setText ({}, false);
    // This runs resized() at once, which positions the controls and reads the account, so they
    // must all exist by now.
    setSize (610, 250);
    if (validator != nullptr)
        validator->addListener (this);
}

CPKPreferencesPlektraNetPane::~CPKPreferencesPlektraNetPane()
{
    if (validator != nullptr)
        validator->removeListener (this);
}

bool CPKPreferencesPlektraNetPane::isLoggedIn() const
{
    // A valid account with an empty name counts as logged out, since there would be no name to
    // show.
    return validator != nullptr && validator->isValid() && validator->getUserName().isNotEmpty();
}

// Tells what the page displays, which can lag behind isLoggedIn() until a posted refresh is
// handled.
bool CPKPreferencesPlektraNetPane::showsLoggedIn() const { return userName->isVisible(); }
juce::String CPKPreferencesPlektraNetPane::getShownUserName() const { return userName->getText(); }

// The hint and the user name share one row, so just one of them is visible at a time. The
// validator is read here only when logged in, which implies that it is not null.
void CPKPreferencesPlektraNetPane::updateFromAccount()
{
    const bool in = isLoggedIn();
    userNameCaption->setVisible (in);
    userName->setVisible (in);
    clickLogIn->setVisible (! in);
    userName->setText (in ? validator->getUserName() : juce::String(), false);
}

void CPKPreferencesPlektraNetPane::resized()
{
    clickLogIn->setBounds (32, 55, 368, 24);
    login->setBounds (414, 52, 112, 28);
    registration->setBounds (56, 140, 224, 28);
    userName->setBounds (136, 55, 216, 24);
    heading->setBounds (201, 21, 128, 24);
    dontHave->setBounds (24, 116, 376, 24);
    userNameCaption->setBounds (32, 55, 104, 24);
    updateFromAccount();
}

void CPKPreferencesPlektraNetPane::paint (juce::Graphics& g)
{
    g.drawImage (frame, 24, 23, 378, 59, 0, 0, frame.getWidth(), frame.getHeight());
    if (logo.isValid())
        g.drawImage (logo, 26, 21, 179, 25, 0, 0, logo.getWidth(), logo.getHeight());
    CPKPrefs::paintSeparator (g, getWidth(), 0.9, 100);
    // This asks the validator and not the labels, so a refresh has to repaint as well as update
    // the labels.
    if (isLoggedIn())
        g.drawImageAt (checkMark, 373, 55);
}

// JUCE takes ownership of the message and delivers it later on the message thread.
void CPKPreferencesPlektraNetPane::postRefresh() { postMessage (new CPKPostedMessage (accountRefreshMessageId, 0, 0, this)); }

void CPKPreferencesPlektraNetPane::accountValidationChanged (CAccountValidator*) { postRefresh(); }

void CPKPreferencesPlektraNetPane::handleMessage (const juce::Message& message)
{
    if (CPKPostedMessage::idOf (message) == accountRefreshMessageId)
    {
        // repaint() just marks the area; drawing happens after this handler returns, with the
        // labels already updated.
        repaint();
        updateFromAccount();
    }
}

void CPKPreferencesPlektraNetPane::buttonClicked (juce::Button* button)
{
    if (button != login.get())
        return;
    // runLoginWindow, when set, replaces showLoginWindow. A result other than 0 leaves the page as
    // it is.
    const int result = runLoginWindow ? runLoginWindow ({}) : showLoginWindow ({});
    if (result == 0)
        postRefresh();
}
