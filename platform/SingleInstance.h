#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace plektra::platform
{
// One running instance per user and home: the first start listens on a Unix socket, a second start
// hands its command line to it and ends. (JUCE's own broadcast is a stub on Linux.)
class SingleInstance
{
public:
    // Called on the listener's own thread with each message a later start sent.
    using MessageHandler = std::function<void (const std::string&)>;

    // socketPath: where the running instance listens. Both ends check that the other is the same
    // user (or root): another user's listener never hears our command line, nor theirs reaches us.
    explicit SingleInstance (std::string socketPath);
    ~SingleInstance();

    // Tries to hand `message` to an instance that already runs. True when one took it: the caller
    // should end. False when none runs; this object then listens for later starts.
    bool handOverOrListen (const std::string& message, MessageHandler handler);

    bool isListening() const noexcept { return listenFd >= 0; }

private:
    void serve();

    std::string path;
    int listenFd = -1;
    int wakeFd = -1;
    MessageHandler onMessage;
    std::thread thread;
};

// Default socket path: "<applicationName>.sock" in the user's private socket folder (under
// PLEKTRA_HOME when it is set, so test homes never meet the user's instance). Empty, said on
// stderr, when the user has no such folder: the start then neither hands over nor listens.
std::string defaultInstanceSocketPath (const std::string& applicationName);
} // namespace plektra::platform
