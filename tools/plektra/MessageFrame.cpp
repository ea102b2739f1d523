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

namespace
{
struct Message
{
    juce::String caption, text;
    Icon icon = Icon::information;
};
Message message;

// The box runs inside the library's application: only an application gets the library's X error
// handlers, and without them a display with no window manager (which lacks the atoms a window's
// hints name) ends the process with an X error before the box shows.
class MessageApp : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return message.caption; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise (const juce::String&) override
    {
        juce::NativeMessageBox::showMessageBox (message.icon == Icon::error ? juce::MessageBoxIconType::WarningIcon
                                                                            : juce::MessageBoxIconType::InfoIcon,
                                                message.caption, message.text);
        quit();
    }
    void shutdown() override {}
};

juce::JUCEApplicationBase* createMessageApp()
{
    return new MessageApp();
}
} // namespace

void tell (const std::string& caption, const std::string& text, Icon icon)
{
    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == '\0')
    {
        std::fprintf (stderr, "%s\n", text.c_str());
        return;
    }
    message = { juce::String::fromUTF8 (caption.c_str()), juce::String::fromUTF8 (text.c_str()), icon };
    juce::JUCEApplicationBase::createInstance = &createMessageApp;
    const char* argv[] = { "tell", nullptr };
    juce::JUCEApplicationBase::main (1, argv);
    juce::JUCEApplicationBase::createInstance = nullptr;
}
} // namespace plektra::tools::applauncher
