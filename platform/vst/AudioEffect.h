#pragma once

#include "platform/vst/AEffect.h"

// The plug-in base class of every effect unit: holds the AEffect record, the sample rate and block
// size the host last set, and default answers for every host request. Our own class, written from
// what the units and the effect engine use of it.
//
// Threads: processReplacing runs on the audio thread; everything else is called by the engine from
// its own threads, never at the same time as processReplacing on the same unit.
class AudioEffect
{
public:
    // Text sizes of the host protocol, in bytes including the terminating NUL.
    static constexpr VstInt32 kMaxProgNameLen = 24;
    static constexpr VstInt32 kMaxParamStrLen = 8;
    static constexpr VstInt32 kMaxEffectNameLen = 32;
    static constexpr VstInt32 kMaxVendorStrLen = 64;
    static constexpr VstInt32 kMaxProductStrLen = 64;

    AudioEffect (audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
    virtual ~AudioEffect();

    AudioEffect (const AudioEffect&) = delete;
    AudioEffect& operator= (const AudioEffect&) = delete;

    // [message] state changes
    virtual void suspend() noexcept {}
    virtual void resume() noexcept {}
    virtual void setSampleRate (float rate) noexcept { sampleRate = rate; }
    virtual void setBlockSize (VstInt32 n) noexcept { blockSize = n; }

    // [audio] the block routine; the default writes nothing
    virtual void processReplacing (float** inputs, float** outputs, VstInt32 frames) noexcept {}

    // [any] normalised parameters, 0..1
    virtual void setParameter (VstInt32 index, float value) noexcept {}
    virtual float getParameter (VstInt32 index) noexcept { return 0.0f; }

    // [message] texts; each writes a NUL-terminated text bounded by the protocol's size
    virtual void setProgramName (char* name) noexcept {}
    virtual void getProgramName (char* name) noexcept;
    virtual void getParameterLabel (VstInt32 index, char* label) noexcept;
    virtual void getParameterDisplay (VstInt32 index, char* text) noexcept;
    virtual void getParameterName (VstInt32 index, char* text) noexcept;

    virtual VstIntPtr dispatcher (VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) noexcept;

    AEffect* getAeffect() noexcept { return &cEffect; }
    float getSampleRate() const noexcept { return sampleRate; }
    VstInt32 getBlockSize() const noexcept { return blockSize; }
    audioMasterCallback getAudioMaster() const noexcept { return audioMaster; }

    void setUniqueID (VstInt32 id) noexcept { cEffect.uniqueID = id; }
    void setNumInputs (VstInt32 n) noexcept { cEffect.numInputs = n; }
    void setNumOutputs (VstInt32 n) noexcept { cEffect.numOutputs = n; }
    void canProcessReplacing (bool state = true) noexcept;
    void setInitialDelay (VstInt32 delay) noexcept { cEffect.initialDelay = delay; }

    // Asks the host; 0 without a host callback.
    VstIntPtr callHost (VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) noexcept;

protected:
    audioMasterCallback audioMaster = nullptr;
    AEffect cEffect;
    float sampleRate = 44100.0f;
    VstInt32 blockSize = 1024;
    VstInt32 numPrograms = 0;
    VstInt32 numParams = 0;
    VstInt32 curProgram = 0;
};
