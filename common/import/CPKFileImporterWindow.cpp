#include "common/import/CPKFileImporter.h"

#include "common/import/CPKImportAlerts.h"
#include "marlow_juce/common/CMBXResource.h"
#include "marlow_juce/common/gui/CMBXProgressWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
juce::String localised (const char* key)
{
    auto* resources = CMBXResource::instance();
    return resources != nullptr ? resources->getString (key) : juce::String();
}

// The modal progress window of an import. Cancel waits for the thread without a time limit (-1):
// the thread ends after the file it is importing, and killing it inside the library manager would
// leave the tree half changed and its locks held.
class ImportWindow : public CMBXProgressWindow
{
public:
    explicit ImportWindow (CPKFileImporter& importer)
        : CMBXProgressWindow (localised ("ImportData_Title"), true, true, -1, localised ("Common_Action_Cancel")), job (importer)
    {
    }

    void run() override
    {
        CPKFileImporter::Progress p;
        p.shouldExit = [this] { return threadShouldExit(); };
        p.setProgress = [this] (double v) { setProgress (v); };
        p.setStatus = [this] (const juce::String& s) { setStatusMessage (s); };
        p.showIncompatibleProgramAlert = [] {
            juce::MessageManager::getInstance()->callFunctionOnMessageThread ([] (void*) -> void* {
                CPKImportAlerts::get().showIncompatibleProgram();
                return nullptr;
            }, nullptr);
        };
        job.runJob (p);
    }

private:
    CPKFileImporter& job;
};
} // namespace

bool CPKFileImporter::runImport()
{
    prepareTarget();
    ImportWindow window (*this);
    window.setStatusMessage ({});
    const bool ended = window.runThread (juce::Thread::Priority::normal);
    requestSelection();
    // Every file the import passed over is named, in one notice for however many there were.
    if (const auto notice = describeNotTaken (notTaken); notice.message.isNotEmpty())
        CPKImportAlerts::get().showFilesNotTaken (notice.title, notice.message);
    return ended;
}
