/*
 * Records songs with CSongWrite and checks the files it leaves, whether split into parts by size,
 * into track files by channel, or both. Test signals sit exactly on the 16-bit grid, so what is
 * written can be compared bit for bit with what CSongRead returns. A Python script, sox and
 * ffprobe read the same files as a second opinion, so an error shared by our reader and writer
 * does not pass unnoticed. Further tests cover markers across part borders, discarding, names
 * already taken, refused arguments and DSD. A song is opened, written in blocks and then closed or
 * discarded; figures such as length are read before close.
 */
#include "MultitrackTestUtil.h"

#include "externals/Kelpie/library/multitrack/CPlaylist.h"
#include "externals/Kelpie/library/multitrack/CSongRead.h"
#include "externals/Kelpie/library/multitrack/CSongWrite.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

using kelpie::MultitrackError;
namespace fs = std::filesystem;

namespace
{
// Runs the Python script and turns its output of key and value words into a map. A failed run is
// recorded as a test failure but does not stop here; a key that is then missing makes at throw in
// the caller.
std::map<std::string, std::string> oracle (const std::vector<std::string>& args)
{
    std::vector<std::string> argv {"/usr/bin/python3",
                                   (plektra::test::sourceDir() / "tests/externals/Kelpie/library/multitrack/multitrack_oracle.py").string()};
    argv.insert (argv.end(), args.begin(), args.end());
    std::string out;
    EXPECT_EQ (plektra::test::runProgram (argv, &out), 0) << "multitrack_oracle.py (python3-soundfile, numpy, sox) failed: " << out;
    std::map<std::string, std::string> m;
    std::istringstream in (out);
    // A key that occurs again has its values joined with a space, so the pairs "cue 0" and "cue
    // 99247" give "0 99247".
    for (std::string k, v; in >> k >> v;)
        m[k] += (m[k].empty() ? "" : " ") + v;
    return m;
}

// A source of `channels` channels on the 16-bit grid, written in blocks; answers the samples.
std::vector<std::vector<float>> record (CSongWrite& w, uint16_t channels, int64_t frames)
{
    std::vector<std::vector<float>> src (channels, std::vector<float> (static_cast<size_t> (frames)));
    // The ramp climbs by 7 per frame and starts 3001 higher in each further channel, so swapped
    // channels or shifted frames give other values. Channel 1 begins at 3001 - 32768 = -29767,
    // which is divided by 32768. That division is exact in a float, so a 16-bit file can give back
    // the very same number.
    for (uint16_t c = 0; c < channels; ++c)
        for (int64_t i = 0; i < frames; ++i)
            src[c][static_cast<size_t> (i)] = static_cast<float> (static_cast<int16_t> ((i * 7 + c * 3001) % 65536 - 32768)) / 32768.0f;
    constexpr int64_t block = 4096;
    std::vector<std::vector<float>> scratch (channels, std::vector<float> (block));
    std::vector<float*> ptr;
    for (auto& c : scratch)
        ptr.push_back (c.data());
    for (int64_t pos = 0; pos < frames; pos += block)
    {
        // The last block may be shorter than 4096 when the length is not a multiple of it.
        const auto n = static_cast<uint32_t> (std::min (block, frames - pos));
        // The samples are copied into fixed scratch buffers so that the pointers in ptr stay valid
        // for every block.
        for (uint16_t c = 0; c < channels; ++c)
            std::copy (src[c].begin() + pos, src[c].begin() + pos + n, scratch[c].begin());
        EXPECT_EQ (w.writeFloat (ptr.data(), n), n);
    }
    return src;
}

// The WAV writer stores a marker half a millisecond late, so that readers truncating to samples or
// milliseconds land on it; 0 stays 0.
int64_t cueFrame (double seconds)
{
    // For 1.0 this is 44100 x 1.0005 = 44122.05, cut to 44122. Use it only for times above 0: it
    // would answer 22 for 0, so a marker at the start of a part is compared with a literal "0".
    return static_cast<int64_t> (44100.0 * (seconds + 0.0005));
}

// Builds the name the writer is expected to give a file. Part 2 of 3 and track 1 of 2 give
// "song.002.trk1.wav"; a single part with a single track gives "song.wav".
std::wstring partName (const fs::path& dir, int part, int parts, int track, int tracks, const std::wstring& ext)
{
    std::wstring name = (dir / "song").wstring();
    // The number depends on how many parts there are in the end, so part 1 carries ".001" as soon
    // as a second one exists.
    if (parts > 1)
    {
        wchar_t s[16];
        std::swprintf (s, 16, L".%03d", part);
        name += s;
    }
    if (tracks > 1)
        name += L".trk" + std::to_wstring (track);
    return name + ext;
}
} // namespace

TEST (CSongWrite, PartSizeThresholds)
{
    CSongWrite w ("WAVE", 44100, 16, 2, 2);
    EXPECT_EQ (w.getMaxPartSize(), -1);
    struct Case
    {
        int64_t bytes, threshold;
    };
    // The cases show a threshold 1 MiB below the size asked for but never under 1 MiB: 3 MiB gives
    // 2 MiB, while 2 MiB, 1 MiB and 0 all give 1 MiB. A negative size means no limit and reads
    // back as -1, which is also the default.
    for (const Case c : {Case {0, 1048576}, Case {1048576, 1048576}, Case {2097152, 1048576}, Case {3145728, 2097152}, Case {-5, -1}})
    {
        w.setMaxPartSize (c.bytes);
        EXPECT_EQ (w.getMaxPartSize(), c.threshold) << c.bytes;
    }
}

TEST (CSongWrite, RoundTripThroughPartsAndTracksAgainstSoundfileAndSox)
{
    struct Case
    {
        const char* type;
        const wchar_t* ext;
        uint16_t perTrack;
    };
    constexpr uint16_t channels = 4;
    // The four channels go into four, two or one track files per part, depending on perTrack.
    for (const Case c : {Case {"WAVE", L".wav", 1}, Case {"WAVE", L".wav", 2}, Case {"WAVE", L".wav", 4}, Case {"AIFF", L".aif", 2}})
    {
        SCOPED_TRACE (std::string (c.type) + " " + std::to_string (c.perTrack));
        const auto dir = plektra::test::freshDir ("song-write");
        CSongWrite w (c.type, 44100, 16, channels, c.perTrack);
        // 0 selects the smallest threshold, 1 MiB, which keeps the files small while still forcing
        // a split.
        w.setMaxPartSize (0);
        ASSERT_EQ (w.open ((dir / "song").wstring(), c.ext), 1);
        // About two and a half parts of 1 MiB per track file.
        const int64_t frames = 5 * 1048576 / (4 * c.perTrack);
        // A frame takes 2 x perTrack bytes in a track file, so whatever the case, a file set holds
        // 2621440 bytes of samples per track. The marker at 1 s is frame 44100 and falls in the
        // first part, which at four channels has room for about 131072 frames.
        w.getMarker().add (1.0);
        const auto src = record (w, channels, frames);
        // Part count and length are taken before close, which sets the length back to 0.
        const int parts = w.getPartCount();
        EXPECT_GE (parts, 2);
        EXPECT_NEAR (w.getLengthSeconds(), static_cast<double> (frames) / 44100, 1e-9);
        w.close();
        EXPECT_EQ (w.getLengthSeconds(), 0.0);

        // The playlist song of the parts, read back by our song reader.
        const int tracks = channels / c.perTrack;
        // Parts become sections, which play in sequence, and track files become tracks, which play
        // side by side. That rebuilds the recorded song.
        CPlaylistSong song;
        std::vector<std::string> joinArgs;
        for (int p = 1; p <= parts; ++p)
        {
            CPlaylistSection* s = song.addSection();
            std::string files;
            for (int t = 1; t <= tracks; ++t)
            {
                const auto name = partName (dir, p, parts, t, tracks, c.ext);
                ASSERT_TRUE (fs::exists (name)) << fs::path (name);
                s->addTrack()->addFile()->set (name.c_str(), 0, -1);
                // The script gets one argument per part, with the track files of that part joined
                // by commas in channel order.
                files += (t > 1 ? "," : "") + fs::path (name).string();
            }
            joinArgs.push_back (files);
        }
        CSongRead r;
        r.setOutputChannels (channels);
        ASSERT_TRUE (r.open (&song, true));
        ASSERT_EQ (r.getLengthFrames(), frames);
        std::vector<std::vector<float>> back (channels, std::vector<float> (static_cast<size_t> (frames)));
        std::vector<float*> ptr;
        for (auto& b : back)
            ptr.push_back (b.data());
        // The whole song is read in a single call, so the read has to run across the part borders
        // by itself.
        EXPECT_EQ (r.readFloat (ptr.data(), static_cast<uint32_t> (frames), 0), static_cast<uint32_t> (frames));
        EXPECT_EQ (back, src);
        if (c.type == std::string ("WAVE"))
        {
            ASSERT_EQ (r.getMarker().getCount(), 1);
            // The cue in the file lies at frame 44122, yet the position comes back as 1.0, so the
            // reading side drops the added half millisecond.
            EXPECT_DOUBLE_EQ (r.getMarker().getPosition (0), 1.0);
        }

        // Independent readers.
        std::vector<int16_t> interleaved (static_cast<size_t> (frames) * channels);
        // Frame i of channel ch goes to i x channels + ch. Multiplying by 32768 restores the
        // original integer exactly, so the cast loses nothing.
        for (int64_t i = 0; i < frames; ++i)
            for (uint16_t ch = 0; ch < channels; ++ch)
                interleaved[static_cast<size_t> (i) * channels + ch] = static_cast<int16_t> (src[ch][static_cast<size_t> (i)] * 32768.0f);
        const auto expected = dir / "expected.raw";
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete on disk before the script opens it.
        std::ofstream (expected, std::ios::binary).write (reinterpret_cast<const char*> (interleaved.data()),
                                                          static_cast<std::streamsize> (interleaved.size() * 2));
        std::vector<std::string> args = {"join", expected.string(), std::to_string (channels)};
        args.insert (args.end(), joinArgs.begin(), joinArgs.end());
        const auto figures = oracle (args);
        EXPECT_EQ (figures.at ("soundfile"), "1");
        EXPECT_EQ (figures.at ("sox"), "1");
        const auto first = fs::path (partName (dir, 1, parts, 1, tracks, c.ext));
        std::string out;
        plektra::test::runProgram ({"soxi", "-c", first.string()}, &out);
        EXPECT_EQ (std::stoi (out), c.perTrack);
        plektra::test::runProgram ({"soxi", "-r", first.string()}, &out);
        EXPECT_EQ (std::stoi (out), 44100);
        plektra::test::runProgram ({"soxi", "-b", first.string()}, &out);
        EXPECT_EQ (std::stoi (out), 16);
        plektra::test::runProgram ({"ffprobe", "-v", "error", "-show_entries", "stream=channels", "-of", "csv=p=0", first.string()}, &out);
        EXPECT_EQ (std::stoi (out), c.perTrack);
        // With four channels per track there is a single track file per part, and the first part
        // holds the only marker.
        if (c.type == std::string ("WAVE") && c.perTrack == 4)
        {
            EXPECT_EQ (oracle ({"cues", first.string()}).at ("cue"), std::to_string (cueFrame (1.0)));
        }
    }
}

TEST (CSongWrite, MarkersGoToThePartsAtPartTime)
{
    const auto dir = plektra::test::freshDir ("song-markers");
    CSongWrite w ("WAVE", 44100, 16, 2, 2);
    ASSERT_EQ (w.open ((dir / "song").wstring(), L".wav"), 1);
    // The song gets 10 s in part one and 5 s in part two. So 3.5 stays in part one, 10.0 lies on
    // the border and becomes 0 in part two, and 12.25 becomes 2.25. The markers at -1 and 20 lie
    // outside the song and are stored in neither.
    for (double m : {-1.0, 3.5, 10.0, 12.25, 20.0})
        w.getMarker().add (m);
    std::vector<float> z (44100, 0.0f);
    float* ptr[2] = {z.data(), z.data()};
    for (int s = 0; s < 10; ++s)
        w.writeFloat (ptr, 44100);
    // No size limit is set, so the part changes only through this pair of calls, and finishPart
    // has to come before startPart.
    ASSERT_EQ (w.finishPart (true), 1);
    ASSERT_EQ (w.startPart(), 1);
    for (int s = 0; s < 5; ++s)
        w.writeFloat (ptr, 44100);
    w.close();
    // 3.5 s is expected at frame 154372, and 2.25 s in the second part at 99247.
    EXPECT_EQ (oracle ({"cues", (dir / "song.001.wav").string()}).at ("cue"), std::to_string (cueFrame (3.5)));
    EXPECT_EQ (oracle ({"cues", (dir / "song.002.wav").string()}).at ("cue"), "0 " + std::to_string (cueFrame (2.25)));
}

TEST (CSongWrite, OnePartKeepsThePlainNameAndDiscardDeletesIt)
{
    const auto dir = plektra::test::freshDir ("song-one");
    CSongWrite w ("WAVE", 48000, 24, 2, 2);
    w.discard(); // nothing open: nothing deleted
    ASSERT_EQ (w.open ((dir / "take").wstring(), L".wav"), 1);
    std::vector<float> z (1000, 0.1f);
    float* ptr[2] = {z.data(), z.data()};
    w.writeFloat (ptr, 1000);
    w.close();
    EXPECT_TRUE (fs::exists (dir / "take.wav"));
    // The same writer is opened again after close. The discard that follows deletes only the files
    // of this second song, so take.wav has to survive it.
    ASSERT_EQ (w.open ((dir / "again").wstring(), L".wav"), 1);
    w.writeFloat (ptr, 1000);
    w.discard();
    EXPECT_FALSE (fs::exists (dir / "again.wav"));
    EXPECT_TRUE (fs::exists (dir / "take.wav"));
    std::vector<float> one (1, 0.0f);
    float* p1[2] = {one.data(), one.data()};
    // After discard nothing is open, and a write takes no frames.
    EXPECT_EQ (w.writeFloat (p1, 1), 0u);
}

TEST (CSongWrite, TakenPartNamesStopTheSongAndStayUntouched)
{
    const auto dir = plektra::test::freshDir ("song-taken");
    std::ofstream (dir / "song.001.wav") << "an older part";
    CSongWrite w ("WAVE", 44100, 16, 2, 2);
    w.setMaxPartSize (0);
    // Opening succeeds although song.001.wav exists, because the first part starts out as
    // song.wav. The clash comes only when a second part is due and the first needs its number.
    ASSERT_EQ (w.open ((dir / "song").wstring(), L".wav"), 1);
    std::vector<float> z (4096, 0.2f);
    float* ptr[2] = {z.data(), z.data()};
    uint32_t last = 1;
    // A stereo 16-bit block of 4096 frames is 16384 bytes, so 64 blocks fill 1 MiB and the refusal
    // is due well within 100 rounds. The bound ends the loop if the writer never refuses.
    for (int i = 0; i < 100 && last != 0; ++i)
        last = w.writeFloat (ptr, 4096);
    EXPECT_EQ (last, 0u);
    EXPECT_EQ (w.getError(), MultitrackError::fileExists);
    EXPECT_EQ (w.getErrorPath(), (dir / "song.001.wav").wstring());
    std::ifstream f (dir / "song.001.wav");
    EXPECT_EQ (std::string ((std::istreambuf_iterator<char> (f)), std::istreambuf_iterator<char>()), "an older part");
    EXPECT_TRUE (fs::exists (dir / "song.wav")); // the part written so far keeps its plain name

    struct Refusal
    {
        const char* type;
        uint16_t channels, perTrack;
        std::wstring ext;
        MultitrackError error;
    };
    // Each row spoils one argument of an otherwise valid setup, so the error can only come from
    // that one. All of them surface at open, which answers 0, and not in the constructor.
    const Refusal refusals[] = {
        {"WAVE", 2, 0, L".wav", MultitrackError::badChannelsPerTrack},
        {"WAVEWAVEWAVEWAVE", 2, 2, L".wav", MultitrackError::typeWordTooLong},
        {"WAVE", 2, 2, L".0123456789abcdef", MultitrackError::extensionTooLong},
    };
    for (const auto& r : refusals)
    {
        CSongWrite bad (r.type, 44100, 16, r.channels, r.perTrack);
        EXPECT_EQ (bad.open ((dir / "x").wstring(), r.ext), 0);
        EXPECT_EQ (bad.getError(), r.error);
    }
    CSongWrite longName ("WAVE", 44100, 16, 2, 2);
    // 1015 characters plus ".wav" make 1019 in total, without any directory in front.
    EXPECT_EQ (longName.open (std::wstring (1015, L'n'), L".wav"), 0);
    EXPECT_EQ (longName.getError(), MultitrackError::nameTooLong);
}

TEST (CSongWrite, DsdGoesThroughTheSamePaths)
{
    const auto dir = plektra::test::freshDir ("song-dsd");
    CSongWrite w ("DSDIFF", 2822400, 1, 2, 1);
    ASSERT_EQ (w.open ((dir / "dsd").wstring(), L".dff"), 1);
    // The two channels get different byte patterns, so swapped or mixed-up track files are
    // noticed.
    std::vector<uint8_t> left (8192), right (8192);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = static_cast<uint8_t> (i * 37);
        right[i] = static_cast<uint8_t> (i * 11 + 5);
    }
    uint8_t* ch[2] = {left.data(), right.data()};
    // Lengths are counted in one-bit samples, not bytes: 8192 bytes hold 65536 of them per
    // channel.
    EXPECT_EQ (w.writeDsd (ch, 8192 * 8), 8192u * 8);
    w.close();
    CPlaylistSong song;
    CPlaylistSection* s = song.addSection();
    s->addTrack()->addFile()->set ((dir / "dsd.trk1.dff").wstring().c_str(), 0, -1);
    s->addTrack()->addFile()->set ((dir / "dsd.trk2.dff").wstring().c_str(), 0, -1);
    CSongRead r;
    ASSERT_TRUE (r.open (&song, false));
    EXPECT_EQ (r.getSampleRate(), 2822400u);
    std::vector<uint8_t> a (8200, 0), b (8200, 0), c (8200, 0);
    uint8_t* out[3] = {a.data(), b.data(), c.data()};
    // Asks for one output more than the two mono tracks can fill, after the song is already open.
    r.setOutputChannels (3);
    EXPECT_EQ (r.readDsd (out, 8192 * 8, 0), 8192u * 8);
    EXPECT_TRUE (std::equal (left.begin(), left.end(), a.begin()));
    EXPECT_TRUE (std::equal (right.begin(), right.end(), b.begin()));
    // The spare output carries the idle pattern.
    EXPECT_EQ (c[0], 0x96);
    EXPECT_EQ (c[8191], 0x96);
}
