#pragma once

#include "common/import/CPKFileImporter.h"

// Imports the songs of an iTunes library export into the built-in "iTunes Library" library: the
// tracks of the named playlist ("Music" holds the music, not podcasts or videos), matched by their
// Track ID, or every track when the export has no such playlist. Only locations that are local
// files are taken; those whose files are gone are counted and left out.
class CPKItunesLibraryImporter : public CPKFileImporter
{
public:
    static constexpr const char* libraryId = "8af74c816552a7feae9f1fd02ea9bdea";

    // exportFile: the export; by default "My Music/iTunes/iTunes Music Library.xml" in the
    // documents folder.
    explicit CPKItunesLibraryImporter (const juce::String& playlistName, const juce::File& exportFile = {});

    static juce::File getDefaultExportFile();

    // File > Import iTunes Library...: imports the export's songs into the iTunes Library, which is
    // made again when the user deleted it. Without an export there is nothing to import and
    // nothing to say: the library is still there (and told as changed) for the command to select.
    static void runMenuImport (const juce::File& exportFile);
    // A "file:" location as a path: percent escapes undone (a "+" stays a plus), "file://localhost"
    // or "file://" removed. Empty for anything that names no local file (another scheme, another
    // host, an empty path).
    static juce::String locationToPath (const juce::String& location);

    // The files of the export, in its track order, without the missing ones.
    struct Collected
    {
        juce::Array<juce::File> files;
        int missingFiles = 0;     // local locations whose file does not exist
        int rejectedLocations = 0; // locations that name no local file
        bool playlistFound = false;
    };
    static Collected readExport (const juce::File& exportFile, const juce::String& playlistName);

    const Collected& getCollected() const noexcept { return collected; }

protected:
    void collectFiles (juce::Array<juce::File>& list, const std::function<bool()>& shouldExit) override;
    CPKLibData* getTargetLibrary() override;

private:
    juce::String playlistName;
    juce::File exportFile;
    Collected collected;
};
