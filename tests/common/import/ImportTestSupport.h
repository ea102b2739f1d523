#pragma once

#include "common/app/CPKPreferences.h"
#include "common/audio/AudioFileTagReader.h"
#include "common/engine/CPKEffectManager.h"
#include "common/library/CPKLibData.h"
#include "common/library/CPKLibraryManager.h"
#include "marlow_juce/common/CMBXResource.h"
#include "marlow_juce/common/CPKGuidManager.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// The program's singletons as start-up makes them, over the test process's private home: resources,
// preferences (never written unless a test saves), IDs, the library and, when asked, the engine.
namespace importtest
{
struct Program
{
    explicit Program (bool withEngine = false)
    {
        CMBXResource::getInstance();
        CPKGuidManager::getInstance();
        prefs = CPKPreferences::getInstance();
        prefs->setSavingEnabled (false);
        prefs->load();
        if (withEngine)
            engine = CPKEffectManager::getInstance();
        library = CPKLibraryManager::getInstance();
        library->initialise();
        library->setTagReader (readMusicFileTags);
    }
    ~Program()
    {
        CPKLibraryManager::releaseInstance();
        if (engine != nullptr)
            CPKEffectManager::releaseInstance();
        CPKPreferences::releaseInstance();
        CPKGuidManager::releaseInstance();
        CMBXResource::releaseInstance();
    }
    Program (const Program&) = delete;
    Program& operator= (const Program&) = delete;

    CPKPreferences* prefs = nullptr;
    CPKEffectManager* engine = nullptr;
    CPKLibraryManager* library = nullptr;
};

inline juce::File dirFile (const std::string& stem) { return juce::File (juce::String (plektra::test::freshDir (stem).string())); }

// xmllint's answer to an XPath over a file (trimmed); the test fails when xmllint fails.
inline std::string xpath (const juce::File& file, const std::string& expression)
{
    std::string out;
    const int rc = plektra::test::runProgram ({ "xmllint", "--xpath", expression, file.getFullPathName().toStdString() }, &out);
    EXPECT_EQ (rc, 0) << expression;
    while (! out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}
} // namespace importtest
