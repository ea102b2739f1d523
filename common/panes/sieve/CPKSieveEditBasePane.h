#pragma once

#include "common/engine/CPKEffectListener.h"
#include "common/gui/CPKGuiManager.h"
#include "common/gui/CPKWindowHelpers.h"
#include "common/gui/CPKWindowPlacement.h"
#include "common/library/CPKLibraryListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class CMBXResource;
class CPKEffectManager;
class CPKLibraryManager;
class CPKLibData;
class CPKSieveProgramSelector;
class CPKTextButton;

// The frame both pages of the Sieve edit window share: the Sieve on/off button, the Reduce/Extract
// switch, the program selector with previous and next, Save, Save As, the easy/expert switch, close,
// the background, dragging the window by its background and the keyboard shortcuts. The pages add
// their controls in the middle and refresh them in their own updateControls.
//
// Threads: message thread; engine notices from other threads only post the frame message.
class CPKSieveEditBasePane : public juce::Component,
                             public juce::MessageListener,
                             public juce::ApplicationCommandTarget,
                             public juce::Button::Listener,
                             public CPKGuiManagerListener,
                             public CPKEffectListener,
                             public CPKLibraryListener
{
public:
    static constexpr int refreshMessage = 0x1233210;
    // Save follows a parameter change alone, without refreshing the page.
    static constexpr int saveStateMessage = 0x1233211;
    static constexpr int paneWidth = 512, paneHeight = 300;

    CPKSieveEditBasePane();
    ~CPKSieveEditBasePane() override;

    virtual void updateControls();
    virtual void reduceButtonClicked (juce::Button*);
    virtual void extractButtonClicked (juce::Button*);

    void setModeButtonText (const juce::String& text);
    void setModeButtonHint (const juce::String& key);
    void updateModeButtons();
    void updateSaveButtons();
    void togglePower (bool fromButton);
    void saveProgram();
    void saveProgramAs();

    // The item-information dialog that saves a program as a new one (mode 1); the default adds a
    // copy of the program under a new ID to the library it came from (or the master Sieve library)
    // and applies it.
    static std::function<void (juce::Component* parent, CPKLibData* program, int flag, int mode)>& itemInfoDialog();

    // juce::Component
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void handleMessage (const juce::Message&) override;
    // juce::ApplicationCommandTarget
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>&) override;
    void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override;
    bool perform (const InvocationInfo&) override;
    // juce::Button::Listener
    void buttonClicked (juce::Button*) override;
    // CPKEffectListener
    void sieveProgramChanged (CPKEffectManager*) override;
    void parameterChanged (CPKEffectManager*, int kind, int paramIndex, int module, double value, double normalised) override;
    void sieveEnabled (CPKEffectManager*) override;
    void sieveBypassed (CPKEffectManager*) override;

    // The children, for the pages and the tests.
    CPKSieveProgramSelector* getProgramSelector() const noexcept { return programSelector.get(); }
    CPKTextButton* getPowerButton() const noexcept { return powerButton.get(); }
    CPKTextButton* getReduceButton() const noexcept { return reduceButton.get(); }
    CPKTextButton* getExtractButton() const noexcept { return extractButton.get(); }
    CPKTextButton* getModeButton() const noexcept { return easyOrExpertButton.get(); }
    CPKTextButton* getCloseButton() const noexcept { return closeButton.get(); }
    CPKTextButton* getSaveButton() const noexcept { return saveButton.get(); }
    CPKTextButton* getSaveAsButton() const noexcept { return saveAsButton.get(); }
    CPKTextButton* getProgramUpButton() const noexcept { return programUpButton.get(); }
    CPKTextButton* getProgramDownButton() const noexcept { return programDownButton.get(); }

    // Puts the window's top left at `place`, where it waits to stand if the window manager has not
    // taken it yet (see CPKWindowPlacement).
    void placeAt (juce::Point<int> place) { placement.placeAt (place); }

protected:
    // Sieve parameter access for the pages: kind 4, module -1.
    float sieveParameter (int index) const;
    void setSieveParameter (int index, double value);
    juce::String text (const juce::String& key) const;
    // A button's caption in the current language, from its English words.
    juce::String modeCaption (const juce::String& english) const;
    void postToSelf (int id);
    void layoutFrame();

    CMBXResource* resource = nullptr;
    CPKGuiManager* guiManager = nullptr;
    CPKEffectManager* effectManager = nullptr;
    CPKLibraryManager* libraryManager = nullptr;

private:
    void setupImagesAndHints();
    bool hasCurrentProgram() const;
    bool currentProgramChanged() const;
    void dragTo (const CPKWindowDrag::Step& step);

    std::unique_ptr<CPKSieveProgramSelector> programSelector;
    juce::Image backgroundPicture;
    std::vector<CPKTextButton*> frameButtons;
    CPKWindowDrag windowDrag;
    // A busy window manager may map the window before it reads the place the program gave it, and
    // then places it itself (at the screen's top-left corner, over the main window's menus).
    CPKWindowPlacement placement { *this, CPKWindowPlacement::Keeps::place };
    std::unique_ptr<CPKTextButton> programUpButton, programDownButton;
    std::unique_ptr<CPKTextButton> reduceButton, extractButton, easyOrExpertButton, closeButton, saveButton, saveAsButton,
        powerButton;
};
