#include "externals/Kelpie/library/dsp/CFirLpfCoeffs.h"
#include "externals/Kelpie/library/dsp/CFsConverter.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (CKaiserWindowCoeffs, FreshWindowWorkedValues)
{
    CKaiserWindowCoeffs w;
    EXPECT_NEAR (w.getBeta(), 7.85726, 1e-12);
    EXPECT_EQ (w.getWindow (23), w.getWindow (24));
    for (int n = 0; n < 48; ++n)
        EXPECT_LE (w.getWindow (n), w.getWindow (23)) << n;
    EXPECT_NEAR (static_cast<double> (w.getWindow (0)), 0.0026726, 5e-7);
    EXPECT_EQ (w.getWindow (0), w.getWindow (47));
    EXPECT_EQ (w.getWindow (48), 0.0L);
    EXPECT_NEAR (static_cast<double> (w.getWindow (0)), 1.0 / w.besselI0 (w.getBeta()), 1e-15);
}

TEST (CKaiserWindowCoeffs, KaiserRuleByAttenuation)
{
    struct Row
    {
        double dB, beta;
    };
    const Row rows[] = {
        { 21.0, 0.0 },
        { 10.0, 0.0 },
        { 30.0, 0.5842 * std::pow (9.0, 0.4) + 0.07886 * 9.0 },
        { 50.0, 4.55126 },
        { 60.0, 0.1102 * 51.3 },
        { 82.0, 8.07766 },
        { 85.0, 8.40826 },
        { 100.0, 10.06126 },
    };
    for (const auto& r : rows)
    {
        CKaiserWindowCoeffs w;
        EXPECT_EQ (w.setAttenuation (r.dB), r.dB);
        EXPECT_NEAR (w.getBeta(), r.beta, 1e-9) << r.dB;
    }
    CKaiserWindowCoeffs rect;
    rect.setAttenuation (21.0);
    EXPECT_NEAR (static_cast<double> (rect.getWindow (0)), 1.0, 1e-15);
}

TEST (CFirLpfCoeffs, DefaultDesignIsSymmetricAndGainIsExact)
{
    CFirLpfCoeffs d;
    EXPECT_EQ (d.getCoefficient (48), 0.0L);
    for (int n = 0; n < 24; ++n)
        EXPECT_NEAR (static_cast<double> (d.getCoefficient (n)), static_cast<double> (d.getCoefficient (47 - n)), 1e-18);
    d.setGainDb (6.020599913279624);
    EXPECT_NEAR (d.getGain(), 2.0, 1e-12);
    EXPECT_EQ (d.getDelay(), 24u);
}

TEST (CFscBase, BankOf384TapsIn16Phases)
{
    CFsConverter bank (2);
    bank.design (384, 48000, 22000, 16, 1, 0.0);
    ASSERT_EQ (bank.getPhaseCount(), 16u);
    ASSERT_EQ (bank.getCoefficientsPerPhase(), 24u);
    for (unsigned k = 0; k <= 16; ++k)
        ASSERT_NE (bank.getPhase (k), nullptr) << k;
    EXPECT_EQ (bank.getPhase (17), nullptr);
    for (unsigned j = 0; j + 1 < 24; ++j)
        EXPECT_EQ (bank.getPhase (16)[j], bank.getPhase (0)[j + 1]) << j;
    EXPECT_EQ (bank.getPhase (16)[23], 0.0f);
    double sum = 0.0;
    for (unsigned k = 0; k < 16; ++k)
        for (unsigned j = 0; j < 24; ++j)
            sum += bank.getPhase (k)[j];
    EXPECT_NEAR (sum, 16.0, 0.01);
}

TEST (CFscBase, PerPhaseCountsAndPhaseLimit)
{
    struct Row
    {
        int taps, phases;
        unsigned perPhase;
    };
    const Row rows[] = { { 384, 16, 24 }, { 384, 8, 48 }, { 384, 4, 96 }, { 192, 8, 24 }, { 96, 4, 24 } };
    for (const auto& r : rows)
    {
        CFsConverter bank (1);
        bank.design (r.taps, 48000, 22000, r.phases, 1, 0.0);
        EXPECT_EQ (bank.getCoefficientsPerPhase(), r.perPhase) << r.taps << "/" << r.phases;
    }
    CFsConverter big (1);
    big.design (2048, 44100, 20000, 600, 1, 0.0);
    EXPECT_EQ (big.getPhaseCount(), 511u);
    EXPECT_EQ (big.getUpFactor(), 511u);
}
