#include "effects/framework/CNQFXVst.h"

#include "platform/vst/VstStrings.h"

#include <cstring>

CNQFXVst::CNQFXVst (audioMasterCallback master) : AudioEffectX (master, 1, kNumParameterSlots)
{
    canProcessReplacing (true);
    copyStringBounded (programName, sizeof (programName), "Default");
    defaultsLoaded = false;
}

CNQFXVst::~CNQFXVst()
{
    destroyDspBlock (dspBlock);
}

void CNQFXVst::setSampleRate (float rate) noexcept
{
    sampleRate = rate;
    sampleRateChanged (rate);
}

void CNQFXVst::setProgramName (char* name) noexcept
{
    copyStringBounded (programName, kProgramNameBytes, name);
}

void CNQFXVst::getProgramName (char* name) noexcept
{
    copyStringBounded (name, kProgramNameBytes, programName);
}

bool CNQFXVst::getVendorString (char* text) noexcept
{
    copyStringBounded (text, kProductBytes, "ALDOR");
    return true;
}

VstIntPtr CNQFXVst::vendorSpecific (VstInt32 lArg, VstIntPtr lArg2, void* ptrArg, float floatArg) noexcept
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
