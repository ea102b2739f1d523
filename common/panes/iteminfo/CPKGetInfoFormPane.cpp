/*
 * Supplies the controls, styling and layout that several information pages have in common. A
 * derived page first creates its children with the make helpers, then calls setUpForm, which
 * styles them, sets the input rules and starts listening. Its resizing code can then use
 * layOutForm to place them. The controls belong to the unique_ptr members, while getEditors and
 * tags hand out plain pointers to them, so both are meaningful only after creation.
 */
#include "common/panes/iteminfo/CPKGetInfoFormPane.h"

#include "common/gui/CPKLocalizationGui.h"
#include "common/panes/iteminfo/CPKImageComponent.h"
#include "common/panes/iteminfo/CPKItemInfoSupport.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKTextEditor.h"
#include "common/widgets/CPKToggleButton.h"

CPKGetInfoFormPane::CPKGetInfoFormPane (const juce::String& componentName, CPKLibData* it, int current, int m)
    : juce::Component (componentName), ItemDataDisplayBase (it, current, m)
{
}

CPKGetInfoFormPane::~CPKGetInfoFormPane()
{
    // The editors are members and still exist while this body runs, so the pane can withdraw as
    // listener before they are destroyed.
    for (auto* editor : getEditors())
        editor->removeListener (this);
}

std::vector<juce::TextEditor*> CPKGetInfoFormPane::getEditors() const
{
    std::vector<juce::TextEditor*> editors;
    // The slots hold two different pointer types. The casts bring them to one type, which the
    // braced list needs to be deduced; commentEditor already has it.
    for (juce::TextEditor* editor : { (juce::TextEditor*) nameEditor.get(), (juce::TextEditor*) songEditor.get(),
                                      (juce::TextEditor*) artistEditor.get(), (juce::TextEditor*) guitaristEditor.get(),
                                      (juce::TextEditor*) yearEditor.get(), (juce::TextEditor*) trackEditor.get(),
                                      (juce::TextEditor*) totalTracksEditor.get(), (juce::TextEditor*) albumEditor.get(),
                                      (juce::TextEditor*) discEditor.get(), (juce::TextEditor*) totalDiscsEditor.get(),
                                      (juce::TextEditor*) bpmEditor.get(), (juce::TextEditor*) composerEditor.get(),
                                      commentEditor.get(), (juce::TextEditor*) genreEditor.get() })
        if (editor != nullptr)
            editors.push_back (editor);
    return editors;
}

juce::ToggleButton* CPKGetInfoFormPane::getCompilationToggle() const noexcept { return compilationToggle.get(); }
juce::Label* CPKGetInfoFormPane::getTitleLabel() const noexcept { return title.get(); }

void CPKGetInfoFormPane::dressLabel (juce::Label& label, juce::Justification justification)
{
    label.setJustificationType (justification);
    label.setEditable (false, false);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
}

void CPKGetInfoFormPane::makeLabel (std::unique_ptr<CPKLabel>& slot, const juce::String& name, const juce::String& initialText,
                                    juce::Justification justification)
{
    dressLabel (addFormChild (slot, name, initialText), justification);
}

void CPKGetInfoFormPane::makeSeparator (std::unique_ptr<juce::Label>& slot, bool plain)
{
    // Both variants get an empty name and the same text, and differ only in the label class.
    if (plain)
        slot = std::make_unique<juce::Label> (juce::String(), "/");
    else
        slot = std::make_unique<CPKLabel> (juce::String(), "/");
    addAndMakeVisible (*slot);
    dressLabel (*slot, juce::Justification::centred);
}

void CPKGetInfoFormPane::setUpFormEditor (juce::TextEditor& editor, bool multiLine) { iteminfo::setUpFormEditor (editor, multiLine, false); }

void CPKGetInfoFormPane::makeCompilationToggle()
{
    addFormChild (compilationToggle, "ItemInfoAttribute_PartOfACompilation");
    compilationToggle->addListener (this);
    compilationToggle->setColour (juce::ToggleButton::textColourId, juce::Colours::white);
}

void CPKGetInfoFormPane::collectTags()
{
    // Call this after the page has made its controls, since the pointers are copied as they are
    // now. A control the page does not have stays in the list as null, unlike in getEditors, which
    // drops it.
    tags = { nameEditor.get(), songEditor.get(), artistEditor.get(), guitaristEditor.get(), yearEditor.get(),
             trackEditor.get(), totalTracksEditor.get(), albumEditor.get(), discEditor.get(), totalDiscsEditor.get(),
             bpmEditor.get(), composerEditor.get(), commentEditor.get(), genreEditor.get(), compilationToggle.get() };
}

void CPKGetInfoFormPane::setUpForm (bool online)
{
    // editorFont is copied before the bold flag is set, so the editors stay regular while captions
    // and separators turn bold.
    auto captionFont = iteminfo::font (33);
    const auto editorFont = captionFont;
    captionFont.setBold (true);
    for (auto* editor : getEditors())
        iteminfo::styleEditor (*editor, editorFont, online);
    juce::Label* captions[] = { nameCaption.get(), songCaption.get(), artistCaption.get(), guitaristCaption.get(),
                                yearCaption.get(), trackCaption.get(), albumCaption.get(), discCaption.get(),
                                bpmCaption.get(), composerCaption.get(), commentCaption.get(), genreCaption.get() };
    // A page may lack a caption, such as the song name's, so the font is set only on those that
    // exist.
    for (auto* label : captions)
        if (label != nullptr)
            label->setFont (captionFont);
    // Both separators must have been made by now, as must the toggle, the title, the icon and the
    // number editors used below, because they are used without a null test.
    for (auto* separator : { trackSeparator.get(), discSeparator.get() })
        separator->setFont (captionFont);
    compilationToggle->setFont (iteminfo::font (32));
    title->setFont (iteminfo::font (39));
    for (auto* label : captions)
        localizeComponentText (label);
    localizeComponentText (compilationToggle.get());
    // Listening starts here, so Return and Escape in an editor reach the pane only after this
    // set-up.
    for (auto* editor : getEditors())
        editor->addListener (this);
    iteminfo::restrictYear (*yearEditor);
    for (auto* editor : { trackEditor.get(), totalTracksEditor.get(), discEditor.get(), totalDiscsEditor.get() })
        iteminfo::restrictCount (*editor);
    iteminfo::restrictBpm (*bpmEditor);
    icon->setImage (iteminfo::loadPicture (iteminfo::iconNameForType (iteminfo::attributeOf (item, "Type"))));
}

void CPKGetInfoFormPane::layOutForm (std::initializer_list<std::pair<juce::Label*, juce::TextEditor*>> leftColumn)
{
    // The right column is 88 wide and starts at w - 104, leaving a margin of 16. A number, its
    // slash and its total fill it exactly: 32 + 24 + 32 = 88.
    const int w = getWidth();
    icon->setBounds (16, 40, 40, 40);
    title->setBounds (64, 40, w - 96, 24);
    nameCaption->setBounds (16, 88, w - 32, 16);
    nameEditor->setBounds (16, 104, w - 32, 24);
    yearCaption->setBounds (w - 104, 136, 88, 16);
    yearEditor->setBounds (w - 104, 152, 88, 24);
    trackCaption->setBounds (w - 104, 184, 88, 16);
    trackEditor->setBounds (w - 104, 200, 32, 24);
    trackSeparator->setBounds (w - 72, 200, 24, 24);
    totalTracksEditor->setBounds (w - 48, 200, 32, 24);
    discCaption->setBounds (w - 104, 232, 88, 16);
    discEditor->setBounds (w - 104, 248, 32, 24);
    discSeparator->setBounds (w - 72, 248, 24, 24);
    totalDiscsEditor->setBounds (w - 48, 248, 32, 24);
    bpmCaption->setBounds (w - 104, 280, 88, 16);
    bpmEditor->setBounds (w - 104, 296, 88, 24);
    // Rows are 48 apart: a 16 caption, a 24 editor and a gap of 8. The left column ends at w -
    // 120, which keeps 16 clear of the right one.
    int y = 136;
    for (auto& [caption, editor] : leftColumn)
    {
        caption->setBounds (16, y, w - 136, 16);
        editor->setBounds (16, y + 16, w - 136, 24);
        y += 48;
    }
    // The comment takes what is left above the genre.
    commentCaption->setBounds (16, y, w - 32, 16);
    // The editor's bottom is fixed at 440. Five rows on the left give y = 136 + 5 * 48 = 376, so
    // it starts at 392 and is 48 high; a sixth row would leave it no height.
    commentEditor->setBounds (16, y + 16, w - 32, 440 - (y + 16));
    genreCaption->setBounds (16, 448, w - 232, 16);
    // The genre editor ends at w - 200 and the toggle starts at w - 184, so the two share the last
    // row with a gap of 16.
    genreEditor->setBounds (16, 464, w - 216, 24);
    compilationToggle->setBounds (w - 184, 464, 168, 24);
}

void CPKGetInfoFormPane::textEditorReturnKeyPressed (juce::TextEditor&) { confirmFromEditor (*this); }

// Closes with result 0 and does not apply the edits.
void CPKGetInfoFormPane::textEditorEscapeKeyPressed (juce::TextEditor&) { iteminfo::closeDialog (*this, 0); }
