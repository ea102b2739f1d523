#include "common/player/CPKAudioPlayerFactory.h"

#include "common/audio/CPKAudioFileConverter.h"
#include "common/player/CPKFileReaderAudioPlayer.h"
#include "common/player/CPKRawPcmAudioPlayer.h"
#include "common/player/CPKWMAudioPlayer.h"
#include "externals/Kelpie/library/AudioFileFactory.h"
#include "externals/Kelpie/library/CAudioPlayerInput.h"
#include "marlow_juce/common/CMBXApplicationFolders.h"
#include "marlow_juce/common/CMBXResource.h"
#include "platform/media/MediaDecoder.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>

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

SongOpenResult openSongFileWithin (const juce::String& path, int timeoutMs, SongOpener opener)
{
    struct Handover
    {
        std::mutex lock;
        std::condition_variable ended;
        bool done = false;
        bool abandoned = false;
        SongOpenResult result;
    };
    auto handover = std::make_shared<Handover>();
    if (! opener)
        opener = openSongFile;
    // Even the look-up waits on a folder that does not answer, so it runs on the thread as well.
    auto open = [handover, path, opener = std::move (opener)] {
        SongOpenResult r;
        struct stat st {};
        const auto narrow = path.toStdString();
        if (path.isEmpty() || (::stat (narrow.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)))
            r.failure = SongOpenFailure::missing;
        else
        {
            r.input = opener (path);
            r.failure = r.input != nullptr                ? SongOpenFailure::none
                        : isFlacWithoutAudio (narrow, st) ? SongOpenFailure::flacWithoutAudio
                                                          : SongOpenFailure::unreadable;
        }
        std::unique_lock<std::mutex> guard (handover->lock);
        if (handover->abandoned)
        {
            guard.unlock();
            return; // nobody waits for it any more; the reader goes with r
        }
        handover->result = std::move (r);
        handover->done = true;
        handover->ended.notify_all();
    };
    try
    {
        std::thread (open).detach();
    }
    catch (const std::system_error&)
    {
        open(); // no thread to be had: the caller waits as it always did
    }
    std::unique_lock<std::mutex> guard (handover->lock);
    if (! handover->ended.wait_for (guard, std::chrono::milliseconds (std::max (0, timeoutMs)), [&] { return handover->done; }))
    {
        handover->abandoned = true;
        return { nullptr, SongOpenFailure::timedOut };
    }
    return std::move (handover->result);
}

SongOpenFailureText describeSongOpenFailure (SongOpenFailure failure, const juce::String& path)
{
    auto* resources = CMBXResource::instance();
    auto text = [resources] (const char* key) { return resources != nullptr ? resources->getString (key) : juce::String(); };
    if (failure == SongOpenFailure::unreadable)
        return { text ("AlertDialogWindow_SongCannotBeRead_Title"), text ("AlertDialogWindow_SongCannotBeRead_Message").replace ("***", path) };
    if (failure == SongOpenFailure::flacWithoutAudio)
        return { text ("AlertDialogWindow_SongCannotBeRead_Title"),
                 text ("AlertDialogWindow_FlacWithoutAudio_Message").replace ("***", path) };
    if (failure == SongOpenFailure::timedOut)
        return { text ("AlertDialogWindow_SongDidNotOpenInTime_Title"),
                 text ("AlertDialogWindow_SongDidNotOpenInTime_Message").replace ("***", path) };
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
