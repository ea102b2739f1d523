/*
 * Tests an in-place real FFT against numpy, against spectra known in closed form and against its
 * own results after a table rebuild. The packed spectrum has the constant term in a[0], the
 * alternating term in a[1], and then cosine and sine parts in pairs, the sine with a plus sign.
 * The inverse is not scaled, so a round trip needs a factor of 2 / n. Trigonometric tables live in
 * work areas owned by the caller and are built by the first call that finds them missing or made
 * for another size.
 */
#include "DizezuZovevavo/src/RealFft.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace
{
// Owns the two work areas for sizes up to n. The index area starts as zeros, which tells the
// transform that no tables exist yet; later calls on the same object reuse them.
struct WorkAreas
{
    // At least one table element is allocated, because an empty vector may return a null pointer,
    // and the transform refuses null.
    explicit WorkAreas (int n)
        : index (static_cast<std::size_t> (realFftWorkIndexSize (n)), 0),
          table (static_cast<std::size_t> (std::max (1, realFftTableSize (n))), 0.0)
    {
    }
    bool run (int n, int sign, double* a)
    {
        return realFft (n, sign, a, index.data(), static_cast<int> (index.size()), table.data(),
                        realFftTableSize (n));
    }
    // Forces one instruction set, while run leaves the choice to the transform.
    bool runOn (RealFftPath path, int n, int sign, double* a)
    {
        return realFftOn (path, n, sign, a, index.data(), static_cast<int> (index.size()), table.data(),
                          realFftTableSize (n));
    }
    std::vector<int> index;
    std::vector<double> table;
};

// A constant fills only a[0] and an alternating signal only a[1], while an impulse gives every
// frequency the same magnitude, so together they reach slots that random data would not test
// separately.
enum class Shape
{
    random,
    constant,
    alternating,
    impulse
};

std::vector<double> makeInput (int n, Shape shape, std::mt19937_64& rng)
{
    std::vector<double> x (static_cast<std::size_t> (n), 0.0);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);
    for (int i = 0; i < n; ++i)
    {
        switch (shape)
        {
            case Shape::random: x[i] = uniform (rng); break;
            case Shape::constant: x[i] = 0.75; break;
            case Shape::alternating: x[i] = (i & 1) != 0 ? -1.0 : 1.0; break;
            // For n of 4 and more the impulse lies away from sample 0, so the spectrum has sine
            // parts too; for n = 2 the index is 0.
            case Shape::impulse: x[i] = i == n / 3 ? 1.0 : 0.0; break;
        }
    }
    return x;
}

// Every instruction set this processor runs: the baseline always, the wide one where present.
std::vector<RealFftPath> pathsHere()
{
    std::vector<RealFftPath> paths {RealFftPath::automatic, RealFftPath::baseline};
    // Where it is missing, a request for the wide path returns false, and the callers that assert
    // success would fail.
    if (realFftHasWidePath())
        paths.push_back (RealFftPath::wide);
    return paths;
}

double largestMagnitude (const std::vector<double>& v)
{
    double m = 0.0;
    for (double x : v)
        m = std::max (m, std::fabs (x));
    return m;
}
} // namespace

TEST (RealFft, MatchesNumpyRfftForEverySizeAndShape)
{
    const std::string python = "/usr/bin/python3";
    ASSERT_TRUE (std::filesystem::exists (python)) << "the oracle needs /usr/bin/python3 with numpy";
    const auto dir = plektra::test::freshDir ("rfft");
    std::mt19937_64 rng (20261217);
    std::vector<std::vector<double>> inputs;
    std::ofstream request (dir / "in.bin", std::ios::binary);
    // Sixteen sizes in four shapes. Each record is the size as a 64-bit integer followed by that
    // many doubles, so the script can read them without a separate index.
    for (int n = 2; n <= 65536; n *= 2)
        for (Shape shape : {Shape::random, Shape::constant, Shape::alternating, Shape::impulse})
        {
            inputs.push_back (makeInput (n, shape, rng));
            const std::int64_t size = n;
            request.write (reinterpret_cast<const char*> (&size), sizeof size);
            request.write (reinterpret_cast<const char*> (inputs.back().data()),
                           static_cast<std::streamsize> (sizeof (double) * inputs.back().size()));
        }
    // Flushes the records before the script opens the file.
    request.close();
    const auto script = plektra::test::sourceDir() / "tests/DizezuZovevavo/src/rfft_oracle.py";
    ASSERT_EQ (0, plektra::test::runProgram ({python, script.string(), (dir / "in.bin").string(), (dir / "out.bin").string()}));
    std::ifstream reply (dir / "out.bin", std::ios::binary);
    const std::vector<char> bytes ((std::istreambuf_iterator<char> (reply)), std::istreambuf_iterator<char>());
    std::size_t pos = 0;
    for (const auto& x : inputs)
    {
        const int n = static_cast<int> (x.size());
        SCOPED_TRACE (testing::Message() << "n " << n << " first sample " << x[0]);
        // Checked before the copies, so a reply that is too short ends the test instead of causing
        // a read past the buffer. A record takes 8 + 8 * n bytes, 24 for n = 2.
        ASSERT_LE (pos + 8 + 8 * x.size(), bytes.size());
        std::int64_t size = 0;
        std::memcpy (&size, bytes.data() + pos, 8);
        ASSERT_EQ (size, n);
        std::vector<double> expected (x.size());
        std::memcpy (expected.data(), bytes.data() + pos + 8, 8 * x.size());
        pos += 8 + 8 * x.size();

        for (RealFftPath path : pathsHere())
        {
            SCOPED_TRACE (testing::Message() << "path " << static_cast<int> (path));
            // New work areas for each path, so that each one builds its own tables and does not
            // use those of the path before.
            WorkAreas work (n);
            std::vector<double> a = x;
            ASSERT_TRUE (work.runOn (path, n, 1, a.data()));
            // Rounding errors grow with the values: a constant 0.75 over 65536 points sums to
            // 49152, which allows about 4.9e-8. The floor of 1 keeps the limit meaningful for
            // small spectra.
            const double tolerance = 1e-12 * std::max (1.0, largestMagnitude (expected));
            double worst = 0.0;
            for (int i = 0; i < n; ++i)
                worst = std::max (worst, std::fabs (a[i] - expected[i]));
            EXPECT_LE (worst, tolerance);

            // Starts from the spectrum just computed, not from numpy's, so this checks the round
            // trip of one path.
            ASSERT_TRUE (work.runOn (path, n, -1, a.data()));
            worst = 0.0;
            for (int i = 0; i < n; ++i)
                worst = std::max (worst, std::fabs (a[i] * 2.0 / n - x[i]));
            EXPECT_LE (worst, 1e-12 * std::max (1.0, largestMagnitude (x)));
        }
    }
    // Bytes left over would mean that the script and the test disagree about the records.
    EXPECT_EQ (pos, bytes.size());
}

TEST (RealFft, WidePathIsTakenOnlyWhereTheProcessorHasIt)
{
    // Asking for the wide path on a processor without it refuses, touching nothing.
    const int n = 64;
    WorkAreas work (n);
    std::vector<double> a (n, 1.0);
    // Success must match the processor's ability exactly, so this one line serves both kinds of
    // machine.
    EXPECT_EQ (work.runOn (RealFftPath::wide, n, 1, a.data()), realFftHasWidePath());
    if (!realFftHasWidePath())
    {
        EXPECT_EQ (a, std::vector<double> (n, 1.0));
        // A first entry of zero shows that the refusal came before any table was built.
        EXPECT_EQ (work.index[0], 0);
    }
}

TEST (RealFft, ConstantAndAlternatingInputsGiveOnlyTheirOwnTerm)
{
    for (int n : {2, 4, 8, 64, 8192})
    {
        SCOPED_TRACE (n);
        WorkAreas work (n);
        std::vector<double> a (static_cast<std::size_t> (n), 0.25);
        ASSERT_TRUE (work.run (n, 1, a.data()));
        // The term is the plain sum of the samples, for example 0.25 * 8192 = 2048.
        EXPECT_NEAR (a[0], 0.25 * n, 1e-12 * n);
        for (int i = 1; i < n; ++i)
            ASSERT_NEAR (a[i], 0.0, 1e-12 * n) << i;
        for (int i = 0; i < n; ++i)
            a[i] = (i & 1) != 0 ? -1.0 : 1.0;
        ASSERT_TRUE (work.run (n, 1, a.data()));
        // Alternating signs line up with the highest frequency, whose sum n is stored in slot 1,
        // where the sine part of the constant term would always be zero.
        EXPECT_NEAR (a[1], n, 1e-12 * n);
        for (int i = 0; i < n; ++i)
        {
            if (i == 1)
                continue;
            ASSERT_NEAR (a[i], 0.0, 1e-12 * n) << i;
        }
    }
}

TEST (RealFft, InverseFollowsThePackedSineSign)
{
    // A spectrum with only I[1] = 1 synthesises sin (2 pi k / n), the plus sign of the packing.
    const int n = 16;
    WorkAreas work (n);
    std::vector<double> a (n, 0.0);
    // Slot 2 * 1 + 1 is the sine part of frequency 1. The inverse is left unscaled, so the result
    // has amplitude 1.
    a[3] = 1.0;
    ASSERT_TRUE (work.run (n, -1, a.data()));
    for (int k = 0; k < n; ++k)
        EXPECT_NEAR (a[k], std::sin (2.0 * M_PI * k / n), 1e-14) << k;
}

TEST (RealFft, ZeroedWorkIndexRebuildsTheTablesWithIdenticalResults)
{
    const int n = 8192;
    WorkAreas work (n);
    EXPECT_EQ (work.index.size(), 66u);
    EXPECT_EQ (realFftTableSize (n), 4096);
    std::mt19937_64 rng (7);
    const auto x = makeInput (n, Shape::random, rng);
    std::vector<double> first = x;
    ASSERT_TRUE (work.run (n, 1, first.data()));
    // After the build both leading entries hold 2048, which together equal the table length of
    // 4096.
    EXPECT_EQ (work.index[0], n / 4);
    EXPECT_EQ (work.index[1], n / 4);
    std::vector<double> firstBack = first;
    ASSERT_TRUE (work.run (n, -1, firstBack.data()));

    // Zeroed work index over a table full of rubbish: the next call must rebuild everything.
    std::fill (work.index.begin(), work.index.end(), 0);
    std::fill (work.table.begin(), work.table.end(), 12345.0);
    std::vector<double> again = x;
    ASSERT_TRUE (work.run (n, 1, again.data()));
    EXPECT_EQ (0, std::memcmp (again.data(), first.data(), sizeof (double) * n));
    // Zeroed once more so that the inverse also has to build the tables itself, without a forward
    // call before it.
    std::fill (work.index.begin(), work.index.end(), 0);
    ASSERT_TRUE (work.run (n, -1, again.data()));
    EXPECT_EQ (0, std::memcmp (again.data(), firstBack.data(), sizeof (double) * n));

    // Tables built for another size are not taken for this one.
    WorkAreas shared (n);
    // The smaller size leaves valid entries in the index area, so the larger call must compare
    // sizes and not merely test for zero.
    std::vector<double> small (1024, 0.5);
    ASSERT_TRUE (shared.run (1024, 1, small.data()));
    std::vector<double> big = x;
    ASSERT_TRUE (shared.run (n, 1, big.data()));
    EXPECT_EQ (0, std::memcmp (big.data(), first.data(), sizeof (double) * n));
}

TEST (RealFft, RefusesBadSizesAndShortWorkAreasWithoutTouchingAnything)
{
    std::vector<double> a (64, 0.0);
    // Every element is different, so any write or exchange shows up against the copy.
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] = static_cast<double> (i) - 3.5;
    const auto original = a;
    std::vector<int> index (66, 0);
    std::vector<double> table (4096, -1.0);
    struct Case
    {
        int n, sign, indexSize, tableSize;
    };
    // First come sizes that are too small, negative or no power of two, then signs other than 1
    // and -1, then areas one element short. Size 64 needs 8 and 32 elements, so 7 and 31 must
    // fail; size 8192 needs 66 and 4096. The data holds only 64 values, so the rows with 8192 also
    // depend on refusal before any access.
    const Case cases[] = {
        {0, 1, 66, 4096},  {1, 1, 66, 4096},   {3, 1, 66, 4096},    {6, 1, 66, 4096},  {-8, 1, 66, 4096},
        {48, -1, 66, 4096}, {64, 0, 66, 4096}, {64, 2, 66, 4096},  {64, 1, 7, 4096},   {64, 1, 66, 31},
        {8192, 1, 65, 4096}, {8192, 1, 66, 4095},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "n " << c.n << " sign " << c.sign << " index " << c.indexSize
                                         << " table " << c.tableSize);
        EXPECT_FALSE (realFft (c.n, c.sign, a.data(), index.data(), c.indexSize, table.data(), c.tableSize));
        EXPECT_EQ (a, original);
        // Both areas must be unchanged, which means that all arguments are checked before the
        // tables are written.
        EXPECT_TRUE (std::all_of (index.begin(), index.end(), [] (int v) { return v == 0; }));
        EXPECT_TRUE (std::all_of (table.begin(), table.end(), [] (double v) { return v == -1.0; }));
    }
    EXPECT_FALSE (realFft (64, 1, nullptr, index.data(), 66, table.data(), 4096));
    EXPECT_FALSE (realFft (64, 1, a.data(), nullptr, 66, table.data(), 4096));
    EXPECT_FALSE (realFft (64, 1, a.data(), index.data(), 66, nullptr, 4096));
    // The figures follow 2 plus the square root of n / 2, rounded up: 2 + 6 for 64, 2 + 1 for 2
    // and 2 + 64 for 8192. A size that is no power of two, such as 12, gives 0.
    EXPECT_EQ (realFftWorkIndexSize (64), 2 + 6);
    EXPECT_EQ (realFftWorkIndexSize (2), 3);
    EXPECT_EQ (realFftWorkIndexSize (12), 0);
}

TEST (RealFft, SizesBeyondTheOracleRangeGiveTheAnalyticSpectrum)
{
    // An impulse at sample 3 has R[k] = cos (6 pi k / n) and I[k] = sin (6 pi k / n); 2^18 points
    // take the permutation path for more than 2^16 pairs.
    for (RealFftPath path : pathsHere())
    for (int n : {131072, 262144})
    {
        // 131072 points are exactly 2^16 pairs and 262144 are twice as many, so the two sizes lie
        // on either side of that limit.
        SCOPED_TRACE (testing::Message() << "n " << n << " path " << static_cast<int> (path));
        WorkAreas work (n);
        std::vector<double> a (static_cast<std::size_t> (n), 0.0);
        a[3] = 1.0;
        ASSERT_TRUE (work.runOn (path, n, 1, a.data()));
        EXPECT_NEAR (a[0], 1.0, 1e-12);
        // Sample 3 has an odd index, so it enters the alternating sum with a minus sign.
        EXPECT_NEAR (a[1], -1.0, 1e-12);
        double worst = 0.0;
        for (int k = 1; k < n / 2; ++k)
        {
            // The expected values are computed directly from the formula, so no file is exchanged
            // at these sizes.
            const double angle = 2.0 * M_PI * 3.0 * k / n;
            worst = std::max (worst, std::fabs (a[2 * k] - std::cos (angle)));
            worst = std::max (worst, std::fabs (a[2 * k + 1] - std::sin (angle)));
        }
        EXPECT_LE (worst, 1e-12);
        ASSERT_TRUE (work.runOn (path, n, -1, a.data()));
        for (int k = 0; k < n; ++k)
            ASSERT_NEAR (a[k] * 2.0 / n, k == 3 ? 1.0 : 0.0, 1e-12) << k;
    }
}
