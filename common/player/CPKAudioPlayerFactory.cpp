#include "common/player/CPKAudioPlayerFactory.h"

#include "common/audio/CPKAudioFileConverter.h"
#include "common/player/CPKFileReaderAudioPlayer.h"
#include "common/player/CPKRawPcmAudioPlayer.h"
#include "common/player/CPKWMAudioPlayer.h"
#include "externals/Kelpie/library/AudioFileFactory.h"
#include "externals/Kelpie/library/CAudioPlayerInput.h"
#include "marlow_juce/common/CMBXApplicationFolders.h"

std::unique_ptr<CAudioPlayerInput> openSongFile (const juce::String& path)
{
    // The one place the player opens songs: the audio-file factory picks the reader, so every format
    // the library imports also plays.
    return std::unique_ptr<CAudioPlayerInput> (openAudioInput (path.toWideCharPointer()));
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
