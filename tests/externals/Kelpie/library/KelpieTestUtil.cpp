/*
 * Moves whole files in and out of memory, runs command-line audio tools and turns what they print
 * into samples, trimmed strings or key/value maps, and builds small binary files in byte vectors.
 * Each tool wrapper hands back only the captured output and drops the program's return value, so
 * callers judge by content. The builders append to a caller's vector, so the order of calls is the
 * file layout. No state is kept between calls.
 */
#include "tests/externals/Kelpie/library/KelpieTestUtil.h"

#include "tests/support/TestSupport.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace kelpie::test
{
std::vector<uint8_t> readBytes (const std::filesystem::path& p)
{
    std::ifstream in (p, std::ios::binary);
    // Stream buffer iterators copy every byte, whitespace included. A file that does not open
    // gives an empty vector.
    return {std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>()};
}

void writeBytes (const std::filesystem::path& p, const std::vector<uint8_t>& bytes)
{
    std::ofstream out (p, std::ios::binary | std::ios::trunc);
    out.write (reinterpret_cast<const char*> (bytes.data()), static_cast<std::streamsize> (bytes.size()));
}

std::vector<int32_t> soxDecodeInt (const std::filesystem::path& p)
{
    std::string out;
    // Raw output has no header, and -L fixes little-endian order, which the memcpy below takes as
    // the host's own order.
    plektra::test::runProgram ({"sox", p.string(), "-t", "raw", "-e", "signed-integer", "-b", "32", "-L", "-"},
                               &out);
    // The division drops an incomplete last word, and the copy length comes from the vector, so it
    // stays within the output.
    std::vector<int32_t> v (out.size() / 4);
    std::memcpy (v.data(), out.data(), v.size() * 4);
    return v;
}

std::vector<float> soxDecodeFloat (const std::filesystem::path& p)
{
    std::string out;
    plektra::test::runProgram ({"sox", p.string(), "-t", "raw", "-e", "floating-point", "-b", "32", "-L", "-"},
                               &out);
    std::vector<float> v (out.size() / 4);
    std::memcpy (v.data(), out.data(), v.size() * 4);
    return v;
}

std::string soxInfo (const std::filesystem::path& p, const std::string& option)
{
    std::string out;
    plektra::test::runProgram ({"soxi", option, p.string()}, &out);
    // soxi ends its answer with a newline, which would break comparisons with std::to_string. The
    // cast keeps isspace defined for bytes above 127.
    while (! out.empty() && std::isspace (static_cast<unsigned char> (out.back())))
        out.pop_back();
    return out;
}

std::map<std::string, std::string> ffprobe (const std::filesystem::path& p)
{
    std::string out;
    plektra::test::runProgram ({"ffprobe", "-v", "error", "-show_entries",
                                "stream=codec_name,channels,sample_rate,duration_ts:format_tags", "-of",
                                "default=nw=1", p.string()},
                               &out);
    std::map<std::string, std::string> m;
    std::istringstream lines (out);
    for (std::string line; std::getline (lines, line);)
    {
        // Splitting at the first '=' keeps later ones in the value.
        const auto eq = line.find ('=');
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr (0, eq);
        // The whole key is folded, prefix included: TAG:TITLE=x is stored under "tag:title".
        std::transform (key.begin(), key.end(), key.begin(), [] (unsigned char c) { return std::tolower (c); });
        m[key] = line.substr (eq + 1);
    }
    return m;
}

std::map<std::string, std::string> pythonInspect (const std::filesystem::path& p)
{
    // The first 12 bytes are the form header, so the chunk walk starts behind them. Cue records
    // are 24 bytes after a 4-byte count, with the sample offset in the last four: record 0 has it
    // at 4 + 20 = 24. The script needs a Python that still ships the chunk and aifc modules.
    static const char* const script = R"(
import sys, struct, warnings
warnings.simplefilter('ignore')
import chunk, wave, aifc
p = sys.argv[1]
out = {}
with open(p, 'rb') as f:
    big = f.read(12)[:4] == b'FORM'
    ids = []
    while True:
        try:
            c = chunk.Chunk(f, bigendian=big, align=True)
        except Exception:
            break
        cid = c.getname().decode('latin-1')
        ids.append(cid)
        data = c.read()
        if cid == 'cue ' and len(data) >= 4:
            n = struct.unpack('<I', data[:4])[0]
            out['cue'] = ','.join(str(struct.unpack('<I', data[24 + 24 * i:28 + 24 * i])[0]) for i in range(n))
        if cid == 'LIST' and data[:4] == b'INFO':
            i = 4
            while i + 8 <= len(data):
                n = struct.unpack('<I', data[i + 4:i + 8])[0]
                out['info:' + data[i:i + 4].decode('latin-1')] = data[i + 8:i + 8 + n].split(b'\x00')[0].decode('latin-1')
                i += 8 + n + (n & 1)
        if cid == 'fmt ':
            out['fmt_tag'] = struct.unpack('<H', data[:2])[0]
        c.skip()
    out['chunks'] = ' '.join(ids)
try:
    m = aifc.open(p) if big else wave.open(p)
    out.update(channels=m.getnchannels(), rate=m.getframerate(), bits=8 * m.getsampwidth(), frames=m.getnframes())
except Exception as e:
    out['error'] = type(e).__name__ + ': ' + str(e)
for k, v in out.items():
    print(f'{k}={v}')
)";
    std::string out;
    plektra::test::runProgram ({"python3", "-c", script, p.string()}, &out);
    std::map<std::string, std::string> m;
    std::istringstream lines (out);
    for (std::string line; std::getline (lines, line);)
        if (const auto eq = line.find ('='); eq != std::string::npos)
            m[line.substr (0, eq)] = line.substr (eq + 1);
    return m;
}

void putLE (std::vector<uint8_t>& v, uint64_t value, int bytes)
{
    // Low byte first: 44100 in 4 bytes gives 44 AC 00 00. More than 8 bytes would shift past the
    // value's width.
    for (int i = 0; i < bytes; ++i)
        v.push_back (static_cast<uint8_t> (value >> (8 * i)));
}

void putBE (std::vector<uint8_t>& v, uint64_t value, int bytes)
{
    // Counting down puts the high byte first, 00 00 AC 44 for 44100; i must be signed for the loop
    // to end.
    for (int i = bytes - 1; i >= 0; --i)
        v.push_back (static_cast<uint8_t> (value >> (8 * i)));
}

void putId (std::vector<uint8_t>& v, const char* id)
{
    // Takes exactly four characters and no terminator, hence the trailing space in "fmt " and "cue
    // ".
    v.insert (v.end(), id, id + 4);
}

std::vector<int32_t> gridWords (size_t count, int bits, uint32_t seed)
{
    std::vector<int32_t> v (count);
    // The added 1 gives seed 0 a nonzero start; an xorshift state of zero would stay zero.
    uint32_t x = seed * 2654435761u + 1;
    // Clears the bits below the depth: 24 bits gives ~0xFF = 0xFFFFFF00. The depth must be at
    // least 1.
    const uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : ~((1u << (32 - bits)) - 1);
    for (auto& w : v)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        w = static_cast<int32_t> (x & mask);
    }
    // Full-scale ends of the range are where rounding or clamping would show.
    if (count > 2)
    {
        v[0] = static_cast<int32_t> (0x7FFFFFFFu & mask);
        v[1] = INT32_MIN;
    }
    return v;
}
// A 16-bit stereo 44.1 kHz WAV with a chosen fmt and data chunk and extra chunks behind the data.
std::vector<uint8_t> wavFile (uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t align,
                              uint32_t dataSizeField, uint32_t dataBytes, const std::vector<uint8_t>& tail)
{
    std::vector<uint8_t> v;
    putId (v, "RIFF");
    // The RIFF size stays 0, so a reader that opens these files cannot depend on it.
    putLE (v, 0, 4);
    putId (v, "WAVE");
    putId (v, "fmt ");
    putLE (v, 16, 4);
    putLE (v, tag, 2);
    putLE (v, channels, 2);
    putLE (v, rate, 4);
    putLE (v, static_cast<uint64_t> (rate) * align, 4);
    putLE (v, align, 2);
    putLE (v, bits, 2);
    // The data chunk starts at byte 36 (12 + 8 + 16), where tests insert other chunks.
    putId (v, "data");
    putLE (v, dataSizeField, 4);
    for (uint32_t i = 0; i < dataBytes; ++i)
        v.push_back (static_cast<uint8_t> (i * 7));
    v.insert (v.end(), tail.begin(), tail.end());
    return v;
}

} // namespace kelpie::test
