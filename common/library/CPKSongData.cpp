#include "common/library/CPKSongData.h"

#include "common/library/CPKXml.h"
#include "marlow_juce/common/CMBXApplicationFolders.h"

bool CPKSongData::isAvailable() const
{
    const juce::XmlElement* element = getXml();
    if (element == nullptr)
        return false;

    juce::String path = CPKXml::getString (*element, "Path");
    // Rhythm patterns are stored relative to their folder and begin with a separator.
    if (CPKXml::getString (*element, "ParentPath") == "Rhythm Patterns")
        path = getRhythmPatternsFolder() + path;

    // Paths written on the original platform may use backslashes; both count as separators.
    path = path.replaceCharacter ('\\', '/');
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return false;
    return juce::File (path).existsAsFile();
}
