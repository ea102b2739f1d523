// The parts of the online client that need no server: the reply parser, the item filter, the form
// encoding, the header lines, the upload body and the local library search.

#include "common/online/CPKOnLine.h"
#include "common/online/CPKOnLineJobs.h"
#include "common/online/CPKOnLineRequest.h"
#include "common/online/CPKPlektraNetAPIParser.h"
#include "common/online/CPKSearchXmlTree.h"
#include "marlow_juce/common/CMBXWsseHeader.h"
#include "tests/common/online/OnlineTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <condition_variable>
#include <filesystem>
#include <mutex>

namespace
{
// Text that does not parse gives null, so a test that takes its input from a table asserts on the
// result first.
std::unique_ptr<juce::XmlElement> xml (const char* text)
{
    return juce::parseXML (juce::String::fromUTF8 (text));
}

// A well-formed item ID of 32 hexadecimal digits. The item cases derive their upper-case,
// shortened and non-hex variants from it.
const char* const hexId = "0123456789abcdef0123456789abcdef";
} // namespace

// Checks how a section is looked up and its status read, then what the parser gives for no
// document at all and for a reply without items.
TEST (CPKPlektraNetAPIParser, ReadsSectionsAsTheReplyFormatSays)
{
    struct Case
    {
        const char* reply;
        const char* section;
        int status;
        const char* message;
    };
    // A section that is missing reads as 403, while one that is there without a readable number
    // reads as 0. Names match in either letter case, and the first of two equal sections counts.
    // Numbers are read from the front: " 201abc" gives 201, "-7" gives -7, and 99999999999999
    // stops at the largest int, 2147483647.
    const Case cases[] = {
        { "<r><auth status=\"202\" message=\"OK\"/></r>", "auth", 202, "OK" },
        { "<r><auth status=\"202\" message=\"OK\"/></r>", "post", 403, "" },
        { "<r><AUTH STATUS=\"401\"/></r>", "auth", 401, "" },
        { "<r><post message=\"m\"/></r>", "post", 0, "m" },
        { "<r><post status=\" 201abc\"/></r>", "post", 201, "" },
        { "<r><post status=\"abc\"/></r>", "post", 0, "" },
        { "<r><post status=\"-7\"/></r>", "post", -7, "" },
        { "<r><post status=\"99999999999999\"/></r>", "post", 2147483647, "" },
        { "<r><search status=\"1\"/><search status=\"2\"/></r>", "search", 1, "" },
    };
    for (const auto& c : cases)
    {
        auto reply = xml (c.reply);
        ASSERT_NE (reply, nullptr) << c.reply;
        const CPKPlektraNetAPIParser parser (reply.get());
        reply.reset(); // the parser keeps its own copy
        EXPECT_EQ (parser.getStatus (c.section), c.status) << c.reply;
        EXPECT_EQ (parser.getMessage (c.section), c.message) << c.reply;
    }

    // A null document is allowed and stands for "no reply": 403 for the sections, no version, no
    // items. Callers can therefore pass on a failed parse without a check of their own.
    const CPKPlektraNetAPIParser none (nullptr);
    for (const char* section : { "auth", "post", "search", "favorite" })
        EXPECT_EQ (none.getStatus (section), 403);
    EXPECT_TRUE (none.getVersion().isEmpty());
    EXPECT_EQ (none.getSearchItems(), nullptr);
    EXPECT_EQ (none.getSearchChildCount(), 0);

    // The results element is there but holds no items element, so there is no list to hand out.
    // The favorite's values are attributes of its own section.
    auto noItems = xml ("<r version=\"1.0.0.0\"><search><results/></search><favorite times=\"12\" item=\"x\"/></r>");
    const CPKPlektraNetAPIParser p (noItems.get());
    EXPECT_EQ (p.getSearchItems(), nullptr);
    EXPECT_EQ (p.getVersion(), "1.0.0.0");
    EXPECT_EQ (p.getFavoriteTimes(), 12);
    EXPECT_EQ (p.getFavoriteItem(), "x");
}

// takeItem is the gate between a reply and the library. It gives null for an element it refuses,
// and otherwise an item with its place set and its file attributes gone.
TEST (CPKOnLineItems, TakesOnlyProgramItemsWithIdsAndDropsPlaces)
{
    struct Case
    {
        juce::String item;
        bool taken;
    };
    const juce::String id (hexId);
    // The tag may be in either letter case, but the Type must match exactly, so "effect" is
    // refused. The ID needs 32 hexadecimal digits in upper or lower case: 31 digits fail, and so
    // does a final "g". The last case has a valid type and ID and is refused for its size alone,
    // with a name of 20000 characters.
    const Case cases[] = {
        { "<Item Type=\"Effect\" ID=\"" + id + "\"/>", true },
        { "<item Type=\"EffectEx\" ID=\"" + id.toUpperCase() + "\"/>", true },
        { "<Item Type=\"Sieve\" ID=\"" + id + "\"/>", true },
        { "<Item Type=\"Sieve_200\" ID=\"" + id + "\"/>", true },
        { "<Item Type=\"Music\" ID=\"" + id + "\"/>", false },
        { "<Item Type=\"effect\" ID=\"" + id + "\"/>", false },
        { "<Item Type=\"Effect\" ID=\"" + id.dropLastCharacters (1) + "\"/>", false },
        { "<Item Type=\"Effect\" ID=\"" + id.dropLastCharacters (1) + "g\"/>", false },
        { "<Item Type=\"Effect\"/>", false },
        { "<Folder Type=\"Effect\" ID=\"" + id + "\"/>", false },
        { "<Item Type=\"Effect\" ID=\"" + id + "\" Name=\"" + juce::String::repeatedString ("x", 20000) + "\"/>", false },
    };
    for (const auto& c : cases)
    {
        auto item = juce::parseXML (c.item);
        ASSERT_NE (item, nullptr);
        EXPECT_EQ (CPKOnLineItems::takeItem (*item) != nullptr, c.taken) << c.item.substring (0, 120);
    }

    // A reply must not be able to name a file on this machine or pass for a local item. Path,
    // FilePath and File are dropped and Place is overwritten, while the name and the child
    // elements stay.
    auto item = xml ("<Item Type=\"Effect\" ID=\"0123456789abcdef0123456789abcdef\" Name=\"Crunch\" Path=\"/etc/passwd\""
                     " FilePath=\"x\" File=\"y\" Place=\"Local\"><Data v=\"1\"/></Item>");
    auto taken = CPKOnLineItems::takeItem (*item);
    ASSERT_NE (taken, nullptr);
    EXPECT_EQ (taken->getStringAttribute ("Name"), "Crunch");
    EXPECT_EQ (taken->getStringAttribute ("Place"), "Online");
    for (const char* gone : { "Path", "FilePath", "File" })
        EXPECT_FALSE (taken->hasAttribute (gone)) << gone;
    EXPECT_NE (taken->getChildByName ("Data"), nullptr);

    // Offers 20 items more than the limit, and appendItems returns how many it took. The copies
    // all share one ID, so the count also shows that duplicates are not filtered out.
    juce::XmlElement items ("items");
    for (int i = 0; i < CPKOnLineItems::maxItems + 20; ++i)
        items.addChildElement (new juce::XmlElement (*item));
    juce::XmlElement library ("Library");
    EXPECT_EQ (CPKOnLineItems::appendItems (&items, library), CPKOnLineItems::maxItems);
}

TEST (CPKOnLine, AnswerElementsCarryNameIdAndPlace)
{
    // The Other element between the items is skipped. Three of the four children remain, in the
    // order of the reply.
    auto reply = xml ("<plektra_api><search><results><items>"
                      "<Item Type=\"Effect\" ID=\"0123456789abcdef0123456789abcdef\" Name=\"a\" Place=\"Local\"/>"
                      "<Other/>"
                      "<Item Type=\"Sieve\" ID=\"0123456789abcdef0123456789abcdee\" Name=\"b\"/>"
                      "<Item Type=\"EffectEx\" ID=\"0123456789abcdef0123456789abcded\" Name=\"c\"/>"
                      "</items></results></search></plektra_api>");
    // A null ID is written out like any other, as 32 zeros; the attribute is not left off.
    juce::Uuid zero (juce::Uuid::null());
    // The last argument decides whether the answer itself gets a Place. The items inside are
    // marked Online regardless of what the reply said, as with "a", which claimed to be Local.
    auto answer = CPKOnLine::makeAnswer (zero, reply.get(), "blues live", true);
    EXPECT_EQ (answer->getStringAttribute ("Name"), "blues live");
    EXPECT_EQ (answer->getStringAttribute ("SearchID"), juce::String::repeatedString ("0", 32));
    EXPECT_EQ (answer->getStringAttribute ("Place"), "Online");
    ASSERT_EQ (answer->getNumChildElements(), 3);
    EXPECT_EQ (answer->getChildElement (0)->getStringAttribute ("Name"), "a");
    EXPECT_EQ (answer->getChildElement (2)->getStringAttribute ("Name"), "c");
    for (auto* child : answer->getChildIterator())
        EXPECT_EQ (child->getStringAttribute ("Place"), "Online");

    // Even without a reply there is an element to hand to the listeners, just with no children.
    auto top = CPKOnLine::makeAnswer (juce::Uuid(), nullptr, "Top Hits", false);
    EXPECT_FALSE (top->hasAttribute ("Place"));
    EXPECT_EQ (top->getNumChildElements(), 0);

    struct Upload
    {
        const char* reply;
        int status;
    };
    // The post section decides. The auth status steps in only where post is present without a
    // status of its own, as in the first case; in the second, post is missing altogether and the
    // result is 403 although auth says 401.
    for (const auto& u : { Upload { "<r><post message=\"x\"/><auth status=\"401\"/></r>", 401 },
                           Upload { "<r><auth status=\"401\"/></r>", 403 },
                           Upload { "<r><post status=\"201\"/></r>", 201 },
                           Upload { "<r><post status=\"400\"/></r>", 400 } })
    {
        auto r = xml (u.reply);
        EXPECT_EQ (CPKOnLine::uploadStatusOf (r.get()), u.status) << u.reply;
    }
    EXPECT_EQ (CPKOnLine::uploadStatusOf (nullptr), 403);
}

TEST (CPKOnLineRequest, FormEncodingKeepsTheUnreservedSetAndEncodesTheRest)
{
    struct Case
    {
        const char* text;
        const char* encoded;
    };
    // A space turns into "+", so a real plus has to become %2B or the server would read it as a
    // space. Other characters outside the kept set are written byte by byte from their UTF-8 form:
    // é is C3 A9 and gives %C3%A9.
    const Case cases[] = {
        { "blues live", "blues+live" },
        { "  two", "++two" },
        { "_-$.*!'(),", "_-$.*!'()," },
        { "a&b=c+d/e?f#g%", "a%26b%3Dc%2Bd%2Fe%3Ff%23g%25" },
        { "\xc3\xa9t\xc3\xa9", "%C3%A9t%C3%A9" },
        { "tab\there", "tab%09here" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (CPKOnLineRequest::formEncode (juce::String::fromUTF8 (c.text)), c.encoded) << c.text;
    // Names and values are encoded one by one and then joined, so the "=" and "&" between them
    // stay as separators.
    EXPECT_EQ (CPKOnLineRequest::formEncodeParameters ({ { "q", "a b" }, { "s", "all" } }), "q=a+b&s=all");
}

TEST (CPKOnLineRequest, HeaderLinesAreValidHttpWithTheVersion)
{
    EXPECT_EQ (CPKOnLineRequest::buildRequestHeaders (false), "User-Agent: Plektra / 1.52.4");

    const CPKOnLineCredentials account { "guitarist", "356676a3cdfc3ad4fe45cf66e305a42c07190749" };
    const auto text = CPKOnLineRequest::buildRequestHeaders (true, &account);
    // Lines are joined by CR LF, with none after the last. The token also holds the time it was
    // made, so only its fixed beginning is compared as text and the user name is read back by the
    // parser.
    ASSERT_TRUE (text.startsWith ("User-Agent: Plektra / 1.52.4\r\nX-WSSE: UsernameToken ")) << text;
    EXPECT_FALSE (text.endsWith ("\r\n"));
    const auto fields = parseWsseHeader (text.fromFirstOccurrenceOf ("X-WSSE: ", false, false));
    ASSERT_TRUE (fields.has_value());
    EXPECT_EQ (fields->userName, "guitarist");

    // A name that would end the header line sends no token at all.
    const CPKOnLineCredentials broken { "evil\r\nX-Other: 1", account.digest };
    EXPECT_EQ (CPKOnLineRequest::buildRequestHeaders (true, &broken), "User-Agent: Plektra / 1.52.4");
}

TEST (CPKOnLineRequest, EndpointsAreHttpsOrLoopbackHttp)
{
    struct Case
    {
        const char* address;
        bool usable;
    };
    const Case cases[] = {
        { "https://online.plektra.example", true }, { "https://online.plektra.example:8443", true },
        { "http://127.0.0.1:8080", true },            { "http://localhost:1", true },
        { "http://[::1]:80", true },                  { "http://online.plektra.example", false },
        { "http://10.0.0.1", false },                 { "ftp://online.plektra.example", false },
        { "https://online.plektra.example/x", false }, { "https://user@online.plektra.example", false },
        { "", false },                                { "not an address", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (CPKOnLineRequest::isUsableEndpoint (c.address), c.usable) << c.address;
}

// The service's address where no setting names one: PLEKTRA_ONLINE_ENDPOINT moves it (the tests'
// run points it at a closed port on loopback), and the user's own setting still comes first.
TEST (CPKOnLineRequest, WithoutASettingTheEndpointIsWhereTheEnvironmentMovesIt)
{
    const char* before = std::getenv ("PLEKTRA_ONLINE_ENDPOINT");
    // Copied at once, because the changes to the environment below may overwrite or free the text
    // that getenv pointed to.
    const std::string kept = before != nullptr ? before : "";
    // A stored setting would win over the environment and hide the cases that follow.
    onlinetest::prefs().removeSectionElements ("PlektraNet");

    unsetenv ("PLEKTRA_ONLINE_ENDPOINT");
    EXPECT_EQ (CPKOnLineRequest::endpoint(), juce::String (CPKOnLineRequest::defaultEndpoint));
    // A variable that is set but empty counts as not set.
    setenv ("PLEKTRA_ONLINE_ENDPOINT", "", 1);
    EXPECT_EQ (CPKOnLineRequest::endpoint(), juce::String (CPKOnLineRequest::defaultEndpoint));
    // The trailing slash is dropped, since the service's paths begin with one.
    setenv ("PLEKTRA_ONLINE_ENDPOINT", "http://127.0.0.1:9/", 1);
    EXPECT_EQ (CPKOnLineRequest::endpoint(), "http://127.0.0.1:9");
    // The variable still names the loopback address at this point, so the result shows which of
    // the two has priority.
    onlinetest::prefs().setStringValue ("PlektraNet", "Settings", "Endpoint", "https://mirror.plektra.example");
    EXPECT_EQ (CPKOnLineRequest::endpoint(), "https://mirror.plektra.example");

    onlinetest::prefs().removeSectionElements ("PlektraNet");
    // The pointer serves only to tell "was not set" from "was empty"; the text comes from the
    // copy. Without this step, later tests in the same process would use another endpoint.
    if (before != nullptr)
        setenv ("PLEKTRA_ONLINE_ENDPOINT", kept.c_str(), 1);
    else
        unsetenv ("PLEKTRA_ONLINE_ENDPOINT");
}

TEST (CPKPlektraNetAPIParser, RepliesWithADocumentTypeOrBrokenXmlAreRefused)
{
    struct Case
    {
        const char* body;
        bool parsed;
    };
    // A document type is refused in either letter case, whether or not it declares entities, while
    // an XML declaration is fine. The last case is an error page whose html element is not closed,
    // so it fails as broken XML.
    const Case cases[] = {
        { "<r><auth status=\"202\"/></r>", true },
        { "<?xml version=\"1.0\"?><r/>", true },
        { "<!DOCTYPE r [<!ENTITY a \"aaaa\">]><r>&a;</r>", false },
        { "<!doctype r><r/>", false },
        { "<r>", false },
        { "", false },
        { "<html><body>error</body>", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (CPKPlektraNetAPIParser::parseReply (c.body, std::strlen (c.body)) != nullptr, c.parsed) << c.body;
}

// The upload body is built in the constructor from copies, so the caller may change or delete its
// elements afterwards.
TEST (CPKOnLinePost, BodyHoldsDeepCopiesInOrder)
{
    CPKOnLinePost empty ({});
    EXPECT_EQ (empty.getBody().getTagName(), "plektra_api");
    EXPECT_EQ (empty.getBody().getStringAttribute ("version"), "1.0.0.0");
    EXPECT_EQ (empty.getBody().getNumChildElements(), 0);
    EXPECT_TRUE (empty.getBodyText().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));

    juce::XmlElement a ("Item"), b ("Item");
    a.setAttribute ("Name", "first");
    b.setAttribute ("Name", "second");
    CPKOnLinePost post ({ &a, &b });
    // Changed after the post was built; the body must still say "first".
    a.setAttribute ("Name", "changed");
    ASSERT_EQ (post.getBody().getNumChildElements(), 2);
    EXPECT_EQ (post.getBody().getChildElement (0)->getStringAttribute ("Name"), "first");
    EXPECT_EQ (post.getBody().getChildElement (1)->getStringAttribute ("Name"), "second");
    EXPECT_GT (juce::StringArray::fromLines (post.getBodyText()).size(), 3) << "written over several lines";
    // Spaces and tabs around a favorite's ID are removed on construction.
    EXPECT_EQ (CPKOnLineFavorite ("  " + juce::String (hexId) + " \t").getItemId(), hexId);
}

namespace
{
// The new element belongs to the library it is added to. The returned pointer is for adding
// children and must not be deleted.
juce::XmlElement* addItem (juce::XmlElement& library, const char* tag, std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    auto* e = library.createNewChildElement (tag);
    for (auto& [k, v] : attributes)
        e->setAttribute (k, v);
    return e;
}

// Answers arrive on the search thread while the test waits on its own, hence the lock. The skipped
// counter is a plain int outside that lock, so the tests read it only after stopThread.
struct TreeResults : CMBXSearchXmlTreeListener
{
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<std::unique_ptr<juce::XmlElement>> answers;
    int skipped = 0;

    // The listener gets the result by reference and takes it over by moving it. It can be null,
    // which is the answer of a search that was stopped.
    void xmlTreeSearchFinished (CMBXSearchXmlTree*, std::unique_ptr<juce::XmlElement>& results, const juce::Uuid&) override
    {
        std::lock_guard<std::mutex> g (lock);
        answers.push_back (std::move (results));
        arrived.notify_all();
    }
    void xmlTreeSearchSkipped (CMBXSearchXmlTree*) override { ++skipped; }
    // The condition is tested before waiting and after each wake-up, so answers that came earlier
    // count. After 20 seconds without enough of them it returns false.
    bool waitFor (size_t n)
    {
        std::unique_lock<std::mutex> g (lock);
        return arrived.wait_for (g, std::chrono::seconds (20), [&] { return answers.size() >= n; });
    }
};
} // namespace

// Runs the matching by itself, without a thread, over a small library in which each item stands
// for one rule.
TEST (CPKSearchXmlTree, FindsItemsHoldingEveryWordInAnySearchedAttribute)
{
    juce::XmlElement library ("Library");
    library.setAttribute ("Place", "Local");
    addItem (library, "Item", { { "Genre", "blues rock" }, { "Name", "one" }, { "Place", "Online" } });
    addItem (library, "Item", { { "Name", "BLUESY" } });
    addItem (library, "Item", { { "Comment", "blues" } });
    addItem (library, "Item", { { "Artist", "a" }, { "Album", "b" } });
    addItem (library, "Item", { { "SongName", "ab" } });
    addItem (library, "Item", { { "Artist", "a" } });
    addItem (library, "Item", { { "Name", "tic toc" } });
    auto* folder = addItem (library, "Folder", { { "Name", "folder" } });
    addItem (*folder, "Item", { { "Name", "blues inside" } });
    int key = 0;
    // Stamps each child with its index, because the answer holds elements of its own and could not
    // be compared by address. The folder is number 7, and the item inside it gets no key.
    for (auto* child : library.getChildIterator())
        child->setAttribute ("Key", key++);

    struct Case
    {
        const char* text;
        std::vector<int> found; // child indexes
    };
    // Matching ignores letter case and finds parts of words, so "Blues" finds "BLUESY"; item 2
    // stays out because Comment is not searched. For "a b" each word may sit in a different
    // attribute (3) or both in one (4), while item 5 lacks the "b". Only spaces separate words:
    // with a tab, "tic\ttoc" is one word that nothing contains. A folder is found by its own name,
    // but what it holds is not searched.
    const Case cases[] = {
        { "Blues", { 0, 1 } },
        { "a b", { 3, 4 } },
        { "   a    b  ", { 3, 4 } },
        { "tic\ttoc", {} },
        { "toc tic", { 6 } },
        { "folder", { 7 } },
        { "inside", {} },
    };
    const juce::Uuid id;
    for (const auto& c : cases)
    {
        auto answer = CPKSearchXmlTree::search (c.text, library, id);
        EXPECT_EQ (answer->getStringAttribute ("Name"), c.text);
        EXPECT_EQ (answer->getStringAttribute ("SearchID"), id.toString());
        EXPECT_EQ (answer->getStringAttribute ("Place"), "Local");
        std::vector<int> found;
        for (auto* child : answer->getChildIterator())
        {
            // Item 0 went in marked Online and has to come back as Local.
            EXPECT_EQ (child->getStringAttribute ("Place"), "Local");
            found.push_back (child->getIntAttribute ("Key"));
        }
        EXPECT_EQ (found, c.found) << c.text;
    }

    juce::XmlElement empty ("Library");
    auto none = CPKSearchXmlTree::search ("x", empty, id);
    // Name, SearchID and Place are present even though this library has neither items nor a Place.
    EXPECT_EQ (none->getNumAttributes(), 3);
    EXPECT_EQ (none->getNumChildElements(), 0);
}

// Queues two searches of very different size and checks that the answers come in the order of the
// calls, then that unusable searches are counted as skipped.
TEST (CPKSearchXmlTree, SearchesRunOneAfterAnotherOnItsThread)
{
    CPKSearchXmlTree tree (0);
    TreeResults results;
    tree.addListener (&results);

    auto big = std::make_unique<juce::XmlElement> ("Library");
    // With 20000 items the first search takes far longer than the second, which would answer first
    // if the two ran side by side.
    for (int i = 0; i < 20000; ++i)
        addItem (*big, "Item", { { "Name", "song" } });
    auto small = std::make_unique<juce::XmlElement> ("Library");
    addItem (*small, "Item", { { "Name", "song" } });

    const juce::Uuid first, second;
    tree.startSearch ("song", std::move (big), first);
    tree.startSearch ("song", std::move (small), second);
    // An empty text and a null library are both skipped. They bring no answer, so the wait is for
    // two and the skipped count is two.
    tree.startSearch ("", std::make_unique<juce::XmlElement> ("Library"), second);
    tree.startSearch ("song", nullptr, second);
    ASSERT_TRUE (results.waitFor (2));
    // Waits without a limit for the thread to end. From here on nothing else touches the results,
    // so they are read without the lock.
    tree.stopThread (-1);
    EXPECT_EQ (results.answers[0]->getStringAttribute ("SearchID"), first.toString());
    EXPECT_EQ (results.answers[0]->getNumChildElements(), 20000);
    EXPECT_EQ (results.answers[1]->getStringAttribute ("SearchID"), second.toString());
    EXPECT_EQ (results.skipped, 2);
    tree.removeListener (&results);
}

// A library copied on the search thread: a newer search stops a copy still being made (its answer
// comes without results, so that its caller lets go of it), a source that makes nothing is a
// library without items, and what a source holds goes with its search.
TEST (CPKSearchXmlTree, ACopyOnTheSearchThreadGivesWayToANewerSearch)
{
    CPKSearchXmlTree tree (0);
    TreeResults results;
    tree.addListener (&results);

    std::atomic<bool> copying { false };
    // The source captures a copy of this pointer, so the use count tells whether the source is
    // still being kept somewhere.
    auto held = std::make_shared<int> (0);
    const juce::Uuid first, second, third;
    tree.startSearchFrom ("song", [&copying, held] (const std::function<bool()>& stop) {
        copying = true;
        // The copy ends only when it is told to stop, so it is certain to be still running when
        // the second search arrives.
        while (! stop())
            juce::Thread::sleep (1);
        // Returns a library that does contain a match. A null answer therefore means that the
        // partial copy was thrown away, not that nothing was found.
        auto partial = std::make_unique<juce::XmlElement> ("Library");
        addItem (*partial, "Item", { { "Name", "song" } });
        return partial;
    }, first);
    // Makes sure the first copy has really begun; otherwise the second search might arrive before
    // there was anything to interrupt.
    while (! copying)
        juce::Thread::sleep (1);
    tree.startSearchFrom ("song", [] (const std::function<bool()>&) {
        auto library = std::make_unique<juce::XmlElement> ("Library");
        addItem (*library, "Item", { { "Name", "song" } });
        addItem (*library, "Item", { { "Name", "other" } });
        return library;
    }, second);
    ASSERT_TRUE (results.waitFor (2));
    // A source that returns null is answered with an empty library, unlike a null library passed
    // to startSearch, which is skipped.
    tree.startSearchFrom ("song", [] (const std::function<bool()>&) { return std::unique_ptr<juce::XmlElement>(); }, third);
    ASSERT_TRUE (results.waitFor (3));
    // An empty function cannot be called, so this search is skipped; it is the one counted below.
    tree.startSearchFrom ("song", {}, third);
    tree.stopThread (-1);
    // Only the test's own pointer is left, so the source was destroyed together with its search.
    EXPECT_EQ (held.use_count(), 1);
    EXPECT_EQ (results.answers[0], nullptr);
    ASSERT_NE (results.answers[1], nullptr);
    EXPECT_EQ (results.answers[1]->getStringAttribute ("SearchID"), second.toString());
    EXPECT_EQ (results.answers[1]->getNumChildElements(), 1);
    ASSERT_NE (results.answers[2], nullptr);
    EXPECT_EQ (results.answers[2]->getStringAttribute ("SearchID"), third.toString());
    EXPECT_EQ (results.answers[2]->getNumChildElements(), 0);
    EXPECT_EQ (results.skipped, 1);
    tree.removeListener (&results);
}

// Replies that once hung or broke the reader (fuzz/regressions/online_reply) are refused or read,
// and the readers run over whatever comes back.
TEST (CPKPlektraNetAPIParser, RepliesThatOnceFailedAreHandled)
{
    // The samples are read from the source tree. If the folder is missing, the iterator throws and
    // the test fails.
    const auto folder = plektra::test::sourceDir() / "fuzz/regressions/online_reply";
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator (folder))
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (juce::File (entry.path().string()).loadFileAsData (bytes));
        // The result may be null for a sample that is refused. The parser and appendItems are
        // still called, so they have to cope with a missing document and a missing item list. No
        // particular outcome is expected per sample, only that each call returns.
        auto reply = CPKPlektraNetAPIParser::parseReply (bytes.getData(), bytes.getSize());
        const CPKPlektraNetAPIParser parser (reply.get());
        juce::XmlElement library ("Library");
        CPKOnLineItems::appendItems (parser.getSearchItems(), library);
        (void) parser.getAuthStatus();
        ++seen;
    }
    // An empty folder would otherwise pass without having tested anything.
    EXPECT_GT (seen, 0);
}

// Every search tree is made with a GUID of its own, and keeps it.
TEST (CPKSearchXmlTree, EachTreeIsMadeWithAFreshGuid)
{
    CPKSearchXmlTree first (0), second (1);
    EXPECT_FALSE (first.getGuid().isNull());
    EXPECT_FALSE (second.getGuid().isNull());
    EXPECT_NE (first.getGuid(), second.getGuid());
    // auto makes this a copy, so the next line compares the ID with an earlier value and not with
    // itself.
    const auto kept = first.getGuid();
    EXPECT_EQ (first.getGuid(), kept);
}
