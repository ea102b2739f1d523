/*
 * Runs a stereo signal through overlapping 8192-sample frames and scales each spectral bin by a
 * gain taken from the level and phase relation of its two channels. processBlock stores input in a
 * ring per channel, plays out and clears the accumulators, and calls processFrame whenever the
 * write position meets the next frame position. processFrame transforms both channels, lets
 * applyBinGains ask beamCurve for each gain in the band, transforms back and overlap-adds the
 * windowed result. The parameter methods share only atomic fields with that path, while the ring,
 * the accumulators and their positions belong to the processing side and are cleared by a resume.
 */
#include "DizezuZovevavo/src/CDizezuZovevavo.h"

#include "DizezuZovevavo/src/RealFft.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

// The rows follow the order of the Parameter enum, because setValue, the text methods and the
// normalised accessors index them by it. The band rows hold bin numbers, not frequencies;
// getValueText does the conversion. The width minimum of 0.1 keeps the division by the squared
// width in beamCurve away from zero.
const ParameterRecord CDizezuZovevavo::kParameters[kNumParameters] = {
    {2, "Reduction/Extraction", "", 0, 1.0f, 0.0f, 1.0f, 0.0f, 0, 0, 0},
    {2, "On/Off", "", 0, 1.0f, 0.0f, 1.0f, 1.0f, 0, 0, 0},
    {1, "Beam Type", "", 0, 1.0f, 0.0f, 5.0f, 0.0f, 0, 0, 0},
    {0, "Beam Width", "", 0, 0.01f, 0.1f, 1.0f, 0.4f, 0, 0, 0},
    {0, "Beam Direction", "", 0, 0.01f, -2.0f, 2.0f, 0.0f, 0, 0, 0},
    {0, "Beam Gain", "", 0, 0.01f, 0.0f, 2.0f, 1.0f, 0, 0, 0},
    {0, "Band Min", "Hz", 0, 1.0f, 1.0f, 200.0f, 80.0f, 0, 0, 0},
    {0, "Band Max", "Hz", 0, 1.0f, 30.0f, 3000.0f, 1600.0f, 0, 0, 0},
    {2, "Algorithm", "", 0, 1.0f, 0.0f, 1.0f, 1.0f, 0, 0, 0},
    {1, "Sieve Version", "", 0, 1.0f, 1.0f, 2.0f, 2.0f, 0, 0, 0},
};

namespace
{
// Indexed by the stored beam type, so the order must match the cases of the switch in beamCurve.
const char* const kBeamTypeNames[] = {"Beam", "Dip", "Left Shelf", "Right Shelf", "Beam 2", "Dip 2"};

// The band texts use this fixed factor (not 44100 / 8192), whatever the sample rate.
constexpr double kBinToHz = 5.3833;

bool inRange (VstInt32 index) noexcept
{
    return index >= 0 && index < CDizezuZovevavo::kNumParameters;
}

int roundedPercent (float v) noexcept
{
    // Floor after adding a half sends ties upwards for both signs: 0.125 gives 13, and -0.125
    // gives -12.
    return static_cast<int> (std::floor (static_cast<double> (v) * 100.0 + 0.5));
}

// The inverse transform's normalisation 2 / 8192.
constexpr double kInverseScale = 1.0 / 4096.0;

// Synthesis window 0.5 - 0.5 cos (2 pi k / 8191): symmetric, with a cosine period of 8191 rather
// than 8192, so the overlapped pair sums to between 0.99981 and 1. Built once at load time, so the
// audio thread only reads it.
struct SynthesisWindow
{
    SynthesisWindow() noexcept
    {
        for (int k = 0; k < CDizezuZovevavo::kFrameSize; ++k)
            values[static_cast<std::size_t> (k)] = 0.5 - 0.5 * std::cos (2.0 * M_PI * k / 8191.0);
    }
    std::array<double, CDizezuZovevavo::kFrameSize> values {};
};
const SynthesisWindow kSynthesisWindow;

const double* synthesisWindow() noexcept
{
    return kSynthesisWindow.values.data();
}

// Flush-to-zero and denormals-are-zero for the duration of a block, on whichever thread runs it;
// the caller's own setting comes back afterwards.
class ScopedFlushDenormals
{
public:
    ScopedFlushDenormals() noexcept
    {
#if defined(__SSE2__)
        saved = _mm_getcsr();
        // 0x8000 is the flush-to-zero bit and 0x0040 the denormals-are-zero bit; the other control
        // bits, such as the rounding mode, stay as the caller had them.
        _mm_setcsr (saved | 0x8040u);
#endif
    }
    ~ScopedFlushDenormals()
    {
#if defined(__SSE2__)
        _mm_setcsr (saved);
#endif
    }
    // A copy would restore the saved register a second time at its own end, so copying is ruled
    // out.
    ScopedFlushDenormals (const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator= (const ScopedFlushDenormals&) = delete;

private:
    unsigned int saved = 0;
};
} // namespace

CDizezuZovevavo::CDizezuZovevavo (audioMasterCallback audioMaster) : CNQFXVst (audioMaster)
{
    for (int c = 0; c < 2; ++c)
    {
        // The arrays start with indeterminate contents; resumeImpl at the end of the constructor
        // gives them their first values.
        inputRing[c].reset (new float[kFrameSize]);
        accumulator[c].reset (new double[kFrameSize]);
        frameBuffer[c].reset (new double[kFrameSize]);
    }
    fftWorkIndex.reset (new int[kWorkIndexSize]);
    fftTable.reset (new double[kBins]);
    previousGain.reset (new double[kBins]);
    setNumInputs (2);
    setNumOutputs (2);
    setUniqueID (makeFourCC ('Q', 'T', 'G', 'C'));
    setInitialDelay (kLatency);
    // Ascending order matters for the band pair: the minimum is stored first, and the maximum is
    // then checked against it.
    for (VstInt32 i = 0; i < kNumParameters; ++i)
        setValue (i, kParameters[i].defaultValue);
    resumeImpl();
}

CDizezuZovevavo::~CDizezuZovevavo() = default;

void CDizezuZovevavo::clearProcessingState() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        std::memset (inputRing[c].get(), 0, sizeof (float) * kFrameSize);
        std::memset (accumulator[c].get(), 0, sizeof (double) * kFrameSize);
        std::memset (frameBuffer[c].get(), 0, sizeof (double) * kFrameSize);
    }
    // A zeroed work index makes the transform rebuild its tables inside the next frame.
    std::memset (fftWorkIndex.get(), 0, sizeof (int) * kWorkIndexSize);
    // The table contents count for nothing once the work index is zero, since the next transform
    // fills them again.
    std::memset (fftTable.get(), 0, sizeof (double) * kBins);
    // Every byte 0x01: about 7.75e-304 per gain, which acts as 0 but keeps stored programs'
    // first smoothed frames exactly as they have always sounded.
    std::memset (previousGain.get(), 0x01, sizeof (double) * kBins);
}

void CDizezuZovevavo::resumeImpl() noexcept
{
    // The four positions are kept, so frames keep their phase across a resume.
    clearProcessingState();
}

// Splits the call into runs that stop at frame positions and at the ring's end, so frames fall on
// the same samples whatever the block size. With 512 samples to do, a write position of 4000 and
// the next frame at 4096, it copies 96 samples, processes a frame, then copies the other 416. An
// early return leaves the positions where they were.
void CDizezuZovevavo::processBlock (float** in, float** out, VstInt32 frames) noexcept
{
    if (frames <= 0 || in == nullptr || out == nullptr)
        return;
    const ScopedFlushDenormals noDenormals;
    const bool extractionNow = extraction.load (std::memory_order_relaxed);
    const bool onNow = on.load (std::memory_order_relaxed);
    const bool smoothNow = smooth.load (std::memory_order_relaxed);
    // The two limits are separate loads, so a store from another thread can fall between them and
    // give hi below lo. applyBinGains copes: its gain loop then runs zero times and its fills stay
    // inside the arrays.
    const std::int32_t lo = bandMin.load (std::memory_order_relaxed);
    const std::int32_t hi = bandMax.load (std::memory_order_relaxed);
    VstInt32 n = 0;
    while (n < frames)
    {
        // The test comes before the copy because the slot at the write position still holds the
        // oldest sample of the frame, which the coming run overwrites. Both positions start at 0,
        // so the first call begins with a frame of silence.
        if (ringWritePos == ringReadPos)
            processFrame (extractionNow, onNow, smoothNow, lo, hi);
        // A run of samples up to the next frame or the end of the ring, whichever comes first;
        // outputPos always equals ringWritePos, so the accumulators are read at the same places.
        const int untilFrame = ((ringReadPos - ringWritePos - 1) & (kFrameSize - 1)) + 1;
        // Equal positions give 8192 and not 0 in untilFrame, thanks to the subtraction and
        // addition of 1, so a run is at least one sample long and the loop advances.
        const int run = std::min ({static_cast<int> (frames - n), untilFrame, kFrameSize - ringWritePos});
        const int at = ringWritePos;
        // Both inputs are taken before any output is written, so the buffers may be shared.
        for (int c = 0; c < 2; ++c)
        {
            float* ring = inputRing[c].get() + at;
            const float* source = in[c];
            if (source == nullptr)
            {
                // A missing input channel enters as silence, so old ring contents do not come
                // round again in later frames.
                std::fill (ring, ring + run, 0.0f);
                continue;
            }
            source += n;
            // A sample that is not a number or infinite would poison whole frames of both
            // channels (through the position measure); it enters as silence, so the output stays
            // finite.
            for (int i = 0; i < run; ++i)
                ring[i] = std::isfinite (source[i]) ? source[i] : 0.0f;
        }
        for (int c = 0; c < 2; ++c)
        {
            double* acc = accumulator[c].get() + at;
            if (float* target = out[c]; target != nullptr)
                for (int i = 0; i < run; ++i)
                    target[n + i] = static_cast<float> (acc[i]);
            // Cleared even when the output channel is missing: the same slots take the sums of
            // later frames, which are added to whatever is there.
            std::fill (acc, acc + run, 0.0);
        }
        ringWritePos = (ringWritePos + run) & (kFrameSize - 1);
        outputPos = ringWritePos;
        n += run;
    }
}

void CDizezuZovevavo::processFrame (bool extractionMode, bool onNow, bool smoothNow, std::int32_t lo,
                                    std::int32_t hi) noexcept
{
    // The frame is the 8192 samples before the current one, oldest first, with no analysis window:
    // the ring from the read position to its end, then from its start.
    const int firstPart = kFrameSize - ringReadPos;
    // Copying into a separate buffer leaves the ring intact, because the newer half of these
    // samples is needed again as the older half of the next frame.
    for (int c = 0; c < 2; ++c)
    {
        const float* ring = inputRing[c].get();
        double* frame = frameBuffer[c].get();
        for (int k = 0; k < firstPart; ++k)
            frame[k] = static_cast<double> (ring[ringReadPos + k]);
        for (int k = firstPart; k < kFrameSize; ++k)
            frame[k] = static_cast<double> (ring[k - firstPart]);
    }
    // Moved on only after the copy above has used the old value. From here the write position has
    // 4096 samples to go until the next frame.
    ringReadPos = (ringReadPos + kHop) & (kFrameSize - 1);
    // The work sizes are exactly the minimum for 8192 points: 66 ints and 4096 doubles. If
    // kFrameSize grows without them, realFft returns false and leaves the frame untransformed. The
    // channels run one after the other, so they can share one pair of work areas.
    for (int c = 0; c < 2; ++c)
        realFft (kFrameSize, 1, frameBuffer[c].get(), fftWorkIndex.get(), kWorkIndexSize, fftTable.get(), kBins);
    // Both spectra must be ready at this point, since each gain depends on the left and right
    // values of the same bin.
    applyBinGains (lo, hi, extractionMode, smoothNow, !onNow);
    for (int c = 0; c < 2; ++c)
        realFft (kFrameSize, -1, frameBuffer[c].get(), fftWorkIndex.get(), kWorkIndexSize, fftTable.get(), kBins);
    const double* window = synthesisWindow();
    // At this moment accumulatePos equals the ring's write position, so the frame's oldest sample
    // is the next one to be played, 8192 samples after it came in. With accumulatePos at 4096, the
    // first 4096 values go to the end of the accumulator and the rest to its start.
    const int beforeWrap = kFrameSize - accumulatePos;
    for (int c = 0; c < 2; ++c)
    {
        double* frame = frameBuffer[c].get();
        for (int k = 0; k < kFrameSize; ++k)
            frame[k] = frame[k] * kInverseScale * window[k];
        double* acc = accumulator[c].get();
        for (int k = 0; k < beforeWrap; ++k)
            acc[accumulatePos + k] += frame[k];
        for (int k = beforeWrap; k < kFrameSize; ++k)
            acc[k - beforeWrap] += frame[k];
    }
    accumulatePos = (accumulatePos + kHop) & (kFrameSize - 1);
}

// Works in place on the two packed spectra, where bin i sits at 2i (real) and 2i + 1 (imaginary).
// The band is half open: with limits 80 and 1600, bins 80 to 1599 get a gain. When the unit is
// off, bins in the band pass unchanged and those outside it are cleared.
void CDizezuZovevavo::applyBinGains (std::int32_t lo, std::int32_t hi, bool extractionMode, bool smoothNow,
                                     bool off) noexcept
{
    // The start is at least 1 because the pair at index 0 is not a complex bin: it packs the real
    // values of bin 0 and bin 4096. The upper clamp keeps 2i + 1 inside the 8192-value frame.
    const int s = lo <= 1 ? 1 : std::min (lo, static_cast<std::int32_t> (kBins));
    const int e = hi <= 1 ? 1 : std::min (hi, static_cast<std::int32_t> (kBins));
    double* left = frameBuffer[0].get();
    double* right = frameBuffer[1].get();
    if (!off)
    {
        const bool powerRatio = version.load (std::memory_order_relaxed) == 1;
        // The smoothing memory holds one gain per bin, shared by both channels. It is not touched
        // while the unit is off or for bins outside the band, so those entries keep their last
        // value.
        double* previous = previousGain.get();
        for (int i = s; i < e; ++i)
        {
            double& lr = left[2 * i];
            double& li = left[2 * i + 1];
            double& rr = right[2 * i];
            double& ri = right[2 * i + 1];
            const double pl = lr * lr + li * li;
            const double pr = rr * rr + ri * ri;
            double x;
            if (powerRatio)
            {
                // Logarithm of the power ratio, positive when the right channel is louder: right
                // power 100 against left power 1 gives 2. The floor of 1e-12 avoids the logarithm
                // of zero and places a bin silent in both channels at 0.
                x = std::log10 (std::max (pr, 1e-12)) - std::log10 (std::max (pl, 1e-12));
            }
            else
            {
                // 0 / 0 for a bin silent in both channels: the curve's comparisons handle it.
                const double dr = lr - rr, di = li - ri;
                // The distance runs from 0 for identical channels, through 1 when one channel is
                // silent, to 2 for equal and opposite ones. For left 1 and right 2 it is 1 / 5 =
                // 0.2.
                const double d = (dr * dr + di * di) / (pl + pr);
                // The louder channel sets the sign, right being positive. Equal powers take the
                // negative side, so equal and opposite channels land at -2.
                x = pr - pl > 0.0 ? d : -d;
            }
            double g = beamCurve (x);
            if (smoothNow)
                g = 0.5 * (previous[i] + g);
            // The two modes are complements: in the band, the extracted and the reduced bin add up
            // to the input bin. Using one factor for all four values keeps the phase and the
            // left-right balance of the bin.
            const double factor = extractionMode ? 1.0 - g : g;
            lr *= factor;
            li *= factor;
            rr *= factor;
            ri *= factor;
            // The smoothed gain is stored, not the raw one, so the average is recursive: from 0
            // towards a steady 1 the frames give 0.5, 0.75, 0.875. With smoothing off the raw gain
            // is stored, and a later switch to smoothing continues from it.
            previous[i] = g;
        }
    }
    // In reduction with the unit on, bins outside the band pass through unchanged. In the other
    // cases only the band may be heard, so the rest is cleared.
    if (extractionMode || off)
    {
        for (double* spectrum : {left, right})
        {
            // This also clears the packed pair at index 0, hence bin 0 and bin 4096. With an empty
            // band (s equal to e), the two fills together silence the frame.
            std::fill (spectrum, spectrum + 2 * s, 0.0);
            if (e < kBins)
                std::fill (spectrum + 2 * e, spectrum + kFrameSize, 0.0);
        }
    }
}

// Maps a stereo position to a gain from 0 to 1. Each field is loaded once here, so one bin sees
// one set of values, but a store during a frame can reach only its later bins.
double CDizezuZovevavo::beamCurve (double x) const noexcept
{
    const double c = beamDirection.load (std::memory_order_relaxed);
    const double wd = beamWidth.load (std::memory_order_relaxed);
    const double a = beamGain.load (std::memory_order_relaxed);
    // The bell is 1 at its centre and about 0.37 (1 / e) at a distance of wd.
    const auto gauss = [wd] (double u) { return std::exp (-(u * u) / (wd * wd)); };
    // Written so that a position that is not a number fails every comparison.
    const auto beam2 = [&]() {
        if (a < 1.0)
            return a * gauss (x - c);
        // From gain 1 up, the excess becomes half the width of a flat top. With c = 0 and a = 1.5
        // the curve is 1 from -0.5 to 0.5 and falls off as a bell beyond either edge.
        const double h = a - 1.0;
        if (x < c - h)
            return gauss (x - (c - h));
        if (x > c + h)
            return gauss (x - (c + h));
        return 1.0;
    };
    double g = 0.0;
    switch (beamType.load (std::memory_order_relaxed))
    {
        case 0: g = a * gauss (x - c); break;
        case 1: g = 1.0 - a * gauss (x - c); break;
        // Holds a from the centre rightwards and falls off to its left; the next case is the
        // mirror image.
        case 2: g = x - c < 0.0 ? a * gauss (x - c) : a; break;
        case 3: g = x - c > 0.0 ? a * gauss (x - c) : a; break;
        case 4: g = beam2(); break;
        case 5: g = 1.0 - beam2(); break;
        default: g = 0.0; break;
    }
    // The negated test also catches a value that is not a number and turns it into 1. Without
    // that, smoothing would store it and the bin's average could not recover. Gains above 1 are
    // cut here, which gives the plain beam a flat top when a exceeds 1.
    if (!(g < 1.0))
        return 1.0;
    // The dips can go below zero: at the centre with a = 2, type 1 gives 1 - 2 = -1, which becomes
    // 0.
    return g < 0.0 ? 0.0 : g;
}

// Takes plain values, not normalised ones, and clamps them to the row's range. An index out of
// range changes nothing.
void CDizezuZovevavo::setValue (VstInt32 index, float value) noexcept
{
    if (!inRange (index))
        return;
    // Storing any parameter puts the version back to 2 first, so a version of 1 lasts only until
    // the next store; a caller that wants 1 has to set kVersion last.
    version.store (2, std::memory_order_relaxed);
    const ParameterRecord& record = kParameters[index];
    const float v = clampToRange (value, record.min, record.max);
    switch (index)
    {
        case kExtraction: extraction.store (v >= 0.5f, std::memory_order_relaxed); break;
        case kOn: on.store (v >= 0.5f, std::memory_order_relaxed); break;
        // The cast drops the fraction, so 2.9 selects type 2.
        case kBeamType: beamType.store (static_cast<std::int32_t> (v), std::memory_order_relaxed); break;
        case kBeamWidth: beamWidth.store (v, std::memory_order_relaxed); break;
        case kBeamDirection: beamDirection.store (v, std::memory_order_relaxed); break;
        case kBeamGain: beamGain.store (v, std::memory_order_relaxed); break;
        case kBandMin:
        {
            const auto lo = static_cast<std::int32_t> (v);
            bandMin.store (lo, std::memory_order_relaxed);
            // Pushes the maximum up to keep the limits in order: with the maximum at 30, a minimum
            // of 100 makes both 100, which is an empty band.
            if (bandMax.load (std::memory_order_relaxed) < lo)
                bandMax.store (lo, std::memory_order_relaxed);
            break;
        }
        case kBandMax:
        {
            const auto hi = static_cast<std::int32_t> (v);
            const std::int32_t lo = bandMin.load (std::memory_order_relaxed);
            // Here the minimum wins: a maximum below it is raised to it, and the minimum stays as
            // it is.
            bandMax.store (hi < lo ? lo : hi, std::memory_order_relaxed);
            break;
        }
        case kSmooth: smooth.store (v >= 0.5f, std::memory_order_relaxed); break;
        case kVersion: version.store (static_cast<std::int32_t> (v), std::memory_order_relaxed); break;
        default: break;
    }
}

// Leaves out untouched for an index out of range, so callers set their own default first.
void CDizezuZovevavo::getValue (VstInt32 index, float* out) noexcept
{
    if (out == nullptr || !inRange (index))
        return;
    switch (index)
    {
        case kExtraction: *out = extraction.load() ? 1.0f : 0.0f; break;
        case kOn: *out = on.load() ? 1.0f : 0.0f; break;
        case kBeamType: *out = static_cast<float> (beamType.load()); break;
        case kBeamWidth: *out = beamWidth.load(); break;
        case kBeamDirection: *out = beamDirection.load(); break;
        case kBeamGain: *out = beamGain.load(); break;
        case kBandMin: *out = static_cast<float> (bandMin.load()); break;
        case kBandMax: *out = static_cast<float> (bandMax.load()); break;
        case kSmooth: *out = smooth.load() ? 1.0f : 0.0f; break;
        case kVersion: *out = static_cast<float> (version.load()); break;
        default: break;
    }
}

void CDizezuZovevavo::getParameterInfo (VstInt32 index, VstInt32 field, void* out) noexcept
{
    // The record has no flag fields: fields above 7 write nothing.
    answerParameterInfo (kParameters, kNumParameters, index, field, out, kFieldDefault);
}

// Reports 9, one less than the table holds, so the version stays out of the count though its index
// still works in the other methods.
void CDizezuZovevavo::getCount (VstInt32, VstInt32* out) noexcept
{
    if (out != nullptr)
        *out = kNumCountedParameters;
}

void CDizezuZovevavo::getValueText (VstInt32 index, char* out) noexcept
{
    if (out == nullptr || !inRange (index))
        return;
    constexpr std::size_t size = kValueTextBytes;
    switch (index)
    {
        case kExtraction: copyStringBounded (out, size, extraction.load() ? "Extraction" : "Reduction"); break;
        case kOn: copyStringBounded (out, size, on.load() ? "On" : "Off"); break;
        case kBeamType:
        {
            const std::int32_t t = beamType.load();
            copyStringBounded (out, size, t >= 0 && t <= 5 ? kBeamTypeNames[t] : "");
            break;
        }
        case kBeamWidth: std::snprintf (out, size, "%d%%", roundedPercent (beamWidth.load())); break;
        case kBeamDirection:
        {
            // The sign moves into the letter and the number is printed positive: -0.4 gives L040,
            // 0 gives C000 and 1.25 gives R125. Rounding comes first, so a tiny offset reads as
            // centre.
            const int c = roundedPercent (beamDirection.load());
            if (c == 0)
                std::snprintf (out, size, "C%03d", c);
            else if (c < 0)
                std::snprintf (out, size, "L%03d", -c);
            else
                std::snprintf (out, size, "R%03d", c);
            break;
        }
        case kBeamGain: std::snprintf (out, size, "%d%%", roundedPercent (beamGain.load())); break;
        // The stored limit is a bin number: 80 * 5.3833 prints as 430.66 Hz.
        case kBandMin: std::snprintf (out, size, "%.2f Hz", bandMin.load() * kBinToHz); break;
        case kBandMax: std::snprintf (out, size, "%.2f Hz", bandMax.load() * kBinToHz); break;
        case kSmooth: copyStringBounded (out, size, smooth.load() ? "Smooth" : "Strong"); break;
        case kVersion: copyStringBounded (out, size, version.load() == 1 ? "v1.0.0" : "v2.0.0"); break;
        default: break;
    }
}

// Turns a normalised value into the row's range and hands it to setValue, so truncation and the
// band order rule apply here too. The last argument is ignored and the change is not ramped here.
void CDizezuZovevavo::setParameterImpl (VstInt32 index, float t, VstInt32) noexcept
{
    if (!inRange (index))
        return;
    const ParameterRecord& record = kParameters[index];
    const auto v = static_cast<float> (denormalizeInRange (t, record.min, record.max));
    setValue (index, clampToRange (v, record.min, record.max));
}

// Works from the stored value, not the last one sent, so a truncated or pushed limit reads back as
// it took effect.
float CDizezuZovevavo::getParameterImpl (VstInt32 index) noexcept
{
    if (!inRange (index))
        return 0.0f;
    float v = 0.0f;
    getValue (index, &v);
    const ParameterRecord& record = kParameters[index];
    return static_cast<float> (normalizeInRange (v, record.min, record.max));
}

void CDizezuZovevavo::getParameterDisplayImpl (VstInt32 index, char* text) noexcept
{
    getValueText (index, text);
}

void CDizezuZovevavo::getParameterNameImpl (VstInt32 index, char* text) noexcept
{
    if (text != nullptr && inRange (index))
        copyStringBounded (text, kNameBytes, kParameters[index].name);
}
