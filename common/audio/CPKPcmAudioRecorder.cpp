/*
 * Passes float blocks to a 16-bit AIFF or WAV library writer picked by the format word. The
 * constructor sets up and creates the writer, write feeds it and passes frame counts, losses and
 * errors on to the base class, and closeOutput completes the file and drops the writer. A null
 * writer means a failed start or a closed file, and later calls then do nothing.
 */
#include "common/audio/CPKPcmAudioRecorder.h"

#include "externals/Kelpie/library/CAiffFileWrite.h"
#include "externals/Kelpie/library/CWavFileWrite.h"

#include <cerrno>

CPKPcmAudioRecorder::CPKPcmAudioRecorder (const juce::String& formatWord, const juce::String& path, double rate,
                                          int channels, double maximumMinutes)
    : CPKAudioRecorder (path, rate, channels, maximumMinutes)
{
    std::unique_ptr<CAudioFileWriteBase> w;
    if (formatWord == "AIFF")
        w = std::make_unique<CAiffFileWrite>();
    else if (formatWord == "WAVE")
        w = std::make_unique<CWavFileWrite>();
    if (w == nullptr || channels < 1 || rate < 1.0)
        return;
    // The format is set before the file is created so that even the provisional header is right.
    w->setBitsPerSample (16);
    w->setSampleRate (static_cast<uint32_t> (rate));
    w->setNumChannels (static_cast<uint16_t> (channels));
    if (w->create (getTemporaryFile().getFullPathName().toWideCharPointer()) != CAudioFileWriteBase::createOk)
        return;
    // Handed over after create has succeeded, so isValid stays false after any earlier return.
    writer = std::move (w);
}

// Once this destructor has run, virtual calls no longer reach the overrides of this class, so the
// take is stopped here.
CPKPcmAudioRecorder::~CPKPcmAudioRecorder() { stop(); }

void CPKPcmAudioRecorder::write (float** channels, int frames)
{
    if (writer == nullptr || frames < 1)
        return;
    const uint32_t taken = writer->writeFloat (channels, static_cast<uint32_t> (frames));
    setFramesWritten (writer->getLengthFrames());
    if (taken < static_cast<uint32_t> (frames))
    {
        // If 512 frames are offered and 500 taken, 12 count as lost. Without a stored write error,
        // the shortfall is put down to the format's size limit.
        addLostFrames (frames - static_cast<int> (taken));
        if (writer->getWriteError() != 0)
            noteWriteError (writer->getWriteError());
        else
            noteLimitReached();
    }
}

bool CPKPcmAudioRecorder::closeOutput()
{
    if (writer == nullptr)
        return true;
    setFramesWritten (writer->getLengthFrames());
    const bool ok = writer->close() == 0;
    // EIO fills in when the writer kept no error number, so a failed close is not noted as error
    // 0.
    if (! ok)
        noteWriteError (writer->getWriteError() != 0 ? writer->getWriteError() : EIO);
    writer.reset();
    return ok;
}
