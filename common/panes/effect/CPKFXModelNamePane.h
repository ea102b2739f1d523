#pragma once

#include "common/engine/CPKEffectListener.h"
#include "common/panes/effect/CPKFXPaneSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CPKEffectManager;
class CPKLabel;

// The red model-name strip of a rack: shows the model of its module in upper case and opens that
// module's model catalog on any press. It never changes the engine; it follows the engine's notices
// by posting itself a refresh, and reads the engine afresh when the message arrives.
class CPKFXModelNamePane : public juce::Component, public CPKEffectListener
{
public:
    static constexpr juce::uint32 textColour = 0xFFFE2634;

    ~CPKFXModelNamePane() override;

    // [message]
    void updateModelLabel();
    juce::Label& getLabel() const noexcept;
    const CPKFXPaneMessenger& getMessenger() const noexcept { return messenger; }
    // The catalog a press opens now; -1 for none.
    virtual int getCatalogIndex() const = 0;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleMessage (const juce::Message& m);

    void modelChanged (CPKEffectManager*, int module, int model) override;
    void guitarProgramCompareOn (CPKEffectManager*) override { messenger.post (CPKFXMessages::refresh); }
    void guitarProgramCompareOff (CPKEffectManager*) override { messenger.post (CPKFXMessages::refresh); }
    void guitarProgramEdited (CPKEffectManager*) override { messenger.post (CPKFXMessages::refresh); }
    void guitarProgramUnedited (CPKEffectManager*) override { messenger.post (CPKFXMessages::refresh); }

protected:
    // [message] Joins the engine's listener list; each kind's constructor calls it last: earlier, a
    // notice from another thread would run on an object not yet whole.
    void startListening();
    // [message] Leaves the engine's listener list, waiting for a notice in flight on another thread.
    // Each kind's destructor calls it first: later, the object a notice runs on is no longer whole.
    void stopListening();
    struct Setup
    {
        const char* componentName;
        const char* placeholder;
        int module;              // -1: the selected module
        float labelWidthFactor;  // of the pane's width
        bool textOnPaint;        // the amp strip catches up at every paint
        bool textOnResize;
        bool noKeyboardFocus;
    };
    explicit CPKFXModelNamePane (const Setup& setup);
    // Whether a model change of `module` concerns this strip: its own module, or for the strip of
    // the selected module any but the Tuner, Amp and Cabinet, which have racks of their own. Not
    // virtual: notices may arrive while a derived part is not yet built or already gone.
    bool followsModelOf (int module) const noexcept
    {
        return setup.module == -1 ? (module != 0 && module != 3 && module != 4) : module == setup.module;
    }

    CPKEffectManager* engine;
    CPKFXPaneMessenger messenger;

private:
    Setup setup;
    std::unique_ptr<CPKLabel> label;
};
