#include "app/CPKApp.h"
#include "app/CPKCommandLineHandOver.h"
#include "platform/SingleInstance.h"
#include "platform/Termination.h"

#include <pmmintrin.h>
#include <xmmintrin.h>

static juce::JUCEApplicationBase* createPlektraApp() { return new CPKApp(); }

int main (int argc, char* argv[])
{
    // Denormal results and operands flush to zero on the message thread, as on every audio thread.
    _MM_SET_FLUSH_ZERO_MODE (_MM_FLUSH_ZERO_ON);
    _MM_SET_DENORMALS_ZERO_MODE (_MM_DENORMALS_ZERO_ON);

    plektra::platform::installTerminationHandlers();

    // A second start hands "Plektra/<command line>" to the running one and ends with 0.
    std::string commandLine;
    for (int i = 1; i < argc; ++i)
        commandLine += (i > 1 ? " " : "") + std::string (argv[i]);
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
