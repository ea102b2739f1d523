#pragma once

#include "common/engine/CPKTunerManager.h"
#include "common/panes/effect/CPKFXModule.h"

#include <memory>
#include <vector>

class CPKGeneralImageComponent;
class CPKImageManager;

// The Tuner's module button: a miniature tuner on the picture (eleven deviation segments, flat and
// sharp arrows, sharp sign, note letter, power lamp and logo) that follows the tuner manager.
class CPKFXTunerModule : public CPKFXModule, public CPKTunerManagerListener
{
public:
    struct DisplayPart
    {
        const char* picture;
        int x, y;
        bool visibleAtStart;
        float litFrom, litTo; // cents, inclusive; parts 13 to 15 are not lit by the deviation
    };
    static constexpr int numParts = 16;
    static const DisplayPart displayTable[numParts];

    explicit CPKFXTunerModule (bool withShadow);
    ~CPKFXTunerModule() override;

    void setBypassed (bool isBypassed) override;
    void paintOverlay (juce::Graphics& g) override;
    void updateDisplay() override;

    void pitchDetected (CPKTunerManager*) override { repaintAndUpdate(); }
    void noPitch (CPKTunerManager*) override { repaintAndUpdate(); }
    void noteChanged (CPKTunerManager*, int, int) override { repaintAndUpdate(); }
    void centsChanged (CPKTunerManager*, float, float) override { repaintAndUpdate(); }

    CPKGeneralImageComponent* getDisplayPart (int index) const { return displayParts[(size_t) index].get(); }
    // The letter row drawn for a note: C for anything outside 0..11.
    static int letterRowOf (int note) noexcept;

private:
    void repaintAndUpdate();

    CPKTunerManager* tunerManager;
    CPKImageManager* imageManager;
    std::vector<std::unique_ptr<CPKGeneralImageComponent>> displayParts;
    juce::Image* noteLetterImage = nullptr;
};
