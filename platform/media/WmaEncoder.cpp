/*
 * Encodes planar float audio as Windows Media Audio in an ASF file. Samples go from write() into a
 * FIFO that cuts them into frames of the codec's size, then through encoder, muxer and an I/O
 * buffer to a file descriptor. open() builds that chain, write() may follow any number of times,
 * and finish() drains it from front to back and closes the file. The first failure is kept as the
 * error, and later writes are refused.
 */
#include "platform/media/WmaEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
}

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace plektra::media
{
namespace
{
constexpr int ioBufferSize = 65536;

struct FileSink
{
    int fd = -1;
    int lastErrno = 0;
};

// Loops because write() may take only part of the buffer. The errno stays in the sink, where
// fail() and finish() fetch it for the caller.
int writePacket (void* opaque, uint8_t* buf, int size)
{
    auto* sink = static_cast<FileSink*> (opaque);
    int done = 0;
    while (done < size)
    {
        const ssize_t n = ::write (sink->fd, buf + done, static_cast<size_t> (size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // A write that takes nothing without an error counts as a full disk; otherwise the
            // loop could spin forever.
            sink->lastErrno = n < 0 ? errno : ENOSPC;
            return AVERROR (sink->lastErrno);
        }
        done += static_cast<int> (n);
    }
    return size;
}

int64_t seekSink (void* opaque, int64_t offset, int whence)
{
    auto* sink = static_cast<FileSink*> (opaque);
    // lseek does not know FFmpeg's extra flag. AVSEEK_SIZE asks for the file's size and must leave
    // the position where it was.
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE)
    {
        const off_t here = ::lseek (sink->fd, 0, SEEK_CUR);
        const off_t end = ::lseek (sink->fd, 0, SEEK_END);
        ::lseek (sink->fd, here, SEEK_SET);
        return end;
    }
    return ::lseek (sink->fd, offset, whence);
}

std::string describe (int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror (code, text, sizeof (text));
    return text;
}
} // namespace

struct WmaEncoder::Impl
{
    FileSink sink;
    AVIOContext* io = nullptr;
    AVFormatContext* out = nullptr;
    AVCodecContext* enc = nullptr;
    AVStream* stream = nullptr;
    AVAudioFifo* fifo = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    std::vector<std::vector<float>> scratch;
    int channels = 0;
    int64_t nextPts = 0;
    bool headerWritten = false;
    bool failed = false;
    bool finished = false;

    // The codec and container contexts go before the I/O context they write through, and the
    // descriptor goes last. No trailer is written here; that takes finish().
    ~Impl()
    {
        av_audio_fifo_free (fifo);
        av_frame_free (&frame);
        av_packet_free (&packet);
        avcodec_free_context (&enc);
        if (out != nullptr)
            avformat_free_context (out);
        if (io != nullptr)
        {
            // FFmpeg may have replaced the buffer given at allocation, so the one the context
            // holds now is freed.
            av_freep (&io->buffer);
            avio_context_free (&io);
        }
        if (sink.fd >= 0)
            ::close (sink.fd);
    }
};

WmaEncoder::WmaEncoder() = default;
WmaEncoder::~WmaEncoder()
{
    if (impl != nullptr && ! impl->finished)
        finish();
}

// Stays true after a failed write, until finish() has run.
bool WmaEncoder::isOpen() const noexcept { return impl != nullptr && ! impl->finished; }

// Keeps the first message and the first errno, since later failures tend to follow from the first.
// Answers false so that callers can return it directly.
bool WmaEncoder::fail (const std::string& what, int code)
{
    if (error.empty())
        error = what + (code != 0 ? ": " + describe (code) : std::string());
    if (impl != nullptr)
    {
        impl->failed = true;
        if (impl->sink.lastErrno != 0 && lastErrno == 0)
            lastErrno = impl->sink.lastErrno;
    }
    return false;
}

// Drops an encode still in progress without its trailer, so finish() comes first when an encoder
// is reused. On failure no Impl remains, and the error text tells why.
bool WmaEncoder::open (const std::string& utf8Path, int sampleRate, int channels, int bitRate)
{
    impl.reset();
    error.clear();
    lastErrno = 0;
    framesIn = 0;
    if (sampleRate <= 0 || channels < 1 || channels > 2 || bitRate <= 0)
        return fail ("unsupported format", 0);
    auto m = std::make_unique<Impl>();
    m->channels = channels;
    m->sink.fd = ::open (utf8Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m->sink.fd < 0)
    {
        lastErrno = errno;
        return fail ("cannot create the file", AVERROR (lastErrno));
    }
    const AVCodec* codec = avcodec_find_encoder (AV_CODEC_ID_WMAV2);
    const AVOutputFormat* asf = av_guess_format ("asf", nullptr, nullptr);
    if (codec == nullptr || asf == nullptr)
        return fail ("no Windows Media encoder in this FFmpeg", 0);
    auto* ioBuffer = static_cast<uint8_t*> (av_malloc (ioBufferSize));
    m->io = ioBuffer != nullptr ? avio_alloc_context (ioBuffer, ioBufferSize, 1, &m->sink, nullptr, writePacket, seekSink)
                                : nullptr;
    if (m->io == nullptr)
    {
        av_free (ioBuffer);
        return fail ("out of memory", 0);
    }
    if (avformat_alloc_output_context2 (&m->out, asf, nullptr, nullptr) < 0 || m->out == nullptr)
        return fail ("cannot set up the container", 0);
    m->out->pb = m->io;
    m->out->flags |= AVFMT_FLAG_CUSTOM_IO;

    m->enc = avcodec_alloc_context3 (codec);
    if (m->enc == nullptr)
        return fail ("out of memory", 0);
    m->enc->sample_fmt = AV_SAMPLE_FMT_FLTP;
    m->enc->sample_rate = sampleRate;
    av_channel_layout_default (&m->enc->ch_layout, channels);
    m->enc->bit_rate = bitRate;
    m->enc->time_base = AVRational{ 1, sampleRate };
    if (m->out->oformat->flags & AVFMT_GLOBALHEADER)
        m->enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int r = avcodec_open2 (m->enc, codec, nullptr);
    if (r < 0)
    {
        // Moving the pointer leaves the Impl at its address, so the sink pointer held by the I/O
        // context stays valid. fail() reads the sink's errno through impl, hence the move before
        // it and the reset after.
        impl = std::move (m);
        const bool f = fail ("the encoder refused the format", r);
        impl.reset();
        return f;
    }
    m->stream = avformat_new_stream (m->out, nullptr);
    if (m->stream == nullptr || avcodec_parameters_from_context (m->stream->codecpar, m->enc) < 0)
        return fail ("cannot set up the stream", 0);
    m->stream->time_base = m->enc->time_base;
    impl = std::move (m);
    r = avformat_write_header (impl->out, nullptr);
    if (r < 0)
    {
        fail ("cannot write the file header", r);
        impl.reset();
        return false;
    }
    impl->headerWritten = true;
    // Room for four frames is only a start: the FIFO grows when a write brings more.
    impl->fifo = av_audio_fifo_alloc (AV_SAMPLE_FMT_FLTP, channels, std::max (impl->enc->frame_size, 1) * 4);
    impl->frame = av_frame_alloc();
    impl->packet = av_packet_alloc();
    if (impl->fifo == nullptr || impl->frame == nullptr || impl->packet == nullptr)
    {
        fail ("out of memory", 0);
        impl.reset();
        return false;
    }
    impl->scratch.assign (channels, {});
    return true;
}

// Takes any number of frames; what does not fill a codec frame waits in the FIFO for the next
// call. A null channel pointer is written as silence.
bool WmaEncoder::write (const float* const* channels, int frames)
{
    if (impl == nullptr || impl->finished || impl->failed)
        return false;
    if (frames <= 0)
        return true;
    auto& m = *impl;
    std::vector<void*> planes (m.channels);
    for (int c = 0; c < m.channels; ++c)
    {
        auto& s = m.scratch[c];
        // The scratch buffers only grow, so writes of a steady size allocate them once.
        if (static_cast<int> (s.size()) < frames)
            s.resize (frames);
        const float* src = channels[c];
        for (int i = 0; i < frames; ++i)
        {
            // The format's input is 16-bit PCM: clip first, so a hot sample cannot wrap around.
            const float x = src != nullptr ? std::clamp (src[i], -1.0f, 32767.0f / 32768.0f) : 0.0f;
            // Rounds toward zero to a 16-bit step and goes back to float: 0.5 becomes 16384 and
            // 0.5 again, while 1.0 is clipped and becomes 32767.
            const auto q = static_cast<int16_t> (x * 32768.0f);
            s[i] = static_cast<float> (q) * (1.0f / 32768.0f);
        }
        planes[c] = s.data();
    }
    if (av_audio_fifo_write (m.fifo, planes.data(), frames) < frames)
        return fail ("out of memory", 0);
    framesIn += frames;
    return encodeAvailable (false);
}

// Sends whole frames to the encoder and writes each packet it gives back. Without flush, less than
// one frame stays in the FIFO.
bool WmaEncoder::encodeAvailable (bool flush)
{
    auto& m = *impl;
    const int frameSize = m.enc->frame_size > 0 ? m.enc->frame_size : 2048;
    while (av_audio_fifo_size (m.fifo) >= frameSize || (flush && av_audio_fifo_size (m.fifo) > 0))
    {
        const int available = std::min (av_audio_fifo_size (m.fifo), frameSize);
        // Unref clears every field, so size, format and layout are set again before the buffer is
        // allocated from them.
        av_frame_unref (m.frame);
        m.frame->nb_samples = frameSize;
        m.frame->format = AV_SAMPLE_FMT_FLTP;
        av_channel_layout_copy (&m.frame->ch_layout, &m.enc->ch_layout);
        m.frame->sample_rate = m.enc->sample_rate;
        if (av_frame_get_buffer (m.frame, 0) < 0)
            return fail ("out of memory", 0);
        if (av_audio_fifo_read (m.fifo, reinterpret_cast<void**> (m.frame->extended_data), available) < available)
            return fail ("internal buffer error", 0);
        for (int c = 0; c < m.channels && available < frameSize; ++c)
            std::fill (reinterpret_cast<float*> (m.frame->extended_data[c]) + available,
                       reinterpret_cast<float*> (m.frame->extended_data[c]) + frameSize, 0.0f);
        // The encoder's time base is one sample, so timestamps count samples: 0, 2048, 4096 for
        // frames of 2048.
        m.frame->pts = m.nextPts;
        m.nextPts += frameSize;
        int r = avcodec_send_frame (m.enc, m.frame);
        if (r < 0)
            return fail ("encoding failed", r);
        while ((r = avcodec_receive_packet (m.enc, m.packet)) == 0)
        {
            // The muxer may have chosen another time base for the stream while writing the header.
            av_packet_rescale_ts (m.packet, m.enc->time_base, m.stream->time_base);
            m.packet->stream_index = m.stream->index;
            r = av_interleaved_write_frame (m.out, m.packet);
            if (r < 0)
                return fail ("writing failed", r);
        }
        // EAGAIN only means that the encoder wants another frame before it gives a packet.
        if (r != AVERROR (EAGAIN) && r != AVERROR_EOF)
            return fail ("encoding failed", r);
    }
    return true;
}

// With no Impl the answer tells a failed open (false) from an encoder that was not opened (true).
// After an earlier failure the encoding and the trailer are skipped, but the file is still flushed
// and closed.
bool WmaEncoder::finish()
{
    if (impl == nullptr)
        return error.empty();
    auto& m = *impl;
    if (m.finished)
        return ! m.failed;
    m.finished = true;
    bool ok = ! m.failed;
    if (ok && framesIn > 0)
    {
        // The codec overlaps each frame with the next one: one frame of silence more carries the
        // last real samples out.
        const int frameSize = m.enc->frame_size > 0 ? m.enc->frame_size : 2048;
        std::vector<float> silence (frameSize, 0.0f);
        // Every channel can point at the same silence because the FIFO copies from it.
        std::vector<void*> planes (m.channels, silence.data());
        // Fills the last frame and adds a whole one. With frames of 2048 and 500 samples waiting:
        // 1548 + 2048 = 3596, which makes two full frames; with none waiting, just 2048.
        const int fill = (frameSize - av_audio_fifo_size (m.fifo) % frameSize) % frameSize + frameSize;
        for (int left = fill; left > 0 && ok; left -= frameSize)
            ok = av_audio_fifo_write (m.fifo, planes.data(), std::min (left, frameSize)) >= std::min (left, frameSize);
    }
    if (ok)
        ok = encodeAvailable (true);
    if (ok)
    {
        // A null frame puts the encoder into draining, after which it takes no more input.
        int r = avcodec_send_frame (m.enc, nullptr);
        while (r >= 0 && (r = avcodec_receive_packet (m.enc, m.packet)) == 0)
        {
            av_packet_rescale_ts (m.packet, m.enc->time_base, m.stream->time_base);
            m.packet->stream_index = m.stream->index;
            r = av_interleaved_write_frame (m.out, m.packet);
            if (r < 0)
                ok = fail ("writing failed", r);
        }
    }
    if (ok && m.headerWritten)
    {
        const int r = av_write_trailer (m.out);
        if (r < 0)
            ok = fail ("writing the file's end failed", r);
    }
    if (m.io != nullptr)
    {
        // Bytes still in the I/O buffer may meet a full disk only now, so the error is checked
        // after the flush.
        avio_flush (m.io);
        if (m.io->error < 0 && ok)
            ok = fail ("writing failed", m.io->error);
    }
    if (m.sink.fd >= 0)
    {
        // EINVAL means that the target cannot be synced, as with a pipe, and is no failure.
        if (ok && ::fsync (m.sink.fd) != 0 && errno != EINVAL)
        {
            lastErrno = errno;
            ok = fail ("writing failed", AVERROR (errno));
        }
        if (::close (m.sink.fd) != 0 && ok)
        {
            lastErrno = errno;
            ok = fail ("closing failed", AVERROR (errno));
        }
        // Keeps the Impl's destructor from closing the descriptor a second time.
        m.sink.fd = -1;
    }
    if (! ok && lastErrno == 0)
        lastErrno = m.sink.lastErrno;
    return ok;
}
} // namespace plektra::media
