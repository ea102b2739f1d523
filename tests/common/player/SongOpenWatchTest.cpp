#include "PlayerTestUtil.h"

#include "common/player/CPKAudioPlayerFactory.h"
#include "common/player/CPKSongOpenNote.h"
#include "externals/Kelpie/library/CAudioPlayerInput.h"
#include "marlow_juce/common/CMBXResource.h"
#include "platform/media/MediaByteSource.h"
#include "platform/media/MediaDecoder.h"
#include "platform/media/OpenWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <thread>
#include <unistd.h>

using namespace playertest;

namespace
{
struct OpenerSaw
{
    std::atomic<bool> stopped { false }, returned { false };
};

// An opener that reads for ever, each read as the row says, until its watch tells it to stop.
SongOpener readsUntilStopped (std::shared_ptr<OpenerSaw> saw, std::chrono::milliseconds firstRead, std::chrono::milliseconds eachRead)
{
    return [saw, firstRead, eachRead] (const juce::String&) {
        for (int n = 0;; ++n)
        {
            if (plektra::media::openStopped())
            {
                saw->stopped = true;
                break;
            }
            const auto took = n == 0 ? firstRead : eachRead;
            std::this_thread::sleep_for (took);
            plektra::media::noteRead (65536, std::chrono::duration_cast<std::chrono::microseconds> (took).count());
        }
        saw->returned = true;
        return std::unique_ptr<CAudioPlayerInput>();
    };
}

double secondsSince (std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - t).count();
}

// A song's bytes from a file, each read taking its time: inside the read, as a disk or a network
// that does not answer would (it is timed), or in work of the reader's own between quick reads (it
// is not), as a reader that churns through a damaged file would. Like the program's sources, it
// reads nothing once its open was given up.
class PacedSource : public plektra::media::MediaByteSource
{
public:
    PacedSource (const std::string& path, std::chrono::milliseconds insideRead, std::chrono::milliseconds besideRead)
        : fd (::open (path.c_str(), O_RDONLY | O_CLOEXEC)), inside (insideRead), beside (besideRead)
    {
    }
    ~PacedSource() override { ::close (fd); }
    int64_t read (uint8_t* dst, int64_t count) override
    {
        if (plektra::media::openStopped())
            return -1;
        for (const auto until = std::chrono::steady_clock::now() + beside; std::chrono::steady_clock::now() < until;)
        {
        }
        const plektra::media::TimedRead timed;
        std::this_thread::sleep_for (inside);
        const auto n = ::pread (fd, dst, static_cast<size_t> (count), at);
        at += std::max<int64_t> (n, 0);
        timed.done (n);
        return n;
    }
    int64_t seekTo (int64_t position) override { return position < 0 ? -1 : at = position; }
    int64_t size() override { return ::lseek (fd, 0, SEEK_END); }

private:
    int fd;
    int64_t at = 0;
    std::chrono::milliseconds inside, beside;
};
} // namespace

// An opening that misses its deadline is stopped (its reads fail, its thread ends by itself), and
// what its reads came to tells the user why: reads that were slow, each or all together, are a
// disk or a network that does not answer; quick reads that went on and on are the file itself.
TEST (OpenSongFileWithin, ALateOpeningIsStoppedAndToldBySpeedOfItsReads)
{
    CMBXResource::getInstance();
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("song.flac");
    ASSERT_TRUE (file.replaceWithText ("fLaC and then junk"));
    const struct
    {
        const char* name;
        int deadlineMs;
        int firstReadMs, eachReadMs;
        SongOpenFailure failure;
    } rows[] = {
        { "every read slow", 600, 150, 150, SongOpenFailure::timedOut },
        { "one read of over a second among quick ones", 2500, 1100, 0, SongOpenFailure::timedOut },
        { "quick reads on and on", 600, 0, 0, SongOpenFailure::damaged },
    };
    juce::String titles[2];
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto saw = std::make_shared<OpenerSaw>();
        const auto started = std::chrono::steady_clock::now();
        auto result = openSongFileWithin (file.getFullPathName(), row.deadlineMs,
                                          readsUntilStopped (saw, std::chrono::milliseconds (row.firstReadMs),
                                                             std::chrono::milliseconds (row.eachReadMs)));
        const double waited = secondsSince (started);
        EXPECT_EQ (result.input, nullptr);
        EXPECT_EQ (result.failure, row.failure);
        EXPECT_GE (waited, row.deadlineMs / 1000.0 - 0.01);
        EXPECT_LT (waited, row.deadlineMs / 1000.0 + 3.0);
        // The opener saw the stop and ended: nothing reads on after nobody waits.
        EXPECT_TRUE (waitFor ([&] { return saw->returned.load(); }, 10.0));
        EXPECT_TRUE (saw->stopped.load());
        const auto said = describeSongOpenFailure (result.failure, file.getFullPathName());
        EXPECT_TRUE (said.message.contains (file.getFullPathName())) << said.message;
        EXPECT_FALSE (said.message.contains ("***"));
        titles[row.failure == SongOpenFailure::damaged ? 1 : 0] = said.title;
    }
    EXPECT_EQ (titles[0], "The audio file did not open in time.");
    EXPECT_EQ (titles[1], "The audio file seems to be damaged.");
    EXPECT_TRUE (describeSongOpenFailure (SongOpenFailure::damaged, "x").message.contains ("damaged"));
    EXPECT_TRUE (describeSongOpenFailure (SongOpenFailure::timedOut, "x").message.contains ("does not answer"));
    CMBXResource::releaseInstance();
}

// The media decoder itself, opening a song through FFmpeg, is stopped by the watch at the deadline:
// it ends within the grace that follows (its next read or FFmpeg's own check sees the stop), and the
// pace of its reads tells a slow disk from a reader that works on and on.
TEST (OpenSongFileWithin, TheMediaDecodersOpenEndsSoonAfterItIsGivenUp)
{
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("song.wav");
    const auto x = tone (440.0, 2.0);
    writeFloatWav (file, x, x);
    const struct
    {
        const char* name;
        int deadlineMs;
        int insideReadMs, besideReadMs;
        SongOpenFailure failure;
    } rows[] = {
        { "every read slow", 300, 150, 0, SongOpenFailure::timedOut },
        { "quick reads among the reader's own work", 150, 0, 60, SongOpenFailure::damaged },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        struct Saw
        {
            std::atomic<bool> returned { false }, stopped { false };
            std::atomic<int> result { -1 };
            std::chrono::steady_clock::time_point at;
        };
        auto saw = std::make_shared<Saw>();
        const auto path = file.getFullPathName().toStdString();
        const auto started = std::chrono::steady_clock::now();
        auto result = openSongFileWithin (file.getFullPathName(), row.deadlineMs, [saw, path, row] (const juce::String&) {
            plektra::media::MediaDecoder decoder;
            saw->result = decoder.open (std::make_unique<PacedSource> (path, std::chrono::milliseconds (row.insideReadMs),
                                                                       std::chrono::milliseconds (row.besideReadMs)));
            saw->stopped = plektra::media::openStopped();
            saw->at = std::chrono::steady_clock::now();
            saw->returned = true;
            return std::unique_ptr<CAudioPlayerInput>();
        });
        EXPECT_EQ (result.input, nullptr);
        EXPECT_EQ (result.failure, row.failure);
        ASSERT_TRUE (waitFor ([&] { return saw->returned.load(); }, 10.0));
        EXPECT_TRUE (saw->stopped.load()) << "the open ended before its deadline";
        EXPECT_NE (saw->result.load(), plektra::media::MediaDecoder::openOk);
        // The stop came at the deadline; the open ended within the grace of half a second after it,
        // give or take the read or the work under way (on a busy machine, a little more).
        const double endedAfter = std::chrono::duration<double> (saw->at - started).count();
        EXPECT_LT (endedAfter, row.deadlineMs / 1000.0 + 0.5 + std::max (row.insideReadMs, row.besideReadMs) / 1000.0 + 0.5);
    }
}

// An opening stuck inside one read that never returns (it does not look at the watch) is a folder
// that does not answer, even though no read was reported yet; an opening that ends with its input
// in time is handed over whole.
TEST (OpenSongFileWithin, AnOpeningStuckInAReadIsTheFolderNotTheFile)
{
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("song.wav");
    const auto x = tone (440.0, 0.5);
    writeFloatWav (file, x, x);
    auto release = std::make_shared<std::atomic<bool>> (false);
    auto result = openSongFileWithin (file.getFullPathName(), 300, [release] (const juce::String& path) {
        while (! release->load())
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        return openSongFile (path);
    });
    EXPECT_EQ (result.input, nullptr);
    EXPECT_EQ (result.failure, SongOpenFailure::timedOut);
    release->store (true);

    result = openSongFileWithin (file.getFullPathName(), 10000, {});
    ASSERT_NE (result.input, nullptr);
    EXPECT_EQ (result.failure, SongOpenFailure::none);
    EXPECT_EQ (result.input->getLengthFrames(), static_cast<int64_t> (x.size()));
}

// The note names the song it was written for, a later run reads it back as left over, and removing
// an older note leaves the newer one; what is not such a note is no left-over.
TEST (CPKSongOpenNote, NamesTheSongUntilRemovedAndIsReadBackByTheNextRun)
{
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("SongBeingOpened.xml");
    const juce::Uuid first, second;
    const juce::String firstPath = "/music/a \"quoted\" <song>.flac", secondPath = "/music/b.wav";
    {
        CPKSongOpenNote note (file);
        EXPECT_TRUE (note.getLeftOver().isEmpty());
        const auto one = note.write (firstPath, first);
        ASSERT_NE (one, 0u);
        const auto two = note.write (secondPath, second);
        ASSERT_NE (two, 0u);
        note.removeIf (one); // the first song's settling came late: the second's note stays
        EXPECT_TRUE (file.existsAsFile());
    }
    {
        CPKSongOpenNote nextRun (file);
        EXPECT_EQ (nextRun.getLeftOver().path, secondPath);
        EXPECT_EQ (nextRun.getLeftOver().songId, second);
        EXPECT_TRUE (nextRun.endedLastRun (secondPath, juce::Uuid::null()));
        EXPECT_TRUE (nextRun.endedLastRun ("/moved/b.wav", second));
        EXPECT_FALSE (nextRun.endedLastRun (firstPath, first));
        EXPECT_TRUE (file.existsAsFile()) << "reading the note removed it";
        const auto three = nextRun.write (firstPath, first);
        nextRun.removeIf (three);
        EXPECT_FALSE (file.existsAsFile());
    }
    for (const char* text : { "", "not xml", "<Other Path=\"/music/a.flac\"/>" })
    {
        SCOPED_TRACE (text);
        ASSERT_TRUE (file.replaceWithText (text));
        CPKSongOpenNote note (file);
        EXPECT_TRUE (note.getLeftOver().isEmpty());
        EXPECT_FALSE (note.endedLastRun ("/music/a.flac", juce::Uuid::null()));
    }
}
