#pragma once

#include "effects/pedal/CNQFXPdlBaseVst.h"

// The parameter side of the earlier pedal variants (COMP, ACOUSTIC), which keep each knob as a
// normalised position and take and show display values (1.0 to 10.0) instead of integer steps.
// Positions are held to 0..1 (a value from outside a record's range, or NaN, never reaches the
// gain laws beyond the knob's travel), as the live models' step stores are.
class CNQFXPdlVariantVst : public CNQFXPdlBaseVst
{
public:
    static constexpr VstInt32 kVariantVersion = 0x50000;

    CNQFXPdlVariantVst (audioMasterCallback audioMaster, const Identity& identity); // [message]

    // Display value -> position -> the model's store rule (ramp 0).
    void setValue (VstInt32 index, float value) noexcept override;
    void getValue (VstInt32 index, float* out) noexcept override;
    void setParameterImpl (VstInt32 index, float normalized, VstInt32 rampLength) noexcept override;
    float getParameterImpl (VstInt32 index) noexcept override;
    void getValueText (VstInt32 index, char* out) noexcept override;
    void getValueTextFor (VstInt32 index, float value, char* out) noexcept override;
    void getParameterDisplayImpl (VstInt32 index, char* text) noexcept override;
    VstInt32 getVendorVersionImpl() noexcept override { return kVariantVersion; }

    float storedPosition (VstInt32 index) const noexcept { return isValidIndex (index) ? positions[index] : 0.0f; }

protected:
    // The model's store rule for a position already stored.
    virtual void applyPosition (VstInt32 index, float t, VstInt32 rampLength) noexcept = 0;
    void applyValue (VstInt32, VstInt32) noexcept final {}
    // Every record's default through setValue, in index order.
    void applyVariantDefaults() noexcept;

private:
    float displayValue (VstInt32 index) const noexcept;
    float positions[kMaxRecords] = {};
};
