// Header layouts as written, LIST-INFO and ID3v2.3 tags read back by ffprobe and by our readers, and
// the cue markers of WAV files.
#include "externals/Kelpie/library/CAiffFileRead.h"
#include "externals/Kelpie/library/CAiffFileWrite.h"
#include "externals/Kelpie/library/CID3v2_3Create.h"
#include "externals/Kelpie/library/CListInfoChunkCreate.h"
#include "externals/Kelpie/library/CMultiString.h"
#include "externals/Kelpie/library/CWavFileRead.h"
#include "externals/Kelpie/library/CWavFileWrite.h"
#include "tests/externals/Kelpie/library/KelpieTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace kelpie::test;

namespace
{
// Little-endian read for RIFF fields. The top byte is cast before its shift because a byte of 0x80
// or more, promoted to signed int, would not fit after moving up 24 bits. There is no bounds
// check, so at + 3 must lie inside the vector.
uint32_t le32 (const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t> (b[at + 3]) << 24;
}

// Big-endian counterpart for AIFF fields, with the same precondition that four bytes exist from at
// onwards.
uint32_t be32 (const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint32_t> (b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

// Feeds zero samples through two channel pointers, so the writer must not be set to more than two
// channels. The ASSERT needs a void function, and its failure leaves this helper but not the
// calling test.
void writeSilence (CAudioFileWriteBase& w, uint32_t frames)
{
    std::vector<int32_t> l (frames), r (frames);
    int32_t* ptrs[2] = {l.data(), r.data()};
    ASSERT_EQ (w.writeInt (ptrs, frames), frames);
}

std::string fieldText (CAudioPlayerInput& in, unsigned field)
{
    return in.getMetaData().getField (field)->getNarrow();
}
} // namespace

TEST (CWavFileWrite, HeaderIsPlaceholderWhileRecordingAndExactAtClose)
{
    const auto path = plektra::test::freshDir ("wavlayout") / "r.wav";
    CWavFileWrite w;
    // The software field holds text by default and would add a LIST chunk at close. Clearing it
    // makes the exact file size below possible.
    w.getMetaData().getField (CAudioMetaData::software)->clear();
    ASSERT_EQ (w.create (path.wstring().c_str()), 0);
    writeSilence (w, 300); // 1200 bytes: one buffer went to disk
    // The file is read while the writer still has it open, so these bytes show what a recording
    // looks like before close fills in the sizes.
    auto during = readBytes (path);
    ASSERT_GE (during.size(), 44u);
    // While recording, the RIFF size holds a near-maximum placeholder and the data size at offset
    // 40 stays 0. Both must turn into real values at close.
    EXPECT_EQ (le32 (during, 4), 0xFFFFFFF8u);
    EXPECT_EQ (le32 (during, 40), 0u);
    ASSERT_EQ (w.close(), 0);
    auto bytes = readBytes (path);
    ASSERT_EQ (bytes.size(), 44u + 4 * 300);
    EXPECT_EQ (std::string (bytes.begin(), bytes.begin() + 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 + 1200 - 8 = 1236.
    EXPECT_EQ (le32 (bytes, 4), 36u + 4 * 300);
    EXPECT_EQ (le32 (bytes, 16), 16u);
    EXPECT_EQ (le32 (bytes, 24), 44100u);
    // Bytes per second: 44100 frames x 2 channels x 2 bytes. This also pins the writer's defaults,
    // since the test sets no format.
    EXPECT_EQ (le32 (bytes, 28), 176400u);
    EXPECT_EQ (le32 (bytes, 40), 1200u);
}

TEST (CAiffFileWrite, EmptyRecordingWithoutTagsIs54Bytes)
{
    const auto path = plektra::test::freshDir ("aifflayout") / "e.aiff";
    CAiffFileWrite w;
    w.getMetaData().getField (CAudioMetaData::software)->clear();
    ASSERT_EQ (w.create (path.wstring().c_str()), 0);
    ASSERT_EQ (w.close(), 0);
    auto bytes = readBytes (path);
    // 12 bytes of FORM header, 26 of COMM and 16 of SSND. A default software tag would add an ID3
    // chunk, which is why the field is cleared above.
    ASSERT_EQ (bytes.size(), 54u);
    EXPECT_EQ (be32 (bytes, 4), 46u);
    EXPECT_EQ (be32 (bytes, 22), 0u);
    // With no samples the SSND size is still 8, because it counts the chunk's own offset and block
    // size fields.
    EXPECT_EQ (be32 (bytes, 42), 8u);
    // 80-bit extended number: the exponent 0x400E is 16383 + 15, and the mantissa starts with
    // 0xAC44, which is 44100 with its top bit already set.
    const uint8_t rate[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ (std::memcmp (bytes.data() + 28, rate, 10), 0);
}

// Any rate a recording asks for is stored as its true extended number, so other programs read the file;
// sox is the judge. Our own reader still opens only the rates the player handles.
TEST (CAiffFileWrite, AnyRateIsStoredAsItsExtendedNumber)
{
    struct RateCase
    {
        uint32_t rate;
        uint8_t bytes[4];
        bool readable;
    };
    // The first two bytes are the exponent, the next two the top of the mantissa, shifted until
    // its highest bit is set. For 8000 the exponent is 16383 + 12 = 0x400B and the mantissa 8000 x
    // 8 = 64000 = 0xFA00. For 96000 it is 16383 + 16 = 0x400F and 96000 / 2 = 48000 = 0xBB80.
    const RateCase cases[] = {{8000, {0x40, 0x0B, 0xFA, 0x00}, false},   {11025, {0x40, 0x0C, 0xAC, 0x44}, false},
                              {22050, {0x40, 0x0D, 0xAC, 0x44}, false},  {32000, {0x40, 0x0D, 0xFA, 0x00}, false},
                              {44100, {0x40, 0x0E, 0xAC, 0x44}, true},   {96000, {0x40, 0x0F, 0xBB, 0x80}, true},
                              {352800, {0x40, 0x11, 0xAC, 0x44}, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        const auto path = plektra::test::freshDir ("aiffrate") / ("r" + std::to_string (c.rate) + ".aiff");
        CAiffFileWrite w;
        ASSERT_EQ (w.create (path.wstring().c_str()), 0);
        // The rate is set after create, so the test also proves that a late change still reaches
        // the header. The return value is compared with the request to show that the rate was
        // taken unchanged.
        EXPECT_EQ (w.setSampleRate (c.rate), c.rate);
        writeSilence (w, 10);
        ASSERT_EQ (w.close(), 0);
        const auto bytes = readBytes (path);
        ASSERT_GE (bytes.size(), 38u);
        EXPECT_EQ (std::memcmp (bytes.data() + 28, c.bytes, 4), 0);
        // These rates fit in the top 16 mantissa bits, so the remaining six bytes of the ten-byte
        // field must be zero.
        for (size_t i = 32; i < 38; ++i)
            EXPECT_EQ (bytes[i], 0) << "byte " << i;
        EXPECT_EQ (soxInfo (path, "-r"), std::to_string (c.rate));
        EXPECT_EQ (soxInfo (path, "-s"), "10");
        CAiffFileRead r;
        // A rate the reader refuses gives code 3 and must leave it closed.
        EXPECT_EQ (r.open (path.wstring().c_str()), c.readable ? 0 : 3);
        EXPECT_EQ (r.isOpen(), c.readable);
    }
}

// Each setter returns the bytes it added, or 0 for refused text. An item is an 8-byte header plus
// the text, its zero and padding to an even length: "ab" takes 3 bytes with its zero and is padded
// to 4, while "abc" already fills 4.
TEST (CListInfoChunkCreate, ItemsCarryTheirTerminatorAndSkipNonPrintableText)
{
    CListInfoChunkCreate info;
    EXPECT_EQ (info.getChunkSize(), 0u);
    EXPECT_EQ (info.setName ("abc"), 12u); // size 4: three letters and one zero
    EXPECT_EQ (info.setArtist ("ab"), 12u);  // size 4: two letters and two zeros
    // Bytes above ASCII and control characters such as the tab both cause a refusal. The total of
    // 36 checked below shows that refused items leave nothing behind.
    EXPECT_EQ (info.setGenre ("Caf\xc3\xa9"), 0u);
    EXPECT_EQ (info.setSoftware ("tab\there"), 0u);
    const std::vector<uint8_t> bytes (info.getData(), info.getData() + info.getChunkSize());
    // 12 bytes for LIST, size and INFO, then two items of 12 bytes. The LIST size at offset 4
    // leaves out the first 8 bytes and so reads 28.
    ASSERT_EQ (bytes.size(), 36u);
    EXPECT_EQ (le32 (bytes, 4), 28u);
    EXPECT_EQ (std::string (bytes.begin() + 12, bytes.begin() + 16), "INAM");
    EXPECT_EQ (le32 (bytes, 16), 4u);
    EXPECT_EQ (bytes[23], 0);
    EXPECT_EQ (le32 (bytes, 28), 4u);
    EXPECT_EQ (bytes[34], 0);
    EXPECT_EQ (bytes[35], 0);
}

TEST (CID3v2_3Create, TitleHelloGivesThe27ByteTagAndCafeUsesUtf16)
{
    CID3v2_3Create tag;
    EXPECT_EQ (tag.getTagSize(), 0u);
    // A 10-byte frame header plus 7 bytes of body: the encoding byte, five letters and one zero.
    // The 10-byte tag header is not part of the returned count, nor of the size 0x11 inside the
    // tag.
    EXPECT_EQ (tag.addTitle (L"Hello"), 17u);
    const uint8_t expected[] = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0x11, 'T', 'I', 'T', '2', 0, 0, 0, 7,
                                0,   0,   0,   'H', 'e', 'l', 'l', 'o', 0};
    ASSERT_EQ (tag.getTagSize(), sizeof expected);
    EXPECT_EQ (std::memcmp (tag.getData(), expected, sizeof expected), 0);

    CID3v2_3Create cafe;
    cafe.addTitle (L"Caf\u00e9");
    // The comparison starts after the tag header and the frame id. The frame size 13 is the
    // encoding byte 1, the FF FE byte order mark, four little-endian UTF-16 units and a two-byte
    // zero.
    const uint8_t body[] = {0, 0, 0, 13, 0, 0, 1, 0xFF, 0xFE, 'C', 0, 'a', 0, 'f', 0, 0xE9, 0, 0, 0};
    ASSERT_EQ (cafe.getTagSize(), 10u + 4 + sizeof body);
    EXPECT_EQ (std::memcmp (cafe.getData() + 14, body, sizeof body), 0);

    CID3v2_3Create dates;
    dates.addDate (L"2009");      // TYER only
    dates.addTime (L"11:4");      // too short: nothing
    dates.addDate (L"2009-07-1"); // 9 characters: TYER, no TDAT
    // Two TYER frames of 10 + 6 bytes, the 6 being the encoding byte, four digits and a zero. A
    // second addDate appends another frame and does not replace the first.
    EXPECT_EQ (dates.getTagSize(), 10u + 2 * (10 + 6));
}

TEST (CWavFileWrite, InfoTagsAndCueMarkersReachFfprobeAndOurReader)
{
    const auto path = plektra::test::freshDir ("wavtags") / "t.wav";
    {
        CWavFileWrite w;
        ASSERT_EQ (w.create (path.wstring().c_str()), 0);
        // Tags and markers are set after create, which works because their chunks follow the
        // samples in the file and are written by close.
        auto& md = w.getMetaData();
        md.getField (CAudioMetaData::title)->setNarrow ("Hello Title", -1, true);
        md.getField (CAudioMetaData::artist)->setWide (L"Ann Artist", -1, true);
        md.getField (CAudioMetaData::genre)->setNarrow ("Rock", -1, true);
        md.getField (CAudioMetaData::location)->setNarrow ("Berlin", -1, true);
        md.getField (CAudioMetaData::date)->setNarrow ("2009-07-15", -1, true);
        md.getField (CAudioMetaData::album)->setNarrow ("No INFO item for albums", -1, true);
        w.getMarker().add (1.0);
        w.getMarker().add (2.5);
        writeSilence (w, 3 * 44100);
        ASSERT_EQ (w.close(), 0);
    }
    auto probe = ffprobe (path);
    EXPECT_EQ (probe["tag:title"], "Hello Title");
    EXPECT_EQ (probe["tag:artist"], "Ann Artist");
    EXPECT_EQ (probe["tag:genre"], "Rock");
    EXPECT_EQ (probe["tag:date"], "2009-07-15");
    EXPECT_EQ (probe["tag:encoder"], "MARLOW Clearwave ver.1.5.2 (Velvet Edition)");
    EXPECT_EQ (probe.count ("tag:album"), 0u);

    // A marker at 1.000 s is stored half a millisecond late: 44100 x 1.0005 = 44122.05.
    auto bytes = readBytes (path);
    // The cue chunk follows the 44-byte header and the samples directly, as four bytes per frame
    // give an even length that needs no pad byte.
    const size_t cue = 44 + 4 * 3 * 44100;
    ASSERT_EQ (std::string (bytes.begin() + cue, bytes.begin() + cue + 4), "cue ");
    EXPECT_EQ (le32 (bytes, cue + 8), 2u);
    // The chunk header and the count take 12 bytes, and the sample offset is the last field of a
    // 24-byte cue point, at 20.
    EXPECT_EQ (le32 (bytes, cue + 12 + 20), 44122u);

    CWavFileRead r;
    ASSERT_EQ (r.open (path.wstring().c_str()), 0);
    EXPECT_EQ (fieldText (r, CAudioMetaData::title), "Hello Title");
    EXPECT_EQ (fieldText (r, CAudioMetaData::artist), "Ann Artist");
    EXPECT_EQ (fieldText (r, CAudioMetaData::genre), "Rock");
    EXPECT_EQ (fieldText (r, CAudioMetaData::location), "Berlin");
    EXPECT_EQ (fieldText (r, CAudioMetaData::date), "2009-07-15");
    EXPECT_EQ (fieldText (r, CAudioMetaData::software), "MARLOW Clearwave ver.1.5.2 (Velvet Edition)");
    EXPECT_EQ (fieldText (r, CAudioMetaData::album), "");
    ASSERT_EQ (r.getMarker().getCount(), 2);
    // Frame 44122 is about 1.0005 s, yet exactly 1.0 must come back, so the reader has to remove
    // the extra half millisecond.
    EXPECT_DOUBLE_EQ (r.getMarker().getPosition (0), 1.0);
    EXPECT_DOUBLE_EQ (r.getMarker().getPosition (1), 2.5);

    // A range keeps the markers inside it, shifted to its start; the range end itself is outside.
    r.setRange (44100, 110250);
    ASSERT_EQ (r.getMarker().getCount(), 1);
    EXPECT_DOUBLE_EQ (r.getMarker().getPosition (0), 0.0);
    EXPECT_EQ (r.getLengthFrames(), 110250 - 44100);
    // An end before the start is ignored and the range runs to the end of the file. Positions
    // count from the start of the file, not from the previous range.
    r.setRange (10, 5);
    EXPECT_EQ (r.getLengthFrames(), 3 * 44100 - 10);
    // A negative start is clamped to 0 and an end past the last frame to the file length.
    r.setRange (-3, 1 << 30);
    EXPECT_EQ (r.getLengthFrames(), 3 * 44100);
}

TEST (CWavFileWrite, OddSampleDataIsPaddedSoOtherProgramsFindMarkersAndTags)
{
    // 1001 frames of 24-bit mono: 3003 bytes of samples, then the pad byte, then "cue " and LIST.
    const uint32_t frames = 1001;
    const auto path = plektra::test::freshDir ("wavodd") / "odd.wav";
    {
        CWavFileWrite w;
        w.setBitsPerSample (24);
        w.setSampleRate (48000);
        w.setNumChannels (1);
        ASSERT_EQ (w.create (path.wstring().c_str()), 0);
        w.getMetaData().getField (CAudioMetaData::title)->setNarrow ("Odd One", -1, true);
        w.getMetaData().getField (CAudioMetaData::artist)->setNarrow ("Ann", -1, true);
        w.getMarker().add (0.0);
        w.getMarker().add (0.01);
        std::vector<int32_t> mono = gridWords (frames, 24, 5);
        int32_t* ptrs[1] = {mono.data()};
        ASSERT_EQ (w.writeInt (ptrs, frames), frames);
        ASSERT_EQ (w.close(), 0);
    }
    auto bytes = readBytes (path);
    EXPECT_EQ (le32 (bytes, 40), 3 * frames); // the data size counts the samples only
    EXPECT_EQ (bytes[44 + 3 * frames], 0);
    EXPECT_EQ (std::string (bytes.begin() + 45 + 3 * frames, bytes.begin() + 49 + 3 * frames), "cue ");
    // Unlike the data size, the RIFF size does include the pad byte.
    EXPECT_EQ (le32 (bytes, 4), bytes.size() - 8);

    auto probe = ffprobe (path);
    EXPECT_EQ (probe["tag:title"], "Odd One");
    EXPECT_EQ (probe["tag:artist"], "Ann");
    EXPECT_EQ (probe["duration_ts"], std::to_string (frames));
    auto py = pythonInspect (path);
    EXPECT_EQ (py["chunks"], "fmt  data cue  LIST");
    // The marker at 0.0 stays at frame 0: the half millisecond, 24 frames at 48000, is not added
    // to it.
    EXPECT_EQ (py["cue"], "0,504"); // 48000 x 0.0105 for the second
    EXPECT_EQ (py["info:INAM"], "Odd One");
    EXPECT_EQ (py["frames"], std::to_string (frames));
    EXPECT_EQ (soxInfo (path, "-s"), std::to_string (frames));

    CWavFileRead r;
    ASSERT_EQ (r.open (path.wstring().c_str()), 0);
    EXPECT_EQ (r.getLengthFrames(), frames);
    EXPECT_EQ (fieldText (r, CAudioMetaData::title), "Odd One");
    ASSERT_EQ (r.getMarker().getCount(), 2);
    EXPECT_DOUBLE_EQ (r.getMarker().getPosition (1), 0.01);
}

TEST (CAiffFileWrite, Id3TagReachesFfprobeAndOurReader)
{
    // 1001 frames of 24-bit mono give odd sample data: a pad byte follows it, so that the tag chunk
    // starts on an even offset where other programs look for it.
    for (const uint32_t frames : {1000u, 1001u})
    {
        SCOPED_TRACE (frames);
        const auto path = plektra::test::freshDir ("aifftags") / "t.aiff";
        {
            CAiffFileWrite w;
            ASSERT_EQ (w.create (path.wstring().c_str()), 0);
            w.setBitsPerSample (24);
            w.setNumChannels (1);
            auto& md = w.getMetaData();
            md.getField (CAudioMetaData::album)->setNarrow ("Album A", -1, true);
            md.getField (CAudioMetaData::title)->setWide (L"Caf\u00e9 \u65e5\u672c", -1, true);
            md.getField (CAudioMetaData::artist)->setNarrow ("Ann Artist", -1, true);
            // The genre goes in as an ID3 number reference, to test that reading turns it into a
            // name.
            md.getField (CAudioMetaData::genre)->setNarrow ("(17)", -1, true);
            md.getField (CAudioMetaData::date)->setNarrow ("2009-10-08", -1, true);
            md.getField (CAudioMetaData::time)->setNarrow ("11:45:30", -1, true);
            std::vector<int32_t> mono (frames);
            int32_t* ptrs[1] = {mono.data()};
            ASSERT_EQ (w.writeInt (ptrs, frames), frames);
            ASSERT_EQ (w.close(), 0);
        }
        auto bytes = readBytes (path);
        // For 1000 frames the tag starts at 54 + 3000 = 3054, for 1001 at 54 + 3003 + 1 = 3058.
        const size_t tagAt = 54 + 3 * frames + frames % 2;
        ASSERT_GT (bytes.size(), tagAt + 8);
        EXPECT_EQ (std::string (bytes.begin() + tagAt, bytes.begin() + tagAt + 4), "ID3 ");
        EXPECT_EQ (be32 (bytes, 4), bytes.size() - 8);
        EXPECT_EQ (be32 (bytes, 42), 3 * frames + 8); // the SSND size does not count the pad byte
        EXPECT_EQ (bytes.size() % 2, 0u);

        auto probe = ffprobe (path);
        EXPECT_EQ (probe["tag:title"], "Caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac");
        EXPECT_EQ (probe["tag:album"], "Album A");
        EXPECT_EQ (probe["tag:artist"], "Ann Artist");
        EXPECT_EQ (probe["tag:encoder"], "MARLOW Clearwave ver.1.5.2 (Velvet Edition)");
        // Only the presence of a genre is checked here; the exact name is checked through our own
        // reader below.
        EXPECT_NE (probe["tag:genre"], "");
        EXPECT_EQ (probe["duration_ts"], std::to_string (frames));
        auto py = pythonInspect (path);
        EXPECT_EQ (py["chunks"], "COMM SSND ID3 ");
        EXPECT_EQ (py["frames"], std::to_string (frames));
        EXPECT_EQ (soxInfo (path, "-s"), std::to_string (frames));

        CAiffFileRead r;
        ASSERT_EQ (r.open (path.wstring().c_str()), 0);
        // Compared as wide text, because the Japanese letters need it and fieldText returns the
        // narrow form.
        EXPECT_EQ (std::wstring (r.getMetaData().getField (CAudioMetaData::title)->getWide()),
                   L"Caf\u00e9 \u65e5\u672c");
        EXPECT_EQ (fieldText (r, CAudioMetaData::album), "Album A");
        EXPECT_EQ (fieldText (r, CAudioMetaData::artist), "Ann Artist");
        EXPECT_EQ (fieldText (r, CAudioMetaData::genre), "Rock"); // "(17)" resolved through the genre list
        EXPECT_EQ (fieldText (r, CAudioMetaData::date), "2009-10-08");
        EXPECT_EQ (fieldText (r, CAudioMetaData::time), "11:45:00"); // the tag keeps hours and minutes only
        EXPECT_EQ (fieldText (r, CAudioMetaData::software), "MARLOW Clearwave ver.1.5.2 (Velvet Edition)");
        EXPECT_EQ (r.getLengthFrames(), frames);
    }
}
