/*
 * Feeds the songs of an iTunes export to the base importer: collectFiles() supplies what
 * readExport() finds, and getTargetLibrary() looks up the destination by its fixed id.
 * runMenuImport() either runs that import or, without an export, only prepares the library and
 * announces it.
 */
#include "common/import/CPKItunesLibraryImporter.h"

#include "common/library/CPKLibraryManager.h"

CPKItunesLibraryImporter::CPKItunesLibraryImporter (const juce::String& name, const juce::File& file)
    : playlistName (name), exportFile (file == juce::File() ? getDefaultExportFile() : file)
{
}

juce::File CPKItunesLibraryImporter::getDefaultExportFile()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("My Music/iTunes/iTunes Music Library.xml");
}

void CPKItunesLibraryImporter::collectFiles (juce::Array<juce::File>& list, const std::function<bool()>&)
{
    // The whole result is kept, not just the files, so getCollected() can still report missing and
    // rejected locations after the run.
    collected = readExport (exportFile, playlistName);
    list.addArray (collected.files);
}

void CPKItunesLibraryImporter::runMenuImport (const juce::File& exportFile)
{
    CPKItunesLibraryImporter importer ("Music", exportFile);
    if (exportFile.existsAsFile())
    {
        importer.runImport();
        return;
    }
    importer.prepareTarget();
    if (auto* manager = CPKLibraryManager::instance(); manager != nullptr && importer.getTarget() != nullptr)
        manager->notifyLibraryContentsChanged (importer.getTarget());
}

CPKLibData* CPKItunesLibraryImporter::getTargetLibrary()
{
    auto* manager = CPKLibraryManager::instance();
    return manager != nullptr ? manager->getLibrary (juce::Uuid (libraryId), true) : nullptr;
}
