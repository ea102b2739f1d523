#pragma once

#include "marlow_juce/common/CMBXListenerOwner.h"
#include "marlow_juce/common/CMBXSingleton.h"

#include <juce_core/juce_core.h>

#include <memory>

class CPKAutoloadManager;

class CPKAutoloadManagerListener
{
public:
    virtual ~CPKAutoloadManagerListener() = default;
    virtual void autoloadChanged (CPKAutoloadManager*) {}
};

// What is loaded at start: the last song, guitar program and Sieve program, each when its switch
// is on. The choices live in the "Autoload" section of the preferences.
class CPKAutoloadManager : public CMBXSingleton<CPKAutoloadManager>, public CMBXListenerOwner<CPKAutoloadManagerListener>
{
public:
    // Reads the Autoload section.
    CPKAutoloadManager();
    // Stores the choices once more.
    ~CPKAutoloadManager() override;

    CMBXCriticalSection& getLock() override { return getClassLock(); }

    // [message] Hands the Autoload section to the preferences store.
    void saveState();

    bool canLoad (const juce::String& kind) const;
    void toggleCanLoad (const juce::String& kind);

private:
    std::unique_ptr<juce::XmlElement> working;
};
