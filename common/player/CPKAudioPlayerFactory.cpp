#include "common/player/CPKAudioPlayerFactory.h"

#include "common/app/CPKSystemErrorText.h"
#include "common/app/CPKTextHelpers.h"
#include "common/audio/CPKAudioFileConverter.h"
#include "common/player/CPKFileReaderAudioPlayer.h"
#include "common/player/CPKRawPcmAudioPlayer.h"
#include "common/player/CPKWMAudioPlayer.h"
#include "externals/Kelpie/library/AudioFileFactory.h"
#include "externals/Kelpie/library/CAudioPlayerInput.h"
#include "marlow_juce/common/CMBXApplicationFolders.h"
#include "marlow_juce/common/CMBXResource.h"
#include "platform/media/MediaDecoder.h"
#include "platform/media/OpenWatch.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

std::unique_ptr<CAudioPlayerInput> openSongFile (const juce::String& path)
{
    // The one place the player opens songs: the audio-file factory picks the reader, so every format
    // the library imports also plays.
    return std::unique_ptr<CAudioPlayerInput> (openAudioInput (path.toWideCharPointer()));
}

namespace
{
// A plain file that says it is FLAC and holds no audio frame after its header: what the user is
// told names that, not just that the file does not open. A FIFO or a device is never opened here.
bool isFlacWithoutAudio (const std::string& path, const struct stat& st)
{
    if (! S_ISREG (st.st_mode))
        return false;
    plektra::media::FileByteSource source (path);
    return source.isOpen() && plektra::media::findFlacFrames (source) == plektra::media::FlacFrames::missing;
}
} // namespace

SongOpenFailure classifyLateOpen (const LateOpenReading& reading)
{
    constexpr int64_t slowRead = 1000 * 1000;
    if (! reading.endedWhenStopped || reading.slowestReadMicros >= slowRead)
        return SongOpenFailure::timedOut;
    if (reading.elapsedMicros > 0 && reading.readMicros * 2 >= reading.elapsedMicros)
        return SongOpenFailure::timedOut;
    return SongOpenFailure::damaged;
}

SongOpenResult openSongFileWithin (const juce::String& path, int timeoutMs, SongOpener opener)
{
    struct Handover
    {
        std::mutex lock;
        std::condition_variable ended;
        bool done = false;
        SongOpenResult result;
    };
    auto handover = std::make_shared<Handover>();
    auto watch = std::make_shared<plektra::media::OpenWatch>();
    if (! opener)
        opener = openSongFile;
    // Even the look-up waits on a folder that does not answer, so it runs on the thread as well.
    auto open = [handover, watch, path, opener = std::move (opener)] {
        SongOpenResult r;
        {
            const plektra::media::ScopedOpenWatch watched (watch);
            struct stat st {};
            const auto narrow = path.toStdString();
            if (path.isEmpty() || (::stat (narrow.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)))
                r.failure = SongOpenFailure::missing;
            else
            {
                r.input = opener (path);
                if (r.input == nullptr && ! plektra::media::openStopped())
                {
                    r.failure = isFlacWithoutAudio (narrow, st) ? SongOpenFailure::flacWithoutAudio : SongOpenFailure::unreadable;
                    // Why the readers got nothing, when the system refused them the file: one open
                    // that does not wait (a FIFO's neither), after the readers', on this watched thread.
                    if (r.failure == SongOpenFailure::unreadable)
                    {
                        if (const int fd = ::open (narrow.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0)
                            ::close (fd);
                        else if (errno != ENOENT && errno != ENOTDIR)
                            r.refusal = errno;
                    }
                }
            }
            // A reader opened while it was told to stop read only part of its file: it goes here,
            // on this thread, and nobody gets it.
            if (watch->stop.load())
                r = {};
        }
        std::lock_guard<std::mutex> guard (handover->lock);
        handover->result = std::move (r);
        handover->done = true;
        handover->ended.notify_all();
    };
    const auto started = std::chrono::steady_clock::now();
    try
    {
        // Detached: a read stuck in a file system that does not answer cannot be waited for; the
        // thread holds what it uses (the handover, the watch, the opener) until it ends.
        std::thread (open).detach();
    }
    catch (const std::system_error&)
    {
        open(); // no thread to be had: the caller waits as it always did
    }
    std::unique_lock<std::mutex> guard (handover->lock);
    if (handover->ended.wait_for (guard, std::chrono::milliseconds (std::max (0, timeoutMs)), [&] { return handover->done; }))
        return std::move (handover->result);

    LateOpenReading reading;
    reading.elapsedMicros = std::chrono::duration_cast<std::chrono::microseconds> (std::chrono::steady_clock::now() - started).count();
    watch->stop.store (true);
    // A reader that checks the watch between its reads ends at once; one stuck inside a read does not.
    constexpr int stopGraceMs = 500;
    reading.endedWhenStopped = handover->ended.wait_for (guard, std::chrono::milliseconds (stopGraceMs), [&] { return handover->done; });
    reading.reads = watch->reads.load();
    reading.readMicros = watch->readMicros.load();
    reading.slowestReadMicros = watch->slowestReadMicros.load();
    // An opening that ended right at the deadline, before it saw the stop, is whole: it is taken.
    if (handover->done && handover->result.input != nullptr)
        return std::move (handover->result);
    return { nullptr, classifyLateOpen (reading) };
}

SongOpenFailureText describeSongOpenFailure (SongOpenFailure failure, const juce::String& path, int refusal)
{
    auto* resources = CMBXResource::instance();
    auto text = [resources] (const char* key) { return resources != nullptr ? resources->getString (key) : juce::String(); };
    if (failure == SongOpenFailure::unreadable && refusal != 0)
        return { text ("AlertDialogWindow_SongCannotBeRead_Title"),
                 fillPlaceholders (text ("AlertDialogWindow_SongCannotBeOpened_Message"), { path, systemErrorText (refusal, resources) }) };
    if (failure == SongOpenFailure::unreadable)
        return { text ("AlertDialogWindow_SongCannotBeRead_Title"), text ("AlertDialogWindow_SongCannotBeRead_Message").replace ("***", path) };
    if (failure == SongOpenFailure::flacWithoutAudio)
        return { text ("AlertDialogWindow_SongCannotBeRead_Title"),
                 text ("AlertDialogWindow_FlacWithoutAudio_Message").replace ("***", path) };
    if (failure == SongOpenFailure::timedOut)
        return { text ("AlertDialogWindow_SongDidNotOpenInTime_Title"),
                 text ("AlertDialogWindow_SongDidNotOpenInTime_Message").replace ("***", path) };
    if (failure == SongOpenFailure::damaged)
        return { text ("AlertDialogWindow_SongDamaged_Title"), text ("AlertDialogWindow_SongDamaged_Message").replace ("***", path) };
    return {};
}

juce::String songFilePath (const juce::XmlElement& song)
{
    juce::String path = song.getStringAttribute ("Path");
    if (song.getStringAttribute ("ParentPath") == "Rhythm Patterns")
        path = getRhythmPatternsFolder() + path;
    return path;
}

std::unique_ptr<CPKAudioPlayer> createPlayerForFile (const juce::String& path, double sampleRate)
{
    std::unique_ptr<CPKAudioPlayer> player = std::make_unique<CPKWavAudioPlayer> (path, sampleRate);
    if (! player->isOpen())
        player = std::make_unique<CPKAiffAudioPlayer> (path, sampleRate);
    if (! player->isOpen())
        player = CPKWMAudioPlayer::create (path, sampleRate);
    if (player == nullptr || ! player->isOpen())
        player = std::make_unique<CPKQTAudioPlayer> (path, sampleRate);
    if (! player->isOpen())
        player = std::make_unique<CPKPcmAudioPlayer> (path, sampleRate);
    if (! player->isOpen())
        return nullptr;
    player->resetRange();
    return player;
}

void readRawTakeThroughPlayer (CPKAudioFileConverter& converter)
{
    auto reader = std::make_shared<CPKRawPcmAudioPlayer> (converter.getSourcePath(), CPKAudioFileConverter::sampleRate, 0);
    reader->resetRange();
    converter.setFrameReader ([reader] (float** channels, int frames) { return reader->readFrames (channels, frames); });
}
