#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The program's modal questions, file choosers and outside openers behind one service, so that the
// commands can be driven without a person at the screen: tests install their own answers.
class CPKDialogService
{
public:
    virtual ~CPKDialogService() = default;

    virtual void showMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                              const juce::String& buttonText);
    // True for the first button.
    virtual bool askOkCancel (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                              const juce::String& okText, const juce::String& cancelText);
    // A missing file (juce::File()) when the user cancelled. `patterns` is the filter text ("*.a;*.b");
    // `title` says what the file is for, in the chooser's title bar and at the top of its window.
    virtual juce::File chooseFileToOpen (const juce::File& startFolder, const juce::String& patterns, const juce::String& title = {});
    virtual juce::File chooseFileToSave (const juce::File& startFolder, const juce::String& patterns, const juce::String& title = {});
    // A chooser that says more about what it asks for: an instruction above the files and the
    // name of the kind of file it offers. Drawn with the library's own look on white, whatever
    // the window that asks is skinned with. A request without either text is one of the two above.
    struct FileRequest
    {
        juce::File startFolder;
        juce::String patterns, title, instruction, description;
        bool save = false;
    };
    virtual juce::File chooseFile (const FileRequest& request);
    // A save that writes the chosen name with `extension` (it takes the place of a typed one, or is
    // added): when that file is there already, the user is asked before it is replaced, as the
    // platform's own save dialog asks. A missing file when the user cancelled the dialog or the question.
    juce::File chooseFileToReplace (const juce::File& startFolder, const juce::String& patterns, const juce::String& extension,
                                    const juce::String& title = {});
    juce::File chooseFileToReplace (FileRequest request, const juce::String& extension);
    // True when `file` may be written: it does not exist, or the user said it may be replaced.
    bool mayReplace (const juce::File& file);
    // Opens a web page in the user's browser; false when nothing was started. The desktop's opener
    // may start and still find no browser: `onNoBrowser`, when given, then runs on the message thread.
    virtual bool openUrl (const juce::String& url, std::function<void()> onNoBrowser = {});
    // Opens a document with the desktop's application for its type. An application that the
    // desktop names but cannot start is found only later: `onNoApplication` then runs on the
    // message thread, as for the answer noApplication.
    enum class OpenResult { opened, noApplication, failed };
    // Opens a folder in the user's file manager; false when nothing was started. The desktop's
    // opener may start and still find no file manager: `onNoFileManager`, when given, then runs on
    // the message thread.
    virtual bool openFolder (const juce::File& folder, std::function<void()> onNoFileManager = {});
    // Tells of an opener that found nothing to open with: a warning titled by the text of
    // `titleKey`, its message the text of `messageKey` with `what` (an address, a path) for "***".
    // The answer is a function, to be run now or by an opener that fails later.
    static std::function<void()> cannotOpenTeller (const char* titleKey, const char* messageKey, const juce::String& what);
    virtual OpenResult openDocument (const juce::File& file, const juce::String& mimeType,
                                     std::function<void()> onNoApplication = {});

    // The service in use: the installed one, else the desktop's.
    static CPKDialogService& get();
    // Tests install their own; null puts the desktop's back. The caller keeps ownership.
    static void install (CPKDialogService* service);
};
