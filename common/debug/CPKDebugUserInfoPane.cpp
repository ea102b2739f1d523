#include "common/debug/CPKDebugUserInfoPane.h"

#include "common/debug/CPKDebugStyle.h"
#include "common/online/CPKAccountRecord.h"
#include "common/online/CPKAccountValidator.h"

using namespace CPKDebugStyle;

CPKDebugUserInfoPane::CPKDebugUserInfoPane() : juce::Component ("DebugUserInfoPane")
{
    dressTextEditor (adopt (*this, userNameEditor, std::make_unique<juce::TextEditor> ("TextEditorUserName")));
    adopt (*this, userNameLabel, makeLabel ("LabelUserName", "User name", 15.0f));
    adopt (*this, passwordLabel, makeLabel ("LabelPassword", "Password", 15.0f));
    dressTextEditor (adopt (*this, passwordEditor, std::make_unique<juce::TextEditor> ("TextEditorPassword")));
    auto& applyNow = adopt (*this, applyButton, std::make_unique<juce::TextButton> ("TextButtonApply", juce::String()));
    applyNow.setButtonText ("apply");
    applyNow.addListener (this);
    userNameEditor->addListener (this);
    passwordEditor->addListener (this);
    applyNow.setEnabled (false);
    passwordEditor->setPasswordCharacter ((juce::juce_wchar) '*');

    if (auto* account = CPKAccountValidator::instance())
    {
        storedDigest = account->getStoredPassword();
        userNameEditor->setText (account->getUserName(), true);
        passwordEditor->setText (storedDigest, true);
    }
    setSize (600, 400);
}

CPKDebugUserInfoPane::~CPKDebugUserInfoPane()
{
    userNameEditor.reset();
    userNameLabel.reset();
    passwordLabel.reset();
    passwordEditor.reset();
    applyButton.reset();
}

void CPKDebugUserInfoPane::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void CPKDebugUserInfoPane::resized()
{
    userNameEditor->setBounds (96, 32, 150, 24);
    userNameLabel->setBounds (8, 32, 80, 24);
    passwordLabel->setBounds (8, 64, 80, 24);
    passwordEditor->setBounds (96, 64, 150, 24);
    applyButton->setBounds (184, 96, 56, 24);
}

void CPKDebugUserInfoPane::textEditorTextChanged (juce::TextEditor&)
{
    applyButton->setEnabled (userNameEditor->getText().isNotEmpty() && passwordEditor->getText().isNotEmpty());
}

void CPKDebugUserInfoPane::buttonClicked (juce::Button* button)
{
    if (button == applyButton.get())
        apply();
}

void CPKDebugUserInfoPane::apply()
{
    auto* account = CPKAccountValidator::instance();
    if (account == nullptr)
        return;
    const auto password = passwordEditor->getText();
    const bool edited = storedDigest.isEmpty() || password != storedDigest;
    const auto digest = edited ? CPKAccountRecord::digestOfPassword (password) : storedDigest;
    // No preferences document, or a digest that cannot be protected: nothing changed, apply stays.
    if (! account->storeAccountRecord (userNameEditor->getText(), digest))
        return;
    storedDigest = digest;
    applyButton->setEnabled (false);
}
