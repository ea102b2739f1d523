/*
 * Tests the shared log object: it creates missing folders, appends text exactly as given, ignores
 * writes without a path and keeps lines whole when several threads write. Each test takes the
 * instance through a LogReference and sets the path before the first write. The results are then
 * read back from disk, as text through fileText or as raw bytes.
 */
#include "marlow_juce/common/CMBXLog.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Pairs getInstance with releaseInstance, so the instance is released even when a failed ASSERT
// leaves the test early.
struct LogReference
{
    LogReference() : log (CMBXLog::getInstance()) {}
    ~LogReference() { CMBXLog::releaseInstance(); }
    CMBXLog* log;
};

juce::String fileText (const juce::File& f)
{
    juce::MemoryBlock data;
    f.loadFileAsData (data);
    return juce::String::createStringFromData (data.getData(), static_cast<int> (data.getSize()));
}
} // namespace

TEST (CMBXLog, WriteCreatesMissingFoldersAndAppends)
{
    LogReference ref;
    const auto dir = plektra::test::freshDir ("log");
    const juce::File file (juce::String ((dir / "a" / "b" / "Startup.log").string()));
    ref.log->setPath (file);

    ref.log->write ("Plektra1.52.4\n");
    ASSERT_TRUE (file.existsAsFile());
    ref.log->write ("step 1");
    ref.log->write (" and more\n");
    EXPECT_EQ (fileText (file), "Plektra1.52.4\nstep 1 and more\n");

    // The 8-bit form: one byte per character, no byte-order mark.
    ref.log->write (juce::String::charToString (0xe9));
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    // This has to stop the test on failure, because with no data the index of the last byte below
    // would wrap around.
    ASSERT_GT (data.getSize(), 0u);
    // In UTF-8 the character would take two bytes, C3 A9, and the file would end in 0xa9.
    EXPECT_EQ (static_cast<unsigned char> (data[data.getSize() - 1]), 0xe9);
    EXPECT_NE (static_cast<unsigned char> (data[0]), 0xef);
}

TEST (CMBXLog, WritesWithoutAPathAreIgnored)
{
    // Where a pathless write could land: the working folder (made private here) and the process's
    // own home with every folder the program's files go to.
    const auto work = plektra::test::freshDir ("log-cwd");
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path (work);
    const auto listing = [] {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::recursive_directory_iterator (plektra::test::home()))
            names.insert (e.path().string());
        return names;
    };
    // Taken after the work folder was made, so that creating it cannot count as a change.
    const auto was = listing();

    {
        // The inner scope releases the log before the folders are compared, so anything written on
        // release would be noticed as well.
        LogReference ref;
        ref.log->setPath (juce::File());
        ref.log->write ("nowhere\n");
    }

    EXPECT_EQ (listing(), was);
    EXPECT_TRUE (std::filesystem::is_empty (work));
    std::filesystem::current_path (before);
}

TEST (CMBXLog, LinesFromManyThreadsNeverInterleave)
{
    LogReference ref;
    const auto dir = plektra::test::freshDir ("log-threads");
    const juce::File file (juce::String ((dir / "threads.log").string()));
    ref.log->setPath (file);

    constexpr int threads = 8;
    constexpr int linesPerThread = 300;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back ([&, t] {
            for (int i = 0; i < linesPerThread; ++i)
                ref.log->write ("thread " + juce::String (t) + " line " + juce::String (i) + " "
                                + juce::String::repeatedString ("x", 200 + t) + "\n");
        });
    for (auto& w : workers)
        w.join();

    juce::StringArray lines;
    lines.addLines (fileText (file).trimEnd());
    ASSERT_EQ (lines.size(), threads * linesPerThread);
    std::set<juce::String> seen;
    for (const auto& line : lines)
    {
        const auto t = line.fromFirstOccurrenceOf ("thread ", false, false).getIntValue();
        // Rebuilds the line from the numbers found in it. The filler is 200 + t characters long,
        // so a tail from another thread does not fit.
        ASSERT_EQ (line, "thread " + juce::String (t) + " line "
                             + line.fromFirstOccurrenceOf (" line ", false, false).upToFirstOccurrenceOf (" ", false, false)
                             + " " + juce::String::repeatedString ("x", 200 + t));
        seen.insert (line.upToFirstOccurrenceOf (" x", false, false));
    }
    EXPECT_EQ (seen.size(), static_cast<size_t> (threads * linesPerThread));
}
