/*
 * Checks small start-up helpers: version comparison, text splitting, window bounds and layout,
 * search addresses, processor choices, the visual-effects setting, the driver check and damage
 * notices. Most tests walk a table of inputs and expected results, with a trace naming the row
 * that fails. Code that would reach the system gets its access from the test: functions for
 * opening an address or reading and applying a processor mask, or a device channel that lists
 * chosen links. The desktop setting is read in child processes, and the test of the system's
 * driver check clears its key and device channel when it is done.
 */
#include "common/app/CPKCpuSelector.h"
#include "common/app/CPKDriverCheck.h"
#include "device/common/DeviceIo.h"
#include "device/common/DeviceProtocol.h"
#include "platform/KeyStore.h"
#include "common/app/CPKSoftwareUpdate.h"
#include "common/app/CPKTextHelpers.h"
#include "common/app/SearchTabs.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

TEST (isVersionAtLeast, ComparesPartsAsNumbers)
{
    struct Case
    {
        const char* version;
        const char* required;
        bool expected;
    };
    // Parts compare as numbers, so 1.10 is above 1.9. Missing parts count as zero: 1.52 satisfies
    // 1.52.0 but not 1.52.1. Blank parts are skipped and spaces trimmed, so 1..2 equals 1.2. The
    // version 0.0 satisfies even 1.0, while 0.9 does not, so all zeros is a special case and not
    // simply a low version. A part that is no number doesn't reach 1, as 1.x against 1.1 shows.
    const Case cases[] = {
        { "1.52.4", "1.52.4", true }, { "1.52", "1.52.0", true }, { "1.52", "1.52.1", false }, { "2", "1.99", true },
        { "1.10", "1.9", true },      { "", "9.9", true },        { "0.0", "1.0", true },      { "1..2", "1.2", true },
        { " 1 . 3 ", "1.2", true },   { "0.9", "1.0", false },    { "1.9", "1.10", false },    { "1.x", "1.1", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isVersionAtLeast (c.version, c.required), c.expected) << c.version << " vs " << c.required;
}

TEST (splitAtSeparator, KeepsTrimmedNonEmptyPieces)
{
    EXPECT_TRUE (splitAtSeparator ("", ".").isEmpty());
    EXPECT_EQ (splitAtSeparator ("  abc ", "."), juce::StringArray ({ "abc" }));
    EXPECT_TRUE (splitAtSeparator ("   ", ".").isEmpty());
    // A piece that is blank after trimming is dropped and leaves no empty entry, so positions in
    // the result need not match positions in the text.
    EXPECT_EQ (splitAtSeparator ("1. .2..3", "."), juce::StringArray ({ "1", "2", "3" }));
}

TEST (launchSoftwareUpdate, MissingProgramStartsNothing)
{
    EXPECT_FALSE (launchSoftwareUpdate (true, juce::File (plektra::test::freshDir ("noupdater").string())));
}

TEST (parseStoredWindowBounds, StoredBoundsTable)
{
    struct Case
    {
        const char* text;
        bool valid;
        // Compared only for valid rows; the zeros in the invalid rows are fillers.
        int width, height;
    };
    // Accepted text is four whole numbers, optionally preceded by "fs" in either case, with any
    // mix of spaces, tabs and line breaks between them. The third and fourth numbers are width and
    // height. Too few or too many fields, a zero width or a field such as x40 reject the whole
    // text; nothing is taken from the part that could be read.
    const Case cases[] = {
        { "155 44 970 600", true, 970, 600 }, { "fs 0 0 1280 1024", true, 1280, 1024 },
        { "FS 0 0 1280 1024", true, 1280, 1024 }, { "fs 0 0 1280", false, 0, 0 },
        { "10 10 0 500", false, 0, 0 },       { " 1\t2\n30\r 40 ", true, 30, 40 },
        { "1 2 3", false, 0, 0 },             { "", false, 0, 0 },
        { "1 2 3 4 5", false, 0, 0 },         { "1 2 x40 50", false, 0, 0 },
        { "124 135 1032 754 frame 0 0 0 0", false, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto b = parseStoredWindowBounds (c.text);
        // Stops the test when validity differs, since comparing sizes would mean nothing then.
        ASSERT_EQ (b.has_value(), c.valid);
        if (b)
        {
            EXPECT_EQ (b->width, c.width);
            EXPECT_EQ (b->height, c.height);
        }
    }
}

TEST (parseStoredWindowBounds, LayoutDecisions)
{
    // With no live window, the height in the stored bounds decides. The compact pane applies at
    // 600 but no longer at 610, while the short window still applies at 610 and ends by 660, so
    // the two limits differ and 610 gives one without the other.
    EXPECT_TRUE (decideCompactSidePaneLayout (std::nullopt, "155 44 970 600", 1024));
    EXPECT_TRUE (decideShortMainWindow (std::nullopt, "155 44 970 600"));
    EXPECT_FALSE (decideCompactSidePaneLayout (std::nullopt, "155 44 970 610", 1024));
    EXPECT_TRUE (decideShortMainWindow (std::nullopt, "155 44 970 610"));
    EXPECT_FALSE (decideShortMainWindow (std::nullopt, "155 44 970 660"));
    // Bounds with a zero width are invalid, so the last argument decides in their place: 649 still
    // gives the compact layout, 650 does not.
    EXPECT_TRUE (decideCompactSidePaneLayout (std::nullopt, "10 10 0 500", 649));
    EXPECT_FALSE (decideCompactSidePaneLayout (std::nullopt, "10 10 0 500", 650));
    // This decision takes no such extra height, so invalid bounds without a live window give
    // false.
    EXPECT_FALSE (decideShortMainWindow (std::nullopt, "10 10 0 500"));
    EXPECT_TRUE (decideCompactSidePaneLayout (600, "155 44 970 900", 1024)); // the live window wins
    // Each pair of # signs becomes one line break, so four in a row give an empty line between b
    // and c.
    EXPECT_EQ (replaceLineBreakMarkers ("a##b####c"), "a\nb\n\nc");
    EXPECT_EQ (replaceLineBreakMarkers ("plain"), "plain");
}

TEST (SearchTabs, EscapingAndTemplates)
{
    struct Case
    {
        const char* name;
        juce::String urlTemplate;
        juce::String text;
        juce::String expected;
    };
    // The expected addresses are built from the default's own base, so the rows stay valid if that
    // base changes. The query part is still spelled out in them.
    const auto def = SearchTabs::getDefaultUrl().upToFirstOccurrenceOf ("?", false, false);
    // A template is used only if it has a lower-case @query in its query part. A placeholder in
    // the path or written @QUERY makes the search fall back to the default address. Inserted text
    // is escaped so that it can't split the query: a&b=c becomes a%26b%3dc, a space becomes +, and
    // a non-ASCII letter becomes one lower-case %xx group per UTF-8 byte.
    const Case cases[] = {
        { "default", SearchTabs::getDefaultUrl(), "abc def", def + "?title=abc+def&format=TAB" },
        { "empty template", "", "abc", def + "?title=abc&format=TAB" },
        { "placeholder in the path", "http://x.example/@query?a=b", "abc", def + "?title=abc&format=TAB" },
        { "upper-case placeholder", "http://x.example/s?q=@QUERY", "abc", def + "?title=abc&format=TAB" },
        { "own template", "https://x.example/s?q=@query&n=1", "a&b=c", "https://x.example/s?q=a%26b%3dc&n=1" },
        { "non-ASCII survives", "https://x.example/s?q=@query", juce::String::fromUTF8 ("Caf\xc3\xa9 \xe6\x97\xa5"),
          "https://x.example/s?q=Caf%c3%a9+%e6%97%a5" },
        { "kept characters", "https://x.example/s?q=@query", "_-$.*!'(),", "https://x.example/s?q=_-$.*!'()," },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String opened;
        // The function passed in stands in for opening a browser: it stores the address for the
        // comparison and reports success.
        SearchTabs tabs (c.urlTemplate, [&] (const juce::String& url) { opened = url; return true; });
        EXPECT_TRUE (tabs.searchFor (c.text));
        EXPECT_EQ (opened, c.expected);
    }
    // Escaping round-trips through UTF-8.
    const auto name = juce::String::fromUTF8 ("\xc3\x9c" "ber & \xe2\x82\xac");
    // The name mixes two- and three-byte characters with a space and an ampersand. Its literal is
    // split after 9c because the letters b and e that follow are hexadecimal digits and would be
    // read as part of the escape.
    EXPECT_EQ (SearchTabs::unescapeParameter (SearchTabs::escapeParameter (name)), name);
}

TEST (CPKCpuSelector, ChoicesByTheProcessMask)
{
    struct Case
    {
        CPKCpuSelector::Mask mask;
        int processors, choices;
        CPKCpuSelector::Mask choice0, choice3;
    };
    // Choice 0 is the whole starting mask, and choice n is processor n alone, so choice 3 is bit
    // value 4. Mask 15 therefore offers five choices: all, 1, 2, 4 and 8. Mask 3 offers three, so
    // choice 3 lies past the end and gives the whole mask again. Mask 255 counts as one processor
    // and offers nothing but the whole mask.
    const Case cases[] = { { 15, 4, 5, 15, 4 }, { 7, 3, 4, 7, 4 }, { 3, 2, 3, 3, 3 }, { 255, 1, 1, 255, 255 }, { 1, 1, 1, 1, 1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mask);
        std::optional<CPKCpuSelector::Mask> applied;
        // The first function supplies the starting mask and the second receives the one to apply,
        // so the real process keeps its affinity.
        CPKCpuSelector selector ([&] { return std::optional<CPKCpuSelector::Mask> (c.mask); },
                                 [&] (CPKCpuSelector::Mask m) { applied = m; return true; });
        EXPECT_EQ (selector.getNumProcessors(), c.processors);
        EXPECT_EQ (selector.getNumChoices(), c.choices);
        EXPECT_EQ (selector.getAffinityMaskForChoice (0), c.choice0);
        EXPECT_EQ (selector.getAffinityMaskForChoice (3), c.choice3);
        EXPECT_EQ (selector.getProcessAffinityMask(), c.mask);
        // A mask is accepted if it lies within the starting one and isn't zero. The last attempt
        // shifts the mask by eight bits, which for 15 gives 3840 and shares no bit with it.
        EXPECT_TRUE (selector.setAffinityMask (c.mask)); // the whole starting mask is always allowed
        EXPECT_FALSE (selector.setAffinityMask (0));
        EXPECT_FALSE (selector.setAffinityMask (c.mask << 8)); // processors the process was not given
    }
    // Without a reading the selector assumes one processor with mask 1, so its callers still get a
    // usable mask.
    CPKCpuSelector unknown ([] { return std::optional<CPKCpuSelector::Mask>(); }, [] (CPKCpuSelector::Mask) { return true; });
    EXPECT_EQ (unknown.getNumProcessors(), 1);
    EXPECT_EQ (unknown.getProcessAffinityMask(), 1u);
}

TEST (CPKCpuSelector, AllProcessorsIsTheStartingMaskOnEveryMachine)
{
    // What a hardware tab stores for "all processors" is applied at the next start: it must never
    // narrow the process down.
    using Mask = CPKCpuSelector::Mask;
    // Builds a mask of the lowest n bits, for example 63 for n = 6. Shifting a 64-bit value by 64
    // is undefined in C++, so 64 processors need their own branch.
    const auto firstCpus = [] (int n) { return n >= 64 ? ~Mask (0) : (Mask (1) << n) - 1; };
    struct Case
    {
        const char* name;
        Mask mask;
        int processors;
    };
    // Rows with one processor are those where no single processors are offered: more than four, or
    // a set with gaps or not starting at the first. Their choice 0 must still be the full mask;
    // 0b1100 has to stay 0b1100 and not shrink to one bit.
    const Case cases[] = { { "2 CPUs", firstCpus (2), 2 },     { "6 CPUs", firstCpus (6), 1 },
                           { "8 CPUs", firstCpus (8), 1 },     { "12 CPUs", firstCpus (12), 1 },
                           { "64 CPUs", firstCpus (64), 1 },   { "CPUs 2 and 3 only", 0b1100, 1 },
                           { "every other of 8", 0b10101010, 1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<Mask> applied;
        CPKCpuSelector selector ([&] { return std::optional<Mask> (c.mask); },
                                 [&] (Mask m) { applied.push_back (m); return true; });
        EXPECT_EQ (selector.getNumProcessors(), c.processors);
        EXPECT_EQ (selector.getAffinityMaskForChoice (0), c.mask);
        // Past the offered choices, "all" again.
        EXPECT_EQ (selector.getAffinityMaskForChoice (selector.getNumChoices()), c.mask);
        // An index below zero is treated like one past the end and gives the whole mask, so a
        // stored choice that doesn't fit this machine narrows nothing.
        EXPECT_EQ (selector.getAffinityMaskForChoice (-1), c.mask);
        EXPECT_TRUE (selector.setAffinityMask (selector.getAffinityMaskForChoice (0)));
        // Checked before the element is read, and it also shows that the mask was applied exactly
        // once.
        ASSERT_EQ (applied.size(), 1u);
        EXPECT_EQ (applied[0], c.mask);
    }
    // A reading of no processors at all is no reading.
    CPKCpuSelector empty ([] { return std::optional<Mask> (0); }, [] (Mask) { return true; });
    EXPECT_EQ (empty.getAffinityMaskForChoice (0), 1u);
}

// The desktop's animations stand for the visual effects: best performance (2) unless they are on.
TEST (getVisualEffectsSetting, AnimationsOnAreTheOnlyChoiceToAdjust)
{
    struct Case
    {
        bool schema;
        // Empty when the user has set nothing, which is different from having switched the
        // animations off.
        std::optional<bool> user;
        bool byDefault, gnome;
        int expected;
    };
    // The checks come in order. Without the schema the result is 2, whatever else is set. An
    // explicit user value decides next: on gives 1, off gives 2. With nothing set the result is 0
    // if the default is on and the desktop is GNOME, and 2 otherwise.
    for (const auto& c : { Case { false, std::nullopt, true, true, 2 }, Case { false, true, true, true, 2 },
                           Case { true, true, false, false, 1 }, Case { true, false, true, true, 2 },
                           Case { true, std::nullopt, true, true, 0 }, Case { true, std::nullopt, true, false, 2 },
                           Case { true, std::nullopt, false, true, 2 } })
        EXPECT_EQ (visualEffectsFromAnimations (c.schema, c.user, c.byDefault, c.gnome), c.expected)
            << c.schema << " " << (c.user ? (*c.user ? "on" : "off") : "unset") << " " << c.byDefault << " " << c.gnome;
}

// Read from the settings themselves, in a process of its own each (the settings' backend is chosen
// once per process): a key file that switches the animations off or on, and a schema folder
// without the desktop's schema.
TEST (getVisualEffectsSetting, ReadsTheDesktopsAnimationsThroughGSettings)
{
    // In this style the child process starts the test program afresh and runs this test up to its
    // own exit check. It thus gets settings that no earlier code in the parent has already
    // initialised.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    const auto home = plektra::test::freshDir ("gsettings_home");
    // This is where GLib's keyfile backend looks below XDG_CONFIG_HOME. Opening an output stream
    // creates no folders, so the parent folders have to be made first.
    const auto keyfile = home / "glib-2.0" / "settings" / "keyfile";
    std::filesystem::create_directories (keyfile.parent_path());
    auto readWith = [&] (const char* animations, bool withSchemas) {
        {
            // The inner block closes the stream, which puts the text on disk before the settings
            // are read.
            std::ofstream out (keyfile);
            out << "[org/gnome/desktop/interface]\nenable-animations=" << animations << "\n";
        }
        // The variables must be in place before the first use of GSettings in the process, since
        // the choice of backend is not made again.
        setenv ("GSETTINGS_BACKEND", "keyfile", 1);
        setenv ("XDG_CONFIG_HOME", home.c_str(), 1);
        if (! withSchemas)
            setenv ("GSETTINGS_SCHEMA_DIR", home.c_str(), 1), setenv ("XDG_DATA_DIRS", home.c_str(), 1);
        // The result leaves the child as its exit code, which is what the checks below compare.
        // The lambda never returns, so it may only run inside a process meant to end.
        std::exit (getVisualEffectsSetting());
    };
    EXPECT_EXIT (readWith ("false", true), testing::ExitedWithCode (2), "");
    // Expecting 1 needs the desktop's schema installed on the machine that runs the test: with
    // withSchemas true the search paths stay as they are, and an absent schema would give 2.
    EXPECT_EXIT (readWith ("true", true), testing::ExitedWithCode (1), "");
    EXPECT_EXIT (readWith ("true", false), testing::ExitedWithCode (2), "");
}

TEST (CPKDriverCheck, DecisionTable)
{
    using D = CPKDriverCheck::OutputDevice;
    using O = CPKDriverCheck::Outcome;
    struct Case
    {
        const char* name;
        std::vector<D> devices;
        std::optional<std::uint32_t> version;
        O expected;
    };
    // The fields are name, manufacturer, product and whether the interface is virtual. Rows that
    // leave out the last one describe real devices.
    const D virtualOne { "Plektra (simbus-port0)", 1, 100, true };
    // Real devices count if their name contains "Plektra" in exactly that case; virtual ones are
    // ignored, even with an old version recorded. A counted device is foreign only if neither
    // manufacturer 1 nor product 100 matches, so 1/5 and 7/100 pass and 2/3 doesn't. One foreign
    // device among several decides the outcome, before the missing key does. After that the
    // version must be at least 0x03010100; 0x030100FF is exactly one below.
    const Case cases[] = {
        { "no interface at all", {}, std::nullopt, O::noInterfaceAttached },
        { "only other sound cards", { { "HDA Intel", 1, 100 } }, std::nullopt, O::noInterfaceAttached },
        { "virtual interface, nothing installed", { virtualOne }, std::nullopt, O::noInterfaceAttached },
        { "virtual interface, old version recorded", { virtualOne }, 0x03000000u, O::noInterfaceAttached },
        { "current driver", { { "Plektra Out", 1, 100 } }, 0x03010100u, O::passed },
        { "version one below", { { "Plektra Out", 1, 100 } }, 0x030100FFu, O::versionTooOld },
        { "value missing reads 0", { { "Plektra Out", 1, 100 } }, 0u, O::versionTooOld },
        { "key missing", { { "Plektra Out", 1, 100 } }, std::nullopt, O::registryKeyMissing },
        { "real interface beside the virtual one", { virtualOne, { "Plektra Out", 1, 100 } }, 0x030100FFu, O::versionTooOld },
        { "manufacturer 1 product 5", { { "Plektra Out", 1, 5 } }, 0x03020000u, O::passed },
        { "manufacturer 7 product 100", { { "Plektra Out", 7, 100 } }, 0x03020000u, O::passed },
        { "second device foreign", { { "Plektra A", 1, 100 }, { "Plektra B", 2, 3 } }, std::nullopt, O::foreignDriver },
        { "capital letters do not match", { { "PLEKTRA Out", 1, 100 } }, 0x03010100u, O::noInterfaceAttached },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CPKDriverCheck::Environment env;
        env.listOutputDevices = [&] { return c.devices; };
        env.readDriverVersion = [&] { return c.version; };
        const auto outcome = CPKDriverCheck::evaluate (env);
        EXPECT_EQ (outcome, c.expected);
        // Two outcomes let the program start: a check that passed and no real interface found.
        EXPECT_EQ (CPKDriverCheck::allowsStart (outcome), c.expected == O::passed || c.expected == O::noInterfaceAttached);
    }
}

namespace
{
// A channel to the driver that lists the given interface links and opens none of them.
struct ListingDeviceIo : plektra::device::NoDeviceIo
{
    explicit ListingDeviceIo (std::vector<std::string> l) : links (std::move (l)) {}
    std::vector<std::string> interfaces (const std::string& classGuid) override
    {
        // Answers for the one interface class the check should ask about. A query for another
        // class gets an empty list, so the size comparison in the test below would fail.
        return classGuid == plektra::device::interfaceClassGuid ? links : std::vector<std::string>();
    }
    std::vector<std::string> links;
};
} // namespace

// The check the program runs asks the device stack: a real interface on the USB bus whose driver
// version is missing or too old ends the start; the virtual interface or none lets it go on.
TEST (CPKDriverCheck, SystemEnvironmentAsksTheDeviceStack)
{
    using plektra::platform::KeyStore;
    const std::string guid = plektra::device::interfaceClassGuid;
    const std::string real = "\\\\?\\plektra#usb-001-004#0#" + guid;
    const std::string simulated = "\\\\?\\plektra#simbus-port0#1#" + guid;
    // The store outlives this test and is shared through a static accessor, so the key is deleted
    // before the first row, before each row and at the end. A version left by one row would
    // otherwise decide the next.
    auto& store = KeyStore::forHive (KeyStore::Hive::localMachine);
    store.deleteKey (CPKDriverCheck::registryKey);

    struct Case
    {
        const char* name;
        std::vector<std::string> links;
        std::optional<std::uint32_t> version;
        bool starts;
    };
    const Case cases[] = {
        { "nothing attached", {}, std::nullopt, true },
        { "virtual interface only", { simulated }, std::nullopt, true },
        { "real interface, driver never installed", { real }, std::nullopt, false },
        { "real interface, old driver", { simulated, real }, 0x030100FFu, false },
        { "real interface, current driver", { real }, 0x03010100u, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        store.deleteKey (CPKDriverCheck::registryKey);
        // With no version the key stays absent, which is how a driver that was never installed
        // looks to the check.
        if (c.version)
        {
            ASSERT_TRUE (store.setDword (CPKDriverCheck::registryKey, CPKDriverCheck::registryValue, *c.version));
        }
        plektra::device::DeviceIo::setCurrent (std::make_shared<ListingDeviceIo> (c.links));
        const auto env = CPKDriverCheck::systemEnvironment();
        // Both kinds of link are listed, one device each; leaving out the virtual ones is the job
        // of evaluate(), not of the listing.
        EXPECT_EQ ((int) env.listOutputDevices().size(), (int) c.links.size());
        EXPECT_EQ (CPKDriverCheck::allowsStart (CPKDriverCheck::evaluate (env)), c.starts);
    }
    // The channel was set through a static call and would still list the last row's links for
    // tests that run later in this process.
    plektra::device::DeviceIo::setCurrent (nullptr);
    store.deleteKey (CPKDriverCheck::registryKey);

    const auto d = CPKDriverCheck::deviceForInterfaceLink (real);
    EXPECT_TRUE (d.name.contains ("Plektra"));
    EXPECT_FALSE (d.virtualInterface);
    EXPECT_TRUE (CPKDriverCheck::deviceForInterfaceLink (simulated).virtualInterface);
}

// The damage notices of the start name the file kept aside and why it was refused, whether the
// text has a place for the name or not.
TEST (damagedFileNotice, NamesTheKeptFileAndTheReason)
{
    const juce::File kept ("/home/u/.config/ALDOR/Plektra/Libraries.xml.damaged-20261219");
    // This text has no place for the name, so the notice must keep it as the beginning and add the
    // full path and the reason after it.
    const auto library = damagedFileNotice ("Plektra has created a new library.", kept, "the file is not valid UTF-8");
    EXPECT_TRUE (library.startsWith ("Plektra has created a new library.")) << library;
    EXPECT_TRUE (library.contains (kept.getFullPathName())) << library;
    EXPECT_TRUE (library.contains ("the file is not valid UTF-8")) << library;
    // Here *** marks the place, and it is replaced by the file name without its folder. The reason
    // follows in brackets on a line of its own.
    const auto prefs = damagedFileNotice ("kept the old file as ***.", kept, "elements nested deeper than 64 levels");
    EXPECT_EQ (prefs, "kept the old file as Libraries.xml.damaged-20261219.\n(elements nested deeper than 64 levels)");
    EXPECT_EQ (damagedFileNotice ("Plain.", {}, {}), "Plain.");
}
