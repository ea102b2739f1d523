#include "common/player/CPKAudioPlayerFactory.h"

#include "externals/Kelpie/library/AudioFileFactory.h"
#include "externals/Kelpie/library/CAudioPlayerInput.h"

std::unique_ptr<CAudioPlayerInput> openSongFile (const juce::String& path)
{
    // The one place the player opens songs: the audio-file factory picks the reader, so every format
    // the library imports also plays.
    return std::unique_ptr<CAudioPlayerInput> (openAudioInput (path.toWideCharPointer()));
}
