#pragma once

#include "common/import/CPKFileImporter.h"

// Imports a list of files and folders that the user dropped or chose: every importable file of a
// folder at every depth (hidden ones too), and every importable file named directly. The folder
// walk does not follow symbolic links, so a link that leads back up the tree cannot loop it.
class CPKPathListImporter : public CPKFileImporter
{
public:
    CPKPathListImporter (const juce::StringArray& paths, CPKLibData* library);

    // The importable files of the paths, in walk order; with `notTaken`, the files it passes over
    // (of a kind the library does not take, or named and not there) go into it with why.
    static void collectPaths (const juce::StringArray& paths, juce::Array<juce::File>& list, const std::function<bool()>& shouldExit = {},
                              std::vector<NotTaken>* notTaken = nullptr);

protected:
    void collectFiles (juce::Array<juce::File>& list, const std::function<bool()>& shouldExit) override;
    CPKLibData* getTargetLibrary() override;
    juce::String getTitle() override;

private:
    juce::StringArray paths;
    CPKLibData* library;
};
