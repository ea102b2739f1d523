#include "effects/pedal/CNQFXPdlDriveVst.h"

#include <algorithm>

#include <emmintrin.h>

#include <cmath>

const float CNQFXPdlDriveVst::kInterpolationTaps[8] = {0.0123314876f, 0.0386968888f, 0.0872700289f, 0.15879418f,
                                                       0.246955067f,  0.337946326f,  0.413545787f,  0.456564367f};
const float CNQFXPdlDriveVst::kDecimationTaps[8] = {0.0030828719f, 0.00967419241f, 0.0218174476f, 0.0396984853f,
                                                    0.0617387369f, 0.084486492f,   0.103386417f,  0.114141002f};

CNQFXPdlDriveVst::CNQFXPdlDriveVst (audioMasterCallback audioMaster, const Identity& id, const Voicing& v)
    : CNQFXPdlBaseVst (audioMaster, id), voicing (v)
{
    state = createUnitDspBlock<DriveState>();
    fillTemplate (false);
}

void CNQFXPdlDriveVst::fillTemplate (bool keepTargets) noexcept
{
    const float tone = state->toneWeightTarget, level = state->levelTarget, drive = state->driveTarget;
    *state = DriveState{};
    state->driveShift = voicing.driveShift;
    state->postGain = voicing.postGain;
    state->cleanBlend = voicing.cleanBlend;
    CNQFXPdlClipStage::writeTaps (*state);
    if (voicing.preFilter != nullptr)
    {
        state->preB0 = voicing.preFilter[0];
        state->preB1 = voicing.preFilter[1];
        state->preB2 = voicing.preFilter[2];
        state->preA1 = voicing.preFilter[3];
        state->preA2 = voicing.preFilter[4];
    }
    if (keepTargets)
    {
        state->toneWeightTarget = tone;
        state->levelTarget = level;
        state->driveTarget = drive;
    }
}

void CNQFXPdlDriveVst::loadDefaults() noexcept
{
    resetDspBlock();
    fillTemplate (true);
    copyRecords();
    applyDefaults (kHpfFc, kToneGain);
    setDefaultsLoaded (true);
}

void CNQFXPdlDriveVst::resetState() noexcept
{
    DriveState& s = *state;
    s.hpX1 = s.hpY1 = s.preX1 = s.preX2 = s.preY1 = s.preY2 = 0.0f;
    CNQFXPdlClipStage::clearHistories (s);
    s.post.clearMemories();
    s.shelfX1 = s.shelfY1 = 0.0f;
}

void CNQFXPdlDriveVst::applyDriveCurve (VstInt32 v) noexcept
{
    const float d = stepToNormalized (v, 91, 0);
    driveNormalized = d;
    const float shape = voicing.linearCurve ? d : d * d;
    setValueIfNoRamp (0, &state->driveTarget,
                      static_cast<float> (denormalizeInRange (shape, voicing.driveFloor, 1.0f)));
}

void CNQFXPdlDriveVst::applyValue (VstInt32 index, VstInt32 v) noexcept
{
    switch (index)
    {
    case kDrive:
        applyDriveCurve (v);
        break;
    case kLevel:
        levelNormalized = stepToNormalized (v, records[kLevel].steps, 0);
        setValueIfNoRamp (0, &state->levelTarget, levelNormalized);
        break;
    case kTone:
    {
        toneNormalized = stepToNormalized (v, records[kTone].steps, 0);
        const float c = 1.0f - (1.0f - toneNormalized);
        setValueIfNoRamp (0, &state->toneWeightTarget, 1.0f - c * c);
        break;
    }
    case kHpfFc:
        hpfHz = storeClamped (index, v);
        updateHighPass();
        break;
    case kPreEqFc:
        preEqHz = storeClamped (index, v);
        updatePreEq();
        break;
    case kPreEqGain:
        preEqGainDb = static_cast<float> (storeClamped (index, v)) * 0.1f;
        updatePreEq();
        break;
    case kPreEqQ:
        preEqQ = static_cast<float> (storeClamped (index, v)) * 0.1f;
        updatePreEq();
        break;
    case kPstEq1Fc:
    case kPstEq2Fc:
    case kPstEq3Fc:
    {
        const int n = (index - kPstEq1Fc) / 3;
        postEqHz[n] = storeClamped (index, v);
        updatePostEq (n);
        break;
    }
    case kPstEq1Gain:
    case kPstEq2Gain:
    case kPstEq3Gain:
    {
        const int n = (index - kPstEq1Gain) / 3;
        postEqGainDb[n] = static_cast<float> (storeClamped (index, v)) * 0.1f;
        updatePostEq (n);
        break;
    }
    case kPstEq1Q:
    case kPstEq2Q:
    case kPstEq3Q:
    {
        const int n = (index - kPstEq1Q) / 3;
        postEqQ[n] = static_cast<float> (storeClamped (index, v)) * 0.1f;
        updatePostEq (n);
        break;
    }
    case kToneFc:
        toneHz = storeClamped (index, v);
        updateToneShelf();
        break;
    case kToneGain:
        toneGainDb = static_cast<float> (storeClamped (index, v)) * 0.1f;
        updateToneShelf();
        break;
    default:
        break;
    }
}

void CNQFXPdlDriveVst::updateHighPass() noexcept
{
    FilterCoefficients c;
    designOnePoleHighPass (static_cast<float> (hpfHz), c);
    setValueIfNoRamp (0, &state->hpB0, c.b0);
    setValueIfNoRamp (0, &state->hpB1, c.b1);
    setValueIfNoRamp (0, &state->hpA1, c.a1);
}

void CNQFXPdlDriveVst::updatePreEq() noexcept
{
    FilterCoefficients c;
    designPeakingEq (static_cast<float> (preEqHz), preEqGainDb, preEqQ, c);
    setValueIfNoRamp (0, &state->preB0, c.b0);
    setValueIfNoRamp (0, &state->preB1, c.b1);
    setValueIfNoRamp (0, &state->preB2, c.b2);
    setValueIfNoRamp (0, &state->preA1, c.a1);
    setValueIfNoRamp (0, &state->preA2, c.a2);
}

void CNQFXPdlDriveVst::updatePostEq (int n) noexcept
{
    FilterCoefficients c;
    designPeakingEq (static_cast<float> (postEqHz[n]), postEqGainDb[n], postEqQ[n], c);
    float* k = state->post.c[n];
    setValueIfNoRamp (0, &k[0], c.b0);
    setValueIfNoRamp (0, &k[1], c.b1);
    setValueIfNoRamp (0, &k[2], c.b2);
    setValueIfNoRamp (0, &k[3], c.a1);
    setValueIfNoRamp (0, &k[4], c.a2);
}

void CNQFXPdlDriveVst::updateToneShelf() noexcept
{
    FilterCoefficients c;
    designFirstOrderShelf (static_cast<float> (toneHz), toneGainDb, c);
    setValueIfNoRamp (0, &state->shelfB0, c.b0);
    setValueIfNoRamp (0, &state->shelfB1, c.b1);
    setValueIfNoRamp (0, &state->shelfA1, c.a1);
}

void CNQFXPdlDriveVst::formatValue (VstInt32 index, VstInt32 v, char* out, bool) const noexcept
{
    switch (index)
    {
    case kDrive:
    case kTone:
        printOneDecimal (out, static_cast<float> (v) * 0.1f + 1.0f);
        break;
    case kHpfFc:
    case kPreEqFc:
    case kPstEq1Fc:
    case kPstEq2Fc:
    case kPstEq3Fc:
    case kToneFc:
        printInteger (out, v);
        break;
    default:
        printOneDecimal (out, static_cast<float> (v) * 0.1f);
        break;
    }
}


void CNQFXPdlDriveVst::processBlock (float** in, float** out, VstInt32 frames) noexcept
{
    if (frames <= 0 || in == nullptr || out == nullptr || in[0] == nullptr || out[0] == nullptr)
        return;
    // Over runs of samples in three passes, each sample's arithmetic as it stands: one pass through
    // every stage holds too many operations per sample for the processor to overlap the stages'
    // recursions from sample to sample, while a pass per stage waits out each recursion in turn.
    // The input filters' two short recursions, then the clip stage, which has none and is measured
    // faster alone, then the post EQs (one vector recursion) beside the tone shelf.
    // The block runs on a copy of the state, written back at its end (the output may be the input
    // buffer, so through the live record every value would be stored and loaded per sample).
    // The five recursions (high-pass, pre-EQ, the three post EQs, the shelf) are clamped every
    // sample but their memories flushed once every 64 samples of the stream (not of the block, so
    // that the block size changes no sample): the flush's two additions would otherwise sit on
    // each recursion's path from one sample to the next. Inside the block the processor takes
    // subnormals as zero, so a decaying memory costs no more than any other.
    const CNQFXPdlDenormalScope noSubnormals;
    DriveState& live = *liveState<DriveState>();
    DriveState s = live;
    const float k = liveBlock()->smoothingCoefficient();
    CNQFXPdlClipStage clip (s, s.driveShift, wideLanes);
    float* src = in[0];
    float* dst = out[0];
    constexpr int run = 64;
    float gv[CNQFXPdlClipStage::kRunRoom], levelv[CNQFXPdlClipStage::kRunRoom], wv[run], hv[run];
    float yv[CNQFXPdlClipStage::kRunRoom];
    const auto glide = [k] (float target, float smoothed) noexcept
    { return antiDenormal ((1.0f - k) * target + k * smoothed); };
    for (VstInt32 start = 0, n = 0; start < frames; start += n)
    {
        n = std::min<VstInt32> (run - s.sinceFlush, frames - start);
        // A glide that has reached its fixed point stays there: a settled run is its value throughout.
        if (glide (s.driveTarget, s.driveSmoothed) == s.driveSmoothed
            && glide (s.levelTarget, s.levelSmoothed) == s.levelSmoothed
            && glide (s.toneWeightTarget, s.toneWeightSmoothed) == s.toneWeightSmoothed)
        {
            std::fill_n (gv, n, s.driveSmoothed);
            std::fill_n (levelv, n, s.levelSmoothed);
            std::fill_n (wv, n, s.toneWeightSmoothed);
        }
        else
            for (int i = 0; i < n; ++i)
            {
                s.driveSmoothed = glide (s.driveTarget, s.driveSmoothed);
                s.levelSmoothed = glide (s.levelTarget, s.levelSmoothed);
                s.toneWeightSmoothed = glide (s.toneWeightTarget, s.toneWeightSmoothed);
                gv[i] = s.driveSmoothed;
                levelv[i] = s.levelSmoothed;
                wv[i] = s.toneWeightSmoothed;
            }
        for (int i = 0; i < n; ++i)
        {
            const float x = flushInputSample (src[start + i]);
            const float h = clampUnit (s.hpB0 * x + s.hpB1 * s.hpX1 + s.hpA1 * s.preX1);
            s.hpX1 = x;
            const float p
                = clampUnit (s.preB0 * h + s.preB1 * s.preX1 + s.preB2 * s.preX2 + s.preA1 * s.preY1 + s.preA2 * s.preY2);
            s.preX2 = s.preX1;
            s.preX1 = h;
            s.preY2 = s.preY1;
            s.preY1 = p;
            hv[i] = h;
            yv[i] = clampUnit (antiDenormal (h + gv[i] * (p - h)));
        }
        clip.run (yv, gv, s.postGain, levelv, yv, n);
        // The three post EQs as one staggered vector, beside the tone shelf.
        CNQFXPdlEqWave wave (s.post);
        wave.run<false> (yv, n, [&] (int i, float e3) noexcept
        {
            const float G = clampUnit (antiDenormal (e3 + 4.0f * s.cleanBlend * levelv[i] * hv[i]));
            const float F = clampUnit (s.shelfB0 * G + s.shelfB1 * s.shelfX1 + s.shelfA1 * s.shelfY1);
            s.shelfX1 = G;
            s.shelfY1 = F;
            dst[start + i] = clampUnit (antiDenormal (2.0f * G + 2.0f * wv[i] * (F - G)));
        });
        wave.store (s.post);
        s.sinceFlush += n;
        if (s.sinceFlush == run)
        {
            s.sinceFlush = 0;
            for (float* m : {&s.preX1, &s.preX2, &s.preY1, &s.preY2, &s.shelfX1, &s.shelfY1})
                *m = antiDenormal (*m);
            s.post.flushMemories();
        }
    }
    clip.store (s);
    live = s;
}
