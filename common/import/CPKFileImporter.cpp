/*
 * Runs an import from the collected file list to the final notification, and words the notice
 * about files that were refused. runJob passes the files one by one to the library manager and
 * records either the last imported entry or the reason for a refusal. requestSelection and
 * describeNotTaken use those results, so they belong after the job has ended.
 */
#include "common/import/CPKFileImporter.h"

#include "common/app/CPKTextHelpers.h"
#include "common/library/CPKLibData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/library/CPKItemData.h"
#include "common/library/CPKListData.h"
#include "marlow_juce/common/CMBXApplicationFolders.h"
#include "marlow_juce/common/CMBXResource.h"

#include <algorithm>

namespace
{
// Meant for a file the library has already refused: that is why a file recognised as music counts
// as unreadable here. Existence is tested first, before the file's kind is looked into; an empty
// kind means that it was not recognised.
CPKFileImporter::NotTakenReason whyNotImported (const juce::File& file)
{
    using Reason = CPKFileImporter::NotTakenReason;
    if (! file.existsAsFile())
        return Reason::missing;
    const auto kind = detectFileKind (file);
    if (kind == fileKindMusic)
        return Reason::unreadable;
    return kind.isEmpty() ? Reason::kind : Reason::program;
}

const char* reasonKey (CPKFileImporter::NotTakenReason reason)
{
    switch (reason)
    {
        case CPKFileImporter::NotTakenReason::missing: return "ImportData_NotTaken_Missing";
        case CPKFileImporter::NotTakenReason::unreadable: return "ImportData_NotTaken_Unreadable";
        case CPKFileImporter::NotTakenReason::program: return "ImportData_NotTaken_Program";
        // Leaves the switch for the return below, which also covers a value outside the
        // enumeration.
        case CPKFileImporter::NotTakenReason::kind: break;
    }
    return "ImportData_NotTaken_Kind";
}
} // namespace

CPKFileImporter::CPKFileImporter() = default;
CPKFileImporter::~CPKFileImporter() = default;

void CPKFileImporter::runJob (const Progress& progress)
{
    auto exitRequested = [&] { return progress.shouldExit && progress.shouldExit(); };
    collectFiles (files, exitRequested);
    juce::Thread::sleep (progress.pauseMs);
    auto* manager = CPKLibraryManager::instance();
    const int count = files.size();
    // Without a manager the loop is skipped, and the files count neither as imported nor as not
    // taken.
    for (index = 0; index < count && manager != nullptr; ++index)
    {
        if (exitRequested())
            break;
        const auto& file = files.getReference (index);
        auto* item = manager->importFile (file.getFullPathName(), target, false);
        // Refused files advance the bar as well: after the first of four files it stands at 0.25.
        if (progress.setProgress)
            progress.setProgress (static_cast<double> (index + 1) / count);
        if (item != nullptr)
        {
            ++importedCount;
            if (auto* xml = item->getXml(); xml != nullptr && progress.setStatus)
                progress.setStatus (xml->getStringAttribute ("Name"));
            // In a list the imported item is represented by an entry with its own id, found
            // through the original id. For a target that is not a list, lastImportedId stays null
            // and requestSelection does nothing.
            if (auto* list = dynamic_cast<CPKListData*> (target))
                if (auto* entry = list->findItemByOriginalId (item->getEffectiveOriginalId()))
                    lastImportedId = entry->id;
        }
        else
        {
            // A guitar-program file the library refused gets the warning whatever the case of its
            // extension ("X.PKQ" is as much a program file as "x.pkq").
            if (file.getFileExtension().equalsIgnoreCase (".pkq") && progress.showIncompatibleProgramAlert)
                progress.showIncompatibleProgramAlert();
            notTaken.push_back ({ file, whyNotImported (file) });
        }
    }
    // After a full run of 4 files index is 4 and the quotient 1.25, so the full bar stays visible
    // for the pause. A cancel before the third file leaves index at 2, gives 0.75 and skips the
    // wait.
    if (count > 0 && static_cast<double> (index + 1) / count >= 1.0)
        juce::Thread::sleep (progress.pauseMs);
    // Reached after a cancel too, because the files imported before it have already changed the
    // library.
    if (manager != nullptr)
        manager->notifyLibraryContentsChanged (target);
}

void CPKFileImporter::requestSelection()
{
    if (! lastImportedId.isNull())
        if (auto* manager = CPKLibraryManager::instance())
            manager->requestItemSelection (lastImportedId);
}

CPKFileImporter::Notice CPKFileImporter::describeNotTaken (const std::vector<NotTaken>& files, const CMBXResource* strings)
{
    // The empty message is what tells runImport to show no notice.
    if (files.empty())
        return {};
    auto text = [strings] (const char* key) { return textOrKey (strings, key); };
    Notice notice;
    notice.title = text ("AlertDialogWindow_FilesNotImported_Title");
    juce::StringArray lines { text ("AlertDialogWindow_FilesNotImported_Message") };
    // With 15 files, 12 get a line of their own and the closing line reports the other 3.
    const size_t named = std::min (files.size(), static_cast<size_t> (maxNamed));
    for (size_t i = 0; i < named; ++i)
        lines.add (files[i].file.getFileName() + ": " + text (reasonKey (files[i].reason)));
    if (files.size() > named)
        lines.add (fillPlaceholders (text ("AlertDialogWindow_FilesNotImported_More"), { juce::String (files.size() - named) }));
    notice.message = lines.joinIntoString ("\n");
    return notice;
}
