/*
 * Implements what the table-driven models share: storing and mapping values, formatting their
 * texts, the block frame around the audio routine, and tap tempo with its light. A change enters
 * through setValue, which stores the step, updates the light's period if needed and passes raw and
 * clamped values to the model's stepChanged. On the audio side, processBlock cleans the inputs,
 * runs the light, calls startBlock and then processAudio. The two sides share the tap and light
 * words as relaxed atomics, while the light's running counters belong to the audio thread and are
 * restarted by request.
 */
#include "effects/framework/CNQFXTableModelVst.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <emmintrin.h>
#include <limits>

namespace
{
const char* const kFactorTexts[kNumFactorValues] = {"1/6", "1/4", "1/3", "1/2", "2/3", "3/4",
                                                    "1",   "4/3", "3/2", "2",   "3",   "4"};
// Pairs with kFactorTexts by index: step 6 is "1" and 1.0, step 8 is "3/2" and 1.5.
const float kFactorRatios[kNumFactorValues] = {1.0f / 6.0f, 0.25f, 1.0f / 3.0f, 0.5f, 2.0f / 3.0f, 0.75f,
                                               1.0f,        4.0f / 3.0f, 1.5f, 2.0f, 3.0f,        4.0f};

// One straight stretch of a speed table: from firstStep on, an entry is firstHz plus increment for
// each further step, until the next segment's firstStep.
struct SpeedSegment
{
    int firstStep;
    double firstHz;
    double increment;
};

// Fills a piecewise-linear table; each entry is the float nearest to its decimal value (three places).
template <std::size_t N, std::size_t S>
std::array<float, N> buildSpeedTable (const SpeedSegment (&segments)[S])
{
    std::array<float, N> table {};
    for (std::size_t i = 0; i < N; ++i)
    {
        // Finds the last segment that starts at or before step i, so segments must be listed in
        // ascending order with the first at step 0.
        std::size_t s = 0;
        while (s + 1 < S && static_cast<int> (i) >= segments[s + 1].firstStep)
            ++s;
        const double hz = segments[s].firstHz + (static_cast<double> (i) - segments[s].firstStep) * segments[s].increment;
        // Rounding to thousandths in double removes the small binary error of the sum before it is
        // narrowed. Modulation step 12 is 0.15 + 2 * 0.01 and becomes the float nearest 0.17.
        table[i] = static_cast<float> (std::round (hz * 1000.0) / 1000.0);
    }
    return table;
}

// The values must keep rising from step to step, because finishTap looks for a speed between
// neighbouring entries.
const std::array<float, kModulationSpeedSteps> kModulationSpeeds = buildSpeedTable<kModulationSpeedSteps> (
    {SpeedSegment {0, 0.1, 0.005}, {10, 0.15, 0.01}, {25, 0.3, 0.02}, {40, 0.6, 0.04}, {50, 1.0, 0.05},
     {60, 1.5, 0.1}, {75, 3.0, 0.2}, {90, 6.0, 0.4}});
const std::array<float, kRotarySpeedSteps> kRotarySpeeds = buildSpeedTable<kRotarySpeedSteps> (
    {SpeedSegment {0, 0.8, 0.04}, {5, 1.0, 0.05}, {16, 1.6, 0.1}, {31, 3.2, 0.2}, {46, 6.4, 0.4}});
const std::array<float, kTextremSpeedSteps> kTextremSpeeds = buildSpeedTable<kTextremSpeedSteps> (
    {SpeedSegment {0, 1.0, 0.05}, {11, 1.6, 0.1}, {26, 3.2, 0.2}, {41, 6.4, 0.4}});

// Display values arrive as floats; anything a 32-bit step cannot hold is pinned to its ends, and
// NaN becomes 0, so no conversion is undefined.
std::int32_t truncateToStep (float value) noexcept
{
    if (!(value == value))
        return 0;
    // This is the largest float below 2^31; the next one up is 2^31 itself, which an int32 cannot
    // hold.
    if (value >= 2147483520.0f)
        return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t> (value);
}

std::int32_t clampIndex (std::int32_t v, std::int32_t size) noexcept
{
    // Needs a size of at least 1, since an empty table has no valid index to return.
    return v < 0 ? 0 : (v >= size ? size - 1 : v);
}
} // namespace

const char* factorText (std::int32_t index) noexcept
{
    return index >= 0 && index < kNumFactorValues ? kFactorTexts[index] : "";
}

float factorRatio (std::int32_t index) noexcept
{
    // An unknown factor gives ratio 0, which finishTap turns into the shortest time or the fastest
    // speed.
    return index >= 0 && index < kNumFactorValues ? kFactorRatios[index] : 0.0f;
}

const float* modulationSpeedTable() noexcept { return kModulationSpeeds.data(); }
const float* rotarySpeedTable() noexcept { return kRotarySpeeds.data(); }
const float* textremSpeedTable() noexcept { return kTextremSpeeds.data(); }

std::int32_t calyxFrequencyHz (std::int32_t v) noexcept
{
    // Integer steps, so that the printed frequencies are exact (1200, 12800, ...).
    if (v < 50)
        return v * 20;
    // The stretches meet without a jump: 50 gives 1000, 230 gives 10000 and 330 gives 20000. Step
    // 54 gives 1200.
    if (v < 230)
        return 1000 + (v - 50) * 50;
    if (v < 330)
        return 10000 + (v - 230) * 100;
    return 20000 + (v - 330) * 500;
}

float calyxRateHz (std::int32_t v) noexcept
{
    double hz;
    // Continuous at its joins as well: step 100 is 2 Hz, 160 is 5 Hz and 210 is 10 Hz; step 130
    // gives 3.5 Hz.
    if (v < 100)
        hz = v * 0.02;
    else if (v < 160)
        hz = (v - 100) * 0.05 + 2.0;
    else if (v < 210)
        hz = (v - 160) * 0.1 + 5.0;
    else
        hz = (v - 210) * 0.5 + 10.0;
    return static_cast<float> (hz);
}

void formatSpeed (char* out, std::size_t size, float hz) noexcept
{
    // Shows as many decimals as the speed tables need at each height: 0.105, then 0.17, then 1.6.
    const char* format = hz < 0.15f ? "%.3f" : (hz < 1.5f ? "%.2f" : "%.1f");
    std::snprintf (out, size, format, static_cast<double> (hz));
}

CNQFXTableModelVst::CNQFXTableModelVst (audioMasterCallback audioMaster, const TableModelSpec& spec)
    : CNQFXSteppedUnitVst (audioMaster, spec.records, spec.numParameters, spec.numProgramParameters, spec.displayName,
                           kFieldTapTarget),
      modelSpec (spec)
{
    setNumInputs (spec.numInputs);
    setNumOutputs (spec.numOutputs);
    setUniqueID (spec.uniqueId);
    createUnitDspBlock<MinimalState>();
    initialiseValues();
}

// For models that create their own state block, as CNQFXStatefulModelVst does; the other
// constructor creates a MinimalState block in its place.
CNQFXTableModelVst::CNQFXTableModelVst (audioMasterCallback audioMaster, const TableModelSpec& spec, OwnDspBlock)
    : CNQFXSteppedUnitVst (audioMaster, spec.records, spec.numParameters, spec.numProgramParameters, spec.displayName,
                           kFieldTapTarget),
      modelSpec (spec)
{
    setNumInputs (spec.numInputs);
    setNumOutputs (spec.numOutputs);
    setUniqueID (spec.uniqueId);
    initialiseValues();
}

void CNQFXTableModelVst::initialiseValues() noexcept
{
    const TableModelSpec& spec = modelSpec;
    // The stored values start at the record defaults; models with a signal path map them again
    // through setValue once their own part is built.
    for (VstInt32 i = 0; i < spec.numParameters && i < kMaxParameters; ++i)
    {
        const std::int32_t v = truncateToStep (spec.records[i].defaultValue);
        // Stores directly and skips setValue, as stepChanged of the derived model cannot be
        // reached while this base is being built.
        storeStep (i, v);
        if (i == spec.tapParameter)
            updateTempoPeriod (v);
    }
}

void CNQFXTableModelVst::applyAllDefaults() noexcept
{
    // Meant for a derived constructor's body, once its parameters exist, so that each default also
    // reaches stepChanged.
    for (VstInt32 i = 0; i < modelSpec.numParameters; ++i)
        setValue (i, modelSpec.records[i].defaultValue);
}

namespace
{
// flushInputSample over a run, four samples at a time.
void flushInputRun (float* x, VstInt32 frames) noexcept
{
    const __m128i magnitude = _mm_set1_epi32 (0x7FFFFFFF);
    const __m128i tiny = _mm_set1_epi32 (0x30000000);
    VstInt32 i = 0;
    for (; i + 4 <= frames; i += 4)
    {
        const __m128i bits = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (x + i));
        // With the sign bit masked off, non-negative floats order like their integer bits, so one
        // signed integer compare finds the tiny samples. Their lanes become all ones and the
        // and-not below turns them into +0.
        const __m128i small = _mm_cmplt_epi32 (_mm_and_si128 (bits, magnitude), tiny);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (x + i), _mm_andnot_si128 (small, bits));
    }
    // Takes the zero to three samples left over: 10 frames make two groups of four and two single
    // steps.
    for (; i < frames; ++i)
        flushInputSample (x[i]);
}
} // namespace

void CNQFXTableModelVst::processBlock (float** in, float** out, VstInt32 frames) noexcept
{
    // An empty or unusable block ends here before the light, so tap time does not advance and a
    // pending reset waits for the next real block.
    if (frames <= 0 || in == nullptr || out == nullptr)
        return;
    // Works in place: the host's input buffers themselves are changed.
    for (VstInt32 c = 0; c < modelSpec.numInputs; ++c)
        if (in[c] != nullptr)
            flushInputRun (in[c], frames);
    if (modelSpec.tapForm != TapForm::none)
        runTempoLight (frames);
    // Must precede processAudio, because stateful models answer pending resets here and the audio
    // routine expects the result.
    startBlock();
    processAudio (in, out, frames);
}

void CNQFXTableModelVst::processAudio (float** in, float** out, VstInt32 frames) noexcept
{
    passThrough (in, out, frames);
}

void CNQFXTableModelVst::passThrough (float** in, float** out, VstInt32 frames) const noexcept
{
    const VstInt32 channels = modelSpec.numOutputs < 2 ? modelSpec.numOutputs : 2;
    for (VstInt32 c = 0; c < channels; ++c)
    {
        // Missing outputs are skipped and outputs without an input are silenced. A buffer shared
        // by input and output needs no copy, and memmove allows for partial overlap.
        if (out[c] == nullptr)
            continue;
        const float* src = c < modelSpec.numInputs ? in[c] : nullptr;
        if (src == nullptr)
            std::memset (out[c], 0, sizeof (float) * static_cast<std::size_t> (frames));
        else if (src != out[c])
            std::memmove (out[c], src, sizeof (float) * static_cast<std::size_t> (frames));
    }
}

void CNQFXTableModelVst::runTempoLight (VstInt32 frames) noexcept
{
    const auto timeout = static_cast<std::int32_t> (kBlockRate * modelSpec.tapTimeoutSeconds);
    const auto onSamples = static_cast<float> (static_cast<std::int32_t> (kBlockRate)) * 0.1f;
    const std::int32_t period = ledPeriod.load (std::memory_order_relaxed);
    // Taking the request and clearing it in one step means it is obeyed once. Value 1, from
    // resetState, restarts the period; 2, from loadDefaults, also restarts the lit time.
    const std::int32_t restart = ledRestart.exchange (0, std::memory_order_relaxed);
    if (restart != 0)
    {
        ledCounter = 0;
        if (restart > 1)
            ledOnCount = 0;
    }
    const auto litUntil = static_cast<std::int32_t> (std::ceil (onSamples));
    // The light's counters move by whole runs of samples: a run of tap counting up to its timeout,
    // then runs between the period's restarts, each lit for its first `onSamples`.
    float led = tapLed.load (std::memory_order_relaxed);
    VstInt32 i = 0;
    if (frames > 0 && tapCounting.load (std::memory_order_relaxed) != 0)
    {
        led = 1.0f;
        const std::int32_t count = tapCount.load (std::memory_order_relaxed);
        // The tap ends when its count exceeds the timeout: with timeout 100 and count 98, the
        // third sample brings it to 101 and ends it.
        const std::int64_t untilTimeout = static_cast<std::int64_t> (timeout) - count + 1; // the sample that ends it
        if (untilTimeout <= frames)
        {
            tapCount.store (0, std::memory_order_relaxed);
            tapCounting.store (0, std::memory_order_relaxed);
            // Uses at least one sample, even when the count was already past the timeout; the rest
            // of the block goes to the blinking below.
            i = static_cast<VstInt32> (untilTimeout < 1 ? 1 : untilTimeout);
        }
        else
        {
            tapCount.store (count + frames, std::memory_order_relaxed);
            i = frames;
        }
    }
    while (i < frames)
    {
        // The restart takes one sample of its own, lit but not counted. With period 0 this branch
        // is taken for each sample, so the light stays on.
        if (ledCounter >= period)
        {
            led = 1.0f;
            ledCounter = 0;
            ledOnCount = 0;
            ++i;
            continue;
        }
        // The run stops at the end of the block or of the period, whichever comes first, so no
        // restart falls inside it.
        const std::int32_t run = std::min<std::int64_t> (frames - i, static_cast<std::int64_t> (period) - ledCounter);
        // The counts stay far below 2^24, where every integer is a float: the light is on while the
        // count is below litUntil.
        const std::int32_t left = litUntil - ledOnCount;
        const std::int32_t lit = left < 0 ? 0 : (left < run ? left : run);
        ledOnCount += lit;
        ledCounter += run;
        // Keeps the state of the run's last sample: with 2 lit samples left and a run of 4, the
        // light ends up off.
        led = lit == run ? 1.0f : 0.0f;
        i += run;
    }
    tapLed.store (led, std::memory_order_relaxed);
}

void CNQFXTableModelVst::updateTempoPeriod (std::int32_t v) noexcept
{
    std::int32_t period = 0;
    if (modelSpec.tapForm == TapForm::delayTime)
    {
        period = static_cast<std::int32_t> (static_cast<float> (v) * 0.001f * kBlockRate);
    }
    else if (modelSpec.tapForm == TapForm::speedStep && modelSpec.speedTable != nullptr)
    {
        // The index is clamped because setValue can store a step beyond the table when
        // clampOnSetValue is off.
        const float hz = modelSpec.speedTable[clampIndex (v, modelSpec.speedTableSize)];
        period = static_cast<std::int32_t> (kBlockRate / hz);
    }
    ledPeriod.store (period < 0 ? 0 : period, std::memory_order_relaxed);
}

void CNQFXTableModelVst::setValue (VstInt32 index, float value) noexcept
{
    if (index < 0 || index >= modelSpec.numParameters)
        return;
    const ParameterRecord& record = modelSpec.records[index];
    // The limits are truncated like the value itself, so the clamp ends on whole steps.
    if (modelSpec.clampOnSetValue)
        value = clampToRange (value, static_cast<float> (truncateToStep (record.min)),
                              static_cast<float> (truncateToStep (record.max)));
    const std::int32_t v = truncateToStep (value);
    storeStep (index, v);
    if (index == modelSpec.tapParameter)
        updateTempoPeriod (v);
    // Comes after the store and the period update, so a model's stepChanged already sees the new
    // step through valueOf.
    valueChanged (index, v);
}

void CNQFXTableModelVst::valueChanged (VstInt32 index, std::int32_t value) noexcept
{
    if (index < 0 || index >= modelSpec.numParameters)
        return;
    const ParameterRecord& record = modelSpec.records[index];
    const std::int32_t lo = static_cast<std::int32_t> (record.min), hi = static_cast<std::int32_t> (record.max);
    const std::int32_t v = value < lo ? lo : (value > hi ? hi : value);
    // Passes both forms: `value` as stored and v pinned to the record. An unclamped 7 on a 0..4
    // choice arrives as 7 and 4, so the model can tell an excess from the top choice.
    stepChanged (index, value, v, stepToNormalized (v, record.steps, 0));
}

float CNQFXTableModelVst::lfoLowPassPole (std::int32_t hundredthsOfHz) const noexcept
{
    FilterCoefficients c;
    // The argument counts hundredths, so 250 designs a low-pass at 2.5 Hz; only its pole is
    // returned.
    designOnePoleLowPass (static_cast<float> (hundredthsOfHz) * 0.01f, c);
    return c.a1;
}

void CNQFXTableModelVst::formatValue (VstInt32 index, std::int32_t v, char* out, bool forDisplay) const noexcept
{
    if (out == nullptr)
        return;
    // Written before the index test, so that a bad index, or a rule that finds nothing to print,
    // leaves an empty text and not old contents.
    out[0] = 0;
    if (index < 0 || index >= modelSpec.numParameters)
        return;
    const ValueTextRule rule = modelSpec.texts != nullptr ? modelSpec.texts[index] : ValueTextRule {};
    constexpr std::size_t size = kValueTextBytes;
    switch (rule.format)
    {
        case ValueFormat::integer: std::snprintf (out, size, "%d", v); break;
        case ValueFormat::tenth: std::snprintf (out, size, "%.1f", static_cast<double> (static_cast<float> (v) * 0.1f)); break;
        case ValueFormat::tenthPlusOne:
            // Maps steps 0..90 to 1.0..10.0; step 52 reads 6.2.
            std::snprintf (out, size, "%.1f", static_cast<double> (static_cast<float> (v) * 0.1f + 1.0f));
            break;
        case ValueFormat::hundredth:
            std::snprintf (out, size, "%.2f", static_cast<double> (static_cast<float> (v) * 0.01f));
            break;
        case ValueFormat::factor: copyStringBounded (out, size, factorText (v)); break;
        // Wide arithmetic: a value set directly may sit at either end of the 32-bit range.
        case ValueFormat::choicePlusOne: std::snprintf (out, size, "%lld", static_cast<long long> (v) + 1); break;
        case ValueFormat::speed:
            // A value beyond the table (only possible through a direct setValue) shows its nearest end.
            if (modelSpec.speedTable != nullptr && modelSpec.speedTableSize > 0)
                formatSpeed (out, size, modelSpec.speedTable[clampIndex (v, modelSpec.speedTableSize)]);
            break;
        case ValueFormat::nameList:
            if (rule.names != nullptr && v >= 0 && v < rule.nameCount)
                copyStringBounded (out, size, rule.names[v]);
            break;
        case ValueFormat::zeroOrNot:
            if (rule.names != nullptr)
                copyStringBounded (out, size, rule.names[v != 0 ? 1 : 0]);
            break;
        case ValueFormat::signedOffset:
            // Only values above the offset get a plus sign: with arg 5, step 7 reads +2, 5 reads 0
            // and 3 reads -2.
            std::snprintf (out, size, v > rule.arg ? "+%lld" : "%lld", static_cast<long long> (v) - rule.arg);
            break;
        case ValueFormat::scaled: std::snprintf (out, size, "%lld", static_cast<long long> (v) * rule.arg); break;
        case ValueFormat::displayOnly:
            if (forDisplay)
                std::snprintf (out, size, "%d", v);
            // Returns past the unit below, so getValueText stays wholly empty for this format.
            return;
        case ValueFormat::frequencyStep: std::snprintf (out, size, "%d", calyxFrequencyHz (v)); break;
        case ValueFormat::rateStep:
            std::snprintf (out, size, "%.2f", static_cast<double> (calyxRateHz (v)));
            break;
    }
    if (!forDisplay && modelSpec.appendUnit)
        appendStringBounded (out, size, modelSpec.records[index].unit, kUnitBytes);
}

void CNQFXTableModelVst::getValueText (VstInt32 index, char* out) noexcept
{
    formatValue (index, valueOf (index), out, false);
}

void CNQFXTableModelVst::getValueTextFor (VstInt32 index, float value, char* out) noexcept
{
    // Formats a value without storing it, cutting fractions as setValue does so that the preview
    // matches.
    formatValue (index, truncateToStep (value), out, false);
}

void CNQFXTableModelVst::getParameterDisplayImpl (VstInt32 index, char* text) noexcept
{
    formatValue (index, valueOf (index), text, true);
}

void CNQFXTableModelVst::getMeterValue (VstInt32 index, float* out) noexcept
{
    if (out == nullptr || modelSpec.tapForm == TapForm::none)
        return;
    // Meter 0 tells whether a tap is being timed and meter 1 is the light; getAuxCount reports
    // these two.
    if (index == 0)
        *out = tapCounting.load (std::memory_order_relaxed) != 0 ? 1.0f : 0.0f;
    else if (index == 1)
        *out = tapLed.load (std::memory_order_relaxed);
}

void CNQFXTableModelVst::getAuxCount (VstInt32, VstInt32* out) noexcept
{
    if (out != nullptr && modelSpec.tapForm != TapForm::none)
        *out = 2;
}

void CNQFXTableModelVst::setAuxValue (VstInt32 index, void* in) noexcept
{
    if (modelSpec.tapForm == TapForm::none)
        return;
    auto* out = static_cast<VstInt32*> (in);
    switch (index)
    {
        case 0:
            // Only starts the count, which runTempoLight advances. It relies on tapCount being 0
            // already, as the finish, cancel, timeout and restore paths leave it.
            tapCounting.store (1, std::memory_order_relaxed);
            if (out != nullptr)
                *out = 0;
            break;
        case 1:
            if (tapCounting.load (std::memory_order_relaxed) == 0)
            {
                // No tap is running, for instance because it timed out; -1 tells the caller that
                // nothing was set.
                if (out != nullptr)
                    *out = -1;
                break;
            }
            tapCounting.store (0, std::memory_order_relaxed);
            finishTap (out);
            break;
        case 2:
            tapCounting.store (0, std::memory_order_relaxed);
            tapCount.store (0, std::memory_order_relaxed);
            break;
        default: break;
    }
}

void CNQFXTableModelVst::finishTap (VstInt32* out) noexcept
{
    const float ratio = factorRatio (valueOf (modelSpec.factorParameter));
    const float count = static_cast<float> (tapCount.load (std::memory_order_relaxed));
    const float fs = getSampleRateValue();
    const ParameterRecord& record = modelSpec.records[modelSpec.tapParameter];
    std::int32_t result = 0;
    if (modelSpec.tapForm == TapForm::delayTime)
    {
        // Samples to milliseconds, scaled by the factor: at 44100 Hz, 22050 samples with ratio 0.5
        // give 250 ms.
        const double ms = static_cast<double> (count) * ratio / fs * 1000.0;
        const auto lo = truncateToStep (record.min);
        const auto hi = truncateToStep (record.max);
        result = ms < lo ? lo : (ms > hi ? hi : static_cast<std::int32_t> (ms));
    }
    else
    {
        const float period = count * ratio;
        // A zero count or ratio counts as infinitely fast and so picks the last step, without a
        // division by zero.
        const float f = period > 0.0f ? fs / period : std::numeric_limits<float>::infinity();
        const float* table = modelSpec.speedTable;
        const std::int32_t last = modelSpec.speedTableSize - 1;
        result = last;
        for (std::int32_t g = 0; g < last; ++g)
            if (table[g] <= f && f < table[g + 1])
            {
                result = g;
                break;
            }
        if (f > table[last])
            result = last;
        else if (f < table[0])
            result = 0;
    }
    if (out != nullptr)
        *out = result;
    // Going through setValue stores the step, retimes the light and updates the model's sound,
    // just as a knob change would.
    setValue (modelSpec.tapParameter, static_cast<float> (result));
    tapCount.store (0, std::memory_order_relaxed);
}

void CNQFXTableModelVst::loadDefaults() noexcept
{
    if (!modelSpec.hasLoadDefaults)
        return;
    resetDspBlock();
    clearSignalState();
    // A negative firstRestoredParameter means starting after the program's parameters, which then
    // keep their values.
    const VstInt32 first = modelSpec.firstRestoredParameter >= 0 ? modelSpec.firstRestoredParameter
                                                                 : modelSpec.numProgramParameters;
    for (VstInt32 i = first; i < modelSpec.numParameters; ++i)
        setValue (i, modelSpec.records[i].defaultValue);
    tapCount.store (0, std::memory_order_relaxed);
    tapCounting.store (0, std::memory_order_relaxed);
    tapLed.store (0.0f, std::memory_order_relaxed);
    // A modulation model's light forgets its period with the defaults: it stays lit (counter 0 reaches
    // period 0 every sample) until the speed is set again. A delay's period is its TIME, which stays.
    if (modelSpec.tapForm == TapForm::speedStep)
        ledPeriod.store (0, std::memory_order_relaxed);
    ledRestart.store (2, std::memory_order_relaxed);
    setDefaultsLoaded (true);
}

void CNQFXTableModelVst::resetState() noexcept
{
    clearSignalState();
    // The counters are the audio thread's; it restarts them at its next block.
    std::int32_t expected = 0;
    // Posts 1 only if nothing is waiting, so a reset cannot weaken a 2 left by loadDefaults that
    // the audio thread has not yet taken.
    ledRestart.compare_exchange_strong (expected, 1, std::memory_order_relaxed);
}

