// What the pages write, and whom they tell, by mode, origin and Type, on the real library manager
// and effect engine.
#include "ItemInfoFixture.h"

#include "common/engine/CPKEffectManager.h"
#include "common/library/CPKSieveData.h"
#include "common/panes/iteminfo/CPKGetInfoDescPane.h"
#include "common/panes/iteminfo/CPKGetInfoEffectInfoPane.h"
#include "common/panes/iteminfo/CPKGetInfoMultiPane.h"
#include "common/panes/iteminfo/CPKGetInfoSieveInfoPane.h"
#include "common/panes/iteminfo/CPKGetInfoSongInfoPane.h"
#include "common/panes/iteminfo/CPKGetInfoTabPane.h"
#include "common/panes/iteminfo/CPKItemInfoWindow.h"
#include "common/widgets/CPKComboBox.h"
#include "common/widgets/CPKTextButton.h"
#include "common/widgets/CPKToggleButton.h"

using namespace headerfixture;

using ItemInfoApply = ItemInfoFixture;

namespace
{
juce::String attr (CPKLibData* item, const char* name) { return item->getXml()->getStringAttribute (name); }
} // namespace

// Get Info of a library program: nothing edited writes nothing; an edit writes, stamps once and
// makes the logged-in user its author whoever was stored (nobody logged in: no author).
TEST_F (ItemInfoApply, GetInfoOfALibraryProgramWritesOnlyEdits)
{
    auto* item = itemById (program1);
    item->getXml()->setAttribute ("DateModified", "2001/01/01 00:00:00");
    {
        CPKGetInfoPane pane (nullptr, item, 0, 0);
        pane.applyChanges();
    }
    EXPECT_TRUE (recorder.modified.empty());
    EXPECT_EQ (attr (item, "DateModified"), "2001/01/01 00:00:00");

    struct Case
    {
        const char* storedAuthor;
        const char* user;
        const char* expectedAuthor;
        const char* comment;
    };
    for (auto c : { Case { "", "tester", "tester", "Bright" }, Case { "Original Maker", "tester", "tester", "Bright and warm" },
                    Case { "Original Maker", "", "", "Bright and clean" } })
    {
        SCOPED_TRACE (juce::String (c.storedAuthor) + " / " + c.user);
        recorder.modified.clear();
        setUser (c.user);
        item->getXml()->setAttribute ("Author", c.storedAuthor);
        CPKGetInfoPane pane (nullptr, item, 0, 0);
        editorNamed (pane, "EditorComment")->setText (c.comment, false);
        pane.applyChanges();
        EXPECT_EQ (attr (item, "Comment"), c.comment);
        EXPECT_EQ (attr (item, "Author"), c.expectedAuthor);
        EXPECT_NE (attr (item, "DateModified"), "2001/01/01 00:00:00");
        EXPECT_EQ (recorder.modified, std::vector<CPKLibData*> { item });
    }
    EXPECT_EQ (xpathOfSavedLibrary ("string(//Item[@ID=\"" + juce::String (program1) + "\"]/@Comment)"), "Bright and clean");
    EXPECT_EQ (xpathOfSavedLibrary ("count(//Item[@ID=\"" + juce::String (program1) + "\"][@Author=\"\"])"), "1");
}

// The song page and the multi-item page follow the same rule: what they change gets the logged-in
// user as its author, in the library file as saved.
TEST_F (ItemInfoApply, SongAndMultiPagesMakeTheUserTheAuthorOfWhatTheyChange)
{
    auto* s = itemById (song);
    auto* p = itemById (program2);
    struct Case
    {
        const char* page;
        const char* user;
    };
    for (auto c : { Case { "song", "tester" }, Case { "multi", "tester" }, Case { "song", "" }, Case { "multi", "" } })
    {
        SCOPED_TRACE (juce::String (c.page) + " / " + c.user);
        setUser (c.user);
        for (auto* item : { s, p })
            item->getXml()->setAttribute ("Author", "Original Maker");
        if (juce::String (c.page) == "song")
        {
            CPKGetInfoSongInfoPane page (s, 0, 0);
            editorNamed (page, "EditorComment")->setText ("Edited", false);
            page.applyChanges();
        }
        else
        {
            CPKGetInfoMultiPane multi ({ s, p });
            multi.getBox ("Comment")->setToggleState (true, juce::dontSendNotification);
            multi.applyChanges();
        }
        for (auto* item : juce::String (c.page) == "song" ? std::vector<CPKLibData*> { s } : std::vector<CPKLibData*> { s, p })
            EXPECT_EQ (xpathOfSavedLibrary ("string(//Item[@ID=\"" + item->id.toString() + "\"]/@Author)"), c.user);
    }
}

// Saved as new or uploaded, a program's author line shows the name it goes out under, the user's,
// whoever made it; in Get Info it shows the stored author.
TEST_F (ItemInfoApply, TheAuthorLineShowsWhoTheProgramGoesOutUnder)
{
    auto* item = itemById (program2);
    auto authorLine = [&] (const char* stored, int mode, juce::String& text) {
        item->getXml()->setAttribute ("Author", stored);
        CPKGetInfoEffectInfoPane page (item, 0, mode);
        auto* line = page.getAuthorLabel();
        text = line->getText();
        return line->createComponentSnapshot (line->getLocalBounds(), true, 1.0f);
    };
    juce::String byMaker, byUser, inGetInfo;
    const auto uploadOfMakers = authorLine ("ALDOR", 2, byMaker);
    const auto uploadOfUsers = authorLine ("tester", 2, byUser);
    const auto getInfoOfMakers = authorLine ("ALDOR", 0, inGetInfo);
    EXPECT_TRUE (byMaker.endsWith (" : tester")) << byMaker;
    EXPECT_TRUE (inGetInfo.endsWith (" : ALDOR")) << inGetInfo;
    auto same = [] (const juce::Image& a, const juce::Image& b) {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return a.getBounds() == b.getBounds();
    };
    EXPECT_TRUE (same (uploadOfMakers, uploadOfUsers));
    EXPECT_FALSE (same (uploadOfMakers, getInfoOfMakers));
}

// The song page's title counts the whole seconds of "Time".
TEST_F (ItemInfoApply, SongTitleShowsTheWholeSecondsOfItsTime)
{
    struct Case
    {
        const char* time;
        const char* shown;
    };
    auto* s = itemById (song);
    for (auto c : { Case { "245", "(4:05)" }, Case { "245.9", "(4:05)" }, Case { "3725", "(1:02:05)" }, Case { nullptr, "(0:00)" } })
    {
        SCOPED_TRACE (c.shown);
        if (c.time != nullptr)
            s->getXml()->setAttribute ("Time", c.time);
        else
            s->getXml()->removeAttribute ("Time");
        CPKGetInfoSongInfoPane page (s, 0, 0);
        EXPECT_TRUE (page.getTitleLabel()->getText().endsWith (juce::String (" ") + c.shown)) << page.getTitleLabel()->getText();
    }
}

// A lone "0" clears a count, "00" stays; an emptied name keeps the stored one; Get Info of the
// engine's program goes to the engine and writes no author.
TEST_F (ItemInfoApply, CountsNamesAndTheCurrentProgram)
{
    auto* item = itemById (program2);
    item->getXml()->setAttribute ("TrackNumber", "5");
    {
        CPKGetInfoEffectInfoPane page (item, 0, 0);
        editorNamed (page, "EditorTrack")->setText ("0", false);
        editorNamed (page, "EditorDisc")->setText ("00", false);
        editorNamed (page, "EditorName")->setText ({}, false);
        page.applyChanges();
    }
    EXPECT_EQ (attr (item, "TrackNumber"), "");
    EXPECT_EQ (attr (item, "DiscNumber"), "00");
    EXPECT_EQ (attr (item, "Name"), "Second Program");

    recorder.modified.clear();
    auto* current = program();
    ASSERT_NE (current, nullptr);
    current->getXml()->setAttribute ("Author", "");
    CPKGetInfoEffectInfoPane page (current, 1, 0);
    editorNamed (page, "EditorComment")->setText ("Live edit", false);
    page.applyChanges();
    EXPECT_EQ (attr (program(), "Comment"), "Live edit");
    EXPECT_EQ (attr (program(), "Author"), "");
    EXPECT_TRUE (recorder.modified.empty());
}

// Save as new from the effect header: the new program lands in the master library of guitar
// programs (the songs' master was selected), becomes the engine's program with a new ID and the
// user as author, carries the description typed on the other tab, and is selected.
TEST_F (ItemInfoApply, SaveAsNewGuitarProgramStoresAndSelectsIt)
{
    library->setSelectedLibrary (nodeById (CPKLibraryManager::allMusicId), true);
    const auto oldId = program()->id;
    auto* masterBefore = nodeById (CPKLibraryManager::allEffectProgramsId);
    const auto countBefore = masterBefore->children.size();
    {
        CPKGetInfoPane pane (nullptr, program(), 1, 1);
        EXPECT_EQ (pane.getOkButton()->getButtonText(), "Save");
        EXPECT_FALSE (pane.getPreviousButton()->isVisible());
        editorNamed (pane, "EditorName")->setText ("My New Sound", false);
        pane.getTabPane()->getDescriptionPage();
        dynamic_cast<CPKGetInfoDescPane*> (pane.getTabPane()->getDescriptionPage())->getEditor()->setText ("For the bridge", false);
        pane.confirm();
    }
    ASSERT_EQ (masterBefore->children.size(), countBefore + 1);
    auto* added = masterBefore->children.back();
    EXPECT_EQ (attr (added, "Name"), "My New Sound");
    EXPECT_EQ (attr (added, "Author"), "tester");
    EXPECT_EQ (attr (added, "Description"), "For the bridge");
    EXPECT_NE (added->id, oldId);
    EXPECT_EQ (program()->id, added->id);
    EXPECT_EQ (library->getSelectedLibrary (false), masterBefore);
}

// A Get Info of the engine's Sieve program describes it and stores no new program; save as new does.
TEST_F (ItemInfoApply, SieveGetInfoNoLongerSavesANewProgram)
{
    auto sieve = engine->holdCurrentSieveProgram();
    ASSERT_NE (sieve, nullptr) << "the engine starts with its Sieve template";
    auto* master = nodeById (CPKLibraryManager::allSieveProgramsId);
    ASSERT_NE (master, nullptr);
    const auto before = master->children.size();
    {
        CPKGetInfoSieveInfoPane page (sieve.get(), 1, 0);
        editorNamed (page, "EditorArtist")->setText ("Someone", false);
        page.applyChanges();
    }
    EXPECT_EQ (master->children.size(), before);
    EXPECT_EQ (attr (engine->getCurrentSieveProgram(), "Artist"), "Someone");
    {
        CPKGetInfoSieveInfoPane page (engine->getCurrentSieveProgram(), 1, 1);
        editorNamed (page, "EditorName")->setText ("Saved Sieve", false);
        page.applyChanges();
    }
    ASSERT_EQ (master->children.size(), before + 1);
    EXPECT_EQ (attr (master->children.back(), "Name"), "Saved Sieve");
    EXPECT_EQ (attr (master->children.back(), "Author"), "tester");
}

// The window picks page and title by mode, count and Type; a song cannot be saved as new or uploaded.
TEST_F (ItemInfoApply, WindowChoosesPageAndTitle)
{
    struct Case
    {
        std::vector<const char*> ids;
        int mode;
        const char* titleKey;
        bool multi;
    };
    const Case cases[] = {
        { { program1 }, 0, "DialogWindowTitle_GetInfo", false },
        { { program1, song }, 0, "DialogWindowTitle_GetInfoMultiple", true },
        { { program1 }, 1, "DialogWindowTitle_SavingAsNewGuitarProgram", false },
        { { program1, program2 }, 2, "DialogWindowTitle_UploadingGuitarProgram", false },
        { { song }, 2, "", false },
        { { song }, 1, "", false },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.titleKey) + " mode " + juce::String (c.mode));
        juce::Array<CPKLibData*> items;
        for (auto* id : c.ids)
            items.add (itemById (id));
        juce::String key;
        std::unique_ptr<juce::Component> page (CPKItemInfoWindow::createPage (nullptr, items, 0, c.mode, key));
        EXPECT_EQ (key, c.titleKey);
        EXPECT_EQ (page != nullptr, juce::String (c.titleKey).isNotEmpty());
        EXPECT_EQ (dynamic_cast<CPKGetInfoMultiPane*> (page.get()) != nullptr, c.multi);
        if (page != nullptr)
        {
            EXPECT_EQ (page->getWidth(), c.multi ? 560 : 544);
        }
    }
    dialogs.messages.clear();
    EXPECT_EQ (CPKItemInfoWindow::showModal (nullptr, { itemById (song) }, 0, 2), 0);
    ASSERT_EQ (dialogs.messages.size(), 1u);
    EXPECT_EQ (dialogs.messages[0].message, CMBXResource::instance()->getString ("ItemInfo_OnlyProgramsCanBeSaved_Message"));
}

// An online item is shown read-only: Close, no Cancel, disabled fields, nothing applied.
TEST_F (ItemInfoApply, OnlineItemIsReadOnly)
{
    auto* item = itemById (program2);
    item->getXml()->setAttribute ("Place", "Online");
    CPKGetInfoPane pane (nullptr, item, 0, 0);
    EXPECT_EQ (pane.getOkButton()->getButtonText(), "Close");
    EXPECT_FALSE (pane.getCancelButton()->isVisible());
    auto* name = editorNamed (pane, "EditorName");
    EXPECT_FALSE (name->isEnabled());
    name->setText ("Changed", false);
    pane.confirm();
    EXPECT_EQ (attr (item, "Name"), "Second Program");
    EXPECT_TRUE (recorder.modified.empty());
}

// Return in an information page's editor confirms the whole dialog: the description typed on the
// other tab is written too.
TEST_F (ItemInfoApply, ReturnInAnEditorAppliesEveryTab)
{
    auto* item = itemById (program1);
    CPKGetInfoPane pane (nullptr, item, 0, 0);
    auto* description = dynamic_cast<CPKGetInfoDescPane*> (pane.getTabPane()->getDescriptionPage());
    ASSERT_NE (description, nullptr);
    description->getEditor()->setText ("Typed first", false);
    auto* artist = editorNamed (pane, "EditorArtist");
    artist->setText ("Typed second", false);
    artist->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pump(); // the editor tells its listeners through a posted message
    EXPECT_EQ (attr (item, "Description"), "Typed first");
    EXPECT_EQ (attr (item, "Artist"), "Typed second");
}

// Several items: common values shown, a typed field ticks its box (Genre only when the user ticks it),
// Compilation starts at No whatever the items hold, and the listeners hear once however many items
// changed.
TEST_F (ItemInfoApply, MultiPageWritesTickedFieldsAndTellsOnce)
{
    auto* a = itemById (program1);
    auto* b = itemById (program2);
    auto* s = itemById (song);
    for (auto* item : { a, b, s })
    {
        item->getXml()->setAttribute ("Artist", "Same");
        item->getXml()->setAttribute ("Compilation", 1);
    }
    a->getXml()->setAttribute ("Album", "One");
    b->getXml()->setAttribute ("Album", "Two");
    const int countA = a->getRefCount();
    {
        CPKGetInfoMultiPane multi ({ a, b, s });
        EXPECT_EQ (a->getRefCount(), countA + 1);
        EXPECT_EQ (multi.getEditor ("Artist")->getText(), "Same");
        EXPECT_EQ (multi.getEditor ("Album")->getText(), "");
        EXPECT_EQ (multi.getCompilationCombo()->getSelectedId(), 1);
        for (auto& f : multi.getFields())
            EXPECT_FALSE (f.box->getToggleState()) << f.attribute;

        auto type = [] (juce::TextEditor* e, const char* text) {
            e->setText ({}, false);
            e->insertTextAtCaret (text);
            pump(); // the editor tells its listeners through a posted message
        };
        type (multi.getEditor ("Genre"), "Jazz");
        EXPECT_FALSE (multi.getBox ("Genre")->getToggleState());
        multi.getBox ("Genre")->setToggleState (true, juce::dontSendNotification);
        multi.getCompilationCombo()->setSelectedId (2);
        pump(); // the combo box tells its listeners through a posted message
        EXPECT_TRUE (multi.getCompilationBox()->getToggleState());
        type (multi.getEditor ("SongName"), "Shared Song");
        type (multi.getEditor ("TrackNumber"), "0");
        multi.applyChanges();
    }
    EXPECT_EQ (a->getRefCount(), countA);
    for (auto* item : { a, b, s })
    {
        EXPECT_EQ (attr (item, "Genre"), "Jazz");
        EXPECT_EQ (attr (item, "TrackNumber"), "");
        EXPECT_EQ (attr (item, "Compilation"), "1");
        EXPECT_TRUE (item->getXml()->hasAttribute ("DateModified"));
    }
    EXPECT_EQ (attr (a, "SongName"), "Shared Song");
    EXPECT_FALSE (s->getXml()->hasAttribute ("SongName"));
    EXPECT_EQ (recorder.modified.size(), 1u);

    // Typed but not ticked, Genre is not written; its box ticked alone with the flags mixed,
    // Compilation is written as No into every item.
    b->getXml()->setAttribute ("Compilation", 0);
    recorder.modified.clear();
    {
        CPKGetInfoMultiPane mixed ({ a, b });
        EXPECT_EQ (mixed.getCompilationCombo()->getSelectedId(), 1);
        mixed.getEditor ("Genre")->setText ({}, false);
        mixed.getEditor ("Genre")->insertTextAtCaret ("Blues");
        pump();
        mixed.getCompilationBox()->setToggleState (true, juce::dontSendNotification);
        mixed.applyChanges();
    }
    EXPECT_EQ (attr (a, "Compilation"), "0");
    EXPECT_EQ (attr (b, "Compilation"), "0");
    EXPECT_EQ (attr (a, "Genre"), "Jazz");
    EXPECT_EQ (recorder.modified.size(), 1u);
    EXPECT_EQ (xpathOfSavedLibrary ("count(//Item[@ID=\"" + juce::String (program1) + "\" or @ID=\"" + juce::String (program2)
                                    + "\"][@Compilation=\"0\"])"),
               "2");
}
