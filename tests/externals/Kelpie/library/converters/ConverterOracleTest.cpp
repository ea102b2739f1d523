/*
 * Measures finished conversions and filter designs, partly beside outside programs and libraries:
 * ffmpeg's DSD decoder, soxr and cmp. The measuring tests queue signals in a ConverterManifest
 * under a name and a kind of measurement, and a single analyze() call afterwards returns figures
 * under those same names. The names are therefore built twice, once when adding and once when
 * checking, and both spellings must agree. The last test needs no analysis and compares sound data
 * byte for byte.
 */
#include "ConverterTestUtil.h"

#include "externals/Kelpie/library/CDsfFileRead.h"
#include "externals/Kelpie/library/CDsfFileWrite.h"
#include "externals/Kelpie/library/converters/CAudioFileConverterDsdOutput.h"
#include "externals/Kelpie/library/converters/CAudioFileConverterPcmOutput.h"
#include "externals/Kelpie/library/converters/CConverterFamily.h"
#include "externals/Kelpie/library/dsp/CFirLpfBase.h"
#include "externals/Kelpie/library/dsp/CSdm5thCIFB.h"

#include "tests/support/TestSupport.h"

#include "../dsp/DspOracle.h"

#include <gtest/gtest.h>
#include <soxr.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

using namespace kelpie::test;

namespace
{
// Returns the data chunk's contents from a DSF file whose chunks before it take 80 bytes. The
// chunk size stands at offset 84, after the four-byte chunk name, and the samples start at 92.
// That size includes the 12 bytes of name and size, hence the size - 12.
std::vector<uint8_t> soundDataOfDsf (const std::filesystem::path& p)
{
    std::ifstream f (p, std::ios::binary);
    std::vector<uint8_t> bytes ((std::istreambuf_iterator<char> (f)), std::istreambuf_iterator<char>());
    uint64_t size = 0;
    // The size is little-endian, so the loop starts at the highest byte: 0C 10 followed by zeros
    // gives 0x100C = 4108, which means 4096 bytes of sound. at() throws if the file is shorter
    // than the header.
    for (int i = 7; i >= 0; --i)
        size = (size << 8) | bytes.at (84 + static_cast<size_t> (i));
    return std::vector<uint8_t> (bytes.begin() + 92, bytes.begin() + 92 + static_cast<long> (size - 12));
}

// This has to return void because the ASSERT macros return from the function they stand in; a
// failure ends the helper and not the calling test.
void convertToDsf (const std::filesystem::path& path, uint32_t rate, const std::vector<float>& pcm)
{
    MemoryPcmInput in (44100, {pcm});
    CDsfFileWrite out;
    out.setSampleRate (rate);
    out.setNumChannels (1);
    ASSERT_EQ (out.create (path.wstring().c_str()), 0);
    CAudioFileConverterDsdOutput job (1);
    RecordingListener l;
    job.addListener (&l);
    ASSERT_TRUE (job.setInputOutput (&in, &out));
    job.convert();
    ASSERT_EQ (l.finished, 1);
    // Closed by hand so that an error while finishing the file shows up as a test failure.
    ASSERT_EQ (out.close(), 0);
}

// A one-shot soxr conversion of a mono signal at the very-high-quality recipe.
std::vector<float> soxrVhq (const std::vector<float>& in, double inRate, double outRate)
{
    // Room for the converted length and 64 spare frames: 22050 frames from 44.1 to 48 kHz need
    // 24000. The vector is cut back to the count soxr reports.
    std::vector<float> out (static_cast<size_t> (static_cast<double> (in.size()) * outRate / inRate) + 64);
    size_t done = 0;
    const soxr_quality_spec_t q = soxr_quality_spec (SOXR_VHQ, 0);
    const soxr_io_spec_t io = soxr_io_spec (SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    // soxr returns a null error pointer on success, so the comparison with nullptr is the success
    // check.
    EXPECT_EQ (soxr_oneshot (inRate, outRate, 1, in.data(), in.size(), nullptr, out.data(), out.size(), &done, &io, &q, nullptr), nullptr);
    out.resize (done);
    return out;
}

// Runs a mono signal through one member in blocks of 1024 frames, the last one shorter, and joins
// whatever each call returns. The signal is taken by value because process() wants pointers to
// non-const samples.
std::vector<float> runMember (CConverterPcmOutputDspBase& c, std::vector<float> in)
{
    std::vector<float> out, buf (4096 * 2 + 64);
    constexpr size_t block = 1024;
    for (size_t pos = 0; pos < in.size(); pos += block)
    {
        const unsigned n = static_cast<unsigned> (std::min (block, in.size() - pos));
        // The output per block need not be constant: 1024 x 160 / 147 is 1114.56, so a call can
        // give more than the rounded-down 1114. The 8 extra frames cover that.
        const size_t cap = static_cast<size_t> (n) * c.getUpFactor() / c.getDownFactor() + 8;
        if (buf.size() < cap)
            buf.resize (cap);
        float* x[1] = {in.data() + pos};
        float* y[1] = {buf.data()};
        const unsigned m = c.process (x, y, n);
        out.insert (out.end(), buf.begin(), buf.begin() + m);
    }
    return out;
}
} // namespace

TEST (ConverterOracle, PcmToDsdReadsRightInFfmpegWithTheStatedInBandNoiseAndConvertsBack)
{
    ConverterManifest manifest ("dsd-oracle");
    // -6 dB as a factor, about 0.501 of full scale.
    const double amplitude = std::pow (10.0, -6.0 / 20.0);
    const auto pcm = sine (44100, 0.6, amplitude, 1000.0);
    const std::vector<uint32_t> rates = {2822400u, 5644800u, 11289600u};
    for (const uint32_t rate : rates)
    {
        SCOPED_TRACE (rate);
        const std::string r = std::to_string (rate);
        const auto file = manifest.file ("tone" + r + ".dsf");
        convertToDsf (file, rate, pcm);

        // ffmpeg's own DSD decoder, whose full scale is full modulation.
        const auto decoded = manifest.file ("ffmpeg" + r + ".f32");
        std::string log;
        // The output is headerless mono float at 44.1 kHz, so its rate has to be passed along
        // again when the file is queued below.
        ASSERT_EQ (plektra::test::runProgram ({"ffmpeg", "-v", "error", "-y", "-i", file.string(), "-ac", "1", "-ar", "44100",
                                               "-f", "f32le", decoded.string()},
                                              &log),
                   0)
            << log;
        manifest.add ("ffmpeg" + r + ".freq", "freq", decoded, 44100);
        manifest.add ("ffmpeg" + r + ".level", "level", decoded, 44100);

        // The one-bit stream itself for numpy: DSF keeps the earliest sample in the lowest bit.
        const auto bytes = soundDataOfDsf (file);
        std::vector<uint8_t> msbFirst (bytes.size());
        for (size_t i = 0; i < bytes.size(); ++i)
        {
            unsigned v = 0;
            // Bit k moves to place 7 - k, so 0x03 becomes 0xC0. The reversed bytes serve both
            // numpy and the in-memory input further down.
            for (int k = 0; k < 8; ++k)
                v |= ((bytes[i] >> k) & 1u) << (7 - k);
            msbFirst[i] = static_cast<uint8_t> (v);
        }
        const auto raw = manifest.file ("bits" + r + ".u8");
        writeRaw (raw, msbFirst.data(), msbFirst.size());
        manifest.add ("bits" + r + ".snr", "snr", raw, rate, "1000");

        // Back to PCM through our own reader where it takes the rate, else from the bytes.
        std::unique_ptr<CAudioPlayerInput> input;
        if (rate <= 5644800)
        {
            auto reader = std::make_unique<CDsfFileRead>();
            ASSERT_EQ (reader->open (file.wstring().c_str()), 0);
            input = std::move (reader);
        }
        else
        {
            input = std::make_unique<MemoryDsdInput> (rate, std::vector<std::vector<uint8_t>> {msbFirst});
        }
        MemoryOutput back (44100, 1, 24);
        CAudioFileConverterPcmOutput job (1);
        ASSERT_TRUE (job.setInputOutput (input.get(), &back));
        job.convert();
        manifest.add ("back" + r + ".level", "level", back.floats[0], 44100);
        manifest.add ("back" + r + ".freq", "freq", back.floats[0], 44100);
    }
    auto f = manifest.analyze();
    for (const uint32_t rate : rates)
    {
        const std::string r = std::to_string (rate);
        SCOPED_TRACE (rate);
        // ffmpeg reads half modulation as half scale: 6.02 dB below the PCM the stream stands for.
        EXPECT_NEAR (f["ffmpeg" + r + ".freq"], 1000.0, 0.5);
        // The expected level is thus close to -12 dBFS here, while our own way back to PCM makes
        // up the difference and has to land on -6.
        EXPECT_NEAR (f["ffmpeg" + r + ".level"], -6.0 - converterLevelGainDb, 0.2);
        EXPECT_NEAR (f["back" + r + ".level"], -6.0, 0.1);
        EXPECT_NEAR (f["back" + r + ".freq"], 1000.0, 0.5);
        const double snr = f["bits" + r + ".snr"];
        std::cout << "[ figure ] 44.1 kHz -6 dBFS 1 kHz to " << rate << " Hz: in-band SNR " << snr << " dB; ffmpeg level "
                  << f["ffmpeg" + r + ".level"] << " dBFS; back to 44.1 kHz " << f["back" + r + ".level"] << " dBFS\n";
        EXPECT_GE (snr, rate == 2822400 ? 100.0 : 90.0);
    }
}

TEST (ConverterOracle, PcmOutputMembersAreFlatToTwentyKilohertzBesideSoxr)
{
    const auto freqs = rippleFreqs();
    std::string freqArgs;
    // The analysis gets the same frequencies that the test signal is built from, so both must come
    // from this one list.
    for (double f : freqs)
        freqArgs += " " + std::to_string (f);
    ConverterManifest manifest ("pcm-oracle");
    std::vector<std::string> names;
    for (int i = 0; i < converterMemberCount; ++i)
    {
        const auto id = static_cast<ConverterMember> (i);
        const ConverterRow& row = converterRow (id);
        // Members that put out DSD have to be passed over, as createPcmOutputMember returns null
        // for them.
        if (row.outputRate >= 2822400)
            continue;
        // DSD-rate input is kept short because of its size: 0.1 s at 2.8 MHz is already 282240
        // samples, against 96000 for 0.5 s at 192 kHz.
        const double seconds = row.inputRate >= 2822400 ? 0.1 : 0.5;
        const auto in = tones (row.inputRate, seconds, 0.02, freqs);
        auto member = createPcmOutputMember (id, 1);
        ASSERT_NE (member, nullptr) << row.name;
        manifest.add (row.name, "ripple", runMember (*member, in), row.outputRate, freqArgs);
        // The soxr figure is printed for comparison only; the limit below is applied to our own
        // member.
        manifest.add (std::string (row.name) + ".soxr", "ripple", soxrVhq (in, row.inputRate, row.outputRate), row.outputRate, freqArgs);
        names.push_back (row.name);
    }
    auto results = manifest.analyze();
    for (const auto& name : names)
    {
        std::cout << "[ figure ] " << name << ": ripple 0.1-20 kHz " << results[name] << " dB (soxr VHQ "
                  << results[name + ".soxr"] << " dB)\n";
        EXPECT_LT (results[name], 0.1) << name;
    }
}

TEST (ConverterOracle, EveryStageReachesItsStopBandAttenuation)
{
    ConverterManifest manifest ("stage-oracle");
    std::map<std::string, double> wanted;
    for (int i = 0; i < converterMemberCount; ++i)
    {
        const auto id = static_cast<ConverterMember> (i);
        auto member = createConverterMember (id, 1);
        const ConverterStages st = stagesOf (*member);
        for (int k = 0; k < 3; ++k)
        {
            const StageDesign d = effectiveStage (id, k);
            // This must come before the pointer is used, since a stage of kind none is null in the
            // object.
            if (d.kind == StageKind::none || d.kind == StageKind::dsdFilter)
                continue;
            const CFirLpfCoeffs* designer = st.stage[k]->getDesigner();
            const int taps = designer->getLength();
            std::vector<float> h (static_cast<size_t> (taps));
            for (int n = 0; n < taps; ++n)
                h[static_cast<size_t> (n)] = static_cast<float> (designer->getCoefficient (n));
            // A decimating filter is designed at its input rate. The other kinds work at the input
            // rate times up: 44100 Hz with up 2 gives 88200 Hz.
            const double designRate = static_cast<double> (d.rate) * (d.kind == StageKind::decimation ? 1 : d.up);
            // This is the pass-band level the taps should have, so that attenuation is measured
            // relative to it. Raising the rate puts zeros between the input frames, which divides
            // the level by up, and the taps carry the factor up to restore it.
            const double scale = designer->getGain() * (d.kind == StageKind::decimation ? 1 : d.up);
            // The cut-off lies before the stop band, so measuring starts at an edge worked out
            // from the attenuation, the length and the rate.
            const double edge = stopEdge (d.cutoff, d.attenuationDb, taps, designRate);
            const std::string name = std::string (converterRow (id).name) + ".stage" + std::to_string (k + 1);
            manifest.add (name, "design", h, 0, std::to_string (scale) + " " + std::to_string (designRate) + " " + std::to_string (edge));
            wanted[name] = d.attenuationDb;
        }
    }
    auto results = manifest.analyze();
    // 10 dB of slack: a stage designed for 120 dB passes from 110 dB upwards.
    for (const auto& [name, attenuation] : wanted)
        EXPECT_GE (results[name], attenuation - 10.0) << name;
}

TEST (ConverterOracle, SameRateDsdFileIsCmpEqualToItsInput)
{
    const auto dir = scratchDir ("dsd-copy");
    const auto source = dir / "source.dsf", copy = dir / "copy.dsf";
    std::vector<std::vector<uint8_t>> channels;
    // The channels carry different tones, so swapped channels would show up in the comparison.
    for (const double f : {1000.0, 440.0})
    {
        const auto s = sine (2822400.0, 0.7, 0.25, f);
        // 0.7 s at this rate is 1975680 samples, which pack into 246960 whole bytes.
        std::vector<uint8_t> bytes (s.size() / 8);
        CSdm5thCIFB m (1);
        const float* x[1] = {s.data()};
        unsigned char* y[1] = {bytes.data()};
        m.process (x, y, static_cast<int> (s.size()));
        channels.push_back (bytes);
    }
    {
        CDsfFileWrite w;
        w.setSampleRate (2822400);
        w.setNumChannels (2);
        ASSERT_EQ (w.create (source.wstring().c_str()), 0);
        uint8_t* ch[2] = {channels[0].data(), channels[1].data()};
        // Lengths passed to writeDsd and returned by it count one-bit samples, eight to a byte.
        ASSERT_EQ (w.writeDsd (ch, static_cast<uint32_t> (channels[0].size() * 8)), channels[0].size() * 8);
        ASSERT_EQ (w.close(), 0);
    }
    CDsfFileRead in;
    ASSERT_EQ (in.open (source.wstring().c_str()), 0);
    CDsfFileWrite out;
    out.setSampleRate (2822400);
    out.setNumChannels (2);
    ASSERT_EQ (out.create (copy.wstring().c_str()), 0);
    CAudioFileConverterDsdOutput job (2);
    RecordingListener l;
    job.addListener (&l);
    ASSERT_TRUE (job.setInputOutput (&in, &out));
    job.convert();
    EXPECT_EQ (l.finished, 1);
    ASSERT_EQ (out.close(), 0);
    // Only the sound data is compared, so differences in the header fields around it would not
    // count.
    const auto a = soundDataOfDsf (source), b = soundDataOfDsf (copy);
    writeRaw (dir / "a.raw", a.data(), a.size());
    writeRaw (dir / "b.raw", b.data(), b.size());
    // cmp exits with 0 only if both files have the same length and the same bytes.
    EXPECT_EQ (plektra::test::runProgram ({"cmp", (dir / "a.raw").string(), (dir / "b.raw").string()}), 0);
}
