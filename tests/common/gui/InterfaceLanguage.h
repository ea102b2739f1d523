#pragma once

#include "common/widgets/CPKFontManager.h"
#include "marlow_juce/common/CMBXResource.h"

#include <cstdlib>
#include <string>

// A test's interface language: the resource store and the font manager are made again as start-up
// makes them under LANGUAGE. The destructor puts the variable back and remakes what was there.
class ScopedInterfaceLanguage
{
public:
    ScopedInterfaceLanguage()
    {
        const char* value = std::getenv ("LANGUAGE");
        hadValue = value != nullptr;
        if (hadValue)
            before = value;
        hadFonts = CPKFontManager::instance() != nullptr;
    }
    // In `language` from the start, for the scope's life.
    explicit ScopedInterfaceLanguage (const char* language) : ScopedInterfaceLanguage() { use (language); }
    ~ScopedInterfaceLanguage() { remake (hadValue ? before.c_str() : nullptr, hadFonts); }
    ScopedInterfaceLanguage (const ScopedInterfaceLanguage&) = delete;
    ScopedInterfaceLanguage& operator= (const ScopedInterfaceLanguage&) = delete;

    void use (const char* language) { remake (language, true); }

private:
    static void remake (const char* language, bool fonts)
    {
        CPKFontManager::releaseInstance();
        CMBXResource::releaseInstance();
        if (language != nullptr)
            setenv ("LANGUAGE", language, 1);
        else
            unsetenv ("LANGUAGE");
        CMBXResource::getInstance();
        if (fonts)
            CPKFontManager::getInstance();
    }

    bool hadValue = false, hadFonts = false;
    std::string before;
};
