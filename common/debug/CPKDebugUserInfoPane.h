#pragma once

#include "common/debug/CPKDebugStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The developer window's account editor: puts a user name and password into the stored online
// account directly, without a login check. It goes through the account validator, whose lock also
// serialises the request threads that read the account.
class CPKDebugUserInfoPane : public juce::Component, public juce::TextEditor::Listener, public juce::Button::Listener
{
public:
    CPKDebugUserInfoPane();
    ~CPKDebugUserInfoPane() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void buttonClicked (juce::Button* button) override;

    juce::TextEditor* getUserNameEditor() const noexcept { return userNameEditor.get(); }
    juce::Label* getUserNameLabel() const noexcept { return userNameLabel.get(); }
    juce::Label* getPasswordLabel() const noexcept { return passwordLabel.get(); }
    juce::TextEditor* getPasswordEditor() const noexcept { return passwordEditor.get(); }
    juce::TextButton* getApplyButton() const noexcept { return applyButton.get(); }

private:
    CPKDebugLookScope lookScope { *this };
    void apply();

    std::unique_ptr<juce::TextEditor> userNameEditor;
    std::unique_ptr<juce::Label> userNameLabel;
    std::unique_ptr<juce::Label> passwordLabel;
    std::unique_ptr<juce::TextEditor> passwordEditor;
    std::unique_ptr<juce::TextButton> applyButton;
    // The digest the password field was filled with: while the field still holds it, the password
    // was not edited and the stored digest stays (hashing it would lose the account).
    juce::String storedDigest;
};
