// ALDOR Software Update <product> <verbose|silent>: asks the product's update feed for newer
// versions, offers them and downloads the ones taken into "ALDOR Software Update" in the user's
// download folder, which it opens at the end. It installs nothing. "silent" shows nothing unless
// there is something to offer.
#include "platform/Folders.h"
#include "platform/InstalledProducts.h"
#include "platform/Processes.h"
#include "platform/SingleInstance.h"
#include "marlow_juce/common/CMBXResource.h"
#include "tools/softwareupdate/UpdateFeed.h"
#include "tools/softwareupdate/UpdateLook.h"
#include "tools/softwareupdate/UpdateWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>

namespace fs = std::filesystem;
namespace su = plektra::tools::softwareupdate;

namespace
{
const char* const appName = "ALDOR Software Update";

// The program's boxes: plain, without an icon, their texts from the string table.
void inform (const char* titleKey, const char* messageKey)
{
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::NoIcon, su::updateText (titleKey), su::updateText (messageKey));
}

std::string installedVersion (const std::string& product)
{
    std::vector<fs::path> prefixes;
    std::error_code ec;
    if (const auto self = fs::read_symlink ("/proc/self/exe", ec); ! ec)
        prefixes.push_back (self.parent_path().parent_path().parent_path()); // <prefix>/lib/plektra/<this>
    for (const auto& p : plektra::platform::installedproducts::list (prefixes))
        if (p.name == product)
            return p.version;
    return "0";
}

// Fetches, offers and downloads; the program's exit status.
int runUpdate (const std::string& product, bool verbose)
{
    const char* display = std::getenv ("DISPLAY");
    const bool desktop = display != nullptr && *display != '\0';
    const auto feed = su::fetchFeed (su::feedAddress (product));
    if (feed.problem != su::FeedProblem::none)
    {
        if (verbose && desktop)
            inform ("AldorSoftwareUpdate_Dialog_ConnectionError_Title", "AldorSoftwareUpdate_Dialog_ConnectionError_Message");
        return feed.problem == su::FeedProblem::noConnection ? 2 : 3;
    }
    const auto items = su::offered (feed.items, product, installedVersion (product));
    if (items.empty())
    {
        if (verbose && desktop)
            inform ("AldorSoftwareUpdate_AlreadyLatest_Title", "AldorSoftwareUpdate_AlreadyLatest_Message");
        return 0;
    }

    // Without a desktop nobody can be asked: the offers are only listed.
    if (! desktop)
    {
        for (const auto& i : items)
            std::printf ("%s %s %s\n", i.title.c_str(), i.version.c_str(), i.url.c_str());
        return 0;
    }

    su::UpdateChoice choice (items);
    su::UpdateMainWindow window (choice);
    int status = 0;
    const auto quit = [] { juce::MessageManager::getInstance()->stopDispatchLoop(); };
    window.onClose = quit;
    window.getPane().onQuit = quit;
    window.getPane().onDownload = [&] {
        const auto folder = su::downloadFolder (su::userDownloads());
        if (! folder)
        {
            juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::NoIcon, appName,
                                               "No folder for the downloads could be made in " + juce::String (su::userDownloads().string()));
            return;
        }
        su::DownloaderWindow downloader (choice, *folder);
        if (! downloader.runThread())
            return; // cancelled: the list again, with what was stored kept
        if (! downloader.getFailures().isEmpty())
        {
            juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::NoIcon, appName, downloader.getFailures().joinIntoString ("\n"));
            status = 5;
        }
        if (downloader.getStoredCount() > 0)
        {
            inform ("AldorSoftwareUpdate_DownloadFinished_Title", "AldorSoftwareUpdate_DownloadFinished_Message");
            plektra::platform::processes::openFolder (juce::File (folder->string()));
        }
        quit();
    };
    // A moment before showing, as the start of the main program settles; then brought to the front.
    juce::Timer::callAfterDelay (1000, [&window] {
        window.setVisible (true);
        window.setAlwaysOnTop (true);
        window.setAlwaysOnTop (false);
        window.toFront (true);
    });
    juce::MessageManager::getInstance()->runDispatchLoop();
    return status;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: \"%s\" PRODUCT verbose|silent\n", appName);
        return 64;
    }
    const std::string product = argv[1];
    const bool verbose = juce::String (argv[2]).equalsIgnoreCase ("verbose");

    const auto runtime = plektra::platform::folders::get (plektra::platform::folders::Kind::runtime, true);
    plektra::platform::SingleInstance single (runtime.getChildFile ("aldor-software-update.sock").getFullPathName().toStdString());
    if (single.handOverOrListen (product, [] (const std::string&) {}))
        return 0;

    juce::ScopedJuceInitialiser_GUI gui;
    CMBXResource::getInstance();
    su::UpdateLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    const int status = runUpdate (product, verbose);
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    CMBXResource::releaseInstance();
    return status;
}
