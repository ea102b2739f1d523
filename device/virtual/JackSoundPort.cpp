#include "device/virtual/JackSoundPort.h"

#if PLEKTRA_HAVE_JACK
#include <jack/jack.h>
#include <jack/ringbuffer.h>
#endif

#include <algorithm>
#include <cmath>

namespace plektra::device
{
#if PLEKTRA_HAVE_JACK
namespace
{
constexpr std::size_t ringBytes = 8 * 16384;   // 16384 stereo frames of 32-bit samples each way
constexpr float toFloat = 1.0f / 2147483648.0f;

std::int32_t toSample (float v) noexcept
{
    const float scaled = v * 2147483648.0f;
    if (! (scaled < 2147483647.0f))
        return 0x7FFFFFFF;
    if (scaled < -2147483648.0f)
        return static_cast<std::int32_t> (0x80000000u);
    return static_cast<std::int32_t> (scaled);
}
} // namespace

struct JackSoundPort::Impl
{
    JackSoundPort& owner;
    jack_client_t* client = nullptr;
    jack_port_t* inputs[2] {};
    jack_port_t* outputs[2] {};
    jack_ringbuffer_t* toJack = nullptr;
    jack_ringbuffer_t* fromJack = nullptr;

    explicit Impl (JackSoundPort& o) : owner (o) {}
    ~Impl()
    {
        if (client != nullptr)
        {
            jack_deactivate (client);
            jack_client_close (client);
        }
        if (toJack != nullptr)
            jack_ringbuffer_free (toJack);
        if (fromJack != nullptr)
            jack_ringbuffer_free (fromJack);
    }

    // [JACK's thread]
    static int process (jack_nframes_t frames, void* arg) noexcept
    {
        auto& self = *static_cast<Impl*> (arg);
        float* in[2] = { static_cast<float*> (jack_port_get_buffer (self.inputs[0], frames)),
                         static_cast<float*> (jack_port_get_buffer (self.inputs[1], frames)) };
        float* out[2] = { static_cast<float*> (jack_port_get_buffer (self.outputs[0], frames)),
                          static_cast<float*> (jack_port_get_buffer (self.outputs[1], frames)) };
        for (jack_nframes_t f = 0; f < frames; ++f)
        {
            std::int32_t frame[2] = { toSample (in[0][f]), toSample (in[1][f]) };
            if (jack_ringbuffer_write_space (self.fromJack) >= sizeof frame)
                jack_ringbuffer_write (self.fromJack, reinterpret_cast<const char*> (frame), sizeof frame);
            if (jack_ringbuffer_read_space (self.toJack) >= sizeof frame)
            {
                jack_ringbuffer_read (self.toJack, reinterpret_cast<char*> (frame), sizeof frame);
                out[0][f] = static_cast<float> (frame[0]) * toFloat;
                out[1][f] = static_cast<float> (frame[1]) * toFloat;
            }
            else
                out[0][f] = out[1][f] = 0.0f;
        }
        ++self.owner.periods;
        return 0;
    }
};

bool JackSoundPort::isAvailable()
{
    return true;
}

JackSoundPort::JackSoundPort (const std::string& name, const std::string& server) : impl (std::make_unique<Impl> (*this))
{
    jack_status_t status {};
    const auto options = static_cast<jack_options_t> (JackNoStartServer | (server.empty() ? 0 : JackServerName));
    impl->client = server.empty() ? jack_client_open (name.c_str(), options, &status)
                                  : jack_client_open (name.c_str(), options, &status, server.c_str());
    if (impl->client == nullptr)
    {
        error = "cannot reach the JACK server" + (server.empty() ? std::string() : " \"" + server + "\"");
        impl.reset();
        return;
    }
    impl->toJack = jack_ringbuffer_create (ringBytes);
    impl->fromJack = jack_ringbuffer_create (ringBytes);
    const char* inNames[2] = { "in_1", "in_2" };
    const char* outNames[2] = { "out_1", "out_2" };
    for (int c = 0; c < 2; ++c)
    {
        impl->inputs[c] = jack_port_register (impl->client, inNames[c], JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        impl->outputs[c] = jack_port_register (impl->client, outNames[c], JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    }
    if (impl->toJack == nullptr || impl->fromJack == nullptr || impl->inputs[0] == nullptr || impl->inputs[1] == nullptr
        || impl->outputs[0] == nullptr || impl->outputs[1] == nullptr || jack_set_process_callback (impl->client, &Impl::process, impl.get()) != 0
        || jack_activate (impl->client) != 0)
    {
        error = "cannot set up the JACK client";
        impl.reset();
    }
}

JackSoundPort::~JackSoundPort() = default;

bool JackSoundPort::isOpen() const
{
    return impl != nullptr;
}

int JackSoundPort::jackSampleRate() const
{
    return impl ? static_cast<int> (jack_get_sample_rate (impl->client)) : 0;
}

std::string JackSoundPort::clientName() const
{
    return impl ? jack_get_client_name (impl->client) : "";
}

bool JackSoundPort::connectSystemPorts()
{
    if (! impl)
        return false;
    bool ok = true;
    for (int c = 0; c < 2; ++c)
    {
        const auto n = std::to_string (c + 1);
        ok = jack_connect (impl->client, ("system:capture_" + n).c_str(), jack_port_name (impl->inputs[c])) == 0 && ok;
        ok = jack_connect (impl->client, jack_port_name (impl->outputs[c]), ("system:playback_" + n).c_str()) == 0 && ok;
    }
    return ok;
}

bool JackSoundPort::connectLoop (int output, int input)
{
    if (! impl || output < 0 || output > 1 || input < 0 || input > 1)
        return false;
    return jack_connect (impl->client, jack_port_name (impl->outputs[output]), jack_port_name (impl->inputs[input])) == 0;
}

void JackSoundPort::capture (std::int32_t* interleaved, int frames)
{
    const auto wanted = static_cast<std::size_t> (frames) * 8;
    std::size_t got = 0;
    if (impl)
        got = jack_ringbuffer_read (impl->fromJack, reinterpret_cast<char*> (interleaved), std::min (wanted, jack_ringbuffer_read_space (impl->fromJack) / 8 * 8));
    if (got < wanted)
    {
        std::fill (interleaved + got / 4, interleaved + 2 * frames, 0);
        captureShort.fetch_add ((wanted - got) / 8, std::memory_order_relaxed);
    }
}

void JackSoundPort::play (const std::int32_t* interleaved, int frames)
{
    if (! impl)
        return;
    const auto bytes = static_cast<std::size_t> (frames) * 8;
    if (jack_ringbuffer_write_space (impl->toJack) < bytes)
    {
        playOverflow.fetch_add (static_cast<std::uint64_t> (frames), std::memory_order_relaxed);
        return;
    }
    jack_ringbuffer_write (impl->toJack, reinterpret_cast<const char*> (interleaved), bytes);
}
#else
struct JackSoundPort::Impl
{
};

bool JackSoundPort::isAvailable()
{
    return false;
}
JackSoundPort::JackSoundPort (const std::string&, const std::string&) : error ("built without JACK support") {}
JackSoundPort::~JackSoundPort() = default;
bool JackSoundPort::isOpen() const
{
    return false;
}
int JackSoundPort::jackSampleRate() const
{
    return 0;
}
std::string JackSoundPort::clientName() const
{
    return {};
}
bool JackSoundPort::connectSystemPorts()
{
    return false;
}
bool JackSoundPort::connectLoop (int, int)
{
    return false;
}
void JackSoundPort::capture (std::int32_t* interleaved, int frames)
{
    std::fill (interleaved, interleaved + 2 * frames, 0);
}
void JackSoundPort::play (const std::int32_t*, int) {}
#endif
} // namespace plektra::device
