#pragma once

#include "common/app/CMBXSearchXmlTree.h"
#include "common/online/CPKOnLine.h"
#include "common/online/CPKSearchXmlTree.h"
#include "marlow_juce/common/CMBXListenerOwner.h"
#include "marlow_juce/common/CMBXSingleton.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class CPKSearchManager;

class CPKSearchListener
{
public:
    virtual ~CPKSearchListener() = default;
    // Once per completed search, on the thread that delivered its last half (the search thread, the
    // dispatcher's worker, or the caller's thread for a cached answer). `results` is the manager's and
    // goes when the call returns: a listener copies what it keeps and posts it to the message thread.
    virtual void searchResultsReady (CPKSearchManager*, juce::XmlElement* /*results*/, const juce::Uuid& /*searchId*/) {}
    // From setSearchText with notify, on the caller's thread.
    virtual void searchTextChanged (CPKSearchManager*, const juce::String& /*text*/) {}
    // The status of an upload (201 accepted, 400 bad request, 401 unauthorised, 403 no usable reply),
    // on the dispatcher's worker.
    virtual void uploadFinished (CPKSearchManager*, int /*status*/) {}
};

// The program's one entry point for searching: the search text the user typed, the local search on
// a background thread, the online search through the service, and the merge of both halves (local
// items first). Answers of superseded searches are dropped; a repeated online search of the same
// kind, text and field is served from the last good online answer.
class CPKSearchManager : public CMBXSingleton<CPKSearchManager>,
                         public CPKOnLineListener,
                         public CMBXSearchXmlTreeListener,
                         public CMBXListenerOwner<CPKSearchListener>
{
public:
    CPKSearchManager();
    ~CPKSearchManager() override;

    CMBXCriticalSection& getLock() override { return getClassLock(); }
    using CMBXListenerOwner<CPKSearchListener>::addListener;
    using CMBXListenerOwner<CPKSearchListener>::removeListener;

    // [message] Stores a changed text and, with notify, tells the listeners; an equal text does nothing.
    void setSearchText (const juce::String& text, bool notify = true);
    juce::String getSearchText() const;

    // [message] The start operations trim the text; each returns the ID its answer will carry, or the
    // zero ID when nothing was started (empty text, or no library element where one is needed).
    juce::Uuid searchLocal (const juce::String& text, std::unique_ptr<juce::XmlElement> library, const juce::Uuid& searchId);
    juce::Uuid searchOnline (const juce::String& text, std::unique_ptr<juce::XmlElement> library, const juce::Uuid& searchId,
                             const juce::String& searchField);
    juce::Uuid searchOnlineWithId (const juce::String& text, const juce::Uuid& searchId, const juce::String& searchField);
    // As above, the library element made on the search thread (a large library's copy never holds
    // the message thread). A source is needed; it may still make nothing.
    // With `sourceMatched`, the source's element holds only what matches (see CPKSearchXmlTree::startSearchFrom).
    juce::Uuid searchLocal (const juce::String& text, CPKSearchXmlTree::LibrarySource library, const juce::Uuid& searchId,
                            bool sourceMatched = false);
    juce::Uuid searchOnline (const juce::String& text, CPKSearchXmlTree::LibrarySource library, const juce::Uuid& searchId,
                             const juce::String& searchField);
    juce::Uuid requestTopHits (int count, const juce::Uuid& searchId);
    void sendFavorite (const juce::String& itemId);
    // The elements stay the caller's; the job keeps copies.
    void uploadProgram (std::vector<juce::XmlElement*> programs);

    // 0 "all", 1 "artist", 2 "song", 3 "guitarist", 4 "album", 5 "genre", any other "all".
    static juce::String searchFieldName (int field);

    // [any] How many answers are still expected (tests).
    int getNumPendingAnswers() const;

    // Answers.
    void onlineResultsReady (const juce::Uuid& requestId, std::unique_ptr<juce::XmlElement>& library, bool answered) override;
    void onlineUploadFinished (int status) override;
    void xmlTreeSearchFinished (CMBXSearchXmlTree*, std::unique_ptr<juce::XmlElement>& results,
                                const juce::Uuid& searchId) override;

    CPKOnLine& getDispatcher() noexcept { return *dispatcher; }

private:
    struct CacheKey
    {
        bool topHits = false;
        juce::String text, field;
        bool operator== (const CacheKey& o) const { return topHits == o.topHits && text == o.text && field == o.field; }
    };

    void registerSearch (const juce::Uuid& id, int answers);
    void askOnline (const juce::String& text, const juce::Uuid& id, const juce::String& field);
    void handleAnswer (const juce::Uuid& id, std::unique_ptr<juce::XmlElement> results, const std::optional<CacheKey>& cacheAs);
    void merge (std::unique_ptr<juce::XmlElement> results);
    bool removeLastPending (const juce::Uuid& id);

    std::unique_ptr<CPKOnLine> dispatcher;
    std::unique_ptr<CPKSearchXmlTree> searchTree;

    mutable std::mutex textLock;
    juce::String searchText;

    // The pending lock: guards everything below it.
    mutable CMBXCriticalSection pendingLock;
    std::vector<juce::Uuid> pendingSearchIds;
    std::unique_ptr<juce::XmlElement> mergedResults;
    std::unique_ptr<juce::XmlElement> lastOnlineResults;
    std::optional<CacheKey> lastOnlineKey;
    std::vector<std::pair<juce::Uuid, CacheKey>> onlineRequests; // in flight, to cache their answers by

    // Completed answers reach the listeners one at a time, outside the pending lock.
    std::mutex deliveryLock;
};
