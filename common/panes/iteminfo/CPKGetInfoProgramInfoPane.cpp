#include "common/panes/iteminfo/CPKGetInfoProgramInfoPane.h"

#include "common/gui/CPKLocalizationGui.h"
#include "common/library/CPKLibData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/online/CPKSearchManager.h"
#include "common/panes/iteminfo/CPKImageComponent.h"
#include "common/panes/iteminfo/CPKItemInfoSupport.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKTextEditor.h"
#include "common/widgets/CPKToggleButton.h"
#include "marlow_juce/common/CPKGuidManager.h"

CPKGetInfoProgramInfoPane::CPKGetInfoProgramInfoPane (const juce::String& componentName, bool plainSeparators, CPKLibData* it,
                                                      int current, int m)
    : CPKGetInfoFormPane (componentName, it, current, m)
{
    addFormChild (icon);
    makeLabel (title, juce::String(), "Name (0:00)");
    makeLabel (author, "ListView_Column_Author", juce::String());
    makeLabel (nameCaption, "LibItemAttr_Name", juce::String());
    makeEditor (nameEditor, "EditorName");
    makeLabel (songCaption, "LibItemAttr_Song", juce::String());
    makeEditor (songEditor, "EditorSong");
    makeLabel (yearCaption, "LibItemAttr_Year", juce::String());
    makeEditor (yearEditor, "EditorYear");
    makeLabel (artistCaption, "LibItemAttr_Artist", juce::String());
    makeEditor (artistEditor, "EditorArtist");
    makeLabel (trackCaption, "LibItemAttr_TrackNumber", juce::String());
    makeEditor (trackEditor, "EditorTrack");
    makeSeparator (trackSeparator, plainSeparators);
    makeEditor (totalTracksEditor, "EditorTotalTracks");
    makeLabel (albumCaption, "LibItemAttr_Album", juce::String());
    makeEditor (albumEditor, "EditorAlbum");
    makeLabel (discCaption, "LibItemAttr_DiscNumber", juce::String());
    makeEditor (discEditor, "EditorDisc");
    makeSeparator (discSeparator, plainSeparators);
    makeEditor (totalDiscsEditor, "EditorTotalDiscs");
    makeLabel (guitaristCaption, "LibItemAttr_Guitarist", juce::String());
    makeEditor (guitaristEditor, "EditorGuitarist");
    makeLabel (bpmCaption, "LibItemAttr_BPM", juce::String());
    makeEditor (bpmEditor, "EditorBPM");
    makeLabel (composerCaption, "LibItemAttr_Composer", juce::String());
    makeEditor (composerEditor, "EditorComposer");
    makeLabel (commentCaption, "LibItemAttr_Comment", juce::String());
    makeEditor<CPKTextEditor> (commentEditor, "EditorComment", true);
    makeLabel (genreCaption, "LibItemAttr_Genre", juce::String());
    makeEditor (genreEditor, "EditorGenre");
    makeCompilationToggle();

    collectTags();
    setUpChildren();
    setSize (512, 482);
    CPKGetInfoProgramInfoPane::showItem();
}

CPKGetInfoProgramInfoPane::~CPKGetInfoProgramInfoPane() = default;

juce::Label* CPKGetInfoProgramInfoPane::getAuthorLabel() const noexcept { return author.get(); }

void CPKGetInfoProgramInfoPane::setUpChildren()
{
    const bool online = iteminfo::isOnlineItem (item);
    setUpForm (online);
    author->setFont (iteminfo::font (39));
    localizeComponentText (author.get());
    for (auto* editor : getEditors())
        editor->setEnabled (! online);
    compilationToggle->setEnabled (! online);

    const auto who = iteminfo::authorShown (item, mode);
    author->setText (author->getText() + " : " + (who.isNotEmpty() ? who : juce::String ("-")), juce::dontSendNotification);
}

void CPKGetInfoProgramInfoPane::resized()
{
    layOutForm ({ { songCaption.get(), songEditor.get() }, { artistCaption.get(), artistEditor.get() },
                  { albumCaption.get(), albumEditor.get() }, { guitaristCaption.get(), guitaristEditor.get() },
                  { composerCaption.get(), composerEditor.get() } });
    author->setBounds (64, 64, getWidth() - 112, 16);
}

void CPKGetInfoProgramInfoPane::showItem()
{
    refreshSongInfo();
    refreshCompilation();
    title->setText (iteminfo::displayNameOf (item), juce::dontSendNotification);
    if (mode != 0)
        nameStateChanged (nameEditor->getText().isNotEmpty());
}

void CPKGetInfoProgramInfoPane::applyChanges()
{
    const bool changed = storeSongTags();
    if (mode == 1)
        saveAsNewProgram();
    else if (mode == 2)
        uploadItem();
    else if (changed && item != nullptr)
    {
        if (isCurrentProgram == 0)
            commitLibraryEdit();
        else
            describeCurrentProgram();
    }
}

CPKLibData* CPKGetInfoProgramInfoPane::addNewProgram (CPKLibData* captured, const juce::String& type)
{
    auto* target = iteminfo::chooseTargetLibrary (*libraryManager, type);
    if (captured == nullptr)
        return nullptr;
    if (auto* e = captured->getXml())
        iteminfo::writeAuthor (*e);
    auto* added = libraryManager->addItem (captured, target, { true, true });
    if (added == nullptr)
        iteminfo::releaseNode (captured);
    return added;
}

void CPKGetInfoProgramInfoPane::uploadCopy (CPKLibData* program, bool dropOriginalId)
{
    if (program == nullptr)
        return;
    auto* copy = CPKLibData::duplicateItem (program, juce::Uuid::null());
    auto* e = copy != nullptr ? copy->getXml() : nullptr;
    if (e == nullptr)
    {
        iteminfo::releaseNode (copy);
        return;
    }
    if (dropOriginalId)
        e->removeAttribute ("OriginalID");
    auto* guids = CPKGuidManager::instance();
    copy->id = guids != nullptr ? guids->createGuid() : CPKLibData::newId();
    e->setAttribute ("ID", guidToString (copy->id));
    iteminfo::writeAuthor (*e);
    // The request copies the element before it returns, so the copy goes back at once.
    if (auto* search = CPKSearchManager::instance())
        search->uploadProgram ({ e });
    iteminfo::releaseNode (copy);
}

void CPKGetInfoProgramInfoPane::uploadLibraryItem()
{
    auto* e = item != nullptr ? item->getXml() : nullptr;
    if (e == nullptr)
        return;
    uploadCopy (item->getMaster(), true);
    iteminfo::writeAuthor (*e);
    if (libraryManager != nullptr)
        libraryManager->markItemModified (item, true);
}

void CPKGetInfoProgramInfoPane::selectInLibrary (CPKLibData* list, const juce::Uuid& programId)
{
    if (libraryManager == nullptr || list == nullptr || programId.isNull())
        return;
    libraryManager->selectLibraryById (list->getEffectiveOriginalId(), false);
    libraryManager->requestItemSelection (programId);
}

void CPKGetInfoProgramInfoPane::textEditorTextChanged (juce::TextEditor&)
{
    if (mode != 0)
        nameStateChanged (nameEditor->getText().isNotEmpty());
}
