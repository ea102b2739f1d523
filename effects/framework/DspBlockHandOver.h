#pragma once

#include "effects/framework/DspBlock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>

// How a unit's parameter changes reach its running block routine. The engine's threads design every
// change into a design copy of the unit's DspBlock; publish() hands the words that changed over in
// one piece (a spare copy behind one atomic index) and the audio thread copies them into the block it
// runs on at the start of its next block. The routine never sees a filter with some coefficients old
// and some new, and its own memories are left alone unless a change wrote them.
//
// One exception, by design: a stream restart (suspend, resume, a new sample rate or block size) is
// handed over whole, memories included, so the block routine starts the new stream from the design
// copy's memories, those of a unit at rest, as after its construction. A unit's own restart hooks
// clear and redesign in the design copy, and only a whole hand-over brings a clear of a memory that
// the design copy already holds as zero over to the running block. The first-order filters start
// from rest with them: nothing of the stopped stream, or of its rate, rings into the new one, and the
// DC blocker settles on an offset at its input again as it did after its first start (time constant
// about 7700 samples; a converter's offset is far below hearing). Parameter changes, resets and
// loaded defaults hand over only the words they wrote, so the memories they do not name run on.
//
// Writers are serialised by one lock that only the engine's threads wait on; the audio thread only
// ever tries it (serveDeferredReset) and never allocates or waits here.
class DspBlockHandOver
{
public:
    DspBlockHandOver() = default;
    ~DspBlockHandOver();
    DspBlockHandOver (const DspBlockHandOver&) = delete;
    DspBlockHandOver& operator= (const DspBlockHandOver&) = delete;

    // [message] Allocates the design copy, the block the audio thread runs on and three spare copies,
    // each with `unitBytes` of zeroed unit storage and the templates copied. Only the first
    // `handedOverBytes` of the unit storage travel; what lies behind them (long delay lines) belongs
    // to the audio thread alone. False when memory runs out.
    bool allocate (std::size_t unitBytes, std::size_t handedOverBytes) noexcept;
    bool isAllocated() const noexcept { return design != nullptr; }

    DspBlock* designBlock() const noexcept { return design; } // [writer]
    DspBlock* liveBlock() const noexcept { return live; }     // [audio]

    // [writer] Hands the words changed since the last publish over (or every word, memories included:
    // a stream restart).
    // The first publish is always whole: the live block starts as the design copy.
    void publish (bool whole) noexcept;
    // [audio] Takes the newest published set, if there is one, into the live block.
    void take() noexcept;

    // [audio, writer lock held] Runs `change` with the design copy holding the live block's words,
    // keeps what it wrote in the live block and gives the design copy back. A reset, written for
    // the design copy, so clears the running memories it names and no others.
    template <typename Change>
    void runOnLive (Change&& change) noexcept
    {
        DspBlock* scratch = slots[backSlot];
        std::memcpy (static_cast<void*> (scratch), design, bytes);
        std::memcpy (static_cast<void*> (design), live, bytes);
        change();
        std::memcpy (static_cast<void*> (live), design, bytes);
        std::memcpy (static_cast<void*> (design), scratch, bytes);
    }

    std::mutex& writerLock() noexcept { return lock; }

private:
    static constexpr int kFreshBit = 4;

    std::size_t bytes = 0;
    std::size_t words = 0;
    std::size_t maskWords = 0;
    DspBlock* design = nullptr;
    DspBlock* live = nullptr;
    DspBlock* lastPublished = nullptr; // the design as the previous publish saw it
    DspBlock* slots[3] = {};
    std::uint64_t* slotMasks[3] = {}; // which words of the slot are new
    std::uint64_t* unconsumed = nullptr; // words published since the audio thread last took a set

    std::mutex lock;
    int backSlot = 1;                   // the writer's free slot
    std::atomic<int> sharedSlot { 2 }; // low bits the slot index, kFreshBit while not yet taken
    int frontSlot = 0;                  // the audio thread's last slot
    bool publishedOnce = false;         // [writer]
};
