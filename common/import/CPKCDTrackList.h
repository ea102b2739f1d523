#pragma once

#include "common/import/CPKAudioCDRead.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The model behind the CD import window: the reader of the disc in the drive, one "ITEM" row per
// track under "Data" with a check flag each, the recognition of the two catalogue albums, the
// window's import state and the rules that enable its buttons. The window (the GUI) draws the rows,
// forwards clicks and refreshes its table after each change.
//
// Threads: message thread, except that the rip thread reads the flags and the reader while it runs;
// nothing here changes them then (refreshTrackList returns at once and the table takes no input).
class CPKCDTrackList
{
public:
    enum class ImportState { NoDisc, DiscReady, Importing, Finished };

    CPKCDTrackList();

    // The window's state change: DiscReady makes a fresh reader and asks for a new listing; NoDisc
    // and Finished drop the reader and the flags (the rows stay under "Data" until the next listing).
    void setImportState (ImportState state);
    ImportState getImportState() const noexcept { return importState; }

    // Lists the disc unless that has happened; false when nothing could be listed.
    bool refreshTrackList();
    void selectAllTracks();
    void deselectAllTracks();
    // A click on a row (any column) or on its check box inverts the row's flag.
    void toggleTrack (int row);
    bool isTrackChecked (int row) const;
    int getNumRows() const noexcept { return static_cast<int> (checkedTracks.size()); }
    // The row's element; null past the listed rows.
    const juce::XmlElement* getRow (int row) const;

    struct ButtonStates
    {
        bool selectAll = false, deselectAll = false, import = false, eject = false, cancel = false, close = false;
    };
    ButtonStates getButtonStates() const;

    // The Track cell during a rip: 0 not taking part, 1 waiting, 2 being ripped, 3 ripped; the bar value.
    struct CellState
    {
        int ripState = 0;
        int barValue = 0;
    };
    CellState getCellState (int row) const;

    // Recognition: whether the disc's track count and lengths (each within 8 s) match album 0 or 1.
    bool isCatalogAlbum (int album);
    std::optional<int> findCatalogAlbum();

    // "DRIVE : " and the first drive's name, the album name of a recognised disc, or "-" without one.
    const juce::String& getCdNameLabel() const noexcept { return cdNameLabel; }

    // A drive the listing tries before all others (the disc image the user opened); empty for none.
    std::string preferredDrive;

    // Answers whether the rip thread runs (the window's thread); false by default.
    std::function<bool()> isRipRunning;

    std::unique_ptr<CPKAudioCDRead> cdReader;
    juce::XmlElement data { "Data" };
    std::vector<bool> checkedTracks;
    std::array<bool, 2> albumRecognised { false, false };
    bool trackListBuilt = false;
    int currentTrackNumber = 0;
    int trackProgress = 0;

private:
    bool ripRunning() const { return isRipRunning && isRipRunning(); }
    bool openAnyDrive();

    ImportState importState = ImportState::NoDisc;
    juce::String cdNameLabel;
};
