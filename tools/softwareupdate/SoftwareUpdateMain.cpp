// ALDOR Software Update <product> <verbose|silent>: asks the product's update feed for newer
// versions, offers them and downloads the ones taken into "ALDOR Software Update" in the user's
// download folder, which it opens at the end. It installs nothing. "silent" shows nothing unless
// there is something to offer.
#include "platform/Folders.h"
#include "platform/InstalledProducts.h"
#include "platform/Processes.h"
#include "platform/SingleInstance.h"
#include "tools/softwareupdate/UpdateFeed.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>

namespace fs = std::filesystem;
namespace su = plektra::tools::softwareupdate;

namespace
{
const char* const appName = "ALDOR Software Update";

void inform (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBox (icon, title, message);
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
    const auto feed = su::fetchFeed (su::feedAddress (product));
    if (feed.problem != su::FeedProblem::none)
    {
        if (verbose && std::getenv ("DISPLAY") != nullptr)
            inform (juce::MessageBoxIconType::WarningIcon, "You are not connected to the Internet.",
                    "Software Update cannot check for updates because of a network problem.");
        return feed.problem == su::FeedProblem::noConnection ? 2 : 3;
    }
    const auto items = su::offered (feed.items, product, installedVersion (product));
    if (items.empty())
    {
        if (verbose && std::getenv ("DISPLAY") != nullptr)
            inform (juce::MessageBoxIconType::InfoIcon, "Your software is up to date.",
                    "Software Update has found no new software for your computer at this time.");
        return 0;
    }

    // Without a desktop nobody can be asked: the offers are only listed.
    if (const char* display = std::getenv ("DISPLAY"); display == nullptr || *display == '\0')
    {
        for (const auto& i : items)
            std::printf ("%s %s %s\n", i.title.c_str(), i.version.c_str(), i.url.c_str());
        return 0;
    }
    juce::String list;
    for (const auto& i : items)
        list << juce::String::fromUTF8 (i.title.c_str()) << " " << i.version << " (" << juce::String (static_cast<juce::int64> (i.length / 1024))
             << " KB)\n";
    if (! juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "New software is available for your computer.", list,
                                              "Download", "Quit"))
        return 0;

    const auto folder = su::downloadFolder (su::userDownloads());
    if (! folder)
    {
        inform (juce::MessageBoxIconType::WarningIcon, appName, "No folder for the downloads could be made in " + juce::String (su::userDownloads().string()));
        return 4;
    }
    juce::StringArray failures;
    for (const auto& i : items)
        if (const auto r = su::download (i, *folder); ! r.ok)
            failures.add (juce::String::fromUTF8 (i.title.c_str()) + " " + i.version + ": " + juce::String (r.error));
    if (! failures.isEmpty())
        inform (juce::MessageBoxIconType::WarningIcon, appName, failures.joinIntoString ("\n"));
    if (failures.size() < static_cast<int> (items.size()))
    {
        plektra::platform::processes::openFolder (juce::File (folder->string()));
        inform (juce::MessageBoxIconType::InfoIcon, "Download was completed.", "Please unpack updaters to install them according to the directions.");
    }
    return failures.isEmpty() ? 0 : 5;
}
