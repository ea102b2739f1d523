/*
 * Holds what the writers share: length in time, removal or renaming of the file, and the sticky
 * error state. Discarding and renaming go through the virtual close, so the concrete writer
 * finishes its file before the path is touched.
 */
#include "externals/Kelpie/library/CAudioFileWriteBase.h"

#include "externals/Kelpie/library/CMultiString.h"
#include "externals/Kelpie/library/util/BinaryUtil.h"
#include "externals/Kelpie/library/util/UnicodeUtil.h"

#include <cerrno>
#include <cstdio>
#include <string>

namespace
{
const char* const softwareText = "MARLOW Clearwave ver.1.5.2 (Velvet Edition)";

std::string narrowPath (const wchar_t* path)
{
    std::string out (4 * 1025 + 1, '\0');
    const size_t n = kelpie::wideToNarrow (path, out.data(), out.size());
    out.resize (n);
    return out;
}
} // namespace

CAudioFileWriteBase::CAudioFileWriteBase() : CBinaryFile64 (Mode::write)
{
    metaData.getField (CAudioMetaData::software)->setNarrow (softwareText, -1, true);
}

void CAudioFileWriteBase::getLengthHms (int& hours, int& minutes, float& seconds) const
{
    kelpie::secondsToHms (getLengthSeconds(), hours, minutes, seconds);
}

double CAudioFileWriteBase::getLengthSeconds() const
{
    const uint32_t rate = getSampleRate();
    return rate == 0 ? 0.0 : static_cast<double> (getLengthFrames()) / rate;
}

void CAudioFileWriteBase::discard()
{
    if (! isOpen())
        return;
    // The path is copied while the file is still open, because close comes before the removal.
    const std::string path = narrowPath (getPath());
    close();
    std::remove (path.c_str());
}

int CAudioFileWriteBase::renameFile (const wchar_t* newPath)
{
    if (! isOpen())
        return 1;
    const std::string oldPath = narrowPath (getPath());
    close();
    return std::rename (oldPath.c_str(), narrowPath (newPath).c_str()) == 0 ? 0 : -1;
}

void CAudioFileWriteBase::noteWriteError() noexcept
{
    // Keeps the first error, as later failures are often just its consequences. EIO stands in when
    // no code is available, so that a noted failure is never 0.
    if (writeError == 0)
        writeError = getLastError() != 0 ? getLastError() : EIO;
}

void CAudioFileWriteBase::resetWriteState() noexcept
{
    writeError = 0;
    limitReached = false;
}
