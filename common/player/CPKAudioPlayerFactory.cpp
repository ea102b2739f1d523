#include "common/player/CPKAudioPlayerFactory.h"

#include "externals/Kelpie/library/CAiffFileRead.h"
#include "externals/Kelpie/library/CWavFileRead.h"

namespace
{
template <typename Reader>
std::unique_ptr<CAudioPlayerInput> tryReader (const juce::String& path)
{
    auto reader = std::make_unique<Reader>();
    if (reader->open (path.toWideCharPointer()) != 0 || ! reader->isOpen())
        return nullptr;
    return reader;
}
} // namespace

std::unique_ptr<CAudioPlayerInput> openSongFile (const juce::String& path)
{
    // SONG OPENER: the audio-file factory's openAudioInput replaces these two readers once it has
    // landed (it adds the compressed formats); this is the one place the player opens songs.
    if (auto input = tryReader<CWavFileRead> (path))
        return input;
    return tryReader<CAiffFileRead> (path);
}
