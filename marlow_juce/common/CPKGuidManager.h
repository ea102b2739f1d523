#pragma once

#include "marlow_juce/common/CMBXSingleton.h"

#include <juce_core/juce_core.h>

#include <optional>

// The one place that issues identifiers of library nodes, markers, searches and copies, so that
// two identifiers issued one after the other are never equal.
class CPKGuidManager : public CMBXSingleton<CPKGuidManager>
{
public:
    CPKGuidManager();
    ~CPKGuidManager() override;

    // [any] The lock that guards issuing: the class lock of the singleton, which also guards
    // creating and releasing the instance.
    virtual CMBXCriticalSection& getLock();

    // [any] A new GUID, different from the one issued just before (by any thread).
    juce::Uuid createGuid();

private:
    juce::Uuid lastIssued;
};

// The text form stored in XML ("ID", "OriginalID"): 32 lower-case hexadecimal digits, no separators.
// The null GUID is "00000000000000000000000000000000" and means "no identifier yet".
juce::String guidToString (const juce::Uuid& guid);

// Reads exactly 32 hexadecimal digits (either case); nothing for any other text.
std::optional<juce::Uuid> guidFromString (const juce::String& text);
