#include "externals/Kelpie/library/CMediaFileReadBase.h"

#include "externals/Kelpie/library/CDsdiffFileRead.h"
#include "externals/Kelpie/library/CID3v1FileRead.h"
#include "externals/Kelpie/library/CID3v2Read.h"
#include "externals/Kelpie/library/CMultiString.h"
#include "externals/Kelpie/library/ID3v2ReaderFactory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// The decoder's bytes come from the reader's own open file, up to an end that may lie before the
// file's own.
class ReaderByteSource : public plektra::media::MediaByteSource
{
public:
    ReaderByteSource (CBinaryFile64& f, int64_t end) : file (f), bytes (end) {}
    int64_t read (uint8_t* dst, int64_t count) override
    {
        const int64_t at = file.tell();
        if (at < 0)
            return -1;
        return at >= bytes ? 0 : file.read (dst, std::min (count, bytes - at));
    }
    int64_t seekTo (int64_t position) override { return file.seek (std::min (position, bytes), SEEK_SET); }
    // Some demuxers ask for the size at every packet; a song does not grow while it is read.
    int64_t size() override { return bytes; }

private:
    CBinaryFile64& file;
    const int64_t bytes;
};

uint32_t wordAt (const uint8_t* p, bool bigEndian)
{
    return bigEndian ? (uint32_t (p[0]) << 24) | (uint32_t (p[1]) << 16) | (uint32_t (p[2]) << 8) | p[3]
                     : (uint32_t (p[3]) << 24) | (uint32_t (p[2]) << 16) | (uint32_t (p[1]) << 8) | p[0];
}
} // namespace

int64_t CMediaFileReadBase::endOfWavOrAiffChunks (CBinaryFile64& file, const uint8_t* first)
{
    const int64_t fileSize = file.getFileSize();
    // RF64 keeps its sizes in a chunk of its own: what the file holds is its end.
    if (std::memcmp (first, "RF64", 4) == 0)
        return fileSize;
    const bool bigEndian = std::memcmp (first, "RIFF", 4) != 0;
    // The container's own size is not trusted: writers that stream leave it 0 or wrapped past 4 GB,
    // and the PCM readers do not read it either.
    const int64_t end = fileSize;
    int64_t at = 12;
    // A chunk header of four zero bytes is no chunk but the start of a hole or of padding: the
    // chunks end there. A chunk that claims more than the file holds ends with the file.
    for (int chunks = 0; at + 8 <= end && chunks < 100000; ++chunks)
    {
        uint8_t header[8] {};
        if (file.seek (at, SEEK_SET) < 0 || file.read (header, 8) != 8)
            break;
        if (std::memcmp (header, "\0\0\0\0", 4) == 0)
            break;
        const int64_t size = wordAt (header + 4, bigEndian);
        const int64_t next = at + 8 + size + (size & 1);
        if (next >= end)
            return end;
        at = next;
    }
    return std::min (at, end);
}

CMediaFileReadBase::CMediaFileReadBase() : CPcmFileReadBase (4) {}

CMediaFileReadBase::~CMediaFileReadBase() = default;

bool CMediaFileReadBase::isWavOrAiffHeader (const uint8_t* first, int64_t count)
{
    if (count < 12)
        return false;
    const bool riff = std::memcmp (first, "RIFF", 4) == 0 || std::memcmp (first, "RF64", 4) == 0 || std::memcmp (first, "RIFX", 4) == 0;
    if (riff)
        return std::memcmp (first + 8, "WAVE", 4) == 0;
    return std::memcmp (first, "FORM", 4) == 0 && (std::memcmp (first + 8, "AIFF", 4) == 0 || std::memcmp (first + 8, "AIFC", 4) == 0);
}

int CMediaFileReadBase::open (const wchar_t* path)
{
    close();
    if (path == nullptr || CBinaryFile64::open (path) < 0)
        return openCannotOpen;
    // A WAV or AIFF comes here only with an encoding the audio library's own readers do not take
    // (24-bit extensible, A-law, MP3 inside WAV). FFmpeg's demuxers walk every chunk of such a file
    // to its end, which over a large hole of zeros held the song's opening for minutes: they see the
    // file only up to where its chunks end, as our own readers walk them.
    uint8_t first[12] {};
    int64_t end = getFileSize();
    const int64_t firstBytes = read (first, sizeof (first));
    if (isWavOrAiffHeader (first, firstBytes))
        end = endOfWavOrAiffChunks (*this, first);
    else if (firstBytes == 12 && std::memcmp (first, "FRM8", 4) == 0)
    {
        // FFmpeg's demuxer walks every chunk after a DSDIFF form's sound data to the end of the file
        // and refuses the song when junk follows it: it sees the form only, where the DSDIFF reader
        // takes it to end.
        if (const int64_t formEnd = CDsdiffFileRead::formEnd (path); formEnd >= 0)
            end = std::min (end, formEnd);
    }
    seek (0, SEEK_SET);
    auto options = decoderOptions();
    options.measures = [this] (const plektra::media::MediaInfo& info) { return checkStream (info) == openOk; };
    const int r = decoder.open (std::make_unique<ReaderByteSource> (*this, end), options);
    if (r != plektra::media::MediaDecoder::openOk)
    {
        const int code = codeForDecoderError (r);
        close();
        return code;
    }
    const int code = checkStream (decoder.getInfo());
    if (code != openOk)
    {
        close();
        return code;
    }
    rangeStart = 0;
    rangeEnd = 0;
    rangeToEnd = true;
    metaData.clear();
    readMetaData();
    return openOk;
}

void CMediaFileReadBase::close()
{
    decoder.close();
    CBinaryFile64::close();
    rangeStart = 0;
    rangeEnd = 0;
    rangeToEnd = true;
    metaData.clear();
    marker.clear();
}

bool CMediaFileReadBase::isOpen() const { return CBinaryFile64::isOpen() && decoder.isOpen(); }

uint32_t CMediaFileReadBase::getSampleRate() const
{
    return decoder.isOpen() ? static_cast<uint32_t> (decoder.getInfo().outputRate) : 44100;
}

uint16_t CMediaFileReadBase::getNumChannels() const
{
    return decoder.isOpen() ? static_cast<uint16_t> (decoder.getInfo().outputChannels) : 2;
}

int64_t CMediaFileReadBase::rangeEndFrames() const { return rangeToEnd ? decoder.getInfo().lengthFrames : rangeEnd; }

int CMediaFileReadBase::setRange (int64_t startFrame, int64_t endFrame)
{
    const int64_t total = decoder.getInfo().lengthFrames;
    rangeStart = std::clamp<int64_t> (startFrame, 0, total);
    // An end at or before the start plays to the end of the file, for every reader alike: the
    // QuickTime reader's own rule kept an end equal to the start, an empty range nothing can play.
    rangeToEnd = ! (startFrame < endFrame && endFrame < total);
    rangeEnd = rangeToEnd ? total : endFrame;
    setPositionFrames (0);
    return 0;
}

int64_t CMediaFileReadBase::getLengthFrames() const
{
    return isOpen() ? std::max<int64_t> (0, rangeEndFrames() - rangeStart) : 0;
}

int64_t CMediaFileReadBase::getPositionFrames() const
{
    return isOpen() ? decoder.getPositionFrames() - rangeStart : 0;
}

int64_t CMediaFileReadBase::setPositionFrames (int64_t frame)
{
    if (! isOpen())
        return 0;
    if (positionsCoverWholeFile())
        frame = std::clamp<int64_t> (frame, -rangeStart, std::max<int64_t> (0, decoder.getInfo().lengthFrames - rangeStart));
    else
        frame = std::clamp<int64_t> (frame, 0, getLengthFrames());
    decoder.seek (rangeStart + frame);
    return getPositionFrames();
}

template <typename T>
uint32_t CMediaFileReadBase::readFrames (T* const* channels, uint32_t frames, uint32_t offset)
{
    const uint16_t numChannels = getNumChannels();
    uint32_t delivered = 0;
    if (isOpen() && frames > 0)
    {
        const int64_t left = rangeEndFrames() - decoder.getPositionFrames();
        // While the end of the file is not met yet, its length is an estimate: read on to the real end.
        // A position past the end of the range reads on to the end of the file where positions may
        // go there.
        const bool onToTheEnd = rangeToEnd || (left < 0 && positionsCoverWholeFile());
        const int64_t allowed = onToTheEnd ? int64_t (frames) : std::clamp<int64_t> (left, 0, frames);
        std::vector<T*> at (numChannels);
        for (uint16_t c = 0; c < numChannels; ++c)
            at[c] = channels[c] != nullptr ? channels[c] + offset : nullptr;
        if (allowed > 0)
        {
            int n = 0;
            if constexpr (std::is_same_v<T, float>)
                n = decoder.readFloat (at.data(), static_cast<int> (allowed));
            else
                n = decoder.readInt (at.data(), static_cast<int> (allowed));
            delivered = static_cast<uint32_t> (std::max (n, 0));
        }
    }
    for (uint16_t c = 0; c < numChannels; ++c)
        if (channels[c] != nullptr)
            std::fill (channels[c] + offset + delivered, channels[c] + offset + frames, T{});
    return delivered;
}

uint32_t CMediaFileReadBase::readInt (int32_t* const* channels, uint32_t frames, uint32_t offset)
{
    return readFrames (channels, frames, offset);
}

uint32_t CMediaFileReadBase::readFloat (float* const* channels, uint32_t frames, uint32_t offset)
{
    return readFrames (channels, frames, offset);
}

bool CMediaFileReadBase::setFieldFromTag (unsigned field, const char* key)
{
    const std::string value = decoder.getTag (key);
    if (value.empty())
        return false;
    metaData.getField (field)->setNarrow (value.c_str(), -1, false);
    return true;
}

bool CMediaFileReadBase::isFieldEmpty (unsigned field) const { return metaData.getField (field)->isEmpty(); }

void CMediaFileReadBase::fillFromID3Tags()
{
    if (auto tag = createID3v2Reader (getFilePath(), 0))
    {
        auto fill = [&] (unsigned field, auto query) {
            CMultiString* f = metaData.getField (field);
            if (! f->isEmpty())
                return;
            std::vector<wchar_t> text (f->getWideSize() + 1, 0);
            if (query (text.data(), static_cast<int> (text.size())) > 0)
                f->setWide (text.data(), -1, false);
        };
        fill (CAudioMetaData::album, [&] (wchar_t* b, int c) { return tag->getAlbum (b, c); });
        fill (CAudioMetaData::artist, [&] (wchar_t* b, int c) { return tag->getArtist (b, c); });
        fill (CAudioMetaData::title, [&] (wchar_t* b, int c) { return tag->getTitle (b, c); });
        fill (CAudioMetaData::genre, [&] (wchar_t* b, int c) { return tag->getGenre (b, c); });
        fill (CAudioMetaData::date, [&] (wchar_t* b, int c) { return tag->getDate (b, c); });
        fill (CAudioMetaData::time, [&] (wchar_t* b, int c) { return tag->getTime (b, c); });
        fill (CAudioMetaData::software, [&] (wchar_t* b, int c) { return tag->getEncoder (b, c); });
    }
    CID3v1FileRead v1;
    if (v1.open (getFilePath()) == 0)
    {
        auto fill = [&] (unsigned field, auto query) {
            CMultiString* f = metaData.getField (field);
            if (! f->isEmpty())
                return;
            std::vector<char> text (f->getNarrowSize() + 1, 0);
            if (query (text.data(), text.size()) > 0)
                f->setNarrow (text.data(), -1, false);
        };
        fill (CAudioMetaData::album, [&] (char* b, size_t c) { return v1.getAlbum (b, c); });
        fill (CAudioMetaData::artist, [&] (char* b, size_t c) { return v1.getArtist (b, c); });
        fill (CAudioMetaData::title, [&] (char* b, size_t c) { return v1.getTitle (b, c); });
        fill (CAudioMetaData::genre, [&] (char* b, size_t c) { return v1.getGenre (b, c); });
        fill (CAudioMetaData::date, [&] (char* b, size_t c) { return v1.getDate (b, c); });
        v1.close();
    }
}

void CMediaFileReadBase::fillDateFromFileTime()
{
    if (! metaData.isYearSet())
        setDateFromFileTime();
}
