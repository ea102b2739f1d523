#include "marlow_juce/common/CPKGuidManager.h"

#include <chrono>
#include <thread>

CPKGuidManager::CPKGuidManager() = default; // juce::Uuid's default constructor draws a fresh GUID

CPKGuidManager::~CPKGuidManager() = default;

CMBXCriticalSection& CPKGuidManager::getLock()
{
    return CMBXSingleton<CPKGuidManager>::getClassLock();
}

juce::Uuid CPKGuidManager::createGuid()
{
    CMBXScopedLock guard (getLock());
    juce::Uuid guid;
    // The generator is seeded from the clock; waiting a millisecond gives it new seed material.
    while (guid == lastIssued)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
        guid = juce::Uuid();
    }
    lastIssued = guid;
    return guid;
}

juce::String guidToString (const juce::Uuid& guid)
{
    return juce::String::toHexString (guid.getRawData(), 16, 0);
}

std::optional<juce::Uuid> guidFromString (const juce::String& text)
{
    if (text.length() != 32 || ! text.containsOnly ("0123456789abcdefABCDEF"))
        return std::nullopt;
    juce::uint8 bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<juce::uint8> (text.substring (2 * i, 2 * i + 2).getHexValue32());
    return juce::Uuid (bytes);
}
