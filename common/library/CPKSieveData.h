#pragma once

#include "common/library/CPKItemData.h"

#include <cstdint>
#include <vector>

// A Sieve-program item (Type "Sieve" or "Sieve_200"): nine extraction parameters held as the
// attributes "Param1" to "Param9" of the item element.
class CPKSieveData : public CPKItemData
{
public:
    static constexpr int numParams = 9;

    explicit CPKSieveData (const juce::XmlElement* source) : CPKItemData (source) {}
    explicit CPKSieveData (std::unique_ptr<juce::XmlElement> element) : CPKItemData (std::move (element)) {}
    ~CPKSieveData() override = default;

    // True when this call read the nine values; false when already parsed or without element.
    bool parseParamsFromXml();
    void writeParamsToXml();
    // True when a current value differs from its reference; updates isChanged and wasChanged.
    // An item never parsed has nothing to compare and reports no change.
    bool hasChanges();
    bool isVersion200() const;
    // 0 "Sieve", 1 "Sieve_200", anything else the empty Type.
    void setKind (int kind);
    bool discardParsedParams();

    std::vector<double> params;
    std::vector<double> referenceParams;
    // Values the file held no number for (bit i for entry i): applying the program gives them the
    // parameter's default.
    uint32_t unreadParams = 0;
    bool isParsed = false;
    bool isChanged = false;
    bool wasChanged = false;
};
