/*
 * Carries nine numbers between an item element's attributes and a vector, and tells whether they
 * were edited since they were read. parseParamsFromXml fills params and copies them to
 * referenceParams, hasChanges compares the two, and writeParamsToXml puts params back. The
 * isParsed flag gates the order: nothing is written before a parse, and a second parse does
 * nothing until discardParsedParams has cleared the flag.
 */
#include "common/library/CPKSieveData.h"

#include "common/library/CPKXml.h"

#include <algorithm>
#include <cmath>
#include <limits>

bool CPKSieveData::parseParamsFromXml()
{
    const juce::XmlElement* element = getXml();
    if (isParsed || element == nullptr)
        return false;

    isParsed = true;
    params.assign (numParams, 0.0);
    unreadParams = 0;
    for (int i = 0; i < numParams; ++i)
    {
        const juce::String name = "Param" + juce::String (i + 1);
        if (! CPKXml::hasAttribute (*element, name))
            continue;
        // The values reach the canceller as floats: NaN, infinity or a value beyond the float
        // range counts as missing.
        const double v = CPKXml::getDouble (*element, name);
        // "1e39" in Param3 is finite but above the float limit of about 3.4e38: params[2] stays
        // 0.0 and bit 2 (value 4) of unreadParams is set.
        if (std::isfinite (v) && std::abs (v) <= static_cast<double> (std::numeric_limits<float>::max()))
            params[static_cast<size_t> (i)] = v;
        else if (i < 32)
            unreadParams |= 1u << i;
    }
    referenceParams = params;
    return true;
}

void CPKSieveData::writeParamsToXml()
{
    juce::XmlElement* element = getXml();
    if (! isParsed || element == nullptr)
        return;
    for (int i = 0; i < numParams && i < static_cast<int> (params.size()); ++i)
        CPKXml::setDouble (*element, "Param" + juce::String (i + 1), params[static_cast<size_t> (i)]);
}

bool CPKSieveData::hasChanges()
{
    // Keeps the previous call's answer, so this must run before isChanged is set below.
    wasChanged = isChanged;
    // Only what both lists hold is compared: an item never parsed has nothing to compare.
    const size_t n = std::min ({ params.size(), referenceParams.size(), static_cast<size_t> (numParams) });
    for (size_t i = 0; i < n; ++i)
    {
        // A negated equality, so that a NaN, which equals nothing, counts as a change.
        if (! (params[i] == referenceParams[i]))
        {
            isChanged = true;
            return true;
        }
    }
    if (params.size() != referenceParams.size())
    {
        isChanged = true;
        return true;
    }
    isChanged = false;
    return false;
}

bool CPKSieveData::isVersion200() const
{
    const juce::XmlElement* element = getXml();
    return element != nullptr && CPKXml::getString (*element, "Type") == "Sieve_200";
}

void CPKSieveData::setKind (int kind)
{
    juce::XmlElement* element = getXml();
    if (element == nullptr)
        return;
    CPKXml::setString (*element, "Type", kind == 0 ? "Sieve" : (kind == 1 ? "Sieve_200" : ""));
}

bool CPKSieveData::discardParsedParams()
{
    if (! isParsed)
        return false;
    isParsed = false;
    params.clear();
    return true;
}
