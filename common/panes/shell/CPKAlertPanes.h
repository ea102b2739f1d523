#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The small modal panes of the shell: the visual-effects warning, the list-item deletion question,
// the import duplicate warning, and the one-line search entry over the transport pane.

// Return on a check box or a link is the alert's own answer, as everywhere else in it: the buttons
// would take it as a click of their own (the box would tick or untick itself and the alert stay).
// Given to those children as a key listener, it hands their keys to the pane first.
struct CPKPaneKeysFirst : juce::KeyListener
{
    explicit CPKPaneKeysFirst (juce::Component& p) : pane (p) {}
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override { return pane.keyPressed (key); }
    juce::Component& pane;
};

// Tells the user how to pick the desktop's "best performance" visual effects; its check box stops
// the warning (Confirmation/Settings/VisualFxSettingWarning, 0 means do not ask).
class CPKVisualFxSettingAlertPane : public juce::Component, public juce::Button::Listener
{
public:
    CPKVisualFxSettingAlertPane();
    ~CPKVisualFxSettingAlertPane() override;

    // Shown over the main window, which must exist; returns when the user closed it.
    static void showModal();

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void buttonClicked (juce::Button* b) override;

    juce::ToggleButton& getDontAskToggle() noexcept { return dontAsk; }
    juce::TextButton& getOkButton() noexcept { return ok; }

private:
    void loadImagesAndTexts();
    void fitToMessage();
    // The lowest bottom edge among the visible children (at least 1).
    int contentBottom() const;

    juce::Image background, warningIcon;
    juce::Label message { "LabelMessage" };
    juce::TextButton ok { "ButtonOK" };
    juce::ToggleButton dontAsk { "ToggleDontAsk" };
    juce::Label title { "LabelTitle" };
    juce::HyperlinkButton link;
    CPKPaneKeysFirst returnMeansOk { *this };
};

// "Are you sure you want to remove the selected items from the library?": 1 remove, 0 cancel.
class CPKListItemDeletionAlertPane : public juce::Component, public juce::Button::Listener
{
public:
    CPKListItemDeletionAlertPane();
    ~CPKListItemDeletionAlertPane() override;
    static int showModal (bool& dontAskAgain);

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void buttonClicked (juce::Button* b) override;

    juce::TextButton remove { "ButtonRemove" }, cancel { "ButtonCancel" };
    juce::ToggleButton dontAsk { "ToggleDontAsk" };
    juce::Label title { "LabelTitle" }, message { "LabelMessage" };

private:
    CPKPaneKeysFirst paneKeysFirst { *this };
};

// A finished layout without behaviour: import as new, skip or replace a file that seems to be in
// the library already.
class CPKImportDuplicateWarningPane : public juce::Component, public juce::Button::Listener
{
public:
    CPKImportDuplicateWarningPane();
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button*) override {}

    juce::Label messageLabel { "new label" };
    juce::TextButton importAsNewButton { "new button" }, skipButton { "new button" }, replaceButton { "new button" };
    juce::ToggleButton sameAnswerToggle { "new toggle button" };
    juce::Label fileLabel { "new label" };
};

class CPKPlayerTransportPane;

// A one-line entry that passes every change on as the transport pane's search text and commits it
// on Return or when it loses the focus, then hides itself (its creator owns it).
class CPKTemporaryTextEditor : public juce::Component, public juce::TextEditor::Listener
{
public:
    explicit CPKTemporaryTextEditor (CPKPlayerTransportPane* transportPane);
    ~CPKTemporaryTextEditor() override;

    void commitAndHide();
    juce::TextEditor& getEntry() noexcept { return entry; }

    void paint (juce::Graphics&) override {}
    void focusGained (FocusChangeType) override { entry.grabKeyboardFocus(); }
    void focusLost (FocusChangeType) override { commitAndHide(); }
    void resized() override { entry.setBounds (getLocalBounds()); }
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override { commitAndHide(); }
    void textEditorEscapeKeyPressed (juce::TextEditor&) override {}
    void textEditorFocusLost (juce::TextEditor&) override { commitAndHide(); }

private:
    CPKPlayerTransportPane* owner;
    juce::TextEditor entry { "TextEditor" };
};
