/*
 * Checks the nodes of the library tree through the static calls that make them (createFromXml,
 * createReference, duplicateItem) and through the counts, links and elements the nodes then show.
 * Apart from LoggedList, nodes come from short XML texts. A NodePtr gives back the one count a new
 * node starts with, while a node passed to append leaves that count to its list, so those tests
 * keep just a raw pointer. A reference is tied to its master twice, by an entry in the master's
 * references and by a count on it, and the lifetime tests vary which of list, master and reference
 * goes first.
 */
#include "LibraryTestHelpers.h"

#include "common/library/CPKFXData.h"
#include "common/library/CPKListData.h"
#include "common/library/CPKSieveData.h"
#include "common/library/CPKSongData.h"
#include "marlow_juce/common/CMBXApplicationFolders.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace libtest;

namespace
{
// Counts destructions of test nodes, in order.
std::vector<std::string>* destroyedLog = nullptr;

// A list node that writes its name to destroyedLog as it dies, which lets a test read the order of
// destruction after the nodes themselves are gone.
struct LoggedList : CPKListData
{
    explicit LoggedList (const std::string& name) : CPKListData (nullptr), name (name) {}
    ~LoggedList() override
    {
        // The log is null except while one test runs, and a node destroyed at such a time writes
        // nothing.
        if (destroyedLog != nullptr)
            destroyedLog->push_back (name);
    }
    std::string name;
};
} // namespace

// Makes a node from each text twice, once through build and once by handing the element over, and
// holds the two results against each other. Tag and Type are matched by case: "Music" gives a song
// and "music" nothing, <Folder/> a list and <folder/> nothing. "Chaff" is accepted in both of the
// spellings listed.
TEST (CPKLibData, FactoryPicksTheClassByTagAndType)
{
    enum Kind { none, list, song, fx, sieve };
    const struct { const char* xmlText; Kind kind; } cases[] = {
        { "<Libraries/>", list }, { "<Folder/>", list }, { "<Library/>", list },
        { "<Item Type=\"Music\"/>", song }, { "<Item Type=\"Effect\"/>", fx }, { "<Item Type=\"EffectEx\"/>", fx },
        { "<Item Type=\"Sieve\"/>", sieve }, { "<Item Type=\"Sieve_200\"/>", sieve }, { "<Item Type=\"Chaff\"/>", sieve },
        { "<Item Type=\"CHAFF\"/>", sieve }, { "<Item Type=\"music\"/>", none }, { "<Item/>", none },
        { "<item Type=\"Music\"/>", none }, { "<Preferences/>", none }, { "<folder/>", none },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.xmlText);
        auto node = build (c.xmlText);
        switch (c.kind)
        {
            case none: EXPECT_EQ (node, nullptr); break;
            case list: EXPECT_NE (dynamic_cast<CPKListData*> (node.get()), nullptr); break;
            case song: EXPECT_NE (dynamic_cast<CPKSongData*> (node.get()), nullptr); break;
            case fx: EXPECT_NE (dynamic_cast<CPKFXData*> (node.get()), nullptr); break;
            case sieve: EXPECT_NE (dynamic_cast<CPKSieveData*> (node.get()), nullptr); break;
        }
        if (node != nullptr)
        {
            // The single count belongs to whoever asked for the node. An orderIndex of -1 and a
            // null parent are the state of a node that no list has taken yet.
            EXPECT_EQ (node->getRefCount(), 1);
            EXPECT_EQ (node->orderIndex, -1);
            EXPECT_EQ (node->parent, nullptr);
        }

        // The factory that takes the element itself makes the same class around that very element.
        auto element = xml (c.xmlText);
        // Taken before the move, since the address is what later shows that the node kept this
        // element and not a copy. It is compared only when a node was made; a refused element may
        // already be gone.
        auto* given = element.get();
        NodePtr owned (CPKLibData::createFromXml (std::move (element)));
        // Must be an ASSERT: with just one of the two null, the lines below would dereference a
        // null pointer.
        ASSERT_EQ (owned == nullptr, node == nullptr);
        if (owned == nullptr)
            continue;
        // typeid compares the exact classes, where a dynamic_cast would also accept a class
        // derived from the expected one.
        EXPECT_EQ (typeid (*owned), typeid (*node));
        EXPECT_EQ (owned->getXml(), given);
        // The false makes the order of the attributes count as well.
        EXPECT_TRUE (owned->getXml()->isEquivalentTo (node->getXml(), false));
        EXPECT_EQ (owned->getRefCount(), 1);
    }
}

// IDs read from files: 32 hexadecimal digits straight into the bytes, anything else as juce::Uuid
// reads it, so that the IDs of a file are what they always were.
TEST (CPKLibData, IdTextsGiveWhatJuceReadsFromThem)
{
    // The near misses are 31 and 33 digits, a g in sixteenth place, a leading space, and 30 digits
    // followed by one two-byte character, which makes 32 bytes but 31 characters. All zeros is a
    // proper ID text even though it gives the null ID.
    const struct
    {
        const char* text;
        bool isId;
    } cases[] = {
        { "0123456789abcdef0123456789ABCDEF", true }, { "00000000000000000000000000000000", true },
        { "ffffffffffffffffffffffffffffffff", true },  { "0123456789abcdef0123456789abcde", false },
        { "0123456789abcdef0123456789abcdef0", false }, { "0123456789abcdeg0123456789abcdef", false },
        { "{01234567-89ab-cdef-0123-456789abcdef}", false }, { "", false }, { "12", false },
        { "0123456789abcdef0123456789abcd\xc3\xa9", false }, { " 0123456789abcdef0123456789abcdef", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto text = juce::String::fromUTF8 (c.text);
        EXPECT_EQ (CPKLibData::isIdText (text), c.isId);
        EXPECT_EQ (CPKLibData::idFromText (text), juce::Uuid (text));
        // Starts from a non-null ID, so that a refused text, which must leave id untouched, can be
        // told from one that reads as null: the row of zeros returns true and does overwrite the
        // 7.
        juce::Uuid id (idOf (7));
        EXPECT_EQ (CPKLibData::readIdText (text, id), c.isId);
        EXPECT_EQ (id, c.isId ? juce::Uuid (text) : idOf (7));
    }
}

// The form of createFromXml that takes a plain pointer leaves the element with the caller, yet it
// writes to it: Type turns from "Chaff" to "Sieve" in e as well as in the node's element. Callers
// must expect their element to change.
TEST (CPKLibData, ChaffIsRewrittenInTheCallersElement)
{
    auto e = xml ("<Item Type=\"Chaff\" ID=\"" + hexOf (5) + "\"/>");
    NodePtr node (CPKLibData::createFromXml (e.get()));
    ASSERT_NE (dynamic_cast<CPKSieveData*> (node.get()), nullptr);
    EXPECT_EQ (e->getStringAttribute ("Type"), "Sieve");
    EXPECT_EQ (node->getXml()->getStringAttribute ("Type"), "Sieve");
}

TEST (CPKLibData, IdsAndDeepCopies)
{
    auto e = xml ("<Folder ID=\"" + hexOf (0xabc) + "\" OriginalID=\"" + juce::String (hexOf (0xDEF)).toUpperCase().toStdString()
                  + "\"><Library Name=\"L\"><Item Type=\"Music\"/></Library></Folder>");
    NodePtr node (CPKLibData::createFromXml (e.get()));
    ASSERT_NE (node, nullptr);
    EXPECT_EQ (node->id, idOf (0xabc));
    EXPECT_EQ (node->originalId, idOf (0xdef)); // upper-case digits read the same
    EXPECT_TRUE (node->children.empty());     // no nodes for child elements
    // Only direct children are counted, so the 1 is the Library; its Item came along inside it.
    EXPECT_EQ (node->getXml()->getNumChildElements(), 1);

    // The node holds a copy, so a change to the source after the call must not show in it.
    e->setAttribute ("Name", "changed");
    EXPECT_FALSE (node->getXml()->hasAttribute ("Name"));

    // A missing ID and an empty OriginalID both read as the null ID.
    EXPECT_TRUE (build ("<Item Type=\"Music\"/>")->id.isNull());
    EXPECT_TRUE (build ("<Item Type=\"Music\" OriginalID=\"\"/>")->originalId.isNull());

    // referenceInfo and savedInfo are both filled when the node is made and are copies too: they
    // still say A after the source has gone on to B.
    auto fxSource = xml ("<Item Type=\"Effect\" Name=\"A\"/>");
    NodePtr fx (CPKLibData::createFromXml (fxSource.get()));
    fxSource->setAttribute ("Name", "B");
    auto* f = dynamic_cast<CPKFXData*> (fx.get());
    EXPECT_EQ (f->referenceInfo.getStringAttribute ("Name"), "A");
    EXPECT_EQ (f->savedInfo.getStringAttribute ("Name"), "A");
    EXPECT_FALSE (f->isParsed || f->isSaved || f->isEdited);
}

// The master starts with the one count of its NodePtr and each reference adds one, which gives 3.
// Dropping r2 takes the count to 2 and its entry out of the master's references.
TEST (CPKLibData, ReferencesShareTheMastersElementAndHoldItsCount)
{
    auto master = build ("<Item Type=\"Music\" ID=\"" + hexOf (1) + "\"/>");
    NodePtr r1 (CPKLibData::createReference (master.get(), idOf (10)));
    NodePtr r2 (CPKLibData::createReference (r1.get(), juce::Uuid::null())); // made for a reference: attaches to the master
    ASSERT_NE (r1, nullptr);
    ASSERT_NE (r2, nullptr);

    EXPECT_EQ (master->getRefCount(), 3);
    ASSERT_EQ (master->references.size(), 2u);
    EXPECT_EQ (master->references[0], r1.get());
    EXPECT_EQ (master->references[1], r2.get());
    EXPECT_EQ (r2->owner, master.get());
    EXPECT_EQ (r1->originalId, master->id);
    EXPECT_EQ (r2->originalId, master->id);
    // A null ID passed to createReference asks for a fresh one, so r2 gets its own, different from
    // r1's.
    EXPECT_FALSE (r2->id.isNull());
    EXPECT_NE (r2->id, r1->id);

    EXPECT_EQ (r1->getXml(), master->getXml());
    // A reference has no element of its own, so an attribute set through one shows through the
    // other and in the master.
    r1->getXml()->setAttribute ("DateModified", "x");
    EXPECT_EQ (r2->getXml()->getStringAttribute ("DateModified"), "x");

    // A reference is an item but not a song, even when its master is one. Code that needs the
    // song's class has to go through getMaster.
    EXPECT_NE (dynamic_cast<CPKItemData*> (r1.get()), nullptr);
    EXPECT_EQ (dynamic_cast<CPKSongData*> (r1.get()), nullptr);
    EXPECT_NE (dynamic_cast<CPKSongData*> (r1->getMaster()), nullptr);

    auto list = build ("<Library/>");
    // Lists cannot be referenced: the call gives null and must not leave a count behind on the
    // list.
    EXPECT_EQ (CPKLibData::createReference (list.get(), idOf (3)), nullptr);
    EXPECT_EQ (list->getRefCount(), 1);

    r2.reset();
    EXPECT_EQ (master->getRefCount(), 2);
    EXPECT_EQ (master->references.size(), 1u);
}

// Copying through a reference copies the master: the result has the master's class, no owner and
// an element of its own. Its originalId is the 7 that the master carries, not the master's own ID
// 1, so the origin passes on from copy to copy.
TEST (CPKLibData, DuplicateMakesAnIndependentItem)
{
    auto master = build ("<Item Type=\"Effect\" ID=\"" + hexOf (1) + "\" OriginalID=\"" + hexOf (7) + "\"><Amp Model=\"3\"/></Item>");
    NodePtr ref (CPKLibData::createReference (master.get(), idOf (2)));

    NodePtr copy (CPKLibData::duplicateItem (ref.get(), juce::Uuid::null()));
    ASSERT_NE (dynamic_cast<CPKFXData*> (copy.get()), nullptr);
    EXPECT_FALSE (copy->id.isNull());
    EXPECT_NE (copy->id, master->id);
    EXPECT_EQ (copy->originalId, idOf (7));
    EXPECT_EQ (copy->owner, nullptr);
    EXPECT_NE (copy->getXml(), master->getXml());
    // The fresh ID has to be written into the copy's element as well as its field, and the
    // master's element must keep its 1.
    EXPECT_EQ (copy->getXml()->getStringAttribute ("ID"), copy->id.toString());
    EXPECT_EQ (master->getXml()->getStringAttribute ("ID"), juce::String (hexOf (1)));

    // A non-null ID is used as given, even the master's own, so the caller answers for its being
    // unique.
    NodePtr same (CPKLibData::duplicateItem (master.get(), master->id));
    EXPECT_EQ (same->id, master->id);

    // The node is already a song when its Type changes, which shows that duplicateItem goes by the
    // element: for a Type it does not know it gives null.
    auto odd = build ("<Item Type=\"Music\"/>");
    odd->getXml()->setAttribute ("Type", "Other");
    EXPECT_EQ (CPKLibData::duplicateItem (odd.get(), idOf (4)), nullptr);
}

TEST (CPKLibData, ReleasingAListReleasesItsChildrenLastFirst)
{
    std::vector<std::string> log;
    // The log is a local vector, so the pointer has to be null again before this test returns, or
    // later nodes would write into a dead object.
    destroyedLog = &log;
    {
        auto* root = new LoggedList ("root");
        append (root, new LoggedList ("A"));
        auto* b = append (root, new LoggedList ("B"));
        append (root, new LoggedList ("C"));
        // B now has two counts, the list's and this one. Releasing root takes it to 1, so it stays
        // alive with its parent link cleared and is missing from the log until its own release.
        b->retain(); // someone else holds B
        root->release();
        // The list's own destructor body runs before the node destruction releases its children.
        EXPECT_EQ (log, (std::vector<std::string> { "root", "C", "A" }));
        EXPECT_EQ (b->parent, nullptr);
        EXPECT_EQ (b->getRefCount(), 1);
        b->release();
        EXPECT_EQ (log.back(), "B");
    }
    destroyedLog = nullptr;
}

// A child can die while its list still holds it, and its destruction must then take it out of
// children, or the list would later release a dead node. c keeps orderIndex 2 although it now
// stands at position 1, so orderIndex may have gaps and must not be used as an index into
// children.
TEST (CPKLibData, DestroyingAChildStillInAListRemovesItKeepingSiblingOrder)
{
    auto root = build ("<Library/>");
    // The element is a temporary that is gone at the end of the statement, which works because the
    // node keeps a copy.
    auto* a = append (root.get(), CPKLibData::createFromXml (xml ("<Item Type=\"Music\"/>").get()));
    auto* b = append (root.get(), CPKLibData::createFromXml (xml ("<Item Type=\"Music\"/>").get()));
    auto* c = append (root.get(), CPKLibData::createFromXml (xml ("<Item Type=\"Music\"/>").get()));
    b->release(); // the list's count was the last one
    ASSERT_EQ (root->children.size(), 2u);
    EXPECT_EQ (root->children[0], a);
    EXPECT_EQ (root->children[1], c);
    EXPECT_EQ (c->orderIndex, 2);
    // Taking in children and losing one leaves the list's own count as it was.
    EXPECT_EQ (root->getRefCount(), 1);
}

TEST (CPKLibData, ATreeOfMastersAndReferencesIsFreedCompletely)
{
    auto root = build ("<Libraries/>");
    auto* masterLib = append (root.get(), CPKLibData::createFromXml (xml ("<Library/>").get()));
    auto* userLib = append (root.get(), CPKLibData::createFromXml (xml ("<Library/>").get()));
    std::vector<CPKLibData*> masters;
    for (unsigned i = 0; i < 3; ++i)
        masters.push_back (append (masterLib, CPKLibData::createFromXml (xml ("<Item Type=\"Music\" ID=\"" + hexOf (i + 1) + "\"/>").get())));
    for (auto* m : masters)
        append (userLib, CPKLibData::createReference (m, juce::Uuid::null()));

    // The user library goes first in one order, the master library in the other: both free everything.
    masters[0]->retain();
    // masters[0] has three counts here: its list's, its reference's and the one just taken. The
    // end of the tree gives back the first two, which leaves 1 and no reference entries.
    root.reset();
    EXPECT_EQ (masters[0]->getRefCount(), 1);
    EXPECT_TRUE (masters[0]->references.empty());
    masters[0]->release();
}

TEST (CPKLibData, ReleasingTheLastReferenceFreesAMasterAlreadyLeftByItsList)
{
    auto list = build ("<Library/>");
    auto* master = append (list.get(), CPKLibData::createFromXml (xml ("<Item Type=\"Music\" ID=\"" + hexOf (9) + "\"/>").get()));
    NodePtr ref (CPKLibData::createReference (master, idOf (10)));
    list.reset(); // the master survives through the reference
    // The list's count is gone and the reference's is left. master is a raw pointer, good only
    // until ref is reset.
    EXPECT_EQ (master->getRefCount(), 1);
    EXPECT_EQ (ref->getXml()->getStringAttribute ("ID"), juce::String (hexOf (9)));
    ref.reset(); // and goes with it (a sanitizer build would report a leak or a double free)
}

// Four threads each take and give back 20,000 counts on one node. The count held by node itself
// keeps it above zero throughout, so the node cannot be destroyed under them, and lost updates
// would show as a final count other than 1.
TEST (CPKLibData, CountsSurviveConcurrentRetainAndRelease)
{
    auto node = build ("<Item Type=\"Music\"/>");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&node]
                              {
                                  for (int i = 0; i < 20000; ++i)
                                  {
                                      node->retain();
                                      node->release();
                                  }
                              });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ (node->getRefCount(), 1);
}

// replaceElementContents fills the existing element anew instead of exchanging it, and called on a
// reference it acts on the master's. Pointers from getXml therefore stay good, and the content is
// copied, so later changes to the replacement do not reach it.
TEST (CPKLibData, ReplacingTheElementKeepsEarlierPointersValid)
{
    auto master = build ("<Item Type=\"Music\" Name=\"old\"/>");
    NodePtr ref (CPKLibData::createReference (master.get(), idOf (2)));
    juce::XmlElement* held = ref->getXml();

    auto replacement = xml ("<Item Type=\"Music\" Name=\"new\"><Seq/></Item>");
    ref->replaceElementContents (*replacement);
    EXPECT_EQ (master->getXml(), held);
    EXPECT_EQ (held->getStringAttribute ("Name"), "new");
    EXPECT_NE (held->getChildByName ("Seq"), nullptr);
    replacement->setAttribute ("Name", "later");
    EXPECT_EQ (held->getStringAttribute ("Name"), "new");
}

// The order of choice is a non-null originalId, then the owner's ID, then the node's own. The
// plain item gives its own 1, the copied one with ID 2 gives its OriginalID 1, and the reference
// with ID 3 gives its owner's 1 once its originalId is cleared.
TEST (CPKLibData, EffectiveOriginalId)
{
    auto plain = build ("<Item Type=\"Music\" ID=\"" + hexOf (1) + "\"/>");
    EXPECT_EQ (plain->getEffectiveOriginalId(), idOf (1));
    auto copied = build ("<Item Type=\"Music\" ID=\"" + hexOf (2) + "\" OriginalID=\"" + hexOf (1) + "\"/>");
    EXPECT_EQ (copied->getEffectiveOriginalId(), idOf (1));
    NodePtr ref (CPKLibData::createReference (plain.get(), idOf (3)));
    // createReference has set this to the master's ID, so it must be cleared for the owner to
    // decide.
    ref->originalId = juce::Uuid::null();
    EXPECT_EQ (ref->getEffectiveOriginalId(), idOf (1));
    ref->originalId = idOf (7); // a non-zero OriginalID decides even with an owner
    EXPECT_EQ (ref->getEffectiveOriginalId(), idOf (7));
}

// A song is available when its Path names an existing file; a folder, no path and the relative
// name used here all fail. The effect and the sieve are available without any Path.
TEST (CPKLibData, AvailabilityOfSongsAndOtherItems)
{
    const auto folder = plektra::test::freshDir ("songs");
    const auto file = folder / "a.wav";
    juce::File (file.string()).replaceWithText ("x");

    // The node returned is a temporary that lives to the end of the full expression, just long
    // enough for the call on its raw pointer. Keeping the result of get() for a later statement
    // would leave it dangling.
    auto song = [] (const std::string& attrs) { return build ("<Item Type=\"Music\" " + attrs + "/>"); };
    EXPECT_TRUE (dynamic_cast<CPKSongData*> (song ("Path=\"" + file.string() + "\"").get())->isAvailable());
    EXPECT_FALSE (dynamic_cast<CPKSongData*> (song ("Path=\"" + folder.string() + "\"").get())->isAvailable());
    EXPECT_FALSE (dynamic_cast<CPKSongData*> (song ("").get())->isAvailable());
    EXPECT_FALSE (dynamic_cast<CPKSongData*> (song ("Path=\"relative.wav\"").get())->isAvailable());

    auto fx = build ("<Item Type=\"Effect\"/>");
    EXPECT_TRUE (dynamic_cast<CPKItemData*> (fx.get())->isAvailable());
    auto sieve = build ("<Item Type=\"Sieve\"/>");
    EXPECT_TRUE (dynamic_cast<CPKItemData*> (sieve.get())->isAvailable());
}

TEST (CPKLibData, RhythmPatternsAreLookedUpInTheirFolder)
{
    const juce::File patterns (getRhythmPatternsFolder());
    ASSERT_TRUE (patterns.createDirectory());
    patterns.getChildFile ("001_Rock 1 [95].wma").replaceWithText ("x");

    // Path begins with a slash, yet with this ParentPath it is looked up inside the patterns
    // folder. The name is matched by case: with "rhythm patterns" below, the same file is not
    // found.
    auto inFolder = build ("<Item Type=\"Music\" Path=\"/001_Rock 1 [95].wma\" ParentPath=\"Rhythm Patterns\"/>");
    EXPECT_TRUE (dynamic_cast<CPKSongData*> (inFolder.get())->isAvailable());
    auto otherCase = build ("<Item Type=\"Music\" Path=\"/001_Rock 1 [95].wma\" ParentPath=\"rhythm patterns\"/>");
    EXPECT_FALSE (dynamic_cast<CPKSongData*> (otherCase.get())->isAvailable());
}
