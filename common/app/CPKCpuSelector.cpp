#include "common/app/CPKCpuSelector.h"

#include "platform/Processes.h"

namespace procs = plektra::platform::processes;

CPKCpuSelector::CPKCpuSelector()
    : CPKCpuSelector ([] { return procs::getAffinityMask(); }, [] (Mask m) { return procs::setAffinityMask (m); })
{
}

CPKCpuSelector::CPKCpuSelector (MaskReader reader, MaskWriter w) : writer (std::move (w))
{
    const auto mask = reader ? reader() : std::nullopt;
    if (! mask.has_value() || *mask == 0)
        return;
    processMask = *mask;
    // Only the contiguous masks of two to four processors offer single-processor choices.
    switch (processMask)
    {
        case 3: numProcessors = 2; break;
        case 7: numProcessors = 3; break;
        case 15: numProcessors = 4; break;
        default: numProcessors = 1; break;
    }
    numChoices = numProcessors > 1 ? numProcessors + 1 : 1;
}

CPKCpuSelector::Mask CPKCpuSelector::getAffinityMaskForChoice (int choice) const noexcept
{
    // "All processors" is always the mask the process started with, also where no single-processor
    // choices are offered: answering processor 1 there would be stored and pin the next start.
    if (numProcessors > 1 && choice >= 1 && choice <= numProcessors)
        return Mask (1) << (choice - 1);
    return processMask;
}

bool CPKCpuSelector::setAffinityMask (Mask mask)
{
    // The stored preference may come from another machine: never ask for processors this process
    // was not given.
    if (mask == 0 || (mask & ~processMask) != 0)
        return false;
    return writer ? writer (mask) : false;
}

bool setProcessPriority (int index)
{
    static constexpr procs::Priority classes[] = { procs::Priority::realtime,    procs::Priority::high,
                                                   procs::Priority::aboveNormal, procs::Priority::normal,
                                                   procs::Priority::belowNormal, procs::Priority::idle };
    if (index < 0 || index > 5)
        return false;
    return procs::setPriority (classes[index]);
}

int getVisualEffectsSetting() { return 0; }
