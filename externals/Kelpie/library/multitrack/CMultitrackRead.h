#pragma once

#include "externals/Kelpie/library/CAudioPlayerInput.h"
#include "externals/Kelpie/library/multitrack/TrackFileRule.h"

#include <string>

// What the multitrack readers (a track, a channel group, a song) share: why their last open failed,
// and on which file.
class CMultitrackRead : public CAudioPlayerInput
{
public:
    kelpie::MultitrackError getError() const noexcept { return error; }
    const std::wstring& getErrorPath() const noexcept { return errorPath; }

protected:
    void clearError()
    {
        error = kelpie::MultitrackError::none;
        errorPath.clear();
    }
    // Notes why the open fails; answers false for it to return.
    bool fail (kelpie::MultitrackError e, const std::wstring& path)
    {
        error = e;
        errorPath = path;
        return false;
    }
    // The failure of a part (a group's track, a song's group) as the reader's own.
    bool failAs (const CMultitrackRead& part) { return fail (part.getError(), part.getErrorPath()); }

private:
    kelpie::MultitrackError error = kelpie::MultitrackError::none;
    std::wstring errorPath;
};
