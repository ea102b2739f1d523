// The library's tag readers: type detection, the reader per type, MP4 items and ID3v2 answers against
// mutagen on tagged files, and the worked values of the MP4 atom walk on hand-built files.
#include "common/audio/AudioFileTagReader.h"
#include "common/audio/CPKAACFile.h"
#include "common/audio/CPKMP3File.h"
#include "common/audio/CPKWaveFile.h"
#include "externals/Kelpie/library/AudioFileFactory.h"
#include "externals/Kelpie/library/CAudioFileWriteBase.h"
#include "marlow_juce/common/CMBXApplicationFolders.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace
{
// The stream closes when the function returns, so the file is complete before a reader opens it.
void writeBytes (const fs::path& p, const std::vector<uint8_t>& bytes)
{
    std::ofstream out (p, std::ios::binary);
    out.write (reinterpret_cast<const char*> (bytes.data()), static_cast<std::streamsize> (bytes.size()));
}

// Writes the highest byte first, the byte order of MP4 files: 44100 becomes 00 00 AC 44.
void put32 (std::vector<uint8_t>& v, uint32_t x)
{
    for (int s = 24; s >= 0; s -= 8)
        v.push_back (static_cast<uint8_t> (x >> s));
}

// An atom: size, type, payload.
std::vector<uint8_t> atom (const char* type, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> v;
    // The size field counts its own eight bytes of size and type, so an empty payload gives 8.
    put32 (v, static_cast<uint32_t> (payload.size() + 8));
    // Takes exactly four characters and leaves the terminating zero out; type must have at least
    // four.
    v.insert (v.end(), type, type + 4);
    v.insert (v.end(), payload.begin(), payload.end());
    return v;
}

// Joins atoms in the given order, which makes them siblings in the atom that takes the result as
// payload.
std::vector<uint8_t> cat (std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> v;
    for (const auto& p : parts)
        v.insert (v.end(), p.begin(), p.end());
    return v;
}

// An item holding a data atom whose value bytes follow its 16-byte head.
std::vector<uint8_t> item (const char* type, const std::vector<uint8_t>& value)
{
    // These eight bytes and the eight that atom() puts before them make up the 16-byte head.
    std::vector<uint8_t> data {0, 0, 0, 0, 0, 0, 0, 0};
    data.insert (data.end(), value.begin(), value.end());
    return atom (type, atom ("data", data));
}

std::vector<uint8_t> mvhd (uint32_t scale, uint32_t duration)
{
    // Version 0 layout: four bytes of version and flags, two 32-bit times, then scale and
    // duration. The length in seconds is duration / scale, so 441000 at 44100 is 10.
    std::vector<uint8_t> p (4 + 8, 0);
    put32 (p, scale);
    put32 (p, duration);
    // Fills the payload to 100 bytes, which makes the whole atom 108 bytes, the size findAtomPath
    // is expected to give.
    p.resize (100, 0);
    return atom ("mvhd", p);
}

std::vector<uint8_t> m4a (const std::vector<uint8_t>& moovBody, size_t mdatBytes)
{
    // Twelve bytes of payload make ftyp 20 bytes long, so moov starts at 20 and its first child at
    // 28.
    std::vector<uint8_t> ftyp {'M', '4', 'A', ' ', 0, 0, 0, 0, 'M', '4', 'A', ' '};
    // mdatBytes is the size of the whole mdat atom with its head, so it must be at least 8; a
    // smaller number would wrap around in the unsigned subtraction.
    return cat ({atom ("ftyp", ftyp), atom ("moov", moovBody), atom ("mdat", std::vector<uint8_t> (mdatBytes - 8, 0))});
}

std::vector<uint8_t> ilst (std::initializer_list<std::vector<uint8_t>> items)
{
    // The four zero bytes are the version and flags that meta carries before its child atoms; a
    // walk that does not skip them would read them as a size.
    return atom ("udta", atom ("meta", cat ({{0, 0, 0, 0}, atom ("ilst", cat (items))})));
}

const fs::path& tagFixtures()
{
    // Built on first use and kept for the rest of the run, so the script runs once however many
    // files are asked for.
    static const fs::path dir = [] {
        const auto d = plektra::test::freshDir ("tagfixtures");
        // The check is an EXPECT because the lambda returns a value, and an ASSERT can only return
        // from a void function.
        const auto script = plektra::test::sourceDir() / "tests/common/audio/data/make_tag_fixtures.py";
        EXPECT_EQ (plektra::test::runProgram ({"/usr/bin/python3", script.string(), d.string()}), 0)
            << "ffmpeg, mutagen or AtomicParsley missing";
        return d;
    }();
    return dir;
}

fs::path writeWav (const fs::path& path, uint32_t frames)
{
    std::unique_ptr<CAudioFileWriteBase> w (createAudioFileWriter (path.wstring().c_str(), "WAV"));
    EXPECT_NE (w, nullptr);
    w->setSampleRate (44100);
    w->setNumChannels (1);
    // Silence in one channel; the writer takes an array with one sample pointer per channel.
    std::vector<int32_t> s (frames, 0);
    int32_t* p[] = {s.data()};
    w->writeInt (p, frames);
    // Closed before the path is handed back, so callers can read the finished file.
    w->close();
    return path;
}
} // namespace

TEST (AudioFileTagReader, TypeFromFirstBytesThenFromTheReader)
{
    const auto dir = plektra::test::freshDir ("detect");
    auto padded = [] (std::vector<uint8_t> v) {
        // Pads to 64 bytes so that only the first bytes decide. The same ID3 start in an
        // eight-byte file is too short and gives no type.
        v.resize (64, 0);
        return v;
    };
    writeWav (dir / "plain.wav", 100);
    // The same bytes without an extension must still give WAVE, from the contents alone.
    fs::copy_file (dir / "plain.wav", dir / "noextension");
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes; // empty: the file is already there
        const char* type;
    } cases[] = {
        {"tagged.wav", padded ({'I', 'D', '3', 3, 0}), "MP3"},
        {"short.mp3", {'I', 'D', '3', 3, 0, 0, 0, 0}, ""},
        {"a.m4a", padded ({0, 0, 0, 0x1C, 'f', 't', 'y', 'p', 'M', '4', 'A', ' '}), "AAC"},
        {"b.mp4", padded ({0, 0, 0, 0x1C, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm'}), ""},
        {"c.wma", padded ({0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11}), "WMA"},
        {"d.aif", padded ({'F', 'O', 'R', 'M', 0, 0, 0, 0, 'A', 'I', 'F', 'F'}), "AIFF"},
        {"e.mp3", padded ({0xFF, 0xFB, 0x90}), "MP3"},
        {"f.mp3", padded ({0xFF, 0xF3, 0x90}), ""},
        {"plain.wav", {}, "WAVE"},
        {"noextension", {}, "WAVE"},
        {"missing.wav", {}, ""},
    };
    for (const auto& c : cases)
    {
        if (! c.bytes.empty())
            writeBytes (dir / c.name, c.bytes);
        EXPECT_EQ (detectAudioFileType ((dir / c.name).string()), c.type) << c.name;
    }

    // DSD files, which the player plays, are music the library imports, by their reader's format.
    for (const char* type : { "DSF", "DSDIFF" })
    {
        // Made into a juce::String because == on two char pointers would compare addresses, not
        // text.
        const auto file = dir / (std::string ("x.") + (juce::String (type) == "DSF" ? "dsf" : "dff"));
        std::unique_ptr<CAudioFileWriteBase> w (createAudioFileWriter (file.wstring().c_str(), type));
        ASSERT_NE (w, nullptr);
        w->setSampleRate (2822400);
        w->setNumChannels (2);
        // No samples are written; the header that the writer leaves is enough for the type.
        w->close();
        EXPECT_EQ (detectAudioFileType (file.string()), type);
    }

    // Installed as the application's detector, it makes a WAV without extension a music file.
    installAudioFileTypeDetector();
    EXPECT_EQ (detectFileKind (juce::File ((dir / "noextension").string())), fileKindMusic);
}

TEST (AudioFileTagReader, ReaderPerTypeAndWaveAnswers)
{
    const auto dir = plektra::test::freshDir ("tagreaders");
    writeWav (dir / "take.wav", 22050);
    auto wave = createAudioFileTagReader ((dir / "take.wav").string());
    ASSERT_NE (wave, nullptr);
    EXPECT_EQ (wave->getKind(), "WAVE");
    EXPECT_EQ (wave->getValue ("Kind"), "WAVE");
    // 22050 frames at 44100 Hz are half a second, and the WAVE reader keeps the fraction.
    EXPECT_EQ (wave->getValue ("Time"), "0.5");
    // A tag the file does not have is answered with an empty string, which is why the import below
    // stores no Album attribute.
    EXPECT_EQ (wave->getValue ("Album"), "");
    EXPECT_EQ (wave->reservedQuery (7), 0);

    // A WAV header on nothing the reader can open: typed, but no reader.
    writeBytes (dir / "broken.wav", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'j', 'u', 'n', 'k', 0, 0, 0, 0,
                                     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ (createAudioFileTagReader ((dir / "broken.wav").string()), nullptr);
    EXPECT_EQ (createAudioFileTagReader ((dir / "none.wav").string()), nullptr);

    // What an import stores: the reader's answers as song attributes, nothing for empty ones, and a
    // file no reader opens refused.
    juce::XmlElement song ("Item");
    ASSERT_TRUE (readMusicFileTags (juce::File ((dir / "take.wav").string()), song));
    EXPECT_EQ (song.getStringAttribute ("Kind"), "WAVE");
    EXPECT_EQ (song.getStringAttribute ("Time"), "0.5");
    EXPECT_FALSE (song.hasAttribute ("Album"));
    juce::XmlElement broken ("Item");
    EXPECT_FALSE (readMusicFileTags (juce::File ((dir / "broken.wav").string()), broken));
}

TEST (CPKAACFile, WorkedValuesOfTheAtomWalk)
{
    const auto dir = plektra::test::freshDir ("m4a");
    // The smallest track that holds a sample rate: stsd has four bytes of version and flags and an
    // entry count of 1, then the mp4a entry.
    const auto trak = atom (
        "trak", atom ("mdia", atom ("minf", atom ("stbl", atom ("stsd", cat ({{0, 0, 0, 0, 0, 0, 0, 1},
                                                                               atom ("mp4a", [] {
                                                                                   // The rate follows 24 bytes into the entry as a
                                                                                   // 16.16 fixed-point number: AC 44 00 00 is 44100.
                                                                                   std::vector<uint8_t> e (24, 0);
                                                                                   e.insert (e.end(), {0xAC, 0x44, 0, 0, 0, 0, 0, 0});
                                                                                   return e;
                                                                               }())}))))));
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        // Only the answers listed here are checked; a case may leave others out.
        std::map<juce::String, juce::String> values;
    };
    // BitRate is size * 8 / seconds / 1024, cut: 160000 bytes in 10 s give 125, and 2000 bytes
    // give 1.56, so 1. Half a second gives 128 instead, and no mvhd gives 0. Time is 0 without a
    // trak, even where BitRate finds 10 s. gnre counts from one, so 0x12 is genre 17, Rock. The
    // literals "\xA9" "day" and "\xA9" "ART" are split because D and A are hex digits and would
    // join the escape.
    const Case cases[] = {
        {"ten.m4a",
         m4a (cat ({mvhd (44100, 441000), trak,
                    ilst ({item ("gnre", {0x00, 0x12}), item ("trkn", {0, 0, 0, 5, 0, 12, 0, 0}),
                           item ("\xA9nam", {'A', 'b', 'c'}), item ("cpil", {1}), item ("tmpo", {0, 120})})}),
              160000),
         {{"Time", "10"}, {"BitRate", "125"}, {"Genre", "Rock"}, {"TrackNumber", "5"}, {"TotalTracks", "12"},
          {"Name", "Abc"}, {"Compilation", "1"}, {"BPM", "120"}, {"DiscNumber", "0"}, {"Kind", "AAC"}}},
        {"short.m4a", m4a (cat ({mvhd (1000, 500), ilst ({item ("gnre", {0x00, 0x00})})}), 5000),
         {{"BitRate", "128"}, {"Genre", "Unknown"}, {"Time", "0"}}},
        {"nomvhd.m4a", m4a (ilst ({item ("gnre", {0x00, 0x80}), item ("\xA9" "day", {'2', '0', '0', '8', '-', '0', '5'})}), 5000),
         {{"BitRate", "0"}, {"Genre", "Unknown"}, {"Year", "2008"}, {"TrackNumber", "0"}}},
        // An item that claims more than its list holds ends the list; the items before it stay.
        {"overrun.m4a",
         m4a (cat ({mvhd (600, 6000),
                    atom ("udta", atom ("meta", cat ({{0, 0, 0, 0},
                                                      atom ("ilst", cat ({item ("\xA9" "ART", {'X'}),
                                                                          {0x7F, 0, 0, 0, 'c', 'p', 'i', 'l', 1}}))})))}),
              2000),
         {{"Artist", "X"}, {"Compilation", "0"}, {"Time", "0"}, {"BitRate", "1"}}},
    };
    for (const auto& c : cases)
    {
        writeBytes (dir / c.name, c.bytes);
        CPKAACFile f ((dir / c.name).string());
        ASSERT_TRUE (f.isValid()) << c.name;
        for (const auto& [name, value] : c.values)
            EXPECT_EQ (f.getValue (name), value) << c.name << " " << name;
    }
    CPKAACFile ten ((dir / "ten.m4a").string());
    EXPECT_EQ (ten.getSampleRate(), 44100.0);
    EXPECT_EQ (ten.getLengthFrames(), 441000);
    EXPECT_EQ (ten.getValue ("Path"), juce::String ((dir / "ten.m4a").string()));
    uint32_t size = 0;
    // The position is that of the atom's own head: 20 bytes of ftyp, then the 8-byte head of moov.
    EXPECT_EQ (ten.findAtomPath ("moov:mvhd", size), 20 + 8);
    EXPECT_EQ (size, 108u);
    EXPECT_EQ (ten.findAtomPath ("moov:xxxx", size), -1);
    // A name has to match in full; the first three letters of moov find nothing.
    EXPECT_EQ (ten.findAtomPath ("moo", size), -1);

    // Version 1 movie header: 64-bit times and duration.
    std::vector<uint8_t> v1 {1, 0, 0, 0};
    v1.resize (4 + 16, 0);
    // After 20 bytes of version, flags and 64-bit times come the scale 1000 and a duration in two
    // halves, 0 and 10000, which makes 10 s. Read by the 32-bit layout, the scale and duration
    // would both fall on zero bytes.
    put32 (v1, 1000);
    put32 (v1, 0);
    put32 (v1, 10000);
    v1.resize (112, 0);
    writeBytes (dir / "v1.m4a", m4a (atom ("mvhd", v1), 160000));
    CPKAACFile version1 ((dir / "v1.m4a").string());
    EXPECT_EQ (version1.getValue ("BitRate"), "125") << "10 s from the 64-bit layout";

    EXPECT_FALSE (CPKAACFile ((dir / "missing.m4a").string()).isValid());
}

TEST (AudioFileTagReader, AnswersEqualMutagensOnTaggedFiles)
{
    std::ifstream in (tagFixtures() / "expected.tsv");
    // One reader per file, opened at its first row and used again for the rows that follow.
    std::map<std::string, std::unique_ptr<CPKAudioFile>> readers;
    int rows = 0;
    for (std::string line; std::getline (in, line);)
    {
        const auto a = line.find ('\t'), b = line.find ('\t', a + 1);
        const std::string file = line.substr (0, a), name = line.substr (a + 1, b - a - 1);
        // Everything after the second tab is the value, so a tag may itself contain tabs.
        const juce::String expected = juce::String::fromUTF8 (line.substr (b + 1).c_str());
        auto& reader = readers[file];
        const auto path = (tagFixtures() / file).string();
        if (reader == nullptr)
        {
            reader = createAudioFileTagReader (path);
            ASSERT_NE (reader, nullptr) << file;
        }
        ++rows;
        // Names with # are stream properties and not tags. The length may differ by 0.03 s, while
        // the rate and the tags must be equal.
        if (name == "#rate")
            EXPECT_EQ (reader->getSampleRate(), expected.getDoubleValue()) << file;
        else if (name == "#length")
            EXPECT_NEAR (reader->getValue ("Time").getDoubleValue(), expected.getDoubleValue(), 0.03) << file;
        else
            EXPECT_EQ (reader->getValue (name), expected) << file << " " << name;
    }
    // A missing or empty table would skip the loop and check nothing, so the count must not be
    // zero.
    EXPECT_GT (rows, 0) << "no fixtures";
}
