// The interface's USB identifiers are written in three places that the compiler does not join: the
// driver's own constants, the udev rule the package installs and the driver package's hardware IDs.
#include "tests/device/setup/SetupFixture.h"

#include "device/common/DeviceProtocol.h"

#include <cstdio>
#include <set>

namespace plektra::setup::test
{
namespace
{
class PackageIds : public SetupFixture
{
};

TEST_F (PackageIds, UdevRuleAndPackageNameTheDriversUsbIds)
{
    char vendor[8], product[8];
    std::snprintf (vendor, sizeof vendor, "%04x", device::usbVendorId);
    std::snprintf (product, sizeof product, "%04x", device::usbProductId);

    // Every line of the rule that names the device names it by these ids, and both kinds of node
    // (the USB device and its hidraw node) are there.
    const auto rule = readText (package ("70-plektra.rules"));
    const std::regex ids (R"re(ATTRS?\{idVendor\}=="([0-9a-fA-F]+)".*ATTRS?\{idProduct\}=="([0-9a-fA-F]+)")re");
    std::set<std::string> subsystems;
    std::istringstream lines (rule);
    for (std::string line; std::getline (lines, line);)
    {
        std::smatch m;
        if (! std::regex_search (line, m, ids))
            continue;
        SCOPED_TRACE (line);
        EXPECT_EQ (juce::String (m[1].str()).toLowerCase().toStdString(), vendor);
        EXPECT_EQ (juce::String (m[2].str()).toLowerCase().toStdString(), product);
        std::smatch s;
        if (std::regex_search (line, s, std::regex (R"re(SUBSYSTEM=="([a-z]+)")re")))
            subsystems.insert (s[1].str());
    }
    EXPECT_EQ (subsystems, (std::set<std::string> { "hidraw", "usb" }));

    // The package's hardware IDs, as the installation library reads them.
    std::vector<std::string> hardwareIds;
    ASSERT_TRUE (InstallManager (access).readInfHardwareIds (package ("Plekdrv.inf").string(), hardwareIds));
    char expected[32];
    std::snprintf (expected, sizeof expected, "USB\\VID_%04X&PID_%04X", device::usbVendorId, device::usbProductId);
    EXPECT_EQ (hardwareIds, std::vector<std::string> { expected });
}
} // namespace
} // namespace plektra::setup::test
