#include "effects/framework/CNQFXVst.h"

#include "platform/vst/VstStrings.h"

#include <cstring>

CNQFXVst::CNQFXVst (audioMasterCallback master) : AudioEffectX (master, 1, kNumParameterSlots)
{
    canProcessReplacing (true);
    copyStringBounded (programName, sizeof (programName), "Default");
    defaultsLoaded = false;
}

CNQFXVst::~CNQFXVst() = default;

void CNQFXVst::serveResetLocked (bool onAudioThread) noexcept
{
    const bool onLive = handOver.isAllocated() && resetRunsOnLiveBlock();
    if (onLive != onAudioThread || ! resetRequested.exchange (false, std::memory_order_acq_rel))
        return;
    if (! onLive)
    {
        resetState();
        if (handOver.isAllocated())
            handOver.publish (false);
        return;
    }
    // The live block first takes every change made so far, so the reset sees the current design.
    handOver.publish (false);
    handOver.take();
    handOver.runOnLive ([this] { resetState(); });
}

void CNQFXVst::takeHandOver() noexcept
{
    if (! handOver.isAllocated())
        return;
    // Changes made by a direct call (a test, a tool) and a reset asked for on this thread are
    // handed over here when no writer is busy; a busy writer hands its own over when it finishes.
    std::unique_lock<std::mutex> guard (handOver.writerLock(), std::try_to_lock);
    if (guard.owns_lock())
    {
        handOver.publish (false);
        serveResetLocked (true);
        guard.unlock();
    }
    handOver.take();
}

void CNQFXVst::processReplacing (float** in, float** out, VstInt32 frames) noexcept
{
    takeHandOver();
    processBlock (in, out, frames);
}

// The four stream calls hand the block over whole: whatever the unit's hooks cleared or redesigned
// reaches the running block, and the memories they leave go back to those of a unit at rest, so the
// next stream starts as the first did. Between blocks and across parameter changes the memories run
// on (DspBlockHandOver.h).
void CNQFXVst::suspend() noexcept
{
    asWriter (true, [this] { suspendImpl(); });
}

void CNQFXVst::resume() noexcept
{
    asWriter (true, [this] { resumeImpl(); });
}

void CNQFXVst::setSampleRate (float rate) noexcept
{
    asWriter (true,
              [this, rate]
              {
                  sampleRate = rate;
                  sampleRateChanged (rate);
              });
}

void CNQFXVst::setBlockSize (VstInt32 n) noexcept
{
    asWriter (true,
              [this, n]
              {
                  setBlockSizeImpl (n);
              });
}

void CNQFXVst::setParameter (VstInt32 index, float value) noexcept
{
    asWriter (false, [this, index, value] { setParameterImpl (index, value, 0); });
}

float CNQFXVst::getParameter (VstInt32 index) noexcept
{
    std::lock_guard<std::mutex> guard (handOver.writerLock());
    return getParameterImpl (index);
}

void CNQFXVst::getParameterLabel (VstInt32 index, char* label) noexcept
{
    std::lock_guard<std::mutex> guard (handOver.writerLock());
    getParameterLabelImpl (index, label);
}

void CNQFXVst::getParameterDisplay (VstInt32 index, char* text) noexcept
{
    std::lock_guard<std::mutex> guard (handOver.writerLock());
    getParameterDisplayImpl (index, text);
}

void CNQFXVst::getParameterName (VstInt32 index, char* text) noexcept
{
    std::lock_guard<std::mutex> guard (handOver.writerLock());
    getParameterNameImpl (index, text);
}

void CNQFXVst::setProgramName (char* name) noexcept
{
    std::lock_guard<std::mutex> guard (handOver.writerLock());
    copyStringBounded (programName, kProgramNameBytes, name);
}

void CNQFXVst::getProgramName (char* name) noexcept
{
    std::lock_guard<std::mutex> guard (handOver.writerLock());
    copyStringBounded (name, kProgramNameBytes, programName);
}

bool CNQFXVst::getVendorString (char* text) noexcept
{
    copyStringBounded (text, kProductBytes, "ALDOR");
    return true;
}

VstIntPtr CNQFXVst::vendorSpecific (VstInt32 lArg, VstIntPtr lArg2, void* ptrArg, float floatArg) noexcept
{
    if (lArg == kSelectorResetState)
    {
        // The engine asks for resets on the audio thread too: never wait for the lock there.
        resetRequested.store (true, std::memory_order_release);
        std::unique_lock<std::mutex> guard (handOver.writerLock(), std::try_to_lock);
        if (guard.owns_lock())
            serveResetLocked (false);
        return 0;
    }
    VstIntPtr answer = 0;
    if (lArg == kSelectorLoadDefaults)
    {
        // A unit's defaults rewrite its running state in the design copy, which then goes over the
        // live block whole; defaults that change nothing hand over nothing, and the filter memories
        // the audio thread keeps in the live block stay.
        std::lock_guard<std::mutex> guard (handOver.writerLock());
        defaultsLeftAlone = false;
        answer = selectLocked (lArg, lArg2, ptrArg, floatArg);
        if (handOver.isAllocated())
            handOver.publish (! defaultsLeftAlone);
        serveResetLocked (false);
        return answer;
    }
    asWriter (false, [&] { answer = selectLocked (lArg, lArg2, ptrArg, floatArg); });
    return answer;
}

VstIntPtr CNQFXVst::selectLocked (VstInt32 lArg, VstIntPtr lArg2, void* ptrArg, float floatArg) noexcept
{
    const auto index = static_cast<VstInt32> (lArg2);
    switch (lArg)
    {
        case kSelectorSetValue:
            if (ptrArg != nullptr)
                setValue (index, *static_cast<const float*> (ptrArg));
            break;
        case kSelectorGetValue:
            if (ptrArg != nullptr)
                getValue (index, static_cast<float*> (ptrArg));
            break;
        case kSelectorParameterInfo:
            if (ptrArg != nullptr && floatArg >= 0.0f && floatArg < 11.0f)
                getParameterInfo (index, static_cast<VstInt32> (floatArg), ptrArg);
            break;
        case kSelectorValueText:
            if (ptrArg != nullptr)
                getValueText (index, static_cast<char*> (ptrArg));
            break;
        case kSelectorMeterValue:
            if (ptrArg != nullptr)
                getMeterValue (index, static_cast<float*> (ptrArg));
            break;
        case kSelectorCount:
            if (ptrArg != nullptr)
                getCount (index, static_cast<VstInt32*> (ptrArg));
            break;
        case kSelectorAuxCount:
            if (ptrArg != nullptr)
                getAuxCount (index, static_cast<VstInt32*> (ptrArg));
            break;
        case kSelectorAuxValue:
            setAuxValue (index, ptrArg);
            break;
        case kSelectorAuxPair:
            setAuxPair (kSelectorAuxPair, index);
            break;
        case kSelectorLoadDefaults:
            loadDefaults();
            break;
        case kSelectorResetState:
            resetState();
            break;
        case kSelectorClearDefaultsLoaded:
            setDefaultsLoaded (false);
            break;
        case kSelectorValueTextFor:
            if (ptrArg != nullptr)
                getValueTextFor (index, floatArg, static_cast<char*> (ptrArg));
            break;
        default:
            break;
    }
    return 0;
}

void CNQFXVst::designOnePoleLowPass (float fc, FilterCoefficients& out) const noexcept
{
    designOnePoleLowPassAt (getSampleRateValue(), fc, out);
}

void CNQFXVst::designOnePoleHighPass (float fc, FilterCoefficients& out) const noexcept
{
    designOnePoleHighPassAt (getSampleRateValue(), fc, out);
}

void CNQFXVst::designResonantBandPass (float fc, float q, FilterCoefficients& out) const noexcept
{
    designResonantBandPassAt (getSampleRateValue(), fc, q, out);
}

void CNQFXVst::designPeakingEq (float fc, float gainDb, float q, FilterCoefficients& out) const noexcept
{
    designPeakingEqAt (getSampleRateValue(), fc, gainDb, q, out);
}

void CNQFXVst::designFirstOrderHighShelf (float fc, float gainDb, FilterCoefficients& out) const noexcept
{
    designFirstOrderHighShelfAt (getSampleRateValue(), fc, gainDb, out);
}

void CNQFXVst::designFirstOrderShelf (float fc, float gainDb, FilterCoefficients& out) const noexcept
{
    designFirstOrderShelfAt (getSampleRateValue(), fc, gainDb, out);
}

void CNQFXVst::designFirstOrderLowShelf (float fc, float gainDb, FilterCoefficients& out) const noexcept
{
    designFirstOrderLowShelfAt (getSampleRateValue(), fc, gainDb, out);
}

float CNQFXVst::smoothingCoefficientForTime (float ms) const noexcept
{
    return smoothingCoefficientAt (getSampleRateValue(), ms);
}

void CNQFXVst::resetDspBlock() noexcept
{
    if (dspBlock == nullptr)
        return;
    copyDspBlockTemplates (*dspBlock);
    updateDspBlockSmoothing();
}

void CNQFXVst::updateDspBlockSmoothing() noexcept
{
    if (dspBlock != nullptr)
        dspBlock->shared.words[kSharedSmoothingCoefficient].f = smoothingCoefficientForTime (40.0f);
}

void CNQFXVst::answerParameterInfo (const ParameterRecord* table, VstInt32 count, VstInt32 index, VstInt32 field,
                                    void* out, VstInt32 lastField) noexcept
{
    if (table == nullptr || index < 0 || index >= count)
        return;
    copyParameterField (table[index], field, out, lastField);
}

void CNQFXVst::answerText (char* out, std::size_t size, const char* text) noexcept
{
    copyStringBounded (out, size, text);
}
