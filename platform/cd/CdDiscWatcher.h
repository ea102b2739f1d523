#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Watches the CD drives for discs going in and out on a thread of its own, so that a slow drive
// (spinning up, reading its table of contents) never holds up the message thread. The callback
// runs on the watcher's thread, once at start and then after every change; a GUI receiver posts
// what it needs to its own thread.
namespace plektra::cd
{
class CdDiscWatcher
{
public:
    struct DriveState
    {
        std::string name;
        bool discPresent = false;
        bool operator== (const DriveState& o) const { return name == o.name && discPresent == o.discPresent; }
    };
    using Probe = std::function<std::vector<DriveState>()>;
    using Callback = std::function<void (const std::vector<DriveState>&)>;

    // The default probe opens every drive of CdDrive::listDrives.
    explicit CdDiscWatcher (Callback onChange, int intervalMs = 1000, Probe probe = {});
    // Stops the thread and waits for it; the callback is not called afterwards.
    ~CdDiscWatcher();

    static std::vector<DriveState> probeDrives();
    std::vector<DriveState> getLastState() const;

private:
    void run();

    Callback callback;
    Probe probe;
    const int intervalMs;
    mutable std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    std::vector<DriveState> last;
    std::thread thread;
};
} // namespace plektra::cd
