// Broadcast WAVE: the bext chunk image, the writer's layout and coding history, the reader's texts, and
// ffprobe's view of the files we write.
#include "externals/Kelpie/library/CBextChunk.h"
#include "externals/Kelpie/library/CBwfFileRead.h"
#include "externals/Kelpie/library/CBwfFileWrite.h"
#include "externals/Kelpie/library/CMultiString.h"
#include "externals/Kelpie/library/CWavFileRead.h"
#include "externals/Kelpie/library/CWavFileWrite.h"
#include "externals/Kelpie/library/util/BinaryUtil.h"
#include "tests/externals/Kelpie/library/KelpieTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>

using namespace kelpie::test;

namespace
{
// Checks Broadcast WAVE support from three sides: the bext chunk image in memory, the bytes the
// writer puts on disk, and what our reader, ffprobe and sndfile-info make of such files. Most file
// tests go through writeBwf, which sets the texts, creates the file, writes a ramp and closes it
// before handing back the path. Others drive the writer directly or build the bytes by hand where
// the writer would not produce the case. Expected coding histories are composed from this string,
// which the writer is expected to name when a test sets no software of its own.
const std::string defaultSoftware = "MARLOW Clearwave ver.1.5.2 (Velvet Edition)";

// Reads a fixed-width text that ends at its first zero or, when completely filled, at the width. A
// plain C string read would run on into the next field in the second case.
std::string fixedField (const uint8_t* p, size_t width)
{
    size_t n = 0;
    while (n < width && p[n] != 0)
        ++n;
    return std::string (reinterpret_cast<const char*> (p), n);
}

void setText (CAudioMetaData& m, unsigned index, const std::string& text)
{
    // The field pointer is used unchecked, so the index must be one the metadata object has a
    // field for.
    m.getField (index)->setNarrow (text.c_str(), -1, false);
}

// A small BWF written by our writer: 16-bit stereo at 44.1 kHz, frames of a ramp.
std::filesystem::path writeBwf (const std::string& name, uint16_t channels, uint32_t frames,
                                const std::string& title, const std::string& artist)
{
    const auto path = plektra::test::freshDir ("bwf") / name;
    CBwfFileWrite w;
    w.setSampleRate (44100);
    w.setBitsPerSample (16);
    w.setNumChannels (channels);
    // The texts go in before create, because the bext chunk that carries them stands ahead of the
    // sound in the file.
    setText (w.getMetaData(), CAudioMetaData::title, title);
    setText (w.getMetaData(), CAudioMetaData::artist, artist);
    setText (w.getMetaData(), CAudioMetaData::date, "2026-12-17");
    setText (w.getMetaData(), CAudioMetaData::time, "18:42:07");
    // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile in a
    // function that returns a path.
    EXPECT_EQ (w.create (path.wstring().c_str()), 0);
    std::vector<std::vector<int32_t>> planar (channels, std::vector<int32_t> (frames));
    std::vector<int32_t*> ptrs;
    for (uint16_t c = 0; c < channels; ++c)
    {
        for (uint32_t i = 0; i < frames; ++i)
            planar[c][i] = static_cast<int32_t> ((i * 37 + c * 1000) % 30000) * 65536;
        // These pointers stay valid because planar is not resized after its construction.
        ptrs.push_back (planar[c].data());
    }
    if (frames > 0)
    {
        EXPECT_EQ (w.writeInt (ptrs.data(), frames), frames);
    }
    EXPECT_EQ (w.close(), 0);
    return path;
}
} // namespace

// The cases cover the two named channel modes, stereo and monoral, the numbered form for six
// channels, and an empty software name, which still leaves "T=,".
TEST (CBextChunk, CodingHistoryLines)
{
    struct Case
    {
        uint32_t rate;
        uint16_t bits;
        uint16_t channels;
        const char* software;
        std::string expected;
    } cases[] = {
        {44100, 16, 2, defaultSoftware.c_str(), "A=PCM,F=44100,W=16,M=stereo,T=" + defaultSoftware + ",\r\n"},
        {48000, 24, 1, "rec", "A=PCM,F=48000,W=24,M=monoral,T=rec,\r\n"},
        {96000, 32, 6, "rec", "A=PCM,F=96000,W=32,M=6ch,T=rec,\r\n"},
        {44100, 16, 2, "", "A=PCM,F=44100,W=16,M=stereo,T=,\r\n"},
        // A byte outside printable ASCII drops the T= part only.
        {44100, 16, 2, "Caf\xC3\xA9", "A=PCM,F=44100,W=16,M=stereo,\r\n"},
    };
    for (const auto& c : cases)
    {
        // A new chunk for each case, so that a shorter line cannot pass or fail on what a longer
        // one left behind.
        CBextChunk b;
        b.setCodingHistory (c.rate, c.bits, c.channels, c.software);
        // CR LF counts as text; the getter trims blanks only.
        EXPECT_EQ (std::string (b.getChunkImage().codingHistory, c.expected.size()), c.expected) << c.expected;
        // The byte after the line must be zero, which shows that nothing follows the CR LF.
        EXPECT_EQ (b.getChunkImage().codingHistory[c.expected.size()], 0);
    }
}

TEST (CBextChunk, TextSettersAndGetters)
{
    CBextChunk b;
    // The id is four bytes without a terminator, so the length has to be given.
    EXPECT_EQ (std::string (b.getChunkImage().id, 4), "bext");
    // 602 bytes of fixed fields plus 256 bytes of coding history.
    EXPECT_EQ (b.getChunkImage().size, 858u);

    // A date of ten characters and a time of eight fill their fields exactly, without terminators.
    EXPECT_EQ (b.setOriginationDate ("2026-12-17"), 10u);
    EXPECT_EQ (b.setOriginationTime ("18:42:07"), 8u);
    EXPECT_EQ (std::string (b.getChunkImage().originationDate, 10), "2026-12-17");
    EXPECT_EQ (std::string (b.getChunkImage().originationTime, 8), "18:42:07");
    char buf[129];
    // The getter must stop at the field's width: the time follows directly, and an unbounded read
    // would give "2026-12-1718:42:07".
    EXPECT_EQ (b.getOriginationDate (buf, sizeof buf), 10u);
    EXPECT_STREQ (buf, "2026-12-17");

    // Trailing blanks are not stored; a longer text is cut at the width.
    EXPECT_EQ (b.setOriginator ("Band   "), 4u);
    EXPECT_EQ (b.getChunkImage().originator[4], 0);
    EXPECT_EQ (b.setOriginator (std::string (40, 'x').c_str()), 32u);

    // A non-printable text is refused and the field keeps what it held.
    EXPECT_EQ (b.setDescription ("Take one"), 8u);
    EXPECT_EQ (b.setDescription ("Take\ttwo"), 0u);
    EXPECT_EQ (b.getDescription (buf, sizeof buf), 8u);
    EXPECT_STREQ (buf, "Take one");

    // 256 printable bytes without a zero come out cut to the buffer.
    EXPECT_EQ (b.setDescription (std::string (256, 'd').c_str()), 256u);
    EXPECT_EQ (b.getDescription (buf, sizeof buf), 128u);
    EXPECT_EQ (std::string (buf), std::string (128, 'd'));

    // A reset empties the texts but leaves a usable chunk, whose size field still states the full
    // body.
    b.reset();
    EXPECT_EQ (b.getDescription (buf, sizeof buf), 0u);
    EXPECT_EQ (b.getChunkImage().size, 858u);
}

TEST (CBwfFileWrite, LayoutOfAFileWithoutFrames)
{
    const auto path = writeBwf ("empty.wav", 2, 0, "Title", "Artist");
    const auto bytes = readBytes (path);
    // 12 bytes of RIFF header, 8 + 858 of bext, 8 + 16 of fmt and 8 of data header make 910. The
    // RIFF size leaves out its own first 8 bytes, hence 902.
    ASSERT_EQ (bytes.size(), 910u);
    EXPECT_EQ (std::string (bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ (kelpie::unpackUIntLE (bytes.data() + 4, 4), 902u);
    EXPECT_EQ (std::string (bytes.begin() + 12, bytes.begin() + 16), "bext");
    EXPECT_EQ (kelpie::unpackUIntLE (bytes.data() + 16, 4), 858u);
    // The bext body starts at 20, after the RIFF header and the chunk's own 8 bytes. Within it the
    // description is at 0, the originator at 256, the date at 320, the time at 330 and the coding
    // history at 602.
    EXPECT_EQ (fixedField (bytes.data() + 20, 256), "Title");
    EXPECT_EQ (fixedField (bytes.data() + 20 + 256, 32), "Artist");
    EXPECT_EQ (std::string (bytes.begin() + 20 + 320, bytes.begin() + 20 + 330), "2026-12-17");
    EXPECT_EQ (std::string (bytes.begin() + 20 + 330, bytes.begin() + 20 + 338), "18:42:07");
    EXPECT_EQ (fixedField (bytes.data() + 20 + 602, 256), "A=PCM,F=44100,W=16,M=stereo,T=" + defaultSoftware + ",\r\n");
    EXPECT_EQ (std::string (bytes.begin() + 878, bytes.begin() + 882), "fmt ");
    EXPECT_EQ (std::string (bytes.begin() + 902, bytes.begin() + 906), "data");
    EXPECT_EQ (kelpie::unpackUIntLE (bytes.data() + 906, 4), 0u);
}

TEST (CBwfFileWrite, LongTitleAndNonPrintableArtist)
{
    const std::string title (128, 't');
    // The artist holds bytes outside printable ASCII. The field stays empty, yet creating the file
    // must still succeed.
    const auto path = writeBwf ("long.wav", 1, 10, title, "Bj\xC3\xB6rk");
    const auto bytes = readBytes (path);
    // Stops the test before the fixed offsets below, which reach up to 622 + 256 = 878, could read
    // past a short file.
    ASSERT_GE (bytes.size(), 910u);
    EXPECT_EQ (fixedField (bytes.data() + 20, 256), title);
    EXPECT_EQ (fixedField (bytes.data() + 276, 32), ""); // left zero
    EXPECT_EQ (fixedField (bytes.data() + 622, 256), "A=PCM,F=44100,W=16,M=monoral,T=" + defaultSoftware + ",\r\n");
}

TEST (CBwfFileRead, ReadsBackTextsMarkersAndSamples)
{
    const auto path = plektra::test::freshDir ("bwf") / "round.wav";
    {
        // The writer lives in its own scope, so it is closed and destroyed before the file is
        // inspected and read. Rate, bits and channels are left at their defaults, which the coding
        // history below shows to be 44100, 16 and stereo.
        CBwfFileWrite w;
        setText (w.getMetaData(), CAudioMetaData::title, "Solo take   ");
        setText (w.getMetaData(), CAudioMetaData::artist, "Quartet");
        setText (w.getMetaData(), CAudioMetaData::date, "2025-03-04");
        setText (w.getMetaData(), CAudioMetaData::time, "05:06:07");
        setText (w.getMetaData(), CAudioMetaData::genre, "Jazz"); // no place for it in bext
        w.getMarker().addMilliseconds (0.5);
        ASSERT_EQ (w.create (path.wstring().c_str()), 0);
        std::vector<int32_t> l (44100), r (44100);
        for (size_t i = 0; i < l.size(); ++i)
        {
            l[i] = static_cast<int32_t> (i % 1000) * 65536;
            // The right channel is the negated left, so swapped or duplicated channels would show.
            r[i] = -l[i];
        }
        int32_t* p[] = {l.data(), r.data()};
        ASSERT_EQ (w.writeInt (p, 44100), 44100u);
        ASSERT_EQ (w.close(), 0);
    }
    // Ids are four characters joined by a blank, so "fmt " brings the double space. The markers
    // land in a cue chunk behind the sound, and the genre gets no chunk of its own.
    EXPECT_EQ (pythonInspect (path)["chunks"], "bext fmt  data cue ");

    CBwfFileRead r;
    ASSERT_EQ (r.open (path.wstring().c_str()), 0);
    EXPECT_STREQ (r.getFormatName(), "BWF");
    auto& m = r.getMetaData();
    EXPECT_STREQ (m.getField (CAudioMetaData::title)->getNarrow(), "Solo take");
    EXPECT_STREQ (m.getField (CAudioMetaData::artist)->getNarrow(), "Quartet");
    EXPECT_STREQ (m.getField (CAudioMetaData::date)->getNarrow(), "2025-03-04");
    EXPECT_STREQ (m.getField (CAudioMetaData::time)->getNarrow(), "05:06:07");
    EXPECT_STREQ (m.getField (CAudioMetaData::genre)->getNarrow(), "");
    // The software field receives the whole coding history line including its CR LF, not just the
    // name after T=.
    EXPECT_EQ (std::string (m.getField (CAudioMetaData::software)->getNarrow()),
               "A=PCM,F=44100,W=16,M=stereo,T=" + defaultSoftware + ",\r\n");
    ASSERT_EQ (r.getMarker().getCount(), 1);
    EXPECT_NEAR (r.getMarker().getStoredPosition (0), 0.5, 1e-3);
    EXPECT_EQ (r.getLengthFrames(), 44100);
    std::vector<int32_t> l (100), rr (100);
    int32_t* p[] = {l.data(), rr.data()};
    ASSERT_EQ (r.readInt (p, 100, 0), 100u);
    // Samples survive 16-bit storage exactly because their lower 16 bits were zero.
    EXPECT_EQ (l[99], 99 * 65536);
    EXPECT_EQ (rr[99], -99 * 65536);
}

TEST (CBwfFileRead, ShortBextChunkTakesNothingOfTheNextChunk)
{
    // bext of 602 bytes (no coding history), then a LIST chunk, fmt and data: the coding history must
    // stay empty instead of holding the bytes behind the chunk.
    std::vector<uint8_t> v;
    putId (v, "RIFF");
    // The RIFF size is a placeholder until the total length is known; it is filled in after the
    // last chunk.
    putLE (v, 0, 4);
    putId (v, "WAVE");
    putId (v, "bext");
    putLE (v, 602, 4);
    const size_t body = v.size();
    v.resize (body + 602, 0);
    std::memcpy (v.data() + body, "Short", 5);
    putId (v, "JUNK");
    putLE (v, 300, 4);
    // 300 bytes of 'J' are more than the 256 of a coding history, so a reader that copied the full
    // 858 bytes would show them.
    v.resize (v.size() + 300, 'J');
    putId (v, "fmt ");
    putLE (v, 16, 4);
    putLE (v, 1, 2);
    putLE (v, 1, 2);
    putLE (v, 44100, 4);
    // 44100 frames of 2 bytes each. With one channel of 16 bits, the 8 data bytes below are 4
    // frames.
    putLE (v, 88200, 4);
    putLE (v, 2, 2);
    putLE (v, 16, 2);
    putId (v, "data");
    putLE (v, 8, 4);
    putLE (v, 0x0102030405060708ull, 8);
    kelpie::packUIntLE (v.data() + 4, v.size() - 8, 4);
    const auto path = plektra::test::freshDir ("bwf") / "short.wav";
    writeBytes (path, v);

    CBwfFileRead r;
    ASSERT_EQ (r.open (path.wstring().c_str()), 0);
    EXPECT_STREQ (r.getMetaData().getField (CAudioMetaData::title)->getNarrow(), "Short");
    EXPECT_STREQ (r.getMetaData().getField (CAudioMetaData::software)->getNarrow(), "");
    EXPECT_EQ (r.getBextChunk().getChunkImage().codingHistory[0], 0);
    EXPECT_EQ (r.getLengthFrames(), 4);
}

TEST (CBwfFileRead, RefusesPlainWavAndTakesFileTimeForAnEmptyDate)
{
    const auto dir = plektra::test::freshDir ("bwf");
    const auto plain = dir / "plain.wav";
    {
        CWavFileWrite w;
        setText (w.getMetaData(), CAudioMetaData::title, "Plain");
        ASSERT_EQ (w.create (plain.wstring().c_str()), 0);
        int32_t s[4] = {};
        int32_t* p[] = {s, s};
        w.writeInt (p, 4);
        ASSERT_EQ (w.close(), 0);
    }
    CBwfFileRead bwf;
    // A WAV without a bext chunk is refused with code 4, and the object can be opened on another
    // file afterwards, as happens below.
    EXPECT_EQ (bwf.open (plain.wstring().c_str()), 4);
    EXPECT_FALSE (bwf.isOpen());
    CWavFileRead wav;
    ASSERT_EQ (wav.open (plain.wstring().c_str()), 0);
    EXPECT_STREQ (wav.getMetaData().getField (CAudioMetaData::title)->getNarrow(), "Plain");

    const auto undated = dir / "undated.wav";
    {
        CBwfFileWrite w;
        ASSERT_EQ (w.create (undated.wstring().c_str()), 0);
        int32_t s[4] = {};
        int32_t* p[] = {s, s};
        w.writeInt (p, 4);
        ASSERT_EQ (w.close(), 0);
    }
    ASSERT_EQ (bwf.open (undated.wstring().c_str()), 0);
    // Ten and eight characters plus a terminator each.
    char date[11], time[9];
    CBwfFileRead probe;
    ASSERT_EQ (probe.getFileTime (date, time), 0); // not open: blank
    CWavFileRead timeSource;
    // The plain WAV reader opens the same file to supply the expected date, since the file's time
    // is not known beforehand.
    ASSERT_EQ (timeSource.open (undated.wstring().c_str()), 0);
    ASSERT_EQ (timeSource.getFileTime (date, time), 1);
    EXPECT_STREQ (bwf.getMetaData().getField (CAudioMetaData::date)->getNarrow(), date);
    EXPECT_TRUE (bwf.getMetaData().isYearSet());
}

TEST (CBwfFileWrite, FfprobeSeesTheBextFields)
{
    const auto path = writeBwf ("probe.wav", 2, 4410, "Rhythm part", "The Band");
    auto probe = ffprobe (path);
    EXPECT_EQ (probe["codec_name"], "pcm_s16le");
    EXPECT_EQ (probe["channels"], "2");
    EXPECT_EQ (probe["sample_rate"], "44100");
    // Counted in frames: 4410 are a tenth of a second.
    EXPECT_EQ (probe["duration_ts"], "4410");
    // ffprobe names the bext fields by its own metadata keys.
    EXPECT_EQ (probe["tag:comment"], "Rhythm part");
    EXPECT_EQ (probe["tag:encoded_by"], "The Band");
    EXPECT_EQ (probe["tag:date"], "2026-12-17");
    EXPECT_EQ (probe["tag:creation_time"], "18:42:07");
    EXPECT_EQ (probe["tag:time_reference"], "0");
    // The search stops before the CR LF, so the way ffprobe prints the line end does not matter.
    EXPECT_NE (probe["tag:coding_history"].find ("A=PCM,F=44100,W=16,M=stereo,T=" + defaultSoftware + ","),
               std::string::npos);
}

TEST (CBwfFileWrite, SndfileInfoSeesTheBextFields)
{
    const auto path = writeBwf ("sndfile.wav", 1, 441, "Lead line", "Trio");
    std::string out;
    ASSERT_EQ (plektra::test::runProgram ({"sndfile-info", "--broadcast", path.string()}, &out), 0)
        << "sndfile-info missing";
    std::map<std::string, std::string> fields;
    std::istringstream lines (out);
    // Lines look like "Description      : Lead line". They are split at the first " : ", the
    // padding is trimmed off the key, and lines without that separator are skipped.
    for (std::string line; std::getline (lines, line);)
        if (const auto colon = line.find (" : "); colon != std::string::npos)
        {
            std::string key = line.substr (0, colon);
            while (! key.empty() && key.back() == ' ')
                key.pop_back();
            fields[key] = line.substr (colon + 3);
        }
    EXPECT_EQ (fields["Description"], "Lead line");
    EXPECT_EQ (fields["Originator"], "Trio");
    EXPECT_EQ (fields["Origination date"], "2026-12-17");
    EXPECT_EQ (fields["Origination time"], "18:42:07");
    EXPECT_EQ (fields["BWF version"], "0");
    // rfind from position 0 can match only at the start, so this is a prefix test that ignores the
    // line's end.
    EXPECT_EQ (fields["Coding history"].rfind ("A=PCM,F=44100,W=16,M=monoral,T=" + defaultSoftware + ",", 0), 0u);
}
