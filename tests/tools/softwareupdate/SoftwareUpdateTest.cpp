/*
 * The tests run a feed through the stages of the update tool. su::fetchFeed or su::parseFeed turns
 * a reply into a problem code, a list of items and an XML root; CRssDataSource copies that root
 * and narrows it to the rows on offer; su::download stores one item's file. The FeedServer fixture
 * serves what the tests write under dir / "www" at the address in base, so a file has to be
 * written before it is fetched. Other tests start the program itself with its surroundings set
 * through env, and judge it by exit status, printed lines or traced connections.
 */
#include "tests/tools/softwareupdate/FeedServerFixture.h"
#include "tools/softwareupdate/CRssParser.h"
#include "tools/softwareupdate/UpdateTexts.h"
#include <fstream>
#include <iterator>

namespace
{
using namespace plektra::test::update;

TEST_F (FeedServer, FeedFailuresAndFilters)
{
    // Relies on nothing listening on port 1 of the loopback address, so the connection fails
    // without any outside network.
    EXPECT_EQ (su::fetchFeed ("https://127.0.0.1:1/feed.xml").problem, su::FeedProblem::noConnection);
    EXPECT_EQ (su::fetchFeed (base + "missing.xml").problem, su::FeedProblem::badAnswer); // 404: an answer, no network problem
    EXPECT_EQ (su::fetchFeed ("http://update.example.org/feed.xml").problem, su::FeedProblem::noConnection); // not https
    // The HTML page is refused as a feed altogether, while nochannel.xml gets past that check and
    // fails for want of a channel.
    EXPECT_EQ (su::fetchFeed (base + "page.html").problem, su::FeedProblem::notAFeed);
    EXPECT_EQ (su::fetchFeed (base + "nochannel.xml").problem, su::FeedProblem::noChannel);
    const auto feed = su::fetchFeed (base + "filtered.xml");
    // An ASSERT, because the lines below hand feed.root to the data source.
    ASSERT_EQ (feed.problem, su::FeedProblem::none);
    // The reader keeps all seven items, offered or not; platform and version are weighed later, in
    // setFeed.
    EXPECT_EQ (feed.items.size(), 7u);
    CRssDataSource source;
    // Makes the callback that tells setFeed which version of a title is installed; an empty string
    // means not installed. The inner lambda captures the version by copy, since the parameter is
    // gone once installedAt returns.
    const auto installedAt = [] (std::string version) {
        return [version] (const std::string& title) { return title == "Plektra" ? version : std::string(); };
    };
    source.setFeed (feed.root.get(), "en", installedAt ("1.52.4"));
    ASSERT_EQ (source.getNumItems(), 1);
    EXPECT_EQ (source.getValue ("url", 0), juce::String (base + "b.zip"));
    // Rows and feed positions are different numbers: row 0 here is item 6, the last of the seven
    // counted from 0.
    EXPECT_EQ (source.getVisibleIndices(), juce::Array<int> { 6 });
    // A second setFeed on the same source replaces the earlier rows: with 1.53 installed the one
    // offer goes and the count falls from 1 to 0.
    source.setFeed (feed.root.get(), "en", installedAt ("1.53"));
    EXPECT_EQ (source.getNumItems(), 0);
}

// The list's rows are the items whose "visible" flag reads 1; values by key and row, and the ticks
// as attributes of the program's own copy of the feed.
TEST (CRssDataSource, RowsKeysAndFlags)
{
    CRssDataSource source;
    // Before a feed: no rows, nothing read, nothing written.
    EXPECT_EQ (source.getNumItems(), 0);
    EXPECT_EQ (source.getValue ("title", 0), "");
    EXPECT_EQ (source.getFlag (0, "ticked"), "");
    source.setFlag (0, "ticked", "0");
    EXPECT_EQ (source.getItemElement (0), nullptr);

    // Builds one item whose notes and address derive from its title, so a value read from the
    // wrong item shows at once. The extra text is joined straight onto "<item" and so must begin
    // with a blank. The hash is given in capitals with blanks around it, to be read back trimmed
    // and in small letters.
    const auto item = [] (const std::string& title, const std::string& category, const std::string& extra = {}) {
        return "<item" + extra + "><title>" + title + "</title><category>" + category
               + "</category><pubDate>2026-12-01 10:00</pubDate><description lang=\"en\">" + title
               + " notes</description><description lang=\"de\">" + title + " Hinweise</description><enclosure url=\"https://127.0.0.1/" + title
               + ".zip\" length=\"5120000\" sparkle:version=\"2.0\"/><plektra:sha256> " + std::string (64, 'A') + " </plektra:sha256></item>";
    };
    // A feed's own "visible" and "ticked" are no flags of the program's: dropped, not obeyed.
    const auto text = "<rss><channel>" + item ("First", "Linux") + item ("Elsewhere", "Windows") + item ("Second", "linux", " visible=\"7\" ticked=\"0\"")
                      + item ("Fourth", "Linux", " VISIBLE=\"0\"") + "</channel></rss>";
    const auto root = juce::parseXML (juce::String (text));
    ASSERT_NE (root, nullptr);
    // Each title counts as installed at 1.0 and each item brings 2.0, so the category alone
    // decides: "Elsewhere" is for Windows and drops out, the other three stay.
    source.setFeed (root.get(), "de", [] (const std::string&) { return std::string ("1.0"); });

    EXPECT_EQ (source.getVisibleIndices(), (juce::Array<int> { 0, 2, 3 }));
    ASSERT_EQ (source.getNumItems(), 3);
    // Expected values for rows 0 and 1, which are items 0 and 2. A key the source does not know
    // reads as empty text, and so does "category", although the items have one.
    const struct
    {
        const char* key;
        const char* row0;
        const char* row1;
    } keys[] = {
        { "title", "First", "Second" },
        { "description", "First Hinweise", "Second Hinweise" },
        { "version", "2.0", "2.0" },
        { "size", "5120000", "5120000" },
        { "url", "https://127.0.0.1/First.zip", "https://127.0.0.1/Second.zip" },
        { "date", "2026-12-01 10:00", "2026-12-01 10:00" },
        { "sha256", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa" },
        { "Title", "", "" }, // keys are compared exactly
        { "category", "", "" },
    };
    for (const auto& k : keys)
    {
        EXPECT_EQ (source.getValue (k.key, 0), k.row0) << k.key;
        EXPECT_EQ (source.getValue (k.key, 1), k.row1) << k.key;
    }
    // Row 2 is item 3, whose own VISIBLE="0" did not hide it: the feed's flags are dropped in
    // capitals too.
    EXPECT_EQ (source.getValue ("title", 2), "Fourth");

    // A row at getNumItems, or before 0, reads nothing and changes nothing.
    for (const int row : { 3, -1 })
    {
        EXPECT_EQ (source.getValue ("title", row), "") << row;
        EXPECT_EQ (source.getFlag (row, "ticked"), "") << row;
        EXPECT_EQ (source.getFlag (row, "visible"), "") << row;
        source.setFlag (row, "ticked", "0");
    }
    // getItemElement counts feed items, not rows, so 0 to 3 also takes in the hidden item 1. No
    // attribute may be there yet: the feed's ticked="0" on item 2 was removed, the writes to rows
    // 3 and -1 went nowhere, and reading a flag stores nothing.
    for (int n = 0; n < 4; ++n)
        EXPECT_FALSE (source.getItemElement (n)->hasAttribute ("ticked")) << n;

    // A missing attribute reads as ticked, so a new offer starts out chosen.
    EXPECT_EQ (source.getFlag (1, "ticked"), "1") << "never touched, whatever the feed said";
    EXPECT_EQ (source.getFlag (1, "visible"), "1");
    // Flag names are compared exactly, like the keys.
    EXPECT_EQ (source.getFlag (1, "Ticked"), "");
    // A written value is reduced to 0 or 1 by the number it begins with: " -3" is not zero and
    // gives 1, "abc" and the empty text have no number and give 0. The twenty nines exceed 64 bits
    // and must still count as ticked. The last entry leaves row 1 ticked, which the check after
    // the loop needs.
    const struct
    {
        const char* value;
        const char* reads;
    } ticks[] = { { "0", "0" }, { "7", "1" }, { "abc", "0" }, { " -3", "1" }, { "00", "0" }, { "99999999999999999999", "1" }, { "", "0" }, { "1", "1" } };
    for (const auto& t : ticks)
    {
        source.setFlag (1, "ticked", t.value);
        EXPECT_EQ (source.getFlag (1, "ticked"), t.reads) << "set to \"" << t.value << "\"";
        // Row 1 is item 2 of the feed, so the attribute is looked up under 2.
        EXPECT_EQ (source.getItemElement (2)->getStringAttribute ("ticked"), t.reads) << "the flag is the item's attribute";
    }
    source.setFlag (0, "ticked", "0");
    EXPECT_EQ (source.getFlag (0, "ticked"), "0");
    EXPECT_EQ (source.getFlag (1, "ticked"), "1") << "each row its own item";
    // Only "ticked" is written: the offer is the filter's alone.
    source.setFlag (0, "visible", "0");
    source.setFlag (0, "colour", "red");
    EXPECT_EQ (source.getNumItems(), 3);
    EXPECT_FALSE (source.getItemElement (0)->hasAttribute ("colour"));
    EXPECT_EQ (source.getFlag (0, "colour"), "");
    // The caller's feed is copied, never written to.
    EXPECT_FALSE (root->getChildByName ("channel")->getChildByName ("item")->hasAttribute ("ticked"));
}

TEST_F (FeedServer, Utf16FeedsAreFoundByTheirMark)
{
    // The "ü" in the address needs two bytes in UTF-8 but one unit in UTF-16, so a wrong
    // conversion shows in the url checked below.
    const auto utf8 = feedText (itemText ("Plektra", "Linux", "2.0", base + "ü.zip", "10", sha));
    const auto wide = juce::String::fromUTF8 (utf8.c_str());
    for (const bool little : { true, false })
    {
        // The byte order mark: FF FE announces the low byte first, FE FF the high byte first.
        std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
        // The pointer steps by whole characters and each is then cut to 16 bits, so the feed text
        // must stay within U+FFFF. The closing zero is not copied.
        for (auto p = wide.toUTF16(); *p != 0; ++p)
        {
            const auto u = static_cast<std::uint16_t> (*p);
            // For "ü", 0x00FC, the little-endian text gets FC 00 and the big-endian text 00 FC.
            bytes += static_cast<char> (little ? u & 0xFF : u >> 8);
            bytes += static_cast<char> (little ? u >> 8 : u & 0xFF);
        }
        const auto feed = su::parseFeed (bytes);
        ASSERT_EQ (feed.problem, su::FeedProblem::none) << little;
        ASSERT_EQ (feed.items.size(), 1u);
        // The url comes back in UTF-8, whichever byte order the feed arrived in.
        EXPECT_EQ (feed.items[0].url, base + "ü.zip");
        EXPECT_EQ (feed.items[0].version, "2.0");
    }
}

// Replies that once hung the reader (fuzz/regressions/update_feed) are refused as no feed, at once.
// Answers that are not the list are told apart from a missing connection and say what they were:
// larger than any feed, nested far deeper than any, random bytes, an error status.
TEST_F (FeedServer, BadAnswersAreNoConnectionProblemAndSayWhatTheyWere)
{
    // Opens 200000 items and closes none. At six bytes each that is about 1.2 million bytes, well
    // below the 6 MiB of huge.xml, so the nesting is what gets refused and not the size.
    std::string deep = "<rss><channel>";
    for (int i = 0; i < 200000; ++i)
        deep += "<item>";
    writeBytes (dir / "www/deep.xml", deep);
    std::string noise (64 * 1024, '\0');
    // Noise that is the same in each run: bits 13 to 20 of a product. Byte 0 is 00 and byte 1 is
    // BB, a UTF-8 continuation byte with no lead before it, so the text is invalid from the second
    // byte on.
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char> ((i * 2654435761u) >> 13);
    writeBytes (dir / "www/noise.xml", noise);
    // A well-formed feed padded with blanks, so its size is the one thing wrong with it.
    writeBytes (dir / "www/huge.xml", feedText (std::string (6 * 1024 * 1024, ' ')));
    // The third column is a part of the detail text, looked for without regard to case; the
    // remaining wording is free to change.
    const struct
    {
        std::string name;
        su::FeedProblem problem;
        std::string says;
    } cases[] = {
        { "huge.xml", su::FeedProblem::badAnswer, "larger than" },
        { "deep.xml", su::FeedProblem::notAFeed, "deep" },
        { "noise.xml", su::FeedProblem::notAFeed, "UTF" },
        { "missing.xml", su::FeedProblem::badAnswer, "404" },
        { "nochannel.xml", su::FeedProblem::noChannel, "channel" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto feed = su::fetchFeed (base + c.name);
        EXPECT_EQ (feed.problem, c.problem);
        EXPECT_NE (juce::String (feed.detail).indexOfIgnoreCase (c.says), -1) << feed.detail;
    }
    const auto none = su::fetchFeed ("https://127.0.0.1:1/feed.xml");
    EXPECT_EQ (none.problem, su::FeedProblem::noConnection);
    // A missing connection must bring a detail text as well, not just the code.
    EXPECT_FALSE (none.detail.empty());
}

TEST (UpdateFeed, RepliesThatOnceHungAreRefused)
{
    // Counts the files tried: with an empty folder the loop would check nothing and the test would
    // still pass.
    int seen = 0;
    for (const auto& entry : fs::directory_iterator (plektra::test::sourceDir() / "fuzz/regressions/update_feed"))
    {
        std::ifstream in (entry.path(), std::ios::binary);
        // The extra brackets round the first iterator keep this from being read as a function
        // declaration.
        const std::string bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
        EXPECT_EQ (su::parseFeed (bytes).problem, su::FeedProblem::notAFeed) << entry.path();
        ++seen;
    }
    EXPECT_GT (seen, 0);
}

TEST_F (FeedServer, NamesStayInsideTheFolder)
{
    // The name is the last part after the escapes are undone, so %2F and %5C separate folders like
    // a plain slash. The query, leading dots, control characters and bytes that are not UTF-8 are
    // dropped, and an empty rest becomes "download". A bare plus turns into a blank while %2B
    // stays a plus, so pluses must be replaced before the escapes are undone.
    const std::vector<std::pair<std::string, std::string>> names {
        { "https://h/a/..%2F..%2Fevil.sh", "evil.sh" },
        { "https://h/a/%5C..%5Cwin.zip", "win.zip" },
        { "https://h/a/name%00.zip", "name.zip" },
        { "https://h/a/...hidden", "hidden" },
        { "https://h/a/", "download" },
        { "https://h/a/Plektra-1.60.0+linux_x64.tar.gz?x=1", "Plektra-1.60.0 linux_x64.tar.gz" },
        { "https://h/a/Update%201.53.zip", "Update 1.53.zip" },
        { "https://h/a/%C3%9Cbung%2Bmehr.zip", "Übung+mehr.zip" },
        { "https://h/a/tab%09and%0Aline%7F.zip", "tabandline.zip" },
        { "https://h/a/bad%FFbyte.zip", "badbyte.zip" },
    };
    for (const auto& [url, name] : names)
        EXPECT_EQ (su::safeFileName (url), name) << url;

    const auto folder = plektra::test::freshDir ("downloads");
    // Served as evil.sh, but the item's address asks for it with two escaped steps upwards.
    auto item = serve ("evil.sh", "echo no\n", "..%2F..%2Fevil.sh");
    const auto r1 = su::download (item, folder);
    ASSERT_TRUE (r1.ok) << r1.error;
    EXPECT_EQ (r1.file, folder / "evil.sh");
    const auto r2 = su::download (item, folder);
    ASSERT_TRUE (r2.ok) << r2.error;
    // A taken name is not overwritten: the number goes in before the extension.
    EXPECT_EQ (r2.file, folder / "evil-1.sh");
    EXPECT_FALSE (fs::exists (folder.parent_path() / "evil.sh"));
}

TEST_F (FeedServer, OnlyVerifiedDownloadsAreKept)
{
    const auto folder = plektra::test::freshDir ("downloads");
    // 3145745 bytes, an odd number, so no even block size divides it and the last block read is a
    // partial one.
    std::string big (3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char> ((i * 2654435761u) >> 13);
    const auto good = serve ("Plektra-1.60.0.tar.gz", big);
    const auto r = su::download (good, folder);
    ASSERT_TRUE (r.ok) << r.error;
    EXPECT_EQ (sha256sum (r.file), sha256sum (dir / "www/Plektra-1.60.0.tar.gz"));

    // Four copies of the good item, each with one thing wrong. The longer one claims 3145746 bytes
    // for a file of 3145745 while its hash is right, so the length has to be checked on its own
    // account.
    auto wrongHash = good;
    wrongHash.sha256 = std::string (64, '0');
    auto cut = good;
    cut.url = base + "cut/Plektra-1.60.0.tar.gz";
    auto longer = good;
    longer.length += 1;
    auto missing = good;
    missing.url = base + "nothing.tar.gz";
    for (const auto* bad : { &wrongHash, &cut, &longer, &missing })
    {
        // Counts all entries of the folder, so a leftover part file under some other name is
        // noticed too.
        const auto before = std::distance (fs::directory_iterator (folder), fs::directory_iterator());
        const auto result = su::download (*bad, folder);
        EXPECT_FALSE (result.ok) << bad->url;
        EXPECT_FALSE (result.error.empty());
        EXPECT_EQ (std::distance (fs::directory_iterator (folder), fs::directory_iterator()), before) << "a file was left: " << bad->url;
    }
    // A cancelled download leaves nothing either.
    const auto cancelled = su::download (good, folder, [] { return true; });
    EXPECT_FALSE (cancelled.ok);
    EXPECT_EQ (std::distance (fs::directory_iterator (folder), fs::directory_iterator()), 1);
}

// The program in silent mode shows nothing and tells by its status: 2 no answer, 3 no feed, 0 nothing
// to offer. A private HOME keeps its single-instance socket and downloads away from the user's.
// Without DISPLAY it opens no display at all: the toolkit would take ":0.0", which a test's own X
// server may be serving or leaving, and a server gone under it ended the program with status 1.
TEST_F (FeedServer, SilentProgramStatuses)
{
    const auto home = plektra::test::freshDir ("update-home");
    const auto calls = home / "connects.txt";
    const std::vector<std::pair<std::string, int>> cases {
        { "https://127.0.0.1:1/feed.xml", 2 }, { base + "page.html", 3 }, { base + "nochannel.xml", 3 }, { base + "filtered.xml", 0 } };
    for (const auto& [feed, status] : cases)
    {
        // strace ends with the status of the program it runs, so the exit code can be checked
        // through it. With -f it follows threads and children as well, and -o keeps the trace
        // apart from the program's own output.
        EXPECT_EQ (plektra::test::runProgram ({ "strace", "-f", "-qq", "-e", "trace=connect", "-o", calls.string(), "env", "-u",
                                                "DISPLAY", "HOME=" + home.string(), "PLEKTRA_HOME=" + home.string(),
                                                "PLEKTRA_UPDATE_FEED=" + feed, PLEKTRA_SOFTWAREUPDATE, "Plektra", "silent" }),
                   status)
            << feed;
        std::ifstream in (calls);
        const std::string traced ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
        // Shows that the trace works at all; without it, finding no X11 socket on the next line
        // would prove nothing.
        EXPECT_NE (traced.find ("connect("), std::string::npos) << "strace saw no connection at all: " << feed;
        EXPECT_EQ (traced.find ("X11-unix"), std::string::npos) << feed << " opened a display:\n" << traced;
    }
}

// The command line is two words wherever the blanks fall; anything else ends at once, without
// asking the feed (which here no server answers: asking it would end with 2).
TEST_F (FeedServer, CommandLineOfTwoWordsOrNothing)
{
    const auto home = plektra::test::freshDir ("update-words-home");
    // Status 64 is the refusal of the words; 2 shows they were accepted and the feed was asked in
    // vain. The arguments count as one text split at blanks: "Plektra silent" in a single argument
    // is two words, while " " and "silent" make only one. The second word may be in capitals.
    const std::vector<std::pair<std::vector<std::string>, int>> cases {
        { { "", "" }, 64 },
        { { "Plektra", "" }, 64 },
        { { " ", "silent" }, 64 },
        { { "Plektra" }, 64 },
        { {}, 64 },
        { { "Plektra", "silent", "again" }, 64 },
        { { "Plektra silent" }, 2 },
        { { " Plektra ", "  silent " }, 2 },
        { { "Plektra", "VERBOSE" }, 2 },
    };
    for (const auto& [words, status] : cases)
    {
        std::vector<std::string> command { "env", "-u", "DISPLAY", "HOME=" + home.string(), "PLEKTRA_HOME=" + home.string(),
                                           "PLEKTRA_UPDATE_FEED=https://127.0.0.1:1/feed.xml", PLEKTRA_SOFTWAREUPDATE };
        // Empty and blank words are passed on as arguments of their own, as no shell comes between
        // to drop them.
        command.insert (command.end(), words.begin(), words.end());
        // Brackets make empty and blank words visible in a failure message.
        std::string shown;
        for (const auto& w : words)
            shown += "[" + w + "]";
        EXPECT_EQ (plektra::test::runProgram (command), status) << shown;
    }
    // Pieces are trimmed first and empty ones then left out: the dots cut this into " 1 ", "", "3"
    // and " ", of which "1" and "3" remain.
    EXPECT_EQ (su::splitAndTrim (" 1 ..3. ", "."), (std::vector<std::string> { "1", "3" }));
    EXPECT_TRUE (su::splitAndTrim ("   ", " ").empty());
}

TEST (DownloadFolder, TakenNamesAreSkippedUpToFifty)
{
    const auto downloads = plektra::test::freshDir ("xdg-downloads");
    EXPECT_EQ (su::downloadFolder (downloads), downloads / "ALDOR Software Update");
    EXPECT_EQ (su::downloadFolder (downloads), downloads / "ALDOR Software Update"); // an existing folder is used again
    const auto other = plektra::test::freshDir ("xdg-downloads2");
    // A plain file of that name cannot serve as the folder, so the next number is taken.
    writeBytes (other / "ALDOR Software Update", "a file");
    EXPECT_EQ (su::downloadFolder (other), other / "ALDOR Software Update-1");
    for (int n = 1; n <= 50; ++n)
        writeBytes (other / ("ALDOR Software Update-" + std::to_string (n)), "x");
    // This name was given out as a folder above, and a folder would be accepted again. A plain
    // file has to take its place for all 51 names, the bare one and -1 to -50, to be used up.
    fs::remove (other / "ALDOR Software Update-1");
    writeBytes (other / "ALDOR Software Update-1", "x");
    EXPECT_FALSE (su::downloadFolder (other).has_value());
}
} // namespace

namespace
{
// The program's own texts, whole, column by column against the copy kept beside the tests.
TEST (UpdateTexts, TheTableInFiveLanguages)
{
    std::ifstream in (plektra::test::sourceDir() / "tests/tools/softwareupdate/data/update-texts.tsv", std::ios::binary);
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline (in, line);)
    {
        std::vector<std::string> cells;
        // Cuts the line at its tabs and keeps empty cells, so that columns do not shift: "a", tab,
        // tab, "b" gives three cells. The last cell runs to the end of the line.
        for (std::size_t at = 0;;)
        {
            const auto tab = line.find ('\t', at);
            cells.push_back (line.substr (at, tab == std::string::npos ? std::string::npos : tab - at));
            if (tab == std::string::npos)
                break;
            at = tab + 1;
        }
        rows.push_back (cells);
    }
    // A file that cannot be opened yields no lines, and front() on an empty vector is undefined.
    ASSERT_GT (rows.size(), 1u) << "the copy of the table is missing";
    const auto& header = rows.front();
    ASSERT_EQ (header.size(), 6u);
    // One language number for each column after the key, in the order of the header; column 1 uses
    // entry 0.
    const int languages[] = { 1033, 1031, 1036, 1041, 3082 };
    for (std::size_t column = 1; column < header.size(); ++column)
    {
        SCOPED_TRACE (header[column]);
        for (std::size_t r = 1; r < rows.size(); ++r)
        {
            // Checked before the cell is read, as a short row would be indexed past its end.
            ASSERT_EQ (rows[r].size(), header.size()) << rows[r][0];
            EXPECT_EQ (su::textIn (languages[column - 1], rows[r][0]), rows[r][column]) << rows[r][0];
        }
    }
    // An unknown key gives empty text; the fall back to English is for languages, not for keys.
    EXPECT_EQ (su::textIn (1031, "No_Such_Key"), "");
    EXPECT_EQ (su::textIn (1049, "Menu_System_File_Download"), "Download") << "a language without a column reads English";
}
} // namespace

namespace
{
// What the program offers, asked as the main program asks it, without a display: it then lists
// its offers, one a line.
std::string offersOf (const fs::path& program, const fs::path& home, const std::string& endpoint, const std::string& language = "en")
{
    // Returns just what the program printed. The exit status is not looked at, so a failed run
    // shows as missing or different lines.
    std::string out;
    plektra::test::runProgram ({ "env", "-u", "DISPLAY", "HOME=" + home.string(), "PLEKTRA_HOME=" + home.string(), "LANGUAGE=" + language,
                                 "PLEKTRA_UPDATE_ENDPOINT=" + endpoint, program.string(), "Plektra", "silent" },
                               &out);
    return out;
}

// Installed version against the feed's: offered only when the product is installed and the feed's
// is newer; the feed asked at the service's path, in the user's language.
TEST_F (FeedServer, OffersFollowTheInstalledVersion)
{
    const auto prefix = plektra::test::freshDir ("installed");
    const auto home = plektra::test::freshDir ("offers-home");
    // base ends in a slash and su::feedPath begins with one, so the last character is taken off
    // here.
    const std::string endpoint = base.substr (0, base.size() - 1);
    // Versions are compared part by part as numbers: 1.10 beats 1.9 because 10 is more than 9. A
    // missing part ranks below a present one, so 1.52.1 is newer than 1.52. In " 1.2 " against
    // "1..3" blanks and the empty part fall away, leaving 1.2 against 1.3. An installed 0.0.0 is
    // treated like no installation, and the letter in 1.53b makes it no newer than 1.53.
    const struct
    {
        std::optional<std::string> installed;
        std::string feed;
        bool offered;
    } cases[] = {
        { "1.52.4", "1.52.5", true },  { "1.52.4", "1.52.4", false }, { "1.52.4", "1.52", false },  { "1.52", "1.52.1", true },
        { "1.9", "1.10", true },       { "2.0", "1.99.99", false },   { std::nullopt, "1.0", false }, { "0.0.0", "1.0", false },
        { "1.53", "1.53b", false },    { " 1.2 ", "1..3", true },
    };
    // Each case is put to the program and then to CRssDataSource with the same feed; both must
    // decide alike.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.installed.value_or ("not installed") + " / " + c.feed);
        const auto program = installedProgram (prefix, c.installed);
        writeBytes (servicePath(), feedText (itemText ("Plektra", "Linux", c.feed, base + "p.zip", "10", sha)));
        const auto listed = offersOf (program, home, endpoint);
        EXPECT_EQ (listed, c.offered ? "Plektra " + c.feed + " " + base + "p.zip\n" : std::string());
        CRssDataSource source;
        // The fetched feed is a temporary that dies at the end of this statement. The source can
        // be asked afterwards because setFeed copies the XML.
        source.setFeed (su::fetchFeed (base + std::string (su::feedPath).substr (1)).root.get(), "en",
                        [&c] (const std::string& title) { return title == "Plektra" ? c.installed.value_or ("") : std::string(); });
        EXPECT_EQ (source.getNumItems(), c.offered ? 1 : 0);
    }

    // The category is compared without regard to case; another platform, none, or a title in other
    // capitals is never offered.
    const auto program = installedProgram (prefix, "1.0");
    // Four items that differ in category or in the title's capitals; only a.zip may be listed.
    writeBytes (servicePath(), feedText (itemText ("Plektra", "LINUX", "2.0", base + "a.zip", "10", sha) + itemText ("Plektra", "Windows", "2.0", base + "b.zip", "10", sha)
                                          + itemText ("Plektra", "", "2.0", base + "c.zip", "10", sha) + itemText ("plektra", "Linux", "2.0", base + "d.zip", "10", sha)));
    EXPECT_EQ (offersOf (program, home, endpoint, "de"), "Plektra 2.0 " + base + "a.zip\n");
    const auto asked = requests();
    // Must hold before back() is used on the list. Its last entry is the request from the run in
    // German just above.
    ASSERT_FALSE (asked.empty());
    EXPECT_EQ (asked.back().first, std::string (su::feedPath) + "?c=Plektra");
    EXPECT_EQ (asked.back().second, "de");
    // A blank becomes a plus, the slash is escaped, "ü" becomes its two UTF-8 bytes C3 and BC, and
    // the star stays as it is.
    EXPECT_EQ (su::formEncode ("Plek tra/ü*"), "Plek+tra%2F%C3%BC*");
}

// Each item's description is the user's language's, else the English one; one without a language
// is no one's.
TEST_F (FeedServer, DescriptionsInTheUsersLanguage)
{
    const auto item = [&] (const std::string& descriptions) {
        return "<item><title>Plektra</title><category>Linux</category>" + descriptions + "<enclosure url=\"" + base
               + "a.zip\" length=\"10\" sparkle:version=\"2.0\"/><plektra:sha256>" + sha + "</plektra:sha256></item>";
    };
    // The third item tests two things: "DE" does not match "de", so a German user gets the English
    // notes, and a CDATA section is joined to the text after it with its tags kept as plain
    // characters.
    writeBytes (dir / "www/described.xml",
                feedText (item ("<description lang=\"en\">English notes</description><description lang=\"de\">Deutsche Hinweise</description>")
                          + item ("<description>Notes of no language</description>")
                          + item ("<description lang=\"DE\">Wrong case</description><description lang=\"en\"><![CDATA[Plain <b>and</b>]]> more</description>")));
    // Japanese has no notes here and falls back to English. The second item stays empty in all
    // three languages, as its only description names none.
    const struct
    {
        std::string language;
        std::vector<std::string> descriptions;
    } cases[] = {
        { "de", { "Deutsche Hinweise", "", "Plain <b>and</b> more" } },
        { "ja", { "English notes", "", "Plain <b>and</b> more" } },
        { "en", { "English notes", "", "Plain <b>and</b> more" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.language);
        const auto feed = su::fetchFeed (base + "described.xml", c.language);
        ASSERT_EQ (feed.items.size(), c.descriptions.size());
        for (std::size_t i = 0; i < feed.items.size(); ++i)
            EXPECT_EQ (feed.items[i].description, c.descriptions[i]) << i;
    }
    // The last case asked in English, and the server saw that language with the request.
    EXPECT_EQ (requests().back(), (std::pair<std::string, std::string> { "/described.xml", "en" }));
}
} // namespace

namespace
{
TEST (CRssParser, ReadsTheFirstOfEachNameAndNothingBeyondTheItems)
{
    // A parser without a root behaves like an empty feed.
    const CRssParser empty (nullptr);
    EXPECT_EQ (empty.getNumItems(), 0);
    EXPECT_EQ (empty.getTitle (0), "");

    // Mixed capitals in element and attribute names, a title given twice, an item with nothing in
    // it, and a second channel whose item must not be counted.
    const auto root = juce::XmlDocument::parse (
        "<RSS><Channel><Item><Title>First</Title><title>Second</title><ENCLOSURE URL=\"u\" Length=\"7\" SPARKLE:VERSION=\"1.2\"/>"
        "<category>Linux</category><pubDate>d t</pubDate><description lang=\"fr\">Notes</description></Item><item/></Channel>"
        "<channel><item><title>Other channel</title></item></channel></RSS>");
    ASSERT_NE (root, nullptr);
    const CASURssParser parser (root.get(), "fr");
    EXPECT_EQ (parser.getNumItems(), 2);
    EXPECT_EQ (parser.getTitle (0), "First");
    EXPECT_EQ (parser.getUrl (0), "u");
    EXPECT_EQ (parser.getLength (0), "7");
    EXPECT_EQ (parser.getVersion (0), "1.2");
    EXPECT_EQ (parser.getCategory (0), "Linux");
    EXPECT_EQ (parser.getPubDate (0), "d t");
    EXPECT_EQ (parser.getDescription (0), "Notes");
    // Asked for one language by name, the parser does not fall back to the French notes it has.
    EXPECT_EQ (parser.getDescriptionInLanguage (0, "en"), "");
    // Item 1 exists but is empty, 2 is just past the end and -1 before the start; all three read
    // alike as empty text.
    for (const int n : { 1, 2, -1 })
    {
        EXPECT_EQ (parser.getTitle (n), "") << n;
        EXPECT_EQ (parser.getUrl (n), "") << n;
        EXPECT_EQ (parser.getDescription (n), "") << n;
    }
}
} // namespace
