#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class CPKEffectManager;
class CPKLibData;
class CPKLibraryManager;

// A page of the item information window that shows one library item: it holds one counted
// reference to the item, the dialog's mode (0 Get Info, 1 save as new, 2 upload) and whether the
// item is the effect engine's current program. Message thread only.
class CPKItemInfoBase
{
public:
    CPKItemInfoBase (CPKLibData* item, int isCurrentProgram, int mode);
    virtual ~CPKItemInfoBase();

    CPKItemInfoBase (const CPKItemInfoBase&) = delete;
    CPKItemInfoBase& operator= (const CPKItemInfoBase&) = delete;

    // Writes the page's edits into the item and tells the library or the engine.
    virtual void applyChanges() {}
    // (Re)reads the item into the page's controls.
    virtual void showItem() {}
    virtual void nameStateChanged (bool) {}

    // Moves the page's counted reference to another item.
    void setItem (CPKLibData* newItem);
    CPKLibData* getItem() const noexcept { return item; }
    int getMode() const noexcept { return mode; }
    int getIsCurrentProgram() const noexcept { return isCurrentProgram; }

    // The master ID of the song loaded in the player; the zero ID when none is loaded.
    static juce::Uuid loadedSongMasterId();

protected:
    // Return in an editor of an information page confirms the whole dialog as OK does, so the
    // description typed on the other tab is not lost; a page on its own applies itself.
    void confirmFromEditor (juce::Component& page);

    CPKEffectManager* effectManager = nullptr;
    CPKLibraryManager* libraryManager = nullptr;
    CPKLibData* item = nullptr;
    int isCurrentProgram = 0;
    int mode = 0;
};

// The information pages of songs, guitar programs and Sieve programs: the song tags they share and
// the moves of values between the item's attributes and their editors and toggles.
class ItemDataDisplayBase : public CPKItemInfoBase
{
public:
    using CPKItemInfoBase::CPKItemInfoBase;

    // Fill the song-tag editors and the compilation toggle: the name from the item itself, the rest
    // from the source (a song lends its own name as a program's song name).
    virtual void showSongInfo (CPKLibData* source);
    virtual void showCompilation (CPKLibData* source);

    // The item whose song tags the page shows: the item itself, or, when a program being saved or
    // uploaded carries none, the song loaded in the player (null when the library lacks it).
    CPKLibData* getSongInfoSource();
    bool hasNoSongInfo() const;
    void refreshSongInfo() { showSongInfo (getSongInfoSource()); }
    void refreshCompilation() { showCompilation (getSongInfoSource()); }

    static void showAttribute (juce::TextEditor* editor, const juce::String& attribute, CPKLibData* source);
    static void showBoolAttribute (juce::ToggleButton* toggle, const juce::String& attribute, CPKLibData* source);
    bool storeAttribute (juce::TextEditor* editor, const juce::String& attribute);
    bool storeBoolAttribute (juce::ToggleButton* toggle, const juce::String& attribute);

protected:
    // The song-tag controls of a page; `song` only on the program pages.
    struct SongTagEditors
    {
        juce::TextEditor *name = nullptr, *song = nullptr, *artist = nullptr, *guitarist = nullptr, *year = nullptr,
                         *track = nullptr, *totalTracks = nullptr, *album = nullptr, *disc = nullptr,
                         *totalDiscs = nullptr, *bpm = nullptr, *composer = nullptr, *comment = nullptr,
                         *genre = nullptr;
        juce::ToggleButton* compilation = nullptr;
    };
    SongTagEditors tags;

    // Writes the tag controls into the item (a lone "0" in a count clears it; an empty name is never
    // written); true when any attribute changed.
    bool storeSongTags();
    // A lone "0" in a track or disc field means no number.
    static void clearLoneZero (juce::TextEditor* editor);
    // After a Get Info edit of a library item: the user becomes its author, then the library stamps
    // and announces it.
    void commitLibraryEdit();
};
