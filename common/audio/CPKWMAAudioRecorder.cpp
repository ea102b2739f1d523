/*
 * Encodes the blocks of a take straight into a Windows Media file. The constructor turns the
 * preference index into a bit rate and opens the encoder, write passes the blocks on and
 * closeOutput finishes the file. When the encoder did not open, write ignores its blocks and
 * closeOutput has nothing to complete.
 */
#include "common/audio/CPKWMAAudioRecorder.h"

#include "common/app/CPKPreferences.h"

#include <cerrno>

int CPKWMAAudioRecorder::bitRateForIndex (int index) noexcept
{
    static constexpr int table[] = { 64, 96, 128, 160, 192, 256, 320 };
    // Index 0 gives 64 and index 2 gives 128; -1 or 7 falls back to 128.
    return index >= 0 && index < 7 ? table[index] : 128;
}

CPKWMAAudioRecorder::CPKWMAAudioRecorder (const juce::String& path, double rate, int channels, double maximumMinutes)
    : CPKAudioRecorder (path, rate, channels, maximumMinutes)
{
    int index = 0;
    if (auto* prefs = CPKPreferences::instance())
        index = prefs->getIntValue ("Recording", "Settings", "BitRate", 0);
    // Without preferences the index stays 0, so the encoder gets 64 * 1000 = 64000 bit/s.
    opened = encoder.open (getTemporaryFile().getFullPathName().toStdString(), static_cast<int> (rate), channels,
                           bitRateForIndex (index) * 1000);
}

CPKWMAAudioRecorder::~CPKWMAAudioRecorder()
{
    // The encoder is ours: the file must be completed while this part of the object still exists.
    stop();
}

void CPKWMAAudioRecorder::write (float** channels, int frames)
{
    if (! opened || frames < 1)
        return;
    if (! encoder.write (channels, frames))
    {
        // The encoder reports just success or failure, so a refused block counts as lost in full.
        addLostFrames (frames);
        noteWriteError (encoder.getErrno() != 0 ? encoder.getErrno() : EIO);
        return;
    }
    setFramesWritten (encoder.getFramesWritten());
}

bool CPKWMAAudioRecorder::closeOutput()
{
    if (! opened)
        return true;
    const bool ok = encoder.finish();
    if (! ok)
        noteWriteError (encoder.getErrno() != 0 ? encoder.getErrno() : EIO);
    return ok;
}
