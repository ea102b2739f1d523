#pragma once

#include <juce_core/juce_core.h>

class CPKPreferences;

// Told of every write to the preferences store, on the writing thread, whether or not the value changed.
class CPKPreferencesListener
{
public:
    virtual ~CPKPreferencesListener() = default;
    virtual void preferenceChanged (CPKPreferences*, const juce::String& /*section*/, const juce::String& /*group*/,
                                    const juce::String& /*key*/)
    {
    }
};
