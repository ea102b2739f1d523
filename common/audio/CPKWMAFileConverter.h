#pragma once

#include "common/audio/CPKAudioFileConverter.h"
#include "platform/media/WmaEncoder.h"

// Converts a raw recording into a Windows Media audio file at the chosen bit rate.
class CPKWMAFileConverter : public CPKAudioFileConverter
{
public:
    // settings: the integer attribute "BitRate" in kbit/s; 128 when missing or without settings.
    CPKWMAFileConverter (const juce::String& sourcePath, const juce::String& destinationPath,
                         const juce::XmlElement* settings, bool deleteSource);
    ~CPKWMAFileConverter() override;

    bool isOpen() const override { return opened; }
    int getBitRateKbits() const noexcept { return bitRate; }

protected:
    bool writeFrames (float** channels, int frames) override;
    bool finishTarget() override;

private:
    plektra::media::WmaEncoder encoder;
    int bitRate = 128;
    bool opened = false;
};
