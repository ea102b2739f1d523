#pragma once

#include "device/virtual/SoundPort.h"
#include "device/virtual/SoundSystemPort.h"

#include <functional>
#include <memory>
#include <string>

// Which sound system the virtual interface's analog side goes to:
//   auto            JACK when a server answers, else ALSA's "default" device, else the null port
//   jack[:server]   that JACK server (the default one without a name)
//   alsa[:device]   that ALSA device ("default" without a name)
//   null            silence, paced by the monotonic clock
// A choice that cannot be opened falls to the next one (an explicit one to the null port), and
// every try is told to the log: the program always has its interface.
namespace plektra::device
{
struct SoundRequest
{
    enum class Kind { automatic, jack, alsa, null } kind = Kind::automatic;
    std::string name;   // the JACK server or ALSA device; empty: the default one

    // false for a text that names no sound system (the request is left as it was).
    static bool parse (const std::string& text, SoundRequest& out);
};

struct SoundChoice
{
    std::shared_ptr<SoundPort> port;              // never null
    std::shared_ptr<SoundSystemPort> system;      // null for the null port
    std::string name;                             // "jack", "alsa" or "null"
};

struct SoundOptions
{
    bool connect = true;      // JACK: connect the server's physical ports
    int alsaRate = 48000;
    int alsaPeriod = 256;
    std::string clientName = "plekdrvd";
    int clockCpu = -1;        // the CPU the bus clock is kept on: the sound system's thread stays off it
};

SoundChoice chooseSound (const SoundRequest& request, const SoundOptions& options, const std::function<void (const std::string&)>& log);
} // namespace plektra::device
