#include "effects/framework/DspBlockHandOver.h"

#include <cstring>
#include <new>

namespace
{
using Word = std::uint32_t;

Word* wordsOf (DspBlock* block) noexcept
{
    return reinterpret_cast<Word*> (block);
}
} // namespace

DspBlockHandOver::~DspBlockHandOver()
{
    for (DspBlock* block : { design, live, lastPublished, slots[0], slots[1], slots[2] })
        destroyDspBlock (block);
    for (std::uint64_t* mask : slotMasks)
        delete[] mask;
    delete[] unconsumed;
}

bool DspBlockHandOver::allocate (std::size_t unitBytes, std::size_t handedOverBytes) noexcept
{
    if (design != nullptr)
        return true;
    // Whole words only; the block is 16-byte aligned, so every field sits inside one word.
    const std::size_t unit = (unitBytes + 15) / 16 * 16;
    const std::size_t travelling = handedOverBytes < unitBytes ? handedOverBytes : unitBytes;
    bytes = sizeof (DspBlock) + (travelling + 3) / 4 * 4;
    words = bytes / sizeof (Word);
    maskWords = (words + 63) / 64;

    DspBlock* blocks[6] = {};
    for (auto*& b : blocks)
        if ((b = createDspBlock (unit)) == nullptr)
        {
            for (DspBlock* made : blocks)
                destroyDspBlock (made);
            return false;
        }
    std::uint64_t* masks[4] = {};
    for (auto*& m : masks)
        if ((m = new (std::nothrow) std::uint64_t[maskWords]()) == nullptr)
        {
            for (DspBlock* made : blocks)
                destroyDspBlock (made);
            for (std::uint64_t* made : masks)
                delete[] made;
            return false;
        }
    design = blocks[0];
    live = blocks[1];
    lastPublished = blocks[2];
    slots[0] = blocks[3];
    slots[1] = blocks[4];
    slots[2] = blocks[5];
    slotMasks[0] = masks[0];
    slotMasks[1] = masks[1];
    slotMasks[2] = masks[2];
    unconsumed = masks[3];
    return true;
}

void DspBlockHandOver::publish (bool whole) noexcept
{
    if (design == nullptr)
        return;
    whole = whole || ! publishedOnce;
    publishedOnce = true;
    Word* d = wordsOf (design);
    Word* seen = wordsOf (lastPublished);
    bool any = whole;
    // A set the audio thread has taken needs no resending: what it carried is in the live block.
    if ((sharedSlot.load (std::memory_order_acquire) & kFreshBit) == 0)
        std::memset (unconsumed, 0, maskWords * sizeof (std::uint64_t));
    for (std::size_t w = 0; w < words; ++w)
        if (whole || d[w] != seen[w])
        {
            unconsumed[w / 64] |= std::uint64_t { 1 } << (w % 64);
            seen[w] = d[w];
            any = true;
        }
    if (! any)
        return;
    std::memcpy (slots[backSlot], design, bytes);
    std::memcpy (slotMasks[backSlot], unconsumed, maskWords * sizeof (std::uint64_t));
    // The slot given up becomes the newest; the one returned is free for the next change (the audio
    // thread's old one, or a set it never took, whose words the new set carries too).
    backSlot = sharedSlot.exchange (backSlot | kFreshBit, std::memory_order_acq_rel) & 3;
}

void DspBlockHandOver::take() noexcept
{
    if ((sharedSlot.load (std::memory_order_relaxed) & kFreshBit) == 0)
        return;
    frontSlot = sharedSlot.exchange (frontSlot, std::memory_order_acq_rel) & 3;
    const Word* src = wordsOf (slots[frontSlot]);
    Word* dst = wordsOf (live);
    const std::uint64_t* mask = slotMasks[frontSlot];
    for (std::size_t m = 0; m < maskWords; ++m)
    {
        std::uint64_t bits = mask[m];
        while (bits != 0)
        {
            const int bit = __builtin_ctzll (bits);
            bits &= bits - 1;
            const std::size_t w = m * 64 + static_cast<std::size_t> (bit);
            dst[w] = src[w];
        }
    }
}
