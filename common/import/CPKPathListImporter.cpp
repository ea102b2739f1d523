#include "common/import/CPKPathListImporter.h"

#include "common/library/CPKLibraryManager.h"
#include "marlow_juce/common/CMBXApplicationFolders.h"
#include "marlow_juce/common/CMBXResource.h"

#include <filesystem>

CPKPathListImporter::CPKPathListImporter (const juce::StringArray& p, CPKLibData* l) : paths (p), library (l) {}

void CPKPathListImporter::collectPaths (const juce::StringArray& paths, juce::Array<juce::File>& list, const std::function<bool()>& shouldExit)
{
    namespace fs = std::filesystem;
    for (const auto& path : paths)
    {
        const fs::path p (path.toStdString());
        std::error_code ec;
        if (fs::is_directory (p, ec))
        {
            // Links are listed but never entered or taken: the walk sees each folder once.
            fs::recursive_directory_iterator it (p, fs::directory_options::skip_permission_denied, ec), end;
            for (; ! ec && it != end; it.increment (ec))
            {
                if (shouldExit && shouldExit())
                    return;
                if (! it->is_symlink (ec) && it->is_regular_file (ec))
                {
                    const juce::File f (juce::String (it->path().string()));
                    if (isImportableFile (f, {}))
                        list.add (f);
                }
            }
        }
        else if (isImportableFile (juce::File (path), {}))
            list.add (juce::File (path));
    }
}

void CPKPathListImporter::collectFiles (juce::Array<juce::File>& list, const std::function<bool()>& shouldExit)
{
    collectPaths (paths, list, shouldExit);
}

CPKLibData* CPKPathListImporter::getTargetLibrary()
{
    // Every creator passes a library; without one the items go to the master library of songs.
    if (library != nullptr)
        return library;
    auto* manager = CPKLibraryManager::instance();
    return manager != nullptr ? manager->findMasterLibrary ("Music", nullptr) : nullptr;
}

juce::String CPKPathListImporter::getTitle()
{
    auto* resources = CMBXResource::instance();
    return resources != nullptr ? resources->getString ("ImportData_Title") : juce::String();
}
