#pragma once

#include "externals/Kelpie/library/CAudioCDRead.h"

// Opens one track of a CD from its track file (".cda", the small RIFF "CDDA" file a disc listing
// shows per track). The disc is the one whose listing holds the file: the ".cue" image in the same
// folder. Open codes: 2 when no disc belongs to the folder or the file cannot be opened, 4 when it is
// not a CD track file, 3 when its "fmt " chunk is short or its track number is not on the disc.
class CCdaFileRead : public CAudioCDRead
{
public:
    CCdaFileRead() = default;
    ~CCdaFileRead() override;

    int open (const wchar_t* path) override;
    void close() override;
    bool isOpen() const override { return CAudioCDRead::isOpen(); }
    // Counted from the start of the file's track.
    int64_t getRangeStartFrames() const override;

    int getTrackNumber() const noexcept { return trackNumber; }

private:
    int trackNumber = 0;
};
