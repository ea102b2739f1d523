#pragma once

#include "common/widgets/CPKFontManager.h"
#include "marlow_juce/common/CMBXResource.h"

#include <cstdlib>
#include <optional>
#include <string>

// Runs the program's texts and faces in another interface language (the LANGUAGE variable, as the
// program reads it at start) while it lives, and brings the one before back when it ends.
class ScopedInterfaceLanguage
{
public:
    explicit ScopedInterfaceLanguage (const char* language)
    {
        if (const char* before = std::getenv ("LANGUAGE"))
            previous = before;
        use (language);
    }
    ~ScopedInterfaceLanguage() { use (previous ? previous->c_str() : nullptr); }
    ScopedInterfaceLanguage (const ScopedInterfaceLanguage&) = delete;
    ScopedInterfaceLanguage& operator= (const ScopedInterfaceLanguage&) = delete;

private:
    static void use (const char* language)
    {
        CPKFontManager::releaseInstance();
        CMBXResource::releaseInstance();
        if (language != nullptr)
            setenv ("LANGUAGE", language, 1);
        else
            unsetenv ("LANGUAGE");
        CMBXResource::getInstance();
        CPKFontManager::getInstance();
    }

    std::optional<std::string> previous;
};
