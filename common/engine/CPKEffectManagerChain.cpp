#include "common/engine/CPKEffectManager.h"

#include "common/library/CPKFXData.h"
#include "platform/vst/AudioEffectX.h"

// Routing of the current guitar program: connection, bypass and order. Every write of these fields
// happens under the engine lock, which the audio thread's takeover needs to read them, so a block
// never runs half of a change.

void CPKEffectManager::resetUnitSafely (int module, AudioEffectX* unit)
{
    if (unit == nullptr)
        return;
    CMBXScopedLock guard (engineLock);
    bool running = false;
    for (int m = 0; m < numModules; ++m)
        if (activeUnits[static_cast<size_t> (m)].load() == unit && inChain[static_cast<size_t> (m)].load())
            running = true;
    if (! running)
    {
        // The takeover, the only thing that could start running it, needs the lock we hold, and
        // so do the audio thread's deferred resets; one parked for this unit is done here.
        for (auto& slot : pendingResets)
        {
            AudioEffectX* expected = unit;
            slot.compare_exchange_strong (expected, nullptr);
        }
        unit->vendorSpecific (10, 0, nullptr, 0.0f);
        return;
    }
    if (module >= 0 && module < numModules)
    {
        // Any unit parked earlier in this slot is reset now or was already replaced.
        pendingResets[static_cast<size_t> (module)].store (unit);
    }
}

bool CPKEffectManager::setConnectionState (int module, bool force, bool connectedField, bool value)
{
    CMBXScopedLock guard (engineLock);
    auto* program = currentGuitarProgram;
    const int m = resolveModule (module);
    if (program == nullptr || m < 0 || m >= numModules)
        return false;
    auto& rec = program->currentState.modules[static_cast<size_t> (m)];
    bool& field = connectedField ? rec.isConnected : rec.isBypassed;
    if (! force && field == value)
        return false;
    field = value;

    // Connecting a bypassed module or changing the bypass of a disconnected one changes nothing
    // that runs.
    bool skip = false;
    if (connectedField && value)
        skip = rec.isBypassed;
    else if (! connectedField)
        skip = ! rec.isConnected;
    const bool leaving = (connectedField && ! value) || (! connectedField && value);
    const bool inChainNow = inChain[static_cast<size_t> (m)].load();
    if (force || ! skip)
    {
        if (inChainNow == leaving)
        {
            // Entering: reset now (it is not running). Leaving: the takeover resets it after its
            // last block.
            if (! leaving)
                resetUnitSafely (m, activeUnits[static_cast<size_t> (m)].load());
            queueChainUpdate (1);
        }
    }
    return true;
}

void CPKEffectManager::connectModule (int module, bool force)
{
    const int m = resolveModule (module);
    if (! setConnectionState (module, force, true, true))
        return;
    updateGuitarProgramEdited();
    notifyIfReady ([this, m] (CPKEffectListener& l) { l.moduleConnected (this, m); });
}

void CPKEffectManager::disconnectModule (int module, bool force)
{
    const int m = resolveModule (module);
    if (! setConnectionState (module, force, true, false))
        return;
    releaseControlPedalLatch (0);
    releaseControlPedalLatch (1);
    updateGuitarProgramEdited();
    notifyIfReady ([this, m] (CPKEffectListener& l) { l.moduleDisconnected (this, m); });
}

void CPKEffectManager::setModuleActive (int module, bool force)
{
    const int m = resolveModule (module);
    if (! setConnectionState (module, force, false, false))
        return;
    updateGuitarProgramEdited();
    notifyIfReady ([this, m] (CPKEffectListener& l) { l.moduleActivated (this, m); });
}

void CPKEffectManager::setModuleBypassed (int module, bool force)
{
    const int m = resolveModule (module);
    if (! setConnectionState (module, force, false, true))
        return;
    releaseControlPedalLatch (0);
    releaseControlPedalLatch (1);
    updateGuitarProgramEdited();
    notifyIfReady ([this, m] (CPKEffectListener& l) { l.moduleBypassed (this, m); });
}

bool CPKEffectManager::moveModuleToPosition (int module, int position, int* oldPosition, int* newPosition,
                                             bool queueUpdate, bool checkEdited)
{
    {
        CMBXScopedLock guard (engineLock);
        auto* program = currentGuitarProgram;
        if (program == nullptr || position < 0 || position >= numModules)
            return false;
        auto& order = program->currentState.order;
        if (order[static_cast<size_t> (position)] == module)
            return false;
        const int m = resolveModule (module);
        if (m < 0 || m >= numModules)
            return false;
        int p = -1;
        for (int i = 0; i < numModules; ++i)
            if (order[static_cast<size_t> (i)] == m)
            {
                p = i;
                break;
            }
        if (p < 0)
            return false; // a module missing from the order would leave it with ten entries

        std::vector<int> copy (order.begin(), order.end());
        copy.erase (copy.begin() + p);
        int insertAt = position;
        if (position < numModules - 1)
        {
            // While the Amp stands directly before the Cabinet, no moved module lands between them.
            if (copy[static_cast<size_t> (position)] == 4)
                insertAt = position < p ? position - 1 : position + 1;
            insertAt = juce::jlimit (0, static_cast<int> (copy.size()), insertAt);
            copy.insert (copy.begin() + insertAt, m);
        }
        else
        {
            insertAt = static_cast<int> (copy.size());
            copy.push_back (m);
        }
        for (int i = 0; i < numModules; ++i)
            order[static_cast<size_t> (i)] = copy[static_cast<size_t> (i)];
        if (oldPosition != nullptr)
            *oldPosition = p;
        if (newPosition != nullptr)
            *newPosition = insertAt;
        if (queueUpdate)
            queueChainUpdate (2);
    }
    if (checkEdited)
        updateGuitarProgramEdited();
    notifyIfReady ([this, module] (CPKEffectListener& l) { l.moduleOrderChanged (this, module); });
    return true;
}

int CPKEffectManager::getModuleOrderPosition (int module) const
{
    CMBXScopedLock guard (engineLock);
    const auto* program = currentGuitarProgram;
    const int m = resolveModule (module);
    if (program == nullptr)
        return -1;
    for (int i = 0; i < numModules; ++i)
        if (program->currentState.order[static_cast<size_t> (i)] == m)
            return i;
    return -1;
}

void CPKEffectManager::releaseControlPedalLatch (int pedal)
{
    if (pedal < 0 || pedal > 1)
        return;
    int target = 0;
    {
        CMBXScopedLock guard (engineLock);
        if (currentGuitarProgram == nullptr)
            return;
        target = currentGuitarProgram->currentState.controlPedals[static_cast<size_t> (pedal)].target;
    }
    const int module = target == 11 ? 6 : target == 12 ? 7 : -1;
    if (module < 0)
        return;
    if (! controlPedalLatched[static_cast<size_t> (pedal)].exchange (false))
        return;
    VstInt32 zero = 0;
    if (auto* unit = getEffect (0, module, -1))
        unit->vendorSpecific (7, 2, &zero, -1.0f);
    notifyIfReady ([this, pedal] (CPKEffectListener& l) { l.controlPedalLatchReleased (this, pedal); });
}

bool CPKEffectManager::updateGuitarProgramEdited()
{
    // Decided under the lock; the listeners hear of it once the lock is given back.
    bool unchanged = true;
    bool flipped = false;
    {
        CMBXScopedLock guard (engineLock);
        auto* program = currentGuitarProgram;
        if (program == nullptr)
            return true;
        unchanged = program->isUnchanged();
        flipped = program->isEdited == unchanged;
        if (flipped)
            program->isEdited = ! unchanged;
    }
    if (unchanged)
    {
        if (flipped)
            notifyIfReady ([this] (CPKEffectListener& l) { l.guitarProgramUnedited (this); });
        return true;
    }
    if (flipped)
    {
        notifyIfReady ([this] (CPKEffectListener& l) { l.guitarProgramEdited (this); });
        if (isGuitarProgramComparing())
            setGuitarProgramCompare (false, true);
    }
    return false;
}
