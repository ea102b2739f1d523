#include "common/import/CPKPathListImporter.h"

#include "common/library/CPKLibraryManager.h"
#include "marlow_juce/common/CMBXApplicationFolders.h"
#include "marlow_juce/common/CMBXResource.h"

#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <vector>

CPKPathListImporter::CPKPathListImporter (const juce::StringArray& p, CPKLibData* l) : paths (p), library (l) {}

void CPKPathListImporter::collectPaths (const juce::StringArray& paths, juce::Array<juce::File>& list, const std::function<bool()>& shouldExit,
                                        std::vector<NotTaken>* notTaken)
{
    namespace fs = std::filesystem;
    auto passOver = [notTaken] (const juce::File& file, NotTakenReason reason) {
        if (notTaken != nullptr)
            notTaken->push_back ({ file, reason });
    };
    for (const auto& path : paths)
    {
        const fs::path p (path.toStdString());
        std::error_code ec;
        if (fs::is_directory (p, ec))
        {
            // Linked folders are never entered, so the walk sees each folder once and cannot loop. A
            // link to a file cannot loop and is taken, once for the file it names: a second link to
            // it, or a link to a file the walk lists itself, would import the same song twice.
            struct Found
            {
                fs::path path;
                bool link;
                std::pair<uintmax_t, uintmax_t> file; // device and inode
            };
            std::vector<Found> found;
            fs::recursive_directory_iterator it (p, fs::directory_options::skip_permission_denied, ec), end;
            for (; ! ec && it != end; it.increment (ec))
            {
                if (shouldExit && shouldExit())
                    return;
                std::error_code entryError;
                const bool link = it->is_symlink (entryError);
                if (! it->is_regular_file (entryError))
                    continue;
                if (const juce::File file (juce::String (it->path().string())); ! isImportableFile (file, {}))
                {
                    passOver (file, NotTakenReason::kind);
                    continue;
                }
                struct stat st {};
                if (::stat (it->path().c_str(), &st) != 0)
                    continue;
                found.push_back ({ it->path(), link, { uintmax_t (st.st_dev), uintmax_t (st.st_ino) } });
            }
            std::set<std::pair<uintmax_t, uintmax_t>> listed;
            for (const auto& f : found)
                if (! f.link)
                    listed.insert (f.file);
            for (const auto& f : found)
                if (! f.link || listed.insert (f.file).second)
                    list.add (juce::File (juce::String (f.path.string())));
        }
        else if (isImportableFile (juce::File (path), {}))
            list.add (juce::File (path));
        else
            passOver (juce::File (path), fs::exists (p, ec) ? NotTakenReason::kind : NotTakenReason::missing);
    }
}

void CPKPathListImporter::collectFiles (juce::Array<juce::File>& list, const std::function<bool()>& shouldExit)
{
    collectPaths (paths, list, shouldExit, &notTaken);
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
