#include "common/library/CPKSearchIndex.h"
#include "common/library/CPKSearchWords.h"
#include "tests/common/library/LibraryManagerTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <map>
#include <thread>

namespace
{
// The locale of a test's folding, put back afterwards.
struct LocaleScope
{
    std::string previous = std::setlocale (LC_CTYPE, nullptr);
    explicit LocaleScope (const char* name) { EXPECT_NE (std::setlocale (LC_CTYPE, name), nullptr) << name; }
    ~LocaleScope() { std::setlocale (LC_CTYPE, previous.c_str()); }
};

std::unique_ptr<juce::XmlElement> song (const std::map<std::string, std::string>& attributes)
{
    auto e = std::make_unique<juce::XmlElement> ("Item");
    e->setAttribute ("Type", "Music");
    e->setAttribute ("ID", juce::String (libtest::hexOf (0x5e0001)));
    for (const auto& [name, value] : attributes)
        e->setAttribute (juce::String (name), juce::String::fromUTF8 (value.c_str()));
    return e;
}

// The "Name" of every song a search of the source with that text answers, in the answer's order.
juce::StringArray namesFound (CPKLibraryManager& manager, CPKLibData* source, const char* text)
{
    const CPKSearchWords words (juce::String::fromUTF8 (text));
    auto copy = manager.copyForSearch (source, &words);
    juce::StringArray names;
    if (copy != nullptr)
        for (auto* item : copy->getChildIterator())
            names.add (item->getStringAttribute ("Name"));
    return names;
}
} // namespace

// The index's text of one item against the words, beside the same words against the element itself:
// letter case set aside character by character (the locale's upper case), a word inside one value.
TEST (CPKSearchIndex, MatchesAsTheElementWithinOneValueAndInTheLocaleInForce)
{
    const LocaleScope utf8 ("C.UTF-8");
    struct Case
    {
        std::map<std::string, std::string> attributes;
        const char* text;
        bool found;
    };
    const Case cases[] = {
        { { { "Name", "Beyonc\xc3\xa9" } }, "BEYONC\xc3\x89", true },
        { { { "Name", "Stra\xc3\x9f" "e" } }, "STRASSE", false }, // one character is never two
        { { { "Name", "Stra\xc3\x9f" "e" } }, "stra\xc3\x9f" "E", true },
        { { { "Artist", "\xce\xa3\xce\x9f\xce\xa6\xce\x8a\xce\x91" } }, "\xcf\x83\xce\xbf\xcf\x86", true },
        { { { "Artist", "\xc4\xb0stanbul" } }, "istanbul", false }, // dotted capital I has no plain i
        { { { "Album", "\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0" } }, "\xd0\xbc\xd0\x9e\xd0\xa1", true },
        { { { "Genre", "\xe6\x97\xa5\xe6\x9c\xac love" } }, "\xe6\x97\xa5\xe6\x9c\xac LOVE", true },
        { { { "SongName", "\xc7\x85ungla" } }, "\xc7\x84UNG", true }, // title case folds to the capital
        { { { "Name", "River of the Night" } }, "river NIGHT", true },
        { { { "Name", "River" }, { "Artist", "Night" } }, "night river", true }, // each word in a value of its own
        { { { "Artist", "Night" }, { "Name", "Train" } }, "ghttr", false },     // never across two values
        { { { "Artist", "Night" }, { "Name", "Train" } }, "nighttrain", false },
        { { { "Name", "Rock" }, { "Genre", "Live" } }, "rocklive", false },
        { { { "Name", "\xc3\xa9" }, { "Album", "x" } }, "\xc3\x89", true },
        { { { "Name", "\xc3\xa9" }, { "Album", "x" } }, "\xc3\xa9x", false },
        { { { "Path", "/music/river.mp3" } }, "river", false }, // attributes a search does not read
        { { { "Name", "Song" } }, "song missing", false },
        { {}, "a", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        auto element = song (c.attributes);
        const CPKSearchWords words (juce::String::fromUTF8 (c.text));
        EXPECT_EQ (words.matches (*element), c.found);

        auto* node = CPKLibData::createFromXml (element.get());
        ASSERT_NE (node, nullptr);
        CPKSearchIndex index;
        index.update (*node);
        const char* text = nullptr;
        size_t length = 0;
        ASSERT_TRUE (index.textOf (*node, text, length));
        EXPECT_EQ (words.matchesFolded (text, length), c.found);
        const CPKSearchPairs* pairs = nullptr;
        ASSERT_TRUE (index.textOf (*node, text, length, pairs));
        EXPECT_EQ (words.matchesFolded (text, length, *pairs), c.found);
        // An oracle beside both: JUCE's own comparison of each word with each value.
        bool all = true;
        for (const auto& word : CPKSearchWords::split (juce::String::fromUTF8 (c.text)))
        {
            bool any = false;
            for (const char* attribute : CPKSearchWords::attributes)
                any = any || element->getStringAttribute (attribute).containsIgnoreCase (word);
            all = all && any;
        }
        EXPECT_EQ (all, c.found);
        node->release();
    }
}

// The pairs only ever turn away a text that does not hold the word: every piece of a value (any
// bytes, any characters) is found in the text by its pairs, and a text is never turned away for a
// pair that spans two values.
TEST (CPKSearchIndex, APairTurnsAwayNoTextThatHoldsTheWord)
{
    const std::string values[] = { "RIVER OF THE NIGHT", "BEYONC\xc3\x89", "\xe6\x97\xa5\xe6\x9c\xac LOVE", "A", "",
                                   "\xce\xa3\xce\x9f\xce\xa6", "  DOUBLE  BLANKS ", "\x7f\x01\xff\xfe" };
    std::string text;
    for (const auto& value : values)
        text += value + '\0';
    const auto pairs = CPKSearchPairs::of (text.data(), text.size());
    for (const auto& value : values)
        for (size_t from = 0; from < value.size(); ++from)
            for (size_t to = from + 1; to <= value.size(); ++to)
            {
                const auto piece = value.substr (from, to - from);
                ASSERT_TRUE (pairs.holdsAll (CPKSearchPairs::of (piece.data(), piece.size()))) << piece;
            }
    // A word whose pairs are not all there cannot be in the text (nor one across two values).
    const CPKSearchWords across ("NIGHTBEYONC");
    EXPECT_FALSE (across.matchesFolded (text.data(), text.size(), pairs));
}

TEST (CPKSearchIndex, TextsFoldedInOneLocaleAreFoldedAgainInTheNext)
{
    auto element = song ({ { "Name", "Beyonc\xc3\xa9" } });
    auto* node = CPKLibData::createFromXml (element.get());
    ASSERT_NE (node, nullptr);
    CPKSearchIndex index;
    const char* text = nullptr;
    size_t length = 0;
    {
        const LocaleScope utf8 ("C.UTF-8");
        index.update (*node);
        index.followLocale();
        ASSERT_TRUE (index.textOf (*node, text, length));
        EXPECT_TRUE (CPKSearchWords (juce::String::fromUTF8 ("BEYONC\xc3\x89")).matchesFolded (text, length));
    }
    {
        // Upper case of the "C" locale is ASCII only: é stays é, and only é finds it.
        const LocaleScope plain ("C");
        index.followLocale();
        ASSERT_TRUE (index.textOf (*node, text, length));
        EXPECT_FALSE (CPKSearchWords (juce::String::fromUTF8 ("BEYONC\xc3\x89")).matchesFolded (text, length));
        EXPECT_TRUE (CPKSearchWords (juce::String::fromUTF8 ("beyonc\xc3\xa9")).matchesFolded (text, length));
        // The pairs kept beside the text are those of the text folded again.
        const CPKSearchPairs* pairs = nullptr;
        ASSERT_TRUE (index.textOf (*node, text, length, pairs));
        EXPECT_TRUE (CPKSearchWords (juce::String::fromUTF8 ("beyonc\xc3\xa9")).matchesFolded (text, length, *pairs));
    }
    node->release();
}

// A rename, a tag edit, a replaced item, a removal and an addition, then a reload: the search finds
// the new texts and never the old, in All Music and in a list of references alike.
TEST (CPKSearchIndex, FollowsEveryChangeOfTheLibrary)
{
    libtest::Library library ("search-index");
    auto& manager = *library.manager;
    auto* allMusic = manager.findMasterLibrary ("Music");
    auto* list = library.userLibrary ("Mixed");
    ASSERT_NE (allMusic, nullptr);
    ASSERT_NE (list, nullptr);
    auto addSong = [&] (unsigned n, const char* name, const char* artist) {
        auto e = song ({ { "Name", name }, { "Artist", artist } });
        e->setAttribute ("ID", juce::String (libtest::hexOf (n)));
        return manager.addItemFromXml (e.get(), list, { false, false });
    };
    auto* river = addSong (0x5e0101, "River Song", "Blue Band");
    auto* night = addSong (0x5e0102, "Night Train", "Red Band");
    auto* moon = addSong (0x5e0103, "Moon Dance", "Grey Band");
    ASSERT_TRUE (river && night && moon);
    EXPECT_TRUE (manager.isInSearchIndex (river));
    EXPECT_TRUE (manager.isInSearchIndex (list->children.front())); // a reference, by its master
    for (auto* source : { allMusic, list })
    {
        EXPECT_EQ (namesFound (manager, source, "band"), juce::StringArray ({ "River Song", "Night Train", "Moon Dance" }));
        EXPECT_EQ (namesFound (manager, source, "river"), juce::StringArray ({ "River Song" }));
    }

    // Renamed in place, as the list's name cell writes it.
    river->getXml()->setAttribute ("Name", "Ocean Song");
    manager.markItemModified (river, false);
    // A tag edited through a reference, as the item information window writes it.
    list->children[1]->getXml()->setAttribute ("Artist", juce::String::fromUTF8 ("Stra\xc3\x9f" "enband"));
    manager.markItemModified (list->children[1], true);
    // The whole element replaced.
    auto replaced = song ({ { "Name", "Sun Dance" }, { "Artist", "Gold Band" } });
    ASSERT_TRUE (manager.replaceItemData (moon->id, *replaced));
    for (auto* source : { allMusic, list })
    {
        EXPECT_TRUE (namesFound (manager, source, "river").isEmpty());
        EXPECT_EQ (namesFound (manager, source, "ocean"), juce::StringArray ({ "Ocean Song" }));
        EXPECT_TRUE (namesFound (manager, source, "red").isEmpty());
        EXPECT_EQ (namesFound (manager, source, "STRA\xc3\x9f" "E"), juce::StringArray ({ "Night Train" }));
        EXPECT_TRUE (namesFound (manager, source, "moon").isEmpty());
        EXPECT_EQ (namesFound (manager, source, "dance gold"), juce::StringArray ({ "Sun Dance" }));
    }

    night->retain();
    manager.removeItem (night, false);
    EXPECT_FALSE (manager.isInSearchIndex (night));
    EXPECT_TRUE (namesFound (manager, allMusic, "train").isEmpty());
    EXPECT_TRUE (namesFound (manager, list, "train").isEmpty());
    night->release();

    // Items the index never holds (this run's online results) are found by their elements.
    auto* online = library.node (CPKLibraryManager::topHitId);
    ASSERT_NE (online, nullptr);
    auto result = song ({ { "Name", "Train Home" }, { "Artist", "Server Band" } });
    result->setAttribute ("Type", "Effect");
    auto* resultNode = CPKLibData::createFromXml (result.get());
    ASSERT_NE (resultNode, nullptr);
    manager.setOnlineResults (online, { resultNode });
    EXPECT_FALSE (manager.isInSearchIndex (resultNode));
    EXPECT_EQ (namesFound (manager, online, "train server"), juce::StringArray ({ "Train Home" }));

    // A newcomer, also in a slot a removed song gave back.
    auto* newcomer = addSong (0x5e0104, "River Deep", "Violet Band");
    ASSERT_NE (newcomer, nullptr);
    EXPECT_EQ (namesFound (manager, allMusic, "river"), juce::StringArray ({ "River Deep" }));
    EXPECT_EQ (namesFound (manager, allMusic, "band"), juce::StringArray ({ "Ocean Song", "Sun Dance", "River Deep" }));

    // The library written and loaded again: a fresh tree, a fresh index.
    ASSERT_TRUE (manager.saveToFile (manager.getLibraryFilePath (false)));
    manager.initialise();
    allMusic = manager.findMasterLibrary ("Music");
    EXPECT_EQ (namesFound (manager, allMusic, "band"), juce::StringArray ({ "Ocean Song", "Sun Dance", "River Deep" }));
    EXPECT_EQ (namesFound (manager, allMusic, "stra\xc3\x9f" "e"), juce::StringArray());
    EXPECT_GT (manager.getSearchIndexBytes(), 0u);
}

// A search thread reads the index while the message thread renames, adds and removes songs: every
// answer holds only songs with one of the names they had, and the last answer the last names.
TEST (CPKSearchIndex, SearchesBesideEditsSeeWholeTexts)
{
    libtest::Library library ("search-index-threads");
    auto& manager = *library.manager;
    auto* allMusic = manager.findMasterLibrary ("Music");
    ASSERT_NE (allMusic, nullptr);
    std::vector<CPKLibData*> songs;
    for (unsigned i = 0; i < 600; ++i)
    {
        auto e = song ({ { "Name", "Old " + std::to_string (i) }, { "Artist", "Band" } });
        e->setAttribute ("ID", juce::String (libtest::hexOf (0x5e1000 + i)));
        songs.push_back (manager.addItemFromXml (e.get(), nullptr, { false, false }));
        ASSERT_NE (songs.back(), nullptr);
    }
    allMusic->retain();
    std::atomic<bool> done { false };
    std::atomic<int> searches { 0 }, wrong { 0 };
    std::thread searcher ([&] {
        allMusic->retain();
        const CPKSearchWords words ("band");
        while (! done.load())
        {
            auto copy = manager.copyForSearch (allMusic, &words);
            if (copy != nullptr)
                for (auto* item : copy->getChildIterator())
                {
                    const auto name = item->getStringAttribute ("Name");
                    if (! name.startsWith ("Old ") && ! name.startsWith ("New "))
                        ++wrong;
                }
            ++searches;
        }
        allMusic->release();
    });
    for (int round = 0; round < 3; ++round)
        for (size_t i = 0; i < songs.size(); ++i)
        {
            CMBXScopedLock guard (manager.getTreeLock());
            songs[i]->getXml()->setAttribute ("Name", juce::String (round % 2 == 0 ? "New " : "Old ") + juce::String ((int) i));
            manager.markItemModified (songs[i], false);
        }
    // Removals and additions meanwhile, until the searcher has run beside them a few times.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    const int before = searches.load();
    for (unsigned i = 0; searches.load() < before + 5 && std::chrono::steady_clock::now() < deadline; ++i)
    {
        auto e = song ({ { "Name", "New extra" }, { "Artist", "Band" } });
        e->setAttribute ("ID", juce::String (libtest::hexOf (0x5e2000 + i)));
        if (auto* added = manager.addItemFromXml (e.get(), nullptr, { false, false }))
            manager.removeItem (added, false);
    }
    done = true;
    searcher.join();
    allMusic->release();
    EXPECT_EQ (wrong.load(), 0);
    EXPECT_GE (searches.load(), before + 5);
    const auto last = namesFound (manager, allMusic, "new band");
    EXPECT_EQ (last.size(), (int) songs.size());
    EXPECT_TRUE (namesFound (manager, allMusic, "old").isEmpty());
}

// Many edits leave old texts behind until the buffer is packed; a removed item's slot goes to the
// next item, and the removed one (still alive elsewhere) no longer finds a text there.
TEST (CPKSearchIndex, PackedTextsAndReusedSlotsStayWithTheirItems)
{
    std::vector<CPKLibData*> nodes;
    CPKSearchIndex index;
    for (int i = 0; i < 200; ++i)
    {
        auto e = song ({ { "Name", "start " + std::to_string (i) } });
        nodes.push_back (CPKLibData::createFromXml (e.get()));
        ASSERT_NE (nodes.back(), nullptr);
        index.update (*nodes.back());
    }
    const std::string filler (1000, 'x');
    for (int round = 0; round < 12; ++round)
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            nodes[i]->getXml()->setAttribute ("Name", juce::String ("round" + std::to_string (round) + " item" + std::to_string (i) + " " + filler));
            index.update (*nodes[i]);
        }
    // About 2.4 MB of texts were replaced; what is kept is near the 200 live ones.
    EXPECT_LT (index.bytesUsed(), (size_t) 3 * 200 * 1030 + 64 * 1024);
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        const char* text = nullptr;
        size_t length = 0;
        ASSERT_TRUE (index.textOf (*nodes[i], text, length));
        EXPECT_TRUE (CPKSearchWords ("round11 item" + juce::String ((int) i) + " " + filler.c_str()).matchesFolded (text, length)) << i;
        EXPECT_FALSE (CPKSearchWords ("round10").matchesFolded (text, length)) << i;
    }

    index.remove (*nodes[7]);
    auto e = song ({ { "Name", "newcomer" } });
    auto* newcomer = CPKLibData::createFromXml (e.get());
    ASSERT_NE (newcomer, nullptr);
    index.update (*newcomer);
    EXPECT_EQ (newcomer->searchSlot, (uint32_t) 7); // the slot given back
    const char* text = nullptr;
    size_t length = 0;
    EXPECT_FALSE (index.textOf (*nodes[7], text, length));
    EXPECT_FALSE (index.holds (*nodes[7]));
    ASSERT_TRUE (index.textOf (*newcomer, text, length));
    EXPECT_TRUE (CPKSearchWords ("NEWCOMER").matchesFolded (text, length));

    // A cleared index (the tree replaced) knows none of them, whatever slots they still name.
    index.clear();
    EXPECT_FALSE (index.textOf (*newcomer, text, length));
    EXPECT_FALSE (index.holds (*nodes[0]));
    newcomer->release();
    for (auto* node : nodes)
        node->release();
}

// A large library's index folded in pieces side by side holds what one item after another gives:
// the same slots in the same order and the same text for each (names beyond ASCII, missing values,
// a node without an element left out).
TEST (CPKSearchIndex, ALargeListFoldedInPiecesIsTheListFoldedInOrder)
{
    const LocaleScope utf8 ("C.UTF-8");
    std::vector<CPKLibData*> nodes;
    for (int i = 0; i < 90000; ++i)
    {
        std::map<std::string, std::string> attributes { { "Name", "Song \xc3\xa9t\xc3\xa9 " + std::to_string (i) } };
        if (i % 3 != 0)
            attributes["Artist"] = "Artist " + std::to_string (i % 97);
        if (i % 5 == 0)
            attributes["Genre"] = "Gen\xc3\xa8re";
        auto e = song (attributes);
        nodes.push_back (CPKLibData::createFromXml (e.get()));
        ASSERT_NE (nodes.back(), nullptr);
    }
    nodes[12345]->xml.reset();
    CPKSearchIndex inOrder, inPieces;
    for (auto* node : nodes)
        inOrder.update (*node);
    std::vector<uint32_t> slots;
    for (auto* node : nodes)
        slots.push_back (node->searchSlot);
    inPieces.rebuild (nodes);
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        ASSERT_EQ (nodes[i]->searchSlot, slots[i]) << i;
        const char *a = nullptr, *b = nullptr;
        size_t aLength = 0, bLength = 0;
        const CPKSearchPairs *aPairs = nullptr, *bPairs = nullptr;
        ASSERT_EQ (inOrder.textOf (*nodes[i], a, aLength, aPairs), inPieces.textOf (*nodes[i], b, bLength, bPairs)) << i;
        if (a != nullptr)
        {
            ASSERT_EQ (std::string_view (a, aLength), std::string_view (b, bLength)) << i;
            ASSERT_EQ (aPairs->bits[0], bPairs->bits[0]) << i;
            ASSERT_EQ (aPairs->bits[1], bPairs->bits[1]) << i;
        }
    }
    EXPECT_FALSE (inPieces.holds (*nodes[12345]));
    for (auto* node : nodes)
        node->release();
}

// The look over a list tells every entry as textOf and matchesFolded tell it one by one: masters,
// references to them, masters outside the index, a removed master and the one its slot went to,
// texts from before a change of locale, in lists shorter and longer than the look reads ahead.
TEST (CPKSearchIndex, TheLookOverAListTellsEachEntryAsItsOwnText)
{
    const LocaleScope c ("C");
    const char* const names[] = { "River Night", "night", "RIVER of the night", "Beyonc\xc3\xa9", "rivernight", "Ni", "" };
    std::vector<CPKLibData*> owned, masters, entries;
    CPKSearchIndex index;
    for (int i = 0; i < 700; ++i)
    {
        auto e = song ({ { "Name", names[i % 7] }, { "Artist", i % 3 == 0 ? "The River" : "\xc3\xa9t\xc3\xa9" } });
        auto* master = CPKLibData::createFromXml (e.get());
        ASSERT_NE (master, nullptr);
        owned.push_back (master);
        masters.push_back (master);
        if (i % 11 != 5)
            index.update (*master); // every eleventh stays outside the index
        if (i % 4 == 1)
        {
            auto* reference = CPKLibData::createReference (master, juce::Uuid());
            ASSERT_NE (reference, nullptr);
            owned.push_back (reference);
            entries.push_back (reference);
        }
        entries.push_back (master);
    }
    // A removed master's slot goes to a newcomer; the removed one still names it, as a node that
    // outlived a cleared index does.
    index.remove (*masters[40]);
    ASSERT_FALSE (index.holds (*masters[40]));
    auto e = song ({ { "Name", "night river" } });
    auto* newcomer = CPKLibData::createFromXml (e.get());
    owned.push_back (newcomer);
    index.update (*newcomer);
    masters[40]->searchSlot = newcomer->searchSlot;
    entries.insert (entries.begin() + 3, newcomer);

    auto oneByOne = [&] (const CPKSearchWords& words, size_t from, size_t count) {
        std::vector<CPKSearchIndex::Verdict> verdicts;
        for (size_t i = from; i < from + count; ++i)
        {
            const char* text = nullptr;
            size_t length = 0;
            const CPKSearchPairs* pairs = nullptr;
            if (! index.textOf (*entries[i], text, length, pairs))
                verdicts.push_back (CPKSearchIndex::notHeld);
            else
                verdicts.push_back (words.matchesFolded (text, length, *pairs) ? CPKSearchIndex::matches : CPKSearchIndex::fails);
        }
        return verdicts;
    };
    for (const char* locale : { "C", "C.UTF-8" })
    {
        // The texts are folded again, as the look reaches them, in the second round.
        ASSERT_NE (std::setlocale (LC_CTYPE, locale), nullptr);
        index.followLocale();
        for (const char* text : { "river night", "NIGHT", "\xc3\x89T\xc3\x89", "ni ver", "xylophone", "e" })
            for (const auto& [from, count] : std::vector<std::pair<size_t, size_t>> { { 0, 0 }, { 0, 1 }, { 5, 2 }, { 7, 3 },
                                                                                      { 0, 17 }, { 100, 512 }, { 0, entries.size() } })
            {
                SCOPED_TRACE (std::string (locale) + " " + text + " " + std::to_string (from) + "+" + std::to_string (count));
                const CPKSearchWords words (juce::String::fromUTF8 (text));
                std::vector<CPKSearchIndex::Verdict> looked (count + 1, CPKSearchIndex::Verdict (99));
                index.look (entries.data() + from, count, words, looked.data());
                EXPECT_EQ (looked.back(), CPKSearchIndex::Verdict (99)); // nothing written past the list
                looked.pop_back();
                EXPECT_EQ (looked, oneByOne (words, from, count));
            }
    }
    for (auto* node : owned)
        node->release();
}

// The look through a folded text finds a word wherever a look for the whole word finds it: at the
// start, at the end, the whole text, overlapping near-misses, beyond ASCII and beside zero bytes.
TEST (CPKSearchWords, AWordIsFoundInAFoldedTextWhereverTheTextHoldsIt)
{
    juce::Random random (107);
    const std::string alphabet ("AB\xc3\x89\0", 5);
    for (int round = 0; round < 20000; ++round)
    {
        std::string text;
        for (int n = random.nextInt (12); n > 0; --n)
            text += alphabet[(size_t) random.nextInt ((int) alphabet.size())];
        std::string word;
        for (int n = 1 + random.nextInt (4); n > 0; --n)
            word += alphabet[(size_t) random.nextInt (3)]; // no zero byte, no blank
        // A word that is a whole UTF-8 character sequence only, as a folded word is.
        if (! juce::CharPointer_UTF8::isValidString (word.c_str(), (int) word.size()))
            continue;
        const CPKSearchWords words (juce::String::fromUTF8 (word.c_str(), (int) word.size()));
        const bool expected = std::string_view (text).find (word) != std::string_view::npos;
        ASSERT_EQ (words.matchesFolded (text.data(), text.size()), expected) << juce::String::toHexString (text.data(), (int) text.size()) << " / " << word;
    }
}
