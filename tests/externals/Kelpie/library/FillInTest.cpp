// The tag fill-ins of the reader base: fields still empty take the ID3v2 tag, then the ID3v1 block;
// fields a reader already set are kept; a year from either passes the year test.
#include "externals/Kelpie/library/CAudioFileReadBase.h"
#include "externals/Kelpie/library/CMultiString.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A reader that opens any file and has no tags of its own, as the media readers are before their
// fill-ins run.
class OpenAnyFile : public CAudioFileReadBase
{
public:
    int open (const wchar_t* path) override { return CBinaryFile64::open (path) == -1 ? openCannotOpen : openOk; }
    void close() override { CBinaryFile64::close(); }
    const char* getFormatName() const override { return "ANY"; }
    int64_t getRangeStartFrames() const override { return 0; }
    int setRange (int64_t, int64_t) override { return 0; }
    uint32_t getSampleRate() const override { return 44100; }
    uint16_t getBitsPerSample() const override { return 16; }
    uint16_t getNumChannels() const override { return 2; }
    int64_t getLengthFrames() const override { return 0; }
    int64_t getPositionFrames() const override { return 0; }
    int64_t setPositionFrames (int64_t) override { return 0; }
};

std::string field (OpenAnyFile& r, unsigned i)
{
    return r.getMetaData().getField (i)->getNarrow();
}
} // namespace

TEST (CAudioFileReadBase, FillInsTakeID3v2ThenID3v1ForEmptyFieldsOnly)
{
    // ID3v2 with title and encoder only; ID3v1 with title, artist, album, year and genre 200.
    static const char* const script = R"(
import sys
from mutagen.id3 import ID3, TIT2, TSSE
p = sys.argv[1]
block = bytearray(128)
block[0:3] = b'TAG'
block[3:3 + 8] = b'v1 title'
block[33:33 + 9] = b'v1 artist'
block[63:63 + 8] = b'v1 album'
block[93:97] = b'1994'
block[127] = int(sys.argv[2])
open(p, 'wb').write(b'\xff\xfb\x90\x00' * 64)
t = ID3()
t.add(TIT2(encoding=3, text='Sch\u00f6n'))
t.add(TSSE(encoding=3, text='Encoder X'))
t.save(p, v2_version=3, v1=0)
open(p, 'ab').write(bytes(block))  # mutagen would build the block from the v2 frames
)";
    const auto dir = plektra::test::freshDir ("fillin");
    for (const int genre : {200, 8})
    {
        const auto path = dir / "both.mp3";
        ASSERT_EQ (plektra::test::runProgram ({"/usr/bin/python3", "-c", script, path.string(), std::to_string (genre)}),
                   0)
            << "mutagen missing";
        OpenAnyFile r;
        ASSERT_EQ (r.open (path.wstring().c_str()), 0);
        r.getMetaData().getField (CAudioMetaData::album)->setNarrow ("Own album", -1, false);
        r.fillFromID3v2Tag();
        r.fillFromID3v1Tag();
        EXPECT_EQ (field (r, CAudioMetaData::album), "Own album") << "set by the reader: kept";
        EXPECT_EQ (field (r, CAudioMetaData::title), "Sch\xC3\xB6n") << "ID3v2 before ID3v1";
        EXPECT_EQ (field (r, CAudioMetaData::software), "Encoder X");
        EXPECT_EQ (field (r, CAudioMetaData::artist), "v1 artist");
        EXPECT_EQ (field (r, CAudioMetaData::date), "1994-  -  ");
        EXPECT_TRUE (r.getMetaData().isYearSet());
        EXPECT_EQ (field (r, CAudioMetaData::genre), genre == 8 ? "Jazz" : "") << genre;
    }
    // A time the tags do not give stays empty, for the file time to fill in later.
    // No tags at all: nothing changes.
    const auto bare = dir / "bare.mp3";
    ASSERT_EQ (plektra::test::runProgram ({"/usr/bin/python3", "-c", "open(__import__('sys').argv[1],'wb').write(b'\\xff\\xfb' * 100)", bare.string()}), 0);
    OpenAnyFile r;
    ASSERT_EQ (r.open (bare.wstring().c_str()), 0);
    r.fillFromID3v2Tag();
    r.fillFromID3v1Tag();
    for (unsigned i = 0; i < CAudioMetaData::numFields; ++i)
        EXPECT_EQ (field (r, i), "") << i;
}
