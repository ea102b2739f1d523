#include "device/api/CQsrX.h"

CQsrX::CQsrX (Callback input, Callback output, void* user) : inputCallback (input), outputCallback (output), callbackUser (user)
{
    auto& t = getTransferRecord();
    for (int i = 0; i < 64; ++i)
        t.inMap[i] = t.outMap[i] = i;
}

CQsrX::~CQsrX()
{
    // Close while this part still exists: the worker calls our overrides until it has ended.
    close();
}

void CQsrX::outputPeriod()
{
    if (isRunning() && outputCallback != nullptr)
        outputCallback (callbackUser);
}

void CQsrX::inputPeriod()
{
    if (isRunning() && inputCallback != nullptr)
        inputCallback (callbackUser);
}
