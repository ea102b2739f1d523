/*
 * Checks that GUIDs issued by the shared manager stay distinct when two threads ask at once, that
 * issuing uses the class-wide lock, and that a GUID survives the trip to text and back. The tests
 * hold a ManagerReference for their whole body, so getInstance and releaseInstance stay paired
 * even when an ASSERT leaves the test early. The text checks run guidToString and guidFromString
 * against each other and then against fixed text, as a mistake made alike in both would otherwise
 * cancel out.
 */
#include "marlow_juce/common/CPKGuidManager.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace
{
// Takes one reference on the manager for a test, as start-up does for the program.
struct ManagerReference
{
    ManagerReference() : manager (CPKGuidManager::getInstance()) {}
    ~ManagerReference() { CPKGuidManager::releaseInstance(); }
    CPKGuidManager* manager;
};
} // namespace

TEST (CPKGuidManager, ConsecutiveGuidsDifferAlsoFromTwoThreads)
{
    ManagerReference ref;
    constexpr int perThread = 5000;
    // One list per thread, so the threads share the manager but need no lock for their results.
    std::vector<juce::Uuid> issued[2];
    auto work = [&] (int t) {
        issued[t].reserve (perThread);
        for (int i = 0; i < perThread; ++i)
            issued[t].push_back (ref.manager->createGuid());
    };
    std::thread a (work, 0), b (work, 1);
    a.join();
    b.join();

    // The loop compares neighbours; the set also finds repeats further apart or across the
    // threads, leaving fewer than 2 * 5000 entries.
    std::set<juce::String> all;
    for (const auto& list : issued)
    {
        for (size_t i = 1; i < list.size(); ++i)
            ASSERT_NE (list[i], list[i - 1]);
        for (const auto& g : list)
        {
            EXPECT_FALSE (g.isNull());
            all.insert (guidToString (g));
        }
    }
    EXPECT_EQ (all.size(), static_cast<size_t> (2 * perThread));
}

TEST (CPKGuidManager, IssuingIsGuardedByTheSingletonClassLock)
{
    ManagerReference ref;
    // Compares addresses: it must be the very same lock object.
    EXPECT_EQ (&ref.manager->getLock(), &CPKGuidManager::getClassLock());
}

TEST (CPKGuidManager, TextFormIs32LowerCaseHexDigits)
{
    ManagerReference ref;
    const auto guid = ref.manager->createGuid();
    const auto text = guidToString (guid);
    EXPECT_EQ (text.length(), 32);
    EXPECT_TRUE (text.containsOnly ("0123456789abcdef"));
    ASSERT_TRUE (guidFromString (text).has_value());
    EXPECT_EQ (*guidFromString (text), guid);
    EXPECT_EQ (*guidFromString (text.toUpperCase()), guid);

    EXPECT_EQ (guidToString (juce::Uuid::null()), "00000000000000000000000000000000");
    ASSERT_TRUE (guidFromString ("00000000000000000000000000000000").has_value());
    EXPECT_TRUE (guidFromString ("00000000000000000000000000000000")->isNull());

    // Digits follow the byte order: 0x01 gives the first two, 0xfe at index 8 gives the 17th and
    // 18th.
    const juce::uint8 bytes[16] = { 0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10 };
    EXPECT_EQ (guidToString (juce::Uuid (bytes)), "0123456789abcdeffedcba9876543210");

    for (const char* bad : { "", "0123456789abcdeffedcba987654321", "0123456789abcdeffedcba98765432100",
                             "0123456789abcdeffedcba987654321g", "01234567-89ab-cdef-fedc-ba9876543210" })
    {
        SCOPED_TRACE (bad);
        EXPECT_FALSE (guidFromString (bad).has_value());
    }
}
