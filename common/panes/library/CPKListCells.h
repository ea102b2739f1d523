#pragma once

#include "common/gui/CPKGuiManager.h"
#include "common/widgets/CPKOSTextEditor.h"
#include "common/widgets/CPKTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class CPKLibData;

// The text of a list cell. A single click on the text of the one selected row opens the editor after
// half a second, so that the first click only selects and a double click still picks the row; every
// other mouse event goes on to the table row.
class CPKListItemLabel : public CPKOSTextEditor, private juce::Timer
{
public:
    static constexpr int editDelayMs = 500;

    explicit CPKListItemLabel (const juce::String& text = {});
    ~CPKListItemLabel() override;

    bool isOwnRowSelected() const;
    bool isEditing() const noexcept { return editing; }
    bool isClickArmed() const noexcept { return clickArmed; }
    // A click on the selected row's name waits to open the editor.
    bool isEditPending() const { return isTimerRunning(); }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;
    void textEditorReturnKeyPressed (juce::TextEditor& e) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& e) override;
    void hideInPlaceEditor (bool discard) override;

    // Opens the editor as the delay's end does (tests skip the wait).
    void timerCallback() override;

    int row = -1;
    int columnId = -1;
    bool editOnClick = false;
    bool drawSeparator = true;

private:
    juce::TableListBox* findTable() const;
    void forwardToParent (const juce::MouseEvent& e, void (juce::Component::*handler) (const juce::MouseEvent&));
    void endEditingLook();

    bool clickArmed = false;
    int clickX = 0, clickY = 0;
    bool dragged = false;
    bool editing = false;
    // Presses seen, so that the end of the edit's wait knows of one that came meanwhile.
    int presses = 0;
};

// A text cell of the list views: one label showing one attribute of the row's item; an edit is
// written back into the item's element (its master's for a reference).
class CPKListCellName : public juce::Component, public juce::Label::Listener
{
public:
    CPKListCellName();
    ~CPKListCellName() override;

    virtual void setSelected (bool selected, bool repaintNow);
    virtual void setItem (CPKLibData* item);
    virtual void setAttributeName (const juce::String& name) { attributeName = name; }

    CPKListItemLabel& getLabel() noexcept { return *label; }
    CPKLibData* getItem() const noexcept { return item; }
    const juce::String& getAttributeName() const noexcept { return attributeName; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void labelTextChanged (juce::Label* label) override;

protected:
    std::unique_ptr<CPKListItemLabel> label;
    CPKLibData* item = nullptr;
    juce::String attributeName;
};

// The text cell of the folder and library views; in the "Name" column it shows two picture buttons
// at its right end: programs for this song on the online service, and guitar tabs on the web.
class CPKLocalListCellName : public CPKListCellName, public juce::Button::Listener
{
public:
    explicit CPKLocalListCellName (int row);
    ~CPKLocalListCellName() override;

    void setButtonsVisible (bool visible, bool repaintNow);
    void updateButtonHints();
    void setSelected (bool selected, bool repaintNow) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    CPKTextButton* getButton (int index) const { return buttons[(size_t) index].get(); }

    // Where the tab search goes; the default opens the user's browser.
    static std::function<bool (const juce::String& url)>& tabSearchOpener();

private:
    std::vector<std::unique_ptr<CPKTextButton>> buttons;
    std::unique_ptr<juce::LookAndFeel> buttonLookAndFeel;
    int creationRow;
};

// A message that carries one item ID.
class CPKUuidMessage : public juce::Message
{
public:
    CPKUuidMessage (int code, const juce::Uuid& idIn) : intParameter1 (code), id (idIn) {}
    juce::Uuid getUuid() const { return id; }
    const int intParameter1;

private:
    juce::Uuid id;
};

class CPKMainListButton;

class CPKMainListButtonListener
{
public:
    virtual ~CPKMainListButtonListener() = default;
    virtual void listButtonClicked (CPKMainListButton* button, int row, int columnId, double time, int reserved) = 0;
};

// A cell holding one text button that reports clicks with its row and column.
class CPKMainListButton : public juce::Component, public juce::Button::Listener
{
public:
    CPKMainListButton();
    ~CPKMainListButton() override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* b) override;

    CPKMainListButtonListener* listener = nullptr;
    std::unique_ptr<CPKTextButton> button;
    int row = 0;
    int columnId = 0;

private:
    std::unique_ptr<juce::LookAndFeel> buttonLookAndFeel;
};

// "SET TO SONG": sends the player's position, kept within the song.
class CPKSetToSongButton : public CPKMainListButton
{
public:
    CPKSetToSongButton();
    void buttonClicked (juce::Button* b) override;
    // The time a click sends for a position and song length.
    static double clampedTime (double position, double length);
};

// The pictures of the status cells, 15 by 30 each (the lower half for a selected row of a focused
// view), loaded by the first cell and shared by all until the program ends.
class CPKSongStatusComponentImages : public juce::DeletedAtShutdown
{
public:
    CPKSongStatusComponentImages();
    ~CPKSongStatusComponentImages() override;

    juce::Image missing, speaker[3], effectUsed, sieveUsed;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (CPKSongStatusComponentImages)
};

// The status column: the row number and a picture for the current song (animated while playing),
// the current guitar and Sieve programs, and items whose file is missing.
class CPKSongStatusComponent : public juce::Component, public CPKGuiManagerListener, public juce::MessageListener
{
public:
    static constexpr int repaintMessage = 0x01233211;

    explicit CPKSongStatusComponent (juce::Component* owner);
    ~CPKSongStatusComponent() override;

    void paint (juce::Graphics& g) override;
    void guiTick (CPKGuiManager*) override;
    void handleMessage (const juce::Message& message) override;

    juce::Component* owner;
    int status = 0;
    int number = 0;
    int animationCounter = 0;
    int animationFrame = 0;
    bool rowSelected = false;
};
