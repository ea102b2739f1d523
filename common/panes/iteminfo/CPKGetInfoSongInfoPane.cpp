#include "common/panes/iteminfo/CPKGetInfoSongInfoPane.h"

#include "common/library/CPKLibData.h"
#include "common/library/CPKSongData.h"
#include "common/panes/iteminfo/CPKImageComponent.h"
#include "common/panes/iteminfo/CPKItemInfoSupport.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKTextEditor.h"
#include "common/widgets/CPKToggleButton.h"
#include "marlow_juce/common/CMBXApplicationFolders.h"
#include "marlow_juce/common/CMBXTimeTexts.h"

CPKGetInfoSongInfoPane::CPKGetInfoSongInfoPane (CPKLibData* it, int current, int m)
    : CPKGetInfoFormPane ("PKGetInfoSongInfoPane", it, current, m)
{
    makeLabel (title, "", "Name (0:00)");
    makeLabel (yearCaption, "LibItemAttr_Year", "Year");
    makeEditor (guitaristEditor, "EditorGuitarist");
    makeLabel (guitaristCaption, "LibItemAttr_Guitarist", "Guitarist");
    makeLabel (nameCaption, "LibItemAttr_Name", "Name");
    makeEditor (nameEditor, "EditorName");
    makeLabel (artistCaption, "LibItemAttr_Artist", "Artist");
    makeEditor (artistEditor, "EditorArtist");
    makeEditor (yearEditor, "EditorYear");
    makeLabel (trackCaption, "LibItemAttr_TrackNumber", "Track Number");
    makeEditor (trackEditor, "EditorTrack");
    makeEditor (totalTracksEditor, "EditorTotalTracks");
    makeSeparator (trackSeparator, false);
    makeLabel (albumCaption, "LibItemAttr_Album", "Album");
    makeEditor (albumEditor, "EditorAlbum");
    makeLabel (discCaption, "LibItemAttr_DiscNumber", "Disc Number");
    makeEditor (discEditor, "EditorDisc");
    makeEditor (totalDiscsEditor, "EditorTotalDiscs");
    makeSeparator (discSeparator, false);
    makeLabel (bpmCaption, "LibItemAttr_BPM", "BPM");
    makeEditor (bpmEditor, "EditorBPM");
    makeLabel (composerCaption, "LibItemAttr_Composer", "Composer");
    makeEditor (composerEditor, "EditorComposer");
    makeLabel (commentCaption, "LibItemAttr_Comment", "Comments");
    makeEditor<CPKTextField> (commentEditor, "EditorComment", true);
    makeLabel (genreCaption, "LibItemAttr_Genre", "Genre");
    makeCompilationToggle();
    compilationToggle->setButtonText ("Part of a compilation");
    makeEditor (genreEditor, "EditorGenre");
    makeLabel (location, "", "MP3 Audio File", juce::Justification::topLeft);
    addFormChild (icon);

    collectTags();
    setUpChildren();
    setSize (512, 482);
    CPKGetInfoSongInfoPane::showItem();
}

CPKGetInfoSongInfoPane::~CPKGetInfoSongInfoPane() = default;

juce::Label* CPKGetInfoSongInfoPane::getLocationLabel() const noexcept { return location.get(); }

void CPKGetInfoSongInfoPane::setUpChildren()
{
    setUpForm (false);
    location->setFont (iteminfo::font (39));
}

void CPKGetInfoSongInfoPane::resized()
{
    layOutForm ({ { artistCaption.get(), artistEditor.get() }, { albumCaption.get(), albumEditor.get() },
                  { guitaristCaption.get(), guitaristEditor.get() }, { composerCaption.get(), composerEditor.get() } });
    location->setBounds (64, 64, 416, 32);
}

void CPKGetInfoSongInfoPane::showItem()
{
    refreshSongInfo();
    refreshCompilation();
    // The title counts whole seconds: a song of 245.9 s reads (4:05), where the list rounds it up.
    const auto duration = formatTimeText ((double) iteminfo::attributeOf (item, "Time").getIntValue(), 0);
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
