/*
 * Edits the tags of several library items at once. Each tag has an editor and a box: the editor
 * starts with the value the items agree on, or blank, and only tags whose box is ticked are
 * written back. The fields table ties attribute name, editor and box together, and drives filling,
 * ticking and writing alike. The constructor creates the children, builds that table, calls
 * setUpChildren and sets the size last. OK or Return runs applyChanges, which writes to the items'
 * XML, reports the changed ones to the library manager and closes the dialog.
 */
#include "common/panes/iteminfo/CPKGetInfoMultiPane.h"

#include "common/gui/CPKGuiManager.h"
#include "common/gui/CPKLocalizationGui.h"
#include "common/library/CPKLibData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/panes/iteminfo/CPKItemInfoSupport.h"
#include "common/widgets/CPKComboBox.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKTextButton.h"
#include "common/widgets/CPKTextEditor.h"
#include "common/widgets/CPKToggleButton.h"

namespace
{
// Bounds from the page's width W and height H: a negative x, width or y counts from W, W or H.
struct MultiPlace
{
    // The height h is used as it stands; only x, y and w have a meaning when negative.
    int x, y, w, h;
};

// For 560 by 460, { 40, 384, -208, 24 } becomes x = 40, y = 384 and a width of 352, and { -135,
// -38, 111, 27 } becomes x = 425 and y = 422 with its size unchanged.
juce::Rectangle<int> placeIn (const MultiPlace& p, int width, int height)
{
    return { p.x < 0 ? width + p.x : p.x, p.y < 0 ? height + p.y : p.y, p.w < 0 ? width + p.w : p.w, p.h };
}

// The children in creation order with their places.
const MultiPlace multiPlaces[] = {
    { 40, 384, -208, 24 },  { -136, 384, 112, 24 }, { -136, 176, 112, 24 }, { 40, 80, -208, 24 },
    { -135, -38, 111, 27 }, { -246, -38, 111, 27 }, { 40, 112, -208, 16 }, { 40, 128, -208, 24 },
    { -136, 16, 112, 16 },  { -136, 32, 112, 24 },  { -136, 64, 112, 16 },  { -136, 80, 32, 24 },
    { -104, 80, 24, 24 },   { -56, 80, 31, 24 },    { 16, 80, 24, 24 },     { 16, 128, 23, 24 },
    { -160, 32, 23, 24 },   { -160, 80, 23, 24 },   { -80, 80, 23, 24 },    { 16, 176, 23, 24 },
    { 40, 160, -208, 16 },  { 40, 176, -208, 24 },  { -136, 112, 112, 16 }, { -160, 128, 23, 24 },
    { -136, 128, 32, 24 },  { -104, 128, 24, 24 },  { -80, 128, 23, 24 },   { -56, 128, 31, 24 },
    { -136, 160, 112, 16 }, { -160, 176, 23, 24 },  { 40, 208, -208, 16 },  { 16, 224, 24, 24 },
    { 40, 224, -208, 24 },  { 40, 256, -56, 16 },   { 16, 272, 24, 24 },    { 40, 272, -64, 88 },
    { 40, 368, 352, 16 },   { 16, 384, 24, 24 },    { -136, 368, 112, 16 }, { -160, 384, 24, 24 },
    { 40, 64, -208, 16 },   { 40, 32, -208, 24 },   { 16, 32, 24, 24 },     { 40, 16, -208, 16 },
};
} // namespace

CPKGetInfoMultiPane::CPKGetInfoMultiPane (const std::vector<CPKLibData*>& list)
    : juce::Component ("PKGetInfoMultiPane"), libraryManager (CPKLibraryManager::instance()), items (list)
{
    // Counted references, so that a rebuild of the library view while the dialog is open frees nothing shown here.
    for (auto* item : items)
        iteminfo::retainNode (item);

    // The order of calls to add is the order in children, and resized uses that index to find each
    // place.
    auto add = [this] (juce::Component* c) -> juce::Component* {
        children.add (c);
        addAndMakeVisible (c);
        return c;
    };
    auto editor = [&] (const char* name, bool multiLine = false) {
        auto* e = static_cast<juce::TextEditor*> (add (new CPKTextEditor (name, 0)));
        iteminfo::setUpFormEditor (*e, multiLine, true);
        return e;
    };
    // Makes the editors for the two totals, which use the other text class and have an empty name.
    auto plainEditor = [&] {
        auto* e = static_cast<juce::TextEditor*> (add (new CPKTextField (juce::String(), 0)));
        iteminfo::setUpFormEditor (*e, false, true);
        return e;
    };
    // The font set here is provisional: setUpChildren goes through labels and gives each one the
    // bold caption font.
    auto label = [&] (juce::Label* l, bool centred = false) {
        add (l);
        l->setFont (juce::Font (15.0f));
        l->setJustificationType (centred ? juce::Justification::centred : juce::Justification::centredLeft);
        l->setEditable (false, false);
        l->setColour (juce::Label::textColourId, juce::Colours::white);
        l->setColour (juce::TextEditor::textColourId, juce::Colours::black);
        l->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000u));
        labels.push_back (l);
        return l;
    };
    auto caption = [&] (const char* key, const char* placeholder) { return label (new CPKLabel (key, placeholder)); };
    auto box = [&] { return static_cast<CPKToggleButton*> (add (new CPKToggleButton())); };
    // The caption text is a first value that the localization in setUpChildren follows. The
    // buttons use buttonLook, so the destructor has to detach it.
    auto button = [&] (const char* key, const char* captionText) {
        auto* b = static_cast<CPKTextButton*> (add (new CPKTextButton (key, juce::String())));
        b->setButtonText (captionText);
        b->addListener (this);
        b->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFFE2E2E2u));
        b->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFF444444u));
        b->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        b->setLookAndFeel (&buttonLook);
        return b;
    };

    // From here on the order must match multiPlaces entry by entry. The genre editor is child 0
    // and takes { 40, 384, -208, 24 }; the OK button is child 4 and takes { -135, -38, 111, 27 }.
    // Adding, removing or moving a child needs the same change in the table, or the controls after
    // it land in the wrong places.
    auto* genre = editor ("EditorGenre");
    compilationCombo = static_cast<CPKComboBox*> (add (new CPKComboBox()));
    auto* bpm = editor ("EditorBPM");
    auto* artist = editor ("EditorArtist");
    okButton = button ("Common_Action_OK", "OK");
    cancelButton = button ("Common_Action_Cancel", "Cancel");
    caption ("LibItemAttr_Guitarist", "Guitarist");
    auto* guitarist = editor ("EditorGuitarist");
    caption ("LibItemAttr_Year", "Year");
    auto* year = editor ("EditorYear");
    caption ("LibItemAttr_TrackNumber", "Track Number");
    auto* track = editor ("EditorTrack");
    // The empty name marks this label as not translatable: setUpChildren localizes only labels
    // that have a name.
    label (new CPKLabel ({}, "/"), true);
    auto* totalTracks = plainEditor();
    auto* artistBox = box();
    auto* guitaristBox = box();
    auto* yearBox = box();
    auto* trackBox = box();
    auto* totalTracksBox = box();
    auto* albumBox = box();
    caption ("LibItemAttr_Album", "Album");
    auto* album = editor ("EditorAlbum");
    caption ("LibItemAttr_DiscNumber", "Disc Number");
    auto* discBox = box();
    auto* disc = editor ("EditorDisc");
    label (new juce::Label ({}, "/"), true);
    auto* totalDiscsBox = box();
    auto* totalDiscs = plainEditor();
    caption ("LibItemAttr_BPM", "BPM");
    auto* bpmBox = box();
    caption ("LibItemAttr_Composer", "Composer");
    auto* composerBox = box();
    auto* composer = editor ("EditorComposer");
    caption ("LibItemAttr_Comment", "Comments");
    auto* commentBox = box();
    auto* comment = editor ("EditorComments", true);
    caption ("LibItemAttr_Genre", "Genre");
    auto* genreBox = box();
    caption ("LibItemAttr_Compilation", "Compilation");
    compilationBox = box();
    caption ("LibItemAttr_Artist", "Artist");
    auto* song = editor ("EditorSong");
    auto* songBox = box();
    caption ("LibItemAttr_Song", "Song (only Guitar Program, Sieve Program)");

    // The strings are the XML attribute names and also the keys of getEditor and getBox.
    // Compilation is absent because its value comes from a combo box, so it is handled separately
    // wherever fields is walked.
    fields = { { "SongName", song, songBox },           { "Artist", artist, artistBox },
               { "Guitarist", guitarist, guitaristBox }, { "Year", year, yearBox },
               { "TrackNumber", track, trackBox },        { "TotalTracks", totalTracks, totalTracksBox },
               { "Album", album, albumBox },              { "DiscNumber", disc, discBox },
               { "TotalDiscs", totalDiscs, totalDiscsBox }, { "BPM", bpm, bpmBox },
               { "Composer", composer, composerBox },     { "Comment", comment, commentBox },
               { "Genre", genre, genreBox } };

    compilationCombo->setEditableText (false);
    compilationCombo->setJustificationType (juce::Justification::centredLeft);
    compilationCombo->setTextWhenNothingSelected ({});
    compilationCombo->setTextWhenNoChoicesAvailable ("(no choices)");
    // JUCE reserves id 0 for no selection, so the choices use 1 and 2. applyChanges turns them
    // into the stored 0 and 1.
    compilationCombo->addItem ("No", 1);
    compilationCombo->addItem ("Yes", 2);
    compilationCombo->addListener (this);
    compilationCombo->setColour (juce::ComboBox::textColourId, juce::Colours::white);

    background.reset (iteminfo::loadPicture ("PaneBack_Preferences"));
    // Needs the fields table and both combo entries in place. The size follows afterwards, so that
    // resized finds the complete list of children.
    setUpChildren();
    setSize (560, 460);
}

CPKGetInfoMultiPane::~CPKGetInfoMultiPane()
{
    // The listener and look calls go through plain pointers to the children, so they come before
    // children.clear(). Removing a listener that was never added, as with a disabled song name,
    // does nothing.
    for (auto& f : fields)
        f.editor->removeListener (this);
    okButton->setLookAndFeel (nullptr);
    cancelButton->setLookAndFeel (nullptr);
    children.clear();
    // Gives back the reference the constructor took on each item; the two loops must stay paired.
    for (auto* item : items)
        iteminfo::releaseNode (item);
}

juce::TextEditor* CPKGetInfoMultiPane::getEditor (const juce::String& attribute) const
{
    for (auto& f : fields)
        if (f.attribute == attribute)
            return f.editor;
    return nullptr;
}

CPKToggleButton* CPKGetInfoMultiPane::getBox (const juce::String& attribute) const
{
    for (auto& f : fields)
        if (f.attribute == attribute)
            return f.box;
    // Compilation has a box but no entry in fields, so it is answered here; getEditor returns null
    // for it.
    return attribute == "Compilation" ? compilationBox : nullptr;
}

void CPKGetInfoMultiPane::setUpChildren()
{
    auto editorFont = iteminfo::font (33);
    // A copy, so that bold applies to the labels and not to the editors.
    auto labelFont = editorFont;
    labelFont.setBold (true);
    okButton->setFont (iteminfo::font (38));
    cancelButton->setFont (iteminfo::font (38));
    for (auto* l : labels)
        l->setFont (labelFont);
    for (auto& f : fields)
        iteminfo::styleEditor (*f.editor, editorFont, false);
    // The choice is drawn in the program's face, which has the Japanese glyphs.
    compilationCombo->font = editorFont;
    // These lookups are used without a null test, so the names must match entries in fields.
    iteminfo::restrictYear (*getEditor ("Year"));
    for (const char* name : { "TrackNumber", "TotalTracks", "DiscNumber", "TotalDiscs" })
        iteminfo::restrictCount (*getEditor (name));
    iteminfo::restrictBpm (*getEditor ("BPM"));
    for (auto* l : labels)
        if (l->getName().isNotEmpty())
            localizeComponentText (l);
    localizeComponentText (okButton);
    localizeComponentText (cancelButton);
    compilationCombo->changeItemText (1, iteminfo::text ("Common_Action_No"));
    compilationCombo->changeItemText (2, iteminfo::text ("Common_Action_Yes"));
    // With songs alone there is nothing to write a song name to, so its editor and box are
    // switched off.
    if (isSongsOnly())
    {
        getEditor ("SongName")->setEnabled (false);
        getBox ("SongName")->setEnabled (false);
    }
    auto* gui = CPKGuiManager::instance();
    // Without a GUI manager the offset stays at the plain -1.
    const int dy = gui != nullptr ? gui->adjustTextOffset (-1) : -1;
    for (auto* b : { okButton, cancelButton })
    {
        b->setTextOffset (0, dy);
        b->repaint();
    }
    // Compilation is not shown from the items: it starts at No, so that its box ticked alone writes
    // "0" into every item.
    compilationCombo->setSelectedId (1, juce::dontSendNotification);
    showCommonValues();
}

void CPKGetInfoMultiPane::showCommonValues()
{
    const bool songsOnly = isSongsOnly();
    // In a selection of songs only, the song name is passed over. It stays blank and gets no
    // listener, so nothing ticks its box.
    for (auto& f : fields)
        if (! (songsOnly && f.attribute == "SongName"))
            showCommonValue (f.editor, f.attribute);
}

void CPKGetInfoMultiPane::showCommonValue (juce::TextEditor* editor, const juce::String& attribute)
{
    // With no items there is no value to show, and the editor gets no listener either.
    if (items.empty())
        return;
    const auto first = iteminfo::attributeOf (items.front(), attribute);
    bool same = true;
    // Each item is compared with the first, and the loop stops at the first difference. Years
    // "1999", "1999" and "2001" differ at i = 2, so the editor is left blank.
    for (size_t i = 1; i < items.size() && same; ++i)
        same = iteminfo::attributeOf (items[i], attribute) == first;
    // The text is set without a notification and before the listener is added, so filling the page
    // does not tick the box. A tick would make OK rewrite the tag in every item that accepts it.
    if (same)
        editor->setText (first, false);
    editor->addListener (this);
}

bool CPKGetInfoMultiPane::isSongsOnly() const
{
    // True needs at least one "Music" item and no guitar or sieve program. Items of other types do
    // not affect the answer, and an empty list gives false.
    bool song = false, program = false;
    for (auto* item : items)
    {
        const auto type = iteminfo::attributeOf (item, "Type");
        song |= type == "Music";
        program |= iteminfo::isGuitarProgramType (type) || iteminfo::isSieveProgramType (type);
    }
    return song && ! program;
}

// Names the tags for which applyChanges stores an entered "0" as an empty value.
bool CPKGetInfoMultiPane::isCountAttribute (const juce::String& attribute)
{
    return attribute == "TrackNumber" || attribute == "TotalTracks" || attribute == "DiscNumber" || attribute == "TotalDiscs";
}

void CPKGetInfoMultiPane::paint (juce::Graphics& g)
{
    // Stretches the whole picture over the pane, whatever the size of either.
    if (background != nullptr)
        g.drawImage (*background, 0, 0, getWidth(), getHeight(), 0, 0, background->getWidth(), background->getHeight());
}

void CPKGetInfoMultiPane::resized()
{
    // The loop ends with the shorter of the two lists, so a mismatch cannot read past the table.
    for (int i = 0; i < children.size() && i < (int) std::size (multiPlaces); ++i)
        children[i]->setBounds (placeIn (multiPlaces[i], getWidth(), getHeight()));
}

void CPKGetInfoMultiPane::buttonClicked (juce::Button* button)
{
    if (button == okButton)
        applyChanges();
    else if (button == cancelButton)
        iteminfo::closeDialog (*this, 0);
}

// Any reported change ticks the box. The initial selection is made without a notification, so the
// box starts unticked and the No it shows is not written by itself.
void CPKGetInfoMultiPane::comboBoxChanged (juce::ComboBox*) { compilationBox->setToggleState (true, juce::dontSendNotification); }

// A tick set here stays even if the old text is typed back in; the user has to clear the box to
// keep the tag from being written.
void CPKGetInfoMultiPane::textEditorTextChanged (juce::TextEditor& editor)
{
    // Typing ticks the field's box, except Genre's, which only the user ticks.
    for (auto& f : fields)
        if (f.editor == &editor && f.attribute != "Genre")
            f.box->setToggleState (true, juce::dontSendNotification);
}

void CPKGetInfoMultiPane::textEditorReturnKeyPressed (juce::TextEditor&) { applyChanges(); }

void CPKGetInfoMultiPane::textEditorEscapeKeyPressed (juce::TextEditor&) { iteminfo::closeDialog (*this, 0); }

void CPKGetInfoMultiPane::applyChanges()
{
    // Read once, because the same choice goes to each item.
    const int compilation = compilationCombo->getSelectedId();
    std::vector<CPKLibData*> changedItems;
    for (auto* item : items)
    {
        // Items that are null or have no XML are skipped, and the rest are still processed.
        auto* e = item != nullptr ? item->getXml() : nullptr;
        if (e == nullptr)
            continue;
        bool changed = false;
        for (auto& f : fields)
        {
            // The song name is tested per item: in a mixed selection the programs receive it and
            // the songs keep what they have.
            if (! f.box->getToggleState() || (f.attribute == "SongName" && e->getStringAttribute ("Type") == "Music"))
                continue;
            // A ticked box with an empty editor writes an empty value, which is how a tag is
            // cleared in all items. This also holds for a tag left blank because the items differ,
            // once its box is ticked by hand.
            auto value = f.editor->getText();
            if (isCountAttribute (f.attribute) && value == "0")
                value = {};
            e->setAttribute (f.attribute, value);
            changed = true;
        }
        if (compilationBox->getToggleState())
        {
            // Id 1, No, is stored as 0 and id 2, Yes, as 1.
            e->setAttribute ("Compilation", compilation != 1 ? 1 : 0);
            changed = true;
        }
        // An item that took no value keeps its author and is not marked as modified.
        if (! changed)
            continue;
        iteminfo::writeAuthor (*e);
        // Changed items are collected first because the last one must be known before marking
        // starts. With three of them, the second argument of markItemModified is false, false,
        // then true.
        changedItems.push_back (item);
    }
    // One announcement for the whole run, whichever items changed.
    if (libraryManager != nullptr)
        for (size_t i = 0; i < changedItems.size(); ++i)
            libraryManager->markItemModified (changedItems[i], i + 1 == changedItems.size());
    // The result is 1 even when no box was ticked and nothing was written.
    iteminfo::closeDialog (*this, 1);
}
