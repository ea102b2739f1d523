#include "common/player/CPKRecordingNames.h"

namespace recordingnames
{
juce::String formatWordFor (int format)
{
    switch (format)
    {
    case 0:
        return "WAVE";
    case 1:
        return "AIFF";
    default:
        return "WMA";
    }
}

juce::String extensionFor (const juce::String& w)
{
    if (w == "PCM")
        return ".pcm";
    if (w == "AIFF")
        return ".aif";
    if (w == "WAVE")
        return ".wav";
    if (w == "AAC")
        return ".m4a";
    return ".wma";
}

int bitRateFor (int index)
{
    static constexpr int rates[] = { 64, 96, 128, 160, 192, 256, 320 };
    return index >= 0 && index < 7 ? rates[index] : 128;
}

juce::File makeRecordingPath (const juce::File& folder, const juce::String& formatWord)
{
    const auto extension = extensionFor (formatWord);
    for (int n = 1;; ++n)
    {
        auto candidate = folder.getChildFile ("My Recording " + juce::String (n) + extension);
        if (! candidate.exists())
            return candidate;
    }
}
} // namespace recordingnames
