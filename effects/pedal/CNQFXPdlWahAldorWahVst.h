#pragma once

#include "effects/pedal/CNQFXPdlWahVst.h"

// The ALDOR WAH pedal: the wah swept by a pedal position (MANUAL) between a heel (CLOSE) and a toe (OPEN) frequency.
class CNQFXPdlWahAldorWahVst final : public CNQFXPdlWahVst
{
public:
    enum ModelParameter : VstInt32
    {
        kClose = 0,
        kOpen,
        kManual,
    };
    static const ParameterRecord kParameters[kNumParameters];
    static const Identity kIdentity;

    explicit CNQFXPdlWahAldorWahVst (audioMasterCallback audioMaster); // [message]

    void loadDefaults() noexcept override;

protected:
    void applyValue (VstInt32 index, VstInt32 v) noexcept override;
    void formatValue (VstInt32 index, VstInt32 v, char* out, bool forValueText) const noexcept override;

private:
    float closeAmount = 0.0f, openAmount = 0.0f, manualAmount = 0.0f;
};
