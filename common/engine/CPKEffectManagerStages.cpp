/*
 * Runs the engine's audio stages one block at a time and fans control calls out to the units.
 * processStage picks a stage by number: the input stage runs module 0, and the main chain runs
 * modules 1 to 8 in the stored order, both in place on the output buffers. The main chain first
 * applies queued values and resets and last takes over chain changes, so a change made by the
 * control side is heard from the next block on. Both sides share atomics and engineLock, which the
 * block code tries but does not wait for.
 */
#include "common/engine/CPKEffectManager.h"

#include "common/engine/CPKStageTimes.h"
#include "common/library/CPKFXData.h"
#include "platform/vst/AudioEffectX.h"

#include <cstring>

namespace
{
// A null pointer on either side leaves dst as it was, not silent. memmove allows buffers that
// partly overlap. frames must not be negative, since the cast to size_t would turn it into a huge
// length.
inline void copyChannel (float* dst, const float* src, int frames) noexcept
{
    if (dst != nullptr && src != nullptr && dst != src)
        std::memmove (dst, src, static_cast<size_t> (frames) * sizeof (float));
}

inline void clearChannel (float* dst, int frames) noexcept
{
    if (dst != nullptr)
        std::memset (dst, 0, static_cast<size_t> (frames) * sizeof (float));
}

inline void runUnit (AudioEffectX* unit, float** in, float** out, int frames) noexcept
{
    if (unit != nullptr)
        unit->processReplacing (in, out, frames);
}

// Keeps the busy count up for the length of a stage.
struct StageScope
{
    // The read-modify-write is atomic, so stages that overlap on several threads still count
    // correctly. Relaxed order keeps the number exact but orders no other memory around it.
    explicit StageScope (std::atomic<int>& c) noexcept : count (c) { count.fetch_add (1, std::memory_order_relaxed); }
    ~StageScope() { count.fetch_sub (1, std::memory_order_relaxed); }
    std::atomic<int>& count;
};
} // namespace

// A block with no frames or an unknown kind returns before the busy count is touched and leaves
// the outputs unwritten. Past that check frames is at least 1, which the copy and clear helpers
// rely on.
void CPKEffectManager::processStage (int kind, float** inputs, float** outputs, int frames) noexcept
{
    if (frames <= 0 || kind < 0 || kind > 12)
        return;
    StageScope busy (stagesRunning);
    switch (kind)
    {
        case 0: processMainChain (inputs, outputs, frames); break;
        case 1: processInputStage (inputs, outputs, frames); break;
        case 2:
            // With the pickup stage off, the input still has to reach the output, so it is copied.
            // The flag changes only in takeOverChainUpdates, at the end of a main chain block.
            if (pickupStage.load (std::memory_order_relaxed) && singleUnits[unitPickup] != nullptr)
                runUnit (singleUnits[unitPickup], inputs, outputs, frames);
            else
                copyChannel (outputs[0], inputs[0], frames);
            break;
        case 3:
            // The metronome makes its own sound, so without the unit the output is cleared;
            // passing the input on would add the signal a second time wherever this output is
            // mixed.
            if (singleUnits[unitMetronome] != nullptr)
                runUnit (singleUnits[unitMetronome], inputs, outputs, frames);
            else
                clearChannel (outputs[0], frames);
            break;
        case 4:
            copyChannel (outputs[0], inputs[0], frames);
            copyChannel (outputs[1], inputs[1], frames);
            break;
        case 5:
        case 6:
        case 9:
        case 10:
        case 11:
        {
            const SingleUnit which = kind == 5    ? unitEcho
                                     : kind == 6  ? unitLoudness
                                     : kind == 9  ? unitEmphasis
                                     : kind == 10 ? unitDeEmphasis
                                                  : unitProgramLevel;
            if (auto* unit = singleUnits[static_cast<size_t> (which)])
                runUnit (unit, inputs, outputs, frames);
            else
            {
                // A unit this build lacks passes its signal through unchanged.
                copyChannel (outputs[0], inputs[0], frames);
                // Kind 9 is handled as a one-channel stage here: its second output is left
                // untouched, while the other four kinds copy both channels.
                if (kind != 9)
                    copyChannel (outputs[1], inputs[1], frames);
            }
            break;
        }
        case 7:
        {
            // The mixers share one block routine that also writes a recording pair to entries 2
            // and 3; the input mixer's callers pass two outputs, so the pair is marked absent here.
            float* twoOutputs[] = { outputs[0], outputs[1], nullptr, nullptr };
            runUnit (mixers.units.size() > 0 ? mixers.units[0] : nullptr, inputs, twoOutputs, frames);
            break;
        }
        case 8:
            runUnit (mixers.units.size() > 1 ? mixers.units[1] : nullptr, inputs, outputs, frames);
            break;
        case 12: processCountInStage (inputs, outputs, frames); break;
        default: break;
    }
}

// The high-pass writes from inputs to outputs, and the tuner then works in place on that result.
// Without a high-pass the copy is what gives the tuner its signal.
void CPKEffectManager::processInputStage (float** inputs, float** outputs, int frames) noexcept
{
    auto& times = CPKStageTimes::shared();
    const bool measuring = times.measuringBlock;
    uint64_t start = measuring ? CPKStageTimes::now() : 0;
    if (auto* hpf = singleUnits[unitHighPass])
        runUnit (hpf, inputs, outputs, frames);
    else
        copyChannel (outputs[0], inputs[0], frames);
    if (measuring)
    {
        times.add (CPKStageTimes::hpf, start);
        // The clock restarts here so that the high-pass's counts are not charged to the tuner as
        // well.
        start = CPKStageTimes::now();
    }
    // Slot 0 is the tuner's. It runs in this stage, which is why processMainChain accepts only
    // modules above 0.
    if (inChain[0].load (std::memory_order_relaxed))
    {
        runUnit (activeUnits[0].load (std::memory_order_relaxed), outputs, outputs, frames);
        // The tuner counts among the modules as well.
        if (measuring)
        {
            times.add (CPKStageTimes::tuner, start);
            times.add (CPKStageTimes::modules, start);
        }
    }
}

void CPKEffectManager::processCountInStage (float** inputs, float** outputs, int frames) noexcept
{
    // Output 1 carries the count-in's clicks to the output mixer; without a count-in it is silent.
    auto* countIn = singleUnits[unitCountIn];
    // The request comes from the control side, while countInArmed records what the unit was last
    // told. Comparing them makes resume or suspend happen once per change instead of in each
    // block.
    const bool wanted = countInArmedRequest.load (std::memory_order_relaxed);
    if (countIn != nullptr && wanted != countInArmed)
    {
        // Arming and disarming reset the detector; done here, where the unit runs, so that it
        // never overlaps its processing.
        if (wanted)
            countIn->resume();
        else
            countIn->suspend();
        countInArmed = wanted;
    }
    // This check comes after the arming step, so a call without outputs still carries out a
    // requested change.
    if (outputs == nullptr)
        return;
    if (countIn != nullptr && countInArmed && inputs != nullptr && inputs[0] != nullptr)
    {
        countIn->processReplacing (inputs, outputs, frames);
        return;
    }
    if (inputs != nullptr)
        copyChannel (outputs[0], inputs[0], frames);
    clearChannel (outputs[1], frames);
}

// Delivers what the control side has queued for the units, at the start of the main chain. A first
// pass with relaxed loads looks for work, so the usual block with nothing queued does not touch
// the lock.
void CPKEffectManager::runPendingResets() noexcept
{
    bool any = false;
    for (auto& slot : pendingResets)
        any = any || slot.load (std::memory_order_relaxed) != nullptr;
    for (auto& pending : pendingValues)
        any = any || pending.unit.load (std::memory_order_relaxed) != nullptr;
    if (! any)
        return;
    // Under the engine lock, so that a control-side reset of a unit that no longer runs never
    // overlaps this one; when the lock is busy the resets wait for the next block.
    std::unique_lock<CMBXCriticalSection> guard (engineLock, std::try_to_lock);
    if (! guard.owns_lock())
        return;
    // Values go out before resets, so a unit with both pending is reset with its new values
    // already set. The exchange empties the slot while taking the unit, so each entry is delivered
    // once.
    for (auto& pending : pendingValues)
        if (auto* unit = pending.unit.exchange (nullptr, std::memory_order_acq_rel))
            for (int i = 0; i < pending.count; ++i)
            {
                // The unit gets the value both through the pointer and as the float argument. The
                // pointer leads to a local copy, so anything the unit writes there does not reach
                // the queue.
                float v = pending.values[static_cast<size_t> (i)];
                unit->vendorSpecific (0, i, &v, v);
            }
    for (auto& slot : pendingResets)
        if (auto* unit = slot.exchange (nullptr, std::memory_order_acq_rel))
            unit->vendorSpecific (10, 0, nullptr, 0.0f);
}

// Each unit reads and writes the output buffers, so the signal moves down the chain without
// further buffers. Inputs and outputs need three entries: two for the signal and a third that is
// handed to each unit behind its signal channels. Between units the code converts mono to stereo
// or back as the next running unit requires.
void CPKEffectManager::processMainChain (float** inputs, float** outputs, int frames) noexcept
{
    runPendingResets();
    auto& times = CPKStageTimes::shared();
    const bool measuring = times.measuringBlock;

    copyChannel (outputs[0], inputs[0], frames);
    copyChannel (outputs[1], inputs[1], frames);
    bool monoTail = false;

    // Order and running state are read once before any unit runs, so the search for the next unit
    // below agrees with what this loop will run.
    int order[numModules];
    bool running[numModules];
    for (int i = 0; i < numModules; ++i)
    {
        order[i] = processingOrder[static_cast<size_t> (i)].load (std::memory_order_relaxed);
        const int m = order[i];
        running[i] = m > 0 && m < numModules && inChain[static_cast<size_t> (m)].load (std::memory_order_relaxed)
                     && activeUnits[static_cast<size_t> (m)].load (std::memory_order_relaxed) != nullptr;
    }

    for (int i = 0; i < numModules; ++i)
    {
        if (! running[i])
            continue;
        const int m = order[i];
        const bool isStereo = stereo[static_cast<size_t> (m)];
        if (isStereo)
        {
            // A stereo unit takes its signal in entries 0 and 1, so the third input goes to entry
            // 2. It is copied again before each unit, because the previous one may have written
            // over it.
            copyChannel (outputs[2], inputs[2], frames);
            monoTail = false;
        }
        else
        {
            // A mono unit has its signal in entry 0 alone and finds the third input in entry 1.
            // Entry 1 then no longer holds a right channel, which monoTail records.
            copyChannel (outputs[1], inputs[2], frames);
            monoTail = true;
        }
        if (measuring)
        {
            const uint64_t start = CPKStageTimes::now();
            runUnit (activeUnits[static_cast<size_t> (m)].load (std::memory_order_relaxed), outputs, outputs, frames);
            // Rows follow module numbers: module 1 lands on pedal1 and module 8 on pedal1 + 7,
            // which is reverb. Reordering the Row enum would put counts in the wrong rows.
            times.add (CPKStageTimes::pedal1 + m - 1, start);
        }
        else
            runUnit (activeUnits[static_cast<size_t> (m)].load (std::memory_order_relaxed), outputs, outputs, frames);

        // Modules that are not running are skipped, so the format is matched to the unit that
        // really comes next. With stereo, stopped, mono in a row, the stereo unit's output is
        // folded down for the mono one.
        int next = -1;
        for (int j = i + 1; j < numModules; ++j)
            if (running[j])
            {
                next = order[j];
                break;
            }
        if (next < 0)
            continue;
        const bool nextStereo = stereo[static_cast<size_t> (next)];
        if (! isStereo && nextStereo)
        {
            // Entry 1 still holds the third input or the mono unit's leftovers, so the left
            // channel is copied over it before a stereo unit reads it as the right.
            copyChannel (outputs[1], outputs[0], frames);
            monoTail = false;
        }
        else if (isStereo && ! nextStereo)
        {
            float* l = outputs[0];
            float* r = outputs[1];
            for (int k = 0; k < frames; ++k)
            {
                // Halving the sum keeps equal channels at their level: 0.5 and 0.5 give 0.5, and
                // 0.8 and 0.4 give 0.6.
                const float mid = (l[k] + r[k]) * 0.5f;
                l[k] = mid;
                r[k] = mid;
            }
            monoTail = true;
        }
    }
    // If the last running unit was mono, entry 1 is not a right channel yet. This has to happen
    // before the program level unit, which gets both channels.
    if (monoTail)
        copyChannel (outputs[1], outputs[0], frames);

    if (auto* level = singleUnits[unitProgramLevel])
    {
        const uint64_t start = measuring ? CPKStageTimes::now() : 0;
        runUnit (level, outputs, outputs, frames);
        if (measuring)
            times.add (CPKStageTimes::programLevel, start);
    }

    // Done last, so that a unit dropped from the chain has finished its final block before it is
    // reset.
    takeOverChainUpdates();
}

// Uses the same two conditions as the main chain, but also answers for module 0. An index out of
// range counts as not running.
bool CPKEffectManager::isModuleRunning (int module) const noexcept
{
    if (module < 0 || module >= numModules)
        return false;
    const auto m = static_cast<size_t> (module);
    return inChain[m].load (std::memory_order_relaxed) && activeUnits[m].load (std::memory_order_relaxed) != nullptr;
}

// Moves the control side's settings into the state the stages read. It takes the current settings
// rather than a queue of changes, so with two updates pending the first pass may already bring in
// both.
void CPKEffectManager::takeOverChainUpdates() noexcept
{
    if (pendingUpdates.load (std::memory_order_acquire) <= 0)
        return;
    // Never wait on the control side: when it holds the lock, the change is taken next block.
    std::unique_lock<CMBXCriticalSection> guard (engineLock, std::try_to_lock);
    if (! guard.owns_lock())
        return;

    pickupStage.store (! pickupSelectorBypassed.load (std::memory_order_relaxed), std::memory_order_relaxed);

    // Starts from the present state, so without a current program each module stays connected or
    // bypassed as it was.
    bool newInChain[numModules];
    for (int m = 0; m < numModules; ++m)
        newInChain[m] = inChain[static_cast<size_t> (m)].load (std::memory_order_relaxed);
    if (const auto* program = currentGuitarProgram)
    {
        const auto& state = program->currentState;
        for (int m = 0; m < numModules; ++m)
        {
            const auto& rec = state.modules[static_cast<size_t> (m)];
            newInChain[m] = rec.isConnected && ! rec.isBypassed;
        }
        // Nine entries, each within 0 to 8 and none repeated, must name every module once. An
        // order starting 0, 1, 2, 2 fails at its fourth entry, before anything has been stored.
        bool seen[numModules] = {};
        bool valid = true;
        for (int i = 0; i < numModules; ++i)
        {
            const int m = state.order[static_cast<size_t> (i)];
            if (m < 0 || m >= numModules || seen[m])
            {
                valid = false;
                break;
            }
            seen[m] = true;
        }
        // An order that is not a permutation of the nine modules is never run; the old one stays.
        if (valid)
            for (int i = 0; i < numModules; ++i)
                processingOrder[static_cast<size_t> (i)].store (state.order[static_cast<size_t> (i)],
                                                               std::memory_order_relaxed);
    }

    for (int m = 0; m < numModules; ++m)
    {
        const auto i = static_cast<size_t> (m);
        // The old unit and its running state are read before they are overwritten below, since the
        // reset decision needs both.
        AudioEffectX* oldUnit = activeUnits[i].load (std::memory_order_relaxed);
        const bool wasRunning = inChain[i].load (std::memory_order_relaxed);
        AudioEffectX* newUnit = oldUnit;
        // The unit is swapped only when its module is flagged. The new one may be null, in which
        // case the main chain skips the module even if it is connected.
        if (modelChangeFlags[i].load (std::memory_order_relaxed))
        {
            modelChangeFlags[i].store (false, std::memory_order_relaxed);
            newUnit = selectedUnits[i].load (std::memory_order_relaxed);
            activeUnits[i].store (newUnit, std::memory_order_relaxed);
        }
        inChain[i].store (newInChain[m], std::memory_order_relaxed);
        // A unit that stops running is reset here, after its last block, so that its tail does not
        // sound when it comes back.
        if (wasRunning && oldUnit != nullptr && (oldUnit != newUnit || ! newInChain[m]))
            oldUnit->vendorSpecific (10, 0, nullptr, 0.0f);
    }
    // Takes off one update and does not set zero, so one announced while this ran is still pending
    // and is handled in a later block. The early return on a busy lock leaves the count alone for
    // the same reason.
    pendingUpdates.fetch_sub (1, std::memory_order_acq_rel);
}

// ---- Fan-outs ---------------------------------------------------------------------------------

void CPKEffectManager::forEachUnit (const std::function<void (AudioEffectX&)>& fn)
{
    // Pointers are not checked for repeats: a unit that is both active and in a list is visited
    // twice, so fn must tolerate a second call on the same unit.
    for (auto& a : activeUnits)
        if (auto* u = a.load())
            fn (*u);
    auto& pedal1 = modelLists[0].units;
    auto& pedal2 = modelLists[1].units;
    // The two pedal lists are visited in turns, and the longer one finishes alone: sizes 3 and 2
    // give 1a, 2a, 1b, 2b, 1c.
    for (size_t k = 0; k < std::max (pedal1.size(), pedal2.size()); ++k)
    {
        if (k < pedal1.size() && pedal1[k] != nullptr)
            fn (*pedal1[k]);
        if (k < pedal2.size() && pedal2[k] != nullptr)
            fn (*pedal2[k]);
    }
    for (size_t l = 2; l < modelLists.size(); ++l)
        for (auto* u : modelLists[l].units)
            if (u != nullptr)
                fn (*u);
    for (auto* u : mixers.units)
        if (u != nullptr)
            fn (*u);
    for (auto* u : singleUnits)
        if (u != nullptr)
            fn (*u);
}

// The Sieve unit runs on the player's read-ahead thread, not in the device's blocks: the player
// suspends and resumes it between its own calls, so a device start or stop leaves it alone.
void CPKEffectManager::suspendAllEffects() noexcept
{
    auto* sieve = singleUnits[unitCanceller];
    forEachUnit (
        [sieve] (AudioEffectX& u)
        {
            if (&u != sieve)
                u.suspend();
        });
    // The count-in was suspended with the rest. Clearing the flag lets processCountInStage resume
    // it if the request is still on.
    countInArmed = false;
}

void CPKEffectManager::resumeAllEffects() noexcept
{
    auto* countIn = singleUnits[unitCountIn];
    auto* sieve = singleUnits[unitCanceller];
    forEachUnit (
        [countIn, sieve] (AudioEffectX& u)
        {
            // The count-in is armed by the recording code, not by a device start.
            if (&u != countIn && &u != sieve)
                u.resume();
        });
    // Suspended explicitly, so that the unit matches the cleared flag even when no
    // suspendAllEffects came before.
    if (countIn != nullptr)
        countIn->suspend();
    countInArmed = false;
}

void CPKEffectManager::resetAllEffects() noexcept
{
    suspendAllEffects();
    resumeAllEffects();
}

void CPKEffectManager::setSampleRateAllEffects (double rate) noexcept
{
    // Written as a negated comparison so that NaN is refused along with zero and negative rates;
    // isfinite then refuses infinity.
    if (! (rate > 0.0) || ! std::isfinite (rate))
        return;
    // Unlike suspend and resume, this reaches the Sieve unit and the count-in too.
    forEachUnit ([r = static_cast<float> (rate)] (AudioEffectX& u) { u.setSampleRate (r); });
}

void CPKEffectManager::setBlockSizeAllEffects (int frames) noexcept
{
    if (frames <= 0)
        return;
    forEachUnit ([frames] (AudioEffectX& u) { u.setBlockSize (frames); });
}
