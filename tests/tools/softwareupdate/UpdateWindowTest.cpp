// The update program's windows: the list pane's cells and Install boxes in the process, then the
// program itself on a display of the test's own, driven with real input (xdotool).
#include "marlow_juce/common/CMBXResource.h"
#include "tests/common/gui/OwnXServer.h"
#include "tests/support/IgnoreXErrors.h"
#include "tests/support/ReadText.h"
#include "tests/tools/JapaneseReading.h"
#include "tests/tools/softwareupdate/FeedServerFixture.h"
#include "tools/softwareupdate/UpdateLook.h"
#include "tools/softwareupdate/UpdateWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace
{
using namespace plektra::test::update;
using plektra::test::runProgram;

su::Item item (const std::string& title, const std::string& version, std::uint64_t length, const std::string& date)
{
    su::Item i;
    i.title = title;
    i.version = version;
    i.length = length;
    i.pubDate = date;
    i.description = title + " " + version + " notes";
    i.url = "https://127.0.0.1/" + title + ".zip";
    return i;
}

class UpdatePane : public ::testing::Test
{
protected:
    void SetUp() override
    {
        x.start();
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        CMBXResource::getInstance();
    }
    void TearDown() override
    {
        CMBXResource::releaseInstance();
        gui.reset();
        x.finish();
    }
    plektra::test::OwnXServer x;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};

TEST_F (UpdatePane, CellsColumnsAndSkin)
{
    const std::vector<std::pair<std::uint64_t, const char*>> sizes { { 5120000, "5.0MB" }, { 0, "0.0MB" }, { 1048576, "1.0MB" }, { 512000, "0.5MB" } };
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ (su::sizeText (bytes), text) << bytes;
    const std::vector<std::pair<std::string, const char*>> dates { { "2026-12-01 10:00:00", "2026-12-01" },
                                                                   { "Mon, 01 Dec 2026 10:00:00 GMT", "Mon," },
                                                                   { "2026-12-01", "2026-12-01" },
                                                                   { "", "" } };
    for (const auto& [date, text] : dates)
        EXPECT_EQ (su::releaseText (date), text) << date;

    const auto source = offerOf ({ item ("Plektra", "1.60.0", 5120000, "2026-12-01 10:00") });
    su::UpdateListPane pane (*source);
    auto& header = pane.getTable().getHeader();
    const std::vector<std::tuple<int, const char*, int>> columns { { 1, "Install", 60 }, { 2, "Name", 200 }, { 3, "Version", 80 },
                                                                   { 4, "Size", 60 }, { 5, "Release", 90 } };
    ASSERT_EQ (header.getNumColumns (true), 5);
    for (const auto& [id, name, width] : columns)
    {
        EXPECT_EQ (header.getColumnName (id), name);
        EXPECT_EQ (header.getColumnWidth (id), width) << name;
    }
    EXPECT_EQ (pane.getTable().getHeaderHeight(), 22);
    // The first row is selected at the start, so its description shows.
    EXPECT_EQ (pane.getTable().getSelectedRow(), 0);
    EXPECT_EQ (pane.getDescription().getText(), "Plektra 1.60.0 notes");
    EXPECT_EQ (pane.getDownloadButton().getButtonText(), "Download");
    EXPECT_EQ (pane.getQuitButton().getButtonText(), "Quit");

    su::UpdateLookAndFeel look;
    EXPECT_EQ (look.loadedPictures(), su::skinPictureCount) << "the skin generator draws every picture the update program loads";
    EXPECT_EQ (look.picture (1).getWidth(), 48);
    EXPECT_EQ (look.picture (26).getHeight(), 65);
    std::array<juce::Image, su::skinPictureCount> pictures;
    for (int i = 0; i < su::skinPictureCount; ++i)
        pictures[(std::size_t) i] = look.picture (i);
    EXPECT_TRUE (su::UpdateLookAndFeel::usesLargeSlices (25, pictures));
    EXPECT_FALSE (su::UpdateLookAndFeel::usesLargeSlices (24, pictures));
}

// With nothing to offer the window says only that the software is up to date: the heading says so,
// and no table, column header, description box or Download button is drawn under it.
TEST_F (UpdatePane, NothingToOfferSaysOnlyThatTheSoftwareIsUpToDate)
{
    ASSERT_TRUE (plektra::test::hasProgram ("tesseract"));
    su::UpdateLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    {
        const auto none = offerOf ({});
        su::UpdateListPane empty (*none);
        const auto picture = empty.createComponentSnapshot (empty.getLocalBounds(), true, 1.0f);
        const auto heading = plektra::test::readText (picture.getClippedImage ({ 126, 4, 540 - 126, 100 }), "nothing-heading");
        EXPECT_NE (heading.find ("up to date"), std::string::npos) << "read: " << heading;
        const auto whole = plektra::test::readText (picture, "nothing-window");
        for (const char* absent : { "new software", "install", "version", "release", "download" })
            EXPECT_EQ (whole.find (absent), std::string::npos) << absent << " is drawn; read: " << whole;
        EXPECT_FALSE (empty.getTable().isVisible());
        EXPECT_FALSE (empty.getDescription().isVisible());
        EXPECT_FALSE (empty.getDownloadButton().isVisible());
        EXPECT_TRUE (empty.getQuitButton().isVisible());

        // The same reader finds what the list with an offer shows, so the absent words are no blind spot.
        const auto one = offerOf ({ item ("Plektra", "1.60.0", 5120000, "2026-12-01 10:00") });
        su::UpdateListPane list (*one);
        const auto offered = plektra::test::readText (list.createComponentSnapshot (list.getLocalBounds(), true, 1.0f), "offer-window");
        for (const char* present : { "new software", "version", "download" })
            EXPECT_NE (offered.find (present), std::string::npos) << present << " is not read; read: " << offered;
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

// A German user reads the program's own German words on its buttons and heading.
TEST_F (UpdatePane, GermanButtonsAndHeading)
{
    const juce::String before = juce::SystemStats::getEnvironmentVariable ("LANGUAGE", {});
    ::setenv ("LANGUAGE", "de", 1);
    CMBXResource::releaseInstance();
    CMBXResource::getInstance();
    {
        const auto source = offerOf ({ item ("Plektra", "1.60.0", 10, "d") });
        su::UpdateListPane pane (*source);
        EXPECT_EQ (pane.getDownloadButton().getButtonText(), "Download");
        EXPECT_EQ (pane.getQuitButton().getButtonText(), "Beenden");
        EXPECT_EQ (su::updateText ("AldorSoftwareUpdate_Progress_Window_Title"), juce::String::fromUTF8 ("Download läuft…"));
    }
    ::setenv ("LANGUAGE", before.toRawUTF8(), 1);
    CMBXResource::releaseInstance();
    CMBXResource::getInstance();
}

// The table hands a box on to another row when it scrolls: the box then ticks the row it shows.
TEST_F (UpdatePane, ReusedInstallBoxActsOnTheRowItShows)
{
    const auto source = offerOf ({ item ("Plektra", "1.60.0", 10, "d"), item ("Plektra", "1.61.0", 10, "d"), item ("Plektra", "1.62.0", 10, "d") });
    su::UpdateListPane pane (*source);
    const auto ticks = [&source] {
        std::vector<char> t;
        for (int row = 0; row < source->getNumItems(); ++row)
            t.push_back ((char) source->getFlag (row, "ticked").getIntValue());
        return t;
    };
    std::unique_ptr<juce::Component> owned (pane.refreshCell (0, su::UpdateListPane::install, nullptr));
    auto* box = dynamic_cast<juce::ToggleButton*> (owned.get());
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->getToggleState()) << "every offered item starts ticked";
    box->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (ticks(), (std::vector<char> { 0, 1, 1 }));

    auto* again = pane.refreshCell (2, su::UpdateListPane::install, owned.release());
    owned.reset (again);
    ASSERT_EQ (again, box) << "the box is reused, not made anew";
    EXPECT_TRUE (box->getToggleState()) << "it shows row 2's tick, not row 0's";
    box->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (ticks(), (std::vector<char> { 0, 1, 0 }));
    EXPECT_TRUE (pane.getDownloadButton().isEnabled());

    owned.reset (pane.refreshCell (1, su::UpdateListPane::install, owned.release()));
    box->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (pane.getDownloadButton().isEnabled()) << "nothing ticked: nothing to download";
    box->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (pane.getDownloadButton().isEnabled());
    // Other columns carry no component, and a row past the end none either.
    EXPECT_EQ (pane.refreshCell (0, su::UpdateListPane::name, nullptr), nullptr);
    EXPECT_EQ (pane.refreshCell (3, su::UpdateListPane::install, nullptr), nullptr);
}

// The download window in the process, against the test's feed server.
class DownloadWindow : public FeedServer
{
protected:
    void SetUp() override
    {
        x.start();
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        ignoreXErrorsAsTheProgramDoes();
    }
    void TearDown() override
    {
        gui.reset();
        x.finish();
    }
    plektra::test::OwnXServer x;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};

// The stored names are the addresses' last parts with their escapes undone, blanks and all.
TEST_F (DownloadWindow, StoredNamesKeepTheirBlanks)
{
    const std::vector<std::pair<std::string, std::string>> names {
        { "Update 1.53.zip", "Update%201.53.zip" }, // served as the decoded name, asked with its escape
        { "Notes+more.txt", "Notes+more.txt" },     // a plus in the address stands for a blank
    };
    std::vector<su::Item> items;
    for (const auto& [served, asked] : names)
        items.push_back (serve (served, "package " + served + "\n", asked));
    const auto source = offerOf (items);
    const auto folder = plektra::test::freshDir ("download-names");
    su::DownloaderWindow window (*source, folder);
    ASSERT_TRUE (window.runThread()) << "the download was cancelled";
    EXPECT_TRUE (window.getFailures().isEmpty()) << window.getFailures().joinIntoString ("; ");
    EXPECT_EQ (window.getStoredCount(), 2);
    EXPECT_EQ (sha256sum (folder / "Update 1.53.zip"), items[0].sha256);
    EXPECT_EQ (sha256sum (folder / "Notes more.txt"), items[1].sha256);
    EXPECT_EQ (std::distance (fs::directory_iterator (folder), fs::directory_iterator()), 2);
}

// The window fetches the rows the data source offers and still has ticked, nothing else: neither the
// unticked row nor an item the feed holds but does not offer.
TEST_F (DownloadWindow, OnlyTheTickedOffersAreFetched)
{
    std::vector<su::Item> items { serve ("first.zip", "first\n"), serve ("second.zip", "second\n"), serve ("third.zip", "third\n") };
    items[2].version = "0.9"; // not newer than the installed 1.0: in the feed, not offered
    const auto source = offerOf (items);
    ASSERT_EQ (source->getNumItems(), 2);
    source->setFlag (1, "ticked", "0");
    const auto folder = plektra::test::freshDir ("download-ticked");
    su::DownloaderWindow window (*source, folder);
    ASSERT_TRUE (window.runThread()) << "the download was cancelled";
    EXPECT_TRUE (window.getFailures().isEmpty()) << window.getFailures().joinIntoString ("; ");
    EXPECT_EQ (window.getStoredCount(), 1);
    EXPECT_EQ (sha256sum (folder / "first.zip"), items[0].sha256);
    EXPECT_EQ (std::distance (fs::directory_iterator (folder), fs::directory_iterator()), 1);
}

class UpdateProgram : public FeedServer
{
protected:
    void SetUp() override { x.start(); }
    void TearDown() override { x.finish(); }

    // The id of the visible window of that exact name, once it is there.
    static std::string windowNamed (const std::string& name)
    {
        std::string id;
        plektra::test::waitUntil (
            [&] {
                std::string out;
                runProgram ({ "xdotool", "search", "--onlyvisible", "--name", "^" + name + "$" }, &out);
                id = out.substr (0, out.find ('\n'));
                return ! id.empty();
            },
            plektra::test::waitSeconds);
        return id;
    }
    // Return to the box of that name until the program ends. The toolkit may make a box's window
    // anew just after it showed, and a key sent to the window found first then went nowhere: the
    // box is looked up again each time.
    static bool answerUntilTheEnd (juce::ChildProcess& program, const std::string& name)
    {
        return plektra::test::waitUntil ([&] { return ! program.isRunning(); }, plektra::test::waitSeconds, [&] {
            std::string out;
            runProgram ({ "xdotool", "search", "--onlyvisible", "--name", "^" + name + "$" }, &out);
            const auto box = out.substr (0, out.find ('\n'));
            if (box.empty())
                return;
            plektra::test::pressKeys (box, { "Return" });
        });
    }
    static juce::Point<int> origin (const std::string& window)
    {
        std::string out;
        runProgram ({ "xdotool", "getwindowgeometry", "--shell", window }, &out);
        const juce::String text (out);
        return { text.fromFirstOccurrenceOf ("X=", false, false).getIntValue(), text.fromFirstOccurrenceOf ("Y=", false, false).getIntValue() };
    }
    static void click (juce::Point<int> p)
    {
        runProgram ({ "xdotool", "mousemove", "--sync", std::to_string (p.x), std::to_string (p.y), "click", "1" });
    }
    static void shot (const std::string& name)
    {
        EXPECT_EQ (runProgram ({ "import", "-window", "root", (plektra::test::binaryDir() / name).string() }), 0) << "imagemagick's import is needed";
    }
    // The window's pixels as the screen shows them: the root window's (ImageMagick's import; asked
    // for a single window without a window manager, import can wait for ever), cut to the window.
    static juce::Image windowPixels (const std::string& window)
    {
        std::string out;
        runProgram ({ "xdotool", "getwindowgeometry", "--shell", window }, &out);
        const juce::String text (out);
        auto value = [&] (const char* key) { return text.fromFirstOccurrenceOf (key, false, false).getIntValue(); };
        const juce::Rectangle<int> area (value ("X="), value ("Y="), value ("WIDTH="), value ("HEIGHT="));
        const auto file = plektra::test::home() / "screen.png";
        if (area.isEmpty() || runProgram ({ "import", "-window", "root", file.string() }) != 0)
            return {};
        const auto screen = juce::ImageFileFormat::loadFrom (juce::File (file.string()));
        return screen.isValid() ? screen.getClippedImage (area.getIntersection (screen.getBounds())).createCopy() : juce::Image();
    }
    static bool samePixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
            return false;
        area = area.getIntersection (a.getBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }
    // Mapped is not yet drawn, and a click before the first paint can be lost: the window of that
    // name (looked up again each time, as a window can be made anew) and its pixels, once two looks
    // in a row agree, it is not one flat colour and it `shows` what its own drawing has.
    static std::pair<juce::Image, std::string> drawn (const std::string& name,
                                                      const std::function<bool (const juce::Image&)>& shows = {})
    {
        juce::Image last;
        std::string window;
        const bool steady = plektra::test::waitUntil ([&] {
            window = windowNamed (name);
            auto now = windowPixels (window);
            const bool same = now.isValid() && samePixels (now, last, now.getBounds())
                              && now.getPixelAt (0, 0) != now.getPixelAt (now.getWidth() / 2, now.getHeight() / 2)
                              && (! shows || shows (now));
            last = now;
            return same;
        });
        return { steady ? last : juce::Image(), window };
    }
    // A box of the program, drawn: its outline, one black pixel wide, at all four edges. A box the
    // program has mapped but not yet painted shows what lies beneath it (the list window), as steady.
    static std::pair<juce::Image, std::string> drawnBox (const std::string& title)
    {
        return drawn (title, [] (const juce::Image& box) {
            const int w = box.getWidth(), h = box.getHeight();
            const auto black = [&box] (int x, int y) { return box.getPixelAt (x, y).getBrightness() < 0.05f; };
            for (int x = 0; x < w; ++x)
                if (! black (x, 0) || ! black (x, h - 1))
                    return false;
            for (int y = 0; y < h; ++y)
                if (! black (0, y) || ! black (w - 1, y))
                    return false;
            return true;
        });
    }

    plektra::test::OwnXServer x;
};

// Three offers; the second is unticked with the mouse and the other two are downloaded, the third
// slowly enough to see the download window. The stored files equal the served ones.
TEST_F (UpdateProgram, UntickedItemIsLeftAndTheRestDownloaded)
{
    ASSERT_TRUE (plektra::test::hasProgram ("xdotool"));
    const auto home = plektra::test::freshDir ("update-window-home");
    const auto bin = home / "bin";
    writeBytes (bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$HOME/opened\"\n");
    fs::permissions (bin / "xdg-open", fs::perms::owner_all);

    std::string big (2 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char> ((i * 2654435761u) >> 11);
    const auto a = serve ("Plektra-A.tar.gz", "first package\n");
    const auto b = serve ("Plektra-B.tar.gz", "second package\n");
    auto c = serve ("Plektra-C.tar.gz", big);
    c.url = base + "slow/Plektra-C.tar.gz";
    std::string items;
    for (const su::Item* i : { &a, &b, static_cast<const su::Item*> (&c) })
        items += itemText ("Plektra", "Linux", i->version, i->url, std::to_string (i->length), i->sha256);
    writeBytes (dir / "www/window.xml", feedText (items));

    // Only an installed product is brought up to date.
    const auto installed = installedProgram (home / "prefix", "1.52.4");
    juce::ChildProcess program;
    ASSERT_TRUE (program.start (juce::StringArray { "env", "HOME=" + home.string(), "PLEKTRA_HOME=" + home.string(), "PATH=" + bin.string() + ":/usr/bin:/bin",
                                                    "LANG=C.UTF-8", "LANGUAGE=", "LC_ALL=", "XDG_CONFIG_HOME=", "PLEKTRA_UPDATE_FEED=" + base + "window.xml",
                                                    installed.string(), "Plektra", "verbose" },
                                juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    ASSERT_FALSE (windowNamed ("ALDOR Software Update").empty()) << "the list window did not show: " << program.readAllProcessOutput();
    const auto drawnList = drawn ("ALDOR Software Update");
    const juce::Image before = drawnList.first;
    const std::string list = drawnList.second;
    ASSERT_TRUE (before.isValid()) << "the list window was never drawn";
    shot ("update-list.png");
    const auto at = origin (list);
    // The Install box of row 1: the table is at (21, 100), its header 22 high, rows 22 high. The
    // Download click follows once the box shows it has taken the first.
    const juce::Point<int> box (21 + 10, 100 + 1 + 22 + 22 + 11);
    click (at + box);
    EXPECT_TRUE (plektra::test::waitUntil ([&] { return ! samePixels (before, windowPixels (list), juce::Rectangle<int> (12, 12).withCentre (box)); }))
        << "the Install box of the second row did not change after a click";
    click (at + juce::Point<int> (540 - 126 + 52, 560 - 46 + 12)); // Download

    ASSERT_FALSE (windowNamed ("Downloading...").empty()) << "the download window did not show";
    shot ("update-download.png");
    ASSERT_FALSE (windowNamed ("Download was completed.").empty()) << "the completion box did not show";
    ASSERT_TRUE (answerUntilTheEnd (program, "Download was completed.")) << "the program did not end after its completion box";
    EXPECT_EQ (program.getExitCode(), 0u);

    const auto folder = home / "Downloads/ALDOR Software Update";
    EXPECT_EQ (sha256sum (folder / "Plektra-A.tar.gz"), a.sha256);
    EXPECT_FALSE (fs::exists (folder / "Plektra-B.tar.gz")) << "the unticked item was downloaded";
    EXPECT_EQ (sha256sum (folder / "Plektra-C.tar.gz"), c.sha256);
    EXPECT_EQ (std::distance (fs::directory_iterator (folder), fs::directory_iterator()), 2) << "no part file is left";
    EXPECT_EQ (readBytes (home / "opened"), folder.string() + "\n") << "the folder is opened at the end";
}
} // namespace

namespace
{
// Asked verbosely with nothing new to offer, the program shows its window, which says only that the
// software is up to date, with the box saying so in front, and ends once the box is closed.
TEST_F (UpdateProgram, NothingNewShowsTheUpToDateWindowBehindTheBox)
{
    ASSERT_TRUE (plektra::test::hasProgram ("xdotool"));
    const auto home = plektra::test::freshDir ("update-none-home");
    const auto other = serve ("Plektra-W.zip", "another platform\n");
    writeBytes (dir / "www/none.xml",
                feedText (itemText ("Plektra", "Windows", other.version, other.url, std::to_string (other.length), other.sha256)));

    juce::ChildProcess program;
    ASSERT_TRUE (program.start (juce::StringArray { "env", "HOME=" + home.string(), "PLEKTRA_HOME=" + home.string(), "LANG=C.UTF-8", "LANGUAGE=",
                                                    "LC_ALL=", "XDG_CONFIG_HOME=", "PLEKTRA_UPDATE_FEED=" + base + "none.xml",
                                                    PLEKTRA_SOFTWAREUPDATE, "Plektra", "verbose" },
                                juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    const auto box = windowNamed ("Your software is up to date.");
    ASSERT_FALSE (box.empty()) << "the no-update box did not show: " << program.readAllProcessOutput();
    const auto behind = windowNamed ("ALDOR Software Update");
    ASSERT_FALSE (behind.empty()) << "the window is not behind the box";
    EXPECT_TRUE (drawnBox ("Your software is up to date.").first.isValid()) << "the box was never drawn";
    // Its heading, above where the box stands, says the same and does not offer new software.
    const auto window = windowPixels (behind);
    ASSERT_TRUE (window.isValid());
    const auto heading = plektra::test::readText (window.getClippedImage ({ 126, 30, window.getWidth() - 126, 50 }), "program-nothing-heading");
    EXPECT_NE (heading.find ("up to date"), std::string::npos) << "read: " << heading;
    EXPECT_EQ (heading.find ("new software"), std::string::npos) << "read: " << heading;
    shot ("update-none.png");
    std::string out;
    runProgram ({ "xdotool", "getwindowgeometry", "--shell", box }, &out);
    const juce::String geometry (out);
    const auto size = juce::Point<int> (geometry.fromFirstOccurrenceOf ("WIDTH=", false, false).getIntValue(),
                                        geometry.fromFirstOccurrenceOf ("HEIGHT=", false, false).getIntValue());
    // OK, centred at the bottom. A loaded machine can still lose the first click; once the box is
    // gone a further click lands on the empty list, which does nothing.
    bool ended = false;
    for (int attempt = 0; attempt < 5 && ! ended; ++attempt)
    {
        click (origin (box) + juce::Point<int> (size.x / 2, size.y - 37));
        ended = program.waitForProcessToFinish (4000);
    }
    ASSERT_TRUE (ended) << "the program did not end with the box: " << geometry;
    EXPECT_EQ (program.getExitCode(), 0u);
    EXPECT_FALSE (fs::exists (home / "Downloads/ALDOR Software Update")) << "nothing to offer, nothing stored";
}

// Asked by the user, a feed nested far deeper than any is not shown as a missing connection: the
// box says the list could not be read, and why.
TEST_F (UpdateProgram, AFeedThatIsNoListSaysSoAndNotThatTheInternetIsMissing)
{
    ASSERT_TRUE (plektra::test::hasProgram ("xdotool"));
    const auto home = plektra::test::freshDir ("update-bad-feed-home");
    std::string deep = "<rss><channel>";
    for (int i = 0; i < 200000; ++i)
        deep += "<item>";
    writeBytes (dir / "www/deep-window.xml", deep);
    juce::ChildProcess program;
    ASSERT_TRUE (program.start (juce::StringArray { "env", "HOME=" + home.string(), "PLEKTRA_HOME=" + home.string(), "LANG=C.UTF-8",
                                                    "LANGUAGE=", "LC_ALL=", "PLEKTRA_UPDATE_FEED=" + base + "deep-window.xml",
                                                    PLEKTRA_SOFTWAREUPDATE, "Plektra", "verbose" },
                                juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    const auto box = windowNamed ("Software Update could not read the list of updates.");
    ASSERT_FALSE (box.empty()) << "no box named the fault: " << program.readAllProcessOutput();
    std::string out;
    runProgram ({ "xdotool", "search", "--onlyvisible", "--name", "not connected" }, &out);
    EXPECT_TRUE (out.empty()) << "the connection box showed";
    juce::Thread::sleep (1000); // mapped is not yet drawn
    shot ("update-bad-feed.png");
    ASSERT_TRUE (answerUntilTheEnd (program, "Software Update could not read the list of updates."));
    EXPECT_EQ (program.getExitCode(), 3u);
}
} // namespace

namespace
{
// The download folder is the one user-dirs.dirs names, read as a shell reads it: set with
// xdg-user-dirs-update, then turned off by a later "$HOME/" line, or set to a path that only
// begins with the letters of $HOME.
TEST_F (UpdateProgram, DownloadsGoWhereUserDirsSays)
{
    ASSERT_TRUE (plektra::test::hasProgram ("xdotool"));
    ASSERT_TRUE (plektra::test::hasProgram ("xdg-user-dirs-update")) << "scripts/deps.sh installs xdg-user-dirs";
    const auto package = serve ("Plektra-D.tar.gz", "the package\n");
    writeBytes (dir / "www/dirs.xml", feedText (itemText ("Plektra", "Linux", package.version, package.url, std::to_string (package.length), package.sha256)));
    const struct
    {
        std::string name;
        std::string appended; // hand-written after the tool's line
        std::string folder;   // where the download lands, under home
        bool tool = true;     // false: the hand-written line alone
    } cases[] = {
        { "set by the tool", "", "Fetched" },
        { "turned off by a later line", "XDG_DOWNLOAD_DIR=\"$HOME/\"\n", "Downloads" },
        { "a longer name than $HOME", "XDG_DOWNLOAD_DIR=\"$HOMEfoo\"\n", "Downloads" },
        { "the home folder alone", "XDG_DOWNLOAD_DIR=\"$HOME/\"\n", "Downloads", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto home = plektra::test::freshDir ("update-dirs-home");
        const auto bin = home / "bin";
        writeBytes (bin / "xdg-open", "#!/bin/sh\nexit 0\n");
        fs::permissions (bin / "xdg-open", fs::perms::owner_all);
        ASSERT_EQ (runProgram ({ "env", "HOME=" + home.string(), "XDG_CONFIG_HOME=", "xdg-user-dirs-update", "--set", "DOWNLOAD", (home / "Fetched").string() }), 0);
        writeBytes (home / ".config/user-dirs.dirs", (c.tool ? readBytes (home / ".config/user-dirs.dirs") : std::string()) + c.appended);
        const auto installed = installedProgram (home / "prefix", "1.52.4");
        juce::ChildProcess program;
        ASSERT_TRUE (program.start (juce::StringArray { "env", "HOME=" + home.string(), "PLEKTRA_HOME=" + home.string(), "PATH=" + bin.string() + ":/usr/bin:/bin",
                                                        "LANG=C.UTF-8", "LANGUAGE=", "LC_ALL=", "XDG_CONFIG_HOME=", "PLEKTRA_UPDATE_FEED=" + base + "dirs.xml",
                                                        installed.string(), "Plektra", "silent" },
                                    juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
        const auto [pixels, list] = drawn ("ALDOR Software Update");
        ASSERT_TRUE (pixels.isValid()) << "the list window was never drawn: " << program.readAllProcessOutput();
        click (origin (list) + juce::Point<int> (540 - 126 + 52, 560 - 46 + 12)); // Download
        ASSERT_FALSE (windowNamed ("Download was completed.").empty()) << "the completion box did not show";
        ASSERT_TRUE (answerUntilTheEnd (program, "Download was completed.")) << "the program did not end after its completion box";
        EXPECT_EQ (readBytes (home / c.folder / "ALDOR Software Update/Plektra-D.tar.gz"), "the package\n");
        EXPECT_FALSE (fs::exists (home / "ALDOR Software Update")) << "stored in the home folder itself";
        EXPECT_FALSE (fs::exists (home.string() + "foo")) << "stored beside the home folder";
    }
}
} // namespace

namespace
{
// In Japanese every box of the program draws its title and message in letters a reader takes for
// Japanese, not in the empty squares of a face without them.
struct JapaneseBox
{
    std::string name, feed;
    bool installed;              // the product is installed: its newer package is offered and downloaded
    const char *title, *message; // as the program's Japanese text table has them
    unsigned status;
};

class JapaneseUpdateProgram : public UpdateProgram
{
protected:
    void showsJapanese (const JapaneseBox& c)
    {
        ASSERT_TRUE (plektra::test::hasProgram ("xdotool"));
        ASSERT_TRUE (plektra::test::hasProgram ("tesseract"));
        const auto home = plektra::test::freshDir ("update-ja-home");
        const auto bin = home / "bin";
        writeBytes (bin / "xdg-open", "#!/bin/sh\nexit 0\n");
        fs::permissions (bin / "xdg-open", fs::perms::owner_all);
        const auto program = c.installed ? installedProgram (home / "prefix", "1.52.4") : fs::path (PLEKTRA_SOFTWAREUPDATE);
        juce::ChildProcess update;
        ASSERT_TRUE (update.start (juce::StringArray { "env", "HOME=" + home.string(), "PLEKTRA_HOME=" + home.string(), "PATH=" + bin.string() + ":/usr/bin:/bin",
                                                       "LANG=C.UTF-8", "LANGUAGE=ja", "LC_ALL=", "XDG_CONFIG_HOME=", "PLEKTRA_UPDATE_FEED=" + c.feed,
                                                       program.string(), "Plektra", "verbose" },
                                   juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
        if (c.installed)
        {
            const auto [pixels, list] = drawn ("ALDOR Software Update");
            ASSERT_TRUE (pixels.isValid()) << "the list window was never drawn: " << update.readAllProcessOutput();
            // Its buttons speak the language too: Download and Quit at the bottom right.
            std::string buttons;
            EXPECT_GE (plektra::test::japanese::shareRead (pixels.getClippedImage ({ 540 - 260, 560 - 50, 260, 40 }), juce::String::fromUTF8 ("ダウンロード終了"),
                                                           "update-buttons", buttons),
                       plektra::test::japanese::mostLetters)
                << "read: " << buttons;
            click (origin (list) + juce::Point<int> (540 - 126 + 52, 560 - 46 + 12)); // Download
        }
        const auto [shot, box] = drawnBox (c.title);
        ASSERT_TRUE (shot.isValid()) << "the box was never drawn: " << update.readAllProcessOutput();
        std::string read;
        EXPECT_GE (plektra::test::japanese::shareRead (shot, juce::String::fromUTF8 (c.title) + juce::String::fromUTF8 (c.message),
                                                       "update-box-" + c.name, read),
                   plektra::test::japanese::mostLetters)
            << "read: " << read;
        // OK, centred at the bottom (a key can miss the box while the list stands behind it); once the
        // box is gone a further click meets the empty list, which does nothing.
        const auto size = shot.getBounds().getBottomRight();
        bool ended = false;
        for (int attempt = 0; attempt < 5 && ! ended; ++attempt)
        {
            click (origin (box) + juce::Point<int> (size.x / 2, size.y - 37));
            ended = update.waitForProcessToFinish (4000);
        }
        ASSERT_TRUE (ended) << "the program did not end with its box";
        EXPECT_EQ (update.getExitCode(), c.status);
    }
};

TEST_F (JapaneseUpdateProgram, ConnectionErrorBox)
{
    showsJapanese ({ "connection", "http://127.0.0.1:1/ja.xml", false, "インターネットに接続することができませんでした。",
                     "ネットワークに問題があるため、ソフトウェア・アップデートはアップデートを確認できませんでした。", 2 });
}

TEST_F (JapaneseUpdateProgram, NothingNewBox)
{
    const auto other = serve ("Plektra-W.zip", "another platform\n");
    writeBytes (dir / "www/ja-none.xml",
                feedText (itemText ("Plektra", "Windows", other.version, other.url, std::to_string (other.length), other.sha256)));
    showsJapanese ({ "nothing-new", base + "ja-none.xml", false, "お使いのソフトウェアは最新のものです。",
                     "ソフトウェア・アップデートには、お使いのコンピュータに適用できる新しいソフトウェアはありません。", 0 });
}

TEST_F (JapaneseUpdateProgram, DownloadFinishedBox)
{
    const auto package = serve ("Plektra-J.tar.gz", "the package\n");
    writeBytes (dir / "www/ja-one.xml", feedText (itemText ("Plektra", "Linux", package.version, package.url, std::to_string (package.length), package.sha256)));
    showsJapanese ({ "downloaded", base + "ja-one.xml", true, "ダウンロードが完了しました。", "アップデータを開いて、表示される指示に従ってインストールしてください。", 0 });
}
} // namespace
