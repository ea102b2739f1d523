#include "common/audio/CPKUdevEventSource.h"

#include <gtest/gtest.h>

TEST (CPKUdevEventSource, OnlyTheInterfacesOwnEventsCount)
{
    struct Row
    {
        const char* action;
        const char* product;
        int expected;   // 1 arrival, 0 removal, -1 nothing
    };
    const Row rows[] = {
        { "add", "2e7a/300/100", 1 },  { "remove", "2e7a/300/100", 0 }, { "add", "2E7A/0300/1", 1 },
        { "bind", "2e7a/300/100", -1 }, { "change", "2e7a/300/100", -1 }, { "add", "2e7a/301/100", -1 },
        { "add", "46d/300/100", -1 },   { "add", "2e7a", -1 },            { "add", "", -1 },
        { "add", "zz/300/1", -1 },      { nullptr, "2e7a/300/1", -1 },     { "add", nullptr, -1 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::string (row.action ? row.action : "(none)") + " " + (row.product ? row.product : "(none)"));
        const auto meaning = CPKUdevEventSource::classify (row.action, row.product, 0x2E7A, 0x0300);
        EXPECT_EQ (meaning.has_value() ? (*meaning ? 1 : 0) : -1, row.expected);
    }
}

TEST (CPKUdevEventSource, StartsAndStopsCleanlyWhereverItRuns)
{
    // A container may have no udev at all: the source then says so instead of failing later.
    CPKUdevEventSource source (0x2E7A, 0x0300);
    const bool started = source.start ([] (bool) {});
    source.stop();
    source.stop();
    EXPECT_EQ (source.start ([] (bool) {}), started);
}
