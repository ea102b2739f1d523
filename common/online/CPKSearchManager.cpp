/*
 * Runs a search over a local library, the online service or both, and gives listeners one merged
 * result. A search first enters its id in pendingSearchIds once per expected answer, then starts
 * its work; answers from searchTree and dispatcher meet in handleAnswer(), which merges them and
 * delivers when the last one for that id is in. An answer that arrives while a newer search is at
 * the end of the list is dropped. pendingLock guards the pending ids, the open online requests,
 * the merged result and the cached online reply; it is released before listeners are called.
 */
#include "common/online/CPKSearchManager.h"

#include "common/online/CPKOnLineJobs.h"

#include <algorithm>

namespace
{
// Detaches every child of an element, in order; the caller owns them.
std::vector<juce::XmlElement*> takeChildren (juce::XmlElement& element)
{
    std::vector<juce::XmlElement*> children;
    while (auto* first = element.getFirstChildElement())
    {
        element.removeChildElement (first, false);
        children.push_back (first);
    }
    return children;
}

// An element already made, handed over as a source.
CPKSearchXmlTree::LibrarySource heldElement (std::unique_ptr<juce::XmlElement> element)
{
    // A std::function must be copyable and a unique_ptr is not, hence the shared holder. The
    // source yields the element once; a second call gives null.
    auto held = std::make_shared<std::unique_ptr<juce::XmlElement>> (std::move (element));
    return [held] (const std::function<bool()>&) { return std::move (*held); };
}
} // namespace

CPKSearchManager::CPKSearchManager()
{
    searchTree = std::make_unique<CPKSearchXmlTree> (0);
    searchTree->addListener (this);
    dispatcher = std::make_unique<CPKOnLine>();
    dispatcher->addListener (this);
}

CPKSearchManager::~CPKSearchManager()
{
    // Both deliver into this object: the exchange is cancelled and the scan ends before anything goes.
    dispatcher->removeListener (this);
    dispatcher.reset();
    searchTree->stopThread (-1);
    searchTree->removeListener (this);
    searchTree.reset();
}

juce::String CPKSearchManager::searchFieldName (int field)
{
    static const char* const names[] = { "all", "artist", "song", "guitarist", "album", "genre" };
    return field >= 0 && field < 6 ? names[field] : "all";
}

void CPKSearchManager::setSearchText (const juce::String& text, bool notify)
{
    {
        std::lock_guard<std::mutex> guard (textLock);
        if (text == searchText)
            return;
        searchText = text;
    }
    // Called outside the lock, so a listener can use getSearchText() without locking textLock
    // twice on one thread.
    if (notify)
        callListeners ([&] (CPKSearchListener& l) { l.searchTextChanged (this, text); });
}

juce::String CPKSearchManager::getSearchText() const
{
    std::lock_guard<std::mutex> guard (textLock);
    return searchText;
}

int CPKSearchManager::getNumPendingAnswers() const
{
    CMBXScopedLock guard (pendingLock);
    return (int) pendingSearchIds.size();
}

// Must run before the work starts, since an answer whose id is not listed is discarded. Two
// answers for A and then one for B make [A, A, B], with the newest search at the back. A
// half-merged result of the earlier search is dropped.
void CPKSearchManager::registerSearch (const juce::Uuid& id, int answers)
{
    CMBXScopedLock guard (pendingLock);
    mergedResults.reset();
    for (int i = 0; i < answers; ++i)
        pendingSearchIds.push_back (id);
}

bool CPKSearchManager::removeLastPending (const juce::Uuid& id)
{
    for (auto it = pendingSearchIds.rbegin(); it != pendingSearchIds.rend(); ++it)
        if (*it == id)
        {
            // A reverse iterator's base() lies one element further on, so next(it).base() is the
            // element that it refers to: in [A, B, A] with id A, index 2 goes and the first A
            // stays.
            pendingSearchIds.erase (std::next (it).base());
            return true;
        }
    return false;
}

juce::Uuid CPKSearchManager::searchLocal (const juce::String& text, std::unique_ptr<juce::XmlElement> library,
                                          const juce::Uuid& searchId)
{
    // The null check has to be here: once wrapped, a null element would be a callable source and
    // pass the test in the overload that does the work.
    return library != nullptr ? searchLocal (text, heldElement (std::move (library)), searchId) : juce::Uuid::null();
}

juce::Uuid CPKSearchManager::searchOnline (const juce::String& text, std::unique_ptr<juce::XmlElement> library,
                                           const juce::Uuid& searchId, const juce::String& searchField)
{
    return library != nullptr ? searchOnline (text, heldElement (std::move (library)), searchId, searchField) : juce::Uuid::null();
}

juce::Uuid CPKSearchManager::searchLocal (const juce::String& textIn, CPKSearchXmlTree::LibrarySource library,
                                          const juce::Uuid& searchId, bool sourceMatched)
{
    const auto text = textIn.trim();
    if (text.isEmpty() || ! library)
        return juce::Uuid::null();
    registerSearch (searchId, 1);
    searchTree->startSearchFrom (text, std::move (library), searchId, sourceMatched);
    return searchId;
}

juce::Uuid CPKSearchManager::searchOnline (const juce::String& textIn, CPKSearchXmlTree::LibrarySource library,
                                           const juce::Uuid& searchId, const juce::String& searchField)
{
    const auto text = textIn.trim();
    if (text.isEmpty() || ! library)
        return juce::Uuid::null();
    // Both answers are registered before either half starts; otherwise a quick local scan would
    // count as complete and be delivered without the online items.
    registerSearch (searchId, 2);
    searchTree->startSearchFrom (text, std::move (library), searchId);
    askOnline (text, searchId, searchField);
    return searchId;
}

juce::Uuid CPKSearchManager::searchOnlineWithId (const juce::String& textIn, const juce::Uuid& searchId,
                                                 const juce::String& searchField)
{
    const auto text = textIn.trim();
    if (text.isEmpty())
        return juce::Uuid::null();
    registerSearch (searchId, 1);
    askOnline (text, searchId, searchField);
    return searchId;
}

void CPKSearchManager::askOnline (const juce::String& text, const juce::Uuid& id, const juce::String& field)
{
    const CacheKey key { false, text, field };
    std::unique_ptr<juce::XmlElement> cached;
    {
        CMBXScopedLock guard (pendingLock);
        // Copied, because merge() takes the children out of what it is given. One reply is kept:
        // after "a" and then "b" have been answered, "a" has to be asked again.
        if (lastOnlineResults != nullptr && lastOnlineKey == key)
            cached = std::make_unique<juce::XmlElement> (*lastOnlineResults);
        else
            onlineRequests.emplace_back (id, key);
    }
    // A request to be sent is already listed by now, so even a fast reply finds its key. A cached
    // reply is handled on the calling thread, so listeners may hear of the search before the
    // caller has its id back.
    if (cached != nullptr)
        handleAnswer (id, std::move (cached), std::nullopt);
    else
        dispatcher->requestSearch (text, id, field);
}

juce::Uuid CPKSearchManager::requestTopHits (int count, const juce::Uuid& searchId)
{
    registerSearch (searchId, 1);
    {
        CMBXScopedLock guard (pendingLock);
        // True here and false in askOnline() keep a top-hits reply from answering a text search
        // for the same words.
        onlineRequests.emplace_back (searchId, CacheKey { true, CPKOnLineTopHit::answerName, juce::String (count) });
    }
    dispatcher->requestTopHits (count, searchId);
    return searchId;
}

void CPKSearchManager::sendFavorite (const juce::String& itemId)
{
    dispatcher->requestFavorite (itemId);
}

void CPKSearchManager::uploadProgram (std::vector<juce::XmlElement*> programs)
{
    dispatcher->requestPost (std::move (programs));
}

void CPKSearchManager::onlineResultsReady (const juce::Uuid& requestId, std::unique_ptr<juce::XmlElement>& library,
                                           bool answered)
{
    std::optional<CacheKey> key;
    {
        CMBXScopedLock guard (pendingLock);
        auto it = std::find_if (onlineRequests.begin(), onlineRequests.end(), [&] (auto& r) { return r.first == requestId; });
        if (it != onlineRequests.end())
        {
            // A failed request leaves the key empty, so handleAnswer() still counts the answer but
            // does not cache it.
            if (answered)
                key = it->second;
            onlineRequests.erase (it);
        }
    }
    handleAnswer (requestId, std::move (library), key);
}

void CPKSearchManager::xmlTreeSearchFinished (CMBXSearchXmlTree*, std::unique_ptr<juce::XmlElement>& results,
                                              const juce::Uuid& searchId)
{
    handleAnswer (searchId, std::move (results), std::nullopt);
}

void CPKSearchManager::onlineUploadFinished (int status)
{
    callListeners ([&] (CPKSearchListener& l) { l.uploadFinished (this, status); });
}

void CPKSearchManager::handleAnswer (const juce::Uuid& id, std::unique_ptr<juce::XmlElement> results,
                                     const std::optional<CacheKey>& cacheAs)
{
    std::unique_ptr<juce::XmlElement> complete;
    {
        CMBXScopedLock guard (pendingLock);
        if (pendingSearchIds.empty() || pendingSearchIds.back() != id)
        {
            removeLastPending (id); // a superseded search: its answer goes unheard
            return;
        }
        if (cacheAs && results != nullptr)
        {
            lastOnlineResults = std::make_unique<juce::XmlElement> (*results);
            lastOnlineKey = cacheAs;
        }
        removeLastPending (id);
        merge (std::move (results));
        if (std::find (pendingSearchIds.begin(), pendingSearchIds.end(), id) != pendingSearchIds.end())
            return; // the other half is still out
        complete = std::move (mergedResults);
    }
    // Null when none of the answers brought a result; the listeners then get no call at all.
    if (complete == nullptr)
        return;
    // One delivery at a time, whichever thread brings the answer. The element is destroyed when
    // this method returns, so a listener that needs it longer must copy it.
    std::lock_guard<std::mutex> guard (deliveryLock);
    callListeners ([&] (CPKSearchListener& l) { l.searchResultsReady (this, complete.get(), id); });
}

void CPKSearchManager::merge (std::unique_ptr<juce::XmlElement> results)
{
    if (mergedResults == nullptr)
    {
        mergedResults = std::move (results);
        return;
    }
    if (results == nullptr)
        return;
    auto existing = takeChildren (*mergedResults);
    auto incoming = takeChildren (*results);
    // Local items come first whichever half arrives first. With o1, o2 held and l1, l2 arriving
    // marked "Local", the loops prepend o2, o1, l2, l1, which gives l1, l2, o1, o2. The root and
    // its attributes stay those of the first answer.
    const bool localFirst = results->getStringAttribute ("Place") == "Local";
    auto& front = localFirst ? incoming : existing;
    auto& back = localFirst ? existing : incoming;
    // Prepending from the back keeps a long list linear to build.
    for (auto it = back.rbegin(); it != back.rend(); ++it)
        mergedResults->prependChildElement (*it);
    for (auto it = front.rbegin(); it != front.rend(); ++it)
        mergedResults->prependChildElement (*it);
}
