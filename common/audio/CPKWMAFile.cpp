#include "common/audio/CPKWMAFile.h"

#include "externals/Kelpie/library/AudioFileFactory.h"
#include "externals/Kelpie/library/CAudioFileReadBase.h"

CPKWMAFile::CPKWMAFile (const juce::String& path) : CPKAudioFile (path)
{
    reader.reset (openWindowsMediaFileRead (path.toWideCharPointer()));
    readHeaderAttributes();
}

CPKWMAFile::~CPKWMAFile() = default;

void CPKWMAFile::readHeaderAttributes()
{
    // The attribute texts ("Title", "Author", "WM/AlbumTitle", ...) come from the Windows Media
    // reader's tag table once it is part of the library; without it they stay empty and the bit rate 0.
}

double CPKWMAFile::getSampleRate() const
{
    return reader != nullptr ? static_cast<double> (reader->getSampleRate()) : 0.0;
}

int64_t CPKWMAFile::getLengthFrames() const
{
    return reader != nullptr ? reader->getLengthFrames() : 0;
}

juce::String CPKWMAFile::getValue (const juce::String& name) const
{
    const std::pair<const char*, const juce::String*> texts[] = {
        {"Album", &albumTitle}, {"AlbumArtist", &albumArtist}, {"Artist", &author},     {"BPM", &beatsPerMinute},
        {"Composer", &composer}, {"Genre", &genre},            {"Name", &title},        {"TrackNumber", &trackNumber},
        {"Year", &year}};
    for (const auto& [key, value] : texts)
        if (name == key)
            return *value;
    if (name == "BitRate")
        return juce::String (bitRate);
    if (name == "Time")
        return getTimeText();
    return {};
}
