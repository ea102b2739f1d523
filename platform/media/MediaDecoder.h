#pragma once

#include "platform/media/MediaByteSource.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Decodes the audio stream of a media file (any container and codec the installed libavformat and
// libavcodec know) into planar samples: floats in [-1, 1] or 32-bit words with the sample in their top
// bits. Seeking is sample-exact: it seeks to an earlier point, decodes and throws away up to the
// target, so a read after a seek gives what a read from the start would have given at that frame.
// Encoder delay and padding are honoured by the codec layer (LAME/iTunes gapless info, edit lists).
//
// Runs on its caller's thread (a reader's decoding thread, a converter's worker); never on the audio
// thread: decoding allocates and reads the file.
namespace plektra::media
{
struct MediaInfo
{
    std::string containerName; // the demuxer's short name, e.g. "mp3", "mov,mp4,m4a,3gp,3g2,mj2", "asf"
    std::string codecName;     // e.g. "mp3", "aac", "alac", "wmav2", "flac", "vorbis", "opus"
    int sourceRate = 0;
    int sourceChannels = 0;
    int outputRate = 0;
    int outputChannels = 0;
    int bitsPerRawSample = 0; // lossless source depth; 0 for lossy codecs
    int64_t lengthFrames = 0; // in output frames; corrected when decoding meets the real end
    int64_t streamBitRate = 0;    // what the stream declares, bits/s; 0 when it declares nothing
    int64_t containerBitRate = 0; // the container's average, bits/s
    // The smallest and the largest packet of the audio stream read so far, the stream's last packet
    // aside (it may be cut short); 0 until two packets have been read. The packets read at open are
    // the first ones and, for MP3 and Windows Media Audio, those of the last second.
    int64_t packetBytesMin = 0;
    int64_t packetBytesMax = 0;
    int audioStreams = 0;
    bool hasVideo = false; // a real picture track; a cover picture does not count
    bool lossless = false;
};

// What the start of a stream says of its FLAC frames (after any ID3v2 tag): no FLAC stream at all,
// frames where they belong, or a FLAC header with no frame after it within reach (damaged, or a
// header before gigabytes of zeros, through which FFmpeg's frame search would read to the end).
enum class FlacFrames
{
    notFlac,
    found,
    missing
};
FlacFrames findFlacFrames (MediaByteSource& source);

class MediaDecoder
{
public:
    enum OpenResult
    {
        openOk = 0,
        openCannotRead = 2, // no source, or no container format recognised
        openUnsupported = 3, // no decoder, or the decoder refused the stream
        openNoAudio = 4,
        openNoFlacFrames = 5 // a FLAC header without frames (findFlacFrames)
    };

    // The read gate: how far the demuxer may read while no audio decodes. What lies beyond is no
    // audio of this song (zeros of a download that reserved the file's size, junk, a header written
    // again): without a bound FFmpeg's parsers read on through gigabytes looking for the next frame,
    // holding all of it (and aborting past 512 MB).
    struct ReadBounds
    {
        // Past the last audio that decoded: a little more than the largest frame or page of any codec
        // (a FLAC frame of 65,535 samples of 8 channels of 32 bits as verbatim subframes is 2 MB; an
        // Ogg page 64 kB).
        int64_t pastAudio = 4 * 1024 * 1024;
        // An open's headers and FFmpeg's probe before any audio decodes (a leading ID3v2 tag, cover
        // pictures and all, comes on top).
        int64_t beforeAudio = 8 * 1024 * 1024;
        // A seek's own search (Ogg bisects the file for pages), before audio decodes again.
        int64_t inSeek = 8 * 1024 * 1024;
        // Past the audio, and in a seek, for streams of small frames each found by its sync word:
        // MPEG audio frames hold at most 2,881 bytes, ADTS frames 8,191. FFmpeg's parsers search
        // zeros and junk for a sync word at a few tens of megabytes a second, and finding where the
        // audio ends takes a dozen seeks, so these streams get a far shorter run.
        int64_t pastSyncedFrames = 256 * 1024;
    };

    struct Options
    {
        int outputRate = 0;        // 0 keeps the source rate
        int maximumChannels = 0;   // 0 keeps the source channels; 2 mixes more channels down to stereo
        bool allowVideo = true;    // false: a file with a picture track is refused with openUnsupported
        // A reader that takes only some streams says which: one it refuses still opens, but the length
        // that plays is not measured for it (a file tried by several readers is measured once).
        std::function<bool (const MediaInfo&)> measures;
        ReadBounds reads;
    };

    MediaDecoder();
    ~MediaDecoder();
    MediaDecoder (const MediaDecoder&) = delete;
    MediaDecoder& operator= (const MediaDecoder&) = delete;

    int open (std::unique_ptr<MediaByteSource> source, const Options& options);
    int open (std::unique_ptr<MediaByteSource> source) { return open (std::move (source), Options{}); }
    void close();
    bool isOpen() const noexcept;

    const MediaInfo& getInfo() const noexcept { return info; }
    // The first value of the tag key (case-insensitive) from the container, then the audio stream, as
    // UTF-8; empty when absent.
    std::string getTag (const char* key) const;
    // Every tag as key/value pairs, the container's first.
    std::vector<std::pair<std::string, std::string>> getTags() const;

    // Up to frames planar frames from the position on; answers how many were delivered (fewer only at
    // the end). Null channel pointers are skipped.
    int readFloat (float* const* channels, int frames);
    int readInt (int32_t* const* channels, int frames);

    int64_t getPositionFrames() const noexcept { return position; }
    // To frame (clamped to 0 … length); false when the file could not be positioned.
    bool seek (int64_t frame);

private:
    struct Impl;
    template <typename T>
    int readSamples (T* const* channels, int frames);
    int openStream (std::unique_ptr<MediaByteSource> source, const Options& options);
    // Learns the length that plays (the stated one may count encoder delay and padding, come from a
    // tail that is no audio, or be that of a file since cut short) by decoding the last second of the
    // audio found, then goes back to the start.
    void measurePlayedLength();
    // Positions the decoder at frame when audio is found there.
    bool audioAt (int64_t frame);
    int64_t basePreroll() const;
    bool decodeNext();
    void notePacketSize (int64_t bytes);
    bool seekFromStart (int64_t target);
    // Where a container seek from preroll frames before target left the decoder: at target, past it
    // (a try from further back may reach it), or where no audio leads to it.
    enum class Landing
    {
        atTarget,
        pastTarget,
        noAudio
    };
    Landing seekNear (int64_t target, int64_t preroll);
    void dropBuffered() noexcept;

    std::unique_ptr<Impl> impl;
    MediaInfo info;
    int64_t position = 0;
};
} // namespace plektra::media
