/*
 * Passes one channel through a smoothed mute and estimates its pitch from the distances between
 * zero crossings of a band-limited copy. For each sample processBlock filters, times the running
 * half wave and hands a finished one to halfWaveEnded, which stores its length and, after a
 * positive one, turns the period from findPeriod into a note. publish copies the result to the
 * meters once per block. The parameter side writes the designed part of TunerState through design,
 * while the block routine works on liveState.
 */
#include "effects/utility/CNQFXTunerVst.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

const ParameterRecord CNQFXTunerVst::kParameters[kNumParameters] = {
    { kParameterPlain, "Calibration", "Hz", 70, 1.0f, 410.0f, 480.0f, 440.0f, 0, 0, 0 },
    { kParameterPlain, "Mute", "", 2, 1.0f, 0.0f, 1.0f, 0.0f, 0, 0, 0 },
};

namespace
{
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHighestC = 4186.009044809578; // highest C of an 88-key piano
// Equals 2^(-53/1200): two lengths whose shorter-to-longer ratio reaches it are at most 53 cents
// apart. The next constant does the same for 14 cents.
constexpr double kRatio53Cents = 0.9698498624201005;
constexpr double kRatio14Cents = 0.9919458924296789;
constexpr double kSilencePeak = 0.0005;
// Counted in samples whatever the rate: half a second at 44.1 kHz, about 0.23 s at 96 kHz.
constexpr int kHoldSamples = 22050;
constexpr int kMaxPeriods = 16;
} // namespace

CNQFXTunerVst::CNQFXTunerVst (audioMasterCallback audioMaster) : CNQFXRecordUnitVst (audioMaster, kParameters, kNumParameters, 0, nullptr, kFieldDefault)
{
    setNumInputs (1);
    setNumOutputs (1);
    // The offset of muteGain marks the end of the designed half, so a field the audio thread
    // writes has to be declared from muteGain on.
    design = createUnitDspBlock<TunerState> (offsetof (TunerState, muteGain));
    design->calibration = 440.0;
    // The analysis starts as a reset one, the first block clearing it.
    design->analysisResets = 1;
    sampleRateChanged (getSampleRateValue());
}

void CNQFXTunerVst::processVariantImpl (float** in, float** out, VstInt32 frames) noexcept
{
    processReplacing (in, out, frames);
}

void CNQFXTunerVst::sampleRateChanged (float fs) noexcept
{
    design->rate = fs > 0.0f ? fs : 44100.0;
    const double c0 = -2.0 * std::cos (kTwoPi * 20.0 / design->rate);
    // Reduces to (1 - sin w) / cos w with w at 20 Hz, the pole of a first-order high-pass that is
    // 3 dB down there; about 0.99715 at 44.1 kHz.
    design->hpCoefficient = (std::sqrt (16.0 - 4.0 * c0 * c0) - 4.0) / (2.0 * c0);
    const double d = 4.0 - 2.0 * std::cos (kTwoPi * 4000.0 / design->rate);
    // The smaller root of p² - d·p + 1 = 0, the condition for a one-pole low-pass to be 3 dB down
    // at 4 kHz. At 44.1 kHz d is about 2.316 and the pole 0.574; the other root exceeds 1 and
    // would be unstable.
    design->lpCoefficient = (d - std::sqrt (d * d - 4.0)) / 2.0;
    design->longestHalfWave = design->rate * 0.131;
    design->shortestPeriod = design->rate / kHighestC;
    design->longestPeriod = design->rate / 13.75;
}

void CNQFXTunerVst::processBlock (float** in, float** out, VstInt32 frames) noexcept
{
    if (frames <= 0 || in == nullptr || out == nullptr || in[0] == nullptr || out[0] == nullptr)
        return;
    const float* src = in[0];
    float* dst = out[0];
    TunerState& s = *liveState<TunerState>();
    // Comparing counts lets the audio thread notice a reset without writing to the designed half.
    if (s.analysisResetsSeen != s.analysisResets)
    {
        s.analysisResetsSeen = s.analysisResets;
        clearAnalysis (s);
    }
    // Scales each high-pass section to a gain of 1 at half the sample rate.
    const double k = (1.0 + s.hpCoefficient) / 2.0;
    for (VstInt32 i = 0; i < frames; ++i)
    {
        const double x = src[i];
        // The gain closes 1 % of its distance per sample, so switching the mute makes no step.
        // Going down from 1 it is cut to exactly 0 after about 1146 samples. The analysis below
        // uses x itself and therefore keeps tuning while muted.
        if (!s.muted)
            s.muteGain = 0.99 * s.muteGain + 0.01;
        else
            s.muteGain = s.muteGain >= 1e-5 ? 0.99 * s.muteGain : 0.0;
        dst[i] = static_cast<float> (x * s.muteGain);

        // Four first-order high-pass sections (20 Hz) in transposed form, then four one-pole low-passes
        // (4 kHz). Memories pass through (v + 1) − 1 so that none becomes denormal.
        double v = x;
        for (double& m : s.hpMemory)
        {
            const double y = k * v + m;
            // Under a floating-point mode that permits reassociation the + 1 and - 1 would cancel,
            // and the denormal protection with them.
            m = ((-k * v + s.hpCoefficient * y) + 1.0) - 1.0;
            v = y;
        }
        for (double& m : s.lpMemory)
        {
            m = ((m + (v - m) * (1.0 - s.lpCoefficient)) + 1.0) - 1.0;
            v = m;
        }

        if (s.holdCounter > 0)
            --s.holdCounter;

        const int sign = v >= 0.0 ? 1 : 0;
        // A counter of 0 means that timing was restarted, so this sample opens a half wave
        // whatever its sign. An exact zero doesn't end one, which also keeps the divisor of the
        // interpolation below from being 0.
        if (sign == s.previousSign || s.halfWaveCounter == 0.0 || v == 0.0)
        {
            s.halfWaveCounter += 1.0;
            if (sign == 1)
                s.positivePeak = std::fmax (s.positivePeak, v);
            else
                s.negativePeak = std::fmax (s.negativePeak, -v);
            // No crossing for 0.131 s: timing restarts, but the note stays on display until the
            // hold has run out.
            if (s.halfWaveCounter > s.longestHalfWave)
            {
                resetCrossing (s);
                if (s.holdCounter == 0)
                    clearNote (s);
            }
        }
        else
        {
            // Each peak loses 10 % when a half wave of its sign ends, so it follows a fading note.
            // Once both are below kSilencePeak the crossings count as noise and are no longer
            // stored.
            const bool endedPositive = s.previousSign == 1;
            if (endedPositive)
                s.positivePeak *= 0.9;
            else
                s.negativePeak *= 0.9;
            if (std::fmax (s.positivePeak, s.negativePeak) < kSilencePeak)
            {
                resetCrossing (s);
                s.positivePeak = s.negativePeak = 0.0;
                if (s.holdCounter == 0)
                    clearNote (s);
            }
            else
            {
                // The crossing lies between the previous and the current sample.
                const double fraction = s.previousSample / (s.previousSample - v);
                // With samples 0.3 and -0.1 the fraction is 0.75: the ended half wave gets 0.75 of
                // the step and the next starts at 0.25, so successive lengths add up without loss.
                const double length = s.halfWaveCounter + fraction;
                halfWaveEnded (s, endedPositive, length);
                s.halfWaveCounter = 1.0 - fraction;
            }
        }
        s.previousSample = v;
        s.previousSign = sign;
    }
    publish (s);
}

void CNQFXTunerVst::halfWaveEnded (TunerState& s, bool positive, double length) noexcept
{
    s.halfPeriodRing[s.ringIndex] = length;
    s.ringIndex = (s.ringIndex + 1) % kRingSize;
    if (s.ringCount < kRingSize)
        ++s.ringCount;
    // Evaluating only at falling crossings gives one estimate per cycle of the filtered signal.
    if (!positive)
        return;
    const double period = findPeriod (s);
    if (period <= 0.0)
        return;
    // Semitone scale with the reference A at 69. At 44.1 kHz a period of 100 samples is 441 Hz, so
    // with A = 440 m is about 69.039: class 9, deviation 0.039.
    const double m = 69.0 + 12.0 * std::log2 ((s.rate / period) / s.calibration);
    // Two successive estimates must agree within 5 cents before the note changes, so a single
    // stray period shows nothing.
    if (std::fabs (m - s.previousEstimate) <= 0.05)
    {
        const double n = std::floor (m + 0.5);
        const double deviation = m - n;
        const int cls = ((static_cast<int> (n) % 12) + 12) % 12;
        // Within one note class the deviation is averaged, taking 1 % of each new value; a new
        // class takes its deviation at once, so nothing of the old note leaks in.
        if (cls == s.noteIndex)
            s.noteDeviation = deviation + (s.noteDeviation - deviation) * 0.99;
        else
            s.noteDeviation = deviation;
        s.noteIndex = cls;
        s.noteValue = s.noteIndex + s.noteDeviation;
    }
    s.previousEstimate = m;
    // Any period found renews the hold, even if its estimate was not accepted.
    s.holdCounter = kHoldSamples;
}

double CNQFXTunerVst::findPeriod (const TunerState& s) noexcept
{
    // Sum of `count` ring entries ending `back` entries before the newest.
    auto sum = [&s] (int count, int back) {
        // The double modulo brings negative positions back into the ring: with ringIndex 0 the
        // newest entry is at -1, which becomes 63.
        double total = 0.0;
        for (int j = 0; j < count; ++j)
            total += s.halfPeriodRing[((s.ringIndex - 1 - back - j) % kRingSize + kRingSize) % kRingSize];
        return total;
    };
    double strong[kMaxPeriods], weak[kMaxPeriods];
    int strongCount = 0, weakCount = 0;
    for (int k = 1; k <= kMaxPeriods && 2 * k + 4 <= s.ringCount; ++k)
    {
        // Compares the last 2k half waves with the same span taken one and two cycles earlier; a
        // span that holds whole periods repeats. If cycles of 60 and 40 samples alternate, k = 1
        // compares 60 with 40 and is rejected, while k = 2 gives 100 each time.
        const double a = sum (2 * k, 0), b = sum (2 * k, 2), c = sum (2 * k, 4);
        // Spans grow with k, so one that is too long ends the search, while one that is too short
        // is merely skipped.
        if (a > s.longestPeriod || b > s.longestPeriod || c > s.longestPeriod)
            break;
        if (a < s.shortestPeriod)
            continue;
        const double rb = std::fmin (a, b) / std::fmax (a, b);
        const double rc = std::fmin (a, c) / std::fmax (a, c);
        if (rb < kRatio53Cents || rc < kRatio53Cents)
            continue;
        if (rb >= kRatio14Cents || rc >= kRatio14Cents)
            strong[strongCount++] = a;
        else
            weak[weakCount++] = a;
    }
    // The list is ascending, so this returns the shortest span with at least four near multiples
    // of 2 to 7 times its length; 100, 200, 300, 400, 500 gives 100. Since the multiples must also
    // fit longestPeriod, the result is at most about a fifth of that limit.
    auto examine = [] (const double* list, int count) {
        if (count < 5)
            return 0.0;
        for (int i = 0; i < count; ++i)
        {
            int hits = 0;
            for (int j = i + 1; j < count; ++j)
            {
                const double ratio = list[j] / list[i];
                const double n = std::floor (ratio + 0.5);
                if (n >= 2.0 && n <= 7.0 && std::fabs (ratio - n) <= (n - 1.0) / 32.0)
                    ++hits;
            }
            if (hits >= 4)
                return list[i];
        }
        return 0.0;
    };
    // Loosely matching spans are consulted only when the closely matching ones yield no period.
    const double p = examine (strong, strongCount);
    return p > 0.0 ? p : examine (weak, weakCount);
}

void CNQFXTunerVst::resetCrossing (TunerState& s) noexcept
{
    s.halfWaveCounter = 0.0;
    s.positivePeak = s.negativePeak = 0.0;
}

// A previousEstimate of 0 lies below any reachable m, so after clearing two fresh estimates are
// needed again.
void CNQFXTunerVst::clearNote (TunerState& s) noexcept
{
    s.noteIndex = -1;
    s.noteDeviation = 0.0;
    s.noteValue = 0.0;
    s.previousEstimate = 0.0;
}

// The three stores are independent, so a reader can meet values from two different blocks.
void CNQFXTunerVst::publish (const TunerState& s) noexcept
{
    meterValue.store (static_cast<float> (s.noteValue), std::memory_order_relaxed);
    meterIndex.store (static_cast<float> (s.noteIndex), std::memory_order_relaxed);
    meterDeviation.store (static_cast<float> (s.noteDeviation), std::memory_order_relaxed);
}

void CNQFXTunerVst::clearAnalysis (TunerState& s) noexcept
{
    for (double& r : s.halfPeriodRing)
        r = 0.0;
    s.ringIndex = s.ringCount = 0;
    s.halfWaveCounter = 0.0;
    s.previousSample = 0.0;
    s.previousSign = 1;
    s.positivePeak = s.negativePeak = 0.0;
    // The output fades in from silence after a reset.
    s.muteGain = 0.0;
    for (double& m : s.hpMemory)
        m = 0.0;
    for (double& m : s.lpMemory)
        m = 0.0;
    s.holdCounter = 0;
    clearNote (s);
}

// Also lifts the mute.
void CNQFXTunerVst::resetAnalysis() noexcept
{
    asWriter (false,
              [this]
              {
                  design->muted = 0;
                  ++design->analysisResets;
              });
    // The results read as cleared at once; the next block starts from a cleared analysis.
    meterValue.store (0.0f, std::memory_order_relaxed);
    meterIndex.store (-1.0f, std::memory_order_relaxed);
    meterDeviation.store (0.0f, std::memory_order_relaxed);
}

void CNQFXTunerVst::setCalibration (VstInt32 hz) noexcept
{
    asWriter (false, [this, hz] { design->calibration = static_cast<double> (hz < 410 ? 410 : (hz > 480 ? 480 : hz)); });
}

void CNQFXTunerVst::setValue (VstInt32 index, float value) noexcept
{
    if (index < 0 || index >= kNumParameters)
        return;
    const auto& r = kParameters[index];
    setParameterImpl (index, static_cast<float> (normalizeInRange (value, r.min, r.max)), 0);
}

void CNQFXTunerVst::getValue (VstInt32 index, float* out) noexcept
{
    if (index < 0 || index >= kNumParameters || out == nullptr)
        return;
    const auto& r = kParameters[index];
    *out = static_cast<float> (denormalizeInRange (getParameterImpl (index), r.min, r.max));
}

void CNQFXTunerVst::getCount (VstInt32 which, VstInt32* out) noexcept
{
    if (out != nullptr && (which == kCountProgramParameters || which == kCountAllParameters))
        *out = 1;
}

void CNQFXTunerVst::getValueText (VstInt32 index, char* out) noexcept
{
    if (out == nullptr)
        return;
    if (index == kCalibration)
        std::snprintf (out, kValueTextBytes, "%3d Hz", static_cast<int> (design->calibration));
    else
        getParameterDisplayImpl (index, out);
}

// Index 0 is class plus deviation, 1 the class or -1 for none, 2 the deviation in semitones. Other
// indices leave out untouched.
void CNQFXTunerVst::getMeterValue (VstInt32 index, float* out) noexcept
{
    if (out == nullptr)
        return;
    if (index == 0)
        *out = meterValue.load (std::memory_order_relaxed);
    else if (index == 1)
        *out = meterIndex.load (std::memory_order_relaxed);
    else if (index == 2)
        *out = meterDeviation.load (std::memory_order_relaxed);
}

void CNQFXTunerVst::setParameterImpl (VstInt32 index, float t, VstInt32) noexcept
{
    t = clampToRange (t, 0.0f, 1.0f);
    if (index == kCalibration)
        design->calibration = static_cast<double> (static_cast<int> (t * 70.0f + 410.0f + 1e-3f)); // whole Hz; the margin absorbs float rounding of t
    else if (index == kMute)
        design->muted = t >= 0.5f;
}

// Inverse of setParameterImpl: 445 Hz reads as 0.5, which stores 445 again.
float CNQFXTunerVst::getParameterImpl (VstInt32 index) noexcept
{
    if (index == kCalibration)
        return static_cast<float> ((design->calibration - 410.0) / 70.0);
    if (index == kMute)
        return design->muted ? 1.0f : 0.0f;
    return 0.0f;
}

void CNQFXTunerVst::getParameterLabelImpl (VstInt32 index, char* label) noexcept
{
    answerText (label, kUnitBytes, index == kCalibration ? "Hz" : "");
}

void CNQFXTunerVst::getParameterDisplayImpl (VstInt32 index, char* text) noexcept
{
    if (text == nullptr)
        return;
    if (index == kCalibration)
        std::snprintf (text, kValueTextBytes, "%3d", static_cast<int> (design->calibration));
    else if (index == kMute)
        copyStringBounded (text, kValueTextBytes, design->muted ? "On" : "Off");
    else
        text[0] = 0;
}

