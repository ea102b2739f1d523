#pragma once

#include "tools/AldorSetup/SetupConfig.h"

#include <juce_core/juce_core.h>

// The setup's texts in its five languages. Window texts follow the window's form: Single comes in
// English and Japanese only, so the other languages get its English texts there.
namespace plektra::tools::aldorsetup
{
enum class Text
{
    installButton,     // Standard button 1
    cancelButton,      // Standard button 2
    standardPrompt,    // Standard 103
    completed,         // 105
    someNotInstalled,  // 106
    browse,            // 110
    nextButton,        // Single button 1
    singleCancel,      // Single button 2
    singlePrompt,      // Single 103
    discreteClose,     // DISCRETE button 2
    discretePrompt,    // DISCRETE 103
    installAllCheck,   // 98
    installAllButton,  // 97
    rowInstall,        // a DISCRETE row of a waited-for item
    rowExecute,        // a DISCRETE row of another item
    rowFinished,       // a DISCRETE row that is done
    closeButton,       // button 1 on the finish screen
    fileNotFound,      // %s: the installer
    versionInstalled,  // %s: package name, %s: product label
    continueInstall,
    someFilesMissing,
    adminRequired,
    targetNotFound,
    noPackage,
    rebootInformation,
    saveRegFailed,
    tooManyItems,      // %d: the packages the setup holds
    installerFailed,   // %s: package name, %d: exit status
    installerCancelled // %s: package name
};

// The text in `language`; `type` chooses the template for the window's own texts.
juce::String text (Text id, std::uint16_t language, SetupType type = SetupType::standard);
} // namespace plektra::tools::aldorsetup
