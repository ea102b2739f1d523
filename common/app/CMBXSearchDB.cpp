/*
 * Runs an XML query on a background thread: startQuery stores the text under the lock and starts
 * the thread, then run builds the address, fetches the reply and passes it to the listeners.
 */
#include "common/app/CMBXSearchDB.h"

CMBXSearchDB::CMBXSearchDB (int m, const juce::URL& a, Fetcher f)
    : juce::Thread ("CMBXSearchDB"), address (a), mode (m), fetcher (std::move (f))
{
    juce::ignoreUnused (mode);
    if (! fetcher)
        fetcher = [] (const juce::URL& url) {
            return url.readEntireXmlStream (false);
        };
}

CMBXSearchDB::~CMBXSearchDB() { stopThread (1000); }

void CMBXSearchDB::startQuery (const juce::String& queryText)
{
    // startThread does nothing while the thread is running, so the old query must end first.
    if (isThreadRunning())
        stopThread (1000);
    {
        CMBXScopedLock guard (lock);
        query = queryText;
    }
    startThread();
}

juce::URL CMBXSearchDB::getQueryUrl() const
{
    juce::String text;
    {
        CMBXScopedLock guard (const_cast<CMBXCriticalSection&> (lock));
        text = query;
    }
    return address.withParameter ("q", text.trim().replace (" ", "+"));
}

void CMBXSearchDB::run()
{
    auto reply = fetcher (getQueryUrl());
    callListeners ([&] (CMBXSearchDBListener& l) { l.searchFinished (this, reply); });
}
