/*
 * Shows and edits one attribute of an item, its "Description", in a multi-line editor. The
 * constructor builds the editor and fills it through showItem, and applyChanges later compares the
 * text with the item's XML and stores it there. From that point the path splits: a library item is
 * marked as modified, while a current program's XML goes to the effect manager.
 */
#include "common/panes/iteminfo/CPKGetInfoDescPane.h"

#include "common/engine/CPKEffectManager.h"
#include "common/library/CPKLibData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/panes/iteminfo/CPKItemInfoSupport.h"
#include "common/widgets/CPKTextField.h"

CPKGetInfoDescPane::CPKGetInfoDescPane (CPKLibData* it, int current, int m)
    : juce::Component ("PKGetInfoDescPane"), CPKItemInfoBase (it, current, m)
{
    editor = std::make_unique<CPKTextField> (juce::String(), (juce::juce_wchar) 0);
    addAndMakeVisible (*editor);
    editor->setMultiLine (true, true);
    editor->setReturnKeyStartsNewLine (true);
    editor->setReadOnly (false);
    editor->setScrollbarsShown (true);
    editor->setCaretVisible (true);
    editor->setPopupMenuEnabled (false);
    const bool online = iteminfo::isOnlineItem (item);
    editor->setLookAndFeel (&editorLook);
    iteminfo::styleEditor (*editor, iteminfo::font (36), online);
    editor->setSelectAllWhenFocused (false);
    editor->addListener (this);
    if (online)
        editor->setEnabled (false);
    setSize (512, 496);
    // The call names its class because virtual dispatch does not reach a derived override during
    // construction.
    CPKGetInfoDescPane::showItem();
}

CPKGetInfoDescPane::~CPKGetInfoDescPane()
{
    // JUCE requires a component to let go of a look before the look is destroyed, so the editor
    // drops editorLook here.
    editor->removeListener (this);
    editor->setLookAndFeel (nullptr);
}

void CPKGetInfoDescPane::resized()
{
    // At 512 by 496 this gives w = 480 and h = 426, so the editor sits at x = 16 and y = 248 - 213
    // + 12 = 47.
    const int w = proportionOfWidth (0.9375f), h = proportionOfHeight (0.8589f);
    editor->setBounds (getWidth() / 2 - w / 2, getHeight() / 2 - h / 2 + 12, w, h);
}

void CPKGetInfoDescPane::showItem() { showDescription (editor.get(), "Description", mode != 0); }

void CPKGetInfoDescPane::showDescription (juce::TextEditor* target, const juce::String& attribute, bool offerSongValue)
{
    if (target == nullptr)
        return;
    auto value = iteminfo::attributeOf (item, attribute);
    if (item != nullptr && offerSongValue && value.isEmpty() && libraryManager != nullptr)
    {
        const auto songId = loadedSongMasterId();
        if (! songId.isNull())
            value = iteminfo::attributeOf (libraryManager->findItem (songId, "Music", nullptr, true), attribute);
    }
    // Passing false fills the editor without a text-change message to its listeners.
    target->setText (value, false);
}

void CPKGetInfoDescPane::applyChanges()
{
    auto* e = item != nullptr ? item->getXml() : nullptr;
    if (e == nullptr)
        return;
    // Only a changed description stamps a library item: OK on an untouched item leaves it as it was.
    const bool changed = editor->getText() != e->getStringAttribute ("Description");
    if (changed)
        e->setAttribute ("Description", editor->getText());
    if (isCurrentProgram == 0)
    {
        if (changed && libraryManager != nullptr)
            libraryManager->markItemModified (item, true);
        return;
    }
    if (effectManager == nullptr)
        return;
    // Reached even when the text is unchanged. The type picks the setter, and a type in neither
    // group is passed to none.
    const auto type = e->getStringAttribute ("Type");
    if (iteminfo::isGuitarProgramType (type))
        effectManager->setProgramInfo (e);
    else if (iteminfo::isSieveProgramType (type))
        effectManager->setSieveProgramInfo (e);
}

void CPKGetInfoDescPane::textEditorEscapeKeyPressed (juce::TextEditor&) { iteminfo::closeDialog (*this, 0); }
