/*
 * Connects the preferences panes to the login window, the audio settings dialog and the device
 * daemon that provides the sound. The sound service can describe the running daemon from its
 * status file, say whether this program started it, and restart it with another sound system. A
 * restart closes the device on the calling thread, ends and starts the daemon on a worker thread,
 * then returns to the message thread to reopen the device and report.
 */
#include "app/CPKAppPrefsWiring.h"

#include "app/CPKApp.h"
#include "app/CPKDeviceDaemonStart.h"
#include "common/audio/CPKAudioDeviceManager.h"
#include "common/gui/CPKAlerts.h"
#include "common/gui/CPKCommandManager.h"
#include "common/panes/prefs/CPKAudioSettingPane.h"
#include "common/panes/prefs/CPKLoginPane.h"
#include "common/panes/prefs/CPKPrefsHelpers.h"
#include "common/panes/prefs/CPKSoundSystemChoice.h"
#include "device/daemon/DeviceDaemon.h"
#include "marlow_juce/common/CMBXResource.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <thread>

namespace plektra::app
{
// Builds the one-line description of the sound in use; the caller passes in the translated texts
// for no daemon and for the silent port.
juce::String describeDaemonSound (const std::string& statusFile, const juce::String& notRunning, const juce::String& nullPort)
{
    // Looking up a missing key yields an empty string, which atoi turns into 0, so an incomplete
    // status file simply gives a shorter description.
    auto values = readDaemonStatusFile (statusFile);
    if (values.empty())
        return notRunning;
    const auto system = juce::String (values["system"]);
    const auto port = juce::String::fromUTF8 (values["port"].c_str());
    const int rate = std::atoi (values["rate"].c_str());
    // Both directions are added up: at a rate of 48000 with 256 frames each way, 512 * 1000 /
    // 48000 gives "10.7 ms".
    const int frames = std::atoi (values["inputLatency"].c_str()) + std::atoi (values["outputLatency"].c_str());
    // The silent port publishes its system's bare name, which means nothing to a user: it is said in words.
    juce::String text = port.isNotEmpty() ? port : system == "null" ? nullPort : system;
    // A lost interface takes precedence over the round trip. The test in the other branch also
    // keeps a rate of 0 out of the division.
    if (values["lost"] == "1")
        text << " (lost: the interface goes on silently)";
    else if (rate > 0 && frames > 0)
        text << "; round trip " << juce::String (frames * 1000.0 / rate, 1) << " ms";
    return text;
}
} // namespace plektra::app

namespace
{
std::string daemonSocket() { return plektra::daemon::DeviceDaemon::defaultPath(); }

juce::String daemonLogFile()
{
    return juce::File (CMBXResource::getApplicationDataFolder (true, true, "ALDOR", "Plektra")).getChildFile ("plekdrvd.log").getFullPathName();
}

// [worker] Ends the daemon this program started (by its process id, never by name) and waits until it
// has been reaped; true when it is gone.
bool endOwnDaemon (pid_t pid)
{
    using namespace std::chrono_literals;
    ::kill (pid, SIGTERM);
    // Waits up to 5 seconds (250 times 20 ms) for an orderly end.
    for (int i = 0; i < 250 && plektra::app::ownDaemonPid() == pid; ++i)
        std::this_thread::sleep_for (20ms);
    if (plektra::app::ownDaemonPid() == pid)
    {
        ::kill (pid, SIGKILL);
        // Up to 2 more seconds after the kill, so a failure is reported after about 7 seconds in
        // all.
        for (int i = 0; i < 100 && plektra::app::ownDaemonPid() == pid; ++i)
            std::this_thread::sleep_for (20ms);
    }
    return plektra::app::ownDaemonPid() != pid;
}

// `done` is called before this returns when there is no daemon of our own, and otherwise later on
// the message thread, so a caller must cope with both.
void restartDaemon (const juce::String& value, std::function<void (bool, const juce::String&)> done)
{
    const pid_t pid = plektra::app::ownDaemonPid();
    // A daemon this program did not start is left running; the message refers the choice to the
    // next start.
    if (pid <= 0)
    {
        done (false, CPKPrefs::text ("Preferences_Hardware_SoundSystem_NextStart"));
        return;
    }
    // The device lets go of the daemon before it goes.
    if (auto* devices = CPKAudioDeviceManager::instance())
        if (auto* device = devices->getDevice())
        {
            // Stop and close happen under one hold of the device manager's lock, which is released
            // before the worker starts.
            CMBXScopedLock guard (devices->getLock());
            device->stop();
            device->close();
        }
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getFullPathName().toStdString();
    const auto logFile = daemonLogFile().toStdString();
    // The waits would freeze the interface on the message thread. The worker is detached and
    // outlives this call, so it captures everything by value.
    std::thread ([pid, sound = value.toStdString(), folder, logFile, done = std::move (done)] {
        std::string message;
        bool ok = endOwnDaemon (pid);
        if (ok)
        {
            // Uses the same socket path as before, so the old daemon has to be gone first. A start
            // that ends up silent still counts as success.
            const auto outcome = plektra::app::startDeviceDaemon (daemonSocket(), folder, sound, logFile);
            ok = outcome.outcome == plektra::app::DaemonStart::Outcome::started
                 || outcome.outcome == plektra::app::DaemonStart::Outcome::startedSilent;
            message = outcome.message;
        }
        else
            message = "the device daemon (pid " + std::to_string (pid) + ") did not end";
        std::fprintf (stderr, "Plektra: sound: %s\n", message.c_str());
        // The device manager is looked up again because it may have gone in the meantime. The
        // reset runs after a failed restart too, and before `done`.
        juce::MessageManager::callAsync ([ok, message, done] {
            // Reopened with the size it kept; a failure gets the device manager's own alert.
            if (auto* devices = CPKAudioDeviceManager::instance())
                devices->resetDevice();
            done (ok, juce::String (message));
        });
    }).detach();
}
} // namespace

void wirePrefsHooks (CPKApp&)
{
    // These two entries sit in the shared command table and are cleared with it in unwireGuiHooks,
    // not by unwirePrefsHooks.
    auto& commands = CPKCommandManager::hooks();
    commands.showLoginWindow = [] { showLoginWindow ({}); };
    commands.showAudioSettings = [] { showAudioSettingsDialog(); };
    auto& sound = CPKSoundSystem::service();
    sound.describeRunning = [] {
        return plektra::app::describeDaemonSound (daemonSocket() + ".sound", CPKPrefs::text ("Preferences_Hardware_SoundSystem_NotRunning"),
                                                  CPKPrefs::text ("Preferences_Hardware_SoundSystem_NullPort"));
    };
    // The same test restartDaemon makes, so a pane can tell beforehand whether a restart would be
    // carried out.
    sound.ownsDaemon = [] { return plektra::app::ownDaemonPid() > 0; };
    sound.restart = restartDaemon;
}

// A restart already under way is not stopped by this: its worker holds its own copy of the
// callback.
void unwirePrefsHooks() { CPKSoundSystem::service() = {}; }
