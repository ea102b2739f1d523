/*
 * Builds the four pages that mostly display things and compares their children with tables of
 * names, texts and bounds. The rest is largely proof that nothing else happens: clicks are queued,
 * messages are pumped, and then the recorded dialogs, addresses, settings or child views are
 * checked. The Reference page is the one whose links act, so its addresses go through the
 * fixture's dialog service and its folder opener is replaced for the test. The last test draws
 * those links into images and studies the pixels to see that no caption was cut short.
 */
#include "tests/common/panes/debugtabs/DebugTabFixture.h"

#include "common/debug/CPKDebugInfoPane.h"
#include "common/debug/CPKDebugListPane.h"
#include "common/debug/CPKDebugReferencePane.h"
#include "common/debug/CPKDebugStyle.h"
#include "common/debug/m_pDebugDialogPane.h"
#include "common/library/CPKLibraryManager.h"
#include "common/library/CPKVersion.h"
#include "common/panes/library/CPKFolderView.h"
#include "tests/support/TestSupport.h"

// The pages that only show things: Info, Dialog, Reference and List.

TEST_F (DebugTabs, InfoShowsTheTitleAndAFixedVersionLineAndHidesTheHintAboveTheTop)
{
    CPKDebugInfoPane info;
    EXPECT_EQ (info.getName(), "DebugInfoPane");
    EXPECT_EQ (info.getBounds(), juce::Rectangle<int> (0, 0, 450, 350));
    // The same line whatever version the build carries.
    const std::string version = "Plektra Version 1.0.0.1";
    // If the build's own version were the same, a page showing the real version would pass
    // unnoticed.
    ASSERT_NE (getVersionString (true), "1.0.0.1") << "a build of this version could not tell the fixed line from its own";
    const TabRow rows[] = {
        { "LabelPlaybaskBuffer", "INFO\n", 5, 5, 100, 25 },
        { "new label", "Click the next link if you want to know a change of Plektra.", 10, -75, 395, 24 },
        { "Changelist", "Changelist", 15, -50, 65, 18 },
        { "LabelVersion", version.c_str(), 20, 45, 150, 24 },
    };
    juce::Component* children[] = { info.getTitleLabel(), info.getHintLabel(), info.getChangelistLink(), info.getVersionLabel() };
    for (int i = 0; i < 4; ++i)
        expectRow (children[i], rows[i], i);
    expectDebugLabel (*info.getTitleLabel(), 18.0f, true);
    expectDebugLabel (*info.getVersionLabel(), 15.0f, false);
    info.setSize (500, 300);
    // Widths follow the page: 100 * 500 / 450 = 111.1, cut to 111.
    EXPECT_EQ (info.getTitleLabel()->getWidth(), 111);
    // Wholly above the top edge whatever the size: never visible.
    EXPECT_LE (info.getHintLabel()->getBottom(), 0);
    // At the first size the hint ends at -75 + 24 = -51 and the link at -50 + 18 = -32, both above
    // the edge at 0.
    EXPECT_LE (info.getChangelistLink()->getBottom(), 0);
    EXPECT_GT (inkedPixels (shoot (info, "info")), 100);
}

TEST_F (DebugTabs, DialogHasItsTwentyNineChildrenAndNoButtonDoesAnything)
{
    m_pDebugDialogPane dialog;
    EXPECT_EQ (dialog.getName(), "DebugDialogPane");
    EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (0, 0, 450, 450));
    // Rows are matched by child index, because names such as "ButtonReserved" and
    // "GuitarButtonInfo" occur several times.
    const TabRow rows[] = {
        { "GroupGuitarProgram", "Guitar Program", 16, 120, 416, 80 }, { "GroupGeneral", "General", 16, 33, 416, 80 },
        { "LabelTitle", "Dialog", 5, 5, 100, 25 },                     { "ButtonPreference", "Preference", 24, 49, 128, 23 },
        { "GuitarButtonSaveAs", "Save As", 296, 136, 128, 24 },        { "GuitarButtonInfo", "Info", 160, 136, 128, 24 },
        { "GuitarButtonUpload", "Upload", 24, 136, 128, 24 },          { "ButtonReserved", "Reserved", 24, 81, 128, 24 },
        { "ButtonReserved", "Reserved", 160, 49, 128, 24 },            { "ButtonReserved", "Reserved", 296, 49, 128, 24 },
        { "ButtonReserved", "Reserved", 160, 81, 128, 24 },            { "ButtonReserved", "Reserved", 296, 81, 128, 24 },
        { "ButtonReserved", "Reserved", 160, 168, 128, 24 },           { "ButtonReserved", "Reserved", 24, 168, 128, 24 },
        { "ButtonReserved", "Reserved", 296, 168, 128, 24 },           { "GroupChaff", "C-HAFF", 16, 207, 416, 80 },
        { "GuitarButtonSaveAs", "Save As", 296, 223, 128, 24 },        { "GuitarButtonInfo", "Info", 160, 223, 128, 24 },
        { "GuitarButtonUpload", "Upload", 24, 223, 128, 24 },          { "ButtonReserved", "Reserved", 160, 255, 128, 24 },
        { "ButtonReserved", "Reserved", 24, 255, 128, 24 },            { "ButtonReserved", "Reserved", 296, 255, 128, 24 },
        { "GroupMusic", "Music", 16, 295, 416, 80 },                   { "GuitarButtonSaveAs", "Reserved", 296, 311, 128, 24 },
        { "GuitarButtonInfo", "Info", 160, 311, 128, 24 },             { "GuitarButtonUpload", "Upload", 24, 311, 128, 24 },
        { "ButtonReserved", "Reserved", 160, 343, 128, 24 },           { "ButtonReserved", "Reserved", 24, 343, 128, 24 },
        { "ButtonReserved", "Reserved", 296, 343, 128, 24 },
    };
    // The bound is the page's own count, so the table must keep as many rows as numChildren says.
    for (int i = 0; i < m_pDebugDialogPane::numChildren; ++i)
        expectRow (dialog.getChild (i), rows[i], i);
    expectDebugLabel (*dynamic_cast<juce::Label*> (dialog.getChild (2)), 18.0f, true);
    dialog.setSize (500, 450);
    EXPECT_EQ (dialog.getChild (2)->getWidth(), 111);

    // A click on every button changes nothing: no message, no address, no setting, no child.
    const auto settingsBefore = CPKPreferences::instance()->getDocument()->toString();
    // The cast picks out the 24 buttons and passes over the four groups and the title.
    for (int i = 0; i < m_pDebugDialogPane::numChildren; ++i)
        if (auto* b = dynamic_cast<juce::TextButton*> (dialog.getChild (i)))
        {
            EXPECT_EQ (b->findColour (juce::TextButton::buttonColourId), juce::Colour (0xffbbbbbb));
            b->triggerClick();
        }
    // The clicks were only queued in the loop; this delivers them, so the checks that follow must
    // stay after it.
    pump();
    EXPECT_TRUE (dialogs.messages.empty());
    EXPECT_TRUE (dialogs.urls.empty());
    // Comparing the whole document as text catches a change to any setting without having to list
    // them.
    EXPECT_EQ (CPKPreferences::instance()->getDocument()->toString(), settingsBefore);
    EXPECT_EQ (dialog.getNumChildComponents(), m_pDebugDialogPane::numChildren);
    EXPECT_GT (inkedPixels (shoot (dialog, "dialog")), 500);
}

namespace
{
// The private IPv4 ranges and the loopback: no link of a shipped program may point into them.
bool isPrivateNetworkAddress (const juce::String& url)
{
    const auto host = juce::URL (url).getDomain();
    juce::StringArray parts;
    parts.addTokens (host, ".", {});
    // Four parts made of digits are taken as an IPv4 address. Otherwise the host is a name, and
    // localhost is the one name that counts as private.
    if (parts.size() != 4 || ! host.containsOnly ("0123456789."))
        return host == "localhost";
    const int a = parts[0].getIntValue(), b = parts[1].getIntValue();
    // For 172 the second part decides: 172.20 is private and 172.32 is not. The link-local range
    // 169.254 is refused as well.
    return a == 10 || a == 127 || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168) || (a == 169 && b == 254);
}
} // namespace

TEST_F (DebugTabs, ReferenceLinksOpenTheirAddressesThroughTheDialogServiceAndNoneIsPrivate)
{
    std::vector<juce::File> foldersOpened;
    // folderOpener returns a reference to a function shared by the whole program, so the old one
    // is kept here and put back on the last line.
    auto keep = CPKDebugReferencePane::folderOpener();
    // Records the folder instead of opening it. The lambda refers to the local vector, so it must
    // not stay installed after this test.
    CPKDebugReferencePane::folderOpener() = [&foldersOpened] (const juce::File& f) {
        foldersOpened.push_back (f);
        return true;
    };
    {
        // The page has its own block so that it is gone before the real opener returns.
        CPKDebugReferencePane reference;
        EXPECT_EQ (reference.getName(), "DebugReferencePane");
        const TabRow rows[] = {
            { "JUCE API", "JUCE API", 30, 140, 50, 18 },
            { "Plektra WIKI", "Plektra WIKI", 260, 140, 75, 18 },
            { "JUCE FORUM", "JUCE FORUM", 100, 140, 70, 18 },
            { " ALDOR UK", " ALDOR UK", 195, 140, 45, 18 },
            { "LabelPlaybaskBuffer", "LINK", 5, 5, 100, 25 },
            { "new label", "Click the next link if you want to know a change of Plektra.", 10, -75, 395, 24 },
            { "new label", "for development", 25, 115, 150, 24 },
            { "Changelist", "Changelist", 15, -50, 65, 18 },
        };
        // getLink takes the child's number counted from 1. Numbers 5 to 7 are the three labels,
        // which is why the links jump from 4 to 8.
        juce::Component* children[] = { reference.getLink (1), reference.getLink (2), reference.getLink (3), reference.getLink (4),
                                        reference.getTitleLabel(), reference.getHintLabel(), reference.getCaptionLabel(), reference.getLink (8) };
        for (int i = 0; i < 8; ++i)
            expectRow (children[i], rows[i], i);
        expectDebugLabel (*reference.getTitleLabel(), 18.0f, true);
        expectDebugLabel (*reference.getCaptionLabel(), 15.0f, false);

        // The brand's site is the Help menu's address for it.
        EXPECT_EQ (reference.getLink (4)->getAddress(), CMBXResource::instance()->getString ("URL_ALDORSITE"));
        EXPECT_TRUE (reference.getLink (4)->getAddress().startsWith ("https://"));
        // Link 2 is left out because it opens a folder instead of an address; it has its own check
        // below.
        for (int member : { 1, 3, 4, 8 })
        {
            auto* link = reference.getLink (member);
            EXPECT_EQ (link->getTooltip(), link->getAddress());
            link->triggerClick();
        }
        pump();
        // In the order of the clicks. Link 8, the changelist, leads to the same address as link 1,
        // which therefore appears twice.
        const std::vector<juce::String> expected { CPKDebugReferencePane::juceApiAddress, CPKDebugReferencePane::juceForumAddress,
                                                   reference.getLink (4)->getAddress(), CPKDebugReferencePane::juceApiAddress };
        EXPECT_EQ (dialogs.urls, expected);
        for (const auto& url : dialogs.urls)
            EXPECT_FALSE (isPrivateNetworkAddress (url)) << url;
        EXPECT_TRUE (isPrivateNetworkAddress ("http://192.168.1.10/wiki")) << "the check itself";

        // The wiki opens the installed documentation, not a server.
        reference.getLink (2)->triggerClick();
        pump();
        // ASSERT, because the next line reads element 0 and must not run on an empty vector.
        ASSERT_EQ (foldersOpened.size(), 1u);
        EXPECT_EQ (foldersOpened[0], CPKDebugReferencePane::documentationFolder());
        // Still the four addresses from before: link 2 added none.
        EXPECT_EQ (dialogs.urls.size(), expected.size());

        reference.setSize (500, 350);
        EXPECT_EQ (reference.getTitleLabel()->getWidth(), 111);
        EXPECT_GT (inkedPixels (shoot (reference, "reference")), 200);
    }
    CPKDebugReferencePane::folderOpener() = keep;
}

TEST_F (DebugTabs, ListKeepsTheViewOfTheNodeSelectedWhenItWasBuilt)
{
    {
        // Nothing selected: an empty component below the top row.
        CPKDebugListPane empty;
        EXPECT_EQ (empty.getName(), "PKDebugListPane");
        expectRow (empty.getChooseButton(), { "ButtonChoose", "Choose...", 16, 8, 150, 24 }, 0);
        expectRow (empty.getSearchEditor(), { "EditorSearch", "", 184, 8, 400, 24 }, 1);
        ASSERT_NE (empty.getListView(), nullptr);
        // The top row ends at 8 + 24 = 32, and the view fills the page from 40 down to 400.
        EXPECT_EQ (empty.getListView()->getBounds(), juce::Rectangle<int> (0, 40, 600, 360));
        EXPECT_EQ (empty.getListView()->getNumChildComponents(), 0);
    }

    // Done before the library is asked for, so that it starts from an empty folder and not from
    // what an earlier run left behind.
    setenv ("PLEKTRA_HOME", plektra::test::freshDir ("debuglist").c_str(), 1);
    auto* library = CPKLibraryManager::getInstance();
    ASSERT_EQ (library->initialise(), CPKLibraryManager::loadedNormally);
    // Nodes are looked up by fixed id, which does not depend on their captions. Both must exist in
    // a freshly initialised library.
    auto* folder = library->findNode (juce::Uuid ("f073fb1f90c9214aa6466a5a26af966a"), nullptr, true);
    auto* allMusic = library->findNode (juce::Uuid ("3f0a9d5e7c2b4e61a8d4b0c7e915f2a3"), nullptr, true);
    ASSERT_NE (folder, nullptr);
    ASSERT_NE (allMusic, nullptr);
    // The selection has to be made before the page is built, since the page takes its view at
    // construction and keeps it.
    library->setSelectedLibrary (folder, true);
    pump();
    {
        CPKDebugListPane list;
        auto* view = list.getListView();
        ASSERT_NE (dynamic_cast<CPKFolderView*> (view), nullptr) << "the folder's view, made by the main window's factory";

        // Another selection in the main window and the page's own controls change nothing.
        library->setSelectedLibrary (allMusic, true);
        list.getChooseButton()->triggerClick();
        // The second argument makes the editor announce the change as typing would; the Return key
        // that follows covers the other way to start a search.
        list.getSearchEditor()->setText ("riff", true);
        list.getSearchEditor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        pump();
        // Compares pointers: a new view of the same folder would also fail.
        EXPECT_EQ (list.getListView(), view);
        EXPECT_EQ (list.getSearchEditor()->getText(), "riff");
        EXPECT_TRUE (dialogs.messages.empty());
        EXPECT_GT (inkedPixels (shoot (list, "list")), 50);
    }
    // With the page gone, messages still waiting are delivered while the library exists; after
    // releaseInstance it would be too late for them.
    pump();
    CPKLibraryManager::releaseInstance();
}

// The Reference links read whole at their own widths: the caption ends in its last letter, as tall
// as the letters before it, not in an ellipsis's dots at the foot of the line.
TEST_F (DebugTabs, ReferenceLinksFitTheirWholeCaptionsIntoTheirWidths)
{
    CPKDebugReferencePane reference;
    for (int member : { 1, 2, 3, 4 })
    {
        auto* link = reference.getLink (member);
        SCOPED_TRACE (link->getButtonText());
        // Black text lets a pixel be judged by darkness, whatever colour the page gave its links.
        link->setColour (juce::HyperlinkButton::textColourId, juce::Colours::black);
        const auto image = link->createComponentSnapshot (link->getLocalBounds());
        const int w = image.getWidth(), h = image.getHeight();
        // Both conditions are needed: a transparent background pixel has no brightness either, so
        // alpha tells it from ink, and the alpha limit drops the faint edges of smoothed letters.
        auto inked = [&] (int x, int y) { return image.getPixelAt (x, y).getAlpha() > 100 && image.getPixelAt (x, y).getBrightness() < 0.5f; };
        // The underline: rows inked across most of the text.
        std::vector<bool> underline ((size_t) h, false);
        for (int y = 0; y < h; ++y)
        {
            int n = 0;
            for (int x = 0; x < w; ++x)
                n += inked (x, y) ? 1 : 0;
            // On a link 50 pixels wide a row counts as underline from 26 inked pixels. Left in,
            // the underline would join the letters into one long run.
            underline[(size_t) y] = n > w / 2;
        }
        // Each run of inked columns above the underline: its top and bottom rows.
        struct Run { int top, bottom; };
        // A run is a stretch of neighbouring inked columns, often one letter, though letters that
        // touch share a run. The dots of an ellipsis would come out as separate, very low runs.
        std::vector<Run> runs;
        bool inRun = false;
        for (int x = 0; x < w; ++x)
        {
            // These start values mean an empty column: bottom stays at -1 if no inked pixel is
            // found, and that closes the current run.
            int top = h, bottom = -1;
            for (int y = 0; y < h; ++y)
                if (! underline[(size_t) y] && inked (x, y))
                {
                    top = std::min (top, y);
                    bottom = std::max (bottom, y);
                }
            if (bottom < 0)
            {
                inRun = false;
                continue;
            }
            // The first inked column after a gap opens a run; later ones stretch its top and
            // bottom to cover theirs.
            if (! inRun)
                runs.push_back ({ top, bottom });
            else
                runs.back() = { std::min (runs.back().top, top), std::max (runs.back().bottom, bottom) };
            inRun = true;
        }
        // With a single run the last would also be the tallest, and the comparison below would
        // always pass.
        ASSERT_GE (runs.size(), 2u);
        int tallest = 0;
        for (auto& r : runs)
            tallest = std::max (tallest, r.bottom - r.top + 1);
        const auto& last = runs.back();
        // If the tallest run has 9 rows, 9 / 2 gives 4 and the last run needs at least 5; a dot 2
        // rows high fails.
        EXPECT_GT (last.bottom - last.top + 1, tallest / 2) << "the caption ends in a dot " << (last.bottom - last.top + 1)
                                                            << " px high, its letters are " << tallest;
    }
}
