#include "tools/plektra/MessageFrame.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>

namespace plektra::tools::applauncher
{
std::string userLocale()
{
    for (const char* v : { "LC_ALL", "LC_MESSAGES", "LANG" })
        if (const char* s = std::getenv (v); s != nullptr && *s != '\0')
            return s;
    return {};
}

void tell (const std::string& caption, const std::string& text, Icon icon)
{
    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == '\0')
    {
        std::fprintf (stderr, "%s\n", text.c_str());
        return;
    }
    juce::ScopedJuceInitialiser_GUI gui;
    juce::NativeMessageBox::showMessageBox (icon == Icon::error ? juce::MessageBoxIconType::WarningIcon : juce::MessageBoxIconType::InfoIcon,
                                            juce::String::fromUTF8 (caption.c_str()), juce::String::fromUTF8 (text.c_str()));
}
} // namespace plektra::tools::applauncher
