#include "device/virtual/SoundSystemPort.h"

#include <samplerate.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>

namespace plektra::device
{
namespace
{
constexpr float toFloat = 1.0f / 2147483648.0f;
constexpr int ringFrames = 32768;   // a power of two; far above the largest pre-fill plus a period
constexpr int largestPacket = 128;  // the virtual interface sends at most this many frames a packet
constexpr int interfaceRates[] = { 44100, 48000, 96000 };
// What the capture converter takes from the ring at a time. The converter keeps what it took
// until it needs it: a large bite would hold frames outside the ring's reckoning (a delay nobody
// reports) and empty a ring kept at its pre-fill in one go, which then reads as an xrun.
constexpr int pullFrames = 16;

std::int32_t toSample (float v) noexcept
{
    const float scaled = v * 2147483648.0f;
    if (! (scaled < 2147483647.0f))
        return scaled != scaled ? 0 : 0x7FFFFFFF;
    if (scaled < -2147483648.0f)
        return static_cast<std::int32_t> (0x80000000u);
    return static_cast<std::int32_t> (scaled);
}

// Where an impulse comes out of a fresh converter at `ratio`: its delay in output frames.
int converterDelay (double ratio)
{
    int error = 0;
    SRC_STATE* state = src_new (SRC_SINC_FASTEST, 1, &error);
    if (state == nullptr)
        return 0;
    std::vector<float> in (8192, 0.0f), out (static_cast<std::size_t> (8192 * ratio) + 64, 0.0f);
    in[0] = 1.0f;
    SRC_DATA d {};
    d.data_in = in.data();
    d.input_frames = static_cast<long> (in.size());
    d.data_out = out.data();
    d.output_frames = static_cast<long> (out.size());
    d.src_ratio = ratio;
    d.end_of_input = 1;
    src_process (state, &d);
    src_delete (state);
    const auto produced = static_cast<std::size_t> (d.output_frames_gen);
    if (produced == 0)
        return 0;
    const auto peak = std::max_element (out.begin(), out.begin() + static_cast<std::ptrdiff_t> (produced),
                                        [] (float a, float b) { return std::fabs (a) < std::fabs (b); });
    return static_cast<int> (peak - out.begin());
}
} // namespace

// Single producer, single consumer; stereo float frames. The writer may pad, the reader may skip.
struct SoundSystemPort::Ring
{
    std::vector<float> data = std::vector<float> (2 * ringFrames, 0.0f);
    std::atomic<std::uint64_t> head { 0 }, tail { 0 };   // frames written, frames read

    int fill() const noexcept { return static_cast<int> (head.load (std::memory_order_acquire) - tail.load (std::memory_order_acquire)); }
    int space() const noexcept { return ringFrames - fill(); }

    template <typename Put>
    int write (int frames, Put put) noexcept
    {
        const auto h = head.load (std::memory_order_relaxed);
        const int n = std::min (frames, ringFrames - static_cast<int> (h - tail.load (std::memory_order_acquire)));
        for (int i = 0; i < n; ++i)
        {
            const auto at = 2 * ((h + static_cast<std::uint64_t> (i)) & (ringFrames - 1));
            put (i, data[at], data[at + 1]);
        }
        head.store (h + static_cast<std::uint64_t> (n), std::memory_order_release);
        return n;
    }
    template <typename Take>
    int read (int frames, Take take) noexcept
    {
        const auto t = tail.load (std::memory_order_relaxed);
        const int n = std::min (frames, static_cast<int> (head.load (std::memory_order_acquire) - t));
        for (int i = 0; i < n; ++i)
        {
            const auto at = 2 * ((t + static_cast<std::uint64_t> (i)) & (ringFrames - 1));
            take (i, data[at], data[at + 1]);
        }
        tail.store (t + static_cast<std::uint64_t> (n), std::memory_order_release);
        return n;
    }
    void skip (int frames) noexcept
    {
        const auto t = tail.load (std::memory_order_relaxed);
        const int n = std::min (frames, static_cast<int> (head.load (std::memory_order_acquire) - t));
        tail.store (t + static_cast<std::uint64_t> (std::max (n, 0)), std::memory_order_release);
    }
};

// The two converters of one interface rate (none when it is the sound system's).
struct SoundSystemPort::Converter
{
    int rate = 0;
    bool passThrough = true;
    double captureRatio = 1.0, playRatio = 1.0;   // output frames per input frame
    SRC_STATE* captureState = nullptr;
    SRC_STATE* playState = nullptr;
    int captureDelay = 0;   // interface frames
    int playDelay = 0;      // sound-system frames
    ~Converter()
    {
        if (captureState != nullptr)
            src_delete (captureState);
        if (playState != nullptr)
            src_delete (playState);
    }
};

SoundSystemPort::SoundSystemPort() : fromSystem (std::make_unique<Ring>()), toSystem (std::make_unique<Ring>())
{
    sem_init (&periodSignal, 0, 0);
}

SoundSystemPort::~SoundSystemPort()
{
    sem_destroy (&periodSignal);
}

bool SoundSystemPort::prepare (int rate, int period, int inLatency, int outLatency)
{
    if (rate < 8000 || rate > 384000 || period < 1 || period > 8192)
    {
        error = "the sound system runs at " + std::to_string (rate) + " Hz with " + std::to_string (period)
                + " frames a period, which the interface cannot follow";
        return false;
    }
    sysRate = rate;
    sysPeriod = period;
    sysInLatency = inLatency;
    sysOutLatency = outLatency;
    packet = (rate + 999) / 1000 + 1;
    prefill = period + packet;
    int most = largestPacket;
    for (int r : interfaceRates)
    {
        auto c = std::make_unique<Converter>();
        c->rate = r;
        c->passThrough = r == rate;
        if (! c->passThrough)
        {
            int e = 0;
            c->captureRatio = static_cast<double> (r) / rate;
            c->playRatio = static_cast<double> (rate) / r;
            c->captureState = src_callback_new (&SoundSystemPort::pullCapture, SRC_SINC_FASTEST, 2, &e, this);
            c->playState = src_new (SRC_SINC_FASTEST, 2, &e);
            if (c->captureState == nullptr || c->playState == nullptr)
            {
                error = std::string ("cannot make a rate converter: ") + src_strerror (e);
                return false;
            }
            c->captureDelay = converterDelay (c->captureRatio);
            c->playDelay = converterDelay (c->playRatio);
            most = std::max (most, static_cast<int> (std::ceil (largestPacket * c->playRatio)) + 16);
        }
        converters.push_back (std::move (c));
    }
    scratchIn.assign (2 * static_cast<std::size_t> (most), 0.0f);
    scratchOut.assign (2 * static_cast<std::size_t> (most), 0.0f);
    pullBuffer.assign (2 * pullFrames, 0.0f);
    configure (interfaceRate.load());
    opened = true;
    return true;
}

void SoundSystemPort::configure (int sampleRate)
{
    interfaceRate.store (sampleRate);
}

int SoundSystemPort::inputLatencyFrames() const
{
    const int rate = interfaceRate.load();
    int delay = 0;
    for (auto& c : converters)
        if (c->rate == rate)
            delay = c->captureDelay;
    return sysRate > 0 ? static_cast<int> (std::lround (static_cast<double> (sysInLatency + prefill) * rate / sysRate)) + delay : 0;
}

int SoundSystemPort::outputLatencyFrames() const
{
    const int rate = interfaceRate.load();
    int delay = 0;
    for (auto& c : converters)
        if (c->rate == rate)
            delay = c->playDelay;
    return sysRate > 0 ? static_cast<int> (std::lround (static_cast<double> (sysOutLatency + prefill + delay) * rate / sysRate)) : 0;
}

SoundSystemPort::Counters SoundSystemPort::counters() const
{
    Counters c;
    c.captureXruns = captureXruns.load();
    c.playXruns = playXruns.load();
    c.captureShortFrames = captureShort.load();
    c.playShortFrames = playShort.load();
    c.periods = periodCount.load();
    c.skippedFrames = skipped.load();
    // A range not seen yet (its highest still below 0) reads as 0 at its lowest.
    auto range = [] (const auto& low, const auto& high, auto& lowest, auto& highest) {
        lowest = low.load();
        highest = high.load();
        if (highest < 0)
            lowest = 0;
    };
    range (inLow, inHigh, c.captureFillLowest, c.captureFillHighest);
    range (outLow, outHigh, c.playFillLowest, c.playFillHighest);
    range (inMeanLow, inMeanHigh, c.captureDriftLowest, c.captureDriftHighest);
    range (outMeanLow, outMeanHigh, c.playDriftLowest, c.playDriftHighest);
    return c;
}

int SoundSystemPort::captureFill() const
{
    return fromSystem->fill();
}

int SoundSystemPort::playFill() const
{
    return toSystem->fill();
}

void SoundSystemPort::noteSystemXrun (bool inCapture, bool inPlayback) noexcept
{
    if (inCapture)
    {
        captureXruns.fetch_add (1, std::memory_order_relaxed);
        resyncIn.store (true, std::memory_order_relaxed);
    }
    if (inPlayback)
    {
        playXruns.fetch_add (1, std::memory_order_relaxed);
        resyncOut.store (true, std::memory_order_relaxed);
    }
}

void SoundSystemPort::markLost() noexcept
{
    lost.store (true);
    sem_post (&periodSignal);
}

void SoundSystemPort::countPeriod (int frames) noexcept
{
    systemFrames.fetch_add (static_cast<std::uint64_t> (frames), std::memory_order_release);
    periodCount.fetch_add (1, std::memory_order_relaxed);
}

void SoundSystemPort::wakeClock() noexcept
{
    if (! clockIdle.load (std::memory_order_relaxed))
        sem_post (&periodSignal);
}

void SoundSystemPort::setIdle (bool idle)
{
    clockIdle.store (idle, std::memory_order_relaxed);
    if (idle)
    {
        // Nothing streams while the clock sleeps: an empty ring then is no xrun.
        streamingIn.store (false, std::memory_order_relaxed);
        streamingOut.store (false, std::memory_order_relaxed);
        capturedSince = playedSince = false;
        primedIn = primedOut = false;
        return;
    }
    // The periods posted before the clock slept are stale; it starts again from the next one.
    while (sem_trywait (&periodSignal) == 0)
    {
    }
    started = false;
}

void SoundSystemPort::systemPeriodPlanar (const float* in0, const float* in1, float* out0, float* out1, int frames) noexcept
{
    if (in0 != nullptr)
    {
        const int n = fromSystem->write (frames, [&] (int i, float& l, float& r) {
            l = in0[i];
            r = in1 != nullptr ? in1[i] : 0.0f;
        });
        if (n < frames && streamingIn.load (std::memory_order_relaxed))
        {
            captureShort.fetch_add (static_cast<std::uint64_t> (frames - n), std::memory_order_relaxed);
            noteSystemXrun (true, false);
        }
    }
    if (out0 != nullptr)
    {
        if (const int drop = dropOut.exchange (0, std::memory_order_relaxed); drop > 0)
            toSystem->skip (drop);
        const int n = toSystem->read (frames, [&] (int i, float l, float r) {
            out0[i] = l;
            if (out1 != nullptr)
                out1[i] = r;
        });
        std::fill (out0 + n, out0 + frames, 0.0f);
        if (out1 != nullptr)
            std::fill (out1 + n, out1 + frames, 0.0f);
        if (n < frames && streamingOut.load (std::memory_order_relaxed))
        {
            playShort.fetch_add (static_cast<std::uint64_t> (frames - n), std::memory_order_relaxed);
            noteSystemXrun (false, true);
        }
    }
    countPeriod (frames);
}

void SoundSystemPort::systemPeriodInterleaved (const float* in, float* out, int frames) noexcept
{
    if (in != nullptr)
    {
        const int n = fromSystem->write (frames, [&] (int i, float& l, float& r) {
            l = in[2 * i];
            r = in[2 * i + 1];
        });
        if (n < frames && streamingIn.load (std::memory_order_relaxed))
        {
            captureShort.fetch_add (static_cast<std::uint64_t> (frames - n), std::memory_order_relaxed);
            noteSystemXrun (true, false);
        }
    }
    if (out != nullptr)
    {
        if (const int drop = dropOut.exchange (0, std::memory_order_relaxed); drop > 0)
            toSystem->skip (drop);
        const int n = toSystem->read (frames, [&] (int i, float l, float r) {
            out[2 * i] = l;
            out[2 * i + 1] = r;
        });
        std::fill (out + 2 * n, out + 2 * frames, 0.0f);
        if (n < frames && streamingOut.load (std::memory_order_relaxed))
        {
            playShort.fetch_add (static_cast<std::uint64_t> (frames - n), std::memory_order_relaxed);
            noteSystemXrun (false, true);
        }
    }
    countPeriod (frames);
    wakeClock();
}

int SoundSystemPort::waitFrames (std::int64_t timeoutNs)
{
    if (lost.load())
        return -1;
    timespec deadline {};
    clock_gettime (CLOCK_MONOTONIC, &deadline);
    const auto ns = static_cast<std::int64_t> (deadline.tv_nsec) + timeoutNs;
    deadline.tv_sec += static_cast<time_t> (ns / 1'000'000'000);
    deadline.tv_nsec = static_cast<long> (ns % 1'000'000'000);
    if (sem_clockwait (&periodSignal, CLOCK_MONOTONIC, &deadline) != 0)
        return lost.load() ? -1 : 0;
    while (sem_trywait (&periodSignal) == 0)
    {
    }
    if (lost.load())
        return -1;
    // One reading of the sound system's frames serves the rings' regulation and the frames due.
    auto frames = systemFrames.load (std::memory_order_acquire);
    regulate (frames);
    // The bus runs the 1 ms frames that the sound system's frames so far amount to.
    const auto target = frames * 1000 / static_cast<std::uint64_t> (sysRate);
    if (! started)
    {
        started = true;
        busFrames = target;
        return 0;
    }
    const auto due = target - busFrames;
    busFrames = target;
    if (due > 1000)
    {
        // A stall of over a second (the machine suspended): start again from now.
        skipped.fetch_add (due, std::memory_order_relaxed);
        return 0;
    }
    return static_cast<int> (due);
}

void SoundSystemPort::regulate (std::uint64_t& frames)
{
    // The fills that go with `frames`: read again when a period came in meanwhile.
    int inFill = fromSystem->fill(), outFill = toSystem->fill();
    for (int tries = 0; tries < 3; ++tries)
    {
        const auto again = systemFrames.load (std::memory_order_acquire);
        if (again == frames)
            break;
        frames = again;
        inFill = fromSystem->fill();
        outFill = toSystem->fill();
    }
    // What this wake-up runs: the sound system's frames since the last one, more than a period
    // when the bus clock was held up (a stall of over a second runs nothing).
    const auto since = frames - framesSeen;
    const int pending = started && since <= static_cast<std::uint64_t> (sysRate) ? static_cast<int> (since) : sysPeriod;
    framesSeen = frames;

    // A direction streams while the bus moved frames through it since the last period; one
    // that starts streaming, or ran dry or full, is brought back to its pre-fill.
    const bool inNow = std::exchange (capturedSince, false);
    streamingIn.store (inNow, std::memory_order_relaxed);
    primedIn = primedIn && inNow;
    const bool outNow = std::exchange (playedSince, false);
    streamingOut.store (outNow, std::memory_order_relaxed);
    primedOut = primedOut && outNow;

    // Capture: the ring holds the pre-fill and what this wake-up will take, which is one period
    // when the bus keeps step. Brought back to it for one period after a late wake-up, the ring
    // would run dry at once and the stream go on a period short of its pre-fill.
    const int inExpected = prefill + pending;
    if (resyncIn.exchange (false) || inFill > inExpected + sysPeriod + packet)
        alignCapture (inExpected);
    // Playback: once this wake-up added what it runs, the ring holds the pre-fill and the period
    // the sound system takes next. A late wake-up finds it emptier by what it then adds; brought
    // back to the pre-fill there, the ring would keep a period too many for good.
    const int outAfter = outFill + pending, outTarget = prefill + sysPeriod;
    if (outNow && resyncOut.exchange (false))
    {
        if (outAfter < outTarget)
            padPlayback (outTarget - outAfter);
        else if (outAfter > outTarget + packet)
            dropOut.store (outAfter - outTarget, std::memory_order_relaxed);
    }
    else if (outAfter > outTarget + sysPeriod + 2 * packet)
        dropOut.store (outAfter - outTarget, std::memory_order_relaxed);

    // The fill the bus finds once both directions have streamed a while: how far it wanders.
    if (inNow && outNow)
    {
        if (++steadyWakes > 50)
        {
            const int in = fromSystem->fill(), out = toSystem->fill();
            inLow.store (std::min (inLow.load (std::memory_order_relaxed), in), std::memory_order_relaxed);
            inHigh.store (std::max (inHigh.load (std::memory_order_relaxed), in), std::memory_order_relaxed);
            outLow.store (std::min (outLow.load (std::memory_order_relaxed), out), std::memory_order_relaxed);
            outHigh.store (std::max (outHigh.load (std::memory_order_relaxed), out), std::memory_order_relaxed);
            inFillSum += in;
            outFillSum += out;
            if (++fillSums >= std::max (1, sysRate / sysPeriod))
            {
                const auto inMean = static_cast<int> (inFillSum / fillSums), outMean = static_cast<int> (outFillSum / fillSums);
                inMeanLow.store (std::min (inMeanLow.load (std::memory_order_relaxed), inMean), std::memory_order_relaxed);
                inMeanHigh.store (std::max (inMeanHigh.load (std::memory_order_relaxed), inMean), std::memory_order_relaxed);
                outMeanLow.store (std::min (outMeanLow.load (std::memory_order_relaxed), outMean), std::memory_order_relaxed);
                outMeanHigh.store (std::max (outMeanHigh.load (std::memory_order_relaxed), outMean), std::memory_order_relaxed);
                inFillSum = outFillSum = 0;
                fillSums = 0;
            }
        }
    }
    else
    {
        steadyWakes = 0;
        inFillSum = outFillSum = 0;
        fillSums = 0;
    }
}

void SoundSystemPort::alignCapture (int target) noexcept
{
    const int fill = fromSystem->fill();
    padIn = 0;
    if (fill > target)
        fromSystem->skip (fill - target);
    else
        padIn = target - fill;
}

void SoundSystemPort::padPlayback (int frames) noexcept
{
    toSystem->write (frames, [] (int, float& l, float& r) { l = r = 0.0f; });
}

long SoundSystemPort::pullCapture (void* arg, float** data)
{
    auto& self = *static_cast<SoundSystemPort*> (arg);
    const int chunk = static_cast<int> (self.pullBuffer.size() / 2);
    *data = self.pullBuffer.data();
    float* out = self.pullBuffer.data();
    if (self.padIn > 0)
    {
        const int n = std::min (chunk, self.padIn);
        std::fill (out, out + 2 * n, 0.0f);
        self.padIn -= n;
        return n;
    }
    const int n = self.fromSystem->read (chunk, [out] (int i, float l, float r) {
        out[2 * i] = l;
        out[2 * i + 1] = r;
    });
    if (n > 0)
        return n;
    // Dry: silence keeps the converter going; the ring is brought back to its pre-fill.
    std::fill (out, out + 2 * chunk, 0.0f);
    if (self.streamingIn.load (std::memory_order_relaxed))
    {
        self.captureShort.fetch_add (static_cast<std::uint64_t> (chunk), std::memory_order_relaxed);
        self.noteSystemXrun (true, false);
    }
    return chunk;
}

bool SoundSystemPort::pickConverter() noexcept
{
    const int rate = interfaceRate.load (std::memory_order_relaxed);
    if (current != nullptr && current->rate == rate)
        return true;
    current = nullptr;
    for (auto& c : converters)
        if (c->rate == rate)
            current = c.get();
    if (current == nullptr)
        return false;
    if (current->captureState != nullptr)
        src_reset (current->captureState);
    if (current->playState != nullptr)
        src_reset (current->playState);
    return true;
}

void SoundSystemPort::capture (std::int32_t* interleaved, int frames)
{
    capturedSince = true;
    // A stream that starts takes the ring from its pre-fill on, before its first frame.
    if (! primedIn && opened)
    {
        primedIn = true;
        // Just after the sound system wrote its period, the ring holds that period plus the pre-fill.
        alignCapture (prefill + sysPeriod);
    }
    frames = std::min (frames, largestPacket);
    if (! opened || lost.load())
    {
        std::fill (interleaved, interleaved + 2 * frames, 0);
        return;
    }
    if (! pickConverter())
    {
        std::fill (interleaved, interleaved + 2 * frames, 0);
        return;
    }
    float* buffer = scratchOut.data();
    int got = 0;
    if (current->passThrough)
    {
        const int padded = std::min (padIn, frames);
        std::fill (buffer, buffer + 2 * padded, 0.0f);
        padIn -= padded;
        got = padded + fromSystem->read (frames - padded, [buffer, padded] (int i, float l, float r) {
                  buffer[2 * (padded + i)] = l;
                  buffer[2 * (padded + i) + 1] = r;
              });
        if (got < frames && streamingIn.load (std::memory_order_relaxed))
        {
            captureShort.fetch_add (static_cast<std::uint64_t> (frames - got), std::memory_order_relaxed);
            noteSystemXrun (true, false);
        }
    }
    else
        got = static_cast<int> (std::max (0L, src_callback_read (current->captureState, current->captureRatio, frames, buffer)));
    for (int i = 0; i < 2 * got; ++i)
        interleaved[i] = toSample (buffer[i]);
    std::fill (interleaved + 2 * got, interleaved + 2 * frames, 0);
}

void SoundSystemPort::play (const std::int32_t* interleaved, int frames)
{
    playedSince = true;
    if (! primedOut && opened)
    {
        primedOut = true;
        const int fill = toSystem->fill();
        if (fill < prefill)
            padPlayback (prefill - fill);
    }
    frames = std::min (frames, largestPacket);
    if (! opened || lost.load() || ! pickConverter())
        return;
    float* in = scratchIn.data();
    for (int i = 0; i < 2 * frames; ++i)
        in[i] = static_cast<float> (interleaved[i]) * toFloat;
    const float* out = in;
    int count = frames;
    if (! current->passThrough)
    {
        SRC_DATA d {};
        d.data_in = in;
        d.input_frames = frames;
        d.data_out = scratchOut.data();
        d.output_frames = static_cast<long> (scratchOut.size() / 2);
        d.src_ratio = current->playRatio;
        src_process (current->playState, &d);
        out = scratchOut.data();
        count = static_cast<int> (d.output_frames_gen);
    }
    const int n = toSystem->write (count, [out] (int i, float& l, float& r) {
        l = out[2 * i];
        r = out[2 * i + 1];
    });
    if (n < count)
    {
        playShort.fetch_add (static_cast<std::uint64_t> (count - n), std::memory_order_relaxed);
        playXruns.fetch_add (1, std::memory_order_relaxed);
    }
}
} // namespace plektra::device
