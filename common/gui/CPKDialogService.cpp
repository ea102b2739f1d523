#include "common/gui/CPKDialogService.h"

#include "marlow_juce/common/CMBXResource.h"
#include "platform/Processes.h"

namespace
{
CPKDialogService*& installed()
{
    static CPKDialogService* s = nullptr;
    return s;
}

// The first line a program prints, or empty when it cannot be run.
juce::String firstLineOf (const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    if (! process.start (arguments, juce::ChildProcess::wantStdOut))
        return {};
    const auto out = process.readAllProcessOutput();
    process.waitForProcessToFinish (5000);
    return out.upToFirstOccurrenceOf ("\n", false, false).trim();
}

// xdg-open ends with a failure when no application takes what it was given (3 when it found no
// way to open it, 4 when the one it found failed); it is reported on the message thread. An
// opener that a signal ended was stopped by someone, which is no news to them.
plektra::platform::processes::EndHandler whenOpenerFails (std::function<void()> report)
{
    if (! report)
        return {};
    return [report = std::move (report)] (std::optional<int> exitCode, std::optional<int>) {
        if (exitCode.has_value() && *exitCode != 0)
            juce::MessageManager::callAsync (report);
    };
}
} // namespace

CPKDialogService& CPKDialogService::get()
{
    static CPKDialogService desktop;
    return installed() != nullptr ? *installed() : desktop;
}

void CPKDialogService::install (CPKDialogService* service) { installed() = service; }

void CPKDialogService::showMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                                    const juce::String& buttonText)
{
    juce::AlertWindow::showMessageBox (icon, title, message, buttonText);
}

bool CPKDialogService::askOkCancel (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                                    const juce::String& okText, const juce::String& cancelText)
{
    return juce::AlertWindow::showOkCancelBox (icon, title, message, okText, cancelText, nullptr, nullptr);
}

juce::File CPKDialogService::chooseFileToOpen (const juce::File& startFolder, const juce::String& patterns, const juce::String& title)
{
    juce::FileChooser chooser (title, startFolder, patterns, true);
    return chooser.browseForFileToOpen() ? chooser.getResult() : juce::File();
}

juce::File CPKDialogService::chooseFileToSave (const juce::File& startFolder, const juce::String& patterns, const juce::String& title)
{
    juce::FileChooser chooser (title, startFolder, patterns, true);
    return chooser.browseForFileToSave (false) ? chooser.getResult() : juce::File();
}

juce::File CPKDialogService::chooseFile (const FileRequest& request)
{
    if (request.instruction.isEmpty() && request.description.isEmpty())
        return request.save ? chooseFileToSave (request.startFolder, request.patterns, request.title)
                            : chooseFileToOpen (request.startFolder, request.patterns, request.title);
    const int flags = (request.save ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode)
                      | juce::FileBrowserComponent::canSelectFiles;
    juce::WildcardFileFilter filter (request.patterns, "*", request.description);
    juce::FileBrowserComponent browser (flags, request.startFolder, &filter, nullptr);
    // Declared before the box, so that it outlives every part of the box that draws with it.
    juce::LookAndFeel_V4 libraryLook;
    // The library's look draws the title and the instruction in white: on the white box they would
    // not be seen at all.
    libraryLook.setColour (juce::FileChooserDialogBox::titleTextColourId, juce::Colours::black);
    // The question before a file is replaced is chooseFileToReplace's, about the name it writes.
    juce::FileChooserDialogBox box (request.title, request.instruction, browser, false, juce::Colours::white);
    box.setLookAndFeel (&libraryLook);
    const bool chosen = box.show();
    box.setLookAndFeel (nullptr);
    return chosen ? browser.getSelectedFile (0) : juce::File();
}

juce::File CPKDialogService::chooseFileToReplace (const juce::File& startFolder, const juce::String& patterns,
                                                 const juce::String& extension, const juce::String& title)
{
    return chooseFileToReplace (FileRequest { startFolder, patterns, title, {}, {}, true }, extension);
}

juce::File CPKDialogService::chooseFileToReplace (FileRequest request, const juce::String& extension)
{
    request.save = true;
    const auto chosen = chooseFile (request);
    if (chosen == juce::File())
        return {};
    const auto file = extension.isNotEmpty() ? chosen.withFileExtension (extension) : chosen;
    return mayReplace (file) ? file : juce::File();
}

bool CPKDialogService::mayReplace (const juce::File& file)
{
    // Only a file is replaced: a folder of that name is no file to ask about, and the write then fails.
    if (! file.existsAsFile())
        return true;
    auto* resource = CMBXResource::instance();
    auto text = [resource] (const char* key, const char* english) {
        const auto t = resource != nullptr ? resource->getString (key) : juce::String();
        return t.isNotEmpty() ? t : juce::String (english);
    };
    const auto message = text ("AlertDialogWindow_ReplaceExistingFile_Message", "*** already exists.##Do you want to replace it?")
                             .replace ("***", file.getFileName())
                             .replace ("##", "\n");
    return askOkCancel (juce::MessageBoxIconType::WarningIcon, text ("AlertDialogWindow_ReplaceExistingFile_Title", "Confirm Save As"),
                        message, text ("Common_Action_Yes", "Yes"), text ("Common_Action_No", "No"));
}

bool CPKDialogService::openUrl (const juce::String& url, std::function<void()> onNoBrowser)
{
    return plektra::platform::processes::openUrl (url, whenOpenerFails (std::move (onNoBrowser)));
}

bool CPKDialogService::openFolder (const juce::File& folder, std::function<void()> onNoFileManager)
{
    return plektra::platform::processes::openFolder (folder, whenOpenerFails (std::move (onNoFileManager)));
}

std::function<void()> CPKDialogService::cannotOpenTeller (const char* titleKey, const char* messageKey, const juce::String& what)
{
    auto* resource = CMBXResource::instance();
    auto text = [resource] (const char* key) { return resource != nullptr ? resource->getString (key) : juce::String(); };
    const auto title = text (titleKey);
    const auto message = text (messageKey).replace ("***", what).replace ("##", "\n");
    const auto ok = text ("Common_Action_OK");
    return [title, message, ok] { get().showMessage (juce::MessageBoxIconType::WarningIcon, title, message, ok); };
}

CPKDialogService::OpenResult CPKDialogService::openDocument (const juce::File& file, const juce::String& mimeType,
                                                             std::function<void()> onNoApplication)
{
    // The desktop has no application for the type when xdg-mime names none.
    if (firstLineOf ({ "xdg-mime", "query", "default", mimeType }).isEmpty())
        return OpenResult::noApplication;
    if (! file.existsAsFile())
        return OpenResult::failed;
    // A full path begins with "/", so xdg-open never reads it as an option.
    const auto started = plektra::platform::processes::start ("xdg-open", { file.getFullPathName().toStdString() },
                                                              plektra::platform::processes::Wait::no, {},
                                                              whenOpenerFails (std::move (onNoApplication)));
    return started.started ? OpenResult::opened : OpenResult::failed;
}
