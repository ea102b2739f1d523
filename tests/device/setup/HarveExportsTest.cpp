/*
 * Calls the ZIVORID_ functions in process against a temporary root and checks their return codes,
 * log lines, files, stored keys and the commands they ask for. The fixture holds the state that
 * the calls share, so order matters within a test: the log is enabled before its lines are read,
 * and a package is installed before its removal is checked. Most calls return 1 for success and 0
 * for failure, but the enumerations return a count or -1, and creating a node from an INF file has
 * codes of its own. The last two tests go further and run nm, systemctl and systemd-analyze as
 * real programs.
 */
#include "tests/device/setup/SetupFixture.h"

#include <thread>

namespace plektra::setup::test
{
namespace
{
const char* const interfaceId = "USB\\VID_2E7A&PID_0300";
const char* const mediaClass = "{4d36e96c-e325-11ce-bfc1-08002be10318}";

// Adds nothing to its base; gtest names a suite after its fixture class, so the subclass gives
// these tests their own suite name.
class HarveExports : public SetupFixture
{
};

// Traces how far each refused call gets. Most of the null parameters checked here produce a single
// ERROR line with no enter or leave around it, whereas ZIVORID_IsPnPInstallationPending writes its
// enter line first and the error after it.
TEST_F (HarveExports, FrameLinesAndParameterErrors)
{
    EXPECT_EQ (ZIVORID_GetVersion(), 0x20000);
    EXPECT_FALSE (fs::exists (logPath)); // nothing is written before a log is enabled
    EXPECT_EQ (ZIVORID_EnableLogging ((root / "missing/dir/x.log").c_str()), 0);
    enableLog();
    EXPECT_EQ (ZIVORID_GetVersion(), 0x20000);
    EXPECT_EQ (ZIVORID_GetSystemVersion(), 0);
    EXPECT_EQ (ZIVORID_RegisterClassSubinstaller (mediaClass, nullptr, nullptr), 0);
    EXPECT_EQ (ZIVORID_DeregisterClassSubinstaller (nullptr, "x", "y"), 0);
    int reboot = 7;
    // The seeded values show the order of work inside the call. A null RebootRequired is refused
    // before anything is written, so the text survives; a null Description is refused only after
    // the reboot flag was set to 0 and the ID cleared.
    char id[512] = "untouched";
    EXPECT_EQ (ZIVORID_CreateNonPnPDevNode (nullptr, "n", "d", 1, "HW", nullptr, id), 0);
    EXPECT_STREQ (id, "untouched");
    EXPECT_EQ (ZIVORID_CreateNonPnPDevNode (nullptr, "n", nullptr, 1, "HW", &reboot, id), 0);
    EXPECT_EQ (reboot, 0);
    EXPECT_STREQ (id, "");
    EXPECT_EQ (ZIVORID_IsPnPInstallationPending (nullptr), 0);
    pending = true;
    int p = 0;
    EXPECT_EQ (ZIVORID_IsPnPInstallationPending (&p), 1);
    EXPECT_EQ (p, 1);
    // The bare name is looked up in the program folder under the root. The later call with a path
    // in front returns 0 and adds nothing to the list of ended programs, which is why its size is
    // still 1.
    ZIVORID_KillPanel ("InitPlek");
    EXPECT_EQ (ended, std::vector<fs::path> { root / "usr/lib/plektra/InitPlek" });
    EXPECT_EQ (ZIVORID_KillPanel ("../InitPlek"), 0); // only a file of the program folder
    EXPECT_EQ (ended.size(), 1u);

    // The list opens with a leave line because the log was not yet open when ZIVORID_EnableLogging
    // was entered. ZIVORID_GetVersion was called right after and has no line here, so it must stay
    // silent.
    const std::vector<std::string> expected {
        "INFO:   \tleave ZIVORID_EnableLogging returning 1",
        "INFO:   \tenter ZIVORID_GetSystemVersion()",
        "INFO:   \tleave ZIVORID_GetSystemVersion returning 0",
        "ERROR:  \tZIVORID_RegisterClassSubinstaller failed: parameter 'PathAndName' is NULL",
        "ERROR:  \tZIVORID_DeregisterClassSubinstaller failed: parameter 'ClassGuid' is NULL",
        "ERROR:  \tZIVORID_CreateNonPnPDevNode failed: parameter 'RebootRequired' is NULL",
        "ERROR:  \tZIVORID_CreateNonPnPDevNode failed: parameter 'Description' is NULL",
    };
    const auto got = lines();
    ASSERT_GE (got.size(), expected.size());
    // Only the head of the log is compared as a block, which also proves that no other line slips
    // in between. The lines after it are looked up singly.
    EXPECT_EQ (std::vector<std::string> (got.begin(), got.begin() + static_cast<long> (expected.size())), expected);
    // The null pointer is named as the installers' own log names it, right after its enter line.
    const auto enter = std::find (got.begin(), got.end(), "INFO:   \tenter ZIVORID_IsPnPInstallationPending(0x00000000)");
    ASSERT_NE (enter, got.end());
    ASSERT_NE (enter + 1, got.end());
    EXPECT_EQ (*(enter + 1), "ERROR:  \tZIVORID_IsPnPInstallationPending failed: parameter 'Is' is NULL");
    EXPECT_TRUE (std::regex_search (log(), std::regex (R"(INFO:   \tenter ZIVORID_IsPnPInstallationPending\(0x[0-9A-F]{8}\)\n)")));
    EXPECT_TRUE (logHas ("INFO:   \tenter ZIVORID_KillPanel('InitPlek')"));
    EXPECT_TRUE (logHas ("INFO:   \tleave ZIVORID_KillPanel returning"));
}

TEST_F (HarveExports, PercentSignsAndReopeningKeepTheLog)
{
    enableLog();
    // The name holds printf conversions. It has to reach the log as plain data; used as a format
    // string, %d and %s would read arguments that nobody passed. The call itself fails because no
    // such file was written.
    EXPECT_EQ (ZIVORID_CopyOEMInf ((root / "100%d%s.inf").c_str()), 0);
    enableLog(); // the same path again appends
    const auto text = log();
    EXPECT_NE (text.find ("enter ZIVORID_CopyOEMInf('" + (root / "100%d%s.inf").string() + "')"), std::string::npos);
    // The first and the last match differ only if the line occurs twice, so the first opening's
    // text is still there after the second.
    EXPECT_NE (text.find ("leave ZIVORID_EnableLogging returning 1"), text.rfind ("leave ZIVORID_EnableLogging returning 1"));
}

// The whole installation of the interface's package on a temporary root, then its removal in the
// installers' order.
TEST_F (HarveExports, InstallsAndRemovesThePackage)
{
    enableLog();
    present = { interfaceId };
    const auto inf = package ("Plekdrv.inf").string();
    const auto wdm = package ("PlekWDM.inf").string();
    ASSERT_EQ (ZIVORID_CopyOEMInf (inf.c_str()), 1);
    ASSERT_EQ (ZIVORID_CopyOEMInf (wdm.c_str()), 1);
    ASSERT_EQ (ZIVORID_CopyOEMInf (inf.c_str()), 1); // the same package keeps its staged name
    EXPECT_TRUE (fs::exists (root / "var/lib/plektra/driver-store/oem0.inf"));
    EXPECT_TRUE (fs::exists (root / "var/lib/plektra/driver-store/oem1.inf"));
    EXPECT_FALSE (fs::exists (root / "var/lib/plektra/driver-store/oem2.inf"));

    ASSERT_EQ (ZIVORID_UpdateDriverByHardwareIDs (inf.c_str()), 1);
    for (const char* f : { "etc/udev/rules.d/70-plektra.rules", "etc/systemd/user/plekdrvd.socket", "etc/systemd/user/plekdrvd.service",
                           "etc/systemd/user/initplek.service", "var/lib/plektra/coinstallers/libSubin.so" })
        EXPECT_TRUE (fs::exists (root / f)) << f;
    EXPECT_EQ (readText (root / "etc/udev/rules.d/70-plektra.rules"), readText (package ("70-plektra.rules")));
    EXPECT_EQ (keys->getDword ("SOFTWARE\\MARLOW\\Plektra", "DriverVersion"), 0x03010100u);
    EXPECT_EQ (keys->getString ("SOFTWARE\\ASIO\\Plektra ASIO", "Description"), juce::String ("Plektra ASIO"));
    EXPECT_EQ (keys->getString (InstallManager::runKey, "InitPlek"), juce::String ("initplek.service"));
    // Each item of the list is the library's file name, a comma and the entry point to call in it.
    // The folder is not stored.
    EXPECT_EQ (keys->getMultiString (InstallManager::coinstallersKey, mediaClass), juce::StringArray ("libSubin.so,ZivoridSubinstaller"));
    EXPECT_TRUE (ran ("systemctl --root=" + root.string() + " --global enable plekdrvd.socket initplek.service"));
    EXPECT_TRUE (ran ("udevadm control --reload"));
    // The package's co-installer, registered by the installation, took part in its last steps and
    // ranks the candidates of the next one; it logs under the same root.
    EXPECT_NE (readText (root / "var/log/plektra/libSubin.log").find ("INFO: DIF_INSTALLDEVICE\n"), std::string::npos);
    ASSERT_EQ (ZIVORID_UpdateDriver (interfaceId, inf.c_str()), 1);
    EXPECT_NE (readText (root / "var/log/plektra/libSubin.log").find ("INFO: File contains Co-installer specific informations...\n"),
               std::string::npos);
    EXPECT_EQ (ZIVORID_EnumerateDevNodesByHardwareIDs (inf.c_str(), 1), 1);
    // The lookup ignores case, but the whole ID has to match: the next call differs in the last
    // digit alone and finds nothing.
    EXPECT_EQ (ZIVORID_FindDevice ("usb\\vid_2e7a&pid_0300"), 1);
    EXPECT_EQ (ZIVORID_FindDevice ("USB\\VID_2E7A&PID_0301"), 0);

    // Removal.
    commands.clear();
    // Each removal step is given the package's own INF and works out from it what to take away.
    // The staged copy goes last, after the keys, the panel, the copied files and the device nodes.
    EXPECT_EQ (ZIVORID_DeleteAsioByHardwareIDs (inf.c_str()), 1);
    EXPECT_FALSE (keys->keyExists ("SOFTWARE\\ASIO\\Plektra ASIO"));
    EXPECT_EQ (ZIVORID_DeletePanelByHardwareIDs (inf.c_str()), 1);
    EXPECT_FALSE (keys->getString (InstallManager::runKey, "InitPlek").has_value());
    // The recorded commands were emptied before the removal began, so this match cannot come from
    // the installation.
    EXPECT_TRUE (ran ("systemctl --root=" + root.string() + " --global disable initplek.service"));
    EXPECT_EQ (ZIVORID_DeleteCopyListByHardwareIDs (inf.c_str()), 1);
    EXPECT_FALSE (fs::exists (root / "etc/udev/rules.d/70-plektra.rules"));
    EXPECT_FALSE (fs::exists (root / "etc/systemd/user/plekdrvd.socket"));
    EXPECT_EQ (ZIVORID_DeleteDevNodesByHardwareIDs (inf.c_str(), 0), 1);
    EXPECT_EQ (ZIVORID_EnumerateDevNodes (interfaceId, 0), 0);
    EXPECT_EQ (ZIVORID_DeleteInfFilesByHardwareIDs (inf.c_str(), 1), 1);
    EXPECT_FALSE (fs::exists (root / "var/lib/plektra/driver-store/oem0.inf"));
    // The files derived from the staged INF have to go with it, both the .pnf beside it and the
    // folder's infcache.1, although another package is still staged there.
    EXPECT_FALSE (fs::exists (root / "var/lib/plektra/driver-store/oem0.pnf"));
    EXPECT_TRUE (fs::exists (root / "var/lib/plektra/driver-store/oem1.inf")); // the other package stays
    EXPECT_FALSE (fs::exists (root / "var/lib/plektra/driver-store/infcache.1"));
    EXPECT_TRUE (logHas ("INFO:   \tSuccess - remove 70-plektra.rules\r"));
    EXPECT_TRUE (logHas ("INFO:   \tstart searching for INF files with hardware ID \"USB\\VID_2E7A&PID_0300\" ..."));
    EXPECT_TRUE (logHas ("INFO:   \tdone  searching for INF files with hardware ID \"USB\\VID_2E7A&PID_0300\" ..."));
    // The user's ASIO settings beside the driver version are not the clean-up's.
    EXPECT_TRUE (keys->keyExists ("SOFTWARE\\MARLOW\\Plektra"));
}

// Leaves the list of present devices alone. An ID that the INF knows still gets its files
// installed and returns 1, with no device node made; an ID that the INF does not list returns 0.
TEST_F (HarveExports, NoDevicePluggedInIsNoFailure)
{
    const auto inf = package ("Plekdrv.inf").string();
    EXPECT_EQ (ZIVORID_UpdateDriver (interfaceId, inf.c_str()), 1);
    EXPECT_EQ (ZIVORID_EnumerateDevNodes (interfaceId, 0), 0);
    EXPECT_TRUE (fs::exists (root / "etc/udev/rules.d/70-plektra.rules"));
    EXPECT_EQ (ZIVORID_UpdateDriver ("USB\\VID_0000&PID_0000", inf.c_str()), 0);
}

// Without privileges the units go to the user's own systemd folder and are enabled with --user,
// where the privileged path uses --root and --global. The udev rule is left out, and so is every
// udevadm command. The return value of the update is not checked here.
TEST_F (HarveExports, WithoutRootOnlyUserUnitsAndNoUdev)
{
    access.privileged = false;
    useSystem (access);
    enableLog();
    const auto inf = package ("Plekdrv.inf").string();
    ZIVORID_UpdateDriver (interfaceId, inf.c_str());
    EXPECT_FALSE (fs::exists (root / "etc/udev/rules.d/70-plektra.rules"));
    EXPECT_TRUE (fs::exists (root / "home/user/.config/systemd/user/plekdrvd.socket"));
    EXPECT_TRUE (ran ("systemctl --user enable plekdrvd.socket initplek.service"));
    for (const auto& c : commands)
        EXPECT_NE (c.front(), "udevadm");
    // The rescan still reports success without privileges; the log line is what tells the user
    // that the hardware cannot be reached.
    EXPECT_EQ (ZIVORID_Rescan(), 1);
    EXPECT_NE (log().find ("the real interface stays out of reach"), std::string::npos);
}

// Names that would leave their folder are refused and logged; nothing outside is touched.
TEST_F (HarveExports, FileNamesStayInsideTheirFolders)
{
    enableLog();
    const auto dir = root / "pkg";
    // The files of this list belong in etc/udev/rules.d, so "../../../victim" climbs past rules.d,
    // udev and etc and would hit the victim file in the root. The one plain name, ok.rules, shows
    // that the list is still worked through after the refused entries.
    writeText (dir / "evil.inf", "[Manufacturer]\nM = Models\n[Models]\nD = Install, HW\\1\n[Install]\nCopyFiles = Files\n"
                                 "[DestinationDirs]\nFiles = 70\n[Files]\n../../../victim\nsub/file\n..\nok.rules\n");
    writeText (root / "victim", "keep");
    writeText (root / "etc/udev/sub/file", "keep");
    writeText (root / "etc/udev/rules.d/ok.rules", "x");
    // Refused names are skipped and logged without making the deletion fail. The installation of
    // the same list further down does return 0.
    EXPECT_EQ (ZIVORID_DeleteCopyListByHardwareIDs ((dir / "evil.inf").c_str()), 1);
    EXPECT_EQ (readText (root / "victim"), "keep");
    EXPECT_EQ (readText (root / "etc/udev/sub/file"), "keep");
    EXPECT_FALSE (fs::exists (root / "etc/udev/rules.d/ok.rules"));
    EXPECT_TRUE (logHas ("ERROR:  \trefused to remove \"../../../victim\": not a plain file name"));
    // Installing the same list copies nothing out of place either.
    writeText (dir / "ok.rules", "rule");
    EXPECT_EQ (ZIVORID_UpdateDriver ("HW\\1", (dir / "evil.inf").c_str()), 0);
    EXPECT_EQ (readText (root / "victim"), "keep");
}

// A key with sub-keys stays, and the result says so.
TEST_F (HarveExports, AsioKeysAreDeletedSingly)
{
    const auto dir = root / "pkg";
    // Three ASIO lines and a second AddReg section set the limits of the clean-up: A can be
    // deleted, B gets a sub-key that blocks it, C is the third line and Other lies outside the
    // ASIO section.
    writeText (dir / "a.inf", "[Manufacturer]\nM = Models\n[Models]\nD = Install, HW\\1\n[Install]\nAddReg = My.ASIO, Other\n"
                              "[My.ASIO]\nHKLM,\"SOFTWARE\\ASIO\\A\",CLSID,,\"x\"\nHKLM,\"SOFTWARE\\ASIO\\B\",CLSID,,\"y\"\n"
                              "HKLM,\"SOFTWARE\\ASIO\\C\",CLSID,,\"z\"\n[Other]\nHKLM,\"SOFTWARE\\Other\",V,,\"1\"\n");
    for (const char* k : { "SOFTWARE\\ASIO\\A", "SOFTWARE\\ASIO\\B", "SOFTWARE\\ASIO\\C", "SOFTWARE\\Other" })
        keys->setString (k, "CLSID", "x");
    keys->setString ("SOFTWARE\\ASIO\\B\\Sub", "v", "1");
    // The failure is partial and nothing is rolled back: A is already gone when B turns out to
    // have a sub-key.
    EXPECT_EQ (ZIVORID_DeleteAsioByHardwareIDs ((dir / "a.inf").c_str()), 0);
    EXPECT_FALSE (keys->keyExists ("SOFTWARE\\ASIO\\A"));
    EXPECT_TRUE (keys->keyExists ("SOFTWARE\\ASIO\\B"));
    EXPECT_TRUE (keys->keyExists ("SOFTWARE\\ASIO\\C")); // only the first two lines count
    EXPECT_TRUE (keys->keyExists ("SOFTWARE\\Other"));
    keys->deleteKey ("SOFTWARE\\ASIO\\B\\Sub");
    // A was deleted by the first call and is missing now, yet the result is 1, so a key that is no
    // longer there does not count as a failure. The clean-up can therefore be repeated.
    EXPECT_EQ (ZIVORID_DeleteAsioByHardwareIDs ((dir / "a.inf").c_str()), 1);
}

TEST_F (HarveExports, RegistersAndDeregistersCoinstallers)
{
    enableLog();
    const auto dir = root / "lib";
    writeText (dir / "co.so", "x");
    writeText (dir / "co2.so", "x");
    const auto key = InstallManager::coinstallersKey;
    // The pattern matches both co.so and co2.so. A pattern has to lead to exactly one file,
    // otherwise nothing is registered.
    EXPECT_EQ (ZIVORID_RegisterClassSubinstaller (mediaClass, (dir / "co*.so").c_str(), ""), 0); // not unique
    EXPECT_FALSE (keys->getMultiString (key, mediaClass).has_value());
    EXPECT_TRUE (logHas ("ERROR:  \tRegisterClassSubinstaller: Co-installer \"" + (dir / "co*.so").string() + "\" is not unique"));

    // Blanks and tabs around the path are trimmed before the file is looked for.
    EXPECT_EQ (ZIVORID_RegisterClassSubinstaller (mediaClass, (" " + (dir / "co.so").string() + "\t").c_str(), ""), 1);
    EXPECT_EQ (ZIVORID_RegisterClassSubinstaller (mediaClass, (dir / "co.so").c_str(), "CoDeviceInstall"), 1);
    EXPECT_EQ (keys->getMultiString (key, mediaClass), juce::StringArray ("co.so,CoDeviceInstall"));
    EXPECT_TRUE (fs::exists (root / "var/lib/plektra/coinstallers/co.so"));
    // The same file with another entry point is a registration of its own and is appended behind
    // the first, so the order of registration is kept. Repeating a pair that is already listed
    // adds no second item.
    EXPECT_EQ (ZIVORID_RegisterClassSubinstaller (mediaClass, (dir / "co.so").c_str(), "Other"), 1);
    EXPECT_EQ (keys->getMultiString (key, mediaClass), juce::StringArray ("co.so,CoDeviceInstall", "co.so,Other"));
    EXPECT_EQ (ZIVORID_DeregisterClassSubinstaller (mediaClass, "co.so", ""), 1);
    EXPECT_EQ (keys->getMultiString (key, mediaClass), juce::StringArray ("co.so,Other"));
    // Only the file name of the path is compared, so the folder may be any. With the last item
    // gone the value itself is deleted; an empty list is not left behind.
    EXPECT_EQ (ZIVORID_DeregisterClassSubinstaller (mediaClass, "/any/folder/co.so", "Other"), 1);
    EXPECT_FALSE (keys->getMultiString (key, mediaClass).has_value());
    // A class that has no registrations returns 1, since there is nothing left to remove.
    EXPECT_EQ (ZIVORID_DeregisterClassSubinstaller ("{00000000-0000-0000-0000-000000000001}", "co.so", ""), 1);

    // A bare file name counts as the default entry point.
    keys->setMultiString (key, mediaClass, juce::StringArray ("co.so"));
    EXPECT_EQ (ZIVORID_RegisterClassSubinstaller (mediaClass, (dir / "co.so").c_str(), ""), 1);
    EXPECT_EQ (keys->getMultiString (key, mediaClass), juce::StringArray ("co.so"));
    keys->deleteValue (key, mediaClass);

    // A copy that fails takes its registration back.
    fs::remove_all (root / "var/lib/plektra/coinstallers");
    // A plain file in place of the folder makes the copy fail even for a privileged user, whom
    // missing write permission would not stop.
    writeText (root / "var/lib/plektra/coinstallers", "a file where the folder should be");
    EXPECT_EQ (ZIVORID_RegisterClassSubinstaller (mediaClass, (dir / "co.so").c_str(), ""), 0);
    EXPECT_FALSE (keys->getMultiString (key, mediaClass).has_value());
}

TEST_F (HarveExports, RootDeviceNodes)
{
    enableLog();
    int reboot = 5;
    char id[512] = {};
    // With the fourth argument at 1 the name is only a stem: it is put in upper case under ROOT
    // and gets a four-digit number, here 0000. With 0 the name has to be a complete instance ID
    // already, which is why "not-an-instance" is refused below.
    EXPECT_EQ (ZIVORID_CreateNonPnPDevNode (nullptr, "plekwdm", "Child", 1, "MARLOW\\Plektra_01", &reboot, id), 1);
    EXPECT_STREQ (id, "ROOT\\PLEKWDM\\0000");
    EXPECT_EQ (reboot, 0);
    EXPECT_EQ (keys->getString (juce::String (InstallManager::enumKey) + "\\ROOT\\PLEKWDM\\0000", "ClassGUID"),
               juce::String ("{00000000-0000-0000-0000-000000000000}"));
    // Hardware IDs are compared without regard to case and to blanks around them.
    EXPECT_EQ (ZIVORID_EnumerateDevNodes ("  marlow\\plektra_01 ", 1), 1); // root nodes are always present
    EXPECT_EQ (ZIVORID_FindDevice ("marlow\\plektra_01"), 1);

    EXPECT_EQ (ZIVORID_CreateNonPnPDevNode (nullptr, "", "d", 1, "HW\\X", &reboot, id), 0);
    EXPECT_TRUE (logHas ("ERROR:  \tCreateNonPnPDevNode: device creation for \"HW\\X\" failed with error = 0x00000057"));
    EXPECT_EQ (ZIVORID_CreateNonPnPDevNode (nullptr, "not-an-instance", "d", 0, "HW\\X", &reboot, id), 0);
    // A refused creation must not leave a half-made node, so the count for its hardware ID stays
    // at 0.
    EXPECT_EQ (ZIVORID_EnumerateDevNodes ("HW\\X", 0), 0);
    // A class GUID without its braces is refused.
    EXPECT_EQ (ZIVORID_CreateNonPnPDevNode ("4d36e96c-e325-11ce-bfc1-08002be10318", "n", "d", 1, "HW\\X", &reboot, id), 0);

    // An instance ID the caller's buffer cannot take leaves no node behind.
    const std::string longName = "ROOT\\" + std::string (520, 'L') + "\\0000";
    // The ID has 5 + 520 + 5 = 530 characters and needs 531 bytes with the closing null, more than
    // the 512 that the caller's buffer holds. The size is part of the logged message.
    EXPECT_EQ (ZIVORID_CreateNonPnPDevNode (nullptr, longName.c_str(), "d", 0, "HW\\LONG", &reboot, id), 0);
    EXPECT_EQ (ZIVORID_EnumerateDevNodes ("HW\\LONG", 0), 0);
    EXPECT_TRUE (log().find ("buffer to return current device instance ID is to small.given size: 512, required size: 531")
                 != std::string::npos);

    // The scan mode is checked before any search; 0 and 1 are the values used elsewhere in these
    // tests, and 2 is refused.
    EXPECT_EQ (ZIVORID_DeleteDevNodes ("HW\\X", 2), 0);
    EXPECT_TRUE (logHas ("ERROR:  \tvalue 2 is an unexpected scan mode for device nodes"));
    EXPECT_EQ (ZIVORID_CreateNonPnPDevNodeFromInfFile (package ("PlekWDM.inf").c_str(), ""), 3);
    // This function does not follow the 1 and 0 of the others. A missing INF gives 2, and 0 comes
    // back below although the node was created, so a caller cannot treat 0 as "no node".
    EXPECT_EQ (ZIVORID_CreateNonPnPDevNodeFromInfFile ((root / "missing.inf").c_str(), "HW"), 2);
    // A node made from an INF stays; the result tells whether its driver went on.
    EXPECT_EQ (ZIVORID_CreateNonPnPDevNodeFromInfFile (package ("PlekWDM.inf").c_str(), "MARLOW\\Plektra_02"), 0);
    EXPECT_EQ (ZIVORID_EnumerateDevNodes ("MARLOW\\Plektra_02", 1), 1);
    EXPECT_EQ (ZIVORID_CreateNonPnPDevNodeFromInfFile (package ("PlekWDM.inf").c_str(), "MARLOW\\Plektra_09"), 2);
}

// INF files that are damaged fail the step as a missing one would, with the same line.
TEST_F (HarveExports, DamagedInfFilesFailLikeMissingOnes)
{
    enableLog();
    // Each text breaks the reader in its own way: a quote that never closes, a section name
    // without its bracket, a line of more than 5000 characters, and two strings that expand into
    // each other. The last would never end if the expansion had no limit.
    const std::vector<std::pair<std::string, std::string>> cases {
        { "quote", "[Manufacturer]\nM = \"Models\n[Models]\nD = I, HW\\1\n" },
        { "bracket", "[Manufacturer\nM = Models\n" },
        { "long", "[Manufacturer]\nM = Models\n[Models]\nD = I, " + std::string (5000, 'x') + "\n" },
        { "loop", "[Manufacturer]\nM = %a%\n[Strings]\na = %b%\nb = %a%\n" },
    };
    for (const auto& [name, text] : cases)
    {
        const auto p = root / (name + ".inf");
        writeText (p, text);
        // The count reports failure as -1 because 0 is a valid count; the calls after it report
        // failure as 0.
        EXPECT_EQ (ZIVORID_EnumerateDevNodesByHardwareIDs (p.c_str(), 0), -1) << name;
        EXPECT_EQ (ZIVORID_DeleteDevNodesByHardwareIDs (p.c_str(), 0), 0) << name;
        EXPECT_EQ (ZIVORID_UpdateDriverByHardwareIDs (p.c_str()), 0) << name;
        EXPECT_EQ (ZIVORID_DeleteCopyListByHardwareIDs (p.c_str()), 0) << name;
        EXPECT_TRUE (logHas ("ERROR:  \tcouldn´t open INF file \"" + p.string() + "\"")) << name;
        // The path becomes part of a pattern, so its special characters are escaped first: the
        // replacement puts a backslash before each match, and quote.inf turns into quote\.inf.
        EXPECT_TRUE (std::regex_search (log(), std::regex ("ERROR:  \\terror while opening '" + std::regex_replace (p.string(), std::regex (R"([.^$|()\[\]{}*+?\\])"), R"(\$&)")
                                                           + "': error code 0xE0000003\n")))
            << name;
    }
    // Without a Manufacturer section there is nothing to delete and nothing to count.
    writeText (root / "empty.inf", "[Version]\nClass = MEDIA\n");
    // An INF that can be read but has no models splits the two results: the deletion succeeds with
    // nothing to do, while the count still returns -1.
    EXPECT_EQ (ZIVORID_DeleteDevNodesByHardwareIDs ((root / "empty.inf").c_str(), 0), 1);
    EXPECT_EQ (ZIVORID_EnumerateDevNodesByHardwareIDs ((root / "empty.inf").c_str(), 0), -1);
}

// Calls from several threads run one after the other: every enter line under the lock is followed
// by its own leave line.
TEST_F (HarveExports, CallsFromFourThreadsSerialise)
{
    enableLog();
    const auto inf = package ("Plekdrv.inf").string();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&, t] {
            // Each round makes four logged calls, so four threads of 25 rounds give 4 * 25 * 4 =
            // 400 pairs of lines.
            for (int i = 0; i < 25; ++i)
            {
                int p = 0;
                ZIVORID_IsPnPInstallationPending (&p);
                ZIVORID_EnumerateDevNodes (interfaceId, static_cast<unsigned> (t % 2));
                ZIVORID_FindDevice (interfaceId);
                ZIVORID_CopyOEMInf (inf.c_str());
            }
        });
    for (auto& t : threads)
        t.join();
    // Holds the name of the call that is running, or nothing between calls. A second enter line
    // while it is set means that two calls overlapped. Lines that are neither enter nor leave are
    // passed over.
    std::string open;
    int pairs = 0;
    for (const auto& l : lines())
    {
        static const std::regex enter (R"(^INFO:   \tenter (ZIVORID_\w+)\()"), leave (R"(^INFO:   \tleave (ZIVORID_\w+) )");
        std::smatch m;
        // Enabling the log leaves a leave line without an enter line before it, which would upset
        // the pairing.
        if (l.find ("ZIVORID_EnableLogging") != std::string::npos)
            continue;
        if (std::regex_search (l, m, enter))
        {
            ASSERT_TRUE (open.empty()) << "entered " << m[1] << " while " << open << " ran";
            open = m[1];
        }
        else if (std::regex_search (l, m, leave))
        {
            ASSERT_EQ (open, m[1].str());
            open.clear();
            ++pairs;
        }
    }
    EXPECT_EQ (pairs, 400);
    // All 100 staging calls, from whichever thread, end on one staged name. Two threads that both
    // found the package unstaged would have produced oem1.inf.
    EXPECT_TRUE (fs::exists (root / "var/lib/plektra/driver-store/oem0.inf"));
    EXPECT_FALSE (fs::exists (root / "var/lib/plektra/driver-store/oem1.inf"));
}

// Pins the dynamic symbol table of both built libraries, so an extra export fails the test just as
// a missing one does.
TEST (HarveLibrary, ExportsOnlyItsTwentyThreeNames)
{
    std::string out;
    ASSERT_EQ (plektra::test::runProgram ({ "nm", "-D", "--defined-only", PLEKTRA_HARVE_SO }, &out), 0);
    std::vector<std::string> names;
    std::istringstream in (out);
    std::string addr, type, name;
    // nm prints address, type and name for a defined symbol, so three words make one entry.
    while (in >> addr >> type >> name)
        names.push_back (name);
    std::sort (names.begin(), names.end());
    ASSERT_EQ (names.size(), 23u);
    // The underscore sorts after the capital letters, which puts the single C++-mangled name last.
    // Its ending encodes two const char* parameters, so a change of signature changes the name.
    // The other 22 have to be exported unmangled.
    EXPECT_EQ (names.back(), "_Z38ZIVORID_CreateNonPnPDevNodeFromInfFilePKcS0_");
    for (std::size_t i = 0; i + 1 < names.size(); ++i)
        EXPECT_EQ (names[i].rfind ("ZIVORID_", 0), 0u) << names[i];
    ASSERT_EQ (plektra::test::runProgram ({ "nm", "-D", "--defined-only", PLEKTRA_SUBIN_SO }, &out), 0);
    // The match covers the whole output, so the co-installer library may export this one function
    // and nothing else.
    EXPECT_TRUE (std::regex_match (out, std::regex (R"([0-9a-f]+ T ZivoridSubinstaller\n)"))) << out;
}

// The units as the package installs them: systemctl enables them on the root without a running
// manager, and systemd's own checker accepts them.
TEST_F (HarveExports, UnitsEnableOfflineAndVerify)
{
    access.triggerUdev = false;
    access.run = [] (const std::vector<std::string>& argv) {
        // Only systemctl with --root runs for real: it touches the temporary root alone.
        if (argv.size() > 1 && argv[0] == "systemctl" && argv[1].rfind ("--root=", 0) == 0)
            return plektra::test::runProgram (argv);
        // Any other command counts as successful without being run, so the installation goes on to
        // its end.
        return 0;
    };
    useSystem (access);
    ASSERT_EQ (ZIVORID_UpdateDriver (interfaceId, package ("Plekdrv.inf").c_str()), 1);
    std::error_code ec;
    // Looks at the link itself. The target is not followed, since it may name a path that exists
    // only as seen from inside the root.
    EXPECT_TRUE (fs::is_symlink (root / "etc/systemd/user/sockets.target.wants/plekdrvd.socket"));
    EXPECT_TRUE (fs::is_symlink (root / "etc/systemd/user/default.target.wants/initplek.service"));
    // Removal takes the links with the files.
    EXPECT_EQ (ZIVORID_DeletePanelByHardwareIDs (package ("Plekdrv.inf").c_str()), 1);
    EXPECT_EQ (ZIVORID_DeleteCopyListByHardwareIDs (package ("Plekdrv.inf").c_str()), 1);
    EXPECT_FALSE (fs::exists (root / "etc/systemd/user/sockets.target.wants/plekdrvd.socket", ec));
    // Needed beside the check above: exists follows the link and is false for one whose target is
    // gone, while a dangling link still counts as a symlink.
    EXPECT_FALSE (fs::is_symlink (root / "etc/systemd/user/sockets.target.wants/plekdrvd.socket"));
    EXPECT_FALSE (fs::is_symlink (root / "etc/systemd/user/default.target.wants/initplek.service"));

    // The checker wants the programs the units start to exist: stand-ins here.
    const auto units = plektra::test::freshDir ("units");
    for (const char* u : { "plekdrvd.socket", "plekdrvd.service", "initplek.service" })
    {
        auto text = readText (package (u));
        // Puts /bin/true in place of the program and keeps the program's name as its argument, so
        // the rest of the unit is checked as it is shipped.
        text = std::regex_replace (text, std::regex (R"(ExecStart=\S+/(\w+))"), "ExecStart=/bin/true $1");
        writeText (units / u, text);
    }
    // The checker builds a user manager of its own, which wants a runtime folder.
    const auto runtime = plektra::test::freshDir ("runtime");
    // A runtime folder has to belong to its user alone, hence the owner-only permissions. The
    // variable set next stays set for the rest of the test process.
    fs::permissions (runtime, fs::perms::owner_all);
    ::setenv ("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    std::string out;
    // The three units are verified in one call, so the socket can find the service that shares its
    // name.
    const int status = plektra::test::runProgram ({ "systemd-analyze", "verify", "--user", "--man=no", (units / "plekdrvd.socket").string(),
                                                    (units / "plekdrvd.service").string(), (units / "initplek.service").string() },
                                                  &out);
    EXPECT_EQ (status, 0) << out;
}
} // namespace
} // namespace plektra::setup::test
