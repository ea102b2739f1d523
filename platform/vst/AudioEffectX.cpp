/*
 * Answers the name, vendor and vendor-specific opcodes before the base class sees them. The
 * record's dispatcher pointer reaches this override through the virtual call, and opcodes not
 * listed here go on to AudioEffect.
 */
#include "platform/vst/AudioEffectX.h"

AudioEffectX::AudioEffectX (audioMasterCallback master, VstInt32 programs, VstInt32 params)
    : AudioEffect (master, programs, params)
{
}

AudioEffectX::~AudioEffectX() = default;

bool AudioEffectX::sendVstEventsToHost (VstEvents* events) noexcept
{
    // Only an answer of exactly 1 counts as taken; without a host callback the result is false.
    return callHost (audioMasterProcessEvents, 0, 0, events, 0.0f) == 1;
}

VstIntPtr AudioEffectX::dispatcher (VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) noexcept
{
    auto* text = static_cast<char*> (ptr);
    switch (opcode)
    {
        case effGetEffectName:
            return text != nullptr && getEffectName (text) ? 1 : 0;
        case effGetVendorString:
            return text != nullptr && getVendorString (text) ? 1 : 0;
        case effGetProductString:
            return text != nullptr && getProductString (text) ? 1 : 0;
        case effGetVendorVersion:
            return getVendorVersion();
        case effVendorSpecific:
            // `ptr` goes through unchecked, so an override must handle null.
            return vendorSpecific (index, value, ptr, opt);
        default:
            return AudioEffect::dispatcher (opcode, index, value, ptr, opt);
    }
}
