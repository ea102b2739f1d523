#include "effects/utility/CNQFXTarnVst.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const ParameterRecord CNQFXTarnVst::kParameters[kNumParameters] = {
    { kParameterPlain, "Calibration", "Hz", 71, 1.0f, 410.0f, 480.0f, 440.0f, 0, 0, 0 },
    { kParameterPlain, "Mute", "", 2, 1.0f, 0.0f, 1.0f, 0.0f, 0, 0, 0 },
    { kParameterPlain, "LPF Fc", "Hz", 4991, 1.0f, 10.0f, 5000.0f, 239.0f, 0, 0, 0 },
    { kParameterPlain, "HPF Fc", "Hz", 1991, 1.0f, 10.0f, 2000.0f, 10.0f, 0, 0, 0 },
    { kParameterPlain, "DB Update Time", "ms", 100, 1.0f, 1.0f, 100.0f, 20.0f, 0, 0, 0 },
    { kParameterFrequencyHz, "SHEQFc", "Hz", 15901, 1.0f, 100.0f, 16000.0f, 3581.0f, 0, 0, 0 },
    { kParameterLevelDb, "SHEQGain", "dB", 881, 1.0f, -640.0f, 240.0f, 0.0f, 0, 0, 0 },
};

// Analysis record at rest: no pitch. The span window of 816..1633 samples spans one octave.
const CNQFXTarnVst::TarnPitchState CNQFXTarnVst::kPitchTemplate = [] {
    TarnPitchState s {};
    s.minSpan = 816;
    s.maxSpan = 1633;
    s.toleranceRatio = 0.046876431f;
    s.jitterLimit = 6;
    s.confirmTolerance = 23;
    s.requiredConsistent = 4;
    s.failureLimit = 3000;
    s.noteClass = -1;
    s.deviation = -0.5f;
    s.shelf = { 0, 0, 0, 0, 0 };
    s.highPass = { 0, 0, 0, 0, 0 };
    return s;
}();

namespace
{
constexpr double kCalibrationBase = 445.0;
} // namespace

CNQFXTarnVst::CNQFXTarnVst (audioMasterCallback audioMaster) : CNQFXRecordUnitVst (audioMaster, kParameters, kNumParameters, 2, "Tarn", kFieldDefault)
{
    setNumInputs (1);
    setNumOutputs (1);
    setUniqueID (makeFourCC ('P', 'R', 'G', 'M'));
    pitch = createUnitDspBlock<TarnPitchState>();
    *pitch = kPitchTemplate;
    pitch->sampleRate = getSampleRateValue();
    CNQFXVst::sampleRateChanged (getSampleRateValue());
    for (VstInt32 i = 0; i < kNumParameters; ++i)
        storeParameter (i, kParameters[i].defaultValue);
    designFilters();
    updateCounter = 0;
    muteGain = 0.0;
    setDefaultsLoaded (true);
}

void CNQFXTarnVst::processBlock (float** in, float** out, VstInt32 frames) noexcept
{
    if (frames <= 0 || in == nullptr || out == nullptr || in[0] == nullptr || out[0] == nullptr)
        return;
    const float* src = in[0];
    float* dst = out[0];
    TarnPitchState& p = *liveState<TarnPitchState>();
    if (p.noteSerial != seenNoteSerial)
    {
        lastNoteSpan = -2.0f;
        seenNoteSerial = p.noteSerial;
    }
    const bool muted = p.muted != 0;
    const float b = p.lowPassPole;
    // The update time is in seconds: counted at the rate the unit runs at.
    const auto updateLimit = static_cast<std::uint32_t> (p.updateInterval * p.sampleRate);

    for (VstInt32 i = 0; i < frames; ++i)
    {
        const float x = src[i];
        if (muted)
            muteGain = muteGain < 0.00001 ? 0.0 : muteGain * 0.99;
        else
            muteGain = 0.99 * muteGain + 0.01;
        dst[i] = static_cast<float> (static_cast<double> (x) * muteGain);

        const float y = clampUnit (antiDenormal ((1.0f - b) * x + b * p.filterState));
        p.filterState = y;
        const VstInt32 sign = y >= 0.0f ? 1 : 0;
        ++p.samplesSinceCrossing;
        if (sign < p.previousSign)
        {
            std::memmove (p.crossingIntervals + 1, p.crossingIntervals, sizeof (VstInt32) * 15);
            p.crossingIntervals[0] = p.samplesSinceCrossing;
            p.samplesSinceCrossing = 0;
            p.hypothesis = 1;
        }
        else
        {
            testHypothesis (p, p.hypothesis);
            const VstInt32 next = p.hypothesis + 1;
            p.hypothesis = (next >= 5 || p.newPeriodFlag != 0) ? 0 : next;
        }
        p.previousSign = sign;

        if (updateCounter > updateLimit)
        {
            confirmSpan (p);
            updateCounter = 0;
        }
        updateNote (p);
        ++updateCounter;
    }
    meterNote.store (p.noteNumber, std::memory_order_relaxed);
    meterClass.store (static_cast<float> (p.noteClass), std::memory_order_relaxed);
    meterDeviation.store (p.deviation, std::memory_order_relaxed);
}

void CNQFXTarnVst::testHypothesis (TarnPitchState& p, VstInt32 n) noexcept
{
    if (n < 1 || n > 4)
        return;
    const VstInt32* k = p.crossingIntervals;
    VstInt32 period = 0;
    for (VstInt32 j = 0; j < n; ++j)
        period += k[j];
    const auto tolerance = static_cast<VstInt32> (static_cast<float> (period) * p.toleranceRatio);
    const bool match = std::abs (k[0] - k[n]) <= tolerance && std::abs ((k[0] + k[1]) - (k[n] + k[n + 1])) <= tolerance;
    if (match)
        acceptPeriod (p, period);
    else if (n == 4)
        ++p.failureCount;
}

void CNQFXTarnVst::acceptPeriod (TarnPitchState& p, VstInt32 period) noexcept
{
    if (std::abs (period - p.lastPeriod) > p.jitterLimit)
    {
        p.consistentCount = 0;
        ++p.failureCount;
    }
    else
    {
        ++p.consistentCount;
        if (p.consistentCount >= p.requiredConsistent)
        {
            std::memmove (p.periodHistory + 1, p.periodHistory, sizeof (VstInt32) * 31);
            p.periodHistory[0] = period;
            p.failureCount = 0;
        }
    }
    p.lastPeriod = period;
    p.newPeriodFlag = 1;
}

void CNQFXTarnVst::confirmSpan (TarnPitchState& p) noexcept
{
    if (p.newPeriodFlag == 0)
        return;
    p.newPeriodFlag = 0;
    const VstInt32* h = p.periodHistory;
    const float lo = static_cast<float> (p.minSpan);
    const float hi = static_cast<float> (p.maxSpan);
    const float tol = static_cast<float> (p.confirmTolerance);
    auto inside = [lo, hi] (float s) { return lo < s && s < hi; };

    float s = static_cast<float> (h[0]);
    if (inside (s))
    {
        p.measuredSpan = s;
        return;
    }
    // Sums of 2, 4, 8 and 16 periods, each checked against the period just before them.
    for (int count = 2; count <= 16; count *= 2)
    {
        s = 0.0f;
        for (int j = 0; j < count; ++j)
            s += static_cast<float> (h[j]);
        if (std::fabs (s / static_cast<float> (count) - static_cast<float> (h[count])) > tol)
            return;
        if (inside (s))
        {
            p.measuredSpan = s;
            return;
        }
    }
}

void CNQFXTarnVst::updateNote (TarnPitchState& p) noexcept
{
    const float n = p.measuredSpan * p.calibrationRatio;
    float span = static_cast<float> (p.minSpan) >= n ? 2.0f * n : n;
    if (p.failureCount >= p.failureLimit)
        span = -1.0f;
    p.effectiveSpan = span;
    if (span > 0.0f)
    {
        const float fs = p.sampleRate;
        if (span == lastNoteSpan && fs == lastNoteRate && p.noteClass >= 0)
            return; // same span, same note: skip the logarithm
        const float r = fs / span / static_cast<float> (kCalibrationBase);
        p.noteNumber = static_cast<float> (12.0 * std::log2 (static_cast<double> (r)) + 69.0);
        const float v = p.noteNumber + 0.5f;
        const auto note = static_cast<VstInt32> (v);
        p.deviation = (v - 0.5f) - static_cast<float> (note);
        p.noteClass = ((note % 12) + 12) % 12;
        lastNoteSpan = span;
        lastNoteRate = fs;
    }
    else
    {
        p.noteClass = -1;
        p.deviation = -0.5f;
        lastNoteSpan = -2.0f;
    }
}

void CNQFXTarnVst::storeParameter (VstInt32 index, float value) noexcept
{
    const auto v = static_cast<VstInt32> (value);
    values[index] = v;
    switch (index)
    {
        case kCalibration:
            setValueIfNoRamp (0, &pitch->calibrationRatio, static_cast<float> (v / kCalibrationBase));
            ++pitch->noteSerial;
            break;
        case kLpfFc:
        {
            FilterCoefficients c;
            designOnePoleLowPass (static_cast<float> (v), c);
            setValueIfNoRamp (0, &pitch->lowPassPole, c.a1);
            break;
        }
        case kHpfFc:
        {
            FilterCoefficients c;
            designOnePoleHighPass (static_cast<float> (v), c);
            pitch->highPass = c;
            break;
        }
        case kMute:
            pitch->muted = v;
            break;
        case kDbUpdateTime:
            setValueIfNoRamp (0, &pitch->updateInterval, static_cast<float> (v) * 0.001f);
            break;
        case kShelfGain:
            shelfGainDb = static_cast<float> (v) * 0.1f;
            [[fallthrough]];
        case kShelfFc:
        {
            FilterCoefficients c;
            designFirstOrderHighShelf (static_cast<float> (values[kShelfFc]), shelfGainDb, c);
            pitch->shelf = c;
            break;
        }
        default:
            break;
    }
}

void CNQFXTarnVst::setValue (VstInt32 index, float value) noexcept
{
    if (index < 0 || index >= kNumParameters)
        return;
    // Values from the preferences are held to the record's range (a calibration of 0 would divide by 0).
    storeParameter (index, clampToRange (value, kParameters[index].min, kParameters[index].max));
}

void CNQFXTarnVst::getValue (VstInt32 index, float* out) noexcept
{
    if (index >= 0 && index < kNumParameters && out != nullptr)
        *out = static_cast<float> (values[index]);
}

void CNQFXTarnVst::getMeterValue (VstInt32 index, float* out) noexcept
{
    if (out == nullptr)
        return;
    if (index == 0)
        *out = meterNote.load (std::memory_order_relaxed);
    else if (index == 1)
        *out = meterClass.load (std::memory_order_relaxed);
    else if (index == 2)
        *out = meterDeviation.load (std::memory_order_relaxed);
}

void CNQFXTarnVst::loadDefaults() noexcept
{
    resetDspBlock();
    *pitch = kPitchTemplate;
    ++pitch->noteSerial;
    meterClass.store (-1.0f, std::memory_order_relaxed);
    meterDeviation.store (-0.5f, std::memory_order_relaxed);
    sampleRateChanged (getSampleRateValue());
    for (VstInt32 i = 0; i < kNumParameters; ++i)
        setValue (i, kParameters[i].defaultValue);
    setDefaultsLoaded (true);
}

void CNQFXTarnVst::setParameterImpl (VstInt32 index, float t, VstInt32) noexcept
{
    if (index < 0 || index >= kNumParameters)
        return;
    // A step of the record counted from its minimum, so that 0..1 covers the display range.
    const auto& r = kParameters[index];
    setValue (index, r.min + static_cast<float> (normalizedToStep (clampToRange (t, 0.0f, 1.0f), r.steps, 0)));
}

float CNQFXTarnVst::getParameterImpl (VstInt32 index) noexcept
{
    if (index < 0 || index >= kNumParameters)
        return 0.0f;
    const auto& r = kParameters[index];
    return stepToNormalized (values[index] - static_cast<VstInt32> (r.min), r.steps, 0);
}

void CNQFXTarnVst::getParameterDisplayImpl (VstInt32 index, char* text) noexcept
{
    if (text == nullptr)
        return;
    switch (index)
    {
        case kCalibration: std::snprintf (text, kValueTextBytes, "%3d", values[index]); break;
        case kMute: copyStringBounded (text, kValueTextBytes, values[index] != 0 ? "ON" : "OFF"); break;
        case kShelfGain:
            std::snprintf (text, kValueTextBytes, "%.1f", static_cast<double> (static_cast<float> (values[index]) * 0.1f));
            break;
        case kLpfFc:
        case kHpfFc:
        case kDbUpdateTime:
        case kShelfFc: std::snprintf (text, kValueTextBytes, "%d", values[index]); break;
        default: text[0] = 0; break;
    }
}

void CNQFXTarnVst::sampleRateChanged (float rate) noexcept
{
    CNQFXVst::sampleRateChanged (rate);
    pitch->sampleRate = getSampleRateValue();
    designFilters();
    ++pitch->noteSerial;
}

void CNQFXTarnVst::designFilters() noexcept
{
    storeParameter (kLpfFc, static_cast<float> (values[kLpfFc]));
    storeParameter (kHpfFc, static_cast<float> (values[kHpfFc]));
    storeParameter (kShelfFc, static_cast<float> (values[kShelfFc]));
}
