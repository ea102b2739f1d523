#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>
#include <xmmintrin.h>
#include <pmmintrin.h>

// Defined only when the executable holds JUCE's GUI code (the toolkit's desktop, in the same object as
// every window class), so it tells a GUI test executable without a list kept by hand.
extern "C" void juceDesktopInstance() __asm__ ("_ZN4juce7Desktop11getInstanceEv") __attribute__ ((weak));

namespace
{
bool linksTheGuiModules()
{
    return &juceDesktopInstance != nullptr;
}

struct RequireDisplay : testing::Environment
{
    void SetUp() override { ASSERT_TRUE (plektra::test::requireDisplay()); }
};
} // namespace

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
    // An executable built with JUCE's GUI modules crashes in the toolkit on its first window when no
    // X server answers: there every test fails with "needs an X display" instead.
    if (linksTheGuiModules())
        testing::AddGlobalTestEnvironment (new RequireDisplay);
    int rc = RUN_ALL_TESTS();

    // What the run's outside-host guard refused to this process and the programs it started, and
    // what they made in the shared temporary folder.
    const auto refused = plektra::test::outsideHostsTried (::getpid());
    if (! refused.empty())
    {
        std::cerr << "The test reached past its run (another host, refused, or the shared temporary folder):\n" << refused;
        rc = 1;
    }

    if (home != nullptr && std::getenv ("PLEKTRA_KEEP_TEST_HOME") == nullptr)
    {
        std::error_code ec;
        std::filesystem::remove_all (home, ec);
    }
    return rc;
}
