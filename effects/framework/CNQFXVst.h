#pragma once

#include "effects/framework/DspBlock.h"
#include "effects/framework/DspBlockHandOver.h"
#include "effects/framework/FilterCoefficients.h"
#include "effects/framework/FilterDesign.h"
#include "effects/framework/ParameterMapping.h"
#include "effects/framework/ParameterRecord.h"
#include "platform/vst/AudioEffectX.h"

#include <atomic>
#include <cstddef>
#include <type_traits>

// The base of every effect model and utility unit: one program, forty parameter slots, replacing
// processing; routes the plug-in entry points to the "Impl" operations a unit overrides, answers the
// engine's vendor-specific selectors, and owns the unit's DspBlock.
//
// Threads: processBlock runs on the audio thread [audio]; setters, getters and selectors come from
// the engine's threads [message] at any time, also while the unit processes a block. They run one
// at a time under the hand-over's writer lock and change only the design copy of the DspBlock
// (dspBlock), which reaches the block routine whole at the start of its next block (liveBlock).
// A reset never waits: it is done on the audio thread at the start of the unit's next block, on the
// memories the block routine runs on.
class CNQFXVst : public AudioEffectX
{
public:
    static constexpr VstInt32 kNumParameterSlots = 40;
    static constexpr VstInt32 kUnitVersion = 0x1000000; // what most units answer to getVendorVersion

    explicit CNQFXVst (audioMasterCallback audioMaster);
    ~CNQFXVst() override;

    // Plug-in entry points, routed to the Impl operations under the writer lock; every change is
    // handed over before the lock is given back.
    void suspend() noexcept override;
    void resume() noexcept override;
    void setSampleRate (float rate) noexcept override;
    void setBlockSize (VstInt32 n) noexcept override;
    void processReplacing (float** in, float** out, VstInt32 frames) noexcept override; // [audio]
    void setParameter (VstInt32 index, float value) noexcept override;
    float getParameter (VstInt32 index) noexcept override;
    void setProgramName (char* name) noexcept override;
    void getProgramName (char* name) noexcept override;
    void getParameterLabel (VstInt32 index, char* label) noexcept override;
    void getParameterDisplay (VstInt32 index, char* text) noexcept override;
    void getParameterName (VstInt32 index, char* text) noexcept override;
    bool getEffectName (char* name) noexcept override { return getEffectNameImpl (name); }
    bool getVendorString (char* text) noexcept override;
    bool getProductString (char* text) noexcept override { return getProductStringImpl (text); }
    VstInt32 getVendorVersion() noexcept override { return getVendorVersionImpl(); }
    // The selector protocol (ParameterRecord.h); always answers 0, results travel through ptrArg.
    VstIntPtr vendorSpecific (VstInt32 lArg, VstIntPtr lArg2, void* ptrArg, float floatArg) noexcept override;

    // Operations a unit overrides.
    virtual void processVariant (float** in, float** out, VstInt32 frames) noexcept { processVariantImpl (in, out, frames); }
    virtual void processVariantImpl (float** in, float** out, VstInt32 frames) noexcept = 0;
    virtual void processBlock (float** in, float** out, VstInt32 frames) noexcept = 0; // [audio]
    virtual void setValue (VstInt32 index, float value) noexcept {}                   // display units
    virtual void getValue (VstInt32 index, float* out) noexcept {}
    virtual void getParameterInfo (VstInt32 index, VstInt32 field, void* out) noexcept {}
    virtual void getCount (VstInt32 which, VstInt32* out) noexcept {}
    virtual void getValueText (VstInt32 index, char* out) noexcept {}
    virtual void getValueTextFor (VstInt32 index, float value, char* out) noexcept {}
    virtual void getMeterValue (VstInt32 index, float* out) noexcept {}
    virtual void getAuxCount (VstInt32 index, VstInt32* out) noexcept {}
    virtual void setAuxValue (VstInt32 index, void* in) noexcept {}
    virtual void setAuxPair (VstInt32 a, VstInt32 b) noexcept {}
    virtual void loadDefaults() noexcept { defaultsLeftAlone = true; }
    virtual void resetState() noexcept {}
    virtual void setParameterImpl (VstInt32 index, float normalized, VstInt32 rampLength) noexcept {}
    virtual float getParameterImpl (VstInt32 index) noexcept { return 0.0f; }
    virtual void getParameterLabelImpl (VstInt32 index, char* label) noexcept {}
    virtual void getParameterDisplayImpl (VstInt32 index, char* text) noexcept {}
    virtual void getParameterNameImpl (VstInt32 index, char* name) noexcept {}
    virtual bool getEffectNameImpl (char* name) noexcept { return true; }
    virtual bool getProductStringImpl (char* text) noexcept { return true; }
    virtual VstInt32 getVendorVersionImpl() noexcept { return 0; }
    virtual void setBlockSizeImpl (VstInt32 n) noexcept {}
    virtual void suspendImpl() noexcept {}
    virtual void resumeImpl() noexcept {}
    virtual void sampleRateChanged (float rate) noexcept {}
    virtual float getSampleRateValue() const noexcept { return sampleRate; }
    virtual bool isDefaultsLoaded() const noexcept { return defaultsLoaded; }
    virtual void setDefaultsLoaded (bool loaded) noexcept { defaultsLoaded = loaded; }

    // Filter designs at the unit's current sample rate (FilterDesign.h).
    void designOnePoleLowPass (float fc, FilterCoefficients& out) const noexcept;
    void designOnePoleHighPass (float fc, FilterCoefficients& out) const noexcept;
    void designResonantBandPass (float fc, float q, FilterCoefficients& out) const noexcept;
    void designPeakingEq (float fc, float gainDb, float q, FilterCoefficients& out) const noexcept;
    void designFirstOrderHighShelf (float fc, float gainDb, FilterCoefficients& out) const noexcept;
    void designFirstOrderShelf (float fc, float gainDb, FilterCoefficients& out) const noexcept;
    void designFirstOrderLowShelf (float fc, float gainDb, FilterCoefficients& out) const noexcept;
    float smoothingCoefficientForTime (float ms) const noexcept;

    DspBlock* getDspBlock() noexcept { return dspBlock; }
    // [audio] The block the block routine runs on; between blocks, what the last block saw.
    DspBlock* liveBlock() const noexcept { return handOver.liveBlock(); }

    // [any] Serialises direct calls of the operations above with the engine's (tests and tools
    // that drive a unit from more than one thread).
    std::mutex& writerLock() noexcept { return handOver.writerLock(); }

protected:
    // Allocates the design copy with room for State (value-initialised), the live block and the
    // spare copies, copies the constants and the template, stores the smoothing coefficient, and
    // returns the design copy's state: every store writes there, and only the hand-over writes the
    // live block. Only the first `handedOverBytes` of State travel (what lies behind is the audio
    // thread's own, such as a long delay line). Construction only.
    template <typename State>
    State* createUnitDspBlock (std::size_t handedOverBytes = sizeof (State))
    {
        static_assert (std::is_trivially_destructible_v<State>);
        static_assert (std::is_trivially_copyable_v<State>);
        if (! handOver.allocate (sizeof (State), handedOverBytes))
            throw std::bad_alloc();
        dspBlock = handOver.designBlock();
        updateDspBlockSmoothing();
        ::new (liveBlock()->unitStorage()) State {};
        return ::new (dspBlock->unitStorage()) State {};
    }

    // [audio] The unit's state in the live block; what processBlock reads and writes.
    template <typename State>
    State* liveState() const noexcept
    {
        return handOver.liveBlock()->unitState<State>();
    }

    // [audio, between blocks] The live state with every change made so far taken, as the next
    // block will start; for inspection by tests and tools that drive the unit themselves.
    template <typename State>
    const State& takenLiveState() const noexcept
    {
        const_cast<CNQFXVst*> (this)->takeHandOver();
        return *liveState<State>();
    }

    // Whether resetState runs on the audio thread at the start of a block, on the live block's
    // memories (the default). A unit whose reset travels as a counter in its coefficients answers
    // false: its resetState then runs as any other change.
    virtual bool resetRunsOnLiveBlock() const noexcept { return true; }

    // Copies the constants and the template again and stores the smoothing coefficient for the rate.
    void resetDspBlock() noexcept;
    void updateDspBlockSmoothing() noexcept;

    // Helpers for the common answers of units that keep one table of records.
    static void answerParameterInfo (const ParameterRecord* table, VstInt32 count, VstInt32 index, VstInt32 field,
                                     void* out, VstInt32 lastField) noexcept;
    static void answerText (char* out, std::size_t size, const char* text) noexcept;

    DspBlock* dspBlock = nullptr; // the hand-over's design copy
    char programName[kProgramNameBytes + 8] = {};
    bool defaultsLoaded = false;

    // Runs `change` under the writer lock, then hands the result over: for a unit's own entry
    // points that change its design (installing a sample, say). Not to be called with the lock held.
    template <typename Change>
    void asWriter (bool whole, Change&& change) noexcept
    {
        std::lock_guard<std::mutex> guard (handOver.writerLock());
        change();
        if (handOver.isAllocated())
            handOver.publish (whole);
        serveResetLocked (false);
    }

private:
    // Set by the framework's own loadDefaults, which changes nothing: a unit without defaults of its
    // own keeps its running memories, so selector 9 then hands over no whole block.
    bool defaultsLeftAlone = false;

    void serveResetLocked (bool onAudioThread) noexcept;
    VstIntPtr selectLocked (VstInt32 lArg, VstIntPtr lArg2, void* ptrArg, float floatArg) noexcept;
    void takeHandOver() noexcept; // [audio]

    DspBlockHandOver handOver;
    std::atomic<bool> resetRequested { false };
};
