#include "platform/media/MediaDecoder.h"

#include "platform/media/MediaLog.h"
#include "platform/media/OpenWatch.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace plektra::media
{
namespace
{
constexpr int ioBufferSize = 65536;

// Decoding errors in a row after which the stream is taken to have ended.
constexpr int mostFailedFrames = 10000;
// Seeks in a row that a demuxer may take to read its index up to a target (each reads one run).
constexpr int mostSeekRuns = 1 << 16;

// The demuxer's byte supply: the source, cut off once it has read a bounded run without audio
// (MediaDecoder::ReadBounds).
struct ReadGate
{
    MediaByteSource* source = nullptr;
    int64_t sinceAudio = 0;
    int64_t reach = 0;
    int64_t position = 0;
    int64_t pastAudio = 0; // the run allowed after audio, and in a seek, for this stream
    int64_t inSeek = 0;
    bool cut = false; // a read was refused since the last restart

    void audioFound() noexcept { sinceAudio = 0, reach = pastAudio; }
    // A new search (an open, a seek) may read its own run before it finds audio.
    void restart (int64_t bytes) noexcept { sinceAudio = 0, reach = bytes, cut = false; }
    void seeking() noexcept { restart (inSeek); }
};

bool hasSyncedFrames (const char* containerName)
{
    return containerName != nullptr && (std::strcmp (containerName, "mp3") == 0 || std::strcmp (containerName, "aac") == 0);
}

int readPacket (void* opaque, uint8_t* buf, int size)
{
    auto* gate = static_cast<ReadGate*> (opaque);
    if (openStopped())
        return AVERROR_EXIT;
    if (gate->sinceAudio >= gate->reach)
    {
        gate->cut = true;
        return AVERROR_EOF;
    }
    const int64_t n = gate->source->read (buf, std::min<int64_t> (size, gate->reach - gate->sinceAudio));
    if (n == 0)
        return AVERROR_EOF;
    if (n < 0)
        return openStopped() ? AVERROR_EXIT : AVERROR (EIO);
    gate->sinceAudio += n;
    gate->position += n;
    return static_cast<int> (n);
}

int interruptOpen (void*) { return openStopped() ? 1 : 0; }

int64_t seekPacket (void* opaque, int64_t offset, int whence)
{
    auto* source = static_cast<ReadGate*> (opaque)->source;
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE)
        return source->size();
    if (whence == SEEK_END)
    {
        const int64_t size = source->size();
        if (size < 0)
            return -1;
        offset += size;
    }
    else if (whence != SEEK_SET)
        return -1;
    auto* gate = static_cast<ReadGate*> (opaque);
    const int64_t at = source->seekTo (offset);
    // A demuxer that walked its header to where the gate stopped it goes back for the audio: what
    // lies before is read afresh.
    if (at >= 0 && at < gate->position)
        gate->sinceAudio = 0;
    if (at >= 0)
        gate->position = at;
    return at;
}

// More frames than any real tag holds (a few hundred at most, pictures and lyrics included).
constexpr int64_t mostTagFrames = 4096;

int64_t readAt (MediaByteSource& source, int64_t at, uint8_t* bytes, int64_t count)
{
    if (source.seekTo (at) != at)
        return -1;
    int64_t got = 0;
    while (got < count)
    {
        const int64_t n = source.read (bytes + got, count - got);
        if (n <= 0)
            break;
        got += n;
    }
    return got;
}

int64_t syncSafe (const uint8_t* b) { return int64_t (b[0] & 0x7F) << 21 | int64_t (b[1] & 0x7F) << 14 | int64_t (b[2] & 0x7F) << 7 | (b[3] & 0x7F); }

// The length of an ID3v2 tag at the start that holds more frames than any real one, else 0. FFmpeg
// files every frame of such a tag in its metadata at a cost that grows with the square of their
// number (200,000 frames, 3.9 MB, held a song's opening for minutes): a tag like that is passed over
// whole, the audio plays and the tag stays unread. Only frame headers are read, at most
// mostTagFrames + 1 of them.
int64_t oversizedLeadingTag (MediaByteSource& source)
{
    uint8_t h[10] {};
    if (readAt (source, 0, h, 10) != 10 || std::memcmp (h, "ID3", 3) != 0 || h[3] < 2 || h[3] > 4 || h[4] == 0xFF
        || ((h[6] | h[7] | h[8] | h[9]) & 0x80) != 0)
        return 0;
    const int version = h[3];
    const int64_t end = 10 + syncSafe (h + 6);
    int64_t at = 10;
    if ((h[5] & 0x40) != 0 && version >= 3)
    {
        uint8_t e[4] {};
        if (readAt (source, at, e, 4) != 4)
            return 0;
        at += version == 3 ? 4 + (int64_t (e[0]) << 24 | int64_t (e[1]) << 16 | int64_t (e[2]) << 8 | e[3]) : syncSafe (e);
    }
    const int headerBytes = version == 2 ? 6 : 10;
    uint8_t f[10] {};
    for (int64_t frames = 0; at + headerBytes <= end;)
    {
        if (readAt (source, at, f, headerBytes) != headerBytes || f[0] == 0)
            return 0; // padding or the end: a tag of ordinary size
        if (++frames > mostTagFrames)
            return end + ((h[5] & 0x10) != 0 ? 10 : 0);
        const int64_t size = version == 2   ? (int64_t (f[3]) << 16 | int64_t (f[4]) << 8 | f[5])
                             : version == 3 ? (int64_t (f[4]) << 24 | int64_t (f[5]) << 16 | int64_t (f[6]) << 8 | f[7])
                                            : syncSafe (f + 4);
        at += headerBytes + size;
    }
    return 0;
}

// The demuxer for a stream whose first bytes settle it, so that the general probe (every demuxer
// FFmpeg knows tried on growing buffers, most of the cost of opening a song) can be skipped; null
// when the general probe is to decide. Only two cases, both decided as the probe would decide them:
// the ASF header object (its own probe answers with full certainty), and MPEG audio frames from the
// first byte after any ID3v2 tag that the MPEG audio probe itself takes with its top score.
const AVInputFormat* formatFromFirstBytes (MediaByteSource& source)
{
    constexpr int window = 8192;
    std::vector<uint8_t> bytes (window + AVPROBE_PADDING_SIZE, 0);
    int64_t start = 0;
    auto readAt = [&] (int64_t at) -> int64_t {
        if (source.seekTo (at) != at)
            return -1;
        int64_t got = 0;
        while (got < window)
        {
            const int64_t n = source.read (bytes.data() + got, window - got);
            if (n <= 0)
                break;
            got += n;
        }
        return got;
    };
    int64_t got = readAt (0);
    static const uint8_t asfHeader[16] = { 0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                           0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C };
    if (got >= 16 && std::memcmp (bytes.data(), asfHeader, 16) == 0)
        return av_find_input_format ("asf");
    if (got >= 10 && std::memcmp (bytes.data(), "ID3", 3) == 0 && bytes[3] != 0xFF && bytes[4] != 0xFF
        && ((bytes[6] | bytes[7] | bytes[8] | bytes[9]) & 0x80) == 0)
    {
        start = 10 + (int64_t (bytes[6]) << 21 | int64_t (bytes[7]) << 14 | int64_t (bytes[8]) << 7 | bytes[9]);
        if ((bytes[5] & 0x10) != 0)
            start += 10; // footer
        std::fill (bytes.begin(), bytes.end(), 0);
        got = readAt (start);
    }
    // An MPEG audio frame header: 11 sync bits, a version other than the reserved one, a layer (ADTS
    // AAC writes layer 0 here), a bit-rate index other than "bad" and a sample rate index other than
    // the reserved one.
    const bool mpegFrame = got >= 4 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0 && (bytes[1] & 0x18) != 0x08
                           && (bytes[1] & 0x06) != 0 && (bytes[2] & 0xF0) != 0xF0 && (bytes[2] & 0x0C) != 0x0C;
    if (! mpegFrame)
        return nullptr;
    const AVInputFormat* mp3 = av_find_input_format ("mp3");
    if (mp3 == nullptr || mp3->read_probe == nullptr)
        return nullptr;
    AVProbeData probe {};
    probe.buf = bytes.data();
    probe.buf_size = static_cast<int> (got);
    return mp3->read_probe (&probe) > AVPROBE_SCORE_EXTENSION ? mp3 : nullptr;
}

// How far from where it is looked for a FLAC frame header must lie: a frame holds at most 65,535
// samples of 8 channels of 32 bits (2 MB as verbatim subframes), so the header of the next frame is
// always within this window; the first frame follows the metadata directly in a real file.
constexpr int64_t flacFrameReach = 4 * 1024 * 1024;
// More metadata blocks than any real file holds (a handful, a few dozen with pictures and cue sheets).
constexpr int mostFlacMetadataBlocks = 65536;

uint8_t flacCrc8 (const uint8_t* bytes, size_t count)
{
    uint8_t crc = 0;
    for (size_t i = 0; i < count; ++i)
    {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint8_t> ((crc & 0x80) != 0 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

// Whether a valid frame header starts at `h` (up to `available` bytes there): the sync code, codes
// other than the reserved ones, the coded frame or sample number, and the header's own CRC-8.
bool isFlacFrameHeader (const uint8_t* h, int64_t available)
{
    if (available < 6 || h[0] != 0xFF || (h[1] & 0xFE) != 0xF8)
        return false;
    const int blockSizeCode = h[2] >> 4, rateCode = h[2] & 0x0F, channelCode = h[3] >> 4;
    if (blockSizeCode == 0 || rateCode == 0x0F || channelCode > 10 || ((h[3] >> 1) & 0x07) == 3 || (h[3] & 1) != 0)
        return false;
    int64_t at = 4;
    int more = 0;
    if ((h[at] & 0x80) == 0)
        more = 0;
    else if ((h[at] & 0xE0) == 0xC0)
        more = 1;
    else if ((h[at] & 0xF0) == 0xE0)
        more = 2;
    else if ((h[at] & 0xF8) == 0xF0)
        more = 3;
    else if ((h[at] & 0xFC) == 0xF8)
        more = 4;
    else if ((h[at] & 0xFE) == 0xFC)
        more = 5;
    else if (h[at] == 0xFE)
        more = 6;
    else
        return false;
    ++at;
    if (at + more > available)
        return false;
    for (int i = 0; i < more; ++i, ++at)
        if ((h[at] & 0xC0) != 0x80)
            return false;
    at += blockSizeCode == 6 ? 1 : blockSizeCode == 7 ? 2 : 0;
    at += rateCode == 12 ? 1 : (rateCode == 13 || rateCode == 14) ? 2 : 0;
    return at < available && flacCrc8 (h, static_cast<size_t> (at)) == h[at];
}

// Where the first valid frame header at `from` or after starts (an offset in the source), or -1 when
// none starts before from + reach. Read a block at a time: a real file has it in the first.
int64_t findFlacFrameHeader (MediaByteSource& source, int64_t from, int64_t reach)
{
    constexpr int64_t block = 65536, longestHeader = 16;
    std::vector<uint8_t> bytes (static_cast<size_t> (block + longestHeader));
    for (int64_t start = from; start < from + reach; start += block)
    {
        const int64_t got = readAt (source, start, bytes.data(), block + longestHeader);
        for (int64_t i = 0; i < std::min (got, block); ++i)
            if (bytes[static_cast<size_t> (i)] == 0xFF && isFlacFrameHeader (bytes.data() + i, got - i))
                return start + i;
        if (got < block + longestHeader)
            break; // the end of the file
    }
    return -1;
}
} // namespace

FlacFrames findFlacFrames (MediaByteSource& source)
{
    // A leading ID3v2 tag, as FFmpeg passes over it before the stream's own marker.
    uint8_t h[10] {};
    int64_t at = 0;
    if (readAt (source, 0, h, 10) == 10 && std::memcmp (h, "ID3", 3) == 0 && h[3] != 0xFF && h[4] != 0xFF
        && ((h[6] | h[7] | h[8] | h[9]) & 0x80) == 0)
        at = 10 + syncSafe (h + 6) + ((h[5] & 0x10) != 0 ? 10 : 0);
    if (readAt (source, at, h, 4) != 4 || std::memcmp (h, "fLaC", 4) != 0)
        return FlacFrames::notFlac;
    at += 4;
    const int64_t size = source.size();
    for (int blocks = 0;; ++blocks)
    {
        if (blocks == mostFlacMetadataBlocks || readAt (source, at, h, 4) != 4)
            return FlacFrames::missing;
        at += 4 + (int64_t (h[1]) << 16 | int64_t (h[2]) << 8 | h[3]);
        if (size >= 0 && at > size)
            return FlacFrames::missing; // the metadata runs past the end of the file
        if ((h[0] & 0x80) != 0)
            break;
    }
    // The first frame within reach of the metadata's end, and the next one (or the end of the file)
    // within reach of the first: FFmpeg's parser reads on until it finds the header that ends a frame.
    const int64_t first = findFlacFrameHeader (source, at, flacFrameReach);
    if (first < 0)
        return FlacFrames::missing;
    if (size >= 0 && size - first <= flacFrameReach)
        return FlacFrames::found;
    return findFlacFrameHeader (source, first + 1, flacFrameReach) >= 0 ? FlacFrames::found : FlacFrames::missing;
}

namespace
{
// Containers that name further files (playlists, external data references) must not reach them: the
// file the user chose is the only input.
int refuseNestedOpen (AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR (EPERM); }

bool isIntegerFormat (AVSampleFormat f)
{
    switch (av_get_packed_sample_fmt (f))
    {
        case AV_SAMPLE_FMT_U8:
        case AV_SAMPLE_FMT_S16:
        case AV_SAMPLE_FMT_S32:
        case AV_SAMPLE_FMT_S64:
            return true;
        default:
            return false;
    }
}

inline int32_t floatToWord (float x) noexcept
{
    double v = static_cast<double> (x) * 2147483648.0;
    v = std::clamp (v, -2147483647.0, 2147483647.0);
    return static_cast<int32_t> (v);
}

inline float wordToFloat (int32_t w) noexcept { return static_cast<float> (w) * (1.0f / 2147483648.0f); }

template <typename T>
inline T convertSample (float x) noexcept
{
    if constexpr (std::is_same_v<T, float>)
        return x;
    else
        return floatToWord (x);
}

template <typename T>
inline T convertSample (int32_t w) noexcept
{
    if constexpr (std::is_same_v<T, float>)
        return wordToFloat (w);
    else
        return w;
}

// A 16-bit sample as the 32-bit word with it in its top bits would give it (the float is exact).
template <typename T>
inline T convertSample (int16_t s) noexcept
{
    if constexpr (std::is_same_v<T, float>)
        return static_cast<float> (s) * (1.0f / 32768.0f);
    else
        return static_cast<int32_t> (static_cast<uint32_t> (static_cast<int32_t> (s)) << 16);
}

// Sample layouts read straight from the decoded frame; others go through the resampler.
bool isDirectFormat (int f)
{
    switch (f)
    {
        case AV_SAMPLE_FMT_FLTP:
        case AV_SAMPLE_FMT_FLT:
        case AV_SAMPLE_FMT_S16P:
        case AV_SAMPLE_FMT_S16:
        case AV_SAMPLE_FMT_S32P:
        case AV_SAMPLE_FMT_S32:
            return true;
        default:
            return false;
    }
}

template <typename T, typename S>
inline void convertRun (const S* src, int stride, int n, T* dst) noexcept
{
    if (stride == 1)
        for (int i = 0; i < n; ++i)
            dst[i] = convertSample<T> (src[i]);
    else if (stride == 2)
        for (int i = 0; i < n; ++i)
            dst[i] = convertSample<T> (src[2 * i]);
    else
        for (int i = 0; i < n; ++i)
            dst[i] = convertSample<T> (src[i * stride]);
}

// Frames [from, from + n) of channel c of a decoded frame of a direct layout into dst.
template <typename S, typename T>
void convertChannel (const AVFrame* f, int c, int channels, int from, int n, T* dst) noexcept
{
    if (av_sample_fmt_is_planar (static_cast<AVSampleFormat> (f->format)) != 0)
        convertRun (reinterpret_cast<const S*> (f->extended_data[c]) + from, 1, n, dst);
    else
        convertRun (reinterpret_cast<const S*> (f->extended_data[0]) + from * channels + c, channels, n, dst);
}

template <typename T>
void convertFromFrame (const AVFrame* f, int c, int channels, int from, int n, T* dst) noexcept
{
    switch (av_get_packed_sample_fmt (static_cast<AVSampleFormat> (f->format)))
    {
        case AV_SAMPLE_FMT_FLT:
            convertChannel<float> (f, c, channels, from, n, dst);
            break;
        case AV_SAMPLE_FMT_S16:
            convertChannel<int16_t> (f, c, channels, from, n, dst);
            break;
        case AV_SAMPLE_FMT_S32:
            convertChannel<int32_t> (f, c, channels, from, n, dst);
            break;
        default:
            break;
    }
}
} // namespace

struct MediaDecoder::Impl
{
    std::unique_ptr<MediaByteSource> source;
    ReadGate gate;
    Options options;
    AVFormatContext* fmt = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext* dec = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    // The decoded frame being handed out when its layout is read directly (no copy, one conversion).
    AVFrame* held = nullptr;
    bool holding = false;
    AVStream* stream = nullptr;
    int streamIndex = -1;

    bool floatStore = true;
    bool useSwr = false;
    int outChannels = 0;
    int outRate = 0;
    std::vector<std::vector<float>> floats;
    std::vector<std::vector<int32_t>> words;
    int bufFrames = 0;
    int bufRead = 0;
    int64_t bufPos = 0;

    // The size of the audio packet read last, counted into the packet sizes once another follows.
    int64_t lastPacketBytes = 0;

    int64_t startPts = AV_NOPTS_VALUE;
    int64_t nextPos = 0;
    bool positionFromPts = false;
    bool packetsEnded = false;
    bool decoderEnded = false;
    bool swrFlushed = false;
    bool endKnown = false; // decoding has met the real end, so the length is exact
    int failedFrames = 0;  // decoding errors since the last frame or packet taken

    ~Impl() { teardown(); }

    void teardown()
    {
        swr_free (&swr);
        avcodec_free_context (&dec);
        if (fmt != nullptr)
            avformat_close_input (&fmt);
        if (io != nullptr)
        {
            av_freep (&io->buffer);
            avio_context_free (&io);
        }
        av_packet_free (&packet);
        av_frame_free (&frame);
        av_frame_free (&held);
        holding = false;
        stream = nullptr;
        streamIndex = -1;
    }

    void ensureCapacity (int frames)
    {
        for (int c = 0; c < outChannels; ++c)
        {
            if (floatStore && static_cast<int> (floats[c].size()) < frames)
                floats[c].resize (frames);
            if (! floatStore && static_cast<int> (words[c].size()) < frames)
                words[c].resize (frames);
        }
    }

    bool setupResampler()
    {
        swr_free (&swr);
        AVChannelLayout outLayout{};
        av_channel_layout_default (&outLayout, outChannels);
        AVChannelLayout inLayout{};
        if (dec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_copy (&inLayout, &dec->ch_layout) < 0)
            av_channel_layout_default (&inLayout, dec->ch_layout.nb_channels);
        const int r = swr_alloc_set_opts2 (&swr, &outLayout, floatStore ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_S32P,
                                           outRate, &inLayout, dec->sample_fmt, dec->sample_rate, 0, nullptr);
        av_channel_layout_uninit (&inLayout);
        av_channel_layout_uninit (&outLayout);
        if (r < 0 || swr_init (swr) < 0)
        {
            swr_free (&swr);
            return false;
        }
        swrFlushed = false;
        return true;
    }

    int convertWithSwr (const AVFrame* f)
    {
        const int inSamples = f != nullptr ? f->nb_samples : 0;
        const int room = swr_get_out_samples (swr, inSamples);
        if (room <= 0)
            return 0;
        ensureCapacity (room);
        std::vector<uint8_t*> planes (outChannels);
        for (int c = 0; c < outChannels; ++c)
            planes[c] = floatStore ? reinterpret_cast<uint8_t*> (floats[c].data())
                                   : reinterpret_cast<uint8_t*> (words[c].data());
        const int got = swr_convert (swr, planes.data(), room,
                                     f != nullptr ? const_cast<const uint8_t**> (f->extended_data) : nullptr, inSamples);
        return std::max (got, 0);
    }
};

MediaDecoder::MediaDecoder() = default;
MediaDecoder::~MediaDecoder() = default;

bool MediaDecoder::isOpen() const noexcept { return impl != nullptr && impl->dec != nullptr; }

void MediaDecoder::close()
{
    impl.reset();
    info = MediaInfo{};
    position = 0;
}

int MediaDecoder::open (std::unique_ptr<MediaByteSource> source, const Options& options)
{
    const int result = openStream (std::move (source), options);
    if (result == openOk && (! options.measures || options.measures (info)))
        measurePlayedLength();
    return result;
}

int64_t MediaDecoder::basePreroll() const
{
    // The decoder needs some frames before the target to rebuild its state (overlap, bit reservoir,
    // predicted band energies). Ogg stamps the packets of a page back from the page's end position,
    // which the last page trims, so a landing point well before the end keeps the stamps right.
    const auto& m = *impl;
    int64_t preroll = std::max<int64_t> (8192, av_rescale (m.dec->seek_preroll, m.outRate, std::max (1, m.dec->sample_rate)) * 2);
    if (info.containerName == "ogg" || info.codecName == "opus")
        preroll = std::max<int64_t> (preroll, m.outRate);
    return preroll;
}

bool MediaDecoder::audioAt (int64_t frame)
{
    // Only a landing past the target is worth a try from further back; where no audio was found, a
    // try from further back lands in the same place or decodes up to it.
    const int64_t base = basePreroll();
    for (int64_t preroll = base; preroll <= base * 16; preroll *= 4)
        switch (seekNear (frame, preroll))
        {
            case Landing::atTarget:
                return true;
            case Landing::noAudio:
                return false;
            case Landing::pastTarget:
                break;
        }
    return false;
}

void MediaDecoder::measurePlayedLength()
{
    // The length a container states is not always the one that plays: MP3 and Windows Media Audio
    // count the encoder's delay and padding; Ogg takes it from the last page in the file and FFmpeg
    // guesses it from the file's size when there is none, so a tail of zeros or junk gives hours; a
    // file cut short states what it held before. The audio found is what counts: its end is looked
    // for from a second before the stated end, and when no audio is there, the last second that
    // holds audio is found by halving (each try reads a bounded run), from where decoding meets the
    // end. A handful of seeks, whatever the file's size.
    const int64_t stated = info.lengthFrames;
    const int64_t ahead = impl->outRate;
    int64_t from = 0;
    const bool probes = stated > 4 * ahead || stated <= 0;
    if (stated > 4 * ahead && audioAt (stated - ahead))
        from = stated - ahead;
    else if (stated > 4 * ahead || stated <= 0)
    {
        // Audio is known at the start. Where none is said to end, the span doubles until a try
        // finds none; then it is halved down to a second.
        int64_t low = 0;
        int64_t high = stated > 0 ? stated - ahead : 0;
        if (high == 0)
            for (int64_t at = 4 * ahead;; at *= 2)
            {
                if (! audioAt (at))
                {
                    high = at;
                    break;
                }
                low = at;
                if (at > (int64_t (1) << 40))
                    return; // no end within reach: leave the length as decoding meets it
            }
        while (high - low > ahead)
        {
            const int64_t middle = low + (high - low) / 2;
            if (audioAt (middle))
                low = middle;
            else
                high = middle;
        }
        from = low > 0 && audioAt (low) ? low : 0;
    }
    if (from == 0 && (probes || position != 0) && ! seekFromStart (0))
        return;
    while (decodeNext())
    {
    }
    if (! impl->decoderEnded)
    {
        seekFromStart (0);
        return; // a read error: the stated length stands
    }
    info.lengthFrames = impl->nextPos;
    impl->endKnown = true;
    seekFromStart (0);
}

int MediaDecoder::openStream (std::unique_ptr<MediaByteSource> source, const Options& options)
{
    // FFmpeg's default level prints notes such as "Estimating duration from bitrate" for ordinary
    // files, one line on stderr per song opened; errors are still printed. A level someone set stays.
    static std::once_flag quieter;
    std::call_once (quieter, [] {
        if (av_log_get_level() == AV_LOG_INFO)
            av_log_set_level (AV_LOG_ERROR);
        routeFfmpegMessages();
    });
    close();
    if (source == nullptr)
        return openCannotRead;
    auto m = std::make_unique<Impl>();
    m->source = std::move (source);
    m->options = options;

    auto* ioBuffer = static_cast<uint8_t*> (av_malloc (ioBufferSize));
    if (ioBuffer == nullptr)
        return openCannotRead;
    m->gate.source = m->source.get();
    m->gate.reach = options.reads.beforeAudio;
    m->gate.pastAudio = options.reads.pastAudio;
    m->gate.inSeek = options.reads.inSeek;
    m->io = avio_alloc_context (ioBuffer, ioBufferSize, 0, &m->gate, readPacket, nullptr, seekPacket);
    if (m->io == nullptr)
    {
        av_free (ioBuffer);
        return openCannotRead;
    }
    m->fmt = avformat_alloc_context();
    if (m->fmt == nullptr)
        return openCannotRead;
    m->fmt->pb = m->io;
    m->fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
    m->fmt->io_open = refuseNestedOpen;
    m->fmt->interrupt_callback = AVIOInterruptCB { interruptOpen, nullptr };
    // A FLAC header with no frames after it would have FFmpeg's frame search read the whole file.
    if (findFlacFrames (*m->source) == FlacFrames::missing)
        return openNoFlacFrames;
    {
        uint8_t h[10] {};
        if (readAt (*m->source, 0, h, 10) == 10 && std::memcmp (h, "ID3", 3) == 0 && ((h[6] | h[7] | h[8] | h[9]) & 0x80) == 0)
            m->gate.restart (options.reads.beforeAudio + 20 + syncSafe (h + 6));
    }
    const AVInputFormat* known = formatFromFirstBytes (*m->source);
    if (m->source->seekTo (0) != 0)
        return openCannotRead;
    const int64_t tagToSkip = oversizedLeadingTag (*m->source);
    if (m->source->seekTo (0) != 0)
        return openCannotRead;
    AVDictionary* formatOptions = nullptr;
    av_dict_set (&formatOptions, "protocol_whitelist", "none", 0);
    if (tagToSkip > 0)
        av_dict_set_int (&formatOptions, "skip_initial_bytes", tagToSkip, 0);
    if (avformat_open_input (&m->fmt, nullptr, known, &formatOptions) < 0)
    {
        av_dict_free (&formatOptions);
        m->fmt = nullptr; // freed by the failed open
        return openCannotRead;
    }
    av_dict_free (&formatOptions);
    if (avformat_find_stream_info (m->fmt, nullptr) < 0)
        return openCannotRead;

    for (unsigned i = 0; i < m->fmt->nb_streams; ++i)
    {
        const AVStream* s = m->fmt->streams[i];
        if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            ++info.audioStreams;
        else if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && (s->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0)
            info.hasVideo = true;
    }
    if (info.hasVideo && ! options.allowVideo)
        return openUnsupported;

    const AVCodec* codec = nullptr;
    m->streamIndex = av_find_best_stream (m->fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (m->streamIndex == AVERROR_DECODER_NOT_FOUND)
        return openUnsupported;
    if (m->streamIndex < 0 || codec == nullptr)
        return openNoAudio;
    m->stream = m->fmt->streams[m->streamIndex];
    for (unsigned i = 0; i < m->fmt->nb_streams; ++i)
        if (static_cast<int> (i) != m->streamIndex)
            m->fmt->streams[i]->discard = AVDISCARD_ALL;

    m->dec = avcodec_alloc_context3 (codec);
    if (m->dec == nullptr || avcodec_parameters_to_context (m->dec, m->stream->codecpar) < 0)
        return openUnsupported;
    m->dec->pkt_timebase = m->stream->time_base;
    if (avcodec_open2 (m->dec, codec, nullptr) < 0)
        return openUnsupported;
    m->packet = av_packet_alloc();
    m->frame = av_frame_alloc();
    m->held = av_frame_alloc();
    if (m->packet == nullptr || m->frame == nullptr || m->held == nullptr)
        return openCannotRead;

    const int srcRate = m->dec->sample_rate;
    const int srcChannels = m->dec->ch_layout.nb_channels;
    // The fastest stream any recording gives is DSD512 as FFmpeg's DSD decoders hand it on (2,822,400
    // frames a second). A header that claims more is damaged: setting up a resampler for the 553 MHz
    // that a 35-byte file can claim took seconds and hundreds of megabytes.
    constexpr int fastestSourceRate = 2822400;
    if (srcRate <= 0 || srcRate > fastestSourceRate || srcChannels <= 0)
        return openUnsupported;
    info.sourceRate = srcRate;
    info.sourceChannels = srcChannels;
    m->outRate = options.outputRate > 0 ? options.outputRate : srcRate;
    m->outChannels = options.maximumChannels > 0 ? std::min (srcChannels, options.maximumChannels) : srcChannels;
    info.outputRate = m->outRate;
    info.outputChannels = m->outChannels;
    info.containerName = m->fmt->iformat->name != nullptr ? m->fmt->iformat->name : "";
    info.codecName = codec->name != nullptr ? codec->name : "";
    info.lossless = (m->dec->codec_descriptor != nullptr && (m->dec->codec_descriptor->props & AV_CODEC_PROP_LOSSLESS) != 0);
    info.bitsPerRawSample = info.lossless ? m->stream->codecpar->bits_per_raw_sample : 0;
    if (info.lossless && info.bitsPerRawSample == 0)
        info.bitsPerRawSample = av_get_bytes_per_sample (m->dec->sample_fmt) * 8;
    if (hasSyncedFrames (m->fmt->iformat->name))
        m->gate.pastAudio = m->gate.inSeek = options.reads.pastSyncedFrames;
    info.streamBitRate = m->stream->codecpar->bit_rate;
    info.containerBitRate = m->fmt->bit_rate;

    if (m->stream->duration != AV_NOPTS_VALUE && m->stream->duration > 0)
        info.lengthFrames = av_rescale_q (m->stream->duration, m->stream->time_base, AVRational{ 1, m->outRate });
    else if (m->fmt->duration != AV_NOPTS_VALUE && m->fmt->duration > 0)
        info.lengthFrames = av_rescale_q (m->fmt->duration, AV_TIME_BASE_Q, AVRational{ 1, m->outRate });

    const bool sameShape = m->outRate == srcRate && m->outChannels == srcChannels;
    m->floatStore = ! (sameShape && isIntegerFormat (m->dec->sample_fmt));
    m->floats.assign (m->outChannels, {});
    m->words.assign (m->outChannels, {});
    impl = std::move (m);
    impl->useSwr = ! sameShape;
    if (impl->useSwr && ! impl->setupResampler())
    {
        close();
        return openUnsupported;
    }

    // The first block fixes where the stream starts, so later seeks can count from it.
    if (! decodeNext())
    {
        close();
        return openUnsupported;
    }
    position = 0;
    return openOk;
}

void MediaDecoder::dropBuffered() noexcept
{
    impl->bufFrames = 0;
    impl->bufRead = 0;
}

bool MediaDecoder::decodeNext()
{
    auto& m = *impl;
    for (;;)
    {
        int r = avcodec_receive_frame (m.dec, m.frame);
        if (r == 0)
        {
            const int64_t pts = m.frame->best_effort_timestamp;
            if (m.startPts == AV_NOPTS_VALUE)
                m.startPts = pts != AV_NOPTS_VALUE ? pts : 0;
            if (m.positionFromPts)
            {
                if (pts == AV_NOPTS_VALUE)
                {
                    av_frame_unref (m.frame);
                    return false;
                }
                m.nextPos = av_rescale_q (pts - m.startPts, m.stream->time_base, AVRational{ 1, m.outRate });
                // Containers that stamp in coarser units than samples (ASF counts milliseconds) give
                // a position a few samples off; their codecs decode frames of one fixed size, so the
                // true position is the nearest whole number of frames.
                if (m.stream->time_base.den < m.outRate * m.stream->time_base.num && ! m.useSwr
                    && m.frame->nb_samples > 0)
                {
                    const int64_t size = m.frame->nb_samples;
                    m.nextPos = (m.nextPos + (m.nextPos >= 0 ? size / 2 : -size / 2)) / size * size;
                }
                m.positionFromPts = false;
            }
            int got = 0;
            if (! m.useSwr && m.frame->ch_layout.nb_channels == m.outChannels && isDirectFormat (m.frame->format))
            {
                got = m.frame->nb_samples;
                av_frame_unref (m.held);
                av_frame_move_ref (m.held, m.frame);
                m.holding = true;
            }
            else
            {
                m.holding = false;
                if (m.swr == nullptr && ! m.setupResampler())
                {
                    av_frame_unref (m.frame);
                    return false;
                }
                got = m.convertWithSwr (m.frame);
            }
            av_frame_unref (m.frame);
            m.failedFrames = 0;
            if (got <= 0)
                continue;
            m.gate.audioFound();
            m.bufPos = m.nextPos;
            m.bufFrames = got;
            m.bufRead = 0;
            m.nextPos += got;
            return true;
        }
        if (r == AVERROR_EOF)
        {
            if (m.swr != nullptr && m.useSwr && ! m.swrFlushed)
            {
                m.swrFlushed = true;
                const int got = m.convertWithSwr (nullptr);
                if (got > 0)
                {
                    m.bufPos = m.nextPos;
                    m.bufFrames = got;
                    m.bufRead = 0;
                    m.nextPos += got;
                    return true;
                }
            }
            m.decoderEnded = true;
            m.endKnown = true;
            return false;
        }
        if (r != AVERROR (EAGAIN))
        {
            // A damaged frame (the last one of a file cut short, or the junk after the audio that a
            // parser handed on with it) is passed over; decoding goes on to the end.
            if (r == AVERROR_EXIT || ++m.failedFrames > mostFailedFrames)
                return false;
            continue;
        }
        m.failedFrames = 0;
        if (m.packetsEnded)
            return false;
        r = av_read_frame (m.fmt, m.packet);
        if (r < 0)
        {
            m.packetsEnded = true;
            avcodec_send_packet (m.dec, nullptr);
            continue;
        }
        if (m.packet->stream_index == m.streamIndex)
        {
            notePacketSize (m.packet->size);
            avcodec_send_packet (m.dec, m.packet); // a damaged packet is dropped; decoding goes on
        }
        av_packet_unref (m.packet);
    }
}

void MediaDecoder::notePacketSize (int64_t bytes)
{
    auto& m = *impl;
    if (m.lastPacketBytes > 0)
    {
        info.packetBytesMin = info.packetBytesMin == 0 ? m.lastPacketBytes : std::min (info.packetBytesMin, m.lastPacketBytes);
        info.packetBytesMax = std::max (info.packetBytesMax, m.lastPacketBytes);
    }
    m.lastPacketBytes = bytes;
}

template <typename T>
int MediaDecoder::readSamples (T* const* channels, int frames)
{
    if (! isOpen() || frames <= 0)
        return 0;
    auto& m = *impl;
    int delivered = 0;
    while (delivered < frames)
    {
        if (m.bufRead >= m.bufFrames)
        {
            if (! decodeNext())
            {
                info.lengthFrames = position;
                break;
            }
            continue;
        }
        const int n = std::min (m.bufFrames - m.bufRead, frames - delivered);
        for (int c = 0; c < m.outChannels; ++c)
        {
            T* dst = channels[c];
            if (dst == nullptr)
                continue;
            dst += delivered;
            if (m.holding)
                convertFromFrame (m.held, c, m.outChannels, m.bufRead, n, dst);
            else if (m.floatStore)
            {
                const float* src = m.floats[c].data() + m.bufRead;
                for (int i = 0; i < n; ++i)
                    dst[i] = convertSample<T> (src[i]);
            }
            else
            {
                const int32_t* src = m.words[c].data() + m.bufRead;
                for (int i = 0; i < n; ++i)
                    dst[i] = convertSample<T> (src[i]);
            }
        }
        m.bufRead += n;
        delivered += n;
        position += n;
    }
    if (position > info.lengthFrames)
        info.lengthFrames = position;
    return delivered;
}

int MediaDecoder::readFloat (float* const* channels, int frames) { return readSamples (channels, frames); }
int MediaDecoder::readInt (int32_t* const* channels, int frames) { return readSamples (channels, frames); }

MediaDecoder::Landing MediaDecoder::seekNear (int64_t target, int64_t preroll)
{
    auto& m = *impl;
    const int64_t from = std::max<int64_t> (0, target - preroll);
    const int64_t ts = m.startPts + av_rescale_q (from, AVRational{ 1, m.outRate }, m.stream->time_base);
    // A demuxer that finds its way by an index of the packets it has read (MPEG audio, ADTS) reads on
    // from its last entry: a run the gate cut leaves the index short of the target and the landing far
    // before it. Each seek again reads the next run, for as long as the runs add entries (zeros and
    // junk add none); reading packets without decoding them is quick.
    int entries = avformat_index_get_entries_count (m.stream);
    for (int runs = 0;; ++runs)
    {
        m.gate.seeking();
        if (av_seek_frame (m.fmt, m.streamIndex, ts, AVSEEK_FLAG_BACKWARD) < 0)
            return Landing::noAudio;
        const int now = avformat_index_get_entries_count (m.stream);
        if (! m.gate.cut || now <= entries || runs == mostSeekRuns)
            break;
        entries = now;
    }
    // Decoding up to the target reads a run of its own.
    m.gate.seeking();
    avcodec_flush_buffers (m.dec);
    if (m.useSwr && ! m.setupResampler())
        return Landing::noAudio;
    dropBuffered();
    m.packetsEnded = false;
    m.decoderEnded = false;
    m.positionFromPts = true;
    if (! decodeNext())
        return Landing::noAudio;
    if (m.bufPos > target)
        return Landing::pastTarget;
    while (m.bufPos + m.bufFrames <= target)
        if (! decodeNext())
            return Landing::noAudio;
    m.bufRead = static_cast<int> (target - m.bufPos);
    position = target;
    return Landing::atTarget;
}

bool MediaDecoder::seekFromStart (int64_t target)
{
    // Reopening is the one way back to the start that every container takes; it costs a probe.
    auto& old = *impl;
    if (old.source->seekTo (0) < 0)
        return false;
    auto source = std::move (old.source);
    const Options options = old.options;
    const MediaInfo kept = info;
    const bool endWasKnown = old.endKnown;
    if (openStream (std::move (source), options) != openOk)
        return false;
    // The packets seen before are the stream's as well.
    if (kept.packetBytesMax > 0)
    {
        info.packetBytesMin = info.packetBytesMin == 0 ? kept.packetBytesMin : std::min (info.packetBytesMin, kept.packetBytesMin);
        info.packetBytesMax = std::max (info.packetBytesMax, kept.packetBytesMax);
    }
    // A measured end is the one that plays; a stated one may only have been passed.
    if (endWasKnown)
    {
        info.lengthFrames = kept.lengthFrames;
        impl->endKnown = true;
    }
    else
        info.lengthFrames = std::max (info.lengthFrames, kept.lengthFrames);
    auto& m = *impl;
    while (m.bufPos + m.bufFrames <= target)
        if (! decodeNext())
        {
            dropBuffered();
            position = m.nextPos;
            return position == target;
        }
    m.bufRead = static_cast<int> (target - m.bufPos);
    position = target;
    return true;
}

bool MediaDecoder::seek (int64_t frame)
{
    if (! isOpen())
        return false;
    auto& m = *impl;
    frame = std::max<int64_t> (0, frame);
    if (m.endKnown)
        frame = std::min (frame, info.lengthFrames);
    if (frame >= m.bufPos && frame <= m.bufPos + m.bufFrames && m.bufFrames > 0)
    {
        m.bufRead = static_cast<int> (frame - m.bufPos);
        position = frame;
        return true;
    }
    // Close ahead: decoding on is cheaper than a container seek and exact by construction.
    if (frame > position && frame - position <= m.outRate)
    {
        while (m.bufPos + m.bufFrames <= frame)
            if (! decodeNext())
            {
                dropBuffered();
                position = m.nextPos;
                info.lengthFrames = position;
                return true;
            }
        m.bufRead = static_cast<int> (frame - m.bufPos);
        position = frame;
        return true;
    }
    if (frame <= basePreroll())
        return seekFromStart (frame);
    return audioAt (frame) || seekFromStart (frame);
}

std::string MediaDecoder::getTag (const char* key) const
{
    if (! isOpen() || key == nullptr)
        return {};
    if (const AVDictionaryEntry* e = av_dict_get (impl->fmt->metadata, key, nullptr, 0))
        return e->value;
    if (const AVDictionaryEntry* e = av_dict_get (impl->stream->metadata, key, nullptr, 0))
        return e->value;
    return {};
}

std::vector<std::pair<std::string, std::string>> MediaDecoder::getTags() const
{
    std::vector<std::pair<std::string, std::string>> tags;
    if (! isOpen())
        return tags;
    for (const AVDictionary* d : { static_cast<const AVDictionary*> (impl->fmt->metadata),
                                   static_cast<const AVDictionary*> (impl->stream->metadata) })
    {
        const AVDictionaryEntry* e = nullptr;
        while ((e = av_dict_get (d, "", e, AV_DICT_IGNORE_SUFFIX)) != nullptr)
            tags.emplace_back (e->key, e->value);
    }
    return tags;
}
} // namespace plektra::media
