#pragma once

#include <cstdint>

// One auto-reset event of the device library: the stream engine and the polling thread report
// their end through it.
class nivoEvent
{
public:
    nivoEvent();
    virtual ~nivoEvent();
    nivoEvent (const nivoEvent&) = delete;
    nivoEvent& operator= (const nivoEvent&) = delete;

    virtual void set();                 // [any]
    virtual void reset();               // [any]
    virtual int wait (int milliseconds); // [any] 0 signalled, 258 time-out, -1 without a handle
    virtual std::uint64_t getHandle();

private:
    std::uint64_t handle = 0;
};
