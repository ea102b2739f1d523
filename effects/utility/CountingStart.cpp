/*
 * Recognises a count-in of evenly spaced taps on an otherwise quiet input, answers each tap with a
 * MIDI note and a click, and sends a start note when the beat after the last tap runs out. The
 * input goes to the first output unchanged, the click to the second. processReplacing runs the
 * detection sample by sample and calls onTap and onStart; other threads reach it only through
 * settings and runRequest, both picked up at the start of a block.
 */
#include "effects/utility/CountingStart.h"

#include "effects/framework/ParameterMapping.h"

#include <cmath>
#include <cstdio>

const ParameterRecord CountingStart::kParameters[kNumParameters] = {
    { kParameterPlain, "Sense", "", 0, 0.001f, 0.0f, 1.0f, 0.47f, 0, 0, 0 },
    { kParameterPlain, "Count Volume", "", 0, 1.0f, 0.0f, 150.0f, 90.0f, 0, 0, 0 },
    { kParameterPlain, "Timing Adjustment", "msec", 0, 1.0f, -500.0f, 0.0f, 0.0f, 0, 0, 0 },
};

namespace
{
// The envelope falls to 1/e in about 38400 samples, 0.87 s at 44.1 kHz, so the ringing of a tap
// rarely counts as a new rise.
constexpr float kEnvelopeDecay = 0.99997395f;
constexpr float kClickFade = 0.953877f;
constexpr float kQuietRatio = 0.05f;
} // namespace

CountingStart::CountingStart (audioMasterCallback audioMaster)
    : CountingStart (audioMaster, std::make_unique<ClickPlektra>())
{
}

CountingStart::CountingStart (audioMasterCallback audioMaster, std::unique_ptr<ClickPlektra> clicks)
    : AudioEffectX (audioMaster, 1, kNumParameters), click (std::move (clicks))
{
    // Replaced by an empty, silent click, because the block routine uses the pointer unchecked.
    if (click == nullptr)
        click = std::make_unique<ClickPlektra> (std::vector<std::int16_t> {}, std::vector<std::int16_t> {});
    setUniqueID (makeFourCC ('Q', 'T', 'C', 'S'));
    setNumInputs (1);
    setNumOutputs (2);
    canProcessReplacing (true);
    setInitialDelay (0);
    click->setLevel (0.8f);
    settings.change ([this] (Settings& d) { d.rate = getSampleRate(); });
    resetDetection();
}

CountingStart::~CountingStart() = default;

void CountingStart::suspend() noexcept
{
    requestRun (false);
}

void CountingStart::resume() noexcept
{
    requestRun (true);
}

// Packs the active flag into bit 0 and a request count above it, so that one atomic carries both.
// From 5 (count 2, active) a suspend gives 6 (count 3, inactive). Every call raises the count, so
// even a repeated resume restarts the detection; several calls between two blocks cause one
// restart, with the last flag.
void CountingStart::requestRun (bool activate) noexcept
{
    std::uint32_t now = runRequest.load (std::memory_order_relaxed);
    std::uint32_t next;
    do
        next = (((now >> 1) + 1u) << 1) | (activate ? 1u : 0u);
    while (! runRequest.compare_exchange_weak (now, next, std::memory_order_acq_rel, std::memory_order_relaxed));
}

void CountingStart::setSampleRate (float rate) noexcept
{
    AudioEffectX::setSampleRate (rate);
    settings.change ([rate] (Settings& d) { d.rate = rate; });
}

// Envelope, window and click fade carry on across a reset. beatInterval may keep its old value, as
// the second tap sets it before it is read.
void CountingStart::resetDetection() noexcept
{
    state = kWaiting;
    countdown = 0;
    interval = 0;
    levelSum = 0.0f;
    tapCount = 0;
}

void CountingStart::processReplacing (float** in, float** out, VstInt32 frames) noexcept
{
    if (frames <= 0 || in == nullptr || out == nullptr || in[0] == nullptr)
        return;
    const Settings& now = settings.take();
    const std::uint32_t run = runRequest.load (std::memory_order_acquire);
    active = (run & 1u) != 0;
    if (restartsSeen != (run >> 1))
    {
        restartsSeen = run >> 1;
        resetDetection();
    }
    click->setLevel (now.clickLevel);
    const float timingOffset = now.timingOffset;
    const float* src = in[0];
    float* through = out[0];
    float* clickOut = out[1];
    const auto window = static_cast<VstInt32> (256.0f * windowFactor);
    // Higher sense lowers the threshold: 0.47 gives 0.0053, and 1 accepts any rise at all.
    const float threshold = (1.0f - now.sense) * 0.01f;
    const float fs = now.rate;
    const float halfRate = fs / 2.0f;

    for (VstInt32 i = 0; i < frames; ++i)
    {
        const float x = src[i];
        if (through != nullptr)
            through[i] = x;
        const float a = std::fabs (x);

        const float s = levelSum + a;
        const float m = std::fmax (a, envelope);
        // rise keeps the largest single-sample jump above the decaying envelope. While
        // windowCounter is negative, after a tap, jumps are ignored.
        if (windowCounter >= 0)
            rise = std::fmax (rise, m - envelope);
        envelope = m * kEnvelopeDecay;

        // The decision falls only once a window is full. Without a sufficient rise the next window
        // starts; the negated comparison sends a NaN the same way.
        if (windowCounter <= window)
            levelSum = s;
        else if (!(rise > threshold))
        {
            levelSum = s;
            windowCounter = 0;
            rise = 0.0f;
        }
        else
        {
            // "Not quiet since the last reset": s / interval > 0.05, written without dividing by 0.
            const bool loud = s > kQuietRatio * static_cast<float> (interval);
            // The first two taps must follow quiet, so ordinary playing doesn't start a count.
            // Later taps are judged by their timing alone.
            if (state == kWaiting)
            {
                if (loud)
                    resetDetection();
                else
                {
                    state = kOneTap;
                    tapCount = 1;
                    onTap (1, i);
                    levelSum = 0.0f;
                }
            }
            else if (state == kOneTap)
            {
                if (loud)
                    resetDetection();
                else
                {
                    // The distance between the first two taps sets the beat.
                    beatInterval = interval;
                    countdown = interval;
                    state = kCounting;
                    levelSum = s;
                    tapCount = 2;
                    onTap (2, i);
                }
            }
            else if (tapCount >= 4)
                levelSum = s;
            else if (static_cast<float> (interval) < 0.8f * static_cast<float> (beatInterval))
                resetDetection();
            else
            {
                levelSum = s;
                ++tapCount;
                onTap (tapCount, i);
                // Averages the new distance with the old beat: 23050 and 22050 give 22550.
                VstInt32 b = static_cast<VstInt32> (static_cast<float> (interval + beatInterval) * 0.5f);
                if (tapCount == 4)
                {
                    // Brings the start forward by up to half a second. At 44.1 kHz a timingOffset
                    // of 0.5 takes off 11025 samples, so a beat of 22550 leaves 11525. The lower
                    // limit of 1 lets the start fall on the tap's own sample.
                    b -= static_cast<VstInt32> ((1.0f - timingOffset) * halfRate);
                    if (b < 1)
                        b = 1;
                }
                beatInterval = countdown = b;
            }
            // Blocks detection for 0.2 s, 8820 samples at 44.1 kHz, so that one stroke isn't
            // counted twice.
            windowCounter = static_cast<VstInt32> (-fs / 5.0f);
            interval = 0;
            rise = 0.0f;
        }

        ++windowCounter;
        ++interval;

        // Two seconds without a tap start over. While waiting this also limits the stretch over
        // which loudness is averaged.
        if (static_cast<float> (interval) > 2.0f * fs)
            resetDetection();
        else if (state == kCounting)
        {
            // The next tap may come up to 20 % late: with a beat of 22050 it is expected between
            // 17640 and 26460 samples. The countdown ends within that limit, so the start note is
            // sent before this check can cancel it.
            if (interval > static_cast<VstInt32> (1.2f * static_cast<float> (beatInterval)))
                resetDetection();
            else if (--countdown <= 0)
            {
                countdown = beatInterval;
                if (tapCount == countTarget)
                {
                    tapCount = 5;
                    onStart (i);
                    resetDetection();
                }
            }
        }

        // Drawn even without a click output, so the click's position keeps moving.
        const float sample = click->nextSample();
        if (clickOut != nullptr)
            clickOut[i] = sample * click->getLevel() * clickGain;

        // Only the click fades; the input keeps passing and the detection keeps running. Fading
        // out from full gain reaches exactly 0 after about 340 samples.
        if (!active)
        {
            clickGain *= kClickFade;
            if (clickGain < 1e-7f)
                clickGain = 0.0f;
        }
        else
            clickGain = 1.0f - (1.0f - clickGain) * kClickFade;
    }
}

// The click velocity merely chooses the sound: 60 plays the accented click, 20 the normal one.
void CountingStart::onTap (VstInt32 k, VstInt32 frame) noexcept
{
    if (!active)
        return;
    if (k == 1)
    {
        sendNote (0x3C, frame);
        click->trigger (60);
    }
    else if (k == 4)
    {
        sendNote (0x5B, frame);
        click->trigger (20);
    }
    else
    {
        sendNote (0x14, frame);
        click->trigger (20);
    }
}

void CountingStart::onStart (VstInt32 frame) noexcept
{
    if (active)
        sendNote (kStartKey, frame);
}

// Sends a note-on on channel 1 at full velocity. The event lives on the stack, so a receiver must
// copy whatever it needs after the call returns.
void CountingStart::sendNote (unsigned char key, VstInt32 frame) noexcept
{
    VstMidiEvent event;
    event.type = kVstMidiType;
    event.byteSize = 32;
    event.deltaFrames = frame + 1;
    event.flags = 0;
    event.noteLength = 100;
    event.noteOffset = 0;
    event.midiData[0] = static_cast<char> (0x90);
    event.midiData[1] = static_cast<char> (key);
    event.midiData[2] = static_cast<char> (0x7F);
    event.midiData[3] = 0;
    VstEvents events;
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*> (&event);
    sendVstEventsToHost (&events);
}

// Takes the internal scale, not the units of kParameters: a level of 0.9 stands for volume 90, and
// a timing of 0.5 for -250 msec. vendorSpecific converts between the two.
void CountingStart::setParameter (VstInt32 index, float value) noexcept
{
    // Values come from stored settings; each is held to its meaningful range.
    settings.change ([index, value] (Settings& d) {
        switch (index)
        {
            case kSense: d.sense = clampToRange (value, 0.0f, 1.0f); break;
            case kCountVolume: d.clickLevel = clampToRange (value, 0.0f, 10.0f); break;
            case kTimingAdjustment: d.timingOffset = clampToRange (value, 0.0f, 1.0f); break;
            default: break;
        }
    });
}

float CountingStart::getParameter (VstInt32 index) noexcept
{
    const Settings d = settings.design();
    switch (index)
    {
        case kSense: return d.sense;
        case kCountVolume: return d.clickLevel;
        case kTimingAdjustment: return d.timingOffset;
        default: return 0.0f;
    }
}

void CountingStart::getParameterLabel (VstInt32 index, char* label) noexcept
{
    if (index == kTimingAdjustment)
        copyStringBounded (label, kUnitBytes, "msec");
}

void CountingStart::getParameterDisplay (VstInt32 index, char* text) noexcept
{
    if (text == nullptr || index < 0 || index >= kNumParameters)
        return;
    const Settings d = settings.design();
    double v = 0.0;
    if (index == kSense)
        v = d.sense;
    else if (index == kCountVolume)
        v = d.clickLevel;
    else
        v = (1.0 - d.timingOffset) * 500.0 / 1000.0;
    std::snprintf (text, kValueTextBytes, "%.4f", v);
}

void CountingStart::getParameterName (VstInt32 index, char* text) noexcept
{
    static const char* const names[kNumParameters] = { "threshold", "volume", "offset sample" };
    if (index >= 0 && index < kNumParameters)
        copyStringBounded (text, kNameBytes, names[index]);
}

VstIntPtr CountingStart::vendorSpecific (VstInt32 selector, VstIntPtr lIndex, void* ptr, float opt) noexcept
{
    const auto index = static_cast<VstInt32> (lIndex);
    switch (selector)
    {
        case kSelectorSetValue:
        {
            if (ptr == nullptr || index < 0 || index >= kNumParameters)
                break;
            const auto& r = kParameters[index];
            // Clamped in the units of kParameters first, so volume reaches at most 1.5 here
            // although setParameter accepts up to 10.
            const float v = clampToRange (*static_cast<const float*> (ptr), r.min, r.max);
            if (index == kSense)
                setParameter (kSense, v);
            else if (index == kCountVolume)
                setParameter (kCountVolume, v / 100.0f);
            else
                setParameter (kTimingAdjustment, v / 500.0f + 1.0f);
            break;
        }
        case kSelectorGetValue:
        {
            if (ptr == nullptr)
                break;
            auto* out = static_cast<float*> (ptr);
            if (index == kSense)
                *out = getParameter (kSense);
            else if (index == kCountVolume)
                *out = getParameter (kCountVolume) * 100.0f;
            else if (index == kTimingAdjustment)
                *out = (getParameter (kTimingAdjustment) - 1.0f) * 500.0f;
            break;
        }
        case kSelectorParameterInfo:
            // opt carries the field number. It is checked as a float because converting an
            // out-of-range value to an integer is undefined.
            if (ptr != nullptr && index >= 0 && index < kNumParameters && opt >= 0.0f && opt < 8.0f)
                copyParameterField (kParameters[index], static_cast<VstInt32> (opt), ptr, kFieldDefault);
            break;
        case kSelectorCount:
            if (ptr != nullptr)
                *static_cast<VstInt32*> (ptr) = kNumParameters;
            break;
        default:
            break;
    }
    return 0;
}
