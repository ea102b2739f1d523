#include "tools/plektra/MessageFrame.h"

#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKXEventReader.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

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
    int languageIndex = CPKFontManager::other;
};
Message message;

// The box's texts in a face that holds their letters, from the font files as the main program
// takes it: by family name the toolkit finds no Japanese face and draws a box for every character.
class MessageLook : public juce::LookAndFeel_V4
{
public:
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override
    {
        if (auto face = CPKFontManager::faceForLanguage (message.languageIndex, font.isBold()))
            return face;
        return juce::LookAndFeel_V4::getTypefaceForFont (font);
    }
};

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
        look = std::make_unique<MessageLook>();
        juce::LookAndFeel::setDefaultLookAndFeel (look.get());
        juce::NativeMessageBox::showMessageBox (message.icon == Icon::error ? juce::MessageBoxIconType::WarningIcon
                                                                            : juce::MessageBoxIconType::InfoIcon,
                                                message.caption, message.text);
        quit();
    }
    void shutdown() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        look.reset();
    }

private:
    // X events read along with the toolkit's own replies are handled at once (CPKXEventReader.h).
    CPKXEventReader xEvents;
    std::unique_ptr<MessageLook> look;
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
    // The texts are in the language of the locale's first two letters; so is the face.
    message = { juce::String::fromUTF8 (caption.c_str()), juce::String::fromUTF8 (text.c_str()), icon,
                CPKFontManager::languageIndexFor (juce::String (userLocale().substr (0, 2))) };
    juce::JUCEApplicationBase::createInstance = &createMessageApp;
    const char* argv[] = { "tell", nullptr };
    juce::JUCEApplicationBase::main (1, argv);
    juce::JUCEApplicationBase::createInstance = nullptr;
}
} // namespace plektra::tools::applauncher
