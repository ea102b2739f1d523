#pragma once

#include "marlow_juce/common/CMBXSingleton.h"

// The program's fonts, chosen by the interface language (the text key Common_Language).
class CPKFontManager : public CMBXSingleton<CPKFontManager>
{
public:
    CPKFontManager();
    int getLanguageIndex() const noexcept { return languageIndex; }

private:
    int languageIndex = 0;
};
