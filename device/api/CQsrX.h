#pragma once

#include "device/api/CQsr.h"

// The stream engine as `AudioQSR` uses it: the per-period notifications go to two registered
// callbacks with one user pointer.
class CQsrX : public CQsr
{
public:
    using Callback = void (*) (void* user);

    CQsrX (Callback input, Callback output, void* user);
    ~CQsrX() override;

    void outputPeriod() override;   // [audio]
    void inputPeriod() override;    // [audio]

private:
    Callback inputCallback = nullptr;
    Callback outputCallback = nullptr;
    void* callbackUser = nullptr;
};
