#pragma once

#include "common/app/CPKPreferences.h"
#include "common/online/CPKOnLine.h"
#include "common/online/CPKOnLineRequest.h"
#include "tests/common/online/OnlineTestServer.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

// Shared by the online client's tests: one HTTPS stand-in server for the whole test process, the
// preferences pointing at it, and a listener that collects what a dispatcher passes on.
namespace onlinetest
{
inline OnlineTestServer& server()
{
    static OnlineTestServer s (true, "https-server");
    return s;
}

inline CPKPreferences& prefs()
{
    static CPKPreferences* p = [] {
        // The account record must not land in a keyring of the machine the tests run on.
        unsetenv ("DBUS_SESSION_BUS_ADDRESS");
        unsetenv ("XDG_RUNTIME_DIR");
        auto* instance = CPKPreferences::getInstance();
        instance->setSavingEnabled (false);
        return instance;
    }();
    return *p;
}

// Points the client at the server (or at `endpoint`), with short time-outs.
inline void useServer (const std::string& endpoint = {}, int totalTimeoutMs = 3000)
{
    auto& s = server();
    prefs().setStringValue ("PlektraNet", "Settings", "Endpoint", endpoint.empty() ? s.endpoint() : endpoint);
    prefs().setStringValue ("PlektraNet", "Settings", "CAFile", s.caFile());
    CPKOnLineRequest::setLimits ({ 2000, totalTimeoutMs });
}

// A port nothing listens on.
inline int closedPort()
{
    juce::StreamingSocket socket;
    socket.createListener (0, "127.0.0.1");
    const int port = socket.getBoundPort();
    socket.close();
    return port;
}

struct Answer
{
    juce::Uuid id;
    std::unique_ptr<juce::XmlElement> library;
    bool answered = false;
};

struct Collector : CPKOnLineListener
{
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Answer> results;
    std::vector<int> uploads, validations;

    void onlineResultsReady (const juce::Uuid& id, std::unique_ptr<juce::XmlElement>& library, bool answered) override
    {
        std::lock_guard<std::mutex> g (lock);
        results.push_back ({ id, std::move (library), answered });
        changed.notify_all();
    }
    void onlineUploadFinished (int status) override
    {
        std::lock_guard<std::mutex> g (lock);
        uploads.push_back (status);
        changed.notify_all();
    }
    void userValidationFinished (int status, const CPKOnLineCredentials*) override
    {
        std::lock_guard<std::mutex> g (lock);
        validations.push_back (status);
        changed.notify_all();
    }
    size_t total()
    {
        return results.size() + uploads.size() + validations.size();
    }
    bool waitForTotal (size_t n, int seconds = 30)
    {
        std::unique_lock<std::mutex> g (lock);
        return changed.wait_for (g, std::chrono::seconds (seconds), [&] { return total() >= n; });
    }
};

// Runs the message loop on this thread until the condition holds.
inline bool pumpUntil (const std::function<bool()>& condition, int seconds = 30)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) seconds * 1000;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}
} // namespace onlinetest
