// AldorSetup's configuration: command line, section choice, INI keys and package records, the
// installed-version check and the resume state with its run-once entry.
#include "platform/KeyStore.h"
#include "tests/support/TestSupport.h"
#include "tools/AldorSetup/SetupConfig.h"
#include "tools/AldorSetup/SetupState.h"
#include "tools/AldorSetup/SetupWindow.h"

#include <gtest/gtest.h>

namespace
{
using namespace plektra::tools::aldorsetup;
using plektra::platform::KeyStore;

// The paths are made up and nothing here opens them. They are the bases the load works from: "0:"
// paths in an INI come out below setupFolder, and an item that names a nested INI gets ownPath as
// its installer. Family 1 selects the WINXP sections, family 0 the WIN9X ones.
SetupInfo infoFor (std::uint16_t language, int family = 1)
{
    SetupInfo info;
    info.language = language;
    info.family = family;
    info.ownPath = "/media/stick/setup/AldorSetup";
    info.setupFolder = "/media/stick/setup";
    return info;
}

// Each name gets a key "1", without which the section would count as absent. The ITEM_ sections it
// points to are not written, and the load still succeeds, so these cases test the choice of
// section alone.
std::string sections (const std::vector<std::string>& names)
{
    std::string text = "[MarlowSetup]\nProduct=Plektra\n";
    for (const auto& n : names)
        text += "[" + n + "]\n1=ITEM_" + n + "\n";
    return text;
}

TEST (SetupConfig, TargetSectionByLanguageAndFamily)
{
    struct Case
    {
        std::uint16_t language;
        int family;
        std::vector<std::string> present;
        const char* expected; // "" when none is found
    };
    // The order these rows pin down is: family section with the language's suffix, plain family
    // section, WIN with the suffix, plain WIN. German with family 1 therefore takes WINXP before
    // WIN-G. Sections of another language or family are passed over: German with family 0 finds
    // nothing in WINXP-G and WINXP.
    const Case cases[] {
        { german, 1, { "WINXP", "WIN-G", "WIN" }, "WINXP" },
        { german, 1, { "WIN-G", "WIN" }, "WIN-G" },
        { german, 1, { "WINXP-G", "WINXP", "WIN" }, "WINXP-G" },
        { english, 1, { "WINXP-J", "WIN-G", "WIN" }, "WIN" },
        { english, 1, { "WINXP", "WIN" }, "WINXP" },
        { japanese, 1, { "WINXP-J", "WINXP" }, "WINXP-J" },
        { japanese, 0, { "WINXP-J", "WIN9X", "WIN-J" }, "WIN9X" },
        { japanese, 0, { "WINXP-J", "WIN-J" }, "WIN-J" },
        { french, 1, { "WIN9X-F", "WIN-F" }, "WIN-F" },
        { spanish, 1, { "WINXP-S", "WIN-S" }, "WINXP-S" },
        { 0x13 /* Dutch: English */, 1, { "WINXP-G", "WIN" }, "WIN" },
        { german, 0, { "WINXP-G", "WINXP" }, "" },
    };
    for (const auto& c : cases)
    {
        auto info = infoFor (c.language, c.family);
        const auto problem = loadSetupInfo (IniFile::parse (sections (c.present)), info);
        if (*c.expected == '\0')
            EXPECT_EQ (problem, LoadProblem::noTarget) << c.language << "/" << c.family;
        else
        {
            EXPECT_EQ (problem, LoadProblem::none) << c.language << "/" << c.family << " " << c.expected;
            EXPECT_EQ (info.targetSection, c.expected) << c.language << "/" << c.family;
        }
    }
    // A section whose key "1" is empty counts as absent.
    auto info = infoFor (english);
    // WINXP would win for family 1, and its key "2" is filled, but the empty key "1" decides, so
    // the search goes on to WIN.
    EXPECT_EQ (loadSetupInfo (IniFile::parse ("[MarlowSetup]\nProduct=P\n[WINXP]\n1=\n2=B\n[WIN]\n1=A\n"), info), LoadProblem::none);
    EXPECT_EQ (info.targetSection, "WIN");
}

TEST (SetupConfig, CommandLineSwitches)
{
    struct Case
    {
        std::vector<std::string> args;
        bool saved;
        std::uint16_t language;
        int family;
        const char* ini;
        bool resume;
    };
    // After a language letter the rest of the switch is ignored: "/j9" leaves the family at 1,
    // while "/e9" sets it to 0. The INI path may be joined to "/i" or follow as the next argument,
    // and it is kept as given, with its "0:" unresolved. "/Reboot" followed by another switch does
    // not resume: with "/g" the family stays 1 although 0 was saved.
    const Case cases[] {
        { {}, false, english, 1, "", false },
        { { "/j" }, false, japanese, 1, "", false },
        { { "/G" }, false, german, 1, "", false },
        { { "/f", "/9" }, false, french, 0, "", false },
        { { "/s" }, false, spanish, 1, "", false },
        { { "/e9" }, false, english, 0, "", false },
        { { "/JX" }, false, japanese, 1, "", false },
        { { "/j9", "/x" }, false, japanese, 1, "", false },
        { { "/i0:sub/nested.ini", "/j", "/9" }, false, japanese, 0, "0:sub/nested.ini", false },
        { { "/i", "/media/stick/Setup.INI" }, false, english, 1, "/media/stick/Setup.INI", false },
        { { "/Reboot" }, true, german, 0, "", true },
        { { "/reboot" }, false, english, 1, "", false },
        { { "/Reboot", "/g" }, true, german, 1, "", false },
        { { "/unknown", "text" }, false, english, 1, "", false },
    };
    for (const auto& c : cases)
    {
        // A fresh info for each case, as parseCommandLine changes it in place and leaves alone
        // what no switch names.
        auto info = infoFor (english, 1);
        // The saved status differs from the starting values in both fields (German and 0 against
        // English and 1), so a value taken over from it can be told from one left untouched.
        const std::optional<CurStatus> saved = c.saved ? std::optional<CurStatus> (CurStatus { german, 0 }) : std::nullopt;
        parseCommandLine (c.args, info, saved);
        const auto label = ::testing::PrintToString (c.args);
        EXPECT_EQ (info.language, c.language) << label;
        EXPECT_EQ (info.family, c.family) << label;
        EXPECT_EQ (info.iniPath, c.ini) << label;
        EXPECT_EQ (info.resume, c.resume) << label;
    }
}

TEST (SetupConfig, TextsByLanguageSectionAndPackageRecords)
{
    // The flags are spelled differently on purpose. "TRUE" and "yes" switch a flag on, "1" and
    // "On" do not, which is why balloon and adminRequired are expected to be false below.
    const std::string ini = R"([MarlowSetup]
Product=Plektra
Type=single
Browse=TRUE
Balloon=1
ReqAdminPriv=On
[COMMON]
Caption=Common caption
PostRun=yes
PostRunDef=$
PostRunDesc=Read me
PostRunApp=0:README.txt
[COMMON-G]
Caption=Deutscher Titel
ProductL=
[WINXP]
1=PLEKTRA
2=DRIVER
4=NEVER
[PLEKTRA]
PackageName=Plektra
PackageSize=52 MB
Installer=0:plektra.deb
Version=1.2.3.4.5
RegKey=Plektra
Wait=DEF_WAIT
[DRIVER]
IniFile=0:driver/Driver.ini
Install=Yes
)";
    auto info = infoFor (german);
    ASSERT_EQ (loadSetupInfo (IniFile::parse (ini), info), LoadProblem::none);
    EXPECT_EQ (info.type, SetupType::single);
    EXPECT_TRUE (info.browse);
    EXPECT_FALSE (info.balloon);
    EXPECT_FALSE (info.adminRequired);
    // The language's own COMMON-G section goes before COMMON, key by key: Caption comes from
    // COMMON-G, while the PostRun keys it lacks still come from COMMON.
    EXPECT_EQ (info.caption, "Deutscher Titel");
    EXPECT_EQ (info.productLabel, "Plektra Application Installer"); // empty ProductL falls back
    EXPECT_TRUE (info.postRun);
    // PostRunDef has a third value beside off and on: "$" is read as 2.
    EXPECT_EQ (info.postRunDefault, 2);
    EXPECT_EQ (info.postRunTarget, "/media/stick/setup/README.txt");
    ASSERT_EQ (info.count(), 2); // key 3 is missing: 4 is never read
    const auto& p = info.items[0];
    EXPECT_EQ (p.installer, "/media/stick/setup/plektra.deb");
    // Each of the first four parts fills one byte, the first part the highest; the fifth part of
    // 1.2.3.4.5 is dropped.
    EXPECT_EQ (p.version, 0x01020304u);
    EXPECT_EQ (p.regKey, "Plektra");
    EXPECT_FALSE (p.wait); // Single mode never waits
    EXPECT_EQ (p.state.kind, InstallState::off);
    const auto& d = info.items[1];
    // An item without a PackageName is hidden. This one names an INI instead of an installer, so
    // the setup program itself becomes its installer.
    EXPECT_TRUE (d.hidden);
    EXPECT_EQ (d.nestedIni, "0:driver/Driver.ini");
    EXPECT_EQ (d.installer, info.ownPath.string());
    EXPECT_TRUE (resolveState (info, d.state));

    // Standard: Wait and Install references.
    const std::string standard = R"([MarlowSetup]
Product=P
[WINXP]
1=A
2=B
3=HIDDEN
4=C
5=VERY_LONG_SECTION_NAME_OF_MORE_THAN_31
[A]
PackageName=A
Installer=/bin/true
Wait=DEF_WAIT
Install=True
[B]
PackageName=B
Option=0:docs/readme.html
[HIDDEN]
Installer=/bin/true
Install=$B$
[C]
PackageName=C
Installer=/bin/true
Wait=no
Install=$Tools$
[VERY_LONG_SECTION_NAME_OF_MORE_THAN_31]
PackageName=Long
)";
    auto s = infoFor (english);
    ASSERT_EQ (loadSetupInfo (IniFile::parse (standard), s), LoadProblem::none);
    ASSERT_EQ (s.count(), 5);
    EXPECT_TRUE (s.items[0].wait);
    EXPECT_FALSE (s.items[1].wait); // only opens its option
    EXPECT_EQ (s.items[1].option, "/media/stick/setup/docs/readme.html");
    EXPECT_FALSE (s.items[3].wait);
    // Section names are cut to 31 characters, so "THAN_31" is missing at the end.
    EXPECT_EQ (s.items[4].section, "VERY_LONG_SECTION_NAME_OF_MORE_");
    EXPECT_TRUE (resolveState (s, s.items[0].state));
    EXPECT_FALSE (resolveState (s, s.items[3].state)); // no item has the section Tools
    // The reference $B$ is kept as the index of B, not as an answer. resolveState looks at B's
    // state at the time of the call: off here, as B has no Install key, and on once B is picked
    // below.
    EXPECT_EQ (s.items[2].state, (InstallState { InstallState::follows, 1 }));
    EXPECT_FALSE (resolveState (s, s.items[2].state));
    s.items[1].state = { InstallState::on, -1 }; // the user picks B: the hidden item follows
    EXPECT_TRUE (resolveState (s, s.items[2].state));

    // No package, no product, more packages than the setup holds.
    auto none = infoFor (english);
    EXPECT_EQ (loadSetupInfo (IniFile::parse ("[MarlowSetup]\nProduct=P\n[WIN]\n1=\n"), none), LoadProblem::noTarget);
    EXPECT_EQ (loadSetupInfo (IniFile(), none), LoadProblem::noProduct);
    std::string many = "[MarlowSetup]\nProduct=P\n[WINXP]\n";
    // One package more than the 32 that are kept. The load still succeeds, and itemsCut is the
    // sign that the list was shortened.
    for (int n = 1; n <= 33; ++n)
        many += std::to_string (n) + "=S" + std::to_string (n) + "\n";
    auto m = infoFor (english);
    ASSERT_EQ (loadSetupInfo (IniFile::parse (many), m), LoadProblem::none);
    EXPECT_EQ (m.count(), 32);
    EXPECT_TRUE (m.itemsCut);
}

TEST (SetupConfig, VersionsPathsAndArguments)
{
    const std::vector<std::pair<const char*, std::uint32_t>> versions { { "1.2.3.4", 0x01020304u }, { "1.5", 0x01050000u }, { "", 0u },
                                                                        { "0.0.0.0", 0u }, { "1.2.3.4.5", 0x01020304u }, { "3.1.1.0", 0x03010100u },
                                                                        { "300.0", 0x2C000000u } };
    for (const auto& [text, packed] : versions)
        EXPECT_EQ (parseVersion (text), packed) << text;

    // "0:" stands for the given folder, and backslashes after it become slashes. A path without
    // the prefix comes back unchanged, even the relative "setup.ini".
    EXPECT_EQ (resolvePath ("0:Drivers/setup", "/media/stick/disc"), "/media/stick/disc/Drivers/setup");
    EXPECT_EQ (resolvePath ("0:Drivers\\setup", "/media/stick/disc"), "/media/stick/disc/Drivers/setup");
    EXPECT_EQ (resolvePath ("/usr/bin/true", "/media/stick"), "/usr/bin/true");
    EXPECT_EQ (resolvePath ("setup.ini", "/media/stick"), "setup.ini");
    // With a slash right after "0:" the path starts at the root of the mount that holds the
    // folder. That root depends on the machine, so the expected path is computed.
    const auto top = mountRootOf (plektra::test::home());
    EXPECT_EQ (resolvePath ("0:/x/y", plektra::test::home()), (top / "x/y").string());

    EXPECT_EQ (splitArguments (R"(--quiet "a b" c)"), (std::vector<std::string> { "--quiet", "a b", "c" }));
    EXPECT_EQ (splitArguments (""), std::vector<std::string>());
    // The text is split at blanks outside quotes and goes through no shell, so "$(", ";" and
    // backquotes arrive as ordinary characters.
    EXPECT_EQ (splitArguments ("$(rm -rf /); `x`"), (std::vector<std::string> { "$(rm", "-rf", "/);", "`x`" }));

    PackageItem deb;
    deb.installer = "/media/stick/setup/plektra_1.0_amd64.deb";
    // The first flag of the rights means the process is already root, and apt-get is then started
    // directly. Otherwise the second flag chooses pkexec when set and sudo when not.
    const auto asUser = installerCommand (deb, { false, true });
    EXPECT_EQ (asUser.program, "pkexec");
    EXPECT_EQ (asUser.arguments, (std::vector<std::string> { "apt-get", "install", "-y", deb.installer }));
    EXPECT_EQ (installerCommand (deb, { false, false }).program, "sudo");
    PackageItem optionLike;
    optionLike.installer = "-oDebug::pkgProblemResolver=1/x.deb";
    // apt-get would read a path that begins with "-" as an option; the leading "./" keeps the same
    // file but makes it a path.
    EXPECT_EQ (installerCommand (optionLike, { true, false }).arguments.back(), "./-oDebug::pkgProblemResolver=1/x.deb");
    const auto asRoot = installerCommand (deb, { true, false });
    EXPECT_EQ (asRoot.program, "apt-get");
    EXPECT_EQ (asRoot.arguments, (std::vector<std::string> { "install", "-y", deb.installer }));
    PackageItem tool;
    tool.installer = "/media/stick/setup/driver/PKInstallDriver";
    tool.option = "--quiet";
    // An installer that is not a .deb is started as it is, without pkexec or sudo even for rights
    // that are not root. Its option is split into arguments, and it runs in its own folder.
    const auto named = installerCommand (tool, {});
    EXPECT_EQ (named.program, tool.installer);
    EXPECT_EQ (named.arguments, std::vector<std::string> { "--quiet" });
    EXPECT_EQ (named.workingFolder.getFullPathName(), "/media/stick/setup/driver");
}

TEST (SetupConfig, InstalledVersionFromTheKeyStore)
{
    KeyStore user (juce::File ((plektra::test::freshDir ("user") / "UserRegistry.xml").string()));
    KeyStore machine (juce::File ((plektra::test::freshDir ("machine") / "MachineRegistry.xml").string()));
    PackageItem item;
    item.version = parseVersion ("1.5.0.0");
    item.regKey = "Plektra";
    const juce::String key = "Software\\MARLOW\\Plektra";
    struct Case
    {
        std::optional<std::uint32_t> userValue, machineValue;
        bool allowed;
    };
    const Case cases[] {
        { std::nullopt, std::nullopt, true },
        { 0x01040000u, std::nullopt, true },
        { 0x01050000u, std::nullopt, false },
        { 0x02000000u, std::nullopt, false },
        { std::nullopt, 0x01050000u, false }, // a system package records itself for every user
        { std::nullopt, 0x01000000u, true },
        { 0x01000000u, 0x01050000u, true },   // the user's own record comes first
    };
    for (const auto& c : cases)
    {
        // Both stores are shared by all cases, so a record left from the case before would decide
        // the next one.
        user.deleteKey (key);
        machine.deleteKey (key);
        if (c.userValue)
            user.setDword (key, "Version", *c.userValue);
        if (c.machineValue)
            machine.setDword (key, "Version", *c.machineValue);
        EXPECT_EQ (checkVersion (item, user, &machine), c.allowed) << c.userValue.value_or (0) << " " << c.machineValue.value_or (0);
    }
    // A value of another type, or no version to check, allows the install.
    user.deleteKey (key);
    machine.deleteKey (key);
    // Read as a version, this text would equal the item's and refuse the install; as a string it
    // counts as no record.
    user.setString (key, "Version", "1.5");
    EXPECT_TRUE (checkVersion (item, user, &machine));
    // The highest possible value would refuse any version that is compared, so the two passes
    // below show that the check is skipped.
    user.setDword (key, "Version", 0xFFFFFFFFu);
    auto unchecked = item;
    unchecked.version = 0;
    EXPECT_TRUE (checkVersion (unchecked, user, &machine));
    unchecked = item;
    unchecked.regKey.clear();
    EXPECT_TRUE (checkVersion (unchecked, user, &machine));
}

TEST (SetupState, ResumeStateAndRunOnceEntry)
{
    const auto dir = plektra::test::freshDir ("state");
    KeyStore user (juce::File ((dir / "UserRegistry.xml").string()));
    ResumeState state (user, juce::File ((dir / "autostart").string()));
    auto info = infoFor (japanese, 1);
    // The blank, quotes, dollar and percent signs each have a meaning in an Exec line, so the
    // entry must escape them to name this path.
    info.ownPath = dir / "USB STICK" / "Aldor \"Setup\" $HOME 100%";
    auto ini = IniFile::parse ("[MarlowSetup]\nProduct=P\n[WINXP]\n1=A\n2=B\n[A]\nPackageName=A\nInstall=Yes\n[B]\nInstall=$A$\n");
    ASSERT_EQ (loadSetupInfo (ini, info), LoadProblem::none);
    EXPECT_FALSE (state.loadCurStatus().has_value());
    EXPECT_EQ (state.readRegItem ("CurItem"), -1);

    ASSERT_TRUE (state.saveReg (info));
    // The index given is zero-based, but CurItem and the ItemNN values count from 1. It must
    // follow saveReg, which creates the key that CurItem is written to.
    state.saveCurItem (info, 0);
    EXPECT_EQ (state.readRegItem ("Item"), 2);
    EXPECT_EQ (state.readRegItem ("Item01"), 1);
    EXPECT_EQ (state.readRegItem ("Item02"), 1); // the hidden follower is saved resolved
    EXPECT_EQ (state.readRegItem ("CurItem"), 1);
    // The family is in the high 16 bits (1) and the language in the low 16 (0x0011 for Japanese).
    EXPECT_EQ (*user.getDword (ResumeState::key, "CurStatus"), 0x00010011u);
    const auto status = state.loadCurStatus();
    ASSERT_TRUE (status.has_value());
    EXPECT_EQ (status->language, japanese);
    EXPECT_EQ (status->family, 1);

    // The run-once entry passes the desktop's validator and names the program with "/Reboot".
    const auto entry = state.runOnceEntry();
    ASSERT_TRUE (entry.existsAsFile());
    std::string out;
    EXPECT_EQ (plektra::test::runProgram ({ "desktop-file-validate", entry.getFullPathName().toStdString() }, &out), 0) << out;
    // Two rules of escaping stack up here. Quoting puts one backslash before a quote or dollar
    // sign, and the file's string values double each backslash, so the file holds \\" and \\$. A
    // percent sign would start a field code and is written twice.
    EXPECT_TRUE (entry.loadFileAsString().contains ("Exec=\"" + juce::String (dir.string()) + "/USB STICK/Aldor \\\\\"Setup\\\\\" \\\\$HOME 100%%\" /Reboot"))
        << entry.loadFileAsString();

    // A resumed load takes the saved states; one that no longer fits the INI is refused.
    auto resumed = infoFor (japanese);
    resumed.resume = true;
    ASSERT_EQ (loadSetupInfo (ini, resumed, state.resumeValues()), LoadProblem::none);
    // The INI says that B follows A, but the saved, already resolved value replaces the reference.
    EXPECT_EQ (resumed.items[1].state.kind, InstallState::on);
    // Three packages against a saved count of 2: the numbered states could belong to other items,
    // so the load is refused.
    auto grown = IniFile::parse ("[MarlowSetup]\nProduct=P\n[WINXP]\n1=A\n2=B\n3=C\n[A]\nPackageName=A\n");
    auto refused = infoFor (japanese);
    refused.resume = true;
    EXPECT_EQ (loadSetupInfo (grown, refused, state.resumeValues()), LoadProblem::rebootInformation);
    // The count still fits here, but one state is missing. The load fails rather than falling back
    // to the INI's Install key.
    user.deleteValue (ResumeState::key, "Item02");
    auto gap = infoFor (japanese);
    gap.resume = true;
    EXPECT_EQ (loadSetupInfo (ini, gap, state.resumeValues()), LoadProblem::rebootInformation);

    // Drops the run-once entry together with the key, so nothing starts the setup at the next
    // log-in.
    state.deleteReg();
    EXPECT_FALSE (user.keyExists (ResumeState::key));
    EXPECT_FALSE (entry.exists());
    // Without the key, CurItem is not written, but the run-once entry is.
    state.saveCurItem (info, 1);
    EXPECT_EQ (state.readRegItem ("CurItem"), -1);
    EXPECT_TRUE (entry.existsAsFile());
    state.removeRunOnce();
    EXPECT_FALSE (entry.exists());
}
} // namespace
