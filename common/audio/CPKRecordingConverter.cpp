#include "common/audio/CPKRecordingConverter.h"

#include "common/audio/CPKPcmFileConverter.h"
#include "common/audio/CPKWMAFileConverter.h"

std::unique_ptr<CPKAudioFileConverter> createRecordingConverter (const juce::String& formatWord,
                                                                 const juce::String& sourcePath,
                                                                 const juce::String& destinationPath,
                                                                 const juce::XmlElement* settings, bool deleteSource)
{
    // Only a raw recording has a length to convert; anything else is left alone.
    if (juce::File (sourcePath).getFileExtension() != ".pcm")
        return nullptr;
    std::unique_ptr<CPKAudioFileConverter> converter;
    if (formatWord == "WMA")
        converter = std::make_unique<CPKWMAFileConverter> (sourcePath, destinationPath, settings, deleteSource);
    else if (formatWord == "AIFF" || formatWord == "WAVE")
        converter = std::make_unique<CPKPcmFileConverter> (formatWord, sourcePath, destinationPath, deleteSource);
    if (converter != nullptr && ! converter->isOpen())
        converter.reset();
    // A cancelled take is not lost: the raw take stays where it was recorded, and the next start
    // files it with the takes an ended run left. The user who cancelled is told so.
    if (converter != nullptr && deleteSource)
        converter->setCancelNotice ({ "AlertDialogWindow_TakeConversionCancelled_Title", "AlertDialogWindow_TakeConversionCancelled_Message",
                                      "The conversion was cancelled.",
                                      "The take is kept and will be filed in My Recordings the next time Plektra starts." });
    return converter;
}
