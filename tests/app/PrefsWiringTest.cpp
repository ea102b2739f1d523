#include "app/CPKAppPrefsWiring.h"
#include "app/CPKDeviceDaemonStart.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
juce::File writeStatus (const juce::String& body)
{
    auto file = juce::File::createTempFile (".sound");
    file.replaceWithText (body, false, false, "\n");
    return file;
}
} // namespace

TEST (PrefsWiringTest, TheRunningLineReadsWhatTheDaemonPublishes)
{
    struct Case
    {
        const char* body;
        const char* line;
    };
    const Case cases[] = {
        { "system=jack\ninputLatency=256\noutputLatency=512\nlost=0\nrate=48000\nport=JACK server \"default\" at 48000 Hz\n",
          "JACK server \"default\" at 48000 Hz; round trip 16.0 ms" },
        // A daemon that predates the port line names its system alone.
        { "system=null\ninputLatency=0\noutputLatency=0\nlost=0\n", "the silent port" },
        // As the daemon writes it for the null port: an empty port line.
        { "system=null\nasked=null\ninputLatency=0\noutputLatency=0\nlost=0\nrate=0\nport=\n", "the silent port" },
        { "system=alsa\ninputLatency=10\noutputLatency=10\nlost=1\nrate=48000\nport=ALSA device \"default\"\n",
          "ALSA device \"default\" (lost: the interface goes on silently)" },
    };
    for (const auto& c : cases)
    {
        const auto file = writeStatus (c.body);
        EXPECT_EQ (plektra::app::describeDaemonSound (file.getFullPathName().toStdString(), "none", "the silent port"), juce::String (c.line)) << c.body;
        file.deleteFile();
    }
    EXPECT_EQ (plektra::app::describeDaemonSound ("/nonexistent/plekdrv.sock.sound", "none", "the silent port"), "none");
}

TEST (PrefsWiringTest, NoDaemonOfOurOwnUntilOneIsStarted)
{
    // Nothing in this process started a daemon: the hardware page restarts nothing.
    EXPECT_EQ (plektra::app::ownDaemonPid(), -1);
}
