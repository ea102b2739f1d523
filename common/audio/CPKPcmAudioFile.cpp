/*
 * Implements one tag reader for several sample-file formats: each subclass constructor opens the
 * library reader of its format and passes it to the base, which answers queries through the common
 * reader interface. A file that will not open leaves a null reader, and then rate and length are
 * zero and the tag texts empty.
 */
#include "common/audio/CPKPcmAudioFile.h"

#include "common/audio/CPKAIFFFile.h"
#include "common/audio/CPKDsdAudioFile.h"
#include "common/audio/CPKWaveFile.h"
#include "externals/Kelpie/library/CAiffFileRead.h"
#include "externals/Kelpie/library/CAudioMetaData.h"
#include "externals/Kelpie/library/CDsdiffFileRead.h"
#include "externals/Kelpie/library/CDsfFileRead.h"
#include "externals/Kelpie/library/CMultiString.h"
#include "externals/Kelpie/library/CWavFileRead.h"

#include <cstring>

namespace
{
// An open result other than zero destroys the reader and gives null; success hands it over as a
// pointer to the common base.
template <typename Reader>
std::unique_ptr<CAudioFileReadBase> openReader (const juce::String& path)
{
    auto reader = std::make_unique<Reader>();
    if (reader->open (path.toWideCharPointer()) != 0)
        return nullptr;
    return reader;
}
// INFO texts carry no encoding: UTF-8 when they are valid as such, else one character a byte.
juce::String textOf (const char* bytes)
{
    const auto n = static_cast<int> (std::strlen (bytes));
    if (juce::CharPointer_UTF8::isValidString (bytes, n))
        return juce::String::fromUTF8 (bytes, n).trim();
    juce::String text;
    // A lone byte 0xE9 is not valid UTF-8 and becomes U+00E9 here. The cast to unsigned char comes
    // first because a negative char would otherwise widen to a wrong code point.
    for (int i = 0; i < n; ++i)
        text += juce::String::charToString (static_cast<juce::juce_wchar> (static_cast<unsigned char> (bytes[i])));
    return text.trim();
}
} // namespace

CPKPcmAudioFile::CPKPcmAudioFile (const juce::String& path, std::unique_ptr<CAudioFileReadBase> opened)
    : CPKAudioFile (path), reader (std::move (opened))
{
}

CPKPcmAudioFile::~CPKPcmAudioFile() = default;

juce::String CPKPcmAudioFile::getValue (const juce::String& name) const
{
    if (name == "Kind")
        return getKind();
    if (name == "Time")
        return getTimeText();
    // The texts the format's reader found in the file (WAV: LIST/INFO and an "id3 " chunk; AIFF: its
    // "ID3 " chunk; DSF: the ID3v2 tag its header points to; DSDIFF: "DIIN").
    static constexpr struct
    {
        const char* name;
        unsigned field;
    } tags[] = { { "Name", CAudioMetaData::title }, { "Artist", CAudioMetaData::artist },
                 { "Album", CAudioMetaData::album }, { "Genre", CAudioMetaData::genre } };
    // An unlisted name, or a field that comes back null, falls through to the empty text.
    if (reader != nullptr)
        for (const auto& tag : tags)
            if (name == tag.name)
                if (auto* field = reader->getMetaData().getField (tag.field))
                    return textOf (field->getNarrow());
    return {};
}

double CPKPcmAudioFile::getSampleRate() const
{
    return reader != nullptr ? static_cast<double> (reader->getSampleRate()) : 0.0;
}

int64_t CPKPcmAudioFile::getLengthFrames() const
{
    return reader != nullptr ? reader->getLengthFrames() : 0;
}

CPKAIFFFile::CPKAIFFFile (const juce::String& path) : CPKPcmAudioFile (path, openReader<CAiffFileRead> (path)) {}

CPKWaveFile::CPKWaveFile (const juce::String& path) : CPKPcmAudioFile (path, openReader<CWavFileRead> (path)) {}

// Tests the parameter k, not the member kind, because the base is constructed before kind is. Any
// k other than "DSF" selects the DSDIFF reader.
CPKDsdAudioFile::CPKDsdAudioFile (const juce::String& path, const juce::String& k)
    : CPKPcmAudioFile (path, k == "DSF" ? openReader<CDsfFileRead> (path) : openReader<CDsdiffFileRead> (path)), kind (k)
{
}
