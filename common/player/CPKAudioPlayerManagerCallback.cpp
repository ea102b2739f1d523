// The audio callback: ring choice by the Sieve switch, tempo and pitch, position, loop wrap, song
// end and stall detection. Audio thread only: it try-locks the block lock and never waits.
#include "common/player/CPKAudioPlayerManager.h"

#include "common/audio/CPKAudioRecorder.h"
#include "common/engine/CPKEffectManager.h"
#include "common/timepitch/CPKTimeStretcher.h"
#include "externals/Kelpie/library/dsp/CRealTimeFsConverterPcmOutput.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr double endTolerance = 0.001;
constexpr double stallWindow = 1.0;
constexpr int stallLimit = 10;
constexpr int wakeFrames = 1024;

void zero (float** out, int from, int to) noexcept
{
    for (int c = 0; c < 2; ++c)
        if (out[c] != nullptr && to > from)
            std::memset (out[c] + from, 0, sizeof (float) * static_cast<size_t> (to - from));
}
} // namespace

void CPKAudioPlayerManager::processAudioBlock (float** out, int frames) noexcept
{
    if (out == nullptr || frames <= 0)
        return;
    if (converting.load (std::memory_order_acquire))
    {
        processConverted (out, frames);
        return;
    }
    // The stretcher and the buffers are sized for blocks of 512: a longer device block is played as
    // several.
    for (int done = 0; done < frames;)
    {
        const int n = std::min (maxBlock, frames - done);
        float* part[2] = { out[0] != nullptr ? out[0] + done : nullptr, out[1] != nullptr ? out[1] + done : nullptr };
        processChunk (part, n);
        done += n;
    }
}

void CPKAudioPlayerManager::processConverted (float** out, int frames) noexcept
{
    // Music is made in chunks at 44.1 kHz and converted; what a chunk gives beyond this block waits
    // for the next one.
    for (int done = 0; done < frames;)
    {
        if (rateOutRead >= rateOutFrames)
        {
            processChunk (rateIn, rateChunk);
            rateOutFrames = static_cast<int> (rateConverter->process (rateIn, rateOut, rateChunk));
            rateOutRead = 0;
            if (rateOutFrames <= 0)
            {
                zero (out, done, frames);
                return;
            }
        }
        const int n = std::min (frames - done, rateOutFrames - rateOutRead);
        for (int c = 0; c < 2; ++c)
            if (out[c] != nullptr)
                std::memcpy (out[c] + done, rateOut[c] + rateOutRead, sizeof (float) * static_cast<size_t> (n));
        rateOutRead += n;
        done += n;
    }
}

void CPKAudioPlayerManager::processChunk (float** out, int frames) noexcept
{
    std::unique_lock<std::mutex> guard (blockLock, std::try_to_lock);
    if (! guard.owns_lock())
    {
        // The manager's thread is rebuilding the read-ahead (a seek or a new song): this block
        // stays silent and nothing moves.
        zero (out, 0, frames);
        skippedBlocks.fetch_add (1, std::memory_order_relaxed);
        return;
    }
    const bool bypass = engine == nullptr || sieveUnit == nullptr || engine->isSieveBypassed();
    const int mode = repeatMode.load();
    const bool inLoop = loopOn.load();
    const double songEnd = songLength.load();
    const double end = inLoop ? loopEnd.load() : songEnd;
    double limit = end;
    int played = 0;
    double pos = position.load();
    double t = 1.0;
    // Past the end the position waits there while the tail plays; the music's own clock goes on.
    if (pos != pastEndFrom)
        pastEnd = 0.0;
    // What reaches the output lags the position by the canceller's latency: without a repeat the
    // music goes on that far past the end, so that the song's last frame is heard.
    const double tail = mode == 2 ? 0.0 : latency / outputRate;
    // Whether the read-ahead has all there is to give: then a dry ring is the end of the music, not
    // a reader that is late.
    const bool readerDone = endOfData.load();

    const bool refilling = refill.load();
    if (refilling || playState.load() != 2 || songlessTake.load (std::memory_order_relaxed) || out[0] == nullptr
        || out[1] == nullptr)
    {
        // While the manager's thread refills (a seek or a new song) the switch state is its own;
        // refill only changes under the block lock, which this block holds.
        if (lastBypass != bypass && ! refilling)
            switching = false;
        lastBypass = bypass;
        zero (out, 0, frames);
        guard.unlock();
    }
    else
    {
        const double p = pitchChangeOn.load() ? pitch.load() : 1.0;
        const double stretch = tempoChangeOn.load() ? stretchRatio.load() : 1.0;
        // The clock follows the tempo the stretcher really plays.
        t = tempoChangeOn.load() ? 1.0 / stretch : 1.0;
        stretcher->setFactors (static_cast<float> (stretch), static_cast<float> (p));
        const int need = std::min (stretcher->getFramesNeeded (frames), stretchBufferFrames);
        bool underrun = need > sieveRing->getFillCount();
        // Output frames until the last input frame has come out of the stretcher, with a hair of
        // slack so that a clock summed from block lengths neither loses the last frame to rounding
        // nor plays one more.
        const double inputLeft = (end + tail - (pos + pastEnd)) * outputRate;
        const int64_t remaining = static_cast<int64_t> (std::ceil (inputLeft / t - 1e-6));
        // Once the read-ahead has read all there is, what is missing is silence: the stretcher is
        // flushed with it. While more is to come a dry ring waits for it, however near the end.
        if (readerDone && mode != 2)
            underrun = false;
        if (! underrun)
        {
            if (bypass != lastBypass)
            {
                switching = true;
                switchOffset = static_cast<int> (framesFed - stretcher->getInputPosition());
            }
            framesFed += need;
            lastBypass = bypass;
            auto* newRing = bypass ? plainRing.get() : sieveRing.get();
            auto* oldRing = bypass ? sieveRing.get() : plainRing.get();
            int e = 0;
            if (! switching)
            {
                e = newRing->read (stretchInput, std::min (need, newRing->getFillCount()));
                oldRing->discard (std::min (e, oldRing->getFillCount()));
            }
            else
            {
                framesSinceSwitch += need;
                if (framesSinceSwitch <= switchDistance - switchOffset)
                {
                    e = oldRing->read (stretchInput, std::min (need, oldRing->getFillCount()));
                    newRing->discard (std::min (e, newRing->getFillCount()));
                }
                else
                {
                    // The crossing point lies in this block: old ring before it, new ring after.
                    const int after = std::clamp (framesSinceSwitch + switchOffset - switchDistance, 0, need);
                    const int before = need - after;
                    const int b = oldRing->read (switchA, std::min (before, oldRing->getFillCount()));
                    newRing->discard (std::min (b, newRing->getFillCount()));
                    const int a = newRing->read (switchB, std::min (after, newRing->getFillCount()));
                    oldRing->discard (std::min (a, oldRing->getFillCount()));
                    for (int c = 0; c < 2; ++c)
                    {
                        std::memcpy (stretchInput[c], switchA[c], sizeof (float) * static_cast<size_t> (b));
                        std::memcpy (stretchInput[c] + b, switchB[c], sizeof (float) * static_cast<size_t> (a));
                    }
                    e = b + a;
                    switching = false;
                    framesSinceSwitch = 0;
                }
            }
            for (int c = 0; c < 2; ++c)
                if (need > e)
                    std::memset (stretchInput[c] + e, 0, sizeof (float) * static_cast<size_t> (need - e));
            stretcher->process (stretchInput, need, out, frames);
            played = mode == 2 ? frames : static_cast<int> (std::clamp<int64_t> (remaining, 0, frames));
        }
        zero (out, played, frames);
        pos += played / outputRate * t;
        if (mode != 2 && pos > end)
        {
            pastEnd += pos - end;
            pos = end;
        }

        const double start = inLoop ? loopStart.load() : 0.0;
        const double length = end - start;
        if (mode == 2)
        {
            limit = end;
            if (pos >= end)
            {
                if (length <= 0.0)
                    pos = start; // a loop of no length holds at its start instead of spinning
                else
                    // No seek: the read-ahead went round at the same end (its silence carries it
                    // there where the file's audio stops short), and a re-synchronisation would throw
                    // away the end's last frames, which are heard only after the position wrapped.
                    pos = start + std::fmod (pos - start, length);
            }
        }
        else
        {
            limit = end + tail;
            if (pos + pastEnd >= limit - endTolerance)
                songFinished.store (true);
        }
        // A reader with nothing more to give whose music has stopped near the end: the song ends (or
        // the loop goes round). A reader that is only late is waited for, wherever it is.
        if (! holdFlag.load() && played == 0 && readerDone && pos + pastEnd >= limit - stallWindow)
        {
            if (stallCounter.fetch_add (1, std::memory_order_relaxed) + 1 > stallLimit)
            {
                stallCounter.store (0, std::memory_order_relaxed);
                if (mode == 2)
                {
                    pos = std::max (pos - length, 0.0);
                    seekTarget.store (pos);
                }
                else
                    songFinished.store (true);
            }
        }
        else
            stallCounter.store (0, std::memory_order_relaxed);
        position.store (pos);
        pastEndFrom = pos;
        guard.unlock();
    }

    callbackFrames += frames;
    // A marker about to be heard wakes the thread at once, so that its programs switch within a
    // block of it.
    const bool markerDue = pos - latency / outputRate >= nextMarkerTime.load (std::memory_order_relaxed);
    if (callbackFrames >= wakeFrames || markerDue)
    {
        callbackFrames = 0;
        wakeThread();
    }
}

void CPKAudioPlayerManager::processRecord (float** buffers, int frames) noexcept
{
    // The stopper clears the pointer and waits for the count to drop before it touches the
    // recorder, so a recorder is never used while it is being stopped. A take that must stop (the
    // song's end with AutoRecStop, the size limit, a write error) takes nothing more while its stop
    // waits for the message thread: a busy one files it seconds later, and the take would go on.
    recordersInUse.fetch_add (1, std::memory_order_acq_rel);
    if (auto* r = liveRecorder.load (std::memory_order_acquire);
        r != nullptr && recordState.load() == 2 && buffers != nullptr && ! stopMessagePending.load (std::memory_order_acquire))
    {
        if (! converting.load (std::memory_order_acquire))
            r->pushSamples (buffers, frames);
        else
            for (int done = 0; done < frames;)
            {
                const int n = std::min (recordChunk, frames - done);
                float* part[2] = { buffers[0] + done, buffers[1] + done };
                const auto made = static_cast<int> (recordConverter->process (part, recordOut, static_cast<unsigned> (n)));
                if (made > 0)
                    r->pushSamples (recordOut, made);
                done += n;
            }
    }
    recordersInUse.fetch_sub (1, std::memory_order_acq_rel);
}
