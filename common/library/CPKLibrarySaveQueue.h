#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// Writes library documents on a thread of its own, so that the part of a save that waits for the
// disk holds no one up. A document given while another waits takes its place: only the newest one
// of a burst of changes is written.
class CPKLibrarySaveQueue
{
public:
    struct Job
    {
        std::shared_ptr<std::string> bytes; // not changed while the job lives
        std::uint64_t generation = 0;
    };
    // Runs on the queue's thread, one job at a time.
    using Writer = std::function<void (const Job&)>;

    explicit CPKLibrarySaveQueue (Writer writer);
    // Writes what still waits, then ends.
    ~CPKLibrarySaveQueue();

    void post (Job job);
    // Returns once nothing waits and nothing is being written.
    void waitUntilIdle();

private:
    void run();

    Writer writer;
    std::mutex lock;
    std::condition_variable changed;
    std::optional<Job> waiting;
    bool writing = false;
    bool ending = false;
    std::thread thread;
};
