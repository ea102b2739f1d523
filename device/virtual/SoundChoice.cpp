/*
 * Turns a text such as "jack:studio" into a request and opens the sound port it asks for. parse()
 * only splits and checks the text; chooseSound() does the opening through tryJack() and tryAlsa(),
 * which return null after logging why a system was not used. The first port that opens ends the
 * search, and a BufferSoundPort stands in when none does.
 */
#include "device/virtual/SoundChoice.h"

#include "device/virtual/AlsaSoundPort.h"
#include "device/virtual/BufferSoundPort.h"
#include "device/virtual/JackSoundPort.h"

namespace plektra::device
{
// Splits at the first colon only, so an ALSA name may hold colons itself: "alsa:hw:0" gives the
// kind "alsa" and the name "hw:0".
bool SoundRequest::parse (const std::string& text, SoundRequest& out)
{
    const auto colon = text.find (':');
    const auto kind = text.substr (0, colon);
    const auto name = colon == std::string::npos ? std::string() : text.substr (colon + 1);
    SoundRequest r;
    r.name = name;
    // "auto" and "null" take no name: "auto:x" matches no branch and is refused.
    if (kind == "auto" && colon == std::string::npos)
        r.kind = Kind::automatic;
    else if (kind == "jack")
        r.kind = Kind::jack;
    else if (kind == "alsa")
        r.kind = Kind::alsa;
    else if (kind == "null" && colon == std::string::npos)
        r.kind = Kind::null;
    else
        return false;
    // "jack:" is refused, while plain "jack" passes with an empty name.
    if (colon != std::string::npos && name.empty())
        return false;
    out = r;
    return true;
}

namespace
{
// Only a port that is not open counts as failure; one whose system ports could not be connected is
// still returned.
std::shared_ptr<SoundSystemPort> tryJack (const std::string& server, const SoundOptions& o, const std::function<void (const std::string&)>& log)
{
    auto jack = std::make_shared<JackSoundPort> (o.clientName, server, o.clockCpu);
    if (! jack->isOpen())
    {
        log ("sound: JACK not used: " + jack->lastError());
        return nullptr;
    }
    if (o.connect)
    {
        if (jack->connectSystemPorts())
            log ("sound: connected to the JACK server's system ports (capture 1 is the guitar, capture 2 the microphone)");
        else
            log ("sound: the JACK server has no system ports to connect; connect " + jack->clientName() + "'s ports by hand");
    }
    else
        log ("sound: the JACK ports are left unconnected, as asked");
    return jack;
}

std::shared_ptr<SoundSystemPort> tryAlsa (const std::string& device, const SoundOptions& o, const std::function<void (const std::string&)>& log)
{
    auto alsa = std::make_shared<AlsaSoundPort> (device.empty() ? "default" : device, o.alsaRate, o.alsaPeriod);
    if (! alsa->isOpen())
    {
        log ("sound: ALSA not used: " + alsa->lastError());
        return nullptr;
    }
    // An open device is not enough: without its loop thread the port is given up here, so the
    // caller can fall back.
    if (! alsa->start())
    {
        log ("sound: ALSA not used: its loop thread could not start");
        return nullptr;
    }
    return alsa;
}
} // namespace

SoundChoice chooseSound (const SoundRequest& request, const SoundOptions& options, const std::function<void (const std::string&)>& log)
{
    using Kind = SoundRequest::Kind;
    SoundChoice choice;
    const bool automatic = request.kind == Kind::automatic;
    if (automatic)
        log ("sound: choosing automatically: JACK, then ALSA's \"default\", then the null port");
    // An automatic choice passes an empty name, whatever request.name holds.
    if (automatic || request.kind == Kind::jack)
        if ((choice.system = tryJack (automatic ? std::string() : request.name, options, log)) != nullptr)
            choice.name = "jack";
    if (choice.system == nullptr && (automatic || request.kind == Kind::alsa))
        if ((choice.system = tryAlsa (automatic ? std::string() : request.name, options, log)) != nullptr)
            choice.name = "alsa";
    if (choice.system != nullptr)
    {
        // Both pointers share one object, the second giving access to what SoundPort lacks, such
        // as the latencies.
        choice.port = choice.system;
        log ("sound: playing through the " + choice.system->describe());
        const int in = choice.system->inputLatencyFrames(), out = choice.system->outputLatencyFrames();
        // For example, 882 frames there and back make 20.000000 ms, cut to the five characters
        // "20.00".
        log ("sound: latency at 44100 Hz: input " + std::to_string (in) + " frames, output " + std::to_string (out) + " frames, round trip "
             + std::to_string (in + out) + " frames (" + std::to_string ((in + out) * 1000.0 / 44100.0).substr (0, 5)
             + " ms) plus the interface's buffers");
        return choice;
    }
    // choice.system is still null here, which tells callers that no sound system paces the bus.
    choice.name = "null";
    choice.port = std::make_shared<BufferSoundPort>();
    log (request.kind == Kind::null ? "sound: the null port, as asked: silence paced by the monotonic clock"
                                    : "sound: no sound system could be opened: the null port, silence paced by the monotonic clock");
    return choice;
}
} // namespace plektra::device
