#pragma once

#include "common/engine/CPKEffectListener.h"
#include "common/widgets/CPKTooltipCustomizer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class CMBXResource;
class CPKEffectManager;
class CPKLibraryManager;
class CPKLibData;
class CPKListData;
class CPKLabel;
class CPKTextButton;

// The strip at the top of the Sieve edit window: the current Sieve program's name (bold italic while
// edited), a flash when another program is applied, a short status word, and on a click the menu of
// every Sieve program under "My Library" by folder and library; choosing one applies it.
//
// Threads: message thread; the engine notices only post a message to the selector.
class CPKSieveProgramSelector : public juce::Component,
                                public juce::MessageListener,
                                public juce::SettableTooltipClient,
                                public CPKEffectListener,
                                public CPKTooltipCustomizer
{
public:
    static constexpr int programAppliedMessage = 0x46192800;
    static constexpr int programEditedMessage = 0x46192803;
    static constexpr int programUneditedMessage = 0x46192804;
    static constexpr int informationChangedMessage = 0x01233210;
    static constexpr int firstMenuId = 100001;

    CPKSieveProgramSelector();
    ~CPKSieveProgramSelector() override;

    void setHintText (const juce::String& text);
    void setTooltipOffset (int dx, int dy) override;
    juce::Component* getTooltipComponent() override { return this; }

    void refreshProgramLabel();

    // The menu entries in result-id order: the entry's own ID (kept across the modal loop; the entry
    // is looked up again afterwards, the tree may change while the menu is open).
    using MenuEntries = std::vector<juce::Uuid>;
    // Builds the menu from the library tree (under its tree lock). Empty without "My Library".
    void buildMenu (juce::PopupMenu& menu, MenuEntries& entries);
    int addFolderToMenu (juce::PopupMenu& parent, CPKListData* folder, MenuEntries& entries, const juce::Uuid& currentId,
                         int nextId);
    // Applies the entry of a menu result: nothing for 0, an unknown id, or an entry that is gone or
    // no Sieve program by now.
    void applyMenuResult (int result, const MenuEntries& entries);

    // How the menu is shown: modally by default; tests answer in its place.
    std::function<int (const juce::PopupMenu&)> runMenu;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void handleMessage (const juce::Message&) override;

    void sieveProgramChanged (CPKEffectManager*) override;
    void sieveProgramEdited (CPKEffectManager*) override;
    void sieveProgramUnedited (CPKEffectManager*) override;
    void programInfoChanged (CPKEffectManager*) override;

    CPKLabel* getProgramLabel() const noexcept { return programLabel.get(); }
    CPKLabel* getStatusLabel() const noexcept { return statusLabel.get(); }
    CPKTextButton* getFlashButton() const noexcept { return flashButton.get(); }

private:
    void addChildrenToMenu (juce::PopupMenu& menu, CPKLibData* parent, MenuEntries& entries, const juce::Uuid& currentId,
                            int& nextId);
    void addLibraryToMenu (juce::PopupMenu& parent, CPKListData* library, MenuEntries& entries, const juce::Uuid& currentId,
                           int& nextId);
    void setProgramFontStyle (int styleFlags);
    void showStatus (const juce::String& word);
    // The program label's bounds: the whole strip, or up to the status word while that shows.
    void placeProgramLabel();

    CMBXResource* resource = nullptr;
    CPKEffectManager* effectManager = nullptr;
    CPKLibraryManager* libraryManager = nullptr;
    std::unique_ptr<juce::LookAndFeel> flashLookAndFeel;
    juce::String hintText;
    std::unique_ptr<CPKTextButton> flashButton;
    std::unique_ptr<CPKLabel> programLabel;
    std::unique_ptr<CPKLabel> statusLabel;
    // While a status word shows, the name ends before it; each word shown counts, so that only the
    // last one's end widens the name again.
    bool statusShowing = false;
    int statusCount = 0;
};
