#include "common/audio/CPKPcmAudioFile.h"

#include "common/audio/CPKAIFFFile.h"
#include "common/audio/CPKWaveFile.h"
#include "externals/Kelpie/library/CAiffFileRead.h"
#include "externals/Kelpie/library/CWavFileRead.h"

namespace
{
template <typename Reader>
std::unique_ptr<CAudioFileReadBase> openReader (const juce::String& path)
{
    auto reader = std::make_unique<Reader>();
    if (reader->open (path.toWideCharPointer()) != 0)
        return nullptr;
    return reader;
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
