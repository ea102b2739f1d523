#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

// The per-unit memory block: constant vectors, the shared state area copied from a template, and
// the unit's own state directly behind them, so that a block routine finds constants and memories in
// one place.

// Lane values of DspConstants, in table order.
enum DspConstantIndex : int
{
    kConstZero = 0,
    kConstOne,
    kConstMinusOne,
    kConstHalf,
    kConstMinusHalf,
    kConstTwo,
    kConstMinusTwo,
    kConstAbsMask,   // 0x7FFFFFFF
    kConstSignMask,  // 0x80000000
    kConstAntiDenormal, // 0.01
    kConstTwoPow31,
    kConstTwoPowMinus31,
    kNumDspConstants
};

union DspWord
{
    float f;
    std::int32_t i;
    std::uint32_t u;
};

struct alignas (16) DspConstants
{
    DspWord lanes[kNumDspConstants][4];
};

// Words with a meaning for every unit; the others are the families' own.
enum DspSharedWord : int
{
    kSharedSmoothingCoefficient = 0,
    kSharedReferenceSampleRate = 17,
    kNumSharedWords = 81
};

struct DspSharedState
{
    DspWord words[kNumSharedWords];
};

struct alignas (16) DspBlock
{
    DspConstants constants;
    DspSharedState shared;

    float smoothingCoefficient() const noexcept { return shared.words[kSharedSmoothingCoefficient].f; }
    float referenceSampleRate() const noexcept { return shared.words[kSharedReferenceSampleRate].f; }

    // The unit's own state, 16-byte aligned, directly behind the shared part.
    void* unitStorage() noexcept { return reinterpret_cast<unsigned char*> (this) + sizeof (DspBlock); }
    template <typename State>
    State* unitState() noexcept
    {
        static_assert (alignof (State) <= 16);
        return std::launder (reinterpret_cast<State*> (unitStorage()));
    }
};

// The constant table and the shared-state template (the smoothing word holds its 44.1 kHz value).
const DspConstants& dspConstantsTable() noexcept;
const DspSharedState& dspSharedStateTemplate() noexcept;

// Copies the constants and the template into the block's two base parts.
void copyDspBlockTemplates (DspBlock& block) noexcept;

// A block with `unitBytes` of zeroed unit storage, templates copied; null when memory runs out.
DspBlock* createDspBlock (std::size_t unitBytes) noexcept;
void destroyDspBlock (DspBlock* block) noexcept;

// Aligned allocation as the original base offered it: size + alignment + 8 bytes, the returned
// address the first multiple of `alignment` more than 8 bytes past the start, the distance back kept
// in the 8 bytes before it. Null on failure.
void* allocateAligned (std::size_t size, std::size_t unused, std::size_t alignment) noexcept;
void freeAligned (void* p) noexcept;

// A block of the original's one size (4,194,844 bytes with the alignment's room), 16-aligned by
// allocateAligned's rule, its constants and shared-state template copied in; released with
// freeAligned. Null on failure. The units size their blocks to their state with createDspBlock.
DspBlock* allocateDspBlock() noexcept;
