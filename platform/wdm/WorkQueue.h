#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// System work items: routines that run later on a worker thread at "passive level", off the path
// that queued them.
namespace plektra::wdm
{
class WorkQueue
{
public:
    WorkQueue();
    ~WorkQueue();

    void queue (std::function<void()> item);   // [any]
    static WorkQueue& system();

private:
    void run();

    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> items;
    bool quitting = false;
    std::thread worker;
};
} // namespace plektra::wdm
