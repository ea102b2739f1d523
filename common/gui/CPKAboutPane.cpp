/*
 * Fills a translucent cover pane and draws the about box with its pictures and labels. The box
 * does all its set-up in the constructor: labels first, then fonts and texts, then the skin
 * picture, whose size becomes the pane's own. Creating the box suspends the floating windows and
 * destroying it resumes them, so its lifetime brackets that state. Mouse and key input meet in one
 * function that calls the owner's callback, and that callback may delete the box.
 */
#include "common/gui/CPKAboutPane.h"

#include "common/gui/CPKGuiManager.h"
#include "common/gui/CPKWindowHelpers.h"
#include "common/library/CPKVersion.h"
#include "common/widgets/CPKFontManager.h"
#include "marlow_juce/common/CMBXResource.h"

CPKShutterPane::CPKShutterPane() : juce::Component ("ShutterPane")
{
    setSize (970, isSmallDisplay() ? 532 : 681);
}

void CPKShutterPane::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xEEFFFFFF)); }

namespace
{
void setUpLabel (juce::Label& label, float height)
{
    label.setFont (juce::Font (height));
    label.setJustificationType (juce::Justification::centredRight);
    // Neither a click nor a double click opens the label's text editor.
    label.setEditable (false, false, false);
    label.setColour (juce::Label::textColourId, juce::Colour (0xFFC2C2C2));
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
}
} // namespace

CPKAboutPane::CPKAboutPane() : juce::Component ("PKAboutPane")
{
    setUpLabel (copyrightLabel, 13.0f);
    addAndMakeVisible (copyrightLabel);
    setUpLabel (versionLabel, 17.0f);
    addAndMakeVisible (versionLabel);
    setUpLabel (buildLabel, 17.0f);
    addAndMakeVisible (buildLabel);
    // A size for the case without a picture. Setting it runs resized(), so the labels have bounds
    // even when no resource can be loaded.
    setSize (600, 400);
    // The font manager's bold 17-pixel face for the two figures.
    const auto figures = CPKFontManager::instance() != nullptr ? CPKFontManager::instance()->getFont (10)
                                                               : juce::Font ("Arial", 17.0f, juce::Font::bold);
    for (auto* l : { &versionLabel, &buildLabel })
        l->setFont (figures);
    versionLabel.setText (getVersionText (false), juce::dontSendNotification);
    buildLabel.setText (getBuildText(), juce::dontSendNotification);
    copyrightLabel.setText (juce::String (juce::CharPointer_UTF8 ("Copyright \xc2\xa9 2008-2009 ALDOR Corporation. All rights reserved.")),
                            juce::dontSendNotification);
    if (auto* resources = CMBXResource::instance())
    {
        backgroundImage = resources->loadImage ("PaneBack_About", "png");
        logoImage = resources->loadImage ("Logo_Zplane", "png");
    }
    // A size different from the one set above runs resized() again, which centres the version and
    // build lines in the picture's width.
    if (backgroundImage.isValid())
        setSize (backgroundImage.getWidth(), backgroundImage.getHeight());
    setOpaque (true);
    // The shadower is a member, so it is destroyed before the Component base that it follows.
    shadower = std::make_unique<juce::DropShadower> (juce::DropShadow (juce::Colours::black, 10, { 1, 5 }));
    shadower->setOwner (this);
    // A click on a child label goes to the label, not to the pane; listening to these two brings
    // their clicks to mouseDown() here. The destructor takes the listener off again.
    versionLabel.addMouseListener (this, false);
    copyrightLabel.addMouseListener (this, false);
    setWantsKeyboardFocus (true);
    // The box lies on the main pane, inside the main window, and the floating windows stand above
    // that window: they leave while it is open, as they do for the other modal panes.
    if (auto* gui = CPKGuiManager::instance())
        gui->suspendFloatingWindows();
}

CPKAboutPane::~CPKAboutPane()
{
    versionLabel.removeMouseListener (this);
    copyrightLabel.removeMouseListener (this);
    // At shutdown the manager may be gone before the box.
    if (auto* gui = CPKGuiManager::instance())
        gui->resumeFloatingWindows();
}

void CPKAboutPane::askToClose()
{
    if (closeRequested)
        closeRequested(); // may delete this pane
}

void CPKAboutPane::mouseDown (const juce::MouseEvent&) { askToClose(); }

bool CPKAboutPane::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::returnKey || code == juce::KeyPress::escapeKey || code == juce::KeyPress::spaceKey)
        askToClose();
    // The result is a constant because the pane may already be deleted here: no member may be read
    // after askToClose().
    return false;
}

void CPKAboutPane::paint (juce::Graphics& g)
{
    // The pane is declared opaque, so it has to cover its whole area itself. This fill does so
    // even where the picture has transparent pixels.
    g.fillAll (juce::Colour (0xFFC8C8C8));
    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, getLocalBounds().toFloat());
    else
    {
        // Without the skin picture: the program's name where the picture shows it.
        g.setColour (juce::Colour (0xff2b2e33));
        // One pixel on each side is left out, so the grey fill shows as a thin frame.
        g.fillRect (getLocalBounds().reduced (1));
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (40.0f, juce::Font::bold));
        g.drawText ("Plektra", 0, 120, getWidth(), 60, juce::Justification::centred);
    }
    if (logoImage.isValid())
        g.drawImageAt (logoImage, 20, getHeight() - 26);
}

void CPKAboutPane::resized()
{
    copyrightLabel.setBounds (17, 415, 568, 24);
    // The box of 420 pixels is centred by starting 210 left of the middle: a pane 600 wide gives x
    // = 300 - 210 = 90, ending at 510.
    versionLabel.setBounds (getWidth() / 2 - 210, 224, 420, 24);
    buildLabel.setBounds (getWidth() / 2 - 210, 246, 420, 24);
}
