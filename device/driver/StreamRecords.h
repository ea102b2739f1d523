#pragma once

#include "device/driver/StreamEngine.h"

// The stream and request records of the isochronous streams: made at start, reused by every
// resubmission, freed only once no request is with the bus any more.
namespace plektra::driver
{
struct StreamEngine::Stream
{
    int direction = 0;   // 1 capture, 0 playback
    usb::PipeInfo pipe;
    // Requests with the bus plus completions still running: each completion holds its request's
    // count until its very last step, so the record may go the moment this reaches 0.
    std::atomic<int> outstanding { 0 };
    std::vector<std::unique_ptr<Request>> requests;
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
