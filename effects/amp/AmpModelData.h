#pragma once

#include <cstdint>

// The constant voicing of one main-family amplifier model: everything in which the nineteen
// models differ. The signal path and the parameter store are shared (CNQFXAmpVst).

// How a tone control's position t (step / 100) becomes its weight.
enum class AmpControlForm : int32_t
{
    square,           // t * t
    linear,           // t
    complementSquare, // (1 - t) * (1 - t): the presence amount falls as the knob rises
    designed          // no weight: the whole tone stack is designed from circuit values
};

// One breakpoint of a bass curve: the toneStack band-pass g (b0 = g, b2 = -g) and its feedback.
struct AmpCurveRow
{
    int32_t step;
    float g, a1, a2;
};

// How a model's tone stack is voiced: the two first-order tone sections (b1 = -b0), how the
// sections are summed, how the knobs weigh them and the bass curve.
struct AmpToneVoicing
{
    float first1B0, first1A1;
    float first2B0, first2A1;
    int32_t sumMode, skipPreHpf;
    AmpControlForm treble, middle, presence;
    const AmpCurveRow* bassCurve; // null for the designed tone stack
    int32_t bassCurveRows;
};

// The tone stack designed from circuit values (toneComponents): no weights and no curve.
inline constexpr AmpToneVoicing kAmpDesignedToneStack = {
    0.0f,    0.0f, 0.0f, 0.0f, 1, 1, AmpControlForm::designed, AmpControlForm::designed, AmpControlForm::square,
    nullptr, 0};

struct AmpModelData
{
    const char* displayName;
    const char* uniqueId; // four characters, first in the most significant byte
    int32_t defaults[40]; // display units, parameter index order
    int32_t pxOutputLevelMax;
    AmpToneVoicing tone;
    const float* toneComponents; // c1..c11 (farads, ohms) for the designed tone stack, else null
};

// The four-character code as the unit's 32-bit identifier.
constexpr int32_t ampFourCharCode (const char* code) noexcept
{
    return static_cast<int32_t> ((static_cast<uint32_t> (static_cast<uint8_t> (code[0])) << 24) |
                                 (static_cast<uint32_t> (static_cast<uint8_t> (code[1])) << 16) |
                                 (static_cast<uint32_t> (static_cast<uint8_t> (code[2])) << 8) |
                                 static_cast<uint32_t> (static_cast<uint8_t> (code[3])));
}
