/*
 * Supplies the player tests with inputs of known content and with helpers that collect output and
 * wait for the player. The inputs advance a shared atomic position as they are read and stop at
 * their length; renderFrames pulls blocks through the player and keeps just the frames reported as
 * real.
 */
#include "PlayerTestUtil.h"
#include "tests/support/TestSupport.h"

#include <cmath>

#include <chrono>
#include <sys/resource.h>
#include <thread>

namespace kelpie::test
{
uint32_t RampInput::readFloat (float* const* ch, uint32_t count, uint32_t offset)
{
    const int64_t start = position.load();
    const int64_t n = std::min<int64_t> (count, frames - start);
    for (uint16_t c = 0; c < channels; ++c)
    {
        if (ch[c] == nullptr)
            continue;
        // The tail of a short read is zeroed, but only real frames are returned: with 1000 frames,
        // position 900 and count 512, it writes 100 samples and 412 zeros and returns 100.
        for (uint32_t i = 0; i < count; ++i)
            ch[c][offset + i] = static_cast<int64_t> (i) < n ? valueAt (start + i, c) : 0.0f;
    }
    position.store (start + (n > 0 ? n : 0));
    return n > 0 ? static_cast<uint32_t> (n) : 0u;
}

uint32_t DsdPatternInput::readDsd (uint8_t* const* ch, uint32_t bitCount, uint32_t bitOffset)
{
    const int64_t start = position.load() / 8;
    // Works in whole bytes and returns bits. With 100 bytes, position 640 and 256 bits asked, 20
    // bytes remain and 160 is returned; the rest of the buffer is left untouched.
    const int64_t n = std::min<int64_t> (bitCount / 8, bytes - start);
    if (n <= 0)
        return 0;
    for (uint16_t c = 0; c < channels; ++c)
        if (ch[c] != nullptr)
            for (int64_t i = 0; i < n; ++i)
                ch[c][bitOffset / 8 + static_cast<size_t> (i)] = useConstant ? constant : patternByte (start + i, c);
    position.store ((start + n) * 8);
    return static_cast<uint32_t> (n * 8);
}

Rendered renderFrames (CAudioFilePlayerPcmOutput& p, size_t want, int block, double seconds)
{
    Rendered r;
    std::vector<float> l (static_cast<size_t> (block)), rr (static_cast<size_t> (block));
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
    // Whole answers are appended, so the result can exceed want (1000 wanted in blocks of 512
    // gives 1024), or fall short when time runs out.
    while (r.left.size() < want && std::chrono::steady_clock::now() < until)
    {
        float* out[2] = { l.data(), rr.data() };
        const int n = p.render (nullptr, out, block);
        if (n <= 0)
        {
            std::this_thread::sleep_for (std::chrono::microseconds (200));
            continue;
        }
        ++r.blocksWithData;
        r.left.insert (r.left.end(), l.begin(), l.begin() + n);
        r.right.insert (r.right.end(), rr.begin(), rr.begin() + n);
    }
    return r;
}

long kernelInterruptions()
{
    rusage u {};
    getrusage (RUSAGE_THREAD, &u);
    // Voluntary switches are left out on purpose: a render that blocks on a lock must still count
    // as slow.
    return u.ru_nivcsw + u.ru_minflt + u.ru_majflt;
}

bool waitPrimed (CAudioFilePlayerBase& p, double seconds)
{
    // Rounded up, since a plain cast would turn 0.5 s into no wait at all.
    return plektra::test::waitUntil ([&p] { return ! p.isNoData(); }, static_cast<int> (std::ceil (seconds)));
}
} // namespace kelpie::test
