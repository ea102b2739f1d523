/*
 * Gives the utility unit tests a table of units to loop over, a block runner with its own buffers,
 * and short forms of the vendorSpecific calls that get a value, set a value or fetch its text. A
 * test takes an entry from the table, calls its make function for a new unit, and sizes a
 * BlockRunner from the entry's channel counts. The units are handled only through AudioEffectX, so
 * the same test loop serves them all.
 */
#include "tests/effects/utility/UnitTestHelpers.h"

#include "effects/framework/ParameterRecord.h"
#include "effects/utility/CMixer2chVst.h"
#include "effects/utility/CMixer5chVst.h"
#include "effects/utility/CNQFXEmptyMonoVst.h"
#include "effects/utility/CNQFXEmptyStereoVst.h"
#include "effects/utility/CNQFXHpfVst.h"
#include "effects/utility/CNQFXLivenessVst.h"
#include "effects/utility/CNQFXLoudnessVst.h"
#include "effects/utility/CNQFXMetronomeVst.h"
#include "effects/utility/CNQFXNoiseReductionVst.h"
#include "effects/utility/CNQFXPickupVst.h"
#include "effects/utility/CNQFXProgramLevelVst.h"
#include "effects/utility/CNQFXShelvingHighEqDeEmphasisVst.h"
#include "effects/utility/CNQFXShelvingHighEqEmphasisMonoVst.h"
#include "effects/utility/CNQFXShelvingHighEqEmphasisVst.h"
#include "effects/utility/CNQFXTarnVst.h"
#include "effects/utility/CNQFXTunerVst.h"
#include "effects/utility/CountingStart.h"

std::vector<UnitEntry> allUtilityUnits()
{
    // The maker is captured by copy, so an entry stays usable after this function has returned.
    // Each call of make builds another unit and converts its pointer to the base type.
    auto entry = [] (const char* name, auto maker, int in, int out) {
        return UnitEntry { name, [maker] () -> std::unique_ptr<AudioEffectX> { return maker(); }, in, out };
    };
    return {
        entry ("Hpf", [] { return std::make_unique<CNQFXHpfVst> (nullptr); }, 1, 1),
        entry ("EmptyMono", [] { return std::make_unique<CNQFXEmptyMonoVst> (nullptr); }, 1, 1),
        entry ("Empty", [] { return std::make_unique<CNQFXEmptyVst> (nullptr); }, 2, 2),
        entry ("EmptyStereo", [] { return std::make_unique<CNQFXEmptyStereoVst> (nullptr); }, 2, 2),
        entry ("EmphasisMono", [] { return std::make_unique<CNQFXShelvingHighEqEmphasisMonoVst> (nullptr); }, 1, 1),
        entry ("Emphasis", [] { return std::make_unique<CNQFXShelvingHighEqEmphasisVst> (nullptr); }, 2, 2),
        entry ("DeEmphasis", [] { return std::make_unique<CNQFXShelvingHighEqDeEmphasisVst> (nullptr); }, 2, 2),
        entry ("Tuner", [] { return std::make_unique<CNQFXTunerVst> (nullptr); }, 1, 1),
        entry ("Tarn", [] { return std::make_unique<CNQFXTarnVst> (nullptr); }, 1, 1),
        entry ("Liveness", [] { return std::make_unique<CNQFXLivenessVst> (nullptr); }, 2, 2),
        entry ("Loudness", [] { return std::make_unique<CNQFXLoudnessVst> (nullptr); }, 2, 2),
        entry ("Metronome", [] { return std::make_unique<CNQFXMetronomeVst> (nullptr); }, 0, 1),
        entry ("CountingStart", [] { return std::make_unique<CountingStart> (nullptr); }, 1, 2),
        entry ("ProgramLevel", [] { return std::make_unique<CNQFXProgramLevelVst> (nullptr); }, 2, 2),
        entry ("Mixer2ch", [] { return std::make_unique<CMixer2chVst> (nullptr); }, 4, 4),
        entry ("Mixer5ch", [] { return std::make_unique<CMixer5chVst> (nullptr); }, 10, 4),
        entry ("NoiseReduction", [] { return std::make_unique<CNQFXNoiseReductionVst> (nullptr); }, 2, 1),
        entry ("Pickup", [] { return std::make_unique<CNQFXPickupVst> (nullptr); }, 1, 1),
    };
}

// There is at least one input and four outputs, whatever the unit declares: Metronome, with 0
// inputs, still gets a valid input pointer. The pointer lists refer to the channel vectors'
// storage, so those vectors must not be resized, and a copied runner would still point into the
// buffers of its source.
BlockRunner::BlockRunner (int inputs, int outputs, int frames)
    : blockSize (frames), in (static_cast<std::size_t> (std::max (inputs, 1)), std::vector<float> (static_cast<std::size_t> (frames))),
      out (static_cast<std::size_t> (std::max (outputs, 4)), std::vector<float> (static_cast<std::size_t> (frames)))
{
    for (auto& c : in)
        inPtr.push_back (c.data());
    for (auto& c : out)
        outPtr.push_back (c.data());
}

// For a continuous signal the caller advances start by blockSize from call to call. The outputs
// are not cleared in between, so a channel the unit leaves alone keeps its old content, zeros at
// first. The returned reference shows the newest block only; copy it to compare two blocks.
const std::vector<std::vector<float>>& BlockRunner::run (AudioEffectX& unit, const std::function<float (int, long)>& fn, long start)
{
    for (std::size_t c = 0; c < in.size(); ++c)
        for (int i = 0; i < blockSize; ++i)
            in[c][static_cast<std::size_t> (i)] = fn (static_cast<int> (c), start + i);
    unit.processReplacing (inPtr.data(), outPtr.data(), blockSize);
    return out;
}

float vendorGetValue (AudioEffectX& unit, int index)
{
    // Also the result when the unit writes nothing for this index.
    float v = 0.0f;
    unit.vendorSpecific (kSelectorGetValue, index, &v, -1.0f);
    return v;
}

void vendorSetValue (AudioEffectX& unit, int index, float value)
{
    unit.vendorSpecific (kSelectorSetValue, index, &value, -1.0f);
}

std::string vendorText (AudioEffectX& unit, int index)
{
    // Zeroed, so an index for which the unit writes nothing gives an empty string. A text has to
    // fit in 63 characters and its terminator.
    char text[64] = {};
    unit.vendorSpecific (kSelectorValueText, index, text, -1.0f);
    return text;
}
