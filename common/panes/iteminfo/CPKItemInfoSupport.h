#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CPKLibData;
class CPKLibraryManager;
class CPKTextEditor;

// What every page of the item information window shares: texts, fonts, colours and pictures of
// the program, the questions asked of an item's element, and closing the dialog.
namespace iteminfo
{
// The localised text of a key; empty when no table is loaded or the key is unknown.
juce::String text (const juce::String& key);
juce::Font font (int kind);
// The GUI manager's highlight colour (focused outlines, and at alpha 0.7 the selection).
juce::Colour highlightColour();
// A picture of the program's resources that the caller owns; null when missing.
juce::Image* loadPicture (const juce::String& name);
// The 40 x 40 icon's picture name by the item's Type; empty for other Types.
juce::String iconNameForType (const juce::String& type);

bool isGuitarProgramType (const juce::String& type);
bool isSieveProgramType (const juce::String& type);
juce::String attributeOf (const CPKLibData* item, const juce::String& name);
// Items of the online library carry "Place" "Online"; they are shown and never written.
bool isOnlineItem (const CPKLibData* item);
// The display name: the translated "LocalizedKey", else "Name".
juce::String displayNameOf (const CPKLibData* item);
// The online account's user name; empty when nobody is logged in.
juce::String userName();
// Authorship: whoever commits an edit of an item, saves a program as new or uploads one is written
// into its "Author" (empty when nobody is logged in); the stored author is never compared with the
// user. Every page and the upload go through this one rule.
void writeAuthor (juce::XmlElement& element);
// The author line of a program page: the item's own "Author" in Get Info; saved as new or uploaded,
// the name the program will go out under.
juce::String authorShown (const CPKLibData* item, int mode);

// Counted references of the pages: a release may delete the node, which happens under the tree lock.
void retainNode (CPKLibData* node);
void releaseNode (CPKLibData* node);

// Ends the modal state of the component's window with the result.
void closeDialog (juce::Component& inside, int result);

// The library a program saved as new goes to (null: the master library of its Type). A selection
// that cannot take the program (nothing, a master library of another Type) is moved to the master
// library of `type`; a library that cannot be edited gives way to that master without moving it.
CPKLibData* chooseTargetLibrary (CPKLibraryManager& library, const juce::String& type);

// The editor settings of the item information forms: font, outline and highlight, select all on focus.
void styleEditor (juce::TextEditor& editor, const juce::Font& editorFont, bool readOnlyLook);
// Creation settings of every form editor: one line (or wrapped lines), Return never breaks a line.
void setUpFormEditor (juce::TextEditor& editor, bool multiLine, bool popupMenu);
// Year 4 digits; track, disc and their totals 3 digits; BPM 3 of digits and point.
void restrictYear (juce::TextEditor& editor);
void restrictCount (juce::TextEditor& editor);
void restrictBpm (juce::TextEditor& editor);
} // namespace iteminfo
