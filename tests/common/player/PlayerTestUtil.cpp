#include "PlayerTestUtil.h"

#include "tests/support/TestSupport.h"

#include "common/player/CPKAudioPlayerFactory.h"
#include "common/timepitch/CPKFakeTimeStretcher.h"
#include "externals/Kelpie/library/CAudioPlayerInput.h"

#include <chrono>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <thread>

namespace playertest
{
std::vector<std::vector<float>> stereoPrintedBy (const std::vector<std::string>& command)
{
    std::string raw;
    if (plektra::test::runProgram (command, &raw) != 0)
        return {};
    const size_t frames = raw.size() / 8;
    std::vector<std::vector<float>> ch (2, std::vector<float> (frames));
    for (size_t i = 0; i < frames; ++i)
    {
        std::memcpy (&ch[0][i], raw.data() + 8 * i, 4);
        std::memcpy (&ch[1][i], raw.data() + 8 * i + 4, 4);
    }
    return ch;
}

void writeFloatWav (const juce::File& file, const std::vector<float>& left, const std::vector<float>& right)
{
    juce::MemoryOutputStream out;
    const auto frames = static_cast<uint32_t> (left.size());
    const uint32_t dataBytes = frames * 8;
    out.write ("RIFF", 4);
    out.writeInt (static_cast<int> (36 + dataBytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (3); // IEEE float
    out.writeShort (2);
    out.writeInt (44100);
    out.writeInt (44100 * 8);
    out.writeShort (8);
    out.writeShort (32);
    out.write ("data", 4);
    out.writeInt (static_cast<int> (dataBytes));
    for (uint32_t i = 0; i < frames; ++i)
    {
        out.writeFloat (left[i]);
        out.writeFloat (right[i]);
    }
    file.replaceWithData (out.getData(), out.getDataSize());
}

std::vector<float> tone (double hz, double seconds, double amplitude)
{
    std::vector<float> x (static_cast<size_t> (seconds * rate));
    const double w = 2.0 * std::acos (-1.0) * hz / rate;
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float> (amplitude * std::sin (w * static_cast<double> (i)));
    return x;
}

std::unique_ptr<CPKAudioPlayerManager> makePlayer()
{
    return std::make_unique<CPKAudioPlayerManager> (nullptr, std::make_unique<CPKFakeTimeStretcher> (512));
}

bool waitFor (const std::function<bool()>& done, double seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
    while (! done())
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    return true;
}

bool waitForReadAhead (CPKAudioPlayerManager& p)
{
    return waitFor ([&] {
        // Silent blocks wake the thread, which keeps filling until the fill goal (of the plain ring,
        // which leads the processed one by the latency).
        if (p.getSeekTarget() < 0.0 && ! p.isRefilling() && ! p.hasPendingSong() && p.getPlainRingFill() >= 18432)
            return true;
        float l[512], r[512];
        float* out[] = { l, r };
        const int state = p.getPlayState();
        if (state != 2)
            p.processAudioBlock (out, 512); // silent while not playing: only wakes the thread
        return false;
    });
}

bool loadAndWait (CPKAudioPlayerManager& p, const juce::File& file, double lengthOverride)
{
    auto input = openSongFile (file.getFullPathName());
    if (input == nullptr)
        return false;
    const juce::Uuid id;
    p.loadInput (std::move (input), nullptr, id, id, false, lengthOverride);
    return waitFor ([&] { return ! p.hasPendingSong(); }) && waitForReadAhead (p);
}

void waitForRefill (CPKAudioPlayerManager& p)
{
    // More than any block takes (the stretcher's first engaged block, its lead with it, about 6,700
    // frames), and less than the Sieve's ring holds once the thread stops reading: the plain ring's
    // goal of 18,432 frames less the Sieve's latency of 8,192.
    constexpr int enough = 8192;
    if (p.getSieveRingFill() < enough)
        waitFor ([&] { return p.getSieveRingFill() >= enough || p.isSongFinished() || p.isReadAheadAtEnd(); }, 60.0);
}

std::vector<float> play (CPKAudioPlayerManager& p, int frames, int block, std::vector<float>* right)
{
    std::vector<float> l (static_cast<size_t> (frames)), r (static_cast<size_t> (frames));
    for (int done = 0; done < frames;)
    {
        const int n = std::min (block, frames - done);
        float* out[] = { l.data() + done, r.data() + done };
        // A block that meets the manager's thread holding the block lock is silent and moves
        // nothing, as on a device; the tests compare music, so such a block is played again.
        const auto skipped = p.getSkippedBlocks();
        p.processAudioBlock (out, n);
        if (p.getSkippedBlocks() != skipped)
            continue;
        done += n;
        // Real time for the thread: it refills while the device would be playing.
        waitForRefill (p);
    }
    if (right != nullptr)
        *right = r;
    return l;
}

TempFolder::TempFolder (const juce::File& f)
{
    if (const char* home = std::getenv ("PLEKTRA_HOME"))
    {
        previous = home;
        hadPrevious = true;
    }
    setenv ("PLEKTRA_HOME", f.getFullPathName().toRawUTF8(), 1);
}
TempFolder::~TempFolder()
{
    if (hadPrevious)
        setenv ("PLEKTRA_HOME", previous.c_str(), 1);
    else
        unsetenv ("PLEKTRA_HOME");
}

// mkdtemp: test processes run side by side, and a name merely free when looked at can be taken by
// another process whose clean-up then deletes this one's files.
ScratchFolder::ScratchFolder()
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("plektra_player_XXXXXX").getFullPathName().toStdString();
    if (mkdtemp (pattern.data()) != nullptr)
        folder = juce::File (juce::String (pattern));
}

ScratchFolder::~ScratchFolder() { folder.deleteRecursively(); }
} // namespace playertest
