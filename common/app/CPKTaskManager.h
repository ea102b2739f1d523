#pragma once

#include "common/app/CPKTickSource.h"
#include "marlow_juce/common/CMBXSingleton.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>
#include <vector>

// Owner of one-off background threads that nobody waits for: a thread hands itself over as the
// last act of its run, and every sweep (each 500 ms on the message thread) deletes the handed-over
// threads whose run has returned. At destruction, threads that still run are asked to end and
// waited for, so none is left running over freed managers.
class CPKTaskManager : public CMBXSingleton<CPKTaskManager>
{
public:
    static constexpr int kSweepPeriodMs = 500;
    // How long destruction waits for each thread that is still running.
    static constexpr int kShutdownWaitMs = 10000;

    CPKTaskManager();
    // Ticks from another source (tests drive a manual clock).
    explicit CPKTaskManager (std::unique_ptr<CPKTickSource> ticks);
    ~CPKTaskManager() override;

    virtual CMBXCriticalSection& getLock() { return getClassLock(); }

    // [any] Takes ownership of `thread`; called by the thread itself just before its run returns.
    void addTask (juce::Thread* thread);

    // [any] The safe form for threads: hands `thread` to the task manager that exists, also while
    // it is being destroyed (it then waits for the thread). False when there is none; the caller
    // keeps the thread.
    static bool handOver (juce::Thread* thread);

    // [message] One sweep: deletes every handed-over thread that no longer runs, later ones first.
    void sweep();

    // [any]
    int getNumTasks() const;
    // [any] The names of the held threads whose run has not returned yet.
    juce::StringArray getRunningTaskNames() const;

    // Threads that were still running at destruction and did not end within the wait (they are
    // left alone rather than deleted under their own feet). For diagnostics.
    static int getAbandonedCount() noexcept;

private:
    void deleteFinished (std::vector<juce::Thread*>& list);

    std::unique_ptr<CPKTickSource> tickSource;
    // The list has a lock of its own rather than the class lock: the class lock is held while the
    // instance is destroyed, and a thread that ends then must still be able to hand itself over.
    mutable std::mutex taskLock;
    std::vector<juce::Thread*> tasks;
};
