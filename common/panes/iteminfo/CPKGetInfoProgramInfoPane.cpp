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

namespace
{
template <typename T, typename... Args>
T& addProgramChild (juce::Component& page, std::unique_ptr<T>& slot, Args&&... args)
{
    slot = std::make_unique<T> (std::forward<Args> (args)...);
    page.addAndMakeVisible (*slot);
    return *slot;
}

void makeProgramCaption (juce::Component& page, std::unique_ptr<CPKLabel>& slot, const char* key)
{
    auto& label = addProgramChild (page, slot, key, juce::String());
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false, false);
}

void makeProgramEditor (juce::Component& page, std::unique_ptr<CPKTextEditor>& slot, const char* name, bool multiLine = false)
{
    auto& editor = addProgramChild (page, slot, name, (juce::juce_wchar) 0);
    iteminfo::setUpFormEditor (editor, multiLine, false);
}
} // namespace

CPKGetInfoProgramInfoPane::CPKGetInfoProgramInfoPane (const juce::String& componentName, bool plainSeparators, CPKLibData* it,
                                                      int current, int m)
    : juce::Component (componentName), ItemDataDisplayBase (it, current, m)
{
    auto& page = *this;
    addProgramChild (page, icon);
    auto& titleLabel = addProgramChild (page, title, juce::String(), "Name (0:00)");
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setEditable (false, false);
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    makeProgramCaption (page, author, "ListView_Column_Author");
    author->setColour (juce::Label::textColourId, juce::Colours::white);
    makeProgramCaption (page, nameCaption, "LibItemAttr_Name");
    makeProgramEditor (page, nameEditor, "EditorName");
    makeProgramCaption (page, songCaption, "LibItemAttr_Song");
    makeProgramEditor (page, songEditor, "EditorSong");
    makeProgramCaption (page, yearCaption, "LibItemAttr_Year");
    makeProgramEditor (page, yearEditor, "EditorYear");
    makeProgramCaption (page, artistCaption, "LibItemAttr_Artist");
    makeProgramEditor (page, artistEditor, "EditorArtist");
    makeProgramCaption (page, trackCaption, "LibItemAttr_TrackNumber");
    makeProgramEditor (page, trackEditor, "EditorTrack");
    auto separator = [&] (std::unique_ptr<juce::Label>& slot) {
        if (plainSeparators)
            slot = std::make_unique<juce::Label> (juce::String(), "/");
        else
            slot = std::make_unique<CPKLabel> (juce::String(), "/");
        addAndMakeVisible (*slot);
        slot->setJustificationType (juce::Justification::centred);
        slot->setEditable (false, false);
    };
    separator (trackSeparator);
    makeProgramEditor (page, totalTracksEditor, "EditorTotalTracks");
    makeProgramCaption (page, albumCaption, "LibItemAttr_Album");
    makeProgramEditor (page, albumEditor, "EditorAlbum");
    makeProgramCaption (page, discCaption, "LibItemAttr_DiscNumber");
    makeProgramEditor (page, discEditor, "EditorDisc");
    separator (discSeparator);
    makeProgramEditor (page, totalDiscsEditor, "EditorTotalDiscs");
    makeProgramCaption (page, guitaristCaption, "LibItemAttr_Guitarist");
    makeProgramEditor (page, guitaristEditor, "EditorGuitarist");
    makeProgramCaption (page, bpmCaption, "LibItemAttr_BPM");
    makeProgramEditor (page, bpmEditor, "EditorBPM");
    makeProgramCaption (page, composerCaption, "LibItemAttr_Composer");
    makeProgramEditor (page, composerEditor, "EditorComposer");
    makeProgramCaption (page, commentCaption, "LibItemAttr_Comment");
    makeProgramEditor (page, commentEditor, "EditorComment", true);
    makeProgramCaption (page, genreCaption, "LibItemAttr_Genre");
    makeProgramEditor (page, genreEditor, "EditorGenre");
    addProgramChild (page, compilationToggle, "ItemInfoAttribute_PartOfACompilation");
    compilationToggle->addListener (this);

    tags = { nameEditor.get(), songEditor.get(), artistEditor.get(), guitaristEditor.get(), yearEditor.get(),
             trackEditor.get(), totalTracksEditor.get(), albumEditor.get(), discEditor.get(), totalDiscsEditor.get(),
             bpmEditor.get(), composerEditor.get(), commentEditor.get(), genreEditor.get(), compilationToggle.get() };
    setUpChildren();
    setSize (512, 482);
    CPKGetInfoProgramInfoPane::showItem();
}

CPKGetInfoProgramInfoPane::~CPKGetInfoProgramInfoPane()
{
    for (auto* editor : getEditors())
        editor->removeListener (this);
}

std::vector<juce::TextEditor*> CPKGetInfoProgramInfoPane::getEditors() const
{
    return { nameEditor.get(), songEditor.get(), artistEditor.get(), guitaristEditor.get(), yearEditor.get(),
             trackEditor.get(), totalTracksEditor.get(), albumEditor.get(), discEditor.get(), totalDiscsEditor.get(),
             bpmEditor.get(), composerEditor.get(), commentEditor.get(), genreEditor.get() };
}

juce::ToggleButton* CPKGetInfoProgramInfoPane::getCompilationToggle() const noexcept { return compilationToggle.get(); }
juce::Label* CPKGetInfoProgramInfoPane::getTitleLabel() const noexcept { return title.get(); }
juce::Label* CPKGetInfoProgramInfoPane::getAuthorLabel() const noexcept { return author.get(); }

void CPKGetInfoProgramInfoPane::setUpChildren()
{
    const bool online = iteminfo::isOnlineItem (item);
    auto captionFont = iteminfo::font (33);
    const auto editorFont = captionFont;
    captionFont.setBold (true);
    juce::Label* captions[] = { nameCaption.get(), songCaption.get(), yearCaption.get(), artistCaption.get(),
                                trackCaption.get(), trackSeparator.get(), albumCaption.get(), discCaption.get(),
                                discSeparator.get(), guitaristCaption.get(), bpmCaption.get(), composerCaption.get(),
                                commentCaption.get(), genreCaption.get() };
    for (auto* caption : captions)
    {
        caption->setFont (captionFont);
        caption->setColour (juce::Label::textColourId, juce::Colours::white);
    }
    compilationToggle->setFont (iteminfo::font (32));
    compilationToggle->setColour (juce::ToggleButton::textColourId, juce::Colours::white);
    title->setFont (iteminfo::font (39));
    author->setFont (iteminfo::font (39));
    for (auto* editor : getEditors())
        iteminfo::styleEditor (*editor, editorFont, online);

    for (auto* caption : { nameCaption.get(), songCaption.get(), artistCaption.get(), guitaristCaption.get(),
                           yearCaption.get(), trackCaption.get(), albumCaption.get(), discCaption.get(), bpmCaption.get(),
                           composerCaption.get(), commentCaption.get(), genreCaption.get() })
        localizeComponentText (caption);
    localizeComponentText (compilationToggle.get());
    localizeComponentText (author.get());

    for (auto* editor : getEditors())
        editor->addListener (this);
    iteminfo::restrictYear (*yearEditor);
    for (auto* editor : { trackEditor.get(), totalTracksEditor.get(), discEditor.get(), totalDiscsEditor.get() })
        iteminfo::restrictCount (*editor);
    iteminfo::restrictBpm (*bpmEditor);

    for (auto* editor : getEditors())
        editor->setEnabled (! online);
    compilationToggle->setEnabled (! online);

    // Saved as new or uploaded, the program goes out under the name it will carry.
    const auto who = mode == 0 ? iteminfo::attributeOf (item, "Author") : mode == 1 ? iteminfo::userName() : uploadAuthor();
    author->setText (author->getText() + " : " + (who.isNotEmpty() ? who : juce::String ("-")), juce::dontSendNotification);
    icon->setImage (iteminfo::loadPicture (iteminfo::iconNameForType (iteminfo::attributeOf (item, "Type"))));
}

void CPKGetInfoProgramInfoPane::resized()
{
    const int w = getWidth();
    icon->setBounds (16, 40, 40, 40);
    title->setBounds (64, 40, w - 96, 24);
    author->setBounds (64, 64, w - 112, 16);
    nameCaption->setBounds (16, 88, w - 32, 16);
    nameEditor->setBounds (16, 104, w - 32, 24);
    songCaption->setBounds (16, 136, w - 136, 16);
    songEditor->setBounds (16, 152, w - 136, 24);
    yearCaption->setBounds (w - 104, 136, 88, 16);
    yearEditor->setBounds (w - 104, 152, 88, 24);
    artistCaption->setBounds (16, 184, w - 136, 16);
    artistEditor->setBounds (16, 200, w - 136, 24);
    trackCaption->setBounds (w - 104, 184, 88, 16);
    trackEditor->setBounds (w - 104, 200, 32, 24);
    trackSeparator->setBounds (w - 72, 200, 24, 24);
    totalTracksEditor->setBounds (w - 48, 200, 32, 24);
    albumCaption->setBounds (16, 232, w - 136, 16);
    albumEditor->setBounds (16, 248, w - 136, 24);
    discCaption->setBounds (w - 104, 232, 88, 16);
    discEditor->setBounds (w - 104, 248, 32, 24);
    discSeparator->setBounds (w - 72, 248, 24, 24);
    totalDiscsEditor->setBounds (w - 48, 248, 32, 24);
    guitaristCaption->setBounds (16, 280, w - 136, 16);
    guitaristEditor->setBounds (16, 296, w - 136, 24);
    bpmCaption->setBounds (w - 104, 280, 88, 16);
    bpmEditor->setBounds (w - 104, 296, 88, 24);
    composerCaption->setBounds (16, 328, w - 136, 16);
    composerEditor->setBounds (16, 344, w - 136, 24);
    commentCaption->setBounds (16, 376, w - 32, 16);
    commentEditor->setBounds (16, 392, w - 32, 48);
    genreCaption->setBounds (16, 448, w - 232, 16);
    genreEditor->setBounds (16, 464, w - 216, 24);
    compilationToggle->setBounds (w - 184, 464, 168, 24);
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
        e->setAttribute ("Author", iteminfo::userName());
    auto* added = libraryManager->addItem (captured, target, { true, true });
    if (added == nullptr)
        iteminfo::releaseNode (captured);
    return added;
}

juce::String CPKGetInfoProgramInfoPane::uploadAuthor() const
{
    const auto stored = iteminfo::attributeOf (item, "Author");
    return stored.isNotEmpty() ? stored : iteminfo::userName();
}

void CPKGetInfoProgramInfoPane::uploadCopy (CPKLibData* program, bool dropOriginalId, const juce::String& authorName)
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
    e->setAttribute ("Author", authorName);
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
    const auto authorName = uploadAuthor();
    uploadCopy (item->getMaster(), true, authorName);
    e->setAttribute ("Author", authorName);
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

void CPKGetInfoProgramInfoPane::textEditorReturnKeyPressed (juce::TextEditor&) { confirmFromEditor (*this); }

void CPKGetInfoProgramInfoPane::textEditorEscapeKeyPressed (juce::TextEditor&) { iteminfo::closeDialog (*this, 0); }
