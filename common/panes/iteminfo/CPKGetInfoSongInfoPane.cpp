#include "common/panes/iteminfo/CPKGetInfoSongInfoPane.h"

#include "common/gui/CPKLocalizationGui.h"
#include "common/library/CPKLibData.h"
#include "common/library/CPKSongData.h"
#include "common/panes/iteminfo/CPKImageComponent.h"
#include "common/panes/iteminfo/CPKItemInfoSupport.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKTextEditor.h"
#include "common/widgets/CPKToggleButton.h"
#include "marlow_juce/common/CMBXApplicationFolders.h"

namespace
{
template <typename T, typename... Args>
T& addSongChild (juce::Component& page, std::unique_ptr<T>& slot, Args&&... args)
{
    slot = std::make_unique<T> (std::forward<Args> (args)...);
    page.addAndMakeVisible (*slot);
    return *slot;
}

void makeSongLabel (juce::Component& page, std::unique_ptr<CPKLabel>& slot, const char* name, const char* initialText,
                    juce::Justification justification = juce::Justification::centredLeft)
{
    auto& label = addSongChild (page, slot, name, initialText);
    label.setJustificationType (justification);
    label.setEditable (false, false);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
}

template <typename Editor>
void makeSongEditor (juce::Component& page, std::unique_ptr<Editor>& slot, const char* name, bool multiLine = false)
{
    auto& editor = addSongChild (page, slot, name, (juce::juce_wchar) 0);
    iteminfo::setUpFormEditor (editor, multiLine, false);
}
} // namespace

CPKGetInfoSongInfoPane::CPKGetInfoSongInfoPane (CPKLibData* it, int current, int m)
    : juce::Component ("PKGetInfoSongInfoPane"), ItemDataDisplayBase (it, current, m)
{
    auto& page = *this;
    makeSongLabel (page, title, "", "Name (0:00)");
    makeSongLabel (page, yearCaption, "LibItemAttr_Year", "Year");
    makeSongEditor (page, guitaristEditor, "EditorGuitarist");
    makeSongLabel (page, guitaristCaption, "LibItemAttr_Guitarist", "Guitarist");
    makeSongLabel (page, nameCaption, "LibItemAttr_Name", "Name");
    makeSongEditor (page, nameEditor, "EditorName");
    makeSongLabel (page, artistCaption, "LibItemAttr_Artist", "Artist");
    makeSongEditor (page, artistEditor, "EditorArtist");
    makeSongEditor (page, yearEditor, "EditorYear");
    makeSongLabel (page, trackCaption, "LibItemAttr_TrackNumber", "Track Number");
    makeSongEditor (page, trackEditor, "EditorTrack");
    makeSongEditor (page, totalTracksEditor, "EditorTotalTracks");
    makeSongLabel (page, trackSeparator, "", "/", juce::Justification::centred);
    makeSongLabel (page, albumCaption, "LibItemAttr_Album", "Album");
    makeSongEditor (page, albumEditor, "EditorAlbum");
    makeSongLabel (page, discCaption, "LibItemAttr_DiscNumber", "Disc Number");
    makeSongEditor (page, discEditor, "EditorDisc");
    makeSongEditor (page, totalDiscsEditor, "EditorTotalDiscs");
    makeSongLabel (page, discSeparator, "", "/", juce::Justification::centred);
    makeSongLabel (page, bpmCaption, "LibItemAttr_BPM", "BPM");
    makeSongEditor (page, bpmEditor, "EditorBPM");
    makeSongLabel (page, composerCaption, "LibItemAttr_Composer", "Composer");
    makeSongEditor (page, composerEditor, "EditorComposer");
    makeSongLabel (page, commentCaption, "LibItemAttr_Comment", "Comments");
    makeSongEditor (page, commentEditor, "EditorComment", true);
    makeSongLabel (page, genreCaption, "LibItemAttr_Genre", "Genre");
    addSongChild (page, compilationToggle, "ItemInfoAttribute_PartOfACompilation");
    compilationToggle->setButtonText ("Part of a compilation");
    compilationToggle->addListener (this);
    compilationToggle->setColour (juce::ToggleButton::textColourId, juce::Colours::white);
    makeSongEditor (page, genreEditor, "EditorGenre");
    makeSongLabel (page, location, "", "MP3 Audio File", juce::Justification::topLeft);
    addSongChild (page, icon);

    tags = { nameEditor.get(), nullptr, artistEditor.get(), guitaristEditor.get(), yearEditor.get(), trackEditor.get(),
             totalTracksEditor.get(), albumEditor.get(), discEditor.get(), totalDiscsEditor.get(), bpmEditor.get(),
             composerEditor.get(), commentEditor.get(), genreEditor.get(), compilationToggle.get() };
    setUpChildren();
    setSize (512, 482);
    CPKGetInfoSongInfoPane::showItem();
}

CPKGetInfoSongInfoPane::~CPKGetInfoSongInfoPane()
{
    for (auto* editor : getEditors())
        editor->removeListener (this);
}

std::vector<juce::TextEditor*> CPKGetInfoSongInfoPane::getEditors() const
{
    return { nameEditor.get(), artistEditor.get(), guitaristEditor.get(), yearEditor.get(), trackEditor.get(),
             totalTracksEditor.get(), albumEditor.get(), discEditor.get(), totalDiscsEditor.get(), bpmEditor.get(),
             composerEditor.get(), commentEditor.get(), genreEditor.get() };
}

juce::ToggleButton* CPKGetInfoSongInfoPane::getCompilationToggle() const noexcept { return compilationToggle.get(); }
juce::Label* CPKGetInfoSongInfoPane::getTitleLabel() const noexcept { return title.get(); }
juce::Label* CPKGetInfoSongInfoPane::getLocationLabel() const noexcept { return location.get(); }

void CPKGetInfoSongInfoPane::setUpChildren()
{
    auto captionFont = iteminfo::font (33);
    const auto editorFont = captionFont;
    captionFont.setBold (true);
    for (auto* editor : getEditors())
        iteminfo::styleEditor (*editor, editorFont, false);
    CPKLabel* captions[] = { nameCaption.get(), artistCaption.get(), guitaristCaption.get(), yearCaption.get(),
                             trackCaption.get(), albumCaption.get(), discCaption.get(), bpmCaption.get(),
                             composerCaption.get(), commentCaption.get(), genreCaption.get() };
    for (auto* caption : captions)
        caption->setFont (captionFont);
    for (auto* separator : { trackSeparator.get(), discSeparator.get() })
        separator->setFont (captionFont);
    compilationToggle->setFont (iteminfo::font (32));
    title->setFont (iteminfo::font (39));
    location->setFont (iteminfo::font (39));
    for (auto* caption : captions)
        localizeComponentText (caption);
    localizeComponentText (compilationToggle.get());
    for (auto* editor : getEditors())
        editor->addListener (this);
    iteminfo::restrictYear (*yearEditor);
    for (auto* editor : { trackEditor.get(), totalTracksEditor.get(), discEditor.get(), totalDiscsEditor.get() })
        iteminfo::restrictCount (*editor);
    iteminfo::restrictBpm (*bpmEditor);
    icon->setImage (iteminfo::loadPicture (iteminfo::iconNameForType (iteminfo::attributeOf (item, "Type"))));
}

void CPKGetInfoSongInfoPane::resized()
{
    const int w = getWidth();
    title->setBounds (64, 40, w - 96, 24);
    yearCaption->setBounds (w - 104, 136, 88, 16);
    guitaristEditor->setBounds (16, 248, w - 136, 24);
    guitaristCaption->setBounds (16, 232, w - 136, 16);
    nameCaption->setBounds (16, 88, w - 32, 16);
    nameEditor->setBounds (16, 104, w - 32, 24);
    artistCaption->setBounds (16, 136, w - 136, 16);
    artistEditor->setBounds (16, 152, w - 136, 24);
    yearEditor->setBounds (w - 104, 152, 88, 24);
    trackCaption->setBounds (w - 104, 184, 88, 16);
    trackEditor->setBounds (w - 104, 200, 32, 24);
    totalTracksEditor->setBounds (w - 48, 200, 32, 24);
    trackSeparator->setBounds (w - 72, 200, 24, 24);
    albumCaption->setBounds (16, 184, w - 136, 16);
    albumEditor->setBounds (16, 200, w - 136, 24);
    discCaption->setBounds (w - 104, 232, 88, 16);
    discEditor->setBounds (w - 104, 248, 32, 24);
    totalDiscsEditor->setBounds (w - 48, 248, 32, 24);
    discSeparator->setBounds (w - 72, 248, 24, 24);
    bpmCaption->setBounds (w - 104, 280, 88, 16);
    bpmEditor->setBounds (w - 104, 296, 88, 24);
    composerCaption->setBounds (16, 280, w - 136, 16);
    composerEditor->setBounds (16, 296, w - 136, 24);
    commentCaption->setBounds (16, 328, w - 32, 16);
    commentEditor->setBounds (16, 344, w - 32, 96);
    genreCaption->setBounds (16, 448, w - 232, 16);
    compilationToggle->setBounds (w - 184, 464, 168, 24);
    genreEditor->setBounds (16, 464, w - 216, 24);
    location->setBounds (64, 64, 416, 32);
    icon->setBounds (16, 40, 40, 40);
}

void CPKGetInfoSongInfoPane::showItem()
{
    refreshSongInfo();
    refreshCompilation();
    // The duration reads as the library list shows it.
    const auto duration = item != nullptr ? item->getDisplayText ("Time") : juce::String ("0:00");
    title->setText (iteminfo::displayNameOf (item) + " (" + duration + ")", juce::dontSendNotification);
    juce::String path;
    if (auto* song = dynamic_cast<CPKSongData*> (item != nullptr ? item->getMaster() : nullptr))
    {
        path = iteminfo::attributeOf (song, "Path");
        if (iteminfo::attributeOf (song, "ParentPath") == "Rhythm Patterns")
            path = getRhythmPatternsFolder() + path;
    }
    location->setText (iteminfo::text ("ItemInfo_Overview_Where") + " : " + path, juce::dontSendNotification);
}

void CPKGetInfoSongInfoPane::applyChanges()
{
    if (storeSongTags() && isCurrentProgram == 0)
        commitLibraryEdit();
}

void CPKGetInfoSongInfoPane::textEditorReturnKeyPressed (juce::TextEditor&) { confirmFromEditor (*this); }

void CPKGetInfoSongInfoPane::textEditorEscapeKeyPressed (juce::TextEditor&) { iteminfo::closeDialog (*this, 0); }
