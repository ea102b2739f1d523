/*
 * Receives blocks of float frames and writes them to the temporary file as AIFF or WAV, always
 * 44100 Hz, 16 bits, stereo. The constructor creates the target, writeFrames appends to it and
 * finishTarget completes it. Unlike a closed recorder, a finished converter keeps its writer, so
 * isOpen stays true and the closed flag guards against a second close.
 */
#include "common/audio/CPKPcmFileConverter.h"

#include "externals/Kelpie/library/CAiffFileWrite.h"
#include "externals/Kelpie/library/CWavFileWrite.h"

#include <cstring>

CPKPcmFileConverter::CPKPcmFileConverter (const juce::String& formatWord, const juce::String& source,
                                          const juce::String& destination, bool deleteSource)
    : CPKAudioFileConverter (source, destination, deleteSource)
{
    std::unique_ptr<CAudioFileWriteBase> w;
    if (formatWord == "AIFF")
        w = std::make_unique<CAiffFileWrite>();
    else if (formatWord == "WAVE")
        w = std::make_unique<CWavFileWrite>();
    if (w == nullptr)
        return;
    w->setSampleRate (44100);
    w->setBitsPerSample (16);
    w->setNumChannels (2);
    if (w->create (getTemporaryFile().getFullPathName().toWideCharPointer()) != 0)
        return;
    writer = std::move (w);
}

CPKPcmFileConverter::~CPKPcmFileConverter()
{
    // An abandoned conversion still closes its writer here; the result is ignored because nobody
    // is left to read an error text.
    if (writer != nullptr && ! closed)
        writer->close();
}

bool CPKPcmFileConverter::writeFrames (float** channels, int frames)
{
    if (writer == nullptr)
        return false;
    const uint32_t taken = writer->writeFloat (channels, static_cast<uint32_t> (frames));
    // A short count fails the whole conversion, since a gap would remain in the target. A block of
    // 0 frames counts as success.
    if (taken < static_cast<uint32_t> (frames))
    {
        const int e = writer->getWriteError();
        setError (e != 0 ? "writing failed: " + juce::String (std::strerror (e))
                         : juce::String ("the file format's size limit was reached"));
        return false;
    }
    return true;
}

bool CPKPcmFileConverter::finishTarget()
{
    if (writer == nullptr || closed)
        return writer != nullptr;
    // Set before close is tried, so that the destructor does not close again even when this
    // attempt fails.
    closed = true;
    if (writer->close() != 0)
    {
        const int e = writer->getWriteError();
        setError ("completing the file failed: " + juce::String (std::strerror (e != 0 ? e : EIO)));
        return false;
    }
    return true;
}
