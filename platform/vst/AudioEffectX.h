#pragma once

#include "platform/vst/AudioEffect.h"
#include "platform/vst/VstEvents.h"

// The extended plug-in base: names, vendor data, the vendor-specific call through which the effect
// engine reads ranges, texts and meters, and sending events to the host.
class AudioEffectX : public AudioEffect
{
public:
    AudioEffectX (audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
    ~AudioEffectX() override;

    // [message] names; false when the unit has none
    virtual bool getEffectName (char* name) noexcept { return false; }
    virtual bool getVendorString (char* text) noexcept { return false; }
    virtual bool getProductString (char* text) noexcept { return false; }
    virtual VstInt32 getVendorVersion() noexcept { return 0; }

    // [any] the unit's own protocol; the default does nothing and answers 0
    virtual VstIntPtr vendorSpecific (VstInt32 lArg, VstIntPtr lArg2, void* ptrArg, float floatArg) noexcept
    {
        return 0;
    }

    // [audio] hands events to the host (audioMasterProcessEvents); true when the host took them
    bool sendVstEventsToHost (VstEvents* events) noexcept;

    VstIntPtr dispatcher (VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) noexcept override;
};
