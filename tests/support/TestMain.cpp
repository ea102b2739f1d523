#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <xmmintrin.h>
#include <pmmintrin.h>

int main (int argc, char** argv)
{
    // The program runs its threads with flush-to-zero and denormals-are-zero; tests do the same so
    // that DSP results match what the program computes.
    _MM_SET_FLUSH_ZERO_MODE (_MM_FLUSH_ZERO_ON);
    _MM_SET_DENORMALS_ZERO_MODE (_MM_DENORMALS_ZERO_ON);

    // Each test process gets a private home for every folder the program would use.
    std::string pattern = (std::filesystem::temp_directory_path() / "plektra-test-XXXXXX").string();
    const char* home = mkdtemp (pattern.data());
    if (home != nullptr)
        setenv ("PLEKTRA_HOME", home, 1);

    testing::InitGoogleTest (&argc, argv);
    const int rc = RUN_ALL_TESTS();

    if (home != nullptr && std::getenv ("PLEKTRA_KEEP_TEST_HOME") == nullptr)
    {
        std::error_code ec;
        std::filesystem::remove_all (home, ec);
    }
    return rc;
}
