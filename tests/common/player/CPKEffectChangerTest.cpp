#include "common/player/CPKEffectChanger.h"

#include "common/library/CPKDataProvider.h"
#include "common/library/CPKLibData.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace
{
// A provider of a few programs that counts the counts it hands out, and notes any call that comes
// after it was told it is no longer a target.
struct CountingProvider : CPKDataProvider
{
    explicit CountingProvider (const std::vector<juce::Uuid>& ids)
    {
        for (const auto& id : ids)
        {
            juce::XmlElement e ("Item");
            e.setAttribute ("ID", id.toString());
            e.setAttribute ("Type", "Effect");
            items.push_back (CPKLibData::createFromXml (&e));
        }
    }
    ~CountingProvider() override
    {
        for (auto* item : items)
            item->release();
    }
    CPKLibData* acquireItem (const juce::Uuid& id, const juce::Uuid&) override
    {
        noteCall();
        for (auto* item : items)
            if (item->id == id)
            {
                acquired.fetch_add (1);
                outstanding.fetch_add (1);
                return item;
            }
        return nullptr;
    }
    void releaseItem (CPKLibData* item) override
    {
        noteCall();
        const bool ours = std::find (items.begin(), items.end(), item) != items.end();
        if (! ours)
            foreignReleases.fetch_add (1);
        outstanding.fetch_sub (1);
    }
    CPKItemData* copyItem (const juce::Uuid&, const juce::Uuid&) override { return nullptr; }
    CPKItemData* getPreviousItem (const juce::Uuid&, const juce::String&, bool) override { return nullptr; }
    CPKItemData* getNextItem (const juce::Uuid&, const juce::String&, bool) override { return nullptr; }
    juce::Uuid getSelectedLibraryId() override { return {}; }
    void notifyItemModified (CPKLibData*) override {}
    void lock() override { itemLock.lock(); }
    void unlock() override { itemLock.unlock(); }

    void noteCall()
    {
        if (retired.load())
            callsWhenRetired.fetch_add (1);
    }

    std::vector<CPKLibData*> items;
    std::mutex itemLock;
    std::atomic<bool> retired { false };
    std::atomic<int> acquired { 0 }, outstanding { 0 }, foreignReleases { 0 }, callsWhenRetired { 0 };
};
} // namespace

// The message thread switches providers while the changer's thread looks programs up ahead: once
// setTargets returns, the provider switched away from is never called again, and every count the
// changer took was given back to the provider it came from.
TEST (CPKEffectChanger, TargetsChangeWhileProgramsAreLookedUp)
{
    const std::vector<juce::Uuid> ids { juce::Uuid(), juce::Uuid(), juce::Uuid() };
    CountingProvider a (ids), b (ids);
    // Neither holds this one, so every lookup of it goes to the provider of the moment.
    const juce::Uuid missing;
    CPKEffectChanger changer;
    changer.setTargets (nullptr, &a);
    changer.startThread();

    for (int round = 0; round < 200; ++round)
    {
        auto& next = (round % 2 == 0) ? b : a;
        auto& last = (round % 2 == 0) ? a : b;
        const int before = next.acquired.load();
        next.retired.store (false);
        changer.setTargets (nullptr, &next);
        last.retired.store (true);
        if (round % 7 == 0)
            changer.clearPrepared();
        // Keeps the lookups coming so that the changer's thread is busy with them as targets change.
        ASSERT_TRUE (plektra::test::waitUntil ([&] {
            for (const auto& id : ids)
                changer.prepareMarkerPrograms (id, missing);
            return next.acquired.load() > before;
        }, 30)) << "round " << round;
    }
    changer.setTargets (nullptr, nullptr);
    a.retired.store (true);
    b.retired.store (true);
    for (int i = 0; i < 50; ++i)
        changer.prepareMarkerPrograms (ids[(size_t) i % ids.size()], juce::Uuid::null());
    changer.applyMarkerPrograms (ids[0], juce::Uuid::null(), 0);
    ASSERT_TRUE (plektra::test::waitUntil ([&] { return changer.getAppliedCount() == 1; }, 30));

    for (auto* p : { &a, &b })
    {
        EXPECT_EQ (p->callsWhenRetired.load(), 0);
        EXPECT_EQ (p->outstanding.load(), 0);
        EXPECT_EQ (p->foreignReleases.load(), 0);
    }
    EXPECT_GT (a.acquired.load(), 0);
    EXPECT_GT (b.acquired.load(), 0);
}
