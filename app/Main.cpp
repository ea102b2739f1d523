#include "app/CPKApp.h"
#include "app/CPKCommandLineHandOver.h"
#include "marlow_juce/common/CMBXApplicationFolders.h"
#include "marlow_juce/common/CMBXResource.h"
#include "common/widgets/CPKFontManager.h"
#include "platform/Folders.h"
#include "platform/SingleInstance.h"
#include "platform/Termination.h"

#include <pmmintrin.h>
#include <xmmintrin.h>

#include <cstdio>
#include <cstring>

static juce::JUCEApplicationBase* createPlektraApp() { return new CPKApp(); }

namespace
{
// The folders are the ones this start would use (PLEKTRA_HOME, the XDG folders and TMPDIR as they
// are set now), asked of the functions that make them, so the text follows wherever they move.
// Nothing is created: a --help leaves no trace.
std::string usage()
{
    const auto data = juce::File (CMBXResource::getApplicationDataFolder (true, false, "ALDOR", "Plektra")).getFullPathName();
    const auto recordings = juce::File (getMyRecordingsFolder (false)).getFullPathName();
    // The take folder as a take would find it, and why it would be refused, from where that is decided.
    const auto takeFolder = plektra::platform::folders::use (plektra::platform::folders::Kind::temporary, false);
    const auto takes = takeFolder.folder != juce::File() ? takeFolder.folder.getFullPathName() + "/"
                                                         : "none (" + juce::String (takeFolder.refusal.why) + ")";
    const juce::String text =
        "usage: Plektra [--sound=CHOICE] [--help] [IMAGE.cue]\n"
        "  --sound=CHOICE  the sound system the device daemon Plektra starts uses for this start: auto (JACK,\n"
        "                  else ALSA's default device, else the null port), jack[:server], alsa[:device] or\n"
        "                  null; without it the preference AudioDevice / SoundSystem / Port (default auto)\n"
        "  --help          this text\n"
        "  IMAGE.cue       opens File > Import CD... on that CD image; other file names are not opened\n"
        "A second start hands its command line to the Plektra that runs and ends.\n"
        "The folders a start uses now:\n"
        "  settings and logs (Preferences.xml, Libraries.xml, Startup.log, plekdrvd.log): " + data + "/\n"
        "  the recordings (My Recordings): " + recordings + "/\n"
        "  a take in progress: " + takes + "\n"
        "    (filed as a recovered take at the next start when Plektra ended during it)\n"
        "PLEKTRA_HOME=DIR moves the settings, the logs, the recordings and the takes under DIR.\n";
    return text.toStdString();
}

bool asksForHelp (int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp (argv[i], "--help") == 0 || std::strcmp (argv[i], "-h") == 0)
            return true;
    return false;
}
} // namespace

int main (int argc, char* argv[])
{
    // Denormal results and operands flush to zero on the message thread, as on every audio thread.
    _MM_SET_FLUSH_ZERO_MODE (_MM_FLUSH_ZERO_ON);
    _MM_SET_DENORMALS_ZERO_MODE (_MM_DENORMALS_ZERO_ON);

    // Answered before anything else: no window, no daemon, no hand-over to a running Plektra.
    if (asksForHelp (argc, argv))
    {
        std::fputs (usage().c_str(), stdout);
        return 0;
    }

    plektra::platform::installTerminationHandlers();
    CPKFontManager::limitSystemFontScan();

    // A second start hands "Plektra/<command line>" to the running one and ends with 0.
    std::vector<std::string> arguments (argv + 1, argv + argc);
    const auto commandLine = CPKCommandLineHandOver::commandLineFor (arguments, juce::File::getCurrentWorkingDirectory());
    plektra::platform::SingleInstance instance (plektra::platform::defaultInstanceSocketPath ("Plektra"));
    // The listener runs before the message loop exists: it only hands lines to the hand-over,
    // which the application opens once the loop runs.
    const bool handedOver = instance.handOverOrListen ("Plektra/" + commandLine, [] (const std::string& message) {
        CPKCommandLineHandOver::program().receive (message);
    });
    if (handedOver)
        return 0;

    juce::JUCEApplicationBase::createInstance = &createPlektraApp;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
