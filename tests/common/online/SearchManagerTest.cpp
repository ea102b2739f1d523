// The search manager over the local search thread and the HTTPS stand-in: merging, superseding,
// the online cache, the search text and the upload status.

#include "common/online/CPKSearchManager.h"
#include "tests/common/online/OnlineTestSupport.h"

#include <gtest/gtest.h>

using namespace onlinetest;

namespace
{
struct Results : CPKSearchListener
{
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::pair<juce::Uuid, std::unique_ptr<juce::XmlElement>>> answers;
    std::vector<juce::String> texts;
    std::vector<int> uploads;

    void searchResultsReady (CPKSearchManager*, juce::XmlElement* results, const juce::Uuid& id) override
    {
        std::lock_guard<std::mutex> g (lock);
        answers.emplace_back (id, std::make_unique<juce::XmlElement> (*results));
        changed.notify_all();
    }
    void searchTextChanged (CPKSearchManager*, const juce::String& text) override { texts.push_back (text); }
    void uploadFinished (CPKSearchManager*, int status) override
    {
        std::lock_guard<std::mutex> g (lock);
        uploads.push_back (status);
        changed.notify_all();
    }
    bool waitFor (size_t n, int seconds = 30)
    {
        std::unique_lock<std::mutex> g (lock);
        return changed.wait_for (g, std::chrono::seconds (seconds), [&] { return answers.size() + uploads.size() >= n; });
    }
};

std::unique_ptr<juce::XmlElement> localLibrary (int items)
{
    auto library = std::make_unique<juce::XmlElement> ("Library");
    library->setAttribute ("Place", "Local");
    for (int i = 0; i < items; ++i)
    {
        auto* item = library->createNewChildElement ("Item");
        item->setAttribute ("Name", "Program " + juce::String (i));
        item->setAttribute ("Artist", "Local");
    }
    return library;
}

class SearchManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (server().isRunning());
        useServer();
        server().setScript ("{}");
        server().clearLog();
        manager = std::make_unique<CPKSearchManager>();
        manager->addListener (&results);
    }
    void TearDown() override
    {
        manager->removeListener (&results);
        manager.reset();
    }
    int requestsSent() { return server().requests().size(); }

    Results results;
    std::unique_ptr<CPKSearchManager> manager;
};
} // namespace

TEST_F (SearchManager, ACombinedSearchDeliversOnceWithLocalItemsFirst)
{
    struct Case
    {
        const char* name;
        int localItems;     // a large library makes the local half come last
        int serverDelayMs;  // a slow server makes the online half come last
    };
    for (const auto& c : { Case { "online half last", 5, 1500 }, Case { "local half last", 20000, 0 } })
    {
        SCOPED_TRACE (c.name);
        manager.reset();
        manager = std::make_unique<CPKSearchManager>();
        manager->addListener (&results);
        results.answers.clear();
        server().setScript (R"({"routes": {"/api/v1_0_0_0/search/index.aspx": {"delay_ms": )" + std::to_string (c.serverDelayMs) + "}}}");
        const juce::Uuid id;
        EXPECT_EQ (manager->searchOnline ("  Program ", localLibrary (c.localItems), id, "all"), id);
        ASSERT_TRUE (results.waitFor (1, 60));
        ASSERT_TRUE (plektra::test::waitUntil ([&] { return manager->getNumPendingAnswers() == 0; }));
        ASSERT_EQ (results.answers.size(), 1u);
        const auto& answer = *results.answers[0].second;
        EXPECT_EQ (results.answers[0].first, id);
        ASSERT_EQ (answer.getNumChildElements(), c.localItems + 3);
        for (int i = 0; i < answer.getNumChildElements(); ++i)
            EXPECT_EQ (answer.getChildElement (i)->getStringAttribute ("Place"), i < c.localItems ? "Local" : "Online") << i;
        EXPECT_EQ (answer.getStringAttribute ("Name"), "Program");
    }
}

TEST_F (SearchManager, ANewerSearchSupersedesTheOlderOne)
{
    server().setScript (R"({"routes": {"/api/v1_0_0_0/search/index.aspx": {"delay_ms": 800}}})");
    const juce::Uuid first, second;
    manager->searchOnline ("Program", localLibrary (3), first, "all");
    manager->searchOnlineWithId ("other", second, "all");
    ASSERT_TRUE (results.waitFor (1));
    ASSERT_TRUE (plektra::test::waitUntil ([&] { return manager->getNumPendingAnswers() == 0; }));
    ASSERT_EQ (results.answers.size(), 1u);
    EXPECT_EQ (results.answers[0].first, second);
    EXPECT_EQ (results.answers[0].second->getStringAttribute ("Name"), "other");
}

TEST_F (SearchManager, TheCacheServesOnlyTheSameKindTextAndFieldAndNoFailure)
{
    struct Step
    {
        const char* what;
        std::function<void (CPKSearchManager&)> run;
        int requestsAfter;
    };
    const Step steps[] = {
        { "first search", [] (CPKSearchManager& m) { m.searchOnlineWithId ("Blues", juce::Uuid(), "all"); }, 1 },
        { "same text", [] (CPKSearchManager& m) { m.searchOnlineWithId ("Blues", juce::Uuid(), "all"); }, 1 },
        { "other case", [] (CPKSearchManager& m) { m.searchOnlineWithId ("blues", juce::Uuid(), "all"); }, 2 },
        { "other field", [] (CPKSearchManager& m) { m.searchOnlineWithId ("blues", juce::Uuid(), "artist"); }, 3 },
        { "top hits", [] (CPKSearchManager& m) { m.requestTopHits (20, juce::Uuid()); }, 4 },
        { "search for Top Hits", [] (CPKSearchManager& m) { m.searchOnlineWithId ("Top Hits", juce::Uuid(), "all"); }, 5 },
    };
    size_t answers = 0;
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.what);
        s.run (*manager);
        ASSERT_TRUE (results.waitFor (++answers));
        EXPECT_EQ (requestsSent(), s.requestsAfter);
    }
    // The cached answer comes before the call returns.
    const juce::Uuid again;
    const auto before = results.answers.size();
    manager->searchOnlineWithId ("Top Hits", again, "all");
    EXPECT_EQ (results.answers.size(), before + 1);
    EXPECT_EQ (results.answers.back().first, again);

    // A failed answer (an error page, not the service's document) is delivered but not kept.
    server().setScript (R"({"routes": {"/api/v1_0_0_0/search/index.aspx": {"status": 503, "body": "<html>Service Unavailable"}}})");
    for (int i = 0; i < 2; ++i)
    {
        manager->searchOnlineWithId ("down", juce::Uuid(), "all");
        ASSERT_TRUE (results.waitFor (++answers + 1));
        EXPECT_EQ (results.answers.back().second->getNumChildElements(), 0);
    }
    EXPECT_EQ (requestsSent(), 7);
    EXPECT_EQ (manager->getNumPendingAnswers(), 0);
}

TEST_F (SearchManager, StartOperationsRefuseEmptyTextAndTopHitFailuresStillAnswer)
{
    EXPECT_EQ (manager->searchLocal ("   ", localLibrary (2), juce::Uuid()), juce::Uuid::null());
    EXPECT_EQ (manager->searchOnline ("x", std::unique_ptr<juce::XmlElement>(), juce::Uuid(), "all"), juce::Uuid::null());
    EXPECT_EQ (manager->searchOnlineWithId (" \t ", juce::Uuid(), "all"), juce::Uuid::null());
    EXPECT_EQ (manager->getNumPendingAnswers(), 0);

    useServer ("https://localhost:" + std::to_string (closedPort()));
    const juce::Uuid id;
    manager->requestTopHits (20, id);
    ASSERT_TRUE (results.waitFor (1));
    EXPECT_EQ (results.answers[0].second->getStringAttribute ("Name"), "Top Hits");
    ASSERT_TRUE (plektra::test::waitUntil ([&] { return manager->getNumPendingAnswers() == 0; }));

    manager->uploadProgram ({});
    ASSERT_TRUE (results.waitFor (2));
    EXPECT_EQ (results.uploads, std::vector<int> { 403 });

    const juce::Uuid local;
    EXPECT_EQ (manager->searchLocal ("Program 1", localLibrary (12), local), local);
    ASSERT_TRUE (results.waitFor (3));
    EXPECT_EQ (results.answers.back().second->getNumChildElements(), 3); // 1, 10, 11
}

TEST_F (SearchManager, SearchTextChangesAreToldOnceAndOnlyWhenAsked)
{
    manager->setSearchText ("a", true);
    manager->setSearchText ("a", true);
    manager->setSearchText ("", false);
    manager->setSearchText ("a", true);
    EXPECT_EQ (results.texts, (std::vector<juce::String> { "a", "a" }));
    EXPECT_EQ (manager->getSearchText(), "a");
    EXPECT_EQ (CPKSearchManager::searchFieldName (3), "guitarist");
    EXPECT_EQ (CPKSearchManager::searchFieldName (9), "all");
}
