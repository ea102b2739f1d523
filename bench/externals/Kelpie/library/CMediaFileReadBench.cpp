// The media readers' readFloat against a bare libavcodec decode loop of the same file, in one run.
#include "externals/Kelpie/library/CMediaFileRead.h"
#include "externals/Kelpie/library/CQuickTimeFileRead.h"
#include "externals/Kelpie/library/CWindowsMediaFileRead.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// 60 s of stereo music-like signal, encoded once per machine into the temporary folder.
fs::path benchFile (const std::string& ext, const std::string& codecArgs)
{
    const fs::path p = fs::temp_directory_path() / ("plektra-media-bench." + ext);
    if (! fs::exists (p))
    {
        const std::string cmd = "ffmpeg -nostdin -v error -y -f lavfi -i "
                                "'aevalsrc=0.4*sin(2*PI*440*t)+0.2*sin(2*PI*3150*t)|0.4*sin(2*PI*660*t)"
                                "+0.05*random(0):s=44100:d=60' "
                                + codecArgs + " '" + p.string() + "'";
        if (std::system (cmd.c_str()) != 0)
            return {};
    }
    return p;
}

fs::path fileFor (int which)
{
    switch (which)
    {
        case 0: return benchFile ("mp3", "-c:a libmp3lame -b:a 192k");
        case 1: return benchFile ("m4a", "-c:a aac -b:a 192k");
        case 2: return benchFile ("wma", "-c:a wmav2 -b:a 192k");
        default: return benchFile ("flac", "-c:a flac");
    }
}

const char* const names[] = { "mp3", "aac", "wma", "flac" };

std::unique_ptr<CMediaFileReadBase> readerFor (int which)
{
    switch (which)
    {
        case 0:
        case 1: return std::make_unique<CQuickTimeFileRead>();
        case 2: return std::make_unique<CWindowsMediaFileRead>();
        default: return std::make_unique<CMediaFileRead>();
    }
}

void BM_MediaReaders_ReadFloat (benchmark::State& state)
{
    const int which = static_cast<int> (state.range (0));
    state.SetLabel (names[which]);
    const auto path = fileFor (which);
    std::vector<float> l (4096), r (4096);
    float* ch[] = { l.data(), r.data() };
    int64_t frames = 0;
    for (auto _ : state)
    {
        auto reader = readerFor (which);
        if (reader->open (path.wstring().c_str()) != 0)
        {
            state.SkipWithError ("open failed");
            return;
        }
        while (reader->readFloat (ch, 4096, 0) == 4096)
            frames += 4096;
        benchmark::DoNotOptimize (l.data());
    }
    state.SetItemsProcessed (frames);
}

// Open, decode every packet, touch the frames; nothing else.
void BM_Libavcodec_Decode (benchmark::State& state)
{
    const int which = static_cast<int> (state.range (0));
    state.SetLabel (names[which]);
    const auto path = fileFor (which);
    int64_t frames = 0;
    for (auto _ : state)
    {
        AVFormatContext* fmt = nullptr;
        if (avformat_open_input (&fmt, path.c_str(), nullptr, nullptr) < 0 || avformat_find_stream_info (fmt, nullptr) < 0)
        {
            state.SkipWithError ("open failed");
            return;
        }
        const AVCodec* codec = nullptr;
        const int index = av_find_best_stream (fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        AVCodecContext* dec = avcodec_alloc_context3 (codec);
        avcodec_parameters_to_context (dec, fmt->streams[index]->codecpar);
        avcodec_open2 (dec, codec, nullptr);
        AVPacket* pkt = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        auto drain = [&] {
            while (avcodec_receive_frame (dec, frame) == 0)
            {
                frames += frame->nb_samples;
                benchmark::DoNotOptimize (frame->extended_data[0]);
                av_frame_unref (frame);
            }
        };
        while (av_read_frame (fmt, pkt) >= 0)
        {
            if (pkt->stream_index == index)
                avcodec_send_packet (dec, pkt);
            av_packet_unref (pkt);
            drain();
        }
        avcodec_send_packet (dec, nullptr);
        drain();
        av_frame_free (&frame);
        av_packet_free (&pkt);
        avcodec_free_context (&dec);
        avformat_close_input (&fmt);
    }
    state.SetItemsProcessed (frames);
}
} // namespace

BENCHMARK (BM_MediaReaders_ReadFloat)->ArgName ("file")->DenseRange (0, 3)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Libavcodec_Decode)->ArgName ("file")->DenseRange (0, 3)->Unit (benchmark::kMillisecond);
