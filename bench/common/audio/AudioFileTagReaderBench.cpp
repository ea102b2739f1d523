// The library's tag readers over 1000 tagged M4A and MP3 files beside TagLib reading the same files
// (tags and audio properties) in the same run. Files are made by ffmpeg and mutagen through the tag
// fixture script of the tests; the MP3 side is detection and CPKMP3File (the ID3v2 tag, and rate and
// length through the Windows Media reader), as createAudioFileTagReader does it.
#include "common/audio/AudioFileTagReader.h"
#include "common/audio/CPKAudioFile.h"
#include "common/audio/CPKMP3File.h"

#include <benchmark/benchmark.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tpropertymap.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Sets the number of copies made, the length of both path lists and the item count each benchmark
// reports, so items per second reads as files per second.
constexpr int fileCount = 1000;

// The two benchmarks of the library's own readers look up each of these names on every file; the
// TagLib loop uses its own accessors instead.
const char* const names[] = {"Album", "AlbumArtist", "Artist", "BPM", "BitRate", "Comment", "Compilation",
                             "Composer", "DiscNumber", "Genre", "Grouping", "Kind", "Name", "Time",
                             "TotalDiscs", "TotalTracks", "TrackNumber", "Year"};

// 1000 copies each of a tagged M4A and a tagged MP3.
const std::vector<std::string>& files (const std::string& extension)
{
    // A function-local static: the fixtures are made once, on the first call, however often the
    // benchmark functions are re-entered to settle their iteration count. Callers fetch their list
    // before the timed loop, so this work is not measured.
    static const fs::path dir = [] {
        // The process id keeps runs going on at the same time out of each other's directory.
        const fs::path d = fs::temp_directory_path() / ("plektra-tagbench-" + std::to_string (getpid()));
        fs::create_directories (d);
        const std::string script = std::string (PLEKTRA_SOURCE_DIR) + "/tests/common/audio/data/make_tag_fixtures.py";
        if (std::system (("/usr/bin/python3 " + script + " " + d.string() + " >/dev/null").c_str()) != 0)
            std::abort();
        for (int i = 0; i < fileCount; ++i)
        {
            // Without an overwrite option copy_file throws if the target exists, so the directory
            // must not already hold f0 to f999.
            fs::copy_file (d / "full.m4a", d / ("f" + std::to_string (i) + ".m4a"));
            fs::copy_file (d / "v24.mp3", d / ("f" + std::to_string (i) + ".mp3"));
        }
        // atexit takes a plain function pointer, so the lambda cannot capture d and builds the
        // same path again from the process id. A change to the name above must be repeated here.
        std::atexit ([] { fs::remove_all (fs::temp_directory_path() / ("plektra-tagbench-" + std::to_string (getpid()))); });
        return d;
    }();
    static std::vector<std::string> m4a, mp3;
    // Both lists are filled in the same pass, so testing one is enough.
    if (m4a.empty())
        for (int i = 0; i < fileCount; ++i)
        {
            m4a.push_back ((dir / ("f" + std::to_string (i) + ".m4a")).string());
            mp3.push_back ((dir / ("f" + std::to_string (i) + ".mp3")).string());
        }
    // Anything other than "m4a" selects the MP3 list. The reference stays valid because the lists
    // are static.
    return extension == "m4a" ? m4a : mp3;
}

void BM_createAudioFileTagReader_M4A (benchmark::State& state)
{
    const auto& list = files ("m4a");
    for (auto _ : state)
        for (const auto& path : list)
        {
            // A new reader per file, so its construction and destruction are timed along with the
            // lookups.
            auto reader = createAudioFileTagReader (path);
            for (const char* name : names)
                benchmark::DoNotOptimize (reader->getValue (name));
        }
    state.SetItemsProcessed (state.iterations() * fileCount);
}

void BM_CPKMP3File_Tags (benchmark::State& state)
{
    const auto& list = files ("mp3");
    for (auto _ : state)
        for (const auto& path : list)
        {
            // The detection step of createAudioFileTagReader, then the reader itself.
            benchmark::DoNotOptimize (detectAudioFileType (path));
            CPKMP3File reader (path);
            for (const char* name : names)
                benchmark::DoNotOptimize (reader.getValue (name));
        }
    state.SetItemsProcessed (state.iterations() * fileCount);
}

void readWithTagLib (benchmark::State& state, const std::vector<std::string>& list)
{
    for (auto _ : state)
        for (const auto& path : list)
        {
            // The true asks TagLib to read the audio properties as well, at its Average accuracy
            // setting.
            TagLib::FileRef f (path.c_str(), true, TagLib::AudioProperties::Average);
            const TagLib::Tag* tag = f.tag();
            // The conversion to a UTF-8 std::string is part of the measured cost.
            benchmark::DoNotOptimize (tag->title().to8Bit (true));
            benchmark::DoNotOptimize (tag->artist().to8Bit (true));
            benchmark::DoNotOptimize (tag->album().to8Bit (true));
            benchmark::DoNotOptimize (tag->comment().to8Bit (true));
            benchmark::DoNotOptimize (tag->genre().to8Bit (true));
            benchmark::DoNotOptimize (tag->year());
            benchmark::DoNotOptimize (tag->track());
            // Builds the full property map, which also reaches fields that the basic Tag interface
            // lacks, such as the disc number.
            benchmark::DoNotOptimize (f.file()->properties().size());
            benchmark::DoNotOptimize (f.audioProperties()->lengthInMilliseconds());
            benchmark::DoNotOptimize (f.audioProperties()->bitrate());
        }
    state.SetItemsProcessed (state.iterations() * fileCount);
}

void BM_TagLib_M4A (benchmark::State& state)
{
    readWithTagLib (state, files ("m4a"));
}

void BM_TagLib_MP3 (benchmark::State& state)
{
    readWithTagLib (state, files ("mp3"));
}
} // namespace

// Registration order is the default run order, so each library reader is reported directly before
// TagLib on the same files.
BENCHMARK (BM_createAudioFileTagReader_M4A)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_TagLib_M4A)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_CPKMP3File_Tags)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_TagLib_MP3)->Unit (benchmark::kMillisecond);
