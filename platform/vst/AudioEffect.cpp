/*
 * Joins the plain AEffect record to the C++ unit object behind it. The host calls a function
 * pointer in the record; the free function there recovers the unit from `object` and calls its
 * virtual method, so a derived unit's override is what runs. Requests without a pointer of their
 * own go through the dispatcher, which maps opcodes to further virtual calls, and callHost carries
 * requests the other way. The record is a member of the unit and dies with it.
 */
#include "platform/vst/AudioEffect.h"

#include "platform/vst/VstStrings.h"

namespace
{
// `object` may be null, which answers 0, but the record itself must exist. The cast is right only
// because the constructor stores an AudioEffect pointer.
VstIntPtr dispatchToObject (AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    auto* fx = static_cast<AudioEffect*> (e->object);
    return fx != nullptr ? fx->dispatcher (opcode, index, value, ptr, opt) : 0;
}

void setParameterOfObject (AEffect* e, VstInt32 index, float value)
{
    if (auto* fx = static_cast<AudioEffect*> (e->object))
        fx->setParameter (index, value);
}

float getParameterOfObject (AEffect* e, VstInt32 index)
{
    auto* fx = static_cast<AudioEffect*> (e->object);
    return fx != nullptr ? fx->getParameter (index) : 0.0f;
}

void processReplacingOfObject (AEffect* e, float** inputs, float** outputs, VstInt32 frames)
{
    if (auto* fx = static_cast<AudioEffect*> (e->object))
        fx->processReplacing (inputs, outputs, frames);
}
} // namespace

AudioEffect::AudioEffect (audioMasterCallback master, VstInt32 programs, VstInt32 params)
    : audioMaster (master), numPrograms (programs), numParams (params)
{
    // The flags stay 0 here: setting processReplacing does not set effFlagsCanReplacing, so a unit
    // announces it through canProcessReplacing.
    cEffect.dispatcher = dispatchToObject;
    cEffect.setParameter = setParameterOfObject;
    cEffect.getParameter = getParameterOfObject;
    cEffect.processReplacing = processReplacingOfObject;
    cEffect.numPrograms = programs;
    cEffect.numParams = params;
    cEffect.object = this;
}

AudioEffect::~AudioEffect() = default;

// Writes an empty text so that a caller never reads an unset buffer when a unit has no override.
void AudioEffect::getProgramName (char* name) noexcept
{
    if (name != nullptr)
        name[0] = 0;
}

void AudioEffect::getParameterLabel (VstInt32, char* label) noexcept
{
    if (label != nullptr)
        label[0] = 0;
}

void AudioEffect::getParameterDisplay (VstInt32, char* text) noexcept
{
    if (text != nullptr)
        text[0] = 0;
}

void AudioEffect::getParameterName (VstInt32, char* text) noexcept
{
    if (text != nullptr)
        text[0] = 0;
}

void AudioEffect::canProcessReplacing (bool state) noexcept
{
    if (state)
        cEffect.flags |= effFlagsCanReplacing;
    else
        cEffect.flags &= ~effFlagsCanReplacing;
}

VstIntPtr AudioEffect::callHost (VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) noexcept
{
    // Passes the record, not the object, since that is the handle the host knows the unit by.
    return audioMaster != nullptr ? audioMaster (&cEffect, opcode, index, value, ptr, opt) : 0;
}

VstIntPtr AudioEffect::dispatcher (VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) noexcept
{
    auto* text = static_cast<char*> (ptr);
    switch (opcode)
    {
        case effGetProgram:
            return curProgram;
        case effSetProgramName:
            if (text != nullptr)
                setProgramName (text);
            return 0;
        case effGetProgramName:
            if (text != nullptr)
                getProgramName (text);
            return 0;
        case effGetParamLabel:
            if (text != nullptr)
                getParameterLabel (index, text);
            return 0;
        case effGetParamDisplay:
            if (text != nullptr)
                getParameterDisplay (index, text);
            return 0;
        case effGetParamName:
            if (text != nullptr)
                getParameterName (index, text);
            return 0;
        case effSetSampleRate:
            // The rate arrives in `opt`, the block size in `value`; the other arguments are
            // ignored.
            setSampleRate (opt);
            return 0;
        case effSetBlockSize:
            setBlockSize (static_cast<VstInt32> (value));
            return 0;
        case effMainsChanged:
            if (value == 0)
                suspend();
            else
                resume();
            return 0;
        default:
            // Also the answer of most handled opcodes, so 0 does not tell a caller that a request
            // was unknown.
            return 0;
    }
}
