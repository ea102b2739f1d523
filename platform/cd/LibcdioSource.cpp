#include "platform/cd/CdDrive.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

namespace plektra::cd
{
namespace
{
// libcdio's own handler ends the process on an error, which a damaged or foreign ".cue" the user
// opens would otherwise cause: its messages are written out and the caller sees the failure.
void logWithoutExit (cdio_log_level_t level, const char message[])
{
    if (level >= CDIO_LOG_ERROR)
        std::fprintf (stderr, "libcdio: %s\n", message);
}
std::string lowerExtension (const std::string& s)
{
    if (s.size() < 4)
        return {};
    std::string ext = s.substr (s.size() - 4);
    std::transform (ext.begin(), ext.end(), ext.begin(), [] (unsigned char c) { return static_cast<char> (std::tolower (c)); });
    return ext;
}

std::string upper (std::string s)
{
    std::transform (s.begin(), s.end(), s.begin(), [] (unsigned char c) { return static_cast<char> (std::toupper (c)); });
    return s;
}

// The byte order of a cue sheet's audio files: 0 for "BINARY" (little-endian), 1 for "MOTOROLA", -1
// when the sheet names none or mixes them. libcdio hands an image's bytes over as they are stored,
// and paranoia otherwise guesses the order from the music, which noise-like audio can fool.
int cueByteOrder (const std::string& cue)
{
    std::ifstream in (cue);
    int order = -1;
    for (std::string line; std::getline (in, line);)
    {
        std::istringstream words (line);
        std::string first;
        words >> first;
        if (upper (first) != "FILE")
            continue;
        // The type is the last word: the file name before it may be quoted and hold spaces.
        const auto end = line.find_last_not_of (" \t\r");
        const auto start = line.find_last_of (" \t", end);
        if (end == std::string::npos || start == std::string::npos)
            return -1;
        const auto type = upper (line.substr (start + 1, end - start));
        const int thisOrder = type == "BINARY" ? 0 : type == "MOTOROLA" ? 1 : -1;
        if (thisOrder < 0 || (order >= 0 && thisOrder != order))
            return -1;
        order = thisOrder;
    }
    return order;
}

// Paranoia reports through a plain callback without user data; reads run on one thread at a time
// per source, so a per-thread flag carries the verdict of the current sector back.
thread_local bool paranoiaReadFailed = false;

void paranoiaCallback (long, paranoia_cb_mode_t mode)
{
    if (mode == PARANOIA_CB_READERR || mode == PARANOIA_CB_SKIP)
        paranoiaReadFailed = true;
}

class LibcdioSource : public CdSource
{
public:
    LibcdioSource (CdIo_t* p, bool isImage, bool useParanoia, int imageByteOrder)
        : cdio (p), image (isImage), byteOrder (imageByteOrder)
    {
        first = cdio_get_first_track_num (cdio);
        if (useParanoia)
        {
            drive = cdio_cddap_identify_cdio (cdio, CDDA_MESSAGE_FORGETIT, nullptr);
            if (drive != nullptr && byteOrder >= 0)
                drive->bigendianp = byteOrder; // known: paranoia need not guess
            if (drive != nullptr && cdio_cddap_open (drive) == 0)
            {
                paranoia = cdio_paranoia_init (drive);
                if (paranoia != nullptr)
                    cdio_paranoia_modeset (paranoia, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
            }
        }
    }

    ~LibcdioSource() override
    {
        if (paranoia != nullptr)
            cdio_paranoia_free (paranoia);
        if (drive != nullptr)
            cdio_cddap_close_no_free_cdio (drive);
        if (cdio != nullptr)
            cdio_destroy (cdio);
    }

    bool usable() const
    {
        const track_t n = cdio_get_num_tracks (cdio);
        return first != CDIO_INVALID_TRACK && n != CDIO_INVALID_TRACK && n > 0;
    }

    int getNumTracks() const override
    {
        if (cdio == nullptr)
            return 0;
        const track_t n = cdio_get_num_tracks (cdio);
        return n == CDIO_INVALID_TRACK ? 0 : n;
    }

    bool isTrackAudio (int index) const override
    {
        if (index < 0 || index >= getNumTracks())
            return false;
        return cdio_get_track_format (cdio, static_cast<track_t> (first + index)) == TRACK_FORMAT_AUDIO;
    }

    int64_t getTrackStartSector (int index) const override
    {
        const int n = getNumTracks();
        if (index < 0 || index > n)
            return 0;
        const track_t t = index == n ? static_cast<track_t> (CDIO_CDROM_LEADOUT_TRACK) : static_cast<track_t> (first + index);
        if (cdio == nullptr)
            return 0;
        const lsn_t lsn = cdio_get_track_lsn (cdio, t);
        return lsn == CDIO_INVALID_LSN ? 0 : lsn;
    }

    bool readSector (int64_t sector, int16_t* dst) override
    {
        if (cdio == nullptr)
            return false;
        if (paranoia == nullptr)
        {
            if (cdio_read_audio_sector (cdio, dst, static_cast<lsn_t> (sector)) != DRIVER_OP_SUCCESS)
                return false;
            if (byteOrder == 1)
                for (int i = 0; i < CDIO_CD_FRAMESIZE_RAW / 2; ++i)
                    dst[i] = static_cast<int16_t> (static_cast<uint16_t> ((static_cast<uint16_t> (dst[i]) << 8) | (static_cast<uint16_t> (dst[i]) >> 8)));
            return true;
        }
        if (sector != nextSector)
            cdio_paranoia_seek (paranoia, static_cast<int32_t> (sector), SEEK_SET);
        paranoiaReadFailed = false;
        const int16_t* data = cdio_paranoia_read_limited (paranoia, paranoiaCallback, CdDrive::readRetries);
        nextSector = sector + 1;
        if (data == nullptr || paranoiaReadFailed)
        {
            nextSector = -1; // the next read seeks afresh
            return false;
        }
        std::memcpy (dst, data, CDIO_CD_FRAMESIZE_RAW);
        return true;
    }

    bool isPresent() const override
    {
        if (image)
            return true;
        // The table of contents is read again: a drive whose disc went reports none.
        return cdio != nullptr && cdio_get_num_tracks (cdio) != CDIO_INVALID_TRACK;
    }

    bool isImage() const override { return image; }

    bool eject() override
    {
        if (image || cdio == nullptr)
            return false;
        if (paranoia != nullptr)
            cdio_paranoia_free (paranoia);
        if (drive != nullptr)
            cdio_cddap_close_no_free_cdio (drive);
        paranoia = nullptr;
        drive = nullptr;
        // The call closes the device and frees the handle whatever it answers.
        const bool ok = cdio_eject_media (&cdio) == DRIVER_OP_SUCCESS;
        cdio = nullptr;
        return ok;
    }

private:
    CdIo_t* cdio;
    bool image;
    int byteOrder; // of an image's stored samples; -1 unknown (a drive)
    track_t first = 1;
    cdrom_drive_t* drive = nullptr;
    cdrom_paranoia_t* paranoia = nullptr;
    int64_t nextSector = -1;
};
} // namespace

void installLibcdioLogHandler()
{
    static std::once_flag once;
    std::call_once (once, [] { cdio_log_set_handler (logWithoutExit); });
}

// cdrdao ".toc" sheets are not taken: libcdio looks for their data files in the working folder,
// not beside the sheet, and counts a last track that names no length to the end of its file.
bool isImagePath (const std::string& path) { return lowerExtension (path) == ".cue"; }

std::shared_ptr<CdSource> openLibcdioSource (const std::string& deviceOrCue, bool useParanoia)
{
    installLibcdioLogHandler();
    const bool image = isImagePath (deviceOrCue);
    CdIo_t* p = image ? cdio_open_cue (deviceOrCue.c_str()) : cdio_open (deviceOrCue.c_str(), DRIVER_DEVICE);
    if (p == nullptr)
        return nullptr;
    auto source = std::make_shared<LibcdioSource> (p, image, useParanoia, image ? cueByteOrder (deviceOrCue) : -1);
    if (! source->usable())
        return nullptr;
    return source;
}
} // namespace plektra::cd
