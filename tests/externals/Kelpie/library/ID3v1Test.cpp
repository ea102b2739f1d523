// ID3v1 blocks (fields, cuts at whole UTF-8 characters, genre and date) and the two ID3v2 text rules
// that ID3v1-era tags rely on (ISO-8859-1 frames, parenthesised genres), against mutagen's reading.
#include "externals/Kelpie/library/CID3v1.h"
#include "externals/Kelpie/library/CID3v1FileRead.h"
#include "externals/Kelpie/library/CID3v2Read.h"
#include "externals/Kelpie/library/ID3v2ReaderFactory.h"
#include "externals/Kelpie/library/util/UnicodeUtil.h"
#include "tests/externals/Kelpie/library/KelpieTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

using namespace kelpie::test;

namespace
{
// Builds a 128-byte block with the text fields at their fixed offsets: title at 3, year at 93,
// comment at 97, genre at 127. Artist and album stay zero. Text shorter than its field is padded
// with zero bytes, longer text is cut to the field width, so a caller can pass a string of any
// length.
std::vector<uint8_t> block (const std::string& title, const std::string& year, uint8_t track, uint8_t genre,
                            const std::string& comment = {})
{
    std::vector<uint8_t> b (128, 0);
    std::memcpy (b.data(), "TAG", 3);
    std::memcpy (b.data() + 3, title.data(), std::min<size_t> (title.size(), 30));
    std::memcpy (b.data() + 93, year.data(), std::min<size_t> (year.size(), 4));
    std::memcpy (b.data() + 97, comment.data(), std::min<size_t> (comment.size(), 30));
    // The comment field covers bytes 97 to 126, so a 30-byte comment owns byte 126 and the track
    // argument is dropped. With a shorter comment the track goes there, and byte 125 stays zero
    // only for comments of up to 28 bytes.
    if (comment.size() < 30)
        b[126] = track;
    b[127] = genre;
    return b;
}

// Reads the title through a buffer of the stated capacity. The buffer is filled with X first, so
// the returned length matches strlen only when the terminator directly follows the text.
std::string title (const CID3v1& tag, size_t capacity)
{
    std::vector<char> buf (capacity + 4, 'X');
    const size_t n = tag.getTitle (buf.data(), capacity);
    EXPECT_EQ (n, std::strlen (buf.data()));
    return buf.data();
}

// Runs a mutagen script with the Debian python3 (where python3-mutagen lives); key=value lines.
std::map<std::string, std::string> mutagen (const std::string& script, const std::string& path)
{
    std::string out;
    // A failing script only records a test failure here and the map comes back without the
    // expected keys, so callers have to check a value before they compare against it.
    EXPECT_EQ (plektra::test::runProgram ({"/usr/bin/python3", "-c", script, path}, &out), 0) << "mutagen missing?";
    std::map<std::string, std::string> m;
    std::istringstream lines (out);
    for (std::string line; std::getline (lines, line);)
        if (const auto eq = line.find ('='); eq != std::string::npos)
            m[line.substr (0, eq)] = line.substr (eq + 1);
    // Each line was split at its first equals sign, so a value may contain further ones; lines
    // without the sign are skipped.
    return m;
}

// Converts to UTF-8 so that wide results compare with mutagen's output. The callers' buffers hold
// at most 128 characters plus the terminator, which is 512 bytes at four bytes each, well within
// the 1024 here.
std::string narrow (const wchar_t* w)
{
    char out[1024];
    kelpie::wideToNarrow (w, out, sizeof out);
    return out;
}
} // namespace

TEST (CID3v1, FieldsTrimAndCut)
{
    CID3v1 tag;
    struct Case
    {
        std::string field; // raw Latin-1 title bytes
        // Size of the output buffer in bytes, terminator included: a capacity of 10 leaves room
        // for nine letters, and 31 is just enough for a full 30-byte field of plain ASCII.
        size_t capacity;
        std::string expected; // UTF-8
    } cases[] = {
        {"Song" + std::string (26, ' '), 31, "Song"},
        {"Song", 31, "Song"},
        {std::string (30, 'a'), 10, std::string (9, 'a')},
        {std::string (30, 'a'), 31, std::string (30, 'a')},
        // Latin-1 accents become two UTF-8 bytes each.
        {"Caf\xE9 \xC6sir", 31, "Caf\xC3\xA9 \xC3\x86sir"},
        // A cut never splits a character: three bytes of room hold one accented letter, not one and a half.
        {"\xE9\xE9\xE9\xE9", 4, "\xC3\xA9"},
        {"a\xE9\xE9", 4, "a\xC3\xA9"},
        {"ab\xE9", 4, "ab"},
        {"", 31, ""},
        // Blanks and then zero bytes: the trim runs from the last position the copy filled, so a
        // copy cut by the buffer loses its blanks, and one that ended at the zero byte keeps them.
        {"Song     ", 10, "Song"},
        {"Song     ", 9, "Song"},
        {"Song     ", 31, "Song     "},
        {"ab  ", 5, "ab"},
        {"ab  ", 6, "ab  "},
    };
    for (const auto& c : cases)
    {
        // The temporary block is gone once this statement ends, so the title query on the next
        // line must not depend on its memory.
        ASSERT_TRUE (tag.parse (block (c.field, "", 0, 0).data()));
        EXPECT_EQ (title (tag, c.capacity), c.expected) << c.field << " / " << c.capacity;
    }
}

// Covers the fields that are not plain text copies: the genre byte looked up as a name, the year
// turned into a date, and the byte that comment and track share.
TEST (CID3v1, GenreDateAndTrack)
{
    CID3v1 tag;
    char buf[64];
    struct
    {
        // 0 is the first entry of the genre table; 255 has no name and must give an empty string
        // with length 0.
        uint8_t genre;
        const char* name;
    } genres[] = {{0, "Blues"}, {17, "Rock"}, {125, "Dance Hall"}, {255, ""}};
    for (const auto& g : genres)
    {
        tag.parse (block ("", "", 0, g.genre).data());
        EXPECT_EQ (tag.getGenre (buf, sizeof buf), std::strlen (g.name));
        EXPECT_STREQ (buf, g.name);
    }
    struct
    {
        // Only a full four-digit year is taken over. Two digits padded with blanks count as no
        // year, just like an empty field.
        const char* year;
        const char* date;
    } dates[] = {{"2009", "2009-  -  "}, {"09  ", "    -  -  "}, {"", "    -  -  "}};
    for (const auto& d : dates)
    {
        tag.parse (block ("", d.year, 0, 0).data());
        // The length is 10 whether or not there is a year: four places, a dash, two places, a dash
        // and two places, with blanks for whatever is unknown.
        EXPECT_EQ (tag.getDate (buf, sizeof buf), 10u);
        EXPECT_STREQ (buf, d.date);
    }
    // v1.1: zero at 125, track at 126; v1.0: a full comment's last byte is the "track".
    tag.parse (block ("", "", 7, 0, "short").data());
    EXPECT_EQ (tag.getTrack(), 7);
    // The comment is 30 bytes long, so its Z lands on byte 126 (97 + 29) and byte 125 holds a c
    // instead of zero.
    tag.parse (block ("", "", 0, 0, std::string (29, 'c') + "Z").data());
    EXPECT_EQ (tag.getTrack(), 'Z');
    // The byte reported as the track is not counted as comment text as well, which leaves the 29
    // letters before it.
    EXPECT_EQ (tag.getComment (buf, sizeof buf), 29u);

    // Starting one byte in, the data begins with "AGx" instead of the "TAG" marker, so the parse
    // is refused.
    EXPECT_FALSE (tag.parse (block ("x", "", 0, 0).data() + 1));
    EXPECT_EQ (tag.getTitle (buf, sizeof buf), 0u);
}

// Open gives 2 for a file that cannot be found, 4 for one that does not end in a valid block and 0
// on success. One reader object goes through all the cases, so a failed open must leave it usable
// for the next.
TEST (CID3v1FileRead, OpenResults)
{
    const auto dir = plektra::test::freshDir ("id3v1");
    CID3v1FileRead r;
    EXPECT_EQ (r.open ((dir / "missing.mp3").wstring().c_str()), 2);

    // One byte less than a block, so there is no room for a tag at all.
    writeBytes (dir / "short.mp3", std::vector<uint8_t> (127, 'T'));
    EXPECT_EQ (r.open ((dir / "short.mp3").wstring().c_str()), 4);
    EXPECT_FALSE (r.isOpen());

    // The marker is case-sensitive: a block that is complete apart from a lower-case "tag" is not
    // accepted.
    auto lower = block ("x", "", 0, 0);
    std::memcpy (lower.data(), "tag", 3);
    std::vector<uint8_t> file (500, 0xFF);
    file.insert (file.end(), lower.begin(), lower.end());
    writeBytes (dir / "lower.mp3", file);
    EXPECT_EQ (r.open ((dir / "lower.mp3").wstring().c_str()), 4);

    // Drops the lower-case block but keeps the 500 filler bytes, so that the good block becomes
    // the last 128 bytes of the file, where the reader looks.
    file.resize (500);
    const auto good = block ("Tune", "1999", 3, 8);
    file.insert (file.end(), good.begin(), good.end());
    writeBytes (dir / "good.mp3", file);
    ASSERT_EQ (r.open ((dir / "good.mp3").wstring().c_str()), 0);
    EXPECT_TRUE (r.isOpen());
    char buf[129];
    EXPECT_EQ (r.getTitle (buf, sizeof buf), 4u);
    EXPECT_STREQ (buf, "Tune");
    r.close();
    // Closing also forgets the parsed tag: the title that had four characters a moment ago now has
    // none.
    EXPECT_EQ (r.getTitle (buf, sizeof buf), 0u);
}

TEST (CID3v1FileRead, ReadsWhatMutagenWrote)
{
    // mutagen writes the v1 block from v2 frames (ISO-8859-1, cut at 30 bytes) and parses it back.
    static const char* const script = R"(
import sys
from mutagen.id3 import ID3, TIT2, TPE1, TALB, TDRC, COMM, TRCK, TCON, ParseID3v1
p = sys.argv[1]
open(p, 'wb').write(b'\xff\xfb\x90\x00' * 64)
t = ID3()
t.add(TIT2(encoding=3, text='Caf\u00e9 Noir \u00c6\u00d8\u00c5 and a long tail that is cut'))
t.add(TPE1(encoding=3, text='Bj\u00f6rn Quintet'))
t.add(TALB(encoding=3, text='Na\u00efve Songs'))
t.add(TDRC(encoding=3, text='1987'))
t.add(COMM(encoding=3, lang='eng', desc='ID3v1 Comment', text='Recorded live'))
t.add(TRCK(encoding=3, text='5'))
t.add(TCON(encoding=3, text='Jazz'))
t.save(p, v1=2, v2_version=3)
data = open(p, 'rb').read()[-128:]
f = ParseID3v1(data)
print('title=' + str(f['TIT2']))
print('artist=' + str(f['TPE1']))
print('album=' + str(f['TALB']))
print('year=' + str(f['TDRC']))
print('comment=' + ''.join(str(v) for k, v in f.items() if k.startswith('COMM')))
print('track=' + str(f['TRCK']))
print('genre=' + f['TCON'].genres[0])
)";
    const auto path = plektra::test::freshDir ("id3v1") / "mutagen.mp3";
    auto m = mutagen (script, path.string());
    // Guards the comparisons below. If the script had printed nothing, each lookup would give an
    // empty string, and an empty result from the reader would match it. The accented letter takes
    // two bytes, hence five for four characters.
    ASSERT_EQ (m["title"].substr (0, 5), "Caf\xC3\xA9");

    CID3v1FileRead r;
    ASSERT_EQ (r.open (path.wstring().c_str()), 0);
    char buf[129];
    r.getTitle (buf, sizeof buf);
    // The first 30 characters of the long title end with the blank after "tail", so the two sides
    // agree only if both treat that trailing blank alike.
    EXPECT_EQ (std::string (buf), m["title"]);
    r.getArtist (buf, sizeof buf);
    EXPECT_EQ (std::string (buf), m["artist"]);
    r.getAlbum (buf, sizeof buf);
    EXPECT_EQ (std::string (buf), m["album"]);
    r.getYear (buf, sizeof buf);
    EXPECT_EQ (std::string (buf), m["year"]);
    r.getComment (buf, sizeof buf);
    EXPECT_EQ (std::string (buf), m["comment"]);
    EXPECT_EQ (std::to_string (r.getTrack()), m["track"]);
    r.getGenre (buf, sizeof buf);
    EXPECT_EQ (std::string (buf), m["genre"]);
    r.getDate (buf, sizeof buf);
    EXPECT_EQ (std::string (buf), m["year"] + "-  -  ");
}

TEST (CID3v2Read, Latin1FramesAndOwnGenresAsMutagenReadsThem)
{
    static const char* const script = R"(
import sys
from mutagen.id3 import ID3, TIT2, TPE1, TCON
p = sys.argv[1]
open(p, 'wb').write(b'\xff\xfb\x90\x00' * 16)
t = ID3()
t.add(TIT2(encoding=0, text='Caf\u00e9 \u00e0 la cr\u00e8me'))
t.add(TPE1(encoding=3, text='Bj\u00f6rk'))
t.add(TCON(encoding=0, text=sys.argv[2]))
t.save(p, v2_version=int(sys.argv[3]))
t = ID3(p)
print('title=' + str(t['TIT2']))
print('artist=' + str(t['TPE1']))
print('genre=' + t['TCON'].genres[0])
)";
    struct Case
    {
        // "(17)" refers to a genre by number, "(xyz)" has parentheses around something that is no
        // number, and "Blues-ish" merely starts like a known genre. The expected name is whatever
        // mutagen makes of each.
        const char* genreText;
        int version;
    } cases[] = {{"(xyz)", 3}, {"(17)", 3}, {"(xyz)", 4}, {"Blues-ish", 4}};
    for (const auto& c : cases)
    {
        const auto path = plektra::test::freshDir ("id3v2") / "tags.mp3";
        std::string out;
        ASSERT_EQ (plektra::test::runProgram (
                       {"/usr/bin/python3", "-c", script, path.string(), c.genreText, std::to_string (c.version)}, &out),
                   0)
            << "mutagen missing?";
        std::map<std::string, std::string> m;
        std::istringstream lines (out);
        for (std::string line; std::getline (lines, line);)
            if (const auto eq = line.find ('='); eq != std::string::npos)
                m[line.substr (0, eq)] = line.substr (eq + 1);

        auto reader = createID3v2Reader (path.wstring().c_str(), 0);
        ASSERT_NE (reader, nullptr);
        wchar_t buf[129];
        reader->getTitle (buf, 129);
        EXPECT_EQ (narrow (buf), m["title"]);
        reader->getArtist (buf, 129);
        EXPECT_EQ (narrow (buf), m["artist"]);
        reader->getGenre (buf, 129);
        EXPECT_EQ (narrow (buf), m["genre"]) << c.genreText;
    }
}

TEST (CID3v2Read, TheTagIsReadOnceAtOpenAndEndsWithTheFile)
{
    // ID3v2.3: TIT2 "Hello", TPE1 "World", then a TALB whose size runs past the end of the file; the
    // header claims 4096 bytes.
    std::vector<uint8_t> file {'I', 'D', '3', 3, 0, 0, 0, 0, 0x20, 0};
    // Appends one frame: id, size, two zero flag bytes, the encoding byte and the text. The size
    // is passed separately so that it can be false; an honest one counts the encoding byte too,
    // which makes 6 for "Hello".
    auto frame = [&file] (const char* id, uint32_t size, const std::string& text) {
        file.insert (file.end(), id, id + 4);
        // Frame sizes in version 2.3 are plain big-endian numbers, so 100 becomes 0, 0, 0, 0x64.
        // The tag header's size uses seven bits per byte instead: 0x20 in its third byte is 32 *
        // 128 = 4096.
        for (int s = 24; s >= 0; s -= 8)
            file.push_back (static_cast<uint8_t> (size >> s));
        file.push_back (0);
        file.push_back (0);
        file.push_back (0); // Latin-1
        file.insert (file.end(), text.begin(), text.end());
    };
    frame ("TIT2", 6, "Hello");
    frame ("TPE1", 6, "World");
    // Claims 100 bytes, but only four follow: the encoding byte and three letters. The whole file
    // is 56 bytes long.
    frame ("TALB", 100, "Cut");
    const auto path = plektra::test::freshDir ("id3v2mem") / "cut.mp3";
    {
        // The inner scope closes the stream, so the bytes are written out before the reader opens
        // the file.
        std::ofstream out (path, std::ios::binary);
        out.write (reinterpret_cast<const char*> (file.data()), std::streamsize (file.size()));
    }
    auto reader = createID3v2Reader (path.wstring().c_str(), 0);
    ASSERT_NE (reader, nullptr);
    // The major version is in the high byte and the revision in the low byte.
    EXPECT_EQ (reader->getVersion(), 0x0300);
    // Whatever happens to the file afterwards, the queries answer from what open read.
    {
        std::ofstream out (path, std::ios::binary | std::ios::trunc);
        // The same number of bytes, all zero: a query that went back to the file would find
        // neither frame ids nor text.
        out.write (std::string (file.size(), '\0').data(), std::streamsize (file.size()));
    }
    wchar_t buf[129];
    EXPECT_EQ (reader->getTitle (buf, 129), 5);
    EXPECT_EQ (narrow (buf), "Hello");
    EXPECT_EQ (reader->getArtist (buf, 129), 5);
    EXPECT_EQ (narrow (buf), "World");
    EXPECT_EQ (reader->getAlbum (buf, 129), 3) << "a frame cut by the end of the file gives what is there";
    EXPECT_EQ (narrow (buf), "Cut");
    // The tag has no composer frame, which gives length 0.
    EXPECT_EQ (reader->getComposer (buf, 129), 0);
}
