#pragma once

#include "common/audio/CPKAudioRecorder.h"
#include "platform/media/WmaEncoder.h"

// Records straight into a Windows Media audio file, at the bit rate of the recording preferences
// (Recording/Settings/BitRate, an index into 64, 96, 128, 160, 192, 256, 320 kbit/s; 128 for an index
// outside the table). The CD import rips through it too.
class CPKWMAAudioRecorder : public CPKAudioRecorder
{
public:
    CPKWMAAudioRecorder (const juce::String& path, double sampleRate, int numChannels, double maximumMinutes = 120.0);
    ~CPKWMAAudioRecorder() override;

    bool isValid() const override { return opened; }

    // kbit/s for a preference index.
    static int bitRateForIndex (int index) noexcept;

protected:
    void write (float** channels, int frames) override;
    bool closeOutput() override;

private:
    plektra::media::WmaEncoder encoder;
    bool opened = false;
};
