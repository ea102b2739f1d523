#pragma once

#include "common/app/CMBXSearchDB.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

// An update notice: queries the update address once and, when the reply names a newer version,
// offers the download page. The program itself looks for updates through the separate update
// program; this is the support library's reusable form.
class CMBXAutoUpdates : public CMBXSearchDBListener, public juce::DeletedAtShutdown, private juce::Timer
{
public:
    CMBXAutoUpdates (const juce::URL& address, const juce::String& currentVersion, const juce::URL& downloadPage,
                     CMBXSearchDB::Fetcher fetcher = {});
    ~CMBXAutoUpdates() override;

    // [query thread] Keeps the reply; without one the notice never shows.
    void searchFinished (CMBXSearchDB*, std::unique_ptr<juce::XmlElement>& reply) override;

    // The newest version the reply names, or empty.
    static juce::String versionInReply (const juce::XmlElement& reply);

private:
    void timerCallback() override;

    CMBXSearchDB query;
    juce::String currentVersion;
    juce::URL downloadPage;
    std::atomic<juce::XmlElement*> reply { nullptr };
    std::atomic<bool> failed { false };
};
