/*
 * Builds playlist trees of songs, sections, tracks and files in memory and checks how they are
 * counted, reached by position, copied and emptied. A node is made by an add call on its parent,
 * which hands back a pointer through which the new node is filled in. The tests of whole-list
 * copies pair fill, which makes a tree with known content, with expectSameTree, which walks two
 * trees in step. The last test goes to disk through two small subclasses of the file base classes,
 * to see that a reader and a writer carry a playlist of their own and that a file can be opened
 * for reading once its writer is destroyed.
 */
#include "externals/Kelpie/library/multitrack/CPlaylist.h"
#include "externals/Kelpie/library/multitrack/CPlaylistFileReadBase.h"
#include "externals/Kelpie/library/multitrack/CPlaylistFileWriteBase.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{
// A playlist two songs deep in every level: song s, section c, track t, file f has the path
// "s/c/t/f" and the positions 1000 s + f and -1 (f odd) or 2^40 + f.
void fill (CPlaylist& p)
{
    for (int s = 0; s < 2; ++s)
    {
        CPlaylistSong* song = p.addSong();
        song->setName ((L"song " + std::to_wstring (s)).c_str());
        // The marker differs per song, 1.5 for song 0 and 2.5 for song 1, so markers copied from
        // the wrong song show up in a comparison.
        song->getMarkers()->add (1.5 + s);
        for (int c = 0; c < 2; ++c)
        {
            CPlaylistSection* section = song->addSection();
            for (int t = 0; t < 2; ++t)
            {
                CPlaylistTrack* track = section->addTrack();
                for (int f = 0; f < 2; ++f)
                {
                    const std::wstring path = std::to_wstring (s) + L"/" + std::to_wstring (c) + L"/" + std::to_wstring (t) + L"/" + std::to_wstring (f);
                    // For s = 1 the even file gets 1000 and 1099511627776, the odd one 1001 and
                    // -1. The large end does not fit in 32 bits, so a position narrowed on its way
                    // through a copy no longer compares equal.
                    track->addFile()->set (path.c_str(), 1000 * s + f, f % 2 == 1 ? -1 : (int64_t {1} << 40) + f);
                }
            }
        }
    }
}

// The shape and content of two trees agree at every level, and no node is shared.
void expectSameTree (const CPlaylist& a, const CPlaylist& b)
{
    // The counts are fatal checks because the loops index both trees by the count of the first. An
    // ASSERT leaves only this helper, so the calling test still runs on after a mismatch.
    ASSERT_EQ (a.getSongCount(), b.getSongCount());
    for (uint32_t s = 0; s < a.getSongCount(); ++s)
    {
        // Song names are not compared here, since the helper is also used on a copy, whose names
        // are empty. A test that cares about names has to check them itself.
        CPlaylistSong* x = a.getSong (s);
        CPlaylistSong* y = b.getSong (s);
        EXPECT_NE (x, y);
        ASSERT_EQ (x->getSectionCount(), y->getSectionCount());
        ASSERT_EQ (x->getMarkers()->getCount(), y->getMarkers()->getCount());
        for (int m = 0; m < x->getMarkers()->getCount(); ++m)
            EXPECT_EQ (x->getMarkers()->getPosition (m), y->getMarkers()->getPosition (m));
        for (uint32_t c = 0; c < x->getSectionCount(); ++c)
        {
            ASSERT_EQ (x->getSection (c)->getTrackCount(), y->getSection (c)->getTrackCount());
            EXPECT_NE (x->getSection (c), y->getSection (c));
            for (uint32_t t = 0; t < x->getSection (c)->getTrackCount(); ++t)
            {
                CPlaylistTrack* tx = x->getSection (c)->getTrack (t);
                CPlaylistTrack* ty = y->getSection (c)->getTrack (t);
                EXPECT_NE (tx, ty);
                ASSERT_EQ (tx->getFileCount(), ty->getFileCount());
                for (uint32_t f = 0; f < tx->getFileCount(); ++f)
                {
                    EXPECT_NE (tx->getFile (f), ty->getFile (f));
                    // Both paths are wrapped in std::wstring so that the text is compared; the
                    // bare pointers would differ between two separate nodes.
                    EXPECT_EQ (std::wstring (tx->getFile (f)->getPath()), std::wstring (ty->getFile (f)->getPath()));
                    EXPECT_EQ (tx->getFile (f)->getStart(), ty->getFile (f)->getStart());
                    EXPECT_EQ (tx->getFile (f)->getEnd(), ty->getFile (f)->getEnd());
                }
            }
        }
    }
}
} // namespace

TEST (CPlaylistFile, StoresWhatItIsGiven)
{
    CPlaylistFile f;
    EXPECT_EQ (std::wstring (f.getPath()), L"");
    EXPECT_EQ (f.getStart(), 0);
    EXPECT_EQ (f.getEnd(), -1);
    EXPECT_FALSE (f.hasPath());
    // Positions are kept even when the path is empty, so hasPath depends on the text alone and not
    // on whether set was called.
    f.set (L"", 5, 7);
    EXPECT_FALSE (f.hasPath());
    EXPECT_EQ (f.getStart(), 5);
    f.set (L"x", -3, int64_t {1} << 40);
    EXPECT_TRUE (f.hasPath());
    EXPECT_EQ (f.getStart(), -3);
    EXPECT_EQ (f.getEnd(), int64_t {1} << 40);
    // 600 characters outside ASCII make sure that a path is neither cut at a short fixed length
    // nor narrowed to bytes.
    const std::wstring longPath (600, L'\u00e9');
    f.set (longPath.c_str(), 1, 2);
    EXPECT_EQ (std::wstring (f.getPath()), longPath);
    // The argument points into the object's own storage, so set has to finish reading it before it
    // frees or overwrites that storage.
    f.set (f.getPath(), 3, 4); // its own text
    EXPECT_EQ (std::wstring (f.getPath()), longPath);
    CPlaylistFile g;
    g.copyFrom (&f);
    // Changing the copy must leave f as it was, which holds only if copyFrom duplicates the text
    // instead of sharing it.
    g.set (L"other", 0, 0);
    EXPECT_EQ (std::wstring (f.getPath()), longPath);
    // Copying a file onto itself keeps its values; the start is still the 3 from the last set.
    f.copyFrom (&f);
    EXPECT_EQ (f.getStart(), 3);
}

TEST (CPlaylist, EveryLevelIsReachedByPositionOnly)
{
    CPlaylist p;
    EXPECT_EQ (p.getSongCount(), 0u);
    EXPECT_EQ (p.getSong (0), nullptr);
    EXPECT_EQ (p.getLastSong(), nullptr);
    EXPECT_FALSE (p.hasFiles());
    // Removing from an empty list does nothing. The same is asked of a section below, where the
    // second removeLastTrack finds no track left.
    p.removeLastSong();
    CPlaylistSong* a = p.addSong();
    CPlaylistSong* b = p.addSong();
    CPlaylistSong* c = p.addSong();
    EXPECT_EQ (p.getSong (0), a);
    EXPECT_EQ (p.getSong (1), b);
    EXPECT_EQ (p.getSong (2), c);
    EXPECT_EQ (p.getSong (3), nullptr);
    // UINT32_MAX is what -1 turns into as an unsigned position. It has to give a null pointer like
    // any position past the end, so a bounds check that adds one to it would wrap to 0 and fail
    // here.
    EXPECT_EQ (p.getSong (UINT32_MAX), nullptr);
    EXPECT_EQ (p.getLastSong(), c);
    p.removeLastSong();
    EXPECT_EQ (p.getLastSong(), b);

    // The same pattern one level down each time.
    CPlaylistSection* s = a->addSection();
    EXPECT_EQ (a->getSection (1), nullptr);
    EXPECT_EQ (a->getLastSection(), s);
    CPlaylistTrack* t = s->addTrack();
    EXPECT_EQ (s->getTrack (UINT32_MAX), nullptr);
    CPlaylistFile* f0 = t->addFile();
    CPlaylistFile* f1 = t->addFile();
    EXPECT_EQ (t->getFile (0), f0);
    EXPECT_EQ (t->getLastFile(), f1);
    EXPECT_EQ (f1->getEnd(), -1);
    t->removeLastFile();
    EXPECT_EQ (t->getFileCount(), 1u);
    // The track goes together with the file still in it, so t, f0 and f1 must not be used from
    // here on.
    s->removeLastTrack();
    s->removeLastTrack();
    EXPECT_EQ (s->getTrackCount(), 0u);
    a->removeLastSection();
    EXPECT_EQ (a->getSectionCount(), 0u);
    p.clear();
    EXPECT_EQ (p.getSongCount(), 0u);
    // A cleared list is still usable and starts counting from nothing.
    p.addSong();
    EXPECT_EQ (p.getSongCount(), 1u);
}

// A name, a marker or a file entry without a path does not count as content. The answer turns true
// once some entry below the node has a path, and it is asked at list, song and section level.
TEST (CPlaylist, HasFilesAsksEveryEntryForAPath)
{
    CPlaylist p;
    CPlaylistFile* f = p.addSong()->addSection()->addTrack()->addFile();
    p.getSong (0)->setName (L"named");
    p.getSong (0)->getMarkers()->add (2.0);
    EXPECT_FALSE (p.hasFiles());
    EXPECT_FALSE (p.getSong (0)->hasFiles());
    f->set (L"a.wav", 0, -1);
    EXPECT_TRUE (p.hasFiles());
    EXPECT_TRUE (p.getSong (0)->getSection (0)->hasFiles());
    // A later empty entry does not hide an earlier path.
    p.getSong (0)->getSection (0)->getTrack (0)->addFile();
    EXPECT_TRUE (p.hasFiles());
}

TEST (CPlaylist, CopyFromIsDeepAndLeavesTheSourceAlone)
{
    CPlaylist source, copy;
    fill (source);
    // Gives the destination a shape of its own, one song with one empty section, so that a copy
    // which appended instead of replacing would end with three songs.
    copy.addSong()->addSection(); // held before the copy, gone after it
    copy.copyFrom (&source);
    expectSameTree (source, copy);
    // A copy's song names are empty.
    EXPECT_EQ (std::wstring (copy.getSong (0)->getName()), L"");
    EXPECT_EQ (std::wstring (source.getSong (1)->getName()), L"song 1");
    // Changes a path and removes a section in the copy, one edit to a value and one to the shape,
    // and then looks for either in the source.
    copy.getSong (0)->getSection (0)->getTrack (0)->getFile (0)->set (L"changed", 9, 9);
    copy.getSong (1)->removeLastSection();
    EXPECT_EQ (std::wstring (source.getSong (0)->getSection (0)->getTrack (0)->getFile (0)->getPath()), L"0/0/0/0");
    EXPECT_EQ (source.getSong (1)->getSectionCount(), 2u);
    CPlaylist empty;
    // Copying an empty list is a real copy and leaves the destination empty as well.
    copy.copyFrom (&empty);
    EXPECT_EQ (copy.getSongCount(), 0u);
}

// A copy that clears its destination first would wipe the source when both are the same node. The
// second tree is filled separately, so it shows what p must still look like afterwards.
TEST (CPlaylist, CopyOntoItselfChangesNothingAtAnyLevel)
{
    CPlaylist p, reference;
    fill (p);
    fill (reference);
    p.copyFrom (&p);
    expectSameTree (p, reference);
    CPlaylistSong* song = p.getSong (0);
    song->copyFrom (song);
    // A self-copy keeps the name, unlike a copy from another song, which leaves the name empty.
    EXPECT_EQ (std::wstring (song->getName()), L"song 0");
    song->getSection (0)->copyFrom (song->getSection (0));
    song->getSection (0)->getTrack (1)->copyFrom (song->getSection (0)->getTrack (1));
    expectSameTree (p, reference);
}

TEST (CPlaylistSong, ClearEmptiesSectionsNameAndMarkers)
{
    CPlaylistSong s;
    EXPECT_EQ (std::wstring (s.getName()), L"");
    EXPECT_EQ (s.getMarkers()->getCount(), 0);
    s.addSection()->addTrack();
    // setName answers the length of the stored name in characters, 8 for "take one" and 0 for an
    // empty one. Setting the name from its own text must give the same 8.
    EXPECT_EQ (s.setName (L"take one"), 8u);
    EXPECT_EQ (s.setName (s.getName()), 8u);
    EXPECT_EQ (s.setName (L""), 0u);
    s.setName (L"x");
    s.getMarkers()->add (1.0);
    s.clear();
    EXPECT_EQ (s.getSectionCount(), 0u);
    EXPECT_EQ (std::wstring (s.getName()), L"");
    EXPECT_EQ (s.getMarkers()->getCount(), 0);
    CPlaylistSong named;
    named.setName (L"before");
    CPlaylistSong src;
    src.setName (L"source");
    src.getMarkers()->add (3.25);
    // The destination loses its old name without taking over "source", while the marker does come
    // across.
    named.copyFrom (&src);
    EXPECT_EQ (std::wstring (named.getName()), L"");
    EXPECT_EQ (named.getMarkers()->getCount(), 1);
}

namespace
{
// Passes open and close on to CBinaryFile64 and reports success from readPlaylist without reading
// anything, so only the base's playlist and file handling are exercised.
class TestPlaylistReader : public CPlaylistFileReadBase
{
public:
    int open (const wchar_t* path) override { return CBinaryFile64::open (path); }
    void close() override { CBinaryFile64::close(); }
    bool readPlaylist() override { return true; }
};
class TestPlaylistWriter : public CPlaylistFileWriteBase
{
public:
    // Turns the result of open into 0 for success and -1 for failure, because open can answer
    // other non-negative values.
    int create (const wchar_t* path) override { return CBinaryFile64::open (path) >= 0 ? 0 : -1; }
    int close() override { return CBinaryFile64::close(); }
    bool writePlaylist() override { return true; }
};
} // namespace

TEST (CPlaylistFileReadBase, CarriesOnePlaylistAndClosesItsFile)
{
    TestPlaylistReader r;
    EXPECT_EQ (r.getPlaylist()->getSongCount(), 0u);
    EXPECT_FALSE (r.isOpen());
    EXPECT_EQ (r.getPlaylist(), r.getPlaylist());
    r.getPlaylist()->addSong();
    EXPECT_EQ (r.getPlaylist()->getSongCount(), 1u);
    const auto dir = plektra::test::freshDir ("playlist-frame");
    // Held by pointer so that the test can destroy the writer at a chosen moment, with its file
    // still open and its tree filled.
    auto w = std::make_unique<TestPlaylistWriter>();
    ASSERT_EQ (w->create ((dir / "p.list").wstring().c_str()), 0);
    fill (*w->getPlaylist());
    EXPECT_TRUE (w->isOpen());
    w.reset(); // the tree goes, then the file closes
    EXPECT_EQ (r.open ((dir / "p.list").wstring().c_str()) >= 0, true);
    EXPECT_TRUE (r.isOpen());
}
