#pragma once

#include <atomic>
#include <mutex>
#include <type_traits>

// The hand-over for units that keep their settings outside a DspBlock (the count-in unit, the
// mixers): the engine's threads design a whole Settings value under the writer lock, publish hands
// it over behind one atomic index, and the audio thread takes the newest one at the start of its
// block. The block routine so never sees half of a change, and never waits: the lock is the
// writers' only.
template <typename Settings>
class ValueHandOver
{
    static_assert (std::is_trivially_copyable_v<Settings>);

public:
    explicit ValueHandOver (const Settings& initial = {}) noexcept : designed (initial)
    {
        for (Settings& s : slots)
            s = initial;
    }
    ValueHandOver (const ValueHandOver&) = delete;
    ValueHandOver& operator= (const ValueHandOver&) = delete;

    // [writer] Runs `change` on the design under the writer lock and hands the result over.
    template <typename Change>
    void change (Change&& changeDesign) noexcept
    {
        std::lock_guard<std::mutex> guard (lock);
        changeDesign (designed);
        slots[backSlot] = designed;
        backSlot = shared.exchange (backSlot | kFresh, std::memory_order_acq_rel) & kIndex;
    }

    // [writer] A copy of the design, read under the writer lock.
    Settings design() const noexcept
    {
        std::lock_guard<std::mutex> guard (lock);
        return designed;
    }

    // [audio] The newest settings handed over; stays valid until the next take.
    const Settings& take() noexcept
    {
        if ((shared.load (std::memory_order_relaxed) & kFresh) != 0)
            frontSlot = shared.exchange (frontSlot, std::memory_order_acq_rel) & kIndex;
        return slots[frontSlot];
    }

    // [audio] What the last take gave.
    const Settings& taken() const noexcept { return slots[frontSlot]; }

private:
    static constexpr int kIndex = 3;
    static constexpr int kFresh = 4;

    mutable std::mutex lock;
    Settings designed;
    Settings slots[3];
    int backSlot = 1;               // [writer]
    std::atomic<int> shared { 2 }; // low bits the slot index, kFresh while not yet taken
    int frontSlot = 0;              // [audio]
};
