/*
 * Moves audio between one ALSA device and the port's rings a period at a time, converting the
 * device's interleaved samples to stereo float and back. The constructor settles the playback side
 * first, admits a capture side only if it agrees on format, rate and period, and drops `impl` when
 * playback cannot be had; the other methods take a null `impl` as "not open". start() puts loop()
 * on a thread that repeats runPeriod() until stop() or the loss of the device, and that thread
 * must be joined before the handles are closed. Without ALSA support, stubs with the same
 * interface that never open anything are built instead.
 */
#include "device/virtual/AlsaSoundPort.h"

#include "device/common/RealtimeThread.h"

#if PLEKTRA_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

namespace plektra::device
{
#if PLEKTRA_HAVE_ALSA
namespace
{
// The same clock that loop() sleeps on, so a time computed from this value can serve as an
// absolute deadline.
std::int64_t monotonicNs() noexcept
{
    timespec t {};
    clock_gettime (CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t> (t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The sound system's audio thread sits just below the bus clock, which waits for it.
constexpr int loopPriorityBelowMaximum = busClockBelowMaximum - 1;
} // namespace

// Owns both handles; a null one is not open and is not closed. `raw` serves both directions in
// turn: runPeriod() has converted the captured period to `in` before it puts the outgoing one
// there.
struct AlsaSoundPort::Impl
{
    snd_pcm_t* play = nullptr;
    snd_pcm_t* capture = nullptr;
    snd_pcm_format_t format = SND_PCM_FORMAT_FLOAT_LE;
    unsigned playChannels = 2, captureChannels = 2;
    unsigned rate = 0;
    snd_pcm_uframes_t period = 0, buffer = 0;
    std::vector<char> raw;            // one period in the device's format
    std::vector<float> in, out;       // one period, stereo float
    std::string lostWhy = "the sound card went away";

    ~Impl()
    {
        if (capture != nullptr)
            snd_pcm_close (capture);
        if (play != nullptr)
            snd_pcm_close (play);
    }

    // Returns an empty string on success, else a phrase that completes the caller's error message.
    // `rate` and `period` go in as wishes and come back as what the device took. Each call narrows
    // the choices left to the next, so the format, channels and rate are settled before the sizes.
    static std::string setUp (snd_pcm_t* pcm, snd_pcm_format_t& format, unsigned& channels, unsigned& rate, snd_pcm_uframes_t& period,
                              snd_pcm_uframes_t& buffer, bool fixFormat)
    {
        snd_pcm_hw_params_t* hw = nullptr;
        // Allocated on the stack: it lasts until setUp() returns, and the early returns have
        // nothing to free.
        snd_pcm_hw_params_alloca (&hw);
        if (snd_pcm_hw_params_any (pcm, hw) < 0)
            return "it offers no configuration";
        if (snd_pcm_hw_params_set_access (pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0)
            return "it takes no interleaved access";
        // The capture side has to take the playback side's format, because toFloat() and
        // fromFloat() both go by the single `format` member.
        if (fixFormat)
        {
            if (snd_pcm_hw_params_set_format (pcm, hw, format) < 0)
                return "it does not take the other side's sample format";
        }
        else
        {
            bool found = false;
            // In order of preference: float needs no scaling, and 32 bits keep more than 16. The
            // first one accepted wins.
            for (auto f : { SND_PCM_FORMAT_FLOAT_LE, SND_PCM_FORMAT_S32_LE, SND_PCM_FORMAT_S16_LE })
                if (snd_pcm_hw_params_test_format (pcm, hw, f) == 0 && snd_pcm_hw_params_set_format (pcm, hw, f) == 0)
                {
                    format = f;
                    found = true;
                    break;
                }
            if (! found)
                return "it takes none of float, 32-bit or 16-bit samples";
        }
        // "Near" may yield 1 or more than 2 channels; the conversions below cope with either.
        unsigned wantChannels = 2;
        if (snd_pcm_hw_params_set_channels_near (pcm, hw, &wantChannels) < 0)
            return "it takes no channel count";
        channels = wantChannels;
        unsigned wantRate = rate;
        if (snd_pcm_hw_params_set_rate_near (pcm, hw, &wantRate, nullptr) < 0)
            return "it takes no rate near " + std::to_string (rate) + " Hz";
        rate = wantRate;
        int dir = 0;
        if (snd_pcm_hw_params_set_period_size_near (pcm, hw, &period, &dir) < 0)
            return "it takes no period size";
        // Three periods, for example 768 frames for a period of 256: the constructor fills two
        // with silence and leaves room for one.
        buffer = period * 3;
        if (snd_pcm_hw_params_set_buffer_size_near (pcm, hw, &buffer) < 0)
            return "it takes no buffer size";
        if (const int e = snd_pcm_hw_params (pcm, hw); e < 0)
            return std::string ("its configuration was refused: ") + snd_strerror (e);
        // The installed sizes are read back because they may differ from the ones asked for, and
        // the caller sizes its buffers from them.
        snd_pcm_hw_params_get_period_size (hw, &period, &dir);
        snd_pcm_hw_params_get_buffer_size (hw, &buffer);
        return {};
    }

    // [loop] Device samples to stereo float and back; plain arithmetic.
    void toFloat (const char* src, unsigned channels, float* dst, int frames) const noexcept
    {
        for (int f = 0; f < frames; ++f)
            for (unsigned c = 0; c < 2; ++c)
            {
                // With one channel, `from` is 0 for both sides, so mono is heard left and right;
                // channels after the second are ignored.
                const unsigned from = std::min (c, channels - 1);
                const auto at = static_cast<std::size_t> (f) * channels + from;
                float v = 0;
                if (format == SND_PCM_FORMAT_FLOAT_LE)
                    std::memcpy (&v, src + at * 4, 4);
                else if (format == SND_PCM_FORMAT_S32_LE)
                {
                    std::int32_t s;
                    std::memcpy (&s, src + at * 4, 4);
                    // Divides by 2^31, so that -2147483648 becomes exactly -1.0 and positive full
                    // scale does not exceed 1.0.
                    v = static_cast<float> (s) * (1.0f / 2147483648.0f);
                }
                else
                {
                    std::int16_t s;
                    std::memcpy (&s, src + at * 2, 2);
                    v = static_cast<float> (s) * (1.0f / 32768.0f);
                }
                dst[2 * f + c] = v;
            }
    }
    void fromFloat (const float* src, char* dst, unsigned channels, int frames) const noexcept
    {
        for (int f = 0; f < frames; ++f)
            for (unsigned c = 0; c < channels; ++c)
            {
                // Out-of-range samples are clipped here, whatever the device's format. Channels
                // after the second get silence; a mono device gets the left channel.
                const float v = c < 2 ? std::clamp (src[2 * f + c], -1.0f, 1.0f) : 0.0f;
                const auto at = static_cast<std::size_t> (f) * channels + c;
                if (format == SND_PCM_FORMAT_FLOAT_LE)
                    std::memcpy (dst + at * 4, &v, 4);
                else if (format == SND_PCM_FORMAT_S32_LE)
                {
                    // Scaled in double because float cannot hold 2147483647: it would round up to
                    // 2147483648, which overflows the cast. An input of 1.0 gives 2147483648.0 and
                    // is clamped to 2147483647.
                    const auto s = static_cast<std::int32_t> (std::clamp (static_cast<double> (v) * 2147483648.0, -2147483648.0, 2147483647.0));
                    std::memcpy (dst + at * 4, &s, 4);
                }
                else
                {
                    // 0.5 becomes 16384; 1.0 would become 32768, one more than fits, and is
                    // clamped to 32767.
                    const auto s = static_cast<std::int16_t> (std::clamp (v * 32768.0f, -32768.0f, 32767.0f));
                    std::memcpy (dst + at * 2, &s, 2);
                }
            }
    }
};

bool AlsaSoundPort::isAvailable()
{
    return true;
}

namespace
{
// ALSA's own messages would go to stderr unasked; every failure is told in our own words instead.
void quietAlsa (const char*, int, const char*, int, const char*, ...) {}
} // namespace

// A playback failure leaves the reason in `error` and `impl` null. A capture failure is no error:
// the port then only plays.
AlsaSoundPort::AlsaSoundPort (const std::string& name, int rate, int period) : impl (std::make_unique<Impl>()), device (name)
{
    // Set before the first open, so that a failing open is already quiet.
    snd_lib_error_set_handler (&quietAlsa);
    if (const int e = snd_pcm_open (&impl->play, name.c_str(), SND_PCM_STREAM_PLAYBACK, 0); e < 0)
    {
        // Nulled so that ~Impl does not close a handle that was never opened.
        impl->play = nullptr;
        error = "cannot open ALSA device \"" + name + "\" for playback: " + snd_strerror (e);
        impl.reset();
        return;
    }
    impl->rate = static_cast<unsigned> (rate);
    impl->period = static_cast<snd_pcm_uframes_t> (period);
    if (auto why = Impl::setUp (impl->play, impl->format, impl->playChannels, impl->rate, impl->period, impl->buffer, false); ! why.empty())
    {
        error = "ALSA device \"" + name + "\" cannot play: " + why;
        impl.reset();
        return;
    }
    // The capture side must match the playback side, or it is left out: the guitar is then silent,
    // but the chain's result still plays.
    if (snd_pcm_open (&impl->capture, name.c_str(), SND_PCM_STREAM_CAPTURE, 0) == 0)
    {
        // Negotiated on copies, so that the capture side cannot alter what the playback side has
        // already agreed to.
        unsigned captureRate = impl->rate;
        auto capturePeriod = impl->period, captureBuffer = impl->buffer;
        auto format = impl->format;
        const auto why = Impl::setUp (impl->capture, format, impl->captureChannels, captureRate, capturePeriod, captureBuffer, true);
        // Both sides are served by one loop with one frame count, so a capture side at 44100 Hz
        // beside playback at 48000 Hz is closed again. A different capture buffer size does no
        // harm and is not compared.
        if (! why.empty() || captureRate != impl->rate || capturePeriod != impl->period)
        {
            snd_pcm_close (impl->capture);
            impl->capture = nullptr;
        }
        else if (snd_pcm_link (impl->capture, impl->play) < 0)
        {
            // Unlinked, the two sides are started one after the other; still the same card's clock.
        }
    }
    else
        impl->capture = nullptr;
    // Bytes per sample as stored, 4 for float and 32-bit, 2 for 16-bit. `raw` must fit the side
    // with more channels: 256 frames of 2 float channels take 2048 bytes.
    const auto bytes = static_cast<std::size_t> (snd_pcm_format_physical_width (impl->format) / 8);
    impl->raw.assign (impl->period * std::max (impl->playChannels, impl->captureChannels) * bytes, 0);
    impl->in.assign (impl->period * 2, 0.0f);
    impl->out.assign (impl->period * 2, 0.0f);
    const int period2 = static_cast<int> (impl->period);
    const int buffered = static_cast<int> (impl->buffer);
    // A sample waits in the device's buffer: a period on the way in, the buffer on the way out.
    if (! prepare (static_cast<int> (impl->rate), period2, impl->capture != nullptr ? period2 : 0, buffered))
    {
        impl.reset();
        return;
    }
    // The playback side starts with its buffer full of silence less one period.
    snd_pcm_prepare (impl->play);
    // All bytes zero is silence in each of the three formats.
    std::fill (impl->raw.begin(), impl->raw.end(), 0);
    // With a period of 256 and a buffer of 768, this writes at 0 and 256 and stops at 512, since
    // 512 + 256 is not below 768: 512 frames are queued.
    for (snd_pcm_uframes_t done = 0; done + impl->period < impl->buffer; done += impl->period)
        if (snd_pcm_writei (impl->play, impl->raw.data(), impl->period) < 0)
            break;
    // Where the writes above have already started the linked pair, capture is running and needs no
    // start of its own.
    if (impl->capture != nullptr && snd_pcm_state (impl->capture) != SND_PCM_STATE_RUNNING)
        snd_pcm_start (impl->capture);
}

AlsaSoundPort::~AlsaSoundPort()
{
    // The loop thread uses `impl`, so it has to be joined before `impl` is destroyed.
    stop();
    impl.reset();
}

bool AlsaSoundPort::hasCapture() const
{
    return impl && impl->capture != nullptr;
}

std::string AlsaSoundPort::formatName() const
{
    return impl ? snd_pcm_format_name (impl->format) : "";
}

std::string AlsaSoundPort::describe() const
{
    return "ALSA device \"" + device + "\" at " + std::to_string (systemRate()) + " Hz, " + std::to_string (systemPeriod()) + " frames a period, "
           + formatName() + (hasCapture() ? "" : ", no capture side (the guitar is not heard)");
}

std::string AlsaSoundPort::lostReason() const
{
    return impl ? impl->lostWhy : "the sound card went away";
}

// False means that no further period can be run: the port is not open, or the device is lost. An
// xrun that could be recovered still returns true.
bool AlsaSoundPort::runPeriod()
{
    if (! impl || isLost())
        return false;
    auto& d = *impl;
    const auto frames = d.period;
    // Stays null without a capture side, which tells the exchange below that there is no input.
    const float* in = nullptr;
    if (d.capture != nullptr)
    {
        // Blocks until a period has been recorded, on a device that blocks; this is what paces the
        // loop.
        auto n = snd_pcm_readi (d.capture, d.raw.data(), frames);
        if (n < 0)
        {
            // Recovery handles xruns, suspends and interrupted calls; for other errors it hands
            // the error back, and the device is given up. The last argument keeps it from
            // printing.
            if (snd_pcm_recover (d.capture, static_cast<int> (n), 1) < 0)
            {
                d.lostWhy = std::string ("the sound card's capture side went away: ") + snd_strerror (static_cast<int> (n));
                markLost();
                return false;
            }
            noteSystemXrun (true, false);
            // Recovery leaves the stream prepared but not running. With `n` at 0, this period's
            // input is silence.
            snd_pcm_start (d.capture);
            n = 0;
        }
        // Cleared first so that a short read leaves no old samples behind: if 100 of 256 frames
        // arrive, the remaining 156 are silent.
        std::fill (d.in.begin(), d.in.end(), 0.0f);
        d.toFloat (d.raw.data(), d.captureChannels, d.in.data(), static_cast<int> (n));
        in = d.in.data();
    }
    systemPeriodInterleaved (in, d.out.data(), static_cast<int> (frames));
    d.fromFloat (d.out.data(), d.raw.data(), d.playChannels, static_cast<int> (frames));
    // Blocks while the device's buffer is full, so a port without a capture side is paced here.
    const auto w = snd_pcm_writei (d.play, d.raw.data(), frames);
    if (w < 0)
    {
        if (snd_pcm_recover (d.play, static_cast<int> (w), 1) < 0)
        {
            d.lostWhy = std::string ("the sound card's playback side went away: ") + snd_strerror (static_cast<int> (w));
            markLost();
            return false;
        }
        noteSystemXrun (false, true);
        // Recovered: the buffer is refilled with this period so that playback starts again.
        snd_pcm_writei (d.play, d.raw.data(), frames);
    }
    return true;
}

void AlsaSoundPort::loop()
{
    raiseCurrentToRealtime (loopPriorityBelowMaximum);
    // Multiplied before dividing, to keep the precision: 256 frames at 48000 Hz give 5333333 ns.
    const std::int64_t periodNs = static_cast<std::int64_t> (impl->period) * 1'000'000'000 / impl->rate;
    std::int64_t due = monotonicNs();
    // stop() takes effect between periods. After a loss the loop ends by itself, but `running`
    // stays true until stop() clears it and joins the thread.
    while (running.load() && runPeriod())
    {
        // A device that does not block (ALSA's "null") would run the bus as fast as the CPU goes:
        // it is held to the periods' real time. A device that blocks is never ahead of it.
        due += periodNs;
        // With 5.33 ms periods and a device that returns at once, the third period puts `due` at
        // 16 ms, more than two periods ahead, and the thread sleeps until 10.67 ms. If the loop is
        // over a second late instead, `due` is moved up to now, so that the lost time is not made
        // up in an unpaced burst.
        const auto now = monotonicNs();
        if (due - now > 2 * periodNs)
        {
            timespec t { static_cast<time_t> ((due - periodNs) / 1'000'000'000), static_cast<long> ((due - periodNs) % 1'000'000'000) };
            clock_nanosleep (CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr);
        }
        else if (now - due > 1'000'000'000)
            due = now;
    }
}

bool AlsaSoundPort::start()
{
    // The exchange lets only one caller start the thread; while it is marked running, another
    // start() returns false. Without `impl`, the flag is left untouched.
    if (! impl || running.exchange (true))
        return false;
    thread = std::thread ([this] { loop(); });
    return true;
}

void AlsaSoundPort::stop()
{
    // Only the call that clears the flag joins, so repeated calls, such as the destructor's after
    // an explicit stop(), do nothing.
    if (! running.exchange (false))
        return;
    if (thread.joinable())
        thread.join();
}
#else
// Empty, but it has to be complete where the destructor below destroys the unique_ptr.
struct AlsaSoundPort::Impl
{
};
bool AlsaSoundPort::isAvailable()
{
    return false;
}
AlsaSoundPort::AlsaSoundPort (const std::string& name, int, int) : device (name)
{
    error = "built without ALSA support";
}
AlsaSoundPort::~AlsaSoundPort() = default;
bool AlsaSoundPort::start()
{
    return false;
}
void AlsaSoundPort::stop() {}
bool AlsaSoundPort::runPeriod()
{
    return false;
}
void AlsaSoundPort::loop() {}
bool AlsaSoundPort::hasCapture() const
{
    return false;
}
std::string AlsaSoundPort::formatName() const
{
    return {};
}
std::string AlsaSoundPort::describe() const
{
    return "ALSA (not built in)";
}
std::string AlsaSoundPort::lostReason() const
{
    return "the sound card went away";
}
#endif
} // namespace plektra::device
