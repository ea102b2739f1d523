// ALDOR Software Update <product> <verbose|silent>: asks the product's update feed for newer
// versions, offers them and downloads the ones taken into "ALDOR Software Update" in the user's
// download folder, which it opens at the end. It installs nothing. "silent" shows nothing unless
// there is something to offer.
#include "common/widgets/CPKXEventReader.h"
#include "platform/Folders.h"
#include "platform/InstalledProducts.h"
#include "platform/Processes.h"
#include "platform/SingleInstance.h"
#include "marlow_juce/common/CMBXResource.h"
#include "tools/softwareupdate/UpdateFeed.h"
#include "tools/softwareupdate/UpdateLook.h"
#include "tools/softwareupdate/UpdateTexts.h"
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
    return {}; // not installed: nothing of it is offered
}

std::string product;
bool verbose = false;
// Whether there is a display to show anything on, read once before the toolkit starts.
bool desktop = false;

// The program as the library's application: its X error handling and quit requests come with it.
class UpdateApp : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return appName; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    // Single instance is the platform lock's work, taken before the library starts.
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        CMBXResource::getInstance();
        // The default look is the toolkit's desktop's, and the desktop opens a display: without
        // DISPLAY the toolkit would open ":0.0", whoever serves it, and a server that goes away
        // there ends this program with Xlib's exit status 1 in place of its own.
        if (desktop)
        {
            look = std::make_unique<su::UpdateLookAndFeel>(); // its pictures come from the resources just opened
            juce::LookAndFeel::setDefaultLookAndFeel (look.get());
        }
        const int status = offer();
        if (window == nullptr)
        {
            setApplicationReturnValue (status);
            quit();
        }
    }

    void shutdown() override
    {
        window.reset();
        if (source != nullptr)
            CRssDataSource::releaseInstance();
        source = nullptr;
        if (look != nullptr)
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        look.reset();
        CMBXResource::releaseInstance();
    }

private:
    // Fetches the feed and shows the list when there is something to offer, or when asked verbosely
    // (then without a list, behind the box saying there is nothing new); otherwise the status
    // the program ends with: 2 no answer, 3 no feed, 0 nothing to offer.
    int offer()
    {
        const auto feed = su::fetchFeed (su::feedAddress (product), su::text ("Common_Language"));
        if (feed.problem != su::FeedProblem::none)
        {
            // Only a missing answer is a network problem; an answer that is not the list says what it was.
            const bool noAnswer = feed.problem == su::FeedProblem::noConnection;
            if (verbose && desktop)
            {
                if (noAnswer)
                    inform ("AldorSoftwareUpdate_Dialog_ConnectionError_Title", "AldorSoftwareUpdate_Dialog_ConnectionError_Message");
                else
                    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::NoIcon, su::updateText ("AldorSoftwareUpdate_Dialog_FeedError_Title"),
                                                       juce::String (feed.detail));
            }
            std::fprintf (stderr, "%s: %s\n", appName, feed.detail.c_str());
            return noAnswer ? 2 : 3;
        }
        // Only the product asked about is looked up; an item of any other title counts as not installed.
        const auto installed = installedVersion (product);
        source = CRssDataSource::getInstance();
        source->setFeed (feed.root.get(), juce::String::fromUTF8 (su::text ("Common_Language").c_str()),
                         [&installed] (const std::string& title) { return title == product ? installed : std::string(); });
        const int offers = source->getNumItems();
        if (offers == 0 && ! (verbose && desktop))
        {
            // The same pause as before the list: a silent check ends as quietly as it would have shown.
            juce::Thread::sleep (1000);
            return 0;
        }
        // Without a desktop nobody can be asked: the offers are only listed.
        if (! desktop)
        {
            for (int row = 0; row < offers; ++row)
                std::printf ("%s %s %s\n", source->getValue ("title", row).trim().toRawUTF8(), source->getValue ("version", row).toRawUTF8(),
                             source->getValue ("url", row).toRawUTF8());
            return 0;
        }

        window = std::make_unique<su::UpdateMainWindow> (*source);
        window->onClose = [] { quit(); };
        window->getPane().onQuit = [] { quit(); };
        window->getPane().onDownload = [this] { downloadTicked(); };
        // A moment before showing, as the start of the main program settles; then brought to the
        // front (without the always-on-top toggle: a display without a window manager lacks its atoms).
        // With nothing to offer, the window that says the software is up to date stands behind the
        // box that says so, and the program ends once it is closed.
        juce::Timer::callAfterDelay (1000, [w = juce::Component::SafePointer<su::UpdateMainWindow> (window.get()), nothing = offers == 0] {
            if (w == nullptr)
                return;
            w->setVisible (true);
            w->toFront (true);
            if (nothing)
            {
                inform ("AldorSoftwareUpdate_AlreadyLatest_Title", "AldorSoftwareUpdate_AlreadyLatest_Message");
                quit();
            }
        });
        return 0;
    }

    void downloadTicked()
    {
        const auto folder = su::downloadFolder (su::userDownloads());
        if (! folder)
        {
            juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::NoIcon, appName,
                                               "No folder for the downloads could be made in " + juce::String (su::userDownloads().string()));
            return;
        }
        su::DownloaderWindow downloader (*source, *folder);
        if (! downloader.runThread())
            return; // cancelled: the list again, with what was stored kept
        if (! downloader.getFailures().isEmpty())
        {
            juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::NoIcon, appName, downloader.getFailures().joinIntoString ("\n"));
            setApplicationReturnValue (5);
        }
        if (downloader.getStoredCount() > 0)
        {
            inform ("AldorSoftwareUpdate_DownloadFinished_Title", "AldorSoftwareUpdate_DownloadFinished_Message");
            plektra::platform::processes::openFolder (juce::File (folder->string()));
        }
        quit();
    }

    // X events read along with the toolkit's own replies are handled at once (CPKXEventReader.h).
    CPKXEventReader xEvents;
    std::unique_ptr<su::UpdateLookAndFeel> look;
    CRssDataSource* source = nullptr; // the process's one, held from the feed's arrival to the end
    std::unique_ptr<su::UpdateMainWindow> window;
};

juce::JUCEApplicationBase* createUpdateApp()
{
    return new UpdateApp();
}
} // namespace

int main (int argc, char** argv)
{
    // One command line of two words, however the blanks fall among the arguments: blanks around and
    // between them do not count, and empty arguments are no words.
    std::string line;
    for (int i = 1; i < argc; ++i)
        line += std::string (argv[i]) + " ";
    const auto words = su::splitAndTrim (line, " ");
    if (words.size() != 2)
    {
        std::fprintf (stderr, "usage: \"%s\" PRODUCT verbose|silent\n", appName);
        return 64;
    }
    product = words[0];
    verbose = juce::String (words[1]).equalsIgnoreCase ("verbose");
    const char* display = std::getenv ("DISPLAY");
    desktop = display != nullptr && *display != '\0';

    plektra::platform::SingleInstance single (plektra::platform::defaultInstanceSocketPath ("aldor-software-update"));
    if (single.handOverOrListen (product, [] (const std::string&) {}))
        return 0;

    juce::JUCEApplicationBase::createInstance = &createUpdateApp;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
