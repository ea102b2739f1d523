/*
 * Asks a server for the newest version and offers the download page if it is newer than this one.
 * The query's answer arrives in searchFinished, which only stores it in atomics; a one-second
 * timer picks it up and does the window work.
 */
#include "common/gui/CMBXAutoUpdates.h"

#include "common/app/CPKSoftwareUpdate.h"
#include "platform/Processes.h"

CMBXAutoUpdates::CMBXAutoUpdates (const juce::URL& address, const juce::String& version, const juce::URL& page,
                                  CMBXSearchDB::Fetcher fetcher)
    : query (0, address, std::move (fetcher)), currentVersion (version), downloadPage (page)
{
    // The listener is added before the query starts, so that a quick answer is not missed.
    static_cast<CMBXListenerOwner<CMBXSearchDBListener>&> (query).addListener (this);
    query.startQuery ({});
    startTimer (1000);
}

CMBXAutoUpdates::~CMBXAutoUpdates()
{
    stopTimer();
    // The query is stopped before the reply is freed, as searchFinished could otherwise store
    // another one afterwards.
    query.stopThread (1000);
    delete reply.exchange (nullptr);
}

void CMBXAutoUpdates::searchFinished (CMBXSearchDB*, std::unique_ptr<juce::XmlElement>& r)
{
    if (r == nullptr)
        failed.store (true);
    else
        delete reply.exchange (r.release());
}

juce::String CMBXAutoUpdates::versionInReply (const juce::XmlElement& r)
{
    if (auto* v = r.getChildByName ("version"))
        return v->getStringAttribute ("version");
    return {};
}

void CMBXAutoUpdates::timerCallback()
{
    if (failed.load())
    {
        stopTimer();
        return;
    }
    auto* r = reply.load();
    if (r == nullptr)
        return;
    // Stopped before the window opens, because its modal loop keeps dispatching timer messages and
    // a further tick would open a second window.
    stopTimer();
    // The reply's version is compared by its numbers, not as text.
    const auto offered = versionInReply (*r);
    if (offered.isEmpty() || isVersionAtLeast (currentVersion, offered))
        return;
    juce::AlertWindow window ("AutoUpdates", "Message", juce::MessageBoxIconType::NoIcon);
    window.setName ("Found the latest version");
    window.addButton ("Download", 1);
    window.addButton ("Cancel", 2);
    juce::StringArray lines;
    for (auto* child : r->getChildIterator())
        lines.add (child->getAllSubText());
    window.addTextBlock (lines.joinIntoString ("\n"));
    if (window.runModalLoop() == 1)
        plektra::platform::processes::openUrl (downloadPage.toString (true));
}
