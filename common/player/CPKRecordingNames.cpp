/*
 * Maps the format and bit rate settings to words, extensions and rates, and works out file names
 * for takes from raw recording to filing. The functions look at the folder but create, rename or
 * delete nothing, so a returned name is free only until someone else takes it. Finding takes again
 * relies on the same prefix and extension that makeTempRecordingPath() gives them.
 */
#include "common/player/CPKRecordingNames.h"

#include "common/audio/CPKAudioRecorder.h"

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
    // Any unknown word ends here too, not just "WMA".
    return ".wma";
}

int bitRateFor (int index)
{
    static constexpr int rates[] = { 64, 96, 128, 160, 192, 256, 320 };
    return index >= 0 && index < 7 ? rates[index] : 128;
}

namespace
{
// Used both to name takes and to search for them: with a changed prefix, takes already on disk
// would no longer be found.
const juce::String takePrefix ("Plektra Take ");
const juce::String recoveredMark (" recovered");
} // namespace

juce::File makeRecordingPath (const juce::File& folder, const juce::String& formatWord)
{
    // Every name in the folder without its extension ("My Recording 1" of "My Recording 1.wma").
    juce::StringArray stems;
    // Directories are listed as well, so a folder named "My Recording 2" also uses up number 2.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "My Recording *", juce::File::findFilesAndDirectories))
        stems.add (entry.getFile().getFileNameWithoutExtension());
    const auto extension = extensionFor (formatWord);
    for (int n = 1;; ++n)
    {
        const auto stem = "My Recording " + juce::String (n);
        // Gaps are filled: with 1 and 3 present the result is 2. The second test asks the disk
        // again, which catches a file made since the listing.
        if (! stems.contains (stem) && ! folder.getChildFile (stem + extension).exists())
            return folder.getChildFile (stem + extension);
    }
}

juce::File makeTempRecordingPath (const juce::File& folder)
{
    const auto stamp = takePrefix + juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    // The stamp is taken once and has whole seconds, so a second take in the same second gets "-2"
    // after it, the next "-3".
    for (int n = 1;; ++n)
    {
        const auto take = folder.getChildFile ((n == 1 ? stamp : stamp + "-" + juce::String (n)) + extensionFor ("PCM"));
        if (! take.exists() && ! CPKAudioRecorder::partialFileFor (take).exists())
            return take;
    }
}

juce::Array<juce::File> findUnfiledTakes (const juce::File& folder)
{
    if (folder == juce::File())
        return {};
    // Filing notes end in ".filing" and so do not match this pattern.
    auto found = folder.findChildFiles (juce::File::findFiles, false, takePrefix + "*" + extensionFor ("PCM"),
                                        juce::File::FollowSymlinks::no);
    found.sort();
    return found;
}

juce::Array<juce::File> findPartialTakes (const juce::File& folder)
{
    auto found = findUnfiledTakes (folder);
    found.removeIf ([] (const juce::File& file) { return ! CPKAudioRecorder::isPartialFile (file); });
    return found;
}

juce::File recoveredNameFor (const juce::File& take)
{
    auto stem = take.getFileNameWithoutExtension();
    if (stem.contains (recoveredMark))
        return take;
    // A partial take has one more dotted part before its extension: "A.b.pcm" has the stem "A.b",
    // which is cut to "A" here.
    if (CPKAudioRecorder::isPartialFile (take))
        stem = stem.upToLastOccurrenceOf (".", false, false);
    return take.getParentDirectory().getNonexistentChildFile (stem + recoveredMark, extensionFor ("PCM"), false);
}

// The note keeps the take's full name, so "A.pcm" gives "A.pcm.filing".
juce::File filingNoteFor (const juce::File& take) { return take.getSiblingFile (take.getFileName() + ".filing"); }
} // namespace recordingnames
