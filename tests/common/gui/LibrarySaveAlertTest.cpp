/*
 * Checks the wording describeLibrarySaveFailure makes of a failed save. Each row gives a language
 * and a failure; the loop builds that language's string table, fills in the failure and compares
 * the title in full but the message only by fragments. The paths are mere words in the text, so
 * nothing is read from or written to them.
 */
#include "common/gui/CPKLibrarySaveAlert.h"
#include "marlow_juce/common/CMBXResource.h"

#include <gtest/gtest.h>

#include <cerrno>

// What the user reads when the library could not be written: the file and the system's reason in
// the alert's own language, and, at quitting, where the changes went or that they are lost.
TEST (CPKLibrarySaveAlert, NamesTheFileAndTheReasonInTheAlertsLanguage)
{
    const juce::File file ("/home/u/.config/ALDOR/Plektra/Libraries.xml");
    const juce::File copy ("/home/u/.config/ALDOR/Plektra/.Libraries.xml");
    struct Case
    {
        const char* name;
        int language;
        // An errno value that picks the translated reason; 0 means the system gave none, and the
        // program's general wording is used.
        int errorNumber;
        bool atQuit;
        // Matters at the quit: with a file the message names where the changes are kept, and with
        // an empty one it says they are lost.
        juce::File keptIn;
        const char* title;
        std::vector<const char*> said;
        const char* notSaid;
    };
    const Case cases[] = {
        { "English, no access", 1033, EACCES, false, {}, "The library could not be saved.",
          { "could not write the library to /home/u/.config/ALDOR/Plektra/Libraries.xml (access is denied)", "make the file and its folder writable" },
          "Permission denied" },
        { "German, full disk", 1031, ENOSPC, false, {}, "Die Bibliothek konnte nicht gespeichert werden.",
          { "/home/u/.config/ALDOR/Plektra/Libraries.xml schreiben (der Datenträger ist voll)" }, "No space left" },
        { "German, the program's own reason", 1031, 0, false, {}, "Die Bibliothek konnte nicht gespeichert werden.",
          { "(die Datei konnte nicht geschrieben werden)" }, "could not be written" },
        { "English, at the quit, kept in the copy", 1033, EROFS, true, copy, "The library could not be saved.",
          { "still cannot write the library to /home/u/.config/ALDOR/Plektra/Libraries.xml (the disk is read-only)",
            "kept in /home/u/.config/ALDOR/Plektra/.Libraries.xml" },
          "lost" },
        { "Spanish, at the quit, lost", 3082, EPERM, true, {}, "No se ha podido guardar la biblioteca.",
          { "/home/u/.config/ALDOR/Plektra/Libraries.xml (operación no permitida)", "se pierden" }, "***" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A table of its own for each row, handed in by pointer, so the result does not depend on
        // the language the test runs under.
        const CMBXResource strings (CMBXResource::embeddedFinder (c.language), true);
        CPKLibraryManager::SaveFailure failure;
        failure.file = file;
        failure.errorNumber = c.errorNumber;
        // Holds the English phrases that the first three rows forbid. A message that pasted this
        // detail in, in place of the translated reason, would fail there.
        failure.detail = "Permission denied / No space left / could not be written";
        failure.atQuit = c.atQuit;
        failure.keptIn = c.keptIn;
        const auto notice = describeLibrarySaveFailure (failure, &strings);
        EXPECT_EQ (notice.title, juce::String::fromUTF8 (c.title));
        // fromUTF8 is needed for words such as "Datenträger" and "operación": a juce::String made
        // straight from a char pointer expects plain ASCII.
        for (const char* words : c.said)
            EXPECT_TRUE (notice.message.contains (juce::String::fromUTF8 (words))) << notice.message << "\nlacks: " << words;
        EXPECT_FALSE (notice.message.contains (c.notSaid)) << notice.message;
    }
}
