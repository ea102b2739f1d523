#pragma once

#include "common/engine/CPKEffectListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class CPKEffectManager;
class CPKImageManager;

// The power tubes of the Amp module's current model, glowing with the amp's level into the power
// amp (its parameter 1): a base, an emission layer at that level as opacity, and a top, 121 x 87.
// Engine notices only post a repaint message; all drawing is on the message thread.
class CPKTubePane : public juce::Component, public juce::MessageListener, public CPKEffectListener
{
public:
    static constexpr int repaintMessage = 0x1233211;
    static constexpr int numAmpModels = 19;

    CPKTubePane();
    ~CPKTubePane() override;

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void handleMessage (const juce::Message& message) override;

    // [any]
    void guitarProgramChanged (CPKEffectManager*) override { postRepaint(); }
    void modelChanged (CPKEffectManager*, int module, int) override
    {
        if (module == 3)
            postRepaint();
    }
    void ampParameter1Changed (CPKEffectManager*) override { postRepaint(); }

    // The base and emission picture names of an amp model; empty outside 0..18.
    static std::pair<const char*, const char*> picturesFor (int model) noexcept;
    juce::Image* getLayer (int i) const noexcept { return layers[(size_t) i]; }
    float getEmissionLevel() const noexcept { return emissionLevel; }

private:
    void postRepaint();

    CPKEffectManager* effectManager;
    CPKImageManager* imageManager;
    std::array<juce::Image*, 3> layers {};
    float emissionLevel = 0.0f;
};
