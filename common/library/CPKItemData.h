#pragma once

#include "common/library/CPKLibData.h"

// A library item. Objects of exactly this class are references: they have no element and stand
// for a master item (their owner).
class CPKItemData : public CPKLibData
{
public:
    // A reference node without owner; createReference and the library manager link it.
    CPKItemData() = default;
    ~CPKItemData() override = default;

    // Whether the item can be used; songs check their file, everything else answers true.
    virtual bool isAvailable() const { return true; }

protected:
    explicit CPKItemData (const juce::XmlElement* source) : CPKLibData (source) {}
    explicit CPKItemData (std::unique_ptr<juce::XmlElement> element) : CPKLibData (std::move (element)) {}
};
