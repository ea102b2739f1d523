#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Writes Windows Media audio: 16-bit PCM input encoded as WMA version 2 into an ASF file. Blocks of any
// size go through a FIFO into the codec's fixed frames; time stamps count samples, so they never
// drift. Runs on its caller's thread (a recorder's or a converter's), never on the audio thread.
namespace plektra::media
{
class WmaEncoder
{
public:
    WmaEncoder();
    ~WmaEncoder();
    WmaEncoder (const WmaEncoder&) = delete;
    WmaEncoder& operator= (const WmaEncoder&) = delete;

    // Creates (or truncates) the file at utf8Path; bitRate in bits per second. False with a reason in
    // getError when the file or the encoder cannot be set up (nothing is left open then).
    bool open (const std::string& utf8Path, int sampleRate, int channels, int bitRate);
    bool isOpen() const noexcept;

    // Appends planar float frames. Each sample is clipped to ±1 and rounded down to 16 bits first, as
    // the format's PCM input. False on an encode or write error (the error stays; later calls fail).
    bool write (const float* const* channels, int frames);

    // Encodes what the FIFO holds (the last frame padded with silence), writes the index and trailer
    // and closes the file. False on any error. Safe to call more than once.
    bool finish();

    int64_t getFramesWritten() const noexcept { return framesIn; }
    const std::string& getError() const noexcept { return error; }
    int getErrno() const noexcept { return lastErrno; }

private:
    struct Impl;
    bool encodeAvailable (bool flush);
    bool fail (const std::string& what, int code);

    std::unique_ptr<Impl> impl;
    int64_t framesIn = 0;
    std::string error;
    int lastErrno = 0;
};
} // namespace plektra::media
