#pragma once

#include "marlow_juce/common/CMBXListenerOwner.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

class CMBXSearchDB;

class CMBXSearchDBListener
{
public:
    virtual ~CMBXSearchDBListener() = default;
    // On the query thread. `reply` is null when nothing could be read or parsed; a listener that
    // keeps the reply takes it (release() the pointer).
    virtual void searchFinished (CMBXSearchDB*, std::unique_ptr<juce::XmlElement>& /*reply*/) {}
};

// A background query: fetches the XML reply of an address with the parameter "q" and hands it to
// the listeners on its own thread.
class CMBXSearchDB : public juce::Thread, public CMBXListenerOwner<CMBXSearchDBListener>
{
public:
    // Reads the reply of one address; the default reads it through a URL stream.
    using Fetcher = std::function<std::unique_ptr<juce::XmlElement> (const juce::URL&)>;

    CMBXSearchDB (int mode, const juce::URL& address, Fetcher fetcher = {});
    ~CMBXSearchDB() override;

    CMBXCriticalSection& getLock() override { return lock; }

    // [any] Stops a running query (waiting at most 1000 ms), stores the text and starts the thread.
    void startQuery (const juce::String& queryText);

    // The address the query reads (the parameter added).
    juce::URL getQueryUrl() const;

    void run() override;

private:
    juce::String query;
    juce::URL address;
    CMBXCriticalSection lock;
    int mode;
    Fetcher fetcher;
};
