// The cost of walking files made of very many chunks: the walk must not ask the system anything per
// chunk, or a small hostile file takes seconds to open.
#include "externals/Kelpie/library/CWavFileRead.h"
#include "tests/externals/Kelpie/library/KelpieTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <dlfcn.h>
#include <sys/stat.h>

namespace
{
std::atomic<long> fstatCalls {0};
} // namespace

// Every fstat of this test program passes through here and is counted; the walk's size queries are
// the ones that grew with the chunk count.
extern "C" int fstat (int fd, struct stat* st)
{
    using Real = int (*) (int, struct stat*);
    static const auto real = reinterpret_cast<Real> (::dlsym (RTLD_NEXT, "fstat"));
    fstatCalls.fetch_add (1);
    return real (fd, st);
}

using namespace kelpie::test;

TEST (CWavFileRead, SizeQueriesDoNotGrowWithTheNumberOfChunks)
{
    for (const uint32_t emptyChunks : {10u, 1000u, 200000u})
    {
        SCOPED_TRACE (emptyChunks);
        std::vector<uint8_t> bytes;
        putId (bytes, "RIFF");
        putLE (bytes, 0, 4);
        putId (bytes, "WAVE");
        for (uint32_t i = 0; i < emptyChunks; ++i)
        {
            putId (bytes, "pad ");
            putLE (bytes, 0, 4);
        }
        putId (bytes, "fmt ");
        putLE (bytes, 16, 4);
        putLE (bytes, 1, 2);     // integer PCM
        putLE (bytes, 1, 2);     // mono
        putLE (bytes, 44100, 4);
        putLE (bytes, 88200, 4);
        putLE (bytes, 2, 2);
        putLE (bytes, 16, 2);
        for (uint32_t i = 0; i < emptyChunks; ++i)
        {
            putId (bytes, "pad ");
            putLE (bytes, 0, 4);
        }
        putId (bytes, "data");
        putLE (bytes, 200, 4);
        bytes.resize (bytes.size() + 200, 0);
        const uint64_t riff = bytes.size() - 8;
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = static_cast<uint8_t> (riff >> (8 * i));
        const auto path = plektra::test::freshDir ("chunkwalk") / ("c" + std::to_string (emptyChunks) + ".wav");
        writeBytes (path, bytes);

        fstatCalls = 0;
        CWavFileRead r;
        ASSERT_EQ (r.open (path.wstring().c_str()), 0);
        EXPECT_EQ (r.getLengthFrames(), 100);
        r.close();
        // A handful at open, whatever the chunk count (there were fourteen per chunk).
        EXPECT_LE (fstatCalls.load(), 8) << "fstat calls for " << emptyChunks << " empty chunks";
    }
}
