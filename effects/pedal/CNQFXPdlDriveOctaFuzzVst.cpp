/*
 * Makes an octave fuzz by rectifying the filtered input before the drive family's clip stage, then
 * adding back some of the unrectified signal. processBlock() replaces the base class's processing
 * and works in runs of up to 64 samples: input filters, clipping, then EQs with tone and level.
 * Filter history is kept in a local copy of the drive state, and the helper objects must store
 * theirs into it before it is written back. The pre-EQ parameters have no effect here.
 */
#include "effects/pedal/CNQFXPdlDriveOctaFuzzVst.h"

#include <algorithm>
#include <cmath>

const float CNQFXPdlDriveOctaFuzzVst::kPreFilter[5] = {0.00107669842f, 0.00215387368f, 0.00107669842f, 1.94156146f,
                                                       -0.949219346f};

// The three None rows hold the places of PreEqFc, PreEqGain and PreEqQ, so PstEq1Fc and the rows
// after it keep the indices the base class expects.
const ParameterRecord CNQFXPdlDriveOctaFuzzVst::kParameters[kNumParameters] = {
    {0, "DRIVE", "", 91, 1.0f, 0.0f, 90.0f, 54.0f, 1, 0, 0},
    {0, "LEVEL", "", 101, 1.0f, 0.0f, 100.0f, 65.0f, 1, 0, 0},
    {0, "TONE", "", 91, 1.0f, 0.0f, 90.0f, 74.0f, 1, 0, 0},
    {8, "HpfFc", "Hz", 3991, 1.0f, 10.0f, 4000.0f, 290.0f, 0, 0, 0},
    {0, "None", "", 11, 1.0f, 0.0f, 10.0f, 0.0f, 0, 0, 0},
    {0, "None", "", 11, 1.0f, 0.0f, 10.0f, 0.0f, 0, 0, 0},
    {0, "None", "", 11, 1.0f, 0.0f, 10.0f, 0.0f, 0, 0, 0},
    {8, "PstEq1Fc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 200.0f, 0, 0, 0},
    {13, "PstEq1Gain", "dB", 361, 1.0f, -180.0f, 180.0f, 110.0f, 0, 0, 0},
    {0, "PstEq1Q", "", 98, 1.0f, 3.0f, 100.0f, 7.0f, 0, 0, 0},
    {8, "PstEq2Fc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 4968.0f, 0, 0, 0},
    {13, "PstEq2Gain", "dB", 361, 1.0f, -180.0f, 180.0f, 110.0f, 0, 0, 0},
    {0, "PstEq2Q", "", 98, 1.0f, 3.0f, 100.0f, 10.0f, 0, 0, 0},
    {8, "PstEq3Fc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 15000.0f, 0, 0, 0},
    {13, "PstEq3Gain", "dB", 361, 1.0f, -180.0f, 180.0f, 150.0f, 0, 0, 0},
    {0, "PstEq3Q", "", 98, 1.0f, 3.0f, 100.0f, 3.0f, 0, 0, 0},
    {8, "ToneFc", "Hz", 15901, 1.0f, 100.0f, 16000.0f, 8893.0f, 0, 0, 0},
    {13, "ToneGain", "dB", 881, 1.0f, -640.0f, 240.0f, -150.0f, 0, 0, 0},
};

const CNQFXPdlBaseVst::Identity CNQFXPdlDriveOctaFuzzVst::kIdentity = {
    " OCTAFUZZ",        "OCTAFUZZ",  makeFourCC ('P', 'D', 'O', 'F'), 1, kParameters, kNumParameters,
    kNumUserParameters, kModuleCode,
};

const CNQFXPdlDriveVst::Voicing CNQFXPdlDriveOctaFuzzVst::kVoicing = {0.1f, false, 5, 0.0156250019f, 0.0f, kPreFilter};

CNQFXPdlDriveOctaFuzzVst::CNQFXPdlDriveOctaFuzzVst (audioMasterCallback audioMaster)
    : CNQFXPdlDriveVst (audioMaster, kIdentity, kVoicing)
{
    applyDefaults (kDrive, kToneGain);
}

void CNQFXPdlDriveOctaFuzzVst::applyValue (VstInt32 index, VstInt32 v) noexcept
{
    // Without this return, a placeholder's step would reach the base class as a pre-EQ setting.
    if (index == kPreEqFc || index == kPreEqGain || index == kPreEqQ)
        return;
    CNQFXPdlDriveVst::applyValue (index, v);
}

// No glides here: the three targets act at the next sample. Runs of samples in passes as the drive
// engine runs them: the input filters, the clip stage, the post EQs as one staggered vector beside
// the tone shelf; each sample's arithmetic as it stands.
void CNQFXPdlDriveOctaFuzzVst::processBlock (float** in, float** out, VstInt32 frames) noexcept
{
    if (frames <= 0 || in == nullptr || out == nullptr || in[0] == nullptr || out[0] == nullptr)
        return;
    DriveState& live = *liveState<DriveState>();
    // Samples work on this copy; changes reach the live state only in the last statement.
    DriveState s = live;
    CNQFXPdlClipStage clip (s, s.driveShift, wideLanes);
    float* src = in[0];
    float* dst = out[0];
    constexpr int run = 64;
    // yv needs more room than qv because the clip stage handles whole vectors and may write past
    // n, while qv is accessed one sample at a time.
    float qv[run], yv[CNQFXPdlClipStage::kRunRoom];
    // The gain is the target itself; times 1, the level factor changes nothing.
    float gv[CNQFXPdlClipStage::kRunRoom], ones[CNQFXPdlClipStage::kRunRoom];
    for (VstInt32 start = 0; start < frames; start += run)
    {
        // The last run may be short: 150 frames are taken as 64, 64 and 22.
        const int n = static_cast<int> (std::min<VstInt32> (run, frames - start));
        for (int i = 0; i < n; ++i)
        {
            const float x = flushInputSample (src[start + i]) * 0.5f;
            // Feedback terms are added, so preA1 and preA2 already carry their sign; coefficients
            // in the subtracting convention would have to be negated first.
            const float q = clampUnit (
                antiDenormal (s.preB0 * x + s.preB1 * s.preX1 + s.preB2 * s.preX2 + s.preA1 * s.preY1 + s.preA2 * s.preY2));
            s.preX2 = s.preX1;
            s.preX1 = x;
            s.preY2 = s.preY1;
            s.preY1 = q;
            // Full-wave rectification folds the negative half up, which doubles a sine's frequency
            // but adds a constant offset. The high-pass that follows works on differences of r and
            // so removes that offset.
            const float r = std::fabs (q);
            const float h = clampUnit (antiDenormal (s.hpB0 * (r - s.hpX1) + s.hpA1 * s.hpY1));
            s.hpX1 = r;
            s.hpY1 = h;
            // The signal before rectification is kept for the clean blend after the EQs.
            qv[i] = q;
            yv[i] = h;
        }
        std::fill_n (gv, n, s.driveTarget);
        std::fill_n (ones, n, 1.0f);
        clip.run (yv, gv, s.postGain, ones, yv, n);
        CNQFXPdlEqWave wave (s.post);
        wave.run (yv, n, [&] (int i, float e3) noexcept
        {
            // i has to be the index of the sample e3 belongs to, or the blend would add a clean
            // signal shifted in time.
            const float G = clampUnit (antiDenormal (e3 + 4.0f * s.cleanBlend * qv[i]));
            const float F = clampUnit (antiDenormal (s.shelfB0 * G + s.shelfB1 * s.shelfX1 + s.shelfA1 * s.shelfY1));
            s.shelfX1 = G;
            s.shelfY1 = F;
            // The tone weight crossfades between the two signals: 0 gives G alone, 1 gives the
            // shelf output F.
            dst[start + i] = clampUnit (antiDenormal ((G + (F - G) * s.toneWeightTarget) * (2.0f * s.levelTarget)));
        });
        // The next run builds a new wave from s.post, so the EQ history must be back there first.
        // clip spans the whole block and is stored once, after the loop.
        wave.store (s.post);
    }
    clip.store (s);
    live = s;
}
