// The audio library's own DSF and DSDIFF readers (import, conversion, tags) on files that are real at
// their start and something else after it: zeros of a download that reserved its size (sparse, 8 GB),
// random bytes, the file's own header written again and again, chunks behind the DSDIFF form, a file cut
// inside its sound data. Each states and reads its own sound, as far as every channel holds it, and
// takes nothing from what follows.
#include "externals/Kelpie/library/CDsdiffFileRead.h"
#include "externals/Kelpie/library/CDsdiffFileWrite.h"
#include "externals/Kelpie/library/CDsfFileRead.h"
#include "externals/Kelpie/library/CDsfFileWrite.h"
#include "externals/Kelpie/library/CMediaFileRead.h"
#include "externals/Kelpie/library/CMultiString.h"
#include "externals/Kelpie/library/util/BinaryUtil.h"
#include "tests/externals/Kelpie/library/KelpieTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <unistd.h>

using namespace kelpie::test;
namespace fs = std::filesystem;

// Named, so that its helpers meet no others where the test sources are compiled together.
namespace dsdtail
{
constexpr uint32_t bytesPerChannel = 10000; // two whole DSF groups of 4,096 bytes a channel and a partial one

std::vector<uint8_t> pattern (size_t n, uint32_t seed)
{
    std::vector<uint8_t> v (n);
    std::mt19937 random (seed);
    for (auto& b : v)
        b = static_cast<uint8_t> (random());
    return v;
}

enum class Tail
{
    none,
    zeros8G,
    random,
    headerRepeated,
    titleAfterForm, // DSDIFF: a "DIIN" chunk with a title of its own behind the form
    formSizeZero,   // DSDIFF: a writer that never came back to the form's size
    cutInSound
};

struct Row
{
    Tail tail;
    const char* name;
};

const Row rows[] = {
    { Tail::none, "none" },
    { Tail::zeros8G, "zeros 8 GB" },
    { Tail::random, "random 1 MB" },
    { Tail::headerRepeated, "header x 4 MB" },
    { Tail::titleAfterForm, "title after the form" },
    { Tail::formSizeZero, "form size 0" },
    { Tail::cutInSound, "cut in the sound" },
};

struct Format
{
    const char* name;
    int64_t headerBytes; // before the sound data
    // Bytes a channel still holds when the file is cut at headerBytes + cutAt.
    int64_t cutAt;
    uint32_t heldAfterCut;
};

// DSF: groups of 4,096 bytes a channel, one channel after the other; the cut leaves the third group's
// first channel whole and 1,000 bytes of the second. DSDIFF: one byte a channel in turn; the cut after
// an odd count leaves the last byte without its partner.
const Format dsf { "DSF", 92, 2 * 8192 + 4096 + 1000, 2 * 4096 + 1000 };
const Format dsdiff { "DSDIFF", 130, 2 * 3001 + 1, 3001 };

template <typename Writer>
void write (const fs::path& path, const std::vector<std::vector<uint8_t>>& data, const char* title)
{
    Writer w;
    w.setSampleRate (2822400);
    ASSERT_EQ (w.setNumChannels (2), 2u);
    if (title != nullptr)
        w.getMetaData().getField (CAudioMetaData::title)->setNarrow (title, -1, false);
    ASSERT_EQ (w.create (path.wstring().c_str()), 0);
    auto copy = data;
    uint8_t* ptrs[] = { copy[0].data(), copy[1].data() };
    ASSERT_EQ (w.writeDsd (ptrs, bytesPerChannel * 8), bytesPerChannel * 8);
    ASSERT_EQ (w.close(), 0);
}

void append (const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream (path, std::ios::binary | std::ios::app).write (reinterpret_cast<const char*> (bytes.data()), static_cast<std::streamsize> (bytes.size()));
}

// The file of the row: the written song, then its tail.
void makeTail (const fs::path& path, const Format& format, Tail tail)
{
    auto bytes = readBytes (path);
    switch (tail)
    {
        case Tail::none:
            break;
        case Tail::zeros8G:
            ASSERT_EQ (::truncate (path.c_str(), 8LL << 30), 0);
            break;
        case Tail::random:
            append (path, pattern (1 << 20, 99));
            break;
        case Tail::headerRepeated:
        {
            const std::vector<uint8_t> header (bytes.begin(), bytes.begin() + format.headerBytes);
            std::vector<uint8_t> tailBytes;
            while (tailBytes.size() < (4u << 20))
                tailBytes.insert (tailBytes.end(), header.begin(), header.end());
            append (path, tailBytes);
            break;
        }
        case Tail::titleAfterForm:
        {
            std::vector<uint8_t> diin;
            putId (diin, "DIIN");
            putBE (diin, 12 + 8, 8);
            putId (diin, "DITI");
            putBE (diin, 8, 8);
            putBE (diin, 4, 4);
            putId (diin, "Junk");
            append (path, diin);
            break;
        }
        case Tail::formSizeZero:
            std::fill (bytes.begin() + 4, bytes.begin() + 12, 0);
            writeBytes (path, bytes);
            break;
        case Tail::cutInSound:
            ASSERT_EQ (::truncate (path.c_str(), format.headerBytes + format.cutAt), 0);
            break;
    }
}

template <typename Reader>
void checkRow (const fs::path& path, const Format& format, const Row& row, const std::vector<std::vector<uint8_t>>& data,
               const char* title)
{
    SCOPED_TRACE (std::string (format.name) + ", " + row.name);
    Reader reader;
    ASSERT_EQ (reader.open (path.wstring().c_str()), 0);
    const uint32_t held = row.tail == Tail::cutInSound ? format.heldAfterCut : bytesPerChannel;
    EXPECT_EQ (reader.getLengthFrames(), int64_t { held } * 8);
    if (row.tail != Tail::cutInSound)
    {
        EXPECT_STREQ (reader.getMetaData().getField (CAudioMetaData::title)->getNarrow(), title != nullptr ? title : "");
    }
    // What reads is the sound, up to where every channel holds it, then nothing.
    std::vector<uint8_t> a (bytesPerChannel + 4096), b (bytesPerChannel + 4096);
    uint8_t* p[] = { a.data(), b.data() };
    EXPECT_EQ (reader.readDsd (p, static_cast<uint32_t> (a.size() * 8), 0), held * 8);
    EXPECT_TRUE (std::equal (data[0].begin(), data[0].begin() + held, a.begin()));
    EXPECT_TRUE (std::equal (data[1].begin(), data[1].begin() + held, b.begin()));
    EXPECT_EQ (reader.readDsd (p, 800, 0), 0u);
}

TEST (DsdReaders, StateAndReadTheirSoundAndNothingThatFollowsIt)
{
    const auto dir = plektra::test::freshDir ("dsd-tails");
    const std::vector<std::vector<uint8_t>> data = { pattern (bytesPerChannel, 1), pattern (bytesPerChannel, 2) };
    for (const Row& row : rows)
    {
        for (const char* title : { "Take", static_cast<const char*> (nullptr) })
        {
            if (row.tail != Tail::titleAfterForm && row.tail != Tail::formSizeZero)
            {
                const auto path = dir / "tail.dsf";
                write<CDsfFileWrite> (path, data, title);
                makeTail (path, dsf, row.tail);
                checkRow<CDsfFileRead> (path, dsf, row, data, title);
                fs::remove (path);
            }
            const auto path = dir / "tail.dff";
            write<CDsdiffFileWrite> (path, data, title);
            makeTail (path, dsdiff, row.tail);
            checkRow<CDsdiffFileRead> (path, dsdiff, row, data, title);
            fs::remove (path);
        }
    }
    std::error_code ec;
    fs::remove_all (dir, ec);
}
// Every float the reader delivers, channel after channel of each block.
std::vector<float> readAllFloats (CMediaFileRead& reader)
{
    std::vector<float> all, l (4096), r (4096);
    float* p[] = { l.data(), r.data() };
    for (uint32_t n; (n = reader.readFloat (p, 4096, 0)) > 0;)
    {
        all.insert (all.end(), l.begin(), l.begin() + n);
        all.insert (all.end(), r.begin(), r.begin() + n);
    }
    return all;
}

// The media reader (FFmpeg's demuxer, which refuses a DSDIFF song with junk behind its chunks) sees the
// file up to where the DSDIFF reader takes the form to end: what follows the form changes nothing, and a
// form whose size was never written reaches to the end of the file, as it does for the DSDIFF reader.
TEST (DsdReaders, TheMediaReaderTakesADsdiffFormToEndWhereTheDsdiffReaderDoes)
{
    const auto dir = plektra::test::freshDir ("dsd-media-tails");
    const std::vector<std::vector<uint8_t>> data = { pattern (bytesPerChannel, 1), pattern (bytesPerChannel, 2) };
    const auto path = dir / "tail.dff";
    write<CDsdiffFileWrite> (path, data, nullptr);
    const auto formBytes = static_cast<int64_t> (fs::file_size (path));
    std::vector<float> song;
    {
        CMediaFileRead reader;
        ASSERT_EQ (reader.open (path.wstring().c_str()), 0);
        song = readAllFloats (reader);
        // 10,000 bytes a channel are 80,000 samples at 2,822,400 Hz: 1,250 frames at 44,100 Hz.
        ASSERT_NEAR (static_cast<double> (song.size()) / 2, 1250, 64);
    }
    for (const Row& row : rows)
    {
        if (row.tail == Tail::cutInSound)
            continue;
        SCOPED_TRACE (row.name);
        write<CDsdiffFileWrite> (path, data, nullptr);
        makeTail (path, dsdiff, row.tail);
        EXPECT_EQ (CDsdiffFileRead::formEnd (path.wstring().c_str()),
                   row.tail == Tail::formSizeZero ? static_cast<int64_t> (fs::file_size (path)) : formBytes);
        CMediaFileRead reader;
        ASSERT_EQ (reader.open (path.wstring().c_str()), 0);
        EXPECT_EQ (reader.getLengthFrames(), static_cast<int64_t> (song.size() / 2));
        EXPECT_EQ (readAllFloats (reader), song);
        reader.close();
        fs::remove (path);
    }
    EXPECT_EQ (CDsdiffFileRead::formEnd ((dir / "missing.dff").wstring().c_str()), -1);
    std::error_code ec;
    fs::remove_all (dir, ec);
}
} // namespace dsdtail
