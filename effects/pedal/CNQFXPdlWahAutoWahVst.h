#pragma once

#include "effects/pedal/CNQFXPdlWahVst.h"

// The AUTO WAH pedal: the wah swept by the envelope of the second input, opening (UP) or closing (DOWN) as it gets
// louder.
class CNQFXPdlWahAutoWahVst final : public CNQFXPdlWahVst
{
public:
    enum ModelParameter : VstInt32
    {
        kSens = 0,
        kPolarity,
        kAttack,
    };
    static const ParameterRecord kParameters[kNumParameters];
    static const Identity kIdentity;

    explicit CNQFXPdlWahAutoWahVst (audioMasterCallback audioMaster); // [message]

    void loadDefaults() noexcept override;

protected:
    void applyValue (VstInt32 index, VstInt32 v) noexcept override;
    void formatValue (VstInt32 index, VstInt32 v, char* out, bool forValueText) const noexcept override;

private:
    float sensAmount = 0.0f, attackAmount = 0.0f;
    VstInt32 polarity = 0;
};
