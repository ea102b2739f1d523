/*
 * Gives the item information pages shared access to item attributes and program resources, along
 * with common editor set-up and library choice. The text, font, picture and attribute getters fall
 * back to an empty, default or null result when a manager or element is absent, so pages can call
 * them without checks. Type strings are grouped by two predicates that icon choice and callers
 * share. Form editors take their behaviour from setUpFormEditor and their look from styleEditor.
 * Choosing a target library can also move the library selection, so it is more than a query.
 */
#include "common/panes/iteminfo/CPKItemInfoSupport.h"

#include "common/app/CPKLocalization.h"
#include "common/library/CPKLibData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/online/CPKAccountValidator.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKWidgetClock.h"
#include "marlow_juce/common/CMBXResource.h"

namespace iteminfo
{
juce::String text (const juce::String& key)
{
    auto* r = CMBXResource::instance();
    return r != nullptr ? r->getString (key) : juce::String();
}

juce::Font font (int kind)
{
    auto* fonts = CPKFontManager::instance();
    return fonts != nullptr ? fonts->getFont (kind) : juce::Font (13.5f);
}

juce::Colour highlightColour()
{
    return CPKWidgetClock::get().dragHoverColour;
}

juce::Image* loadPicture (const juce::String& name)
{
    auto* r = CMBXResource::instance();
    if (name.isEmpty() || r == nullptr)
        return nullptr;
    auto picture = r->loadImage (name, "png");
    // juce::Image is a counted handle to its pixels, so the heap copy shares the bitmap instead of
    // duplicating it.
    return picture.isValid() ? new juce::Image (picture) : nullptr;
}

juce::String iconNameForType (const juce::String& type)
{
    if (type == "Music")
        return "Icon_Music128";
    if (isGuitarProgramType (type))
        return "Icon_GuitarProgram128";
    if (isSieveProgramType (type))
        return "Icon_SieveProgram128";
    // loadPicture turns an empty name into null, so a Type without an icon needs no special case
    // in between.
    return {};
}

bool isGuitarProgramType (const juce::String& type) { return type == "Effect" || type == "EffectEx"; }
bool isSieveProgramType (const juce::String& type) { return type == "Sieve" || type == "Sieve_200"; }

juce::String attributeOf (const CPKLibData* item, const juce::String& name)
{
    const auto* e = item != nullptr ? item->getXml() : nullptr;
    return e != nullptr ? e->getStringAttribute (name) : juce::String();
}

bool isOnlineItem (const CPKLibData* item) { return attributeOf (item, "Place") == "Online"; }

juce::String displayNameOf (const CPKLibData* item)
{
    const auto* e = item != nullptr ? item->getXml() : nullptr;
    if (e == nullptr)
        return {};
    auto name = getLocalizedAttribute (e, "LocalizedKey", "Name");
    return name.isNotEmpty() ? name : e->getStringAttribute ("Name");
}

juce::String userName()
{
    auto* validator = CPKAccountValidator::instance();
    return validator != nullptr ? validator->getUserName() : juce::String();
}

void writeAuthor (juce::XmlElement& element) { element.setAttribute ("Author", userName()); }

juce::String authorShown (const CPKLibData* item, int mode) { return mode == 0 ? attributeOf (item, "Author") : userName(); }

void retainNode (CPKLibData* node)
{
    if (node != nullptr)
        node->retain();
}

void releaseNode (CPKLibData* node)
{
    if (node == nullptr)
        return;
    // Without a library manager the count is dropped on the node directly, so the reference is
    // still given back.
    if (auto* library = CPKLibraryManager::instance())
        library->releaseItem (node);
    else
        node->release();
}

void closeDialog (juce::Component& inside, int result)
{
    // The search climbs to the outermost parent, so any component inside the window will do as the
    // starting point.
    if (auto* top = inside.getTopLevelComponent())
        top->exitModalState (result);
}

CPKLibData* chooseTargetLibrary (CPKLibraryManager& library, const juce::String& type)
{
    CPKLibData* target = library.getSelectedLibrary (false);
    if (target == nullptr)
    {
        library.setSelectedLibrary (library.findMasterLibrary (type), true);
        return nullptr;
    }
    // Swapped before the type check, so that the check judges the library that would receive the
    // program. Should the master lookup give null, attributeOf accepts it and the test below
    // catches it.
    if (target->getXml() != nullptr && target->getXml()->getBoolAttribute ("CantEdit"))
        target = library.findMasterLibrary (type);
    const auto master = attributeOf (target, "MasterLibrary");
    // For type "Effect", a library with no "MasterLibrary" or with "Effect" there is returned. One
    // marked "Sieve" is refused: the selection moves to the "Effect" master and the caller gets
    // null.
    if (target == nullptr || (master.isNotEmpty() && master != type))
    {
        library.setSelectedLibrary (library.findMasterLibrary (type), true);
        return nullptr;
    }
    return target;
}

void styleEditor (juce::TextEditor& editor, const juce::Font& editorFont, bool readOnlyLook)
{
    editor.setFont (editorFont);
    // setFont governs text inserted later; this call restyles what is already in the editor.
    editor.applyFontToAllText (editorFont);
    editor.setSelectAllWhenFocused (true);
    const auto highlight = highlightColour();
    if (readOnlyLook)
    {
        // Transparent outline and selection colours hide the select-all that focus triggers. Only
        // the look changes here; the editor's read-only flag is not touched.
        const auto faint = juce::Colour (0xFF000000u).withAlpha (0.85f);
        editor.setColour (juce::TextEditor::textColourId, faint);
        editor.setColour (juce::TextEditor::highlightedTextColourId, faint);
        editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00000000u));
        editor.setColour (juce::TextEditor::highlightColourId, juce::Colour (0x00000000u));
    }
    else
    {
        editor.setColour (juce::TextEditor::focusedOutlineColourId, highlight);
        editor.setColour (juce::TextEditor::highlightColourId, highlight.withAlpha (0.7f));
    }
}

void setUpFormEditor (juce::TextEditor& editor, bool multiLine, bool popupMenu)
{
    editor.setMultiLine (multiLine, true);
    // Return then reaches the editor's listeners in wrapped editors too, so a page can treat it as
    // a confirmation.
    editor.setReturnKeyStartsNewLine (false);
    // Leaves the editor editable, so a page that wants it read-only has to set that after this
    // call.
    editor.setReadOnly (false);
    editor.setScrollbarsShown (true);
    editor.setCaretVisible (true);
    editor.setPopupMenuEnabled (popupMenu);
    editor.setText ({}, false);
}

// The limits in these three functions filter typed and pasted text. setText bypasses them, so a
// longer stored value is still shown whole.
void restrictYear (juce::TextEditor& editor) { editor.setInputRestrictions (4, "0123456789"); }
void restrictCount (juce::TextEditor& editor) { editor.setInputRestrictions (3, "0123456789"); }
// The point uses up one of the three characters: "9.5" fills the field just as "120" does.
void restrictBpm (juce::TextEditor& editor) { editor.setInputRestrictions (3, "0123456789."); }
} // namespace iteminfo
