/*
 * Opens a Windows Media file and copies its header texts and bit rate into members once, during
 * construction. getValue then answers from these copies, while rate and length are asked of the
 * reader. A file that does not open leaves the reader null, the texts empty and the numbers 0.
 */
#include "common/audio/CPKWMAFile.h"

#include "externals/Kelpie/library/CWindowsMediaFileRead.h"

CPKWMAFile::CPKWMAFile (const juce::String& path) : CPKAudioFile (path)
{
    auto candidate = std::make_unique<CWindowsMediaFileRead>();
    if (candidate->open (path.toWideCharPointer()) == 0)
        reader = std::move (candidate);
    readHeaderAttributes();
}

// Defined here because the header only forward-declares the reader's class, and deleting it needs
// the full type.
CPKWMAFile::~CPKWMAFile() = default;

void CPKWMAFile::readHeaderAttributes()
{
    if (reader == nullptr)
        return;
    // Pairs attribute names of the format with the members that take their texts. A new attribute
    // needs an entry here and one in getValue.
    const std::pair<const char*, juce::String*> attributes[] = {
        {"Title", &title},         {"Author", &author},     {"WM/AlbumTitle", &albumTitle},
        {"WM/TrackNumber", &trackNumber}, {"WM/Genre", &genre}, {"WM/Year", &year},
        {"WM/Composer", &composer}, {"WM/AlbumArtist", &albumArtist}, {"WM/BeatsPerMinute", &beatsPerMinute}};
    for (const auto& [name, text] : attributes)
        *text = juce::String::fromUTF8 (reader->getAttributeText (name).c_str());
    bitRate = reader->getDeclaredBitRate();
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
    // These are the program's own names, which differ from the file's: "Artist" returns the text
    // read from "Author", and "Name" the one from "Title". The comparison is case-sensitive.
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
    // An unknown name gives the same empty text as a known attribute without a value.
    return {};
}
