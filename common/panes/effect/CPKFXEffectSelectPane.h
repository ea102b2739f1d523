#pragma once

#include "common/panes/effect/CPKFXModelNamePane.h"

// The model-name strip of the effect rack: the selected module's model; a press opens that module's
// catalog (none for the Tuner, Amp, Cabinet and Noise Reduction).
class CPKFXEffectSelectPane : public CPKFXModelNamePane
{
public:
    CPKFXEffectSelectPane();
    ~CPKFXEffectSelectPane() override { stopListening(); }

    // The catalog of a selected module: Pedal FX 1 and 2 -> 0 and 1, Modulation, Delay, Reverb -> 5, 6,
    // 7; -1 for any other.
    static int catalogIndexOf (int module) noexcept;
    int getCatalogIndex() const override;

    void selectedModuleChanged (CPKEffectManager*, int newModule, int oldModule) override;

};
