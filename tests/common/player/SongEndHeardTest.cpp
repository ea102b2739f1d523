// The end of a song as the program plays it: the effect engine's Sieve unit in the music path (its
// latency between the read-ahead and what is heard), the library's stretcher, blocks as a device
// asks for them. Every song is heard to its last frame, at every tempo, with the Sieve on and off,
// the loop on and off; a read-ahead held up near an end pauses the music and loses none of it; a
// loop end dragged before the play position jumps once, without silence.

#include "PlayerTestUtil.h"

#include "common/engine/CPKEffectManager.h"
#include "common/player/CPKAudioPlayerFactory.h"
#include "common/timepitch/CPKRubberBandStretcher.h"
#include "externals/Kelpie/library/CAudioPlayerInput.h"
#include "marlow_juce/common/CMBXResource.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

using namespace playertest;

namespace
{
namespace fs = std::filesystem;

// 1.7 s of 330 Hz, 0.28 s of 440 Hz and a last 20 ms burst of 3 kHz, the right channel 0.8 of the
// left: the burst is what a cut end takes first.
constexpr double songSeconds = 2.0, burstStart = 1.98, burstHz = 3000.0;
// (The commas escaped: the filter graph would take them for its own.)
const char* const songExpression = "if(lt(t\\,1.7)\\,0.3*sin(2*PI*330*t)\\,if(lt(t\\,1.98)\\,0.3*sin(2*PI*440*t)\\,0.5*sin(2*PI*3000*t)))";

struct SongFormat
{
    const char* name;
    const char* file;
    std::vector<std::string> encode;
};

const std::vector<SongFormat> songFormats = {
    { "WAV", "song.wav", { "-c:a", "pcm_s16le" } },
    { "FLAC", "song.flac", { "-c:a", "flac" } },
    { "MP3", "song.mp3", { "-c:a", "libmp3lame", "-b:a", "192k" } },
    { "Ogg", "song.ogg", { "-c:a", "libvorbis", "-q:a", "6" } },
};

bool makeSong (const fs::path& path, const SongFormat& f, double seconds = songSeconds)
{
    std::vector<std::string> args { "ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                    std::string ("aevalsrc=") + songExpression + "|0.8*(" + songExpression + "):s=44100:d="
                                        + std::to_string (seconds) };
    args.insert (args.end(), f.encode.begin(), f.encode.end());
    args.push_back (path.string());
    return plektra::test::runProgram (args) == 0;
}

// FFmpeg's own decoding of the file: the song as its decoder has it, frame for frame.
std::vector<std::vector<float>> oracle (const fs::path& path)
{
    return playertest::stereoPrintedBy ({ "ffmpeg", "-nostdin", "-v", "error", "-i", path.string(), "-f", "f32le", "-ac", "2", "-ar", "44100", "-" });
}

// Amplitude of `hz` over `n` frames of `x` from `at` (0 outside the signal).
double amplitudeAt (const std::vector<float>& x, long at, long n, double hz)
{
    if (at < 0 || n <= 0 || static_cast<size_t> (at + n) > x.size())
        return 0.0;
    const double w = 2.0 * std::acos (-1.0) * hz / rate;
    double re = 0.0, im = 0.0;
    for (long i = 0; i < n; ++i)
    {
        re += x[static_cast<size_t> (at + i)] * std::cos (w * static_cast<double> (i));
        im -= x[static_cast<size_t> (at + i)] * std::sin (w * static_cast<double> (i));
    }
    return 2.0 * std::hypot (re, im) / static_cast<double> (n);
}

long firstSound (const std::vector<float>& x, long from = 0)
{
    for (size_t i = static_cast<size_t> (std::max (0L, from)); i < x.size(); ++i)
        if (std::fabs (x[i]) > 1e-4f)
            return static_cast<long> (i);
    return -1;
}

long lastSound (const std::vector<float>& x)
{
    for (size_t i = x.size(); i-- > 0;)
        if (std::fabs (x[i]) > 1e-4f)
            return static_cast<long> (i);
    return -1;
}

// The program's engine, with every guitar module out of the way.
struct Engine
{
    Engine()
    {
        CMBXResource::getInstance();
        engine = CPKEffectManager::getInstance();
        engine->setMessagePoster ([] (std::function<void()>) {});
        for (int m = 0; m < 9; ++m)
            engine->setModuleBypassed (m, true);
    }
    ~Engine()
    {
        CPKEffectManager::releaseInstance();
        CMBXResource::releaseInstance();
    }
    std::unique_ptr<CPKAudioPlayerManager> player (bool sieveOn)
    {
        if (sieveOn)
            engine->enableSieve (true);
        else
            engine->bypassSieve (true);
        return std::make_unique<CPKAudioPlayerManager> (engine, std::make_unique<CPKRubberBandStretcher> (2, rate, 512));
    }
    CPKEffectManager* engine = nullptr;
};

// A song's file read through the player's own opener, its reads held at a frame until released:
// the read-ahead that runs dry there while the device goes on asking for blocks.
class HeldInput : public CAudioPlayerInput
{
public:
    HeldInput (std::unique_ptr<CAudioPlayerInput> in, int64_t holdFrom) : inner (std::move (in)), holdAt (holdFrom) {}
    bool isOpen() const override { return inner->isOpen(); }
    uint32_t getSampleRate() const override { return inner->getSampleRate(); }
    uint16_t getBitsPerSample() const override { return inner->getBitsPerSample(); }
    uint16_t getNumChannels() const override { return inner->getNumChannels(); }
    int64_t getLengthFrames() const override { return inner->getLengthFrames(); }
    int64_t getPositionFrames() const override { return inner->getPositionFrames(); }
    int64_t setPositionFrames (int64_t frame) override
    {
        {
            std::lock_guard<std::mutex> l (m);
            located = armed;
        }
        return inner->setPositionFrames (frame);
    }
    uint32_t readFloat (float* const* channels, uint32_t frames, uint32_t offset) override
    {
        if (inner->getPositionFrames() < holdAt && inner->getPositionFrames() + frames > holdAt)
        {
            std::unique_lock<std::mutex> l (m);
            if (located && ! released)
            {
                reached = true;
                cv.wait (l, [&] { return released; });
            }
        }
        return inner->readFloat (channels, frames, offset);
    }
    // Holds the first read that reaches the frame after the next locate (the decoder reads seconds
    // ahead of the music: before the seek it may be anywhere).
    void arm()
    {
        std::lock_guard<std::mutex> l (m);
        armed = true;
    }
    void release()
    {
        std::lock_guard<std::mutex> l (m);
        released = true;
        cv.notify_all();
    }
    bool hasReached()
    {
        std::lock_guard<std::mutex> l (m);
        return reached;
    }

private:
    std::unique_ptr<CAudioPlayerInput> inner;
    const int64_t holdAt;
    std::mutex m;
    std::condition_variable cv;
    bool armed = false, located = false, released = false, reached = false;
};

bool load (CPKAudioPlayerManager& p, std::unique_ptr<CAudioPlayerInput> input)
{
    const juce::Uuid id;
    p.loadInput (std::move (input), nullptr, id, id, false);
    return waitFor ([&] { return ! p.hasPendingSong(); }) && waitForReadAhead (p);
}

// Blocks as a device asks for them until `done` holds (checked after each block) or `limit` frames
// came out. The read-ahead is given time to refill when it runs low, as the device's time would;
// `paced` plays in real time instead, so that a held reader meets a device that goes on.
std::vector<std::vector<float>> playOut (CPKAudioPlayerManager& p, const std::function<bool()>& done, long limit, bool paced = false)
{
    std::vector<std::vector<float>> out (2);
    float l[512], r[512];
    float* o[] = { l, r };
    auto next = std::chrono::steady_clock::now();
    while (static_cast<long> (out[0].size()) < limit && ! done())
    {
        const auto skipped = p.getSkippedBlocks();
        p.processAudioBlock (o, 512);
        if (p.getSkippedBlocks() != skipped)
            continue;
        out[0].insert (out[0].end(), l, l + 512);
        out[1].insert (out[1].end(), r, r + 512);
        if (paced)
        {
            next += std::chrono::microseconds (11610);
            std::this_thread::sleep_until (next);
        }
        else
            waitForRefill (p);
    }
    return out;
}

struct Heard
{
    long lost = 0;          // frames of the song (at its own rate) not heard at its end
    double burst = 0.0;     // amplitude of the last 20 ms burst where it is due
    long exactUpTo = -1;    // frames heard equal to the decoder's, from the first (-1: not compared)
};

// Where the song's first frame is heard, found by its first sound against the decoder's.
long songStartIn (const std::vector<float>& heard, const std::vector<float>& song, double tempo)
{
    const long o0 = firstSound (heard), s0 = firstSound (song);
    return o0 < 0 || s0 < 0 ? -1 : o0 - std::lround (static_cast<double> (s0) / tempo);
}
} // namespace

// Loop off the music stops after the song's last frame, loop on (its end at the song's end) the
// song's start follows it; either way the 20 ms burst at the end is heard, and at tempo 1 with the
// Sieve out of the way what is heard is the decoder's own samples from the first frame to the last.
TEST (SongEndHeard, EverySongIsHeardToItsLastFrame)
{
    ASSERT_TRUE (plektra::test::hasProgram ("ffmpeg")) << "ffmpeg makes the songs and is the oracle";
    ScratchFolder scratch;
    const fs::path dir (scratch.folder.getFullPathName().toStdString());
    Engine engine;
    std::string table = "format  tempo  loop  sieve  lost frames  burst  exact frames\n";
    for (const auto& format : songFormats)
    {
        const fs::path file = dir / format.file;
        ASSERT_TRUE (makeSong (file, format)) << format.name;
        const auto song = oracle (file);
        ASSERT_EQ (2u, song.size()) << format.name;
        const long songFrames = static_cast<long> (song[0].size());
        for (const double tempo : { 1.0, 0.8 })
            for (const bool loop : { false, true })
                for (const bool sieve : { false, true })
                {
                    SCOPED_TRACE (testing::Message() << format.name << " tempo " << tempo << (loop ? " loop" : "") << (sieve ? " sieve" : ""));
                    auto p = engine.player (sieve);
                    ASSERT_GT (p->getLatency(), 0) << "the engine's Sieve unit sets the latency that cut the end";
                    auto input = openSongFile (juce::String (file.string()));
                    ASSERT_NE (input, nullptr);
                    ASSERT_TRUE (load (*p, std::move (input)));
                    p->setTempoChangeEnabled (true);
                    p->setTempo (tempo);
                    if (loop)
                    {
                        p->setRepeatMode (2);
                        p->setLoopEnabled (true);
                        ASSERT_NEAR (p->getSongLength(), p->getLoopEnd(), 1e-9);
                    }
                    p->setPosition (0.0);
                    ASSERT_TRUE (waitForReadAhead (*p));
                    p->startRecordingAndPlay();
                    const long due = std::lround (static_cast<double> (songFrames) / tempo);
                    const auto out = loop ? playOut (*p, [] { return false; }, due + 30000)
                                          : playOut (*p, [&] { return p->isSongFinished() || p->hasNoSong(); }, 3 * due);
                    // The song's first frame is heard after the pre-roll of the seek to it, at the
                    // stretcher's output frame for the latency's input frames.
                    const long start = std::lround (p->getLatency() / tempo);
                    if (! sieve)
                    {
                        ASSERT_GE (firstSound (out[0]), start - 2048) << "music was heard before the song's start";
                    }
                    Heard h;
                    const long burstAt = start + std::lround (burstStart * rate / tempo);
                    // The burst's middle 12 ms, clear of the stretcher's smearing at its edges.
                    h.burst = amplitudeAt (out[0], burstAt + std::lround (0.004 * rate / tempo), std::lround (0.012 * rate), burstHz);
                    if (! loop)
                    {
                        const long last = lastSound (out[0]);
                        h.lost = std::lround (static_cast<double> (start + due - 1 - last) * tempo);
                    }
                    else
                    {
                        // Sound without a break across the end (a seek's pre-roll is digital zero),
                        // and, where the Sieve leaves the song as it is, the song's start after it.
                        long longest = 0;
                        for (long i = start + due - 13230, zeros = 0; i < start + due + 4410 && i < static_cast<long> (out[0].size()); ++i)
                        {
                            zeros = out[0][static_cast<size_t> (i)] == 0.0f && out[1][static_cast<size_t> (i)] == 0.0f ? zeros + 1 : 0;
                            longest = std::max (longest, zeros);
                        }
                        h.lost = longest > 64 ? longest : 0;
                        if (! sieve)
                        {
                            EXPECT_GT (amplitudeAt (out[0], start + due + 2000, 4000, 330.0), 0.2) << "the song's start does not follow its end";
                        }
                    }
                    if (tempo == 1.0 && ! sieve)
                    {
                        h.exactUpTo = 0;
                        while (h.exactUpTo < songFrames && start + h.exactUpTo < static_cast<long> (out[0].size())
                               && std::fabs (out[0][static_cast<size_t> (start + h.exactUpTo)] - song[0][static_cast<size_t> (h.exactUpTo)]) <= 1e-5f
                               && std::fabs (out[1][static_cast<size_t> (start + h.exactUpTo)] - song[1][static_cast<size_t> (h.exactUpTo)]) <= 1e-5f)
                            ++h.exactUpTo;
                        EXPECT_EQ (songFrames, h.exactUpTo) << "the heard music leaves the decoder's samples at frame " << h.exactUpTo;
                    }
                    char line[160];
                    std::snprintf (line, sizeof (line), "%-7s %4.0f%%  %-4s  %-5s  %11ld  %5.2f  %s\n", format.name, tempo * 100,
                                   loop ? "on" : "off", sieve ? "on" : "off", h.lost, h.burst,
                                   h.exactUpTo < 0 ? "-" : (std::to_string (h.exactUpTo) + " of " + std::to_string (songFrames)).c_str());
                    table += line;
                    // A frame or two of rounding at a tempo that is not 1; none at 1.
                    // The Sieve's and the stretcher's processing ring on a little after the end;
                    // at tempo 1 without them the music ends on the song's last frame.
                    if (tempo == 1.0 && ! sieve)
                        EXPECT_EQ (0, h.lost) << "frames of the song's end not heard";
                    else
                        EXPECT_LE (h.lost, 2) << "frames of the song's end not heard";
                    // The Sieve takes out what both channels share: its burst is not looked for.
                    if (! sieve)
                    {
                        EXPECT_GT (h.burst, 0.3) << "the last 20 ms burst is not heard";
                    }
                    if (! loop)
                    {
                        EXPECT_TRUE (waitFor ([&] { return p->hasNoSong(); })) << "the song did not end";
                    }
                    p->stop();
                }
    }
    std::printf ("%s", table.c_str());
}

// The read-ahead held up for a second just before a song's last block, and again before the end of
// a loop inside a song: the music pauses and goes on where it stopped, every frame heard once.
TEST (SongEndHeard, AReaderHeldNearAnEndPausesAndLosesNothing)
{
    ASSERT_TRUE (plektra::test::hasProgram ("ffmpeg"));
    ScratchFolder scratch;
    const fs::path dir (scratch.folder.getFullPathName().toStdString());
    const fs::path file = dir / "song.wav";
    // Longer than the decoder reads ahead (6 s), so that its read of the last block comes while
    // the song plays.
    ASSERT_TRUE (makeSong (file, songFormats[0], 9.0));
    const auto song = oracle (file);
    ASSERT_EQ (2u, song.size());
    const long songFrames = static_cast<long> (song[0].size());
    Engine engine;
    for (const bool loop : { false, true })
    {
        SCOPED_TRACE (loop ? "loop from 0.5 s to 4 s" : "song end");
        auto p = engine.player (false);
        // The loop long enough for the decoder to have primed its output before the hold.
        const double loopStart = 0.5, loopEnd = 4.0;
        const long endFrame = loop ? std::lround (loopEnd * rate) : songFrames;
        auto input = std::make_unique<HeldInput> (openSongFile (juce::String (file.string())), endFrame - 1);
        auto* held = input.get();
        // Let go also when an assertion ends the case early, so that the player can close it.
        const std::unique_ptr<HeldInput, void (*) (HeldInput*)> letGo (held, [] (HeldInput* h) { h->release(); });
        ASSERT_TRUE (load (*p, std::move (input)));
        if (loop)
        {
            p->setRepeatMode (2);
            p->setLoopEnd (loopEnd);
            p->setLoopStart (loopStart);
            p->setLoopEnabled (true);
        }
        // Armed before the seek, whose read from the start reaches the loop's end at once (and the
        // song's while it plays).
        held->arm();
        p->setPosition (loop ? loopStart : 0.0);
        ASSERT_TRUE (waitForReadAhead (*p));
        p->startRecordingAndPlay();
        // Up to the hold, then in real time until the read-ahead has run dry and a second on.
        auto before = playOut (*p, [&] { return held->hasReached(); }, 10 * songFrames);
        ASSERT_TRUE (held->hasReached());
        const auto dry = playOut (*p, [&] { return p->getSieveRingFill() < 512; }, 10 * songFrames, true);
        for (int c = 0; c < 2; ++c)
            before[static_cast<size_t> (c)].insert (before[static_cast<size_t> (c)].end(), dry[static_cast<size_t> (c)].begin(), dry[static_cast<size_t> (c)].end());
        const auto paused = playOut (*p, [] { return false; }, std::lround (rate), true);
        const double pausedAt = p->getPosition();
        held->release();
        const long rest = loop ? std::lround ((loopEnd - loopStart) * rate) + 20000 : 2 * songFrames;
        const auto after = playOut (*p, [&] { return ! loop && (p->isSongFinished() || p->hasNoSong()); }, rest);
        EXPECT_FALSE (p->isSongFinished() && loop) << "the held loop ended the song";
        for (int c = 0; c < 2; ++c)
        {
            before[static_cast<size_t> (c)].insert (before[static_cast<size_t> (c)].end(), paused[static_cast<size_t> (c)].begin(), paused[static_cast<size_t> (c)].end());
            before[static_cast<size_t> (c)].insert (before[static_cast<size_t> (c)].end(), after[static_cast<size_t> (c)].begin(), after[static_cast<size_t> (c)].end());
        }
        const auto& out = before;
        // Where the song's frame `from` is heard (after the pre-roll of the seek to it).
        const long from = loop ? std::lround (loopStart * rate) : 0;
        const std::vector<float> played (song[0].begin() + from, song[0].end());
        const long start = songStartIn (out[0], played, 1.0);
        ASSERT_GE (start, 0);
        // The pause: the longest run of digital zero once the music has begun.
        long gapAt = -1, gap = 0;
        for (long i = start, run0 = 0; i < static_cast<long> (out[0].size()); ++i)
        {
            run0 = out[0][static_cast<size_t> (i)] == 0.0f && out[1][static_cast<size_t> (i)] == 0.0f ? run0 + 1 : 0;
            if (run0 > gap && i - run0 + 1 < start + endFrame - from)
            {
                gap = run0;
                gapAt = i - run0 + 1;
            }
        }
        const long frames = endFrame - from;
        std::printf ("%s: paused %ld frames (position %.4f s), %ld frames before the end\n", loop ? "loop" : "song", gap, pausedAt,
                     start + frames - gapAt);
        EXPECT_GT (gap, std::lround (0.8 * rate)) << "the held reader did not pause the music";
        EXPECT_GT (start + frames - gapAt, 0) << "the pause came after the end";
        // With the pause taken out, the song's frames from the first, each once, up to the end (and,
        // in the loop, the loop start after it).
        auto heardAt = [&] (long k) { return start + k < gapAt ? start + k : start + k + gap; };
        long i = 0;
        for (; i < frames && heardAt (i) < static_cast<long> (out[0].size()); ++i)
            if (std::fabs (out[0][static_cast<size_t> (heardAt (i))] - played[static_cast<size_t> (i)]) > 1e-5f)
                break;
        EXPECT_EQ (frames, i) << "the music after the pause is not the song where it stopped";
        if (loop)
        {
            EXPECT_GT (amplitudeAt (out[0], heardAt (frames) + 2000, 4000, 330.0), 0.2) << "the loop did not go round to its start";
        }
        else
            EXPECT_LE (lastSound (out[0]), heardAt (frames - 1)) << "more was heard than the song";
        p->stop();
    }
}

// The loop's end dropped on the marker line before the play position while the loop plays: the
// music goes to the loop start once and on from there, with no digital silence, at tempo 1 and at
// 80 % with the pitch two semitones up.
TEST (SongEndHeard, ALoopEndDroppedBeforeThePositionJumpsOnceWithoutSilence)
{
    ASSERT_TRUE (plektra::test::hasProgram ("ffmpeg"));
    ScratchFolder scratch;
    const fs::path dir (scratch.folder.getFullPathName().toStdString());
    const fs::path file = dir / "song.wav";
    ASSERT_TRUE (makeSong (file, songFormats[0], 6.0));
    Engine engine;
    struct Case
    {
        double tempo, semitones;
    };
    for (const Case c : { Case { 1.0, 0.0 }, Case { 0.8, 2.0 } })
    {
        SCOPED_TRACE (testing::Message() << "tempo " << c.tempo << ", " << c.semitones << " semitones");
        auto p = engine.player (false);
        ASSERT_TRUE (load (*p, openSongFile (juce::String (file.string()))));
        p->setTempoChangeEnabled (true);
        p->setTempo (c.tempo);
        p->setPitchChangeEnabled (true);
        p->setPitch (std::pow (2.0, c.semitones / 12.0));
        p->setRepeatMode (2);
        p->setLoopEnd (5.0);
        p->setLoopEnabled (true);
        p->setPosition (0.0);
        ASSERT_TRUE (waitForReadAhead (*p));
        p->startRecordingAndPlay();
        playOut (*p, [&] { return p->getPosition() >= 3.0; }, 10 * 44100);
        // The read-ahead as it stands while a device plays: filled to its goal.
        ASSERT_TRUE (waitFor ([&] { return p->getPlainRingFill() >= CPKAudioPlayerManager::fillGoal; }));
        // What the marker line does when the loop end's marker is dropped at 2.5 s: the marker
        // follows the pointer's moves and, 0.15 s later, the release puts it a hair further on.
        double last = p->getPosition();
        p->setMarkerTime (p->getLoopEndMarkerIndex(), 2.5);
        EXPECT_DOUBLE_EQ (2.5, p->getLoopEnd());
        int jumps = p->getPosition() < last ? 1 : 0;
        last = p->getPosition();
        long blocks = 0;
        const auto out = playOut (*p, [&] {
            const double now = p->getPosition();
            jumps += now < last - 1e-9 ? 1 : 0;
            last = now;
            if (++blocks == 13)
                p->setMarkerTime (p->getLoopEndMarkerIndex(), 2.51);
            return false;
        }, std::lround (1.5 * rate), true);
        EXPECT_DOUBLE_EQ (2.51, p->getLoopEnd());
        long longest = 0;
        for (long i = 0, zeros = 0; i < static_cast<long> (out[0].size()); ++i)
        {
            zeros = out[0][static_cast<size_t> (i)] == 0.0f && out[1][static_cast<size_t> (i)] == 0.0f ? zeros + 1 : 0;
            longest = std::max (longest, zeros);
        }
        std::printf ("tempo %.0f %%, %+.0f semitones: %d jump(s), longest digital silence %ld frames (%.1f ms)\n", c.tempo * 100,
                     c.semitones, jumps, longest, longest * 1000.0 / rate);
        EXPECT_EQ (1, jumps) << "the position did not go to the loop start once";
        EXPECT_LT (longest, 64) << "the music fell silent after the drop";
        EXPECT_LT (p->getPosition(), 2.5);
        p->stop();
    }
}
