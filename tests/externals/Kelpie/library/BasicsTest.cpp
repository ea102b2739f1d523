// File access, text helpers, markers and metadata against the worked values of their contracts.
#include "externals/Kelpie/library/CAudioMetaData.h"
#include "externals/Kelpie/library/CBinaryFile64.h"
#include "externals/Kelpie/library/CMarker.h"
#include "externals/Kelpie/library/CMultiString.h"
#include "externals/Kelpie/library/util/BinaryUtil.h"
#include "externals/Kelpie/library/util/CPcmUtil.h"
#include "externals/Kelpie/library/util/PathUtil.h"
#include "externals/Kelpie/library/util/UnicodeUtil.h"
#include "tests/externals/Kelpie/library/KelpieTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace kelpie::test;

TEST (CBinaryFile64, ChunkSearchStepsOverPadBytesAndEmptyChunks)
{
    const auto dir = plektra::test::freshDir ("chunks");
    CBinaryFile64 f (CBinaryFile64::Mode::read);
    // An odd chunk with its pad byte, an empty chunk, then the wanted one.
    std::vector<uint8_t> v;
    putId (v, "odd1");
    putLE (v, 3, 4);
    v.insert (v.end(), {1, 2, 3, 0});
    putId (v, "zero");
    putLE (v, 0, 4);
    putId (v, "want");
    putLE (v, 4, 4);
    putLE (v, 0, 4);
    writeBytes (dir / "padded.bin", v);
    ASSERT_NE (f.open ((dir / "padded.bin").wstring().c_str()), -1);
    // The result is the whole chunk with its 8-byte header, 4 + 8 = 12, and the position is left
    // on that header: 8 + 3 + 1 pad byte for the odd chunk and 8 for the empty one make 20.
    EXPECT_EQ (f.findChunk ("want", -1), 12u);
    EXPECT_EQ (f.tell(), 20);
    // A search starts at the current position, so finding an earlier chunk needs a rewind.
    f.seek (0, 0);
    EXPECT_EQ (f.findChunk ("zero", -1), 8u);
    EXPECT_EQ (f.tell(), 12);

    // Without the pad byte the next identifier follows directly; it never starts with a zero byte.
    std::vector<uint8_t> z;
    putId (z, "odd1");
    putLE (z, 3, 4);
    z.insert (z.end(), {1, 2, 3});
    putId (z, "want");
    putLE (z, 4, 4);
    putLE (z, 0, 4);
    writeBytes (dir / "unpadded.bin", z);
    ASSERT_NE (f.open ((dir / "unpadded.bin").wstring().c_str()), -1);
    EXPECT_EQ (f.findChunk ("want", -1), 12u);
    // 8 + 3 with no pad byte. Skipping one regardless would land on the second letter of the
    // identifier.
    EXPECT_EQ (f.tell(), 11);
    f.seek (0, 0);
    // A miss gives 0 and puts the position back where the search began. No hit can give 0, since a
    // hit counts its header.
    EXPECT_EQ (f.findChunk ("none", -1), 0u);
    EXPECT_EQ (f.tell(), 0);

    EXPECT_EQ (f.seek (10, 0), 10);
    // A relative seek stops at the ends of the file instead of failing: 10 - 100 gives 0, and 13 +
    // 100 below gives the file's 23 bytes.
    EXPECT_EQ (f.seekRelative (-100), 0);
    f.seek (static_cast<int64_t> (z.size()) - 10, 0);
    EXPECT_EQ (f.seekRelative (100), static_cast<int64_t> (z.size()));
}

// The same walk over 32-bit (RIFF-style) and 64-bit (DSD-style) size fields: a list of another type is
// stepped over, and a hit leaves the position on the header of the wanted chunk.
// Reading ahead in large pieces is invisible: any mix of small and large reads and of seeks from the
// start, the current position and the end gives the file's bytes and the positions the system's own
// reads and seeks give, also across the read-ahead's edges and past the end.
TEST (CBinaryFile64, ReadsAndSeeksAnswerAsTheFileItselfWhateverTheirSizes)
{
    const auto dir = plektra::test::freshDir ("readahead");
    const auto path = dir / "bytes.bin";
    std::vector<uint8_t> bytes (200000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t> ((i * 2654435761u) >> 13);
    {
        // Written with the C library, so the expected bytes do not depend on the class under test.
        // The file has to be closed before it is opened for reading, or buffered bytes could be
        // missing.
        FILE* out = std::fopen (path.c_str(), "wb");
        ASSERT_NE (out, nullptr);
        std::fwrite (bytes.data(), 1, bytes.size(), out);
        std::fclose (out);
    }
    CBinaryFile64 f (CBinaryFile64::Mode::read);
    ASSERT_NE (f.open (path.wstring().c_str()), -1);
    const int64_t size = static_cast<int64_t> (bytes.size());
    struct Step
    {
        // -1 means "no seek" only together with origin 0; with origin 1 or 2 it would be a real
        // offset.
        int64_t seekTo; // -1: no seek
        int origin;
        int64_t count;
    };
    // A model of the file position, moved by the same rules as the file. The first three reads end
    // at 12, 1044 and 71044; the seek of -10 from the current position later goes from 65550 to
    // 65540.
    int64_t expected = 0;
    std::vector<uint8_t> got;
    for (const Step& step : { Step { -1, 0, 12 }, Step { -1, 0, 1032 }, Step { -1, 0, 70000 }, Step { 65530, 0, 20 },
                              Step { -10, 1, 3 }, Step { -100, 2, 500 }, Step { 0, 0, 200000 }, Step { 5, 0, 131072 },
                              Step { 1000, 2, 10 }, Step { 65536, 0, 65536 }, Step { -1, 0, 1 } })
    {
        if (step.seekTo != -1 || step.origin != 0)
        {
            const int64_t base = step.origin == 0 ? 0 : (step.origin == 1 ? expected : size);
            expected = base + step.seekTo;
            EXPECT_EQ (f.seek (step.seekTo, step.origin), expected);
        }
        got.assign (static_cast<size_t> (step.count), 0);
        // Fewer bytes near the end, none past it: at 199900 a read of 500 gets 100, and at 201000
        // the difference is negative and is raised to 0. The position then stays at 201000.
        const int64_t available = std::max<int64_t> (0, std::min<int64_t> (step.count, size - expected));
        ASSERT_EQ (f.read (got.data(), step.count), available) << step.seekTo << " " << step.count;
        for (int64_t i = 0; i < available; ++i)
            ASSERT_EQ (got[static_cast<size_t> (i)], bytes[static_cast<size_t> (expected + i)]) << expected + i;
        expected += available;
        EXPECT_EQ (f.tell(), expected);
    }
    // An absolute seek before the start is refused and leaves the position alone, whereas the
    // relative one below stops at 0.
    EXPECT_EQ (f.seek (-1, 0), -1);
    EXPECT_EQ (f.tell(), expected);
    EXPECT_EQ (f.seekRelative (-expected - 5), 0);
}

TEST (CBinaryFile64, ListSearchesOverBothSizeWidthsStopOnTheWantedType)
{
    const auto dir = plektra::test::freshDir ("listchunks");
    // The size field counts the payload without the header. With 4-byte sizes the lists start at
    // 10 and 26 and are 16 bytes long in total; with 8-byte sizes they start at 14 and 34 and are
    // 20 bytes long.
    for (const int sizeBytes : {4, 8})
    {
        std::vector<uint8_t> v;
        putId (v, "skip");
        putLE (v, 2, sizeBytes);
        v.insert (v.end(), {1, 2});
        for (const char* type : {"abcd", "want"})
        {
            putId (v, "LIST");
            putLE (v, 8, sizeBytes);
            putId (v, type);
            putLE (v, 0, 4);
        }
        const auto path = dir / ("list" + std::to_string (sizeBytes) + ".bin");
        writeBytes (path, v);
        CBinaryFile64 f (CBinaryFile64::Mode::read);
        ASSERT_NE (f.open (path.wstring().c_str()), -1);
        const int64_t header = 4 + sizeBytes;
        const int64_t firstList = header + 2;
        const int64_t wantedList = firstList + header + 8;
        const uint64_t listTotal = static_cast<uint64_t> (header) + 8;

        // Without a type the first LIST is a hit, though its type is abcd.
        const uint64_t plain = sizeBytes == 4 ? f.findChunk ("LIST", -1) : f.findChunk64 ("LIST", -1);
        EXPECT_EQ (plain, listTotal);
        EXPECT_EQ (f.tell(), firstList);

        f.seek (0, 0);
        const uint64_t list = sizeBytes == 4 ? f.findListChunk ("LIST", "want", -1)
                                             : f.findListChunk64 ("LIST", "want", -1);
        EXPECT_EQ (list, listTotal);
        EXPECT_EQ (f.tell(), wantedList);

        f.seek (0, 0);
        const uint64_t none = sizeBytes == 4 ? f.findListChunk ("LIST", "none", -1)
                                             : f.findListChunk64 ("LIST", "none", -1);
        // Both lists are passed over on their type; the result is 0 and the position returns to
        // the start of the search.
        EXPECT_EQ (none, 0u);
        EXPECT_EQ (f.tell(), 0);
    }
}

TEST (BinaryUtil, PackingAndFixedTextWorkedValues)
{
    uint8_t b[9] = {};
    // 258 is 0x0102, so three bytes hold 00 01 02 in big-endian order and the reverse in
    // little-endian order.
    kelpie::packUIntBE (b, 258, 3);
    EXPECT_EQ (std::memcmp (b, "\x00\x01\x02", 3), 0);
    kelpie::packUIntLE (b, 258, 3);
    EXPECT_EQ (std::memcmp (b, "\x02\x01\x00", 3), 0);
    const uint8_t in[] = {1, 2};
    // The same two bytes read both ways: 1 + 2 * 256 = 513, and 1 * 256 + 2 = 258.
    EXPECT_EQ (kelpie::unpackUIntLE (in, 2), 513u);
    EXPECT_EQ (kelpie::unpackUIntBE (in, 2), 258u);

    char dst[8];
    // The trailing spaces are trimmed, which makes the length 2, and the rest of the field is
    // filled with zeros. dst is left uninitialised, so those zeros have to come from the call.
    EXPECT_EQ (kelpie::copyFixedText (dst, 8, "AB  ", 4, true, true, 0), 2u);
    EXPECT_EQ (std::memcmp (dst, "AB\0\0\0\0\0\0", 8), 0);
    EXPECT_FALSE (kelpie::containsNonPrintable (""));
    EXPECT_TRUE (kelpie::containsNonPrintable ("a\tb"));
    // A byte above 0x7F counts as not printable, also where char is signed and the value is
    // negative.
    EXPECT_TRUE (kelpie::containsNonPrintable ("\x80"));

    int h = 0, m = 0;
    float s = 0;
    // 1 * 3600 + 2 * 60 + 5.5. The variables still hold these parts when the negative time
    // follows, so the zeros expected there must have been written.
    kelpie::secondsToHms (3725.5, h, m, s);
    EXPECT_EQ (h, 1);
    EXPECT_EQ (m, 2);
    EXPECT_FLOAT_EQ (s, 5.5f);
    kelpie::secondsToHms (-3.0, h, m, s);
    EXPECT_EQ (h + m, 0);
    EXPECT_EQ (s, 0.0f);
}

TEST (UnicodeUtil, LenientUtf8AndNarrowWideRoundTrip)
{
    char16_t out[8];
    // The literal is split because "\xA9A" would be read as one longer hex escape. C3 A9 is one
    // character, U+00E9, so three bytes give two units.
    EXPECT_EQ (kelpie::utf8ToUtf16 (reinterpret_cast<const uint8_t*> ("\xC3\xA9" "A"), 3, out, 8), 2u);
    EXPECT_EQ (out[0], 0x00E9);
    EXPECT_EQ (out[1], u'A');
    // C0 80 is an overlong form of zero, which UTF-8 forbids. The whole conversion then gives 0
    // units, even though a valid A follows.
    EXPECT_EQ (kelpie::utf8ToUtf16 (reinterpret_cast<const uint8_t*> ("\xC0\x80" "A"), 3, out, 8), 0u);
    // One of the two places is kept for the terminator, so only the A fits.
    EXPECT_EQ (kelpie::utf8ToUtf16 (reinterpret_cast<const uint8_t*> ("AB"), 2, out, 2), 1u);

    CMultiString text (128);
    text.setWide (L"Title   ", -1, true);
    EXPECT_STREQ (text.getNarrow(), "Title");
    // The object was built with room for 128 characters, so 200 are cut to that. The cut is
    // checked on the wide side, although the text came in on the narrow one.
    text.setNarrow (std::string (200, 'x').c_str(), -1, false);
    EXPECT_EQ (text.getWideLength(), 128u);
    text.setWide (L"Caf\u00e9 \U0001F3B8", -1, false);
    // Narrow text is UTF-8: two bytes for the accented letter, four for the character outside the
    // 16-bit range.
    EXPECT_STREQ (text.getNarrow(), "Caf\xc3\xa9 \xf0\x9f\x8e\xb8");

    wchar_t ext[16];
    // A dot in a folder name does not begin an extension. In the next case the extension comes
    // back without its dot and with its case unchanged.
    EXPECT_EQ (kelpie::getFileExtension (L"a.dir/b", ext), 0u);
    EXPECT_EQ (kelpie::getFileExtension (L"a\\b.WAV", ext), 3u);
    EXPECT_EQ (std::wstring (ext), L"WAV");
}

TEST (CPcmUtil, PackingRoundsSaturatesAndUnpacksToTheTop)
{
    // Packing to 16 bits adds 0x8000 and keeps the upper half: 0x12348000 rounds up to 0x1235 and
    // 0x12347FFF stays at 0x1234. The largest word would overflow when rounded, so it is held at
    // 0x7FFF.
    int32_t words[3] = {0x12348000, 0x12347FFF, 0x7FFFFFFF};
    const int32_t* ch[1] = {words};
    uint8_t packed[6];
    kelpie::intToPackedBigEndian (ch, packed, 3, 1, 16, 0);
    EXPECT_EQ (std::memcmp (packed, "\x12\x35\x12\x34\x7F\xFF", 6), 0);
    const uint8_t le24[3] = {0x01, 0x02, 0x83};
    int32_t out = 0;
    int32_t* outCh[1] = {&out};
    kelpie::packedLittleEndianToInt (le24, outCh, 1, 1, 24, 0);
    // A 24-bit sample fills the top three bytes of the word: 01 02 83 is 0x830201, shifted up by
    // 8.
    EXPECT_EQ (static_cast<uint32_t> (out), 0x83020100u);

    // Full scale is 2^31. 1.0 would be one too many for the type and is held at 2147483647; -1.0
    // is held at the same magnitude, so the lowest value of the type does not occur.
    float f[4] = {1.0f, -1.0f, 0.5f, -0.75f};
    float* fc[1] = {f};
    kelpie::floatToIntWordsInPlace (fc, 4, 1);
    int32_t w[4];
    // The words now lie in the float array, so their bits are copied out; reading the elements as
    // floats would give other numbers.
    std::memcpy (w, f, sizeof w);
    EXPECT_EQ (w[0], 2147483647);
    EXPECT_EQ (w[1], -2147483647);
    EXPECT_EQ (w[2], 1073741824);
    EXPECT_EQ (w[3], -1610612736);
}

// The wide paths of the float conversion and of 16-bit packing must give the bytes of the plain
// per-sample rules for every value, including the clamps, NaN and the rounding carry at the top.
TEST (CPcmUtil, WideConversionAndPackingEqualThePlainRules)
{
    // The product is exact in double. NaN is sorted out before the clamp, and the clamp comes
    // before the cast, because casting a value outside the target's range is undefined.
    const auto plainWord = [] (float x) -> int32_t {
        double v = static_cast<double> (x) * 2147483648.0;
        if (! (v == v))
            return 0;
        v = std::clamp (v, -2147483647.0, 2147483647.0);
        return static_cast<int32_t> (v);
    };
    // The sum is made in 64 bits so that it cannot overflow. 0x7FFF8000, the word for 0.99998474f,
    // would reach 2^31 when rounded and is held at the top, giving 0x7FFF.
    const auto plainHalf = [] (int32_t w) -> uint16_t {
        const int64_t v = std::min<int64_t> (int64_t {w} + 0x8000, 2147483647);
        return static_cast<uint16_t> (static_cast<uint32_t> (static_cast<int32_t> (v)) >> 16);
    };
    const float specials[] = {0.0f, -0.0f, 1.0f, -1.0f, 1.5f, -1.5f, 0.99999994f, -0.99999994f,
                              3.0e38f, -3.0e38f, 1.0e-40f, -1.0e-40f, 0.5f, -0.25f, 1.0f / 32768.0f,
                              0.99998474f, 0.9999924f, -0.9999924f, std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    // 37 is odd, so work done in pairs or larger even groups leaves a tail, and an offset of 3
    // makes packing start in the middle of the channels.
    constexpr uint32_t frames = 37, offset = 3;
    for (uint16_t channels : {1, 2, 3, 8})
    {
        std::vector<std::vector<float>> data (channels, std::vector<float> (frames + offset));
        uint32_t n = 0;
        for (auto& ch : data)
            for (auto& x : ch)
            {
                const uint32_t k = n++;
                x = k % 3 == 0 ? specials[k % std::size (specials)]
                               : static_cast<float> (static_cast<int32_t> (k * 2654435761u)) / 2147483648.0f;
            }
        // These have to be computed before the in-place conversion, which overwrites the floats
        // they come from.
        std::vector<std::vector<int32_t>> expected (channels);
        for (uint16_t c = 0; c < channels; ++c)
            for (float x : data[c])
                expected[c].push_back (plainWord (x));

        std::vector<std::vector<int32_t>> conv (channels, std::vector<int32_t> (frames + offset));
        std::vector<int32_t*> convCh;
        std::vector<const float*> srcCh;
        for (uint16_t c = 0; c < channels; ++c)
        {
            convCh.push_back (conv[c].data());
            srcCh.push_back (data[c].data());
        }
        // This call must run before the in-place one because both read the same source floats.
        kelpie::floatToIntChannels (srcCh.data(), convCh.data(), frames + offset, channels, 0, 0);
        std::vector<float*> inPlace;
        for (auto& ch : data)
            inPlace.push_back (ch.data());
        // From here on the storage behind srcCh holds integer words under a float type, and the
        // packing calls below read those words.
        kelpie::floatToIntWordsInPlace (inPlace.data(), frames + offset, channels);
        for (uint16_t c = 0; c < channels; ++c)
            for (uint32_t i = 0; i < frames + offset; ++i)
            {
                int32_t w;
                std::memcpy (&w, &data[c][i], 4);
                ASSERT_EQ (w, expected[c][i]) << "channel " << c << " frame " << i;
                ASSERT_EQ (convCh[c][i], expected[c][i]);
            }

        for (bool big : {false, true})
        {
            // One byte more than the frames need. Its 0xAA has to survive, which shows that
            // nothing was written past the end.
            std::vector<uint8_t> packed (frames * channels * 2 + 1, 0xAA);
            if (big)
                kelpie::intToPackedBigEndian (srcCh.data(), packed.data(), frames, channels, 16, offset);
            else
                kelpie::intToPackedLittleEndian (srcCh.data(), packed.data(), frames, channels, 16, offset);
            for (uint32_t i = 0; i < frames; ++i)
                for (uint16_t c = 0; c < channels; ++c)
                {
                    // Packing starts at the offset in the channels but at 0 in the output, so
                    // output frame i is channel frame i + 3.
                    const uint16_t h = plainHalf (expected[c][i + offset]);
                    const uint8_t* b = &packed[(i * channels + c) * 2];
                    const uint16_t got = big ? static_cast<uint16_t> (b[0] << 8 | b[1]) : static_cast<uint16_t> (b[1] << 8 | b[0]);
                    ASSERT_EQ (got, h) << "channel " << c << " frame " << i << (big ? " big" : " little");
                }
            EXPECT_EQ (packed.back(), 0xAA) << "wrote past the frames";
        }
        // A missing channel packs as silence beside the others.
        std::vector<const float*> gap = srcCh;
        // The other channels must keep their own slots in each frame; only slot 0 turns to zeros.
        gap[0] = nullptr;
        std::vector<uint8_t> packed (frames * channels * 2);
        kelpie::intToPackedLittleEndian (gap.data(), packed.data(), frames, channels, 16, offset);
        for (uint32_t i = 0; i < frames; ++i)
            for (uint16_t c = 0; c < channels; ++c)
            {
                const uint8_t* b = &packed[(i * channels + c) * 2];
                ASSERT_EQ (static_cast<uint16_t> (b[1] << 8 | b[0]), c == 0 ? 0 : plainHalf (expected[c][i + offset]));
            }
    }
}

// Unpacking straight to floats gives what unpacking to words and converting them gives, for every
// width, both byte orders, the wide 16-bit mono and stereo paths and their scalar tails, and beside a
// missing channel.
TEST (CPcmUtil, UnpackingToFloatsEqualsWordsThenConversion)
{
    constexpr uint32_t frames = 37, offset = 3;
    for (uint16_t bits : {8, 16, 24, 32})
        for (uint16_t channels : {1, 2, 3})
            for (bool big : {false, true})
                for (bool gap : {false, true})
                {
                    SCOPED_TRACE (std::to_string (bits) + " bits, " + std::to_string (channels) + " channels"
                                  + (big ? ", big" : ", little") + (gap ? ", channel 0 missing" : ""));
                    std::vector<uint8_t> packed (frames * channels * bits / 8);
                    for (size_t i = 0; i < packed.size(); ++i)
                        packed[i] = static_cast<uint8_t> ((i * 2654435761u) >> 11);
                    // Full scale at both ends of the range.
                    std::fill_n (packed.begin(), bits / 8, uint8_t {0x80});
                    std::fill_n (packed.end() - bits / 8, bits / 8, uint8_t {0x7F});
                    // Filled with 7 so that any place a call should leave alone can be told from
                    // one it wrote, such as the three frames before the offset.
                    std::vector<std::vector<int32_t>> words (channels, std::vector<int32_t> (frames + offset, 7));
                    std::vector<std::vector<float>> floats (channels, std::vector<float> (frames + offset, 7.0f));
                    std::vector<int32_t*> wp;
                    std::vector<float*> fp;
                    for (uint16_t c = 0; c < channels; ++c)
                    {
                        wp.push_back (words[c].data());
                        // Only the float side loses a channel. The words are always unpacked in
                        // full, so they still serve as the reference for the channels that remain.
                        fp.push_back (gap && c == 0 ? nullptr : floats[c].data());
                    }
                    if (big)
                    {
                        kelpie::packedBigEndianToInt (packed.data(), wp.data(), frames, channels, bits, offset);
                        // The frame count is returned in full even when a channel is missing.
                        EXPECT_EQ (kelpie::packedBigEndianToFloat (packed.data(), fp.data(), frames, channels, bits, offset), frames);
                    }
                    else
                    {
                        kelpie::packedLittleEndianToInt (packed.data(), wp.data(), frames, channels, bits, offset);
                        EXPECT_EQ (kelpie::packedLittleEndianToFloat (packed.data(), fp.data(), frames, channels, bits, offset), frames);
                    }
                    for (uint16_t c = 0; c < channels; ++c)
                        for (uint32_t i = 0; i < frames + offset; ++i)
                        {
                            // 7 marks what must be untouched: the missing channel and the frames
                            // before the offset. Everything else is the word divided by 2^31,
                            // rounded to float once; 0x40000000 gives 0.5.
                            const float want = gap && c == 0 ? 7.0f
                                               : i < offset  ? 7.0f
                                                             : static_cast<float> (words[c][i] / 2147483648.0);
                            ASSERT_EQ (floats[c][i], want) << "channel " << c << " frame " << i;
                        }
                }
}

TEST (CMarker, MillisecondKeysOrderAndSplit)
{
    CMarker m;
    EXPECT_EQ (m.add (2.0), 1);
    EXPECT_EQ (m.add (1.0), 1);
    // Keys are rounded to whole milliseconds. 1.0004 s falls on 1000, which is taken, so nothing
    // is added; 1.0006 s rounds to 1001 and is new.
    EXPECT_EQ (m.add (1.0004), 0);
    EXPECT_EQ (m.add (1.0006), 1);
    EXPECT_EQ (m.add (5.0), 1);
    ASSERT_EQ (m.getCount(), 4);
    // Markers are sorted by time whatever the order of adding, and the position comes back as it
    // was given, not as the rounded key.
    EXPECT_DOUBLE_EQ (m.getPosition (1), 1.0006);
    // -1 means that no marker lies that early; a marker exactly at the time asked for, as in the
    // next check, does count.
    EXPECT_EQ (m.findIndexAtOrBefore (0.5), -1);
    EXPECT_EQ (m.findIndexAtOrBefore (2.0), 2);
    EXPECT_EQ (m.getPosition (-1), 0.0);
    // The stored position lies half a millisecond above the marker's key of 1000 ms.
    EXPECT_DOUBLE_EQ (m.getStoredPosition (0), 1.0005);
    CMarker first, second;
    // A marker exactly on the split goes to the second part, whose times restart there: 2.0
    // becomes 0.0 and 5.0 becomes 3.0. The first part keeps 1.0 and 1.0006.
    m.splitAt (first, second, 2.0);
    EXPECT_EQ (first.getCount(), 2);
    ASSERT_EQ (second.getCount(), 2);
    EXPECT_DOUBLE_EQ (second.getPosition (0), 0.0);
    EXPECT_DOUBLE_EQ (second.getPosition (1), 3.0);
}

TEST (CAudioMetaData, DateAndTimeParts)
{
    CAudioMetaData md;
    // An index with no field gives a null pointer, so a computed index needs a check before use.
    EXPECT_EQ (md.getField (8), nullptr);
    md.getField (CAudioMetaData::date)->setNarrow ("2009-07-15", -1, false);
    EXPECT_EQ (md.getYear(), 2009);
    EXPECT_EQ (md.getMonth(), 7);
    EXPECT_EQ (md.getDay(), 15);
    // Year 0000 counts as not set, although the text has the form of a date. Here the date comes
    // in as wide text, above as narrow; both feed the same parts.
    md.getField (CAudioMetaData::date)->setWide (L"0000-01-01", -1, false);
    EXPECT_FALSE (md.isYearSet());
    md.getField (CAudioMetaData::time)->setNarrow ("00:00:00", -1, false);
    EXPECT_EQ (md.getHour(), 0);
    EXPECT_EQ (md.getSecond(), 0);
    // Blank parts give -1, because 0 is a real hour and midnight must stay distinct from a missing
    // time.
    md.getField (CAudioMetaData::time)->setNarrow ("  :  :  ", -1, false);
    EXPECT_EQ (md.getHour(), -1);
    EXPECT_EQ (md.getMinute(), -1);
}
