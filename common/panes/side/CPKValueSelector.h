#pragma once

#include "common/engine/CPKEffectListener.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKTooltipCustomizer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class CPKEffectManager;
class CPKGuiManager;
class CPKImageManager;

// One row of a selector's fixed table: row i stands for parameter value i.
struct SelectorEntry
{
    const char* menuText;
    const char* labelText;
    const char* iconName;
    const char* pictureName;
};

// A small field that shows one engine parameter with a fixed list of values; a press pops up the
// list, the arrow keys step it (up and left step down). The engine's parameter is the only state:
// every refresh reads it back.
class CPKValueSelector : public juce::Component,
                         public juce::SettableTooltipClient,
                         public CPKTooltipCustomizer,
                         public CPKEffectListener
{
public:
    struct Config
    {
        const char* componentName;
        const char* labelName;
        int kind, parameter;
        const SelectorEntry* entries;
        int tableRows;
        int fixedCount;        // > 0: the entry count, else the parameter's step count
        int width;
        int labelX;
        float labelProportion; // of the width; 0 takes labelWidth
        int labelWidth;
        int labelYExtra;       // added to the centred label position
        int iconX, iconYExtra;
        int pictureGroup;      // -1: plain-text pop-up
        int menuItemKind;
        bool longTextInTooltip;
    };

    ~CPKValueSelector() override;

    void setHintText (const juce::String& text);
    void setTooltipOffset (int dx, int dy) override;
    juce::Component* getTooltipComponent() override { return this; }

    void mouseDown (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
    void paint (juce::Graphics& g) override;
    void resized() override;

    // [message] Reads the parameter back into the label and both tooltips.
    void refreshDisplay();
    // [message] One arrow-key step; at the ends the unchanged value is written again.
    virtual void stepValue (bool up);
    // [message] Writes the entry chosen from the pop-up (0-based).
    virtual void writeEntry (int entry);
    // The entry shown: the parameter's value as a row, limited to the table.
    virtual int currentEntry() const;
    int getEntryCount() const noexcept { return entryCount; }

    CPKLabel& getValueLabel() noexcept { return *valueLabel; }
    juce::PopupMenu& getPopupMenu() noexcept { return popupMenu; }
    const juce::String& getHintText() const noexcept { return hintText; }

protected:
    explicit CPKValueSelector (const Config& config);
    // [message] Joining and leaving the engine's listener list belong to the most-derived
    // constructor's end and destructor's start: a notice from another thread may run on the
    // selector at any moment in between, and the object is whole only then. Leaving waits for a
    // notice in flight and may be called again.
    void startListening();
    void stopListening();

    // The synchronous pop-up: the chosen item ID, 0 when dismissed. Tests answer it.
    virtual int showPopupMenu();
    void buildMenu();

    const Config config;
    CPKGuiManager* guiManager;
    CPKEffectManager* effectManager;
    CPKImageManager* imageManager;
    std::vector<juce::Image*> icons;
    juce::PopupMenu popupMenu;
    juce::String hintText;
    std::unique_ptr<CPKLabel> valueLabel;
    int entryCount = 0;
    bool listening = false;

private:
    void paintIcon (juce::Graphics& g);
};

// The metronome's time signature: 0 to 9 beats.
class CPKMetronomeBeatSelector : public CPKValueSelector
{
public:
    CPKMetronomeBeatSelector();
    ~CPKMetronomeBeatSelector() override;
};

// The metronome's note value.
class CPKMetronomeRhythmSelector : public CPKValueSelector
{
public:
    CPKMetronomeRhythmSelector();
    ~CPKMetronomeRhythmSelector() override;
};

// The metronome's click sound: entry k writes 2k to the accent and 2k + 1 to the four rhythm
// instruments.
class CPKMetronomeSoundSelector : public CPKValueSelector
{
public:
    CPKMetronomeSoundSelector();
    ~CPKMetronomeSoundSelector() override;
    void stepValue (bool up) override;
    void writeEntry (int entry) override;
    int currentEntry() const override;
};

// The pickup simulator's type; the label shows the short text, the pop-up and tooltips the long.
class CPKPickupTypeSelector : public CPKValueSelector
{
public:
    CPKPickupTypeSelector();
    ~CPKPickupTypeSelector() override;
};
