#pragma once

#include <condition_variable>
#include <mutex>

// The device's I/O counter: every request holds one count, and removal waits until the requests in
// flight have finished before it frees anything.
namespace plektra::wdm
{
class IoCounter
{
public:
    bool acquire();             // [any] false once removal has begun
    void release();             // [any]
    // [any] Marks removal, drops the initial count and the caller's, waits for zero.
    void releaseAndWaitForRemoval();
    bool isRemoving() const;

private:
    mutable std::mutex lock;
    std::condition_variable drained;
    int count = 1;
    bool removing = false;
};
} // namespace plektra::wdm
