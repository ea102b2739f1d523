/*
 * Runs the preferences store against real XML files in test directories and checks what it holds,
 * writes and reports. A typical test puts text or raw bytes on disk, or nothing at all, calls
 * load(), and then queries typed getters whose fallback differs from the expected value, so a
 * missing entry can't pass for a stored one. Where the written form matters, a first store saves
 * and goes out of scope before a second store or a plain read looks at the file. Two tests also
 * change process-wide state, the numeric locale and the log singleton, and put it back or release
 * it at their end.
 */
#include "common/app/CPKPreferences.h"
#include "common/app/CPKPreferencesUpgrades.h"
#include "marlow_juce/common/CMBXLog.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace
{
// Keeps each notification as "section/group/key" in arrival order. Because it appends without
// merging, a repeated notification for the same key shows up as two entries.
struct Recorder : CPKPreferencesListener
{
    juce::StringArray calls;
    void preferenceChanged (CPKPreferences*, const juce::String& s, const juce::String& g, const juce::String& k) override
    {
        calls.add (s + "/" + g + "/" + k);
    }
};

// Only builds the path and writes no Preferences.xml, so a test that calls load() straight away
// covers the start without a file. Tests that need contents write them first.
juce::File prefsFile (const char* stem) { return juce::File (plektra::test::freshDir (stem).string()).getChildFile ("Preferences.xml"); }
} // namespace

TEST (CPKPreferences, FirstStartHoldsEveryTemplateSectionWithFormatAndVersion)
{
    CPKPreferences prefs (prefsFile ("first"));
    prefs.load();
    const char* sections[] = { "Calibration", "Recording",  "Metronome",   "Player",  "View",       "Window",
                               "Sieve",       "SieveHelper", "Interlocking", "BasicOperation", "Autoload", "Start",
                               "LibraryTreeViewState", "GetInfo", "CatalogType", "Pedal", "TabSearch" };
    auto* doc = prefs.getDocument();
    ASSERT_NE (doc, nullptr);
    int i = 0;
    // The guard keeps the index inside the 17-name array and lets further children, such as
    // Version, follow the template sections unchecked. Order matters here: the n-th child must
    // carry the n-th name.
    for (auto* child : doc->getChildIterator())
        if (i < 17)
        {
            EXPECT_EQ (child->getTagName(), sections[i++]);
        }
    // A document with fewer children would end the loop early without a failed comparison; this
    // count catches it.
    EXPECT_EQ (i, 17);
    EXPECT_EQ (prefs.getIntValue ("Recording", "Settings", "Format", -1), 2);
    EXPECT_EQ (doc->getChildByName ("Version")->getStringAttribute ("Version"), "1.52.4");
    // The fallback -1 coming back means the attribute is absent, so the upgrade that writes 256
    // there has not run on a first start.
    EXPECT_EQ (prefs.getIntValue ("AudioDevice", "NativeAudioDevice", "BufferSize2", -1), -1);
    // Defaults the template leaves to the readers.
    EXPECT_DOUBLE_EQ (prefs.getRecordingThreshold(), 0.5299999713897705);
    EXPECT_EQ (prefs.getCountVolume(), 90);
    EXPECT_TRUE (prefs.getAutoRecStop());
    EXPECT_FALSE (prefs.getPitchChange());
    EXPECT_TRUE (prefs.getTabSearchUrl().contains ("@query"));
}

TEST (CPKPreferences, UpgradesFollowTheStampedVersion)
{
    struct Case
    {
        const char* versionElement; // nullptr: no Version element
        // True when BufferSize2 must read 256 after loading; otherwise it must stay absent, seen
        // as the fallback -1.
        bool bufferUpgraded;
        // True when the stored Format 0 must have become 2; otherwise the 0 from the file must
        // survive.
        bool formatSet;
    };
    // 1.10.2 and 1.11.0 sit on either side of the limit for the buffer upgrade. With the last part
    // dropped and the remaining digits joined they give 110 and 111.
    const Case cases[] = { { nullptr, false, true },      { "1.0.3", true, false }, { "1.10.2", true, false },
                           { "", true, false },            { "1.11.0", false, false }, { "1.52.4", false, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.versionElement != nullptr ? c.versionElement : "(none)");
        const auto file = prefsFile ("upgrade");
        // Format is stored as 0 so that three outcomes stay distinct: 0 for untouched, 2 for
        // upgraded and -1 for lost.
        juce::String xml = "<Preferences><Recording><Settings Format=\"0\"/></Recording>";
        if (c.versionElement != nullptr)
            xml << "<Version Version=\"" << c.versionElement << "\"/>";
        xml << "</Preferences>";
        ASSERT_TRUE (file.replaceWithText (xml));
        CPKPreferences prefs (file);
        prefs.load();
        EXPECT_EQ (prefs.getIntValue ("AudioDevice", "NativeAudioDevice", "BufferSize2", -1), c.bufferUpgraded ? 256 : -1);
        EXPECT_EQ (prefs.getIntValue ("Recording", "Settings", "Format", -1), c.formatSet ? 2 : 0);
    }
    // The remaining parts are joined as digits and not weighted: 1.0.3 becomes 10, and 1.52.4
    // becomes 152. Such numbers order correctly only among versions with equally long parts: 2.0.0
    // would give 20, below the 152 of 1.52.4.
    EXPECT_EQ (versionNumberWithoutLastPart ("1.0.3"), 10);
    EXPECT_EQ (versionNumberWithoutLastPart ("1.52.4"), 152);
    EXPECT_EQ (versionNumberWithoutLastPart (""), 0);
}

// Merging works by section: one that the file already has, in whatever case, is left alone, and
// one it lacks is copied from the template as a whole. The stored section is written in lower case
// to show that it is found under "Recording".
TEST (CPKPreferences, MergesWholeSectionsOnlyAndIgnoresCase)
{
    const auto file = prefsFile ("merge");
    ASSERT_TRUE (file.replaceWithText ("<Preferences><recording><Settings BitRate=\"5\"/></recording>"
                                       "<Version Version=\"1.52.4\"/></Preferences>"));
    CPKPreferences prefs (file);
    prefs.load();
    EXPECT_EQ (prefs.getIntValue ("Recording", "Settings", "BitRate", 0), 5);
    EXPECT_EQ (prefs.getIntValue ("Recording", "Settings", "DefaultFormatMac", -1), -1); // section kept as it was
    // The count ignores case because a template copy named "Recording" beside the stored
    // "recording" is exactly the duplicate to look for.
    int recordings = 0;
    for (auto* child : prefs.getDocument()->getChildIterator())
        recordings += child->getTagName().equalsIgnoreCase ("Recording") ? 1 : 0;
    EXPECT_EQ (recordings, 1);
    // The file has no Calibration section, so 210 can only come from the template.
    EXPECT_EQ (prefs.getIntValue ("Calibration", "Settings", "Max", 0), 210);
}

TEST (CPKPreferences, ReadsUtf16AndUtf8WithByteOrderMarks)
{
    // The two bytes c3 bc are the UTF-8 form of one non-ASCII letter. Decoding the file with the
    // wrong encoding would change that letter, while the plain ASCII around it might still look
    // right.
    const juce::String xml = juce::String::fromUTF8 ("<Preferences><UserInfo><Settings UserName=\"J\xc3\xbcrgen\"/></UserInfo>"
                                                     "<Version Version=\"1.52.4\"/></Preferences>");
    for (bool utf16 : { false, true })
    {
        SCOPED_TRACE (utf16 ? "UTF-16" : "UTF-8 with mark");
        const auto file = prefsFile ("bom");
        ASSERT_TRUE (file.replaceWithText (xml, utf16, true, "\n"));
        CPKPreferences prefs (file);
        prefs.load();
        EXPECT_EQ (prefs.getStringValue ("UserInfo", "Settings", "UserName", {}), juce::String::fromUTF8 ("J\xc3\xbcrgen"));
        // An empty File means that nothing was set aside, so the encoding was accepted and not
        // treated as damage.
        EXPECT_TRUE (prefs.getDamagedFileBackup() == juce::File());
    }
}

TEST (CPKPreferences, DamagedFileIsKeptAsideAndTheStoreStartsFromTheTemplate)
{
    const auto file = prefsFile ("damaged");
    // The Settings start tag is never closed, which makes the text malformed. Its Loop value of 1
    // differs from the template's 0, so a value rescued from the broken text would be noticed
    // below.
    ASSERT_TRUE (file.replaceWithText ("<Preferences><Player><Settings Loop=\"1\"</Preferences>"));
    {
        // The first store lives in its own block so that it is gone before the second one opens
        // the same file.
        CPKPreferences prefs (file);
        prefs.load();
        const auto kept = prefs.getDamagedFileBackup();
        ASSERT_TRUE (kept.existsAsFile());
        EXPECT_TRUE (kept.getFileName().startsWith ("Preferences.damaged-"));
        EXPECT_EQ (kept.loadFileAsString(), "<Preferences><Player><Settings Loop=\"1\"</Preferences>");
        EXPECT_FALSE (prefs.getLoadError().isEmpty());
        EXPECT_EQ (prefs.getIntValue ("Player", "Settings", "Loop", -1), 0); // from the template
        // Saving puts well-formed XML in the damaged file's place. That is what lets the second
        // store load without setting anything aside.
        EXPECT_TRUE (prefs.save());
    }
    CPKPreferences again (file);
    again.load();
    EXPECT_TRUE (again.getDamagedFileBackup() == juce::File()); // reported once, not again
}

TEST (CPKPreferences, BrokenUtf8CountsAsDamagedAndIsKept)
{
    const auto file = prefsFile ("badutf8");
    // Two kinds of broken sequence are used: c3 announces a two-byte character but is followed by
    // 28, which is no continuation byte, and f0 9f begins a four-byte character that the closing
    // quote cuts short.
    const char bytes[] = "<Preferences><UserInfo><Settings UserName=\"\xc3\x28\xf0\x9f\"/></UserInfo></Preferences>";
    // The array is written as raw bytes, since a detour through a string could alter the invalid
    // sequences. Subtracting one leaves out the literal's terminating zero.
    ASSERT_TRUE (file.replaceWithData (bytes, sizeof bytes - 1));
    CPKPreferences prefs (file);
    prefs.load();
    const auto kept = prefs.getDamagedFileBackup();
    ASSERT_TRUE (kept.existsAsFile());
    juce::MemoryBlock keptBytes;
    ASSERT_TRUE (kept.loadFileAsData (keptBytes));
    EXPECT_EQ (keptBytes.getSize(), sizeof bytes - 1); // kept byte for byte
    EXPECT_FALSE (prefs.getLoadError().isEmpty());
}

TEST (CPKPreferences, SavedFileLoadsBackWithEveryValueIntact)
{
    const auto file = prefsFile ("roundtrip");
    {
        CPKPreferences prefs (file);
        prefs.load();
        prefs.setIntValue ("Player", "Settings", "Loop", 1);
        // The key is spelled "Threhold" in the stored format, and getRecordingThreshold reads that
        // spelling. Spelling it differently here would write an attribute which that getter
        // doesn't look at.
        prefs.setDoubleValue ("Recording", "Settings", "Threhold", 12345.6789012);
        prefs.setStringValue ("Window", "Settings", "PosAndSize", "fs 0 0 1280 1024");
        prefs.setGlobalTempoChange (false);
        // Neither the section nor the group exists yet, so the setter has to create both. The text
        // holds the characters that XML must escape in an attribute, plus a two-byte UTF-8 letter.
        prefs.setStringValue ("New", "Group", "Text", juce::String::fromUTF8 ("a<b>&\"\xc3\xa9"));
        ASSERT_TRUE (prefs.save());
    }
    const auto written = file.loadFileAsString();
    EXPECT_TRUE (written.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << written.substring (0, 60);
    EXPECT_TRUE (written.contains ("<Preferences>"));
    CPKPreferences back (file);
    back.load();
    EXPECT_EQ (back.getIntValue ("Player", "Settings", "Loop", 0), 1);
    // Reading the attribute as text shows exactly what was written. The double is shortened on the
    // way out: 12345.6789012 is stored as 12345.6789, so the last digits are not kept.
    EXPECT_EQ (back.getStringValue ("Recording", "Settings", "Threhold", {}), "12345.6789");
    EXPECT_EQ (back.getStringValue ("Window", "Settings", "PosAndSize", {}), "fs 0 0 1280 1024");
    EXPECT_FALSE (back.getGlobalTempoChange());
    EXPECT_EQ (back.getStringValue ("New", "Group", "Text", {}), juce::String::fromUTF8 ("a<b>&\"\xc3\xa9"));
    EXPECT_EQ (back.getIntValue ("Recording", "Settings", "Format", 0), 2);
    // None of these sections was set above; they must reach the file anyway, because a save writes
    // the whole document and not just the changes.
    for (auto* section : { "Calibration", "Metronome", "View", "TabSearch", "LibraryTreeViewState" })
        EXPECT_NE (CPKPreferences::findChild (back.getDocument(), section), nullptr) << section;
}

TEST (CPKPreferences, ValueEncodingsAndNotifications)
{
    CPKPreferences prefs (prefsFile ("values"));
    prefs.load();
    Recorder recorder;
    prefs.addListener (&recorder);
    struct BoolCase
    {
        const char* text;
        bool expected;
    };
    for (auto c : { BoolCase { "yes", true }, { "True", true }, { " 1", true }, { "0", false }, { "no", false },
                    { "false", false }, { "", false } })
    {
        prefs.setStringValue ("T", "G", "B", c.text);
        // The fallback is the opposite of the expected result. If "no" were treated as unreadable,
        // the getter would return true and the check would fail.
        EXPECT_EQ (prefs.getBoolValue ("T", "G", "B", ! c.expected), c.expected) << "'" << c.text << "'";
    }
    // Integer getters cut the fraction off towards zero: 2.9 gives 2, not 3, and -1.5 gives -1,
    // where rounding down would give -2.
    prefs.setStringValue ("Recording", "Settings", "Timing", "2.9");
    EXPECT_EQ (prefs.getRecordingTiming(), 2);
    prefs.setStringValue ("Recording", "Settings", "Timing", "-1.5");
    EXPECT_EQ (prefs.getRecordingTiming(), -1);
    prefs.setStringValue ("T", "G", "I", "0.8");
    // A stored 0.8 reads as 0 and not as the fallback 5, since the fallback stands for a missing
    // entry and not for a fractional one. The next check shows the missing case, here a whole
    // group.
    EXPECT_EQ (prefs.getIntValue ("T", "G", "I", 5), 0);
    EXPECT_EQ (prefs.getIntValue ("T", "Missing", "I", 5), 5);

    // The setters above have notified the recorder too, so the list is emptied before the two
    // calls that are counted.
    recorder.calls.clear();
    prefs.setGlobalTempoChange (false);
    prefs.setGlobalTempoChange (false); // the same value still notifies
    EXPECT_EQ (recorder.calls, juce::StringArray ({ "Player/Settings/GlobalTempoChange", "Player/Settings/GlobalTempoChange" }));
    EXPECT_EQ (prefs.getStringValue ("Player", "Settings", "GlobalTempoChange", {}), "0");
    // The recorder is declared after the store and therefore destroyed first. Removing it here
    // keeps the store from holding a pointer to a dead listener.
    prefs.removeListener (&recorder);
}

TEST (CPKPreferences, ElementAccessorsCreateOnlyWhenAsked)
{
    CPKPreferences prefs (prefsFile ("elements"));
    prefs.load();
    // A text snapshot of the whole document reveals an empty section or group left behind by a
    // lookup, which the null results alone would not.
    const auto before = prefs.getDocument()->toString();
    EXPECT_EQ (prefs.getSectionElement ("Nothing", false), nullptr);
    EXPECT_EQ (prefs.getGroupElement ("Nothing", "G", false), nullptr);
    EXPECT_EQ (prefs.getDocument()->toString(), before);

    // The element is allocated with new because the document takes it in as a child and deletes it
    // later. Its lower-case tag must replace the existing "View" and not be added beside it.
    auto* replacement = new juce::XmlElement ("view");
    replacement->setAttribute ("X", 1);
    prefs.setSectionElement (replacement);
    EXPECT_EQ (prefs.getSectionElement ("View", false), replacement);
    // Index 4 follows from the template order: Calibration 0, Recording 1, Metronome 2, Player 3,
    // View 4.
    EXPECT_EQ (prefs.getDocument()->getChildElement (4), replacement); // in the old one's place

    // This element lives on the stack. If the store adopted it although the section is missing,
    // the document would later delete memory that was never allocated with new.
    juce::XmlElement stray ("G");
    prefs.setGroupElement ("Nothing", &stray); // no section: the element stays the caller's
    EXPECT_EQ (prefs.getSectionElement ("Nothing", false), nullptr);
}

// Getters run on a second thread while the main thread changes both values and the shape of the
// document. The reader checks no results; the point is that lookups survive children being added
// meanwhile.
TEST (CPKPreferences, ReadsFromAnotherThreadWhileTheMessageThreadWrites)
{
    CPKPreferences prefs (prefsFile ("threads"));
    prefs.load();
    std::atomic<bool> stop { false };
    std::thread reader ([&] {
        while (! stop.load())
        {
            prefs.getGlobalTempoChange();
            prefs.getAutoRecStop();
        }
    });
    for (int i = 0; i < 2000; ++i)
    {
        prefs.setGlobalTempoChange ((i & 1) != 0);
        // The remainder gives 50 section names, so the first 50 passes can add new elements and
        // the later ones overwrite K in existing ones.
        prefs.setStringValue ("Section" + juce::String (i % 50), "Settings", "K", juce::String (i));
    }
    // The reader holds references to the flag and the store, so it has to be stopped and joined
    // before either is destroyed.
    stop = true;
    reader.join();
    // The last pass has i = 1999, which is odd, so the final value written is true.
    EXPECT_TRUE (prefs.getGlobalTempoChange());
}

TEST (CPKPreferences, RealsAreWrittenAndReadInTheCLocaleWhateverTheProcessLocale)
{
    const auto comma = plektra::test::commaDecimalLocale();
    ASSERT_FALSE (comma.empty()) << "no locale with a decimal comma could be built (localedef, package locales)";
    const char* previous = std::setlocale (LC_NUMERIC, nullptr);
    // The returned pointer refers to storage that a later setlocale call may overwrite, so the
    // name is copied before the locale changes.
    const std::string saved = previous != nullptr ? previous : "C";
    ASSERT_NE (std::setlocale (LC_NUMERIC, comma.c_str()), nullptr);
    ASSERT_STREQ (std::localeconv()->decimal_point, ","); // the environment the fault showed in

    // From here on the checks are EXPECTs, which do not leave the test early, so the final line
    // restores the locale even after a failure.
    EXPECT_EQ (CPKPreferences::formatDouble (0.53), "0.53");
    EXPECT_EQ (CPKPreferences::formatDouble (-1234.5), "-1234.5");
    const auto file = prefsFile ("commalocale");
    {
        CPKPreferences prefs (file);
        prefs.load();
        prefs.setDoubleValue ("Recording", "Settings", "Threhold", 0.53);
        EXPECT_TRUE (prefs.save());
    }
    // The quotes are part of the search text, so the attribute must be exactly 0.53, with neither
    // a decimal comma nor extra digits.
    EXPECT_TRUE (file.loadFileAsString().contains ("\"0.53\""));
    {
        CPKPreferences prefs (file);
        prefs.load();
        // The default is 0.5299999713897705, far enough from 0.53 for this comparison to tell the
        // stored value from a fallback.
        EXPECT_DOUBLE_EQ (prefs.getRecordingThreshold(), 0.53);
    }
    std::setlocale (LC_NUMERIC, saved.c_str());
}

// Depth is a reason for refusal of its own. The tags are also never closed, yet the error must
// speak of nesting, so the limit has to take effect before the end of the text is reported. The
// large counts would exhaust the stack of a parser that recursed without a limit.
TEST (CPKPreferences, NestingFarDeeperThanAnyPreferencesIsDamagedAndKept)
{
    for (int levels : { 300, 20000, 200000 })
    {
        SCOPED_TRACE (levels);
        const auto file = prefsFile ("nested");
        juce::MemoryOutputStream text;
        text << "<Preferences><Player><Settings Loop=\"1\"/></Player>";
        for (int i = 0; i < levels; ++i)
            text << "<Deep>";
        ASSERT_TRUE (file.replaceWithData (text.getData(), text.getDataSize()));

        CPKPreferences prefs (file);
        prefs.load();
        const auto kept = prefs.getDamagedFileBackup();
        ASSERT_TRUE (kept.existsAsFile());
        EXPECT_EQ (kept.getSize(), static_cast<juce::int64> (text.getDataSize()));
        EXPECT_TRUE (prefs.getLoadError().contains ("nested deeper than")) << prefs.getLoadError();
        EXPECT_EQ (prefs.getIntValue ("Player", "Settings", "Loop", -1), 0); // from the template
        EXPECT_TRUE (prefs.save());
        // With 200000 levels the tags alone take 1200000 bytes, and with 20000 they take 120000,
        // so a result below 100000 shows that they were not carried over.
        EXPECT_LT (file.getSize(), 100000); // what is written back is an ordinary file
    }
}

// Another program's document and text that is no well-formed XML of ours (a reference to no character,
// one cut off at the end) are damaged: kept aside byte for byte, the store starts from the template,
// and the file written back is the program's own settings.
TEST (CPKPreferences, AFileThatIsNoSettingsOfOursIsDamagedAndKept)
{
    // Each text comes with a fragment that the load error must contain, which ties the refusal to
    // its cause. Unicode ends at 10FFFF, so 110000 names no character, and XML does not allow
    // character 0. The last text stops inside a reference, before its semicolon and the closing
    // tag.
    const struct
    {
        const char* text;
        const char* says;
    } cases[] = {
        { "<html><body>hello</body></html>", "its root element is <html>" },
        { "<Preferences><UserInfo><Settings UserName=\"&#x110000;\"/></UserInfo></Preferences>", "to no character" },
        { "<Preferences><Player><Settings Loop=\"&#0;\"/></Player></Preferences>", "to no character" },
        { "<Preferences>&#x41", "does not end with" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto file = prefsFile ("notours");
        ASSERT_TRUE (file.replaceWithText (c.text));
        {
            CPKPreferences prefs (file);
            prefs.load();
            const auto kept = prefs.getDamagedFileBackup();
            EXPECT_TRUE (kept.existsAsFile());
            EXPECT_EQ (kept.loadFileAsString(), c.text);
            EXPECT_TRUE (prefs.getLoadError().contains (c.says)) << prefs.getLoadError();
            EXPECT_EQ (prefs.getIntValue ("Player", "Settings", "Loop", -1), 0); // from the template
            EXPECT_TRUE (prefs.save());
        }
        // Parsing the result with the library's own parser checks the written file independently
        // of the store; a null result would mean malformed XML.
        auto written = juce::XmlDocument::parse (file);
        ASSERT_NE (written, nullptr);
        EXPECT_EQ (written->getTagName(), "Preferences");
        EXPECT_FALSE (file.loadFileAsString().contains ("html"));
    }
}

TEST (CPKPreferences, BooleanSettingsReadBackAsWrittenWhetherTextOrDigit)
{
    // A file written by an older version holds "1"/"0"; one edited by hand or by another tool often
    // "true"/"false". Every boolean setting reads both, through the one parser.
    const auto path = prefsFile ("booleans");
    struct Flag
    {
        const char *section, *group, *key;
        // A pointer to the getter lets one loop check settings that are read by differently named
        // methods.
        bool (CPKPreferences::*read)() const;
    };
    const Flag flags[] = { { "Debug", "DebugWindow", "shown", &CPKPreferences::isDebugWindowShown },
                           { "Player", "Settings", "GlobalTempoChange", &CPKPreferences::getGlobalTempoChange },
                           { "Player", "Settings", "GlobalPitchChange", &CPKPreferences::getGlobalPitchChange },
                           { "Player", "Settings", "TempoChange", &CPKPreferences::getTempoChange },
                           { "Player", "Settings", "PitchChange", &CPKPreferences::getPitchChange },
                           { "Recording", "Settings", "AutoRecStop", &CPKPreferences::getAutoRecStop } };
    struct Text
    {
        const char* text;
        bool value;
    };
    const Text texts[] = { { "true", true }, { "false", false }, { "1", true }, { "0", false },
                           { "TRUE", true }, { "False", false } };
    for (const auto& t : texts)
    {
        // Through the file, as a start-up reads it.
        juce::XmlElement root ("Preferences");
        for (const auto& f : flags)
        {
            // Four of the flags share Player/Settings, so existing elements are reused. Creating
            // new ones each time would leave duplicates, and a lookup by name returns just the
            // first.
            auto* section = root.getChildByName (f.section);
            if (section == nullptr)
                section = root.createNewChildElement (f.section);
            auto* group = section->getChildByName (f.group);
            if (group == nullptr)
                group = section->createNewChildElement (f.group);
            group->setAttribute (f.key, t.text);
        }
        ASSERT_TRUE (path.replaceWithText (root.toString()));
        CPKPreferences prefs (path);
        prefs.setSavingEnabled (false);
        prefs.load();
        for (const auto& f : flags)
        {
            SCOPED_TRACE (juce::String (f.key) + "=\"" + t.text + "\"");
            EXPECT_EQ ((prefs.*f.read)(), t.value);
            // The static parser is checked on the same text, so a getter with rules of its own
            // would show up as a disagreement.
            EXPECT_EQ (CPKPreferences::parseBool (t.text), t.value);
        }
    }
    // A separate directory keeps this store away from the file the loop wrote, so the value comes
    // from a start with nothing stored.
    CPKPreferences missing (prefsFile ("booleans-missing"));
    missing.load();
    EXPECT_FALSE (missing.isDebugWindowShown());
}

// After the shutdown's save the file is the last word: later changes of every kind are refused and
// noted in the log, the file on disk stays byte for byte, and a value stored again as it is passes
// without a note.
TEST (CPKPreferences, NothingIsStoredAfterTheShutdownSave)
{
    const auto file = prefsFile ("last_word");
    const auto log = file.getSiblingFile ("Startup.log");
    auto* logger = CMBXLog::getInstance();
    // The log is directed into this test's directory before the store is created, so the notes of
    // refused changes can be read back from there.
    logger->setPath (log);
    {
        CPKPreferences prefs (file);
        prefs.load();
        prefs.setIntValue ("Sieve", "Settings", "EditMode", 1);
        ASSERT_TRUE (prefs.save());
        // The order is save first, then close: once closed, save() returns false, so anything not
        // yet on disk would stay unwritten.
        prefs.closeAfterShutdownSave();
        const auto saved = file.loadFileAsString();

        prefs.setIntValue ("Sieve", "Settings", "EditMode", 1); // unchanged: no note
        // The log may not exist yet at this point, so its existence is tested before its text is
        // read.
        EXPECT_FALSE (log.existsAsFile() && log.loadFileAsString().contains ("EditMode"));

        prefs.setIntValue ("Sieve", "Settings", "EditMode", 0);
        prefs.setStringValue ("View", "Settings", "PlayerPaneHeight", "273");
        prefs.setSectionElement (new juce::XmlElement ("LibraryTreeViewState"));
        auto* group = new juce::XmlElement ("Settings");
        group->setAttribute ("Min", 3);
        prefs.setGroupElement ("Calibration", group);
        prefs.removeSectionElements ("Metronome");
        EXPECT_FALSE (prefs.save());
        // Refusal applies to the document in memory as well as to the file: EditMode is still 1
        // and Metronome is still present after the attempts above.
        EXPECT_EQ (prefs.getIntValue ("Sieve", "Settings", "EditMode", -1), 1);
        EXPECT_NE (CPKPreferences::findChild (prefs.getDocument(), "Metronome"), nullptr);
        EXPECT_EQ (file.loadFileAsString(), saved);
        const auto notes = log.loadFileAsString();
        // Each refused call leaves a note naming its target: values as section/group/key, whole
        // elements and removals by section or group, and the failed save itself.
        for (auto* what : { "Sieve/Settings/EditMode", "View/Settings/PlayerPaneHeight", "section LibraryTreeViewState",
                            "group Calibration/Settings", "removal of Metronome", "a save" })
            EXPECT_TRUE (notes.contains (what)) << what << "\n" << notes;
    }
    // Nor does the store write when it goes.
    CPKPreferences back (file);
    // The closed store has been destroyed by now, so this load also sees whatever its destructor
    // might have written.
    back.load();
    EXPECT_EQ (back.getIntValue ("Sieve", "Settings", "EditMode", -1), 1);
    EXPECT_NE (back.getStringValue ("View", "Settings", "PlayerPaneHeight", {}), "273");
    CMBXLog::releaseInstance();
}
