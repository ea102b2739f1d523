#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The current song's marker sequence: markers in time order, two of them flagged as the loop points.
class CPKSeqPlayer
{
public:
    struct Marker
    {
        juce::Uuid id;
        double time = 0.0;
        int flags = 0; // bit 0 loop start, bit 1 loop end
        bool selected = false;
    };

    static constexpr int loopStartFlag = 1;
    static constexpr int loopEndFlag = 2;

    int getNumMarkers() const noexcept { return (int) markers.size(); }
    Marker* getMarker (int index) noexcept
    {
        return index >= 0 && index < getNumMarkers() ? &markers[(size_t) index] : nullptr;
    }
    int indexOf (const juce::Uuid& id) const noexcept;
    int indexWithFlag (int flag) const noexcept;
    // Inserted in time order; returns its index.
    int addMarker (const Marker& marker);
    // The sequence as the song item's "Seq" element.
    std::unique_ptr<juce::XmlElement> createXml() const;

private:
    std::vector<Marker> markers;
};
