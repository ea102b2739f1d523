// libFuzzer target for the multitrack layer: two track files made from the input (one a valid WAV
// whose length and samples come from it, one its raw bytes), a playlist song of fuzzed sections,
// tracks, segments and markers over them, then opened, positioned, read, exported and split. Any
// crash or sanitizer report is a fault.
#include "externals/Kelpie/library/CWavFileWrite.h"
#include "externals/Kelpie/library/multitrack/CPlaylist.h"
#include "externals/Kelpie/library/multitrack/CSongRead.h"
#include "fuzz/FuzzScratch.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Reads the input front to back as typed values, with pos never passing size. A drained input
// doesn't end the run: every further take gives zero, so even an empty input builds a whole song.
class Bytes
{
public:
    Bytes (const uint8_t* d, size_t n) : data (d), size (n) {}
    template <typename T>
    T take()
    {
        T v {};
        // Near the end only the bytes left are copied over the zeroed value: with one byte 0x05
        // left, a two-byte take gives 5 on a little-endian machine.
        const size_t n = std::min (sizeof (T), size - pos);
        std::memcpy (&v, data + pos, n);
        pos += n;
        return v;
    }
    // Does not move pos; a caller that uses these bytes has to take them itself.
    const uint8_t* rest (size_t& n)
    {
        n = size - pos;
        return data + pos;
    }
    bool empty() const { return pos >= size; }

private:
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    Bytes in (data, size);
    static const std::wstring good = fuzz::scratchFileWide ("good.wav");
    static const std::wstring raw = fuzz::scratchFileWide ("raw.wav");

    // A valid file of fuzzed shape.
    {
        CWavFileWrite w;
        if (w.create (good.c_str()) != 0)
            return 0;
        // Bit 0 picks the rate, bit 1 the depth, the bits above the channels: 11 gives 48000, 24
        // bits and 1 + 2 % 3 = 3 channels.
        const uint8_t shape = in.take<uint8_t>();
        w.setSampleRate ((shape & 1) != 0 ? 48000 : 44100);
        w.setBitsPerSample ((shape & 2) != 0 ? 24 : 16);
        w.setNumChannels (static_cast<uint16_t> (1 + (shape >> 2) % 3));
        // 0 to 4999, so a file without frames occurs too.
        const uint32_t frames = in.take<uint16_t>() % 5000;
        std::vector<float> s (frames, 0.0f);
        for (auto& x : s)
            x = static_cast<float> (in.take<int8_t>()) / 128.0f;
        for (int m = 0; m < 3; ++m)
            w.getMarker().add (static_cast<double> (in.take<uint16_t>()) / 1000.0);
        // All channels share one buffer; three pointers cover the largest channel count above.
        float* ch[3] = {s.data(), s.data(), s.data()};
        w.writeFloat (ch, frames);
        w.close();
    }
    // Raw bytes as a second file.
    {
        const uint16_t n = in.take<uint16_t>();
        size_t left = 0;
        const uint8_t* p = in.rest (left);
        const size_t take = std::min<size_t> (n, left);
        if (! fuzz::writeScratch (raw, p, take))
            return 0;
        // Steps past the bytes just written, so that the song below is shaped by fresh input.
        for (size_t i = 0; i < take; ++i)
            in.take<uint8_t>();
    }

    CPlaylistSong song;
    const int sections = 1 + in.take<uint8_t>() % 3;
    for (int s = 0; s < sections; ++s)
    {
        CPlaylistSection* section = song.addSection();
        const int tracks = 1 + in.take<uint8_t>() % 3;
        for (int t = 0; t < tracks; ++t)
        {
            CPlaylistTrack* track = section->addTrack();
            // 0 to 3, so a track may stay empty.
            const int files = in.take<uint8_t>() % 4;
            for (int f = 0; f < files; ++f)
            {
                const uint8_t which = in.take<uint8_t>();
                const std::wstring& path = (which & 3) == 3 ? raw : good;
                // An empty path wins over the file choice: 3 gives the raw file, 7 no path, 0 the
                // good one.
                track->addFile()->set ((which & 4) != 0 ? L"" : path.c_str(), in.take<int16_t>(), in.take<int16_t>());
            }
        }
    }
    for (int m = 0; m < 4; ++m)
        song.getMarkers()->add (static_cast<double> (in.take<int16_t>()) / 100.0);

    CSongRead reader;
    // 0 to 4, no more than the four buffers in fp.
    reader.setOutputChannels (static_cast<uint16_t> (in.take<uint8_t>() % 5));
    reader.open (&song, (in.take<uint8_t>() & 1) != 0);
    std::vector<float> a (9000), b (9000), c (9000), d (9000);
    float* fp[4] = {a.data(), b.data(), c.data(), d.data()};
    const int64_t length = reader.getLengthFrames();
    // May be negative or beyond the end.
    reader.setPositionFrames (in.take<int16_t>());
    reader.readFloat (fp, 4096, in.take<uint8_t>());
    reader.setPositionFrames (length / 2);
    // The float buffers double as integer and byte storage: 9000 floats are 36000 bytes each.
    reader.readInt (reinterpret_cast<int32_t* const*> (fp), 2048, 0);
    reader.readDsd (reinterpret_cast<uint8_t* const*> (fp), 8192 * 4, 64);

    CPlaylistSong range, first, second;
    // The two ends are drawn independently, so they can be negative, equal or reversed.
    reader.exportRange (&range, in.take<int16_t>(), in.take<int16_t>());
    reader.splitAt (&first, &second, static_cast<double> (in.take<int16_t>()) / 100.0);
    CPlaylist pieces;
    reader.splitAtMarkers (&pieces);
    // Declared after first and pieces, so it is destroyed before the songs it has opened.
    CSongRead again;
    again.open (&first, false);
    again.readFloat (fp, 1024, 0);
    // One reader is reopened for each piece without a close between.
    for (uint32_t i = 0; i < pieces.getSongCount(); ++i)
        again.open (pieces.getSong (i), true);
    return 0;
}
