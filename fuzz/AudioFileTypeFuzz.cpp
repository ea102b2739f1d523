// libFuzzer target for music file detection: any bytes as a file without extension (so every reader
// of the audio library is tried), typed, and its tag reader built and asked.
#include "common/audio/AudioFileTagReader.h"
#include "common/audio/CPKAudioFile.h"
#include "fuzz/FuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const std::wstring path = fuzz::scratchFileWide ("input");
    if (! fuzz::writeScratch (path, data, size))
        return 0;
    const juce::String file (path.c_str());
    (void) detectAudioFileType (file);
    if (auto reader = createAudioFileTagReader (file))
        for (const char* name : {"Album", "Artist", "Name", "Time", "TrackNumber", "Year", "Kind"})
            (void) reader->getValue (name);
    return 0;
}
