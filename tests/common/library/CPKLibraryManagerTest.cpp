/*
 * Writes raw bytes as Libraries.xml into a fresh folder, starts a manager on that folder and
 * checks what initialise() returns. Well-formed UTF-16 must load with its text intact and leave no
 * copy aside. Unreadable bytes must end in the template, an error text and the untouched input
 * under another name.
 */
#include "common/library/CPKLibraryManager.h"
#include "common/library/CPKLibData.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The literal is split before the last letter because a hex escape takes every hex digit after it:
// "\x9fe" would be read as one escape.
const char* const libraryText = "<Libraries PlektraVersion=\"1.52.4\"><Library Name=\"Gr\xc3\xbc\xc3\x9f" "e\" ID=\"0000000000000000000000000000000a\"/></Libraries>";

juce::File libraryFolder (const char* stem) { return juce::File (juce::String (plektra::test::freshDir (stem).string())); }

juce::Array<juce::File> keptAside (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFiles, false, "Libraries.damaged-*");
}
} // namespace

TEST (CPKLibraryManager, Utf16LibraryFileLoadsInBothByteOrders)
{
    const auto text = juce::String (juce::CharPointer_UTF8 (libraryText));
    for (bool bigEndian : { false, true })
    {
        SCOPED_TRACE (bigEndian ? "big-endian" : "little-endian");
        const auto folder = libraryFolder ("libutf16");
        juce::MemoryOutputStream out;
        // The byte order mark comes first: FF FE for little-endian, FE FF for big-endian.
        out.writeByte (static_cast<char> (bigEndian ? 0xFE : 0xFF));
        out.writeByte (static_cast<char> (bigEndian ? 0xFF : 0xFE));
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            // One 16-bit unit per character is enough only while the text stays below U+10000, as
            // there are no surrogate pairs here. U+00FC goes out as FC 00 or 00 FC.
            const auto c = static_cast<juce::uint16> (*p);
            bigEndian ? out.writeShortBigEndian (static_cast<short> (c)) : out.writeShort (static_cast<short> (c));
        }
        ASSERT_TRUE (folder.getChildFile ("Libraries.xml").replaceWithData (out.getData(), out.getDataSize()));

        CPKLibraryManager manager (folder);
        EXPECT_EQ (manager.initialise(), CPKLibraryManager::loadedNormally);
        auto* library = manager.findLibrary (juce::Uuid ("0000000000000000000000000000000a"), nullptr, true);
        ASSERT_NE (library, nullptr);
        EXPECT_EQ (library->getXml()->getStringAttribute ("Name"), juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f" "e")));
        EXPECT_EQ (manager.getDataVersion(), "1.52.4");
        EXPECT_TRUE (manager.getDamagedFileBackup() == juce::File());
        EXPECT_TRUE (keptAside (folder).isEmpty());
    }
}

TEST (CPKLibraryManager, DamagedFileIsKeptAsideWithTheReason)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // The 50,000 folders are never closed, yet the reason expected is the depth, so the limit has
    // to be hit before the end of the input is.
    std::string deep;
    for (int i = 0; i < 50000; ++i)
        deep += "<Folder>";
    // In the first case C3 opens a two-byte UTF-8 sequence, but a quote follows where a
    // continuation byte must stand.
    const Case cases[] = {
        { "broken UTF-8", "<Libraries Name=\"\xc3\"/>", "not valid UTF-8" },
        { "nested far too deep", "<Libraries>" + deep, "nested deeper than" },
        { "cut short", "<Libraries><Library", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto folder = libraryFolder ("libdamaged");
        const auto file = folder.getChildFile ("Libraries.xml");
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));

        CPKLibraryManager manager (folder);
        EXPECT_EQ (manager.initialise(), CPKLibraryManager::damagedFileReplacedByTemplate);
        ASSERT_NE (manager.getRoot(), nullptr); // the start goes on with the template
        EXPECT_FALSE (manager.getLoadError().isEmpty());
        EXPECT_TRUE (manager.getLoadError().contains (c.reason)) << manager.getLoadError();
        const auto kept = manager.getDamagedFileBackup();
        ASSERT_TRUE (kept.existsAsFile());
        EXPECT_EQ (kept.getSize(), static_cast<juce::int64> (c.bytes.size())); // kept as it was
        // The damaged file has left its old name, and initialise() has not written the template
        // there either.
        EXPECT_FALSE (file.existsAsFile());
    }
}
