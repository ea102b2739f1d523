// The reader and writer factories, the music player's opener and DSD read across a sequence of sources.
#include "externals/Kelpie/library/AudioFileFactory.h"
#include "externals/Kelpie/library/CAudioFileReadBase.h"
#include "externals/Kelpie/library/CAudioFileWriteBase.h"
#include "externals/Kelpie/library/CAudioInputSequence.h"
#include "externals/Kelpie/library/CDsdiffFileRead.h"
#include "externals/Kelpie/library/CWavFileRead.h"
#include "externals/Kelpie/library/CWsdFileRead.h"
#include "tests/externals/Kelpie/library/KelpieTestUtil.h"
#include "tests/platform/media/MediaFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace kelpie::test;
namespace fs = std::filesystem;

namespace
{
// A short file of every writable type, made through the writer factory.
fs::path writeFile (const fs::path& path, const char* type, uint16_t channels = 2, uint32_t frames = 800)
{
    std::unique_ptr<CAudioFileWriteBase> w (createAudioFileWriter (path.wstring().c_str(), type));
    EXPECT_NE (w, nullptr) << type;
    if (w == nullptr)
        return path;
    w->setNumChannels (channels);
    std::vector<std::vector<uint8_t>> bytes (channels, std::vector<uint8_t> (frames / 8, 0x5A));
    std::vector<std::vector<int32_t>> words (channels, std::vector<int32_t> (frames, 1 << 24));
    std::vector<uint8_t*> b;
    std::vector<int32_t*> i;
    for (uint16_t c = 0; c < channels; ++c)
    {
        b.push_back (bytes[c].data());
        i.push_back (words[c].data());
    }
    if (w->getBitsPerSample() == 1)
        EXPECT_EQ (w->writeDsd (b.data(), frames), frames);
    else
    {
        w->setSampleRate (44100);
        EXPECT_EQ (w->writeInt (i.data(), frames), frames);
    }
    EXPECT_EQ (w->close(), 0);
    return path;
}

std::string openedAs (const fs::path& path)
{
    std::unique_ptr<CAudioFileReadBase> r (createAudioFileReader (path.wstring().c_str()));
    return r == nullptr ? "null" : r->getFormatName();
}
} // namespace

TEST (AudioFileFactory, WritersByTypeWordAndTheirExtensions)
{
    const auto dir = plektra::test::freshDir ("writers");
    const struct
    {
        const char* type;
        const char* format; // null: no writer
        const wchar_t* extension;
    } cases[] = {{"BWF", "BWF", L".wav"},    {"bwf", "BWF", L".wav"},       {"WAV", "WAV", L".wav"},
                 {"wave", "WAV", L".wav"},   {"Wave", nullptr, L""},         {"AIF", "AIFF", L".aif"},
                 {"aiff", "AIFF", L".aif"},  {"dsdiff", "DSDIFF", L".dff"}, {"DFF", "DSDIFF", L".dff"},
                 {"dsf", "DSF", L".dsf"},    {"WSD", "WSD", L".wsd"},       {"mp3", nullptr, L""},
                 {"", nullptr, L""}};
    for (const auto& c : cases)
    {
        const auto path = dir / (std::string ("f_") + c.type);
        std::unique_ptr<CAudioFileWriteBase> w (createAudioFileWriter (path.wstring().c_str(), c.type));
        if (c.format == nullptr)
        {
            EXPECT_EQ (w, nullptr) << c.type;
            EXPECT_FALSE (fs::exists (path)) << "no file for a word in no row: " << c.type;
        }
        else
        {
            ASSERT_NE (w, nullptr) << c.type;
            EXPECT_STREQ (w->getFormatName(), c.format);
        }
        wchar_t ext[8] = L"junk";
        getFileExtensionForType (c.type, ext);
        EXPECT_STREQ (ext, c.extension) << c.type;
    }
    EXPECT_EQ (createAudioFileWriter ((dir / "no/such/folder/x.wav").wstring().c_str(), "WAV"), nullptr);
}

TEST (AudioFileFactory, ReadersByExtensionInOrder)
{
    const auto dir = plektra::test::freshDir ("readers");
    writeFile (dir / "plain.wav", "WAV");
    writeFile (dir / "broadcast.wav", "BWF");
    writeFile (dir / "song.aif", "AIFF");
    writeFile (dir / "one.dsf", "DSF");
    writeFile (dir / "two.wsd", "WSD");
    writeFile (dir / "three.dff", "DSDIFF");
    fs::create_directories (dir / "folder.d");
    fs::copy_file (dir / "three.dff", dir / "folder.d" / "noext");
    fs::copy_file (dir / "plain.wav", dir / "LOUD.WAV");
    fs::copy_file (dir / "plain.wav", dir / "wave.bwf");
    fs::copy_file (dir / "plain.wav", dir / "misnamed.dsf");
    fs::copy_file (dir / "plain.wav", dir / "music.ogg");
    fs::copy_file (dir / "plain.wav", dir / "song.mp3");
    const struct
    {
        const char* name;
        const char* format;
    } cases[] = {{"plain.wav", "WAV"},       {"broadcast.wav", "BWF"}, {"LOUD.WAV", "WAV"},
                 {"song.aif", "AIFF"},       {"one.dsf", "DSF"},       {"two.wsd", "WSD"},
                 {"three.dff", "DSDIFF"},    {"folder.d/noext", "DSDIFF"},
                 // A WAV under another extension passes the rows that take that extension (the WAV
                 // reader is not tried for ".bwf", the Windows Media and QuickTime readers refuse PCM)
                 // and opens in the general media reader, the last try, under the container's name.
                 {"wave.bwf", "WAV"},        {"misnamed.dsf", "WAV"},  {"music.ogg", "WAV"},
                 {"song.mp3", "WAV"},        {"missing.wav", "null"}};
    for (const auto& c : cases)
        EXPECT_EQ (openedAs (dir / c.name), c.format) << c.name;
}

TEST (AudioFileFactory, OpenAudioInputTakesWavAndAiffOnly)
{
    const auto dir = plektra::test::freshDir ("opener");
    const struct
    {
        const char* name;
        const char* type;
        bool opens;
    } cases[] = {{"a.wav", "WAV", true}, {"b.bwf", "BWF", true}, {"c.aif", "AIFF", true},
                 {"d.dsf", "DSF", false}, {"e.dff", "DSDIFF", false}};
    for (const auto& c : cases)
    {
        writeFile (dir / c.name, c.type);
        std::unique_ptr<CAudioPlayerInput> in (openAudioInput ((dir / c.name).wstring().c_str()));
        EXPECT_EQ (in != nullptr, c.opens) << c.name;
        if (in != nullptr)
        {
            EXPECT_EQ (in->getLengthFrames(), 800);
            EXPECT_EQ (in->getSampleRate(), 44100u);
        }
    }
    EXPECT_EQ (openAudioInput ((dir / "none.wav").wstring().c_str()), nullptr);
}

TEST (AudioFileFactory, CompressedSongsAndRefusedWavsOpenThroughBothFactories)
{
    // Made by ffmpeg and sox: an MP3 at 22.05 kHz, an AAC, a FLAC and a 24-bit WAV.
    const struct
    {
        const char* name;
        double seconds;
    } cases[] = {{"tone_22k.mp3", 3.5}, {"tone.m4a", 3.5}, {"tone.flac", 3.5}, {"tone_24.wav", 3.5}};
    for (const auto& c : cases)
    {
        const auto path = plektra::test::media::fixture (c.name);
        std::unique_ptr<CAudioFileReadBase> reader (createAudioFileReader (path.wstring().c_str()));
        ASSERT_NE (reader, nullptr) << c.name;
        std::unique_ptr<CAudioPlayerInput> input (openAudioInput (path.wstring().c_str()));
        ASSERT_NE (input, nullptr) << c.name;
        ASSERT_GT (input->getSampleRate(), 0u) << c.name;
        EXPECT_NEAR (double (input->getLengthFrames()) / input->getSampleRate(), c.seconds, 0.06) << c.name;
    }
}

namespace
{
// Opens through the music player's opener on a thread of its own and waits for it with the shared
// deadline; an open still running then fails the test, and `release` (when given) is called until
// the waiting thread has ended.
struct TimedOpen
{
    bool finished = false;
    bool opened = false;
    std::string format;
    double seconds = 0.0;
};

TimedOpen openWithin (const fs::path& path, int deadlineSeconds, const std::function<void()>& release = {})
{
    auto done = std::make_shared<std::atomic<bool>> (false);
    TimedOpen result;
    const auto started = std::chrono::steady_clock::now();
    std::thread opener ([&result, path, done] {
        std::unique_ptr<CAudioPlayerInput> in (openAudioInput (path.wstring().c_str()));
        result.opened = in != nullptr;
        if (auto* file = dynamic_cast<CAudioFileReadBase*> (in.get()))
            result.format = file->getFormatName();
        done->store (true);
    });
    result.finished = plektra::test::waitUntil ([&] { return done->load(); }, deadlineSeconds);
    result.seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    // Every reader the opener tries opens the file again, so each of them is let go in turn.
    while (! result.finished && release && ! done->load())
    {
        release();
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    opener.join();
    return result;
}

// A 16-bit stereo 44.1 kHz WAV (or of the format tag given) whose data chunk claims dataClaim
// bytes, then `written` bytes of audio; the file is then made `fileSize` bytes long without
// writing the rest (a sparse file reads as zeros).
void sparseWav (const fs::path& p, uint32_t dataClaim, uint32_t written, int64_t fileSize, uint16_t tag = 1)
{
    writeBytes (p, wavFile (tag, 2, 44100, 16, 4, dataClaim, written));
    fs::resize_file (p, static_cast<uintmax_t> (fileSize));
}
} // namespace

TEST (AudioFileFactory, ThePlayersOpenerNeverWaitsForWhatIsNoRegularFile)
{
    const auto dir = plektra::test::freshDir ("nofile");
    // A FIFO nobody writes to: opening it for reading would wait for a writer for ever.
    const auto fifo = dir / "song.wav";
    ASSERT_EQ (::mkfifo (fifo.c_str(), 0600), 0);
    const auto a = openWithin (fifo, plektra::test::waitSeconds, [&] {
        const int writer = ::open (fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer != -1)
            ::close (writer);
    });
    EXPECT_TRUE (a.finished) << "the open waited for a writer";
    EXPECT_FALSE (a.opened);
    // A folder under a song's name and a FIFO under a compressed song's name.
    fs::create_directories (dir / "folder.wav");
    ASSERT_EQ (::mkfifo ((dir / "song.mp3").c_str(), 0600), 0);
    for (const char* name : { "folder.wav", "song.mp3" })
    {
        SCOPED_TRACE (name);
        const auto b = openWithin (dir / name, plektra::test::waitSeconds, [&] {
            const int writer = ::open ((dir / name).c_str(), O_WRONLY | O_NONBLOCK);
            if (writer != -1)
                ::close (writer);
        });
        EXPECT_TRUE (b.finished);
        EXPECT_FALSE (b.opened);
        std::unique_ptr<CAudioFileReadBase> r (createAudioFileReader ((dir / name).wstring().c_str()));
        EXPECT_EQ (r, nullptr);
    }
}

TEST (AudioFileFactory, WavAndAiffStayWithTheirOwnReadersWhateverTheirSizesClaim)
{
    const auto dir = plektra::test::freshDir ("claims");
    // 8 GB, mostly never written: the data chunk claims 4 GB, the rest is a hole of zeros. Chunk
    // walks that step over the hole eight bytes at a time took minutes (FFmpeg's as well as ours).
    const auto sparse = dir / "sparse.wav";
    sparseWav (sparse, 0xFFFFFFF0u, 1 << 20, int64_t (8) << 30);
    const auto big = openWithin (sparse, 20);
    ASSERT_TRUE (big.finished) << "still opening after 20 s";
    EXPECT_TRUE (big.opened);
    EXPECT_EQ (big.format, "WAV");
    {
        CWavFileRead wav;
        ASSERT_EQ (wav.open (sparse.wstring().c_str()), 0);
        EXPECT_EQ (wav.getLengthFrames(), int64_t (0xFFFFFFF0u / 4));
    }
    // The same hole behind an encoding our reader refuses (A-law): the media reader takes it, and
    // sees the file only as far as its chunks reach, so it opens at once as well.
    const auto alaw = dir / "alaw.wav";
    sparseWav (alaw, 0xFFFFFFF0u, 1 << 20, int64_t (8) << 30, 6);
    const auto handedOn = openWithin (alaw, 20);
    ASSERT_TRUE (handedOn.finished) << "still opening after 20 s";
    EXPECT_TRUE (handedOn.opened);
    EXPECT_EQ (handedOn.format, "WAV");

    // A claim beyond the end of the file: what the file holds plays, in both readers.
    const auto cut = dir / "cut.wav";
    sparseWav (cut, 0xFFFFFFF0u, 4000, 44 + 4000);
    std::unique_ptr<CAudioPlayerInput> in (openAudioInput (cut.wstring().c_str()));
    ASSERT_NE (in, nullptr);
    EXPECT_EQ (in->getLengthFrames(), 1000);
    const auto aiff = dir / "cut.aif";
    writeFile (aiff, "AIFF", 2, 4000);
    // COMM and SSND still say 4000 frames; the file keeps 2500 of them.
    fs::resize_file (aiff, 54 + 2500 * 4);
    std::unique_ptr<CAudioPlayerInput> fromAiff (openAudioInput (aiff.wstring().c_str()));
    ASSERT_NE (fromAiff, nullptr);
    EXPECT_EQ (fromAiff->getLengthFrames(), 2500);

    // A WAV holding an encoding only FFmpeg decodes (MP3) still plays: the media reader takes it.
    EXPECT_NE (openedAs (plektra::test::media::fixture ("tone_mp3.wav")), "null");
    std::unique_ptr<CAudioPlayerInput> mp3InWav (openAudioInput (plektra::test::media::fixture ("tone_mp3.wav").wstring().c_str()));
    ASSERT_NE (mp3InWav, nullptr);
    EXPECT_NEAR (double (mp3InWav->getLengthFrames()), 3.5 * 44100, 2048.0);
}

TEST (CAudioInputSequence, ReadsDsdAcrossSources)
{
    const auto dir = plektra::test::freshDir ("sequence");
    writeFile (dir / "a.wsd", "WSD", 2, 160);
    writeFile (dir / "b.dff", "DSDIFF", 2, 320);
    std::vector<uint8_t> l (100, 0), r (100, 0);
    uint8_t* p[] = {l.data(), r.data()};

    CAudioInputSequence empty;
    EXPECT_EQ (empty.readDsdFromSequence (p, 80, 16), 0u);
    EXPECT_EQ (l[1], 0);
    EXPECT_EQ (l[2], 0x96);
    EXPECT_EQ (r[11], 0x96);
    EXPECT_EQ (r[12], 0);

    // WSD pads its 20 bytes to an even count per channel already; DSDIFF holds 40.
    CWsdFileRead a;
    CDsdiffFileRead b;
    ASSERT_EQ (a.open ((dir / "a.wsd").wstring().c_str()), 0);
    ASSERT_EQ (b.open ((dir / "b.dff").wstring().c_str()), 0);
    CAudioInputSequence seq;
    seq.add (&a);
    seq.add (&b);
    std::fill (l.begin(), l.end(), 0);
    EXPECT_EQ (seq.readDsdFromSequence (p, 400, 0), 400u);
    EXPECT_EQ (seq.getCurrentIndex(), 1u);
    EXPECT_EQ (l[49], 0x5A);
    EXPECT_EQ (seq.readDsdFromSequence (p, 400, 0), 80u) << "the last source ends the sequence";
    EXPECT_EQ (l[9], 0x5A);
    EXPECT_EQ (l[10], 0x96);
}
