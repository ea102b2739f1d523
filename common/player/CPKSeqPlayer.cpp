#include "common/player/CPKSeqPlayer.h"

int CPKSeqPlayer::indexOf (const juce::Uuid& id) const noexcept
{
    for (size_t i = 0; i < markers.size(); ++i)
        if (markers[i].id == id)
            return (int) i;
    return -1;
}

int CPKSeqPlayer::indexWithFlag (int flag) const noexcept
{
    for (size_t i = 0; i < markers.size(); ++i)
        if ((markers[i].flags & flag) != 0)
            return (int) i;
    return -1;
}

int CPKSeqPlayer::addMarker (const Marker& marker)
{
    auto it = markers.begin();
    while (it != markers.end() && it->time <= marker.time)
        ++it;
    return (int) (markers.insert (it, marker) - markers.begin());
}

std::unique_ptr<juce::XmlElement> CPKSeqPlayer::createXml() const
{
    auto seq = std::make_unique<juce::XmlElement> ("Seq");
    for (auto& m : markers)
    {
        auto* e = seq->createNewChildElement ("Marker");
        e->setAttribute ("ID", m.id.toString());
        e->setAttribute ("Time", m.time);
        e->setAttribute ("Flags", m.flags);
    }
    return seq;
}
