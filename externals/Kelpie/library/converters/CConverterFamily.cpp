/*
 * Builds the converter family from a compile-time table in which a row gives a member's chain, its
 * filter designs and its modulator. A factory call looks up the row, picks the chain type from it
 * and constructs the member, which creates the filters and modulator, keeps ownership and hands
 * raw pointers to the chain base. A roll-off variant is built from its parent's row first, and its
 * second stage is then designed again. Members that end up not usable are dropped and the caller
 * gets null. Lookup goes by position, so the table must follow the enum's order.
 */
#include "externals/Kelpie/library/converters/CConverterFamily.h"

#include "externals/Kelpie/library/dsp/CDecimationFilter.h"
#include "externals/Kelpie/library/dsp/CDsdFilter.h"
#include "externals/Kelpie/library/dsp/CDsdFilteredSdm.h"
#include "externals/Kelpie/library/dsp/CFsConverter.h"
#include "externals/Kelpie/library/dsp/COversamplingFilter.h"
#include "externals/Kelpie/library/dsp/COversamplingSdm.h"
#include "externals/Kelpie/library/dsp/CSdm5thCIFB.h"

namespace
{
using M = ConverterMember;
// As amplitude, +G is a factor of 2 and -G a factor of 0.5, so the level taken off on the way into
// DSD is the one put back on the way out.
constexpr double G = converterLevelGainDb;

// The cut-off matters as a fraction of the design rate. The 193-tap design with 22050 at 88200
// cuts at a quarter of the rate; as second stage of the 2.8 MHz to 176.4 kHz member it receives
// 2822400 / 8 = 352800 Hz, so there it cuts at 88200 Hz.
constexpr StageDesign Dec (int taps, int rate, int cutoff, int factor, double gain = 0.0, double att = 120.0)
{
    return {StageKind::decimation, taps, rate, cutoff, 1, factor, gain, att};
}
constexpr StageDesign Ovs (int taps, int rate, int cutoff, int factor, double gain = 0.0, double att = 120.0)
{
    return {StageKind::oversampling, taps, rate, cutoff, factor, 1, gain, att};
}
// Changes the rate by up / down: 160 and 147 turn 44100 into 44100 x 160 / 147 = 48000.
constexpr StageDesign Fsc (int taps, int rate, int cutoff, int up, int down, double gain = 0.0, double att = 120.0)
{
    return {StageKind::rational, taps, rate, cutoff, up, down, gain, att};
}
// These figures only describe the stage to readers of the table. makeStage passes none of them to
// the filter, so editing them here does not change what is built.
constexpr StageDesign DsdF()
{
    return {StageKind::dsdFilter, 73, 2822400, 68000, 1, 1, 0.0, 35.0};
}
// Fills an unused stage position; makeStage turns it into a null pointer.
constexpr StageDesign none {};

// A plain row names itself as parent. The build reads neither rate, so the factors and the
// modulator's ratio must multiply out to out / in by themselves: 44100 to 2822400 is 2 x 4 x 8 =
// 64, and 48000 to 2822400 is 7/5 x 6 x 7 = 58.8. The ratio is used only with
// SdmKind::oversampling.
constexpr ConverterRow row (M id, const char* name, ChainKind chain, uint32_t in, uint32_t out, StageDesign s1,
                            StageDesign s2 = none, StageDesign s3 = none, SdmKind sdm = SdmKind::none, int ratio = 0)
{
    return {id, name, chain, in, out, {s1, s2, s3}, sdm, ratio, false, id};
}
// Holds just the new second stage; the other positions, the chain and the modulator are taken from
// the parent's row. The parent must be a plain row, as it is looked up only once, and must have a
// second stage, as the member's constructor dereferences it.
constexpr ConverterRow variant (M id, const char* name, M parent, uint32_t in, uint32_t out, StageDesign s2)
{
    return {id, name, ChainKind::pcm2, in, out, {none, s2, none}, SdmKind::none, 0, true, parent};
}

using K = ChainKind;
using S = SdmKind;
// Expands to two arguments, the enumerator and its spelling as a string, so a row's name cannot
// drift from its id.
#define NAME(x) M::x, #x

// clang-format off
constexpr ConverterRow rows[converterMemberCount] = {
    // PCM to PCM
    row (NAME (CConverter44_1kHz_To_48kHz),    K::pcm1, 44100, 48000,  Fsc (15361, 44100, 22050, 160, 147)),
    row (NAME (CConverter44_1kHz_To_88_2kHz),  K::pcm1, 44100, 88200,  Ovs (193, 44100, 22050, 2)),
    row (NAME (CConverter44_1kHz_To_96kHz),    K::pcm1, 44100, 96000,  Fsc (30721, 44100, 22050, 320, 147)),
    row (NAME (CConverter44_1kHz_To_176_4kHz), K::pcm2, 44100, 176400, Ovs (193, 44100, 22050, 2), Ovs (33, 88200, 42000, 2)),
    row (NAME (CConverter44_1kHz_To_192kHz),   K::pcm2, 44100, 192000, Fsc (30721, 44100, 22050, 320, 147), Ovs (33, 96000, 48000, 2)),
    row (NAME (CConverter48kHz_To_44_1kHz),    K::pcm1, 48000, 44100,  Fsc (14113, 48000, 22050, 147, 160)),
    row (NAME (CConverter48kHz_To_88_2kHz),    K::pcm1, 48000, 88200,  Fsc (14113, 48000, 24000, 147, 80)),
    row (NAME (CConverter48kHz_To_176_4kHz),   K::pcm1, 48000, 176400, Fsc (14113, 48000, 24000, 147, 40)),
    row (NAME (CConverter88_2kHz_To_44_1kHz),  K::pcm1, 88200, 44100,  Dec (193, 88200, 22050, 2)),
    row (NAME (CConverter88_2kHz_To_48kHz),    K::pcm1, 88200, 48000,  Fsc (15361, 88200, 24000, 80, 147)),
    row (NAME (CConverter96kHz_To_44_1kHz),    K::pcm1, 96000, 44100,  Fsc (56449, 96000, 22050, 147, 320)),
    row (NAME (CConverter176_4kHz_To_44_1kHz), K::pcm2, 176400, 44100, Dec (33, 176400, 42000, 2), Dec (193, 88200, 22050, 2)),
    row (NAME (CConverter176_4kHz_To_48kHz),   K::pcm1, 176400, 48000, Fsc (15361, 176400, 24000, 40, 147)),
    row (NAME (CConverter192kHz_To_44_1kHz),   K::pcm2, 192000, 44100, Dec (33, 192000, 48000, 2), Fsc (56449, 96000, 22050, 147, 320)),
    // DSD to PCM: the last stage restores the level
    row (NAME (CConverter2_8MHz_To_44_1kHz),   K::pcm3, 2822400, 44100,  Dec (73, 2822400, 168000, 8), Dec (57, 352800, 41000, 4), Dec (193, 88200, 22050, 2, G)),
    row (NAME (CConverter2_8MHz_To_48kHz),     K::pcm3, 2822400, 48000,  Dec (57, 2822400, 182500, 7), Dec (137, 403200, 31500, 6), Fsc (673, 67200, 24000, 5, 7, G)),
    row (NAME (CConverter2_8MHz_To_88_2kHz),   K::pcm3, 2822400, 88200,  Dec (81, 2822400, 167000, 8), Dec (33, 176400, 42000, 2), Dec (193, 88200, 22050, 2, G)),
    row (NAME (CConverter2_8MHz_To_96kHz),     K::pcm3, 2822400, 96000,  Dec (65, 2822400, 192000, 7), Dec (65, 403200, 61500, 3), Fsc (673, 67200, 24000, 5, 7, G)),
    row (NAME (CConverter2_8MHz_To_176_4kHz),  K::pcm2, 2822400, 176400, Dec (105, 2822400, 158500, 8), Dec (193, 88200, 22050, 2, G)),
    row (NAME (CConverter2_8MHz_To_192kHz),    K::pcm2, 2822400, 192000, Dec (77, 2822400, 162000, 7), Fsc (8065, 403200, 96000, 10, 21, G)),
    row (NAME (CConverter5_6MHz_To_44_1kHz),   K::pcm3, 5644800, 44100,  Dec (65, 5644800, 333000, 8), Dec (105, 2822400, 158500, 8), Dec (193, 88200, 22050, 2, G)),
    row (NAME (CConverter5_6MHz_To_48kHz),     K::pcm3, 5644800, 48000,  Dec (57, 5644800, 388000, 7), Dec (273, 806400, 30000, 12), Fsc (673, 67200, 24000, 5, 7, G)),
    row (NAME (CConverter11_2MHz_To_44_1kHz),  K::pcm3, 11289600, 44100, Dec (137, 11289600, 285000, 16), Dec (105, 2822400, 158500, 8), Dec (193, 88200, 22050, 2, G)),
    row (NAME (CConverter11_2MHz_To_48kHz),    K::pcm3, 11289600, 48000, Dec (113, 11289600, 344000, 14), Dec (273, 806400, 30000, 12), Fsc (673, 67200, 24000, 5, 7, G)),
    // PCM to DSD: the first stage halves the level, the modulator interpolates the last factor
    row (NAME (CConverter44_1kHz_To_2_8MHz),   K::dsd3, 44100, 2822400,  Ovs (193, 44100, 22050, 2, -G), Ovs (57, 88200, 41000, 4), none, S::oversampling, 8),
    row (NAME (CConverter44_1kHz_To_5_6MHz),   K::dsd3, 44100, 5644800,  Ovs (193, 44100, 22050, 2, -G), Ovs (105, 352800, 158500, 8), none, S::oversampling, 8),
    row (NAME (CConverter44_1kHz_To_11_2MHz),  K::dsd3, 44100, 11289600, Ovs (193, 44100, 22050, 2, -G), Ovs (105, 352800, 158500, 8), none, S::oversampling, 16),
    row (NAME (CConverter48kHz_To_2_8MHz),     K::dsd3, 48000, 2822400,  Fsc (673, 48000, 24000, 7, 5, -G), Ovs (137, 67200, 31500, 6), none, S::oversampling, 7),
    row (NAME (CConverter48kHz_To_5_6MHz),     K::dsd3, 48000, 5644800,  Fsc (673, 48000, 24000, 7, 5, -G), Ovs (273, 67200, 30000, 12), none, S::oversampling, 7),
    row (NAME (CConverter48kHz_To_11_2MHz),    K::dsd3, 48000, 11289600, Fsc (673, 48000, 24000, 7, 5, -G), Ovs (273, 67200, 30000, 12), none, S::oversampling, 14),
    row (NAME (CConverter88_2kHz_To_2_8MHz),   K::dsd3, 88200, 2822400,  Ovs (193, 44100, 22050, 2, -G), Ovs (33, 88200, 42000, 2), none, S::oversampling, 8),
    row (NAME (CConverter96kHz_To_2_8MHz),     K::dsd3, 96000, 2822400,  Fsc (673, 48000, 24000, 7, 5, -G), Ovs (65, 134400, 61500, 3), none, S::oversampling, 7),
    row (NAME (CConverter176_4kHz_To_2_8MHz),  K::dsd2, 176400, 2822400, Ovs (193, 44100, 22050, 2, -G), none, none, S::oversampling, 8),
    row (NAME (CConverter192kHz_To_2_8MHz),    K::dsd2, 192000, 2822400, Fsc (8065, 192000, 96000, 21, 10, -G), none, none, S::oversampling, 7),
    // DSD to DSD
    row (NAME (CConverter2_8MHz_To_5_6MHz),    K::dsd3, 2822400, 5644800,  DsdF(), Ovs (17, 2822400, 650000, 2, 0.0, 60.0), none, S::plain),
    row (NAME (CConverter2_8MHz_To_11_2MHz),   K::dsd3, 2822400, 11289600, DsdF(), Ovs (33, 2822400, 650000, 4, 0.0, 60.0), none, S::plain),
    row (NAME (CConverter5_6MHz_To_2_8MHz),    K::dsd2, 5644800, 2822400,  Dec (17, 5644800, 1130000, 2, 0.0, 132.0), none, none, S::filtered),
    row (NAME (CConverter11_2MHz_To_2_8MHz),   K::dsd2, 11289600, 2822400, Dec (33, 11289600, 1130000, 4, 0.0, 132.0), none, none, S::filtered),
    // roll-off variants: stage 2 designed again
    variant (NAME (CConverter2_8MHz_To_176_4kHz_FastRolloff), M::CConverter2_8MHz_To_176_4kHz, 2822400, 176400, Dec (129, 352800, 44000, 2, G, 138.0)),
    variant (NAME (CConverter2_8MHz_To_176_4kHz_SlowRolloff), M::CConverter2_8MHz_To_176_4kHz, 2822400, 176400, Dec (49, 352800, 54500, 2, G, 138.0)),
    variant (NAME (CConverter2_8MHz_To_192kHz_FastRolloff),   M::CConverter2_8MHz_To_192kHz, 2822400, 192000, Fsc (1281, 403200, 44000, 10, 21, G, 138.0)),
    variant (NAME (CConverter2_8MHz_To_192kHz_SlowRolloff),   M::CConverter2_8MHz_To_192kHz, 2822400, 192000, Fsc (411, 403200, 55000, 10, 21, G, 138.0)),
};
// clang-format on
#undef NAME

// converterRow uses the id as an index, so a swapped pair of rows would quietly build the wrong
// converter. A missing row is caught too: the array's tail is then zero-filled, and its id of 0
// does not match its position.
constexpr bool rowsInOrder()
{
    for (int i = 0; i < converterMemberCount; ++i)
        if (static_cast<int> (rows[i].id) != i)
            return false;
    return true;
}
static_assert (rowsInOrder(), "one row per member, in the order of the enum");

// Makes one filter with its design already loaded, owned by the caller. Null means an empty stage
// position, not a failure.
std::unique_ptr<CFirLpfBase> makeStage (const StageDesign& d, int channels)
{
    switch (d.kind)
    {
        case StageKind::decimation:
        {
            auto f = std::make_unique<CDecimationFilter> (channels);
            // Set ahead of the design call, as in the other designed filters below and in the
            // variant's redesign.
            f->setAttenuation (d.attenuationDb);
            f->setDecimation (d.taps, static_cast<unsigned> (d.rate), static_cast<unsigned> (d.cutoff),
                              static_cast<unsigned> (d.down), d.gainDb);
            return f;
        }
        case StageKind::oversampling:
        {
            auto f = std::make_unique<COversamplingFilter> (channels);
            f->setAttenuation (d.attenuationDb);
            f->setOversampling (d.taps, d.rate, d.cutoff, d.up, d.gainDb);
            return f;
        }
        case StageKind::rational:
        {
            auto f = std::make_unique<CFsConverter> (channels);
            f->setAttenuation (d.attenuationDb);
            f->design (d.taps, d.rate, d.cutoff, d.up, d.down, d.gainDb);
            return f;
        }
        case StageKind::dsdFilter:
            // Takes the channel count alone; the design is the filter's own.
            return std::make_unique<CDsdFilter> (channels);
        case StageKind::none:
            break;
    }
    return nullptr;
}

// Null for PCM output, where the chain ends in a filter.
std::unique_ptr<CSdm5thCIFB> makeSdm (const ConverterRow& r, int channels)
{
    switch (r.sdm)
    {
        case SdmKind::plain:
            return std::make_unique<CSdm5thCIFB> (channels);
        case SdmKind::filtered:
            return std::make_unique<CDsdFilteredSdm> (channels);
        case SdmKind::oversampling:
        {
            auto m = std::make_unique<COversamplingSdm> (channels);
            // The last interpolation factor of the chain is done inside the modulator, after the
            // filter stages have done theirs.
            m->setRatio (r.ratio);
            return m;
        }
        case SdmKind::none:
            break;
    }
    return nullptr;
}

// Asks the derived types first, because a front end has its own condition beyond the channel
// count. A null modulator fails both casts and then the last test, so a DSD chain without one is
// refused.
bool frontEndUsable (const CSdm5thCIFB* m)
{
    if (const auto* f = dynamic_cast<const CDsdFilteredSdm*> (m))
        return f->isUsable();
    if (const auto* o = dynamic_cast<const COversamplingSdm*> (m))
        return o->isUsable();
    return m != nullptr && m->getChannelCount() > 0;
}

// One member class for the whole family: the chain base it stands on, filled from its row. It owns
// what it puts in the stage positions; they go before the chain base does.
template <typename Chain>
class CConverterMember final : public Chain
{
public:
    CConverterMember (const ConverterRow& r, int channels) : Chain (channels)
    {
        // For a variant this is the parent's row, so the loop below first builds the parent's
        // filters unchanged.
        const ConverterRow& base = r.variant ? converterRow (r.parent) : r;
        for (int k = 0; k < 3; ++k)
            owned[k] = makeStage (base.stages[k], channels);
        if (r.variant)
        {
            // Designing again replaces the coefficients and clears the history.
            const StageDesign& d = r.stages[1];
            owned[1]->setAttenuation (d.attenuationDb);
            // Goes by the type of filter the parent built, not by d.kind. A variant therefore has
            // to keep its parent's kind of second stage; with a different kind the new taps and
            // cut-off would not be applied as written.
            if (auto* dec = dynamic_cast<CDecimationFilter*> (owned[1].get()))
                dec->setDecimation (d.taps, static_cast<unsigned> (d.rate), static_cast<unsigned> (d.cutoff),
                                    static_cast<unsigned> (d.down), d.gainDb);
            else if (auto* fsc = dynamic_cast<CFscBase*> (owned[1].get()))
                fsc->design (d.taps, d.rate, d.cutoff, d.up, d.down, d.gainDb);
        }
        ownedSdm = makeSdm (base, channels);
        // Comes last, since it copies raw pointers out of owned and ownedSdm and checks the
        // finished chain.
        place();
    }
    // The body runs before the owned objects are destroyed, so the chain base, which is destroyed
    // after them, no longer points to a modulator that is gone. PCM chains have no setSdm, hence
    // the compile-time test.
    ~CConverterMember() override
    {
        if constexpr (std::is_base_of_v<CConverterDsdOutputDspBase, Chain>)
            this->setSdm (nullptr);
    }

private:
    // Hands the owned objects to the chain base as plain pointers. The branches must be resolved
    // at compile time because stage2, stage3 and setSdm do not exist in every chain type.
    void place()
    {
        if constexpr (std::is_same_v<Chain, CConverterPcmOutput1xStageDspBase>)
        {
            // This chain has no chunk buffer and so no stagesSet; usable keeps its initial true.
            this->stage1 = owned[0].get();
        }
        else if constexpr (std::is_same_v<Chain, CConverterPcmOutput2xStageDspBase>)
        {
            this->stage1 = owned[0].get();
            this->stage2 = owned[1].get();
            // Needs the stage pointers in place, since the chunk size comes from the first stage's
            // ratio: when that stage doubles the rate, 1024 buffer frames take 512 input frames.
            this->stagesSet();
        }
        else if constexpr (std::is_same_v<Chain, CConverterPcmOutput3xStageDspBase>)
        {
            this->stage1 = owned[0].get();
            this->stage2 = owned[1].get();
            this->stage3 = owned[2].get();
            this->stagesSet();
        }
        else if constexpr (std::is_same_v<Chain, CConverterDsdOutput2xStageDspBase>)
        {
            this->stage1 = owned[0].get();
            this->setSdm (ownedSdm.get());
            // Combined with the earlier value, so a channel count already refused by the chunk
            // buffer stays refused.
            this->usable = this->usable && frontEndUsable (ownedSdm.get());
            this->stagesSet();
        }
        else
        {
            // Reached by the DSD chain with two filters before the modulator. The third position
            // stays empty here, as the modulator takes its place.
            this->stage1 = owned[0].get();
            this->stage2 = owned[1].get();
            this->setSdm (ownedSdm.get());
            this->usable = this->usable && frontEndUsable (ownedSdm.get());
            // Not virtual: the call finds this chain's own stagesSet, which hides the template's,
            // because it is made through the concrete chain type.
            this->stagesSet();
        }
    }

    // Declared so that stage 1 goes first, the modulator last.
    std::unique_ptr<CSdm5thCIFB> ownedSdm;
    // Indexed by stage position, null where the row has none. The chain base's stage pointers
    // refer to these objects, so replacing one means calling place() again.
    std::unique_ptr<CFirLpfBase> owned[3];
};

// Usability is known only after construction, so the member is built in full and then discarded if
// its chain refused it.
template <typename Chain>
std::unique_ptr<CConverterDspBase> build (const ConverterRow& r, int channels)
{
    auto m = std::make_unique<CConverterMember<Chain>> (r, channels);
    if (! m->isUsable())
        return nullptr;
    return m;
}
} // namespace

const ConverterRow& converterRow (ConverterMember id) noexcept
{
    const auto i = static_cast<int> (id);
    // An id past the end, count included, gets the first row instead of reading outside the table.
    // Callers that must tell the difference have to check the id first.
    return rows[i < converterMemberCount ? i : 0];
}

// A variant's own chain field is not what gets built; its parent's is.
ChainKind effectiveChain (ConverterMember id) noexcept
{
    const ConverterRow& r = converterRow (id);
    return r.variant ? converterRow (r.parent).chain : r.chain;
}

StageDesign effectiveStage (ConverterMember id, int k) noexcept
{
    const ConverterRow& r = converterRow (id);
    if (k < 0 || k > 2)
        return {};
    // For the fast 2.8 MHz to 176.4 kHz variant, k = 0 gives the parent's 105-tap stage and k = 1
    // the variant's own 129 taps. Any k outside 0 to 2 has already been answered with an empty
    // design.
    if (r.variant && k != 1)
        return converterRow (r.parent).stages[k];
    return r.stages[k];
}

std::unique_ptr<CConverterDspBase> createConverterMember (ConverterMember id, int channels)
{
    // Checked before the lookup, which would otherwise answer with the first row and build that
    // member.
    if (static_cast<int> (id) >= converterMemberCount)
        return nullptr;
    const ConverterRow& r = converterRow (id);
    // Turns the row's run-time chain kind into a template argument. A new kind needs a case here
    // and a branch in place(), whose final else would otherwise take it for the three-stage DSD
    // chain.
    switch (effectiveChain (id))
    {
        case ChainKind::pcm1: return build<CConverterPcmOutput1xStageDspBase> (r, channels);
        case ChainKind::pcm2: return build<CConverterPcmOutput2xStageDspBase> (r, channels);
        case ChainKind::pcm3: return build<CConverterPcmOutput3xStageDspBase> (r, channels);
        case ChainKind::dsd2: return build<CConverterDsdOutput2xStageDspBase> (r, channels);
        case ChainKind::dsd3: return build<CConverterDsdOutput3xStageDspBase> (r, channels);
    }
    return nullptr;
}

// Null covers two cases: the member could not be built, or its output is DSD. In the second case
// the finished member is destroyed on return.
std::unique_ptr<CConverterPcmOutputDspBase> createPcmOutputMember (ConverterMember id, int channels)
{
    auto c = createConverterMember (id, channels);
    if (auto* p = dynamic_cast<CConverterPcmOutputDspBase*> (c.get()))
    {
        // c and p point to the same object, so c must let go before the new pointer takes over, or
        // it would be deleted twice.
        c.release();
        return std::unique_ptr<CConverterPcmOutputDspBase> (p);
    }
    return nullptr;
}

// The counterpart for DSD output: an id with PCM output gives null, and ownership moves in the
// same way.
std::unique_ptr<CConverterDsdOutputDspBase> createDsdOutputMember (ConverterMember id, int channels)
{
    auto c = createConverterMember (id, channels);
    if (auto* p = dynamic_cast<CConverterDsdOutputDspBase*> (c.get()))
    {
        c.release();
        return std::unique_ptr<CConverterDsdOutputDspBase> (p);
    }
    return nullptr;
}

// The pointers are borrowed and valid only while the converter lives. A converter that is none of
// the five chains, such as a same-rate one, leaves the stage entries null.
ConverterStages stagesOf (CConverterDspBase& c) noexcept
{
    ConverterStages s;
    if (auto* p = dynamic_cast<CConverterPcmOutput1xStageDspBase*> (&c))
        s.stage[0] = p->stage1;
    else if (auto* p2 = dynamic_cast<CConverterPcmOutput2xStageDspBase*> (&c))
        s.stage[0] = p2->stage1, s.stage[1] = p2->stage2;
    else if (auto* p3 = dynamic_cast<CConverterPcmOutput3xStageDspBase*> (&c))
        s.stage[0] = p3->stage1, s.stage[1] = p3->stage2, s.stage[2] = p3->stage3;
    else if (auto* d2 = dynamic_cast<CConverterDsdOutput2xStageDspBase*> (&c))
        s.stage[0] = d2->stage1;
    else if (auto* d3 = dynamic_cast<CConverterDsdOutput3xStageDspBase*> (&c))
        s.stage[0] = d3->stage1, s.stage[1] = d3->stage2;
    // A separate test, not another else, because a DSD chain has already matched one of the
    // branches above.
    if (auto* d = dynamic_cast<CConverterDsdOutputDspBase*> (&c))
        s.sdm = d->getSdm();
    return s;
}
