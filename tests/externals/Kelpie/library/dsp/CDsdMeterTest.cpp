/*
 * Checks the meter's peak reads by feeding it constant bytes, for which the filtered level can be
 * predicted. Each test pushes bytes through one helper and then reads an extreme or the value at a
 * chosen byte position. Reading a peak affects later extremes, so the order of pushes and reads
 * matters.
 */
#include "externals/Kelpie/library/dsp/CDsdMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// All channels point at the same buffer, so they receive identical bytes.
void push (CDsdMeter& m, uint8_t byte, unsigned count, unsigned channels = 1)
{
    std::vector<uint8_t> bytes (count, byte);
    std::vector<const unsigned char*> ch (channels, bytes.data());
    m.process (ch.data(), count);
}
} // namespace

TEST (CDsdMeter, FreshMeterReadsExactlyZero)
{
    CDsdMeter m (2);
    float out[2] = {1.0f, 1.0f};
    m.readPeak (out);
    EXPECT_EQ (out[0], 0.0f);
    EXPECT_EQ (out[1], 0.0f);
    double sum = 0.0;
    // Each of the 128 coefficients counts twice, which gives the level that a constant stream of
    // ones settles at.
    for (int i = 0; i < 128; ++i)
        sum += 2.0 * m.getCoefficients()[i];
    EXPECT_NEAR (sum, 1.9973, 1e-4);
}

TEST (CDsdMeter, StepOfFullModulationGivesTheTapSumAndTheOvershoot)
{
    struct Case
    {
        uint8_t byte;
        float settled, overshoot;
    };
    for (const Case c : {Case {0xFF, 1.9973f, 2.031f}, Case {0x00, -1.9973f, -2.031f}})
    {
        SCOPED_TRACE (static_cast<int> (c.byte));
        CDsdMeter m (1);
        push (m, c.byte, 32);
        float out[1];
        // Positions count bytes from 0, so 31 is the last of the 32 pushed. Their 256 bits match
        // the 128 doubled coefficients.
        const int at[1] = {31};
        m.readAt (out, at);
        EXPECT_NEAR (out[0], c.settled, 1e-3);
        if (c.byte == 0xFF)
            m.readPositivePeak (out);
        else
            m.readNegativePeak (out);
        EXPECT_NEAR (out[0], c.overshoot, 1e-3);
    }
}

TEST (CDsdMeter, ExtremesAreSetByTheFirstBytesAndTiesReadTheMinimum)
{
    // Twelve channels are requested but the meter limits itself to eight.
    CDsdMeter m (12);
    EXPECT_EQ (m.getChannelCount(), 8u);
    push (m, 0x96, 0, 8);
    EXPECT_EQ (m.getByteCount(), 0u);
    // A balanced stream: equal extremes of 0, so the read evaluates at the minimum's place.
    push (m, 0x96, 40, 8);
    float a[8], b[8];
    m.readPeak (a);
    CDsdMeter n (8);
    push (n, 0x96, 40, 8);
    n.readNegativePeak (b);
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ (a[c], std::fabs (b[c]));
    // After a read, one more byte sets both extremes again whatever it is.
    push (m, 0xFF, 1, 8);
    float p[8], q[8];
    m.readPositivePeak (p);
    // Forty bytes went in before, so the new one sits at index 40.
    const int at[8] = {40, 40, 40, 40, 40, 40, 40, 40};
    m.readAt (q, at);
    EXPECT_EQ (p[0], q[0]);
}

TEST (CDsdMeter, ResetRestoresTheIdleState)
{
    CDsdMeter m (1);
    push (m, 0xFF, 100);
    m.reset();
    EXPECT_EQ (m.getByteCount(), 0u);
    float out[1] = {1.0f};
    m.readPeak (out);
    EXPECT_EQ (out[0], 0.0f);
}
