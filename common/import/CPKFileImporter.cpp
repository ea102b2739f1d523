#include "common/import/CPKFileImporter.h"

#include "common/library/CPKLibData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/library/CPKItemData.h"
#include "common/library/CPKListData.h"

CPKFileImporter::CPKFileImporter() = default;
CPKFileImporter::~CPKFileImporter() = default;

void CPKFileImporter::runJob (const Progress& progress)
{
    auto exitRequested = [&] { return progress.shouldExit && progress.shouldExit(); };
    collectFiles (files, exitRequested);
    juce::Thread::sleep (progress.pauseMs);
    auto* manager = CPKLibraryManager::instance();
    const int count = files.size();
    for (index = 0; index < count && manager != nullptr; ++index)
    {
        if (exitRequested())
            break;
        const auto& file = files.getReference (index);
        auto* item = manager->importFile (file.getFullPathName(), target, false);
        if (progress.setProgress)
            progress.setProgress (static_cast<double> (index + 1) / count);
        if (item != nullptr)
        {
            ++importedCount;
            if (auto* xml = item->getXml(); xml != nullptr && progress.setStatus)
                progress.setStatus (xml->getStringAttribute ("Name"));
            if (auto* list = dynamic_cast<CPKListData*> (target))
                if (auto* entry = list->findItemByOriginalId (item->getEffectiveOriginalId()))
                    lastImportedId = entry->id;
        }
        // A guitar-program file the library refused gets the warning whatever the case of its
        // extension ("X.PKQ" is as much a program file as "x.pkq").
        else if (file.getFileExtension().equalsIgnoreCase (".pkq") && progress.showIncompatibleProgramAlert)
            progress.showIncompatibleProgramAlert();
    }
    if (count > 0 && static_cast<double> (index + 1) / count >= 1.0)
        juce::Thread::sleep (progress.pauseMs);
    if (manager != nullptr)
        manager->notifyLibraryContentsChanged (target);
}

void CPKFileImporter::requestSelection()
{
    if (! lastImportedId.isNull())
        if (auto* manager = CPKLibraryManager::instance())
            manager->requestItemSelection (lastImportedId);
}
