#pragma once

#include "device/driver/StreamEngine.h"

#include <condition_variable>

// The stream and request records of the isochronous streams: made at start, reused by every
// resubmission, freed only once no request is with the bus any more.
namespace plektra::driver
{
struct StreamEngine::Stream
{
    int direction = 0;   // 1 capture, 0 playback
    usb::PipeInfo pipe;
    std::atomic<int> outstanding { 0 };
    std::mutex doneLock;
    std::condition_variable done;
    std::vector<std::unique_ptr<Request>> requests;

    void finishOne()
    {
        if (outstanding.fetch_sub (1) == 1)
        {
            std::lock_guard g (doneLock);
            done.notify_all();
        }
    }
};

struct StreamEngine::Request
{
    int index = 0;
    Stream* stream = nullptr;
    std::uint8_t* buffer = nullptr;
    usb::IsoTransfer transfer;
    bool finishedHalf = false;
};
} // namespace plektra::driver
