#pragma once

#include "common/engine/CPKEffectListener.h"
#include "common/widgets/CPKTooltipCustomizer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <vector>

class CMBXResource;
class CPKEffectManager;
class CPKLibData;
class CPKLibraryManager;
class CPKLabel;
class CPKTextButton;

// The program-name field at the left of the effect header: the engine's current guitar program in
// bold (bold italic while edited), a fading status text and an amber flash, and on a mouse-down the
// menu of the guitar programs below My Library. Engine notices only post a message to the selector,
// so everything it reads and draws happens on the message thread.
class CPKFXGuitarProgramSelector : public juce::Component,
                                   public juce::SettableTooltipClient,
                                   public CPKEffectListener,
                                   public CPKTooltipCustomizer,
                                   private juce::MessageListener
{
public:
    static constexpr int programAppliedMessage = 0x46192800;
    static constexpr int compareStartedMessage = 0x46192801;
    static constexpr int compareEndedMessage = 0x46192802;
    static constexpr int programEditedMessage = 0x46192803;
    static constexpr int programUneditedMessage = 0x46192804;
    static constexpr int programInfoChangedMessage = 0x01233210;
    static constexpr int flashFadeMs = 250;
    static constexpr int statusFadeMs = 1500;
    static constexpr int firstProgramItemId = 100001;

    // One program of the menu: where it stood when the menu was built. The menu keeps IDs, never
    // the tree's nodes, because a library edit or an online job may delete them while it is open.
    struct MenuEntry
    {
        juce::Uuid libraryId;
        juce::Uuid entryId;
    };
    // Menu item ID -> entry; the item IDs count up from firstProgramItemId.
    struct MenuTable
    {
        std::vector<MenuEntry> entries;
        const MenuEntry* find (int itemId) const;
    };

    CPKFXGuitarProgramSelector();
    ~CPKFXGuitarProgramSelector() override;

    void setHintText (const juce::String& text);
    juce::String getHintText() const { return hintText; }
    void setStatusTextSuppressed (bool suppressed) noexcept { statusTextSuppressed.store (suppressed); }
    bool isStatusTextSuppressed() const noexcept { return statusTextSuppressed.load(); }
    // [message] The flash, "Saving..." and the bold face after a save.
    void showSaving();
    // [message] Name and face from the engine's current program.
    void updateProgramName();

    // [message] The menu over the library tree as it is now (the tree lock is held while it is read).
    // Returns the next free item ID.
    int buildProgramMenu (juce::PopupMenu& menu, MenuTable& table);
    int addFolderToProgramMenu (juce::PopupMenu& parent, CPKLibData* folder, MenuTable& table, juce::Uuid currentId,
                                int nextItemId);
    // [message] Applies the program the menu item stands for, found again in the tree; false when it
    // is gone (nothing applied) or no guitar program any more (the incompatible-program alert).
    bool applyChosenProgram (const MenuTable& table, int itemId);

    void setTooltipOffset (int dx, int dy) override;
    juce::Component* getTooltipComponent() override { return this; }

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics&) override {}
    void resized() override;

    void guitarProgramChanged (CPKEffectManager*) override;
    void guitarProgramCompareOn (CPKEffectManager*) override;
    void guitarProgramCompareOff (CPKEffectManager*) override;
    void guitarProgramEdited (CPKEffectManager*) override;
    void guitarProgramUnedited (CPKEffectManager*) override;
    void programInfoChanged (CPKEffectManager*) override;

    // For tests: the children and what the status label says.
    CPKLabel* getProgramLabel() const noexcept { return labelGuitarProgram.get(); }
    CPKLabel* getHintLabel() const noexcept { return labelHint.get(); }
    CPKTextButton* getFlashButton() const noexcept { return buttonFlash.get(); }
    juce::String getLastStatusText() const { return lastStatusText; }
    int getFlashCount() const noexcept { return flashCount; }

private:
    void handleMessage (const juce::Message& message) override;
    void post (int code, bool carriesSuppression);
    int addChildrenToProgramMenu (juce::PopupMenu& menu, CPKLibData* node, MenuTable& table, const juce::Uuid& currentId,
                                  int nextItemId);
    void addLibraryToProgramMenu (juce::PopupMenu& parent, CPKLibData* library, MenuTable& table,
                                  const juce::Uuid& currentId, int& nextItemId);
    void flash();
    void showStatusText (const juce::String& text);
    void setNameFace (bool italic);

    CMBXResource* resource = nullptr;
    CPKEffectManager* effectManager = nullptr;
    CPKLibraryManager* libraryManager = nullptr;
    std::unique_ptr<juce::LookAndFeel> flashLookAndFeel;
    juce::String hintText;
    // Written on the message thread, read by notices from a marker's effect changer thread.
    std::atomic<bool> statusTextSuppressed { false };
    // One message of each kind waits at most: a thread that changes programs faster than the message
    // thread shows them must not flood the queue (each message reads the engine afresh).
    static int pendingSlot (int code) noexcept;
    std::atomic<bool> pending[6] {};
    std::unique_ptr<CPKTextButton> buttonFlash;
    std::unique_ptr<CPKLabel> labelGuitarProgram;
    std::unique_ptr<CPKLabel> labelHint;
    juce::String lastStatusText;
    int flashCount = 0;
};
