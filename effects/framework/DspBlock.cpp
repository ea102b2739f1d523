/*
 * Builds the constant table and the shared-state template on first use, copies both into the front
 * of new blocks, and offers two separate ways to allocate one. createDspBlock pairs with
 * destroyDspBlock, allocateDspBlock with freeAligned. The pairs cannot be mixed: the first uses
 * aligned operator new, the second a malloc pointer that is found again through a distance stored
 * just before the block.
 */
#include "effects/framework/DspBlock.h"

#include <cstdlib>
#include <cstring>

namespace
{
DspConstants makeConstants() noexcept
{
    DspConstants c {};
    // One value fills all four lanes of its row, so a single 16-byte vector load yields it in
    // every lane.
    auto fill = [&c] (int row, float v) {
        for (auto& lane : c.lanes[row])
            lane.f = v;
    };
    auto fillBits = [&c] (int row, std::uint32_t bits) {
        for (auto& lane : c.lanes[row])
            lane.u = bits;
    };
    fill (kConstZero, 0.0f);
    fill (kConstOne, 1.0f);
    fill (kConstMinusOne, -1.0f);
    fill (kConstHalf, 0.5f);
    fill (kConstMinusHalf, -0.5f);
    fill (kConstTwo, 2.0f);
    fill (kConstMinusTwo, -2.0f);
    // Written as bits because neither mask is an ordinary number: read as floats, 0x7FFFFFFF is a
    // NaN and 0x80000000 is minus zero.
    fillBits (kConstAbsMask, 0x7FFFFFFFu);
    fillBits (kConstSignMask, 0x80000000u);
    fill (kConstAntiDenormal, 0.01f);
    fill (kConstTwoPow31, 2147483648.0f);
    fill (kConstTwoPowMinus31, 4.656613e-10f);
    return c;
}

DspSharedState makeTemplate() noexcept
{
    DspSharedState s {};
    s.words[0].f = 0.9960917f;
    s.words[2].f = s.words[5].f = 1.0f;
    s.words[3].f = s.words[4].f = 0.7777778f;
    for (int i : { 9, 10, 11, 12, 73, 74, 75, 76 })
        s.words[i].f = 0.995f;
    s.words[17].f = 44100.0f;
    s.words[18].i = 256;
    s.words[20].f = 120.0f;
    for (int i : { 50, 51, 57, 58, 59, 60, 61, 62, 63, 64 })
        s.words[i].f = 0.5f;
    return s;
}
} // namespace

const DspConstants& dspConstantsTable() noexcept
{
    static const DspConstants table = makeConstants();
    return table;
}

const DspSharedState& dspSharedStateTemplate() noexcept
{
    static const DspSharedState state = makeTemplate();
    return state;
}

void copyDspBlockTemplates (DspBlock& block) noexcept
{
    std::memcpy (&block.constants, &dspConstantsTable(), sizeof (DspConstants));
    std::memcpy (&block.shared, &dspSharedStateTemplate(), sizeof (DspSharedState));
}

DspBlock* createDspBlock (std::size_t unitBytes) noexcept
{
    // sizeof (DspBlock) is 528: 192 bytes of constants and 324 of shared words, padded to a
    // multiple of 16. Unit storage starts there.
    const std::size_t bytes = sizeof (DspBlock) + unitBytes;
    void* memory = ::operator new (bytes, std::align_val_t { 16 }, std::nothrow);
    if (memory == nullptr)
        return nullptr;
    std::memset (memory, 0, bytes);
    auto* block = ::new (memory) DspBlock;
    copyDspBlockTemplates (*block);
    return block;
}

void destroyDspBlock (DspBlock* block) noexcept
{
    if (block != nullptr)
        ::operator delete (static_cast<void*> (block), std::align_val_t { 16 });
}

void* allocateAligned (std::size_t size, std::size_t, std::size_t alignment) noexcept
{
    if (alignment == 0)
        alignment = 1;
    auto* start = static_cast<unsigned char*> (std::malloc (size + alignment + 8));
    if (start == nullptr)
        return nullptr;
    const auto base = reinterpret_cast<std::uintptr_t> (start);
    // With alignment 16, base 1000 gives 1008 / 16 = 63, then 64 * 16 = 1024. The distance of 24
    // is alignment + 8, the most the extra room allows.
    std::uintptr_t aligned = ((base + 8) / alignment + 1) * alignment;
    if (aligned <= base + 8)
        aligned += alignment;
    const auto distance = static_cast<std::int32_t> (aligned - base);
    const std::int32_t words[2] = { distance, distance < 0 ? -1 : 0 };
    std::memcpy (reinterpret_cast<void*> (aligned - 8), words, sizeof (words));
    return reinterpret_cast<void*> (aligned);
}

void freeAligned (void* p) noexcept
{
    if (p == nullptr)
        return;
    std::int32_t distance = 0;
    std::memcpy (&distance, static_cast<unsigned char*> (p) - 8, sizeof (distance));
    std::free (static_cast<unsigned char*> (p) - distance);
}

DspBlock* allocateDspBlock() noexcept
{
    constexpr std::size_t kAlignment = 16;
    constexpr std::size_t kAllocationBytes = 4194844;
    // allocateAligned adds these 24 bytes back, so malloc is asked for exactly 4194844. Unlike in
    // createDspBlock, the storage behind the block is not zeroed.
    void* p = allocateAligned (kAllocationBytes - kAlignment - 8, 0, kAlignment);
    if (p == nullptr)
        return nullptr;
    auto* block = ::new (p) DspBlock;
    copyDspBlockTemplates (*block);
    return block;
}
