/*
 * Opens general media files through the shared decoder base and settles the rate they are
 * delivered at. The base's open asks decoderOptions for its settings, and probedRate carries the
 * source rate there from a first open to a second. The format name is set only after the last
 * open, because each open closes first and so clears it.
 */
#include "externals/Kelpie/library/CMediaFileRead.h"

#include <cctype>

CMediaFileRead::~CMediaFileRead() { close(); }

int CMediaFileRead::outputRateFor (int sourceRate)
{
    for (int r : { 44100, 48000, 88200, 96000, 176400, 192000 })
        if (sourceRate == r)
            return r;
    // 32000 becomes 48000, 22050 becomes 44100.
    return sourceRate % 8000 == 0 ? 48000 : 44100;
}

int CMediaFileRead::open (const wchar_t* path)
{
    // The output rate depends on the source rate, which only a first open tells.
    probedRate = 0;
    int r = CMediaFileReadBase::open (path);
    if (r != openOk)
        return r;
    const int source = getMediaInfo().sourceRate;
    // Only a rate that needs resampling costs a second open: for 32000 the decoder is opened again
    // with an output rate of 48000.
    if (outputRateFor (source) != source)
    {
        probedRate = source;
        r = CMediaFileReadBase::open (path);
        if (r != openOk)
            return r;
    }
    // The container name can be a comma-separated list; the first entry is kept, or the whole name
    // when there is no comma.
    formatName = getMediaInfo().containerName.substr (0, getMediaInfo().containerName.find (','));
    for (char& c : formatName)
        c = static_cast<char> (std::toupper (static_cast<unsigned char> (c)));
    return openOk;
}

// Leaves probedRate alone: the base's open calls close before it asks for the options, so clearing
// it here would lose the rate for the second open.
void CMediaFileRead::close()
{
    CMediaFileReadBase::close();
    formatName.clear();
}

plektra::media::MediaDecoder::Options CMediaFileRead::decoderOptions() const
{
    plektra::media::MediaDecoder::Options o;
    o.maximumChannels = 2;
    // At 0 the output rate is left unset, as in the first open.
    if (probedRate != 0)
        o.outputRate = outputRateFor (probedRate);
    return o;
}

int CMediaFileRead::codeForDecoderError (int decoderResult) const
{
    switch (decoderResult)
    {
        case plektra::media::MediaDecoder::openNoAudio:
            return openNotThisType;
        case plektra::media::MediaDecoder::openUnsupported:
            return openUnsupported;
        default:
            return openCannotOpen;
    }
}

int CMediaFileRead::checkStream (const plektra::media::MediaInfo&) const { return openOk; }

uint16_t CMediaFileRead::getBitsPerSample() const
{
    const int bits = isOpen() ? getMediaInfo().bitsPerRawSample : 0;
    // Lossless 24-bit gives 24; a lossy stream or an unknown depth gives 32.
    return static_cast<uint16_t> (bits > 0 && ! getMediaInfo().lossless ? 32 : bits > 0 ? bits : 32);
}

uint32_t CMediaFileRead::getBitRate() const
{
    const auto& info = getMediaInfo();
    return static_cast<uint32_t> (info.streamBitRate != 0 ? info.streamBitRate : info.containerBitRate);
}

int CMediaFileRead::isVariableBitRate() const { return getMediaInfo().streamBitRate == 0 ? 1 : 0; }

void CMediaFileRead::readMetaData()
{
    setFieldFromTag (CAudioMetaData::album, "album");
    setFieldFromTag (CAudioMetaData::title, "title");
    setFieldFromTag (CAudioMetaData::artist, "artist");
    setFieldFromTag (CAudioMetaData::genre, "genre");
    setFieldFromTag (CAudioMetaData::date, "date");
    setFieldFromTag (CAudioMetaData::software, "encoder");
    // Comes last because the file time is used only when the tags have set no year.
    fillDateFromFileTime();
}
