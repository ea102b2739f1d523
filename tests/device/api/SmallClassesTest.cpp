/*
 * Pins down the behaviour of three small helpers that need no device: nivoStr's paired narrow and
 * wide text, the self-resetting nivoEvent and the defaults of a plain nivoAudioDevice.
 */
#include "device/api/nivoAudioDevice.h"
#include "device/api/nivoEvent.h"
#include "device/api/nivoStr.h"

#include <gtest/gtest.h>

#include <string>

TEST (nivoStr, NarrowAndWideFormsFollowTheLastAssignment)
{
    nivoStr s ("QSR");
    EXPECT_EQ (std::wstring (s.wideText()), L"QSR");
    EXPECT_EQ (s.getSize(), 3);
    EXPECT_EQ (s.compareNarrow ("QSR"), 0);
    EXPECT_EQ (s.compareNarrowNoCase ("qsr", 0), 0);
    EXPECT_NE (s.compareNarrow ("QSRX"), 0);
    s.narrowText ("abcdef");
    s.narrowText ("xy");
    // The size stays at the 6 of "abcdef" although the text is now only two characters long.
    EXPECT_EQ (s.getSize(), 6);
    EXPECT_STREQ (s.narrowText(), "xy");
    s.appendNarrow ("zzz", 2);
    EXPECT_STREQ (s.narrowText(), "xyzz");
    s.toUpper();
    EXPECT_EQ (std::wstring (s.wideText()), L"XYZZ");
    s.formatNarrow ("%s %d/%d", "Plektra", 1, 2);
    EXPECT_STREQ (s.narrowText(), "Plektra 1/2");
    // Texts are bounded by the 1024-character buffers.
    std::string longText (3000, 'a');
    // 1023 characters plus the terminator fill a buffer, so the append below adds nothing.
    s.narrowText (longText.c_str());
    EXPECT_EQ (std::string (s.narrowText()).size(), 1023u);
    s.appendNarrow ("bbb", 3);
    EXPECT_EQ (std::wstring (s.wideText()).size(), 1023u);
}

TEST (nivoEvent, ResetsItselfAfterOneWait)
{
    nivoEvent e;
    EXPECT_EQ (e.wait (0), 258);
    e.set();
    EXPECT_EQ (e.wait (0), 0);
    // The successful wait consumed the signal; 258 is the timeout result.
    EXPECT_EQ (e.wait (0), 258);
}

TEST (nivoAudioDevice, BaseBehaviour)
{
    nivoAudioDevice d;
    EXPECT_EQ (d.getLatency(), 0);
    EXPECT_EQ (d.getNumBuffers(), 0);
    d.setNumBuffers (2);
    d.setBufferSamples (128);
    // With two buffers of 128 samples the latency is 128, not their sum.
    EXPECT_EQ (d.getLatency(), 128);
    EXPECT_EQ (d.enumDevices (nullptr, nullptr), 0);
    EXPECT_EQ (d.increaseNumDevices(), 1);
    EXPECT_EQ (d.canSampleRate (48000), 0);
    EXPECT_EQ (d.openDevice (nullptr), 0);
    EXPECT_EQ (d.start(), 0);
    EXPECT_EQ (d.closeDevice(), 0);
}
