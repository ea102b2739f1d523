#pragma once

#include "common/library/CPKItemData.h"

// A song item (Type "Music"): a reference to an audio file on disk with its tags.
class CPKSongData : public CPKItemData
{
public:
    explicit CPKSongData (const juce::XmlElement* source) : CPKItemData (source) {}
    explicit CPKSongData (std::unique_ptr<juce::XmlElement> element) : CPKItemData (std::move (element)) {}
    ~CPKSongData() override = default;

    // [any] Whether the song's audio file exists: "Path", behind the rhythm-patterns folder when
    // "ParentPath" is exactly "Rhythm Patterns". A folder or an empty path gives false.
    bool isAvailable() const override;
};
