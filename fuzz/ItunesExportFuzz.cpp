// libFuzzer target for the iTunes export reader: any bytes as the export file, read with the
// playlist "Music", and the same bytes as one location. Any crash or sanitizer report is a fault.
// An input it found that held the XML parser for ever is now refused by the checked reader (a case in its tests).
#include "common/import/CPKItunesLibraryImporter.h"

#include "fuzz/FuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const juce::File file (juce::String (fuzz::scratchFile ("export.xml")));
    file.replaceWithData (data, size);
    const auto collected = CPKItunesLibraryImporter::readExport (file, "Music");
    (void) collected;
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), static_cast<int> (size));
    (void) CPKItunesLibraryImporter::locationToPath (text);
    return 0;
}
