/*
 * Checks on real files that writeAtomically replaces a file whole, or fails with a reason and
 * leaves what was there, and that keepAside moves a damaged file to a new name without overwriting
 * earlier copies. Each test works in a folder from freshFolder, and the steps within a test build
 * on the files left by those before, so their order matters.
 */
#include "platform/SafeFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

using namespace plektra::platform;

namespace
{
juce::File freshFolder (const std::string& stem)
{
    return juce::File (juce::String (plektra::test::freshDir (stem).string()));
}

mode_t permissionsOf (const juce::File& f)
{
    struct stat st {};
    ::stat (f.getFullPathName().toRawUTF8(), &st);
    return st.st_mode & 07777;
}
} // namespace

TEST (SafeFile, WriteReplacesWholeAndKeepsPermissions)
{
    const auto folder = freshFolder ("safefile");
    // "sub" does not exist yet, so the first write also has to create the parent folder.
    const auto target = folder.getChildFile ("sub/Preferences.xml");
    juce::String error;
    ASSERT_TRUE (safefile::writeAtomically (target, juce::String ("first"), 0600, &error)) << error;
    EXPECT_EQ (target.loadFileAsString(), juce::String ("first"));
    EXPECT_EQ (permissionsOf (target), 0600u);

    // 0640 differs from the 0600 of the first write, so the check below can tell a kept mode from
    // a reapplied one.
    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0640), 0);
    ASSERT_TRUE (safefile::writeAtomically (target, juce::String ("second, longer than the first")));
    EXPECT_EQ (target.loadFileAsString(), juce::String ("second, longer than the first"));
    EXPECT_EQ (permissionsOf (target), 0640u) << "an existing file keeps its permissions";
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary left";

    // A target that cannot be replaced (a folder stands there) fails, says why and leaves no temporary.
    const auto blocked = folder.getChildFile ("blocked");
    // create makes the missing parent too, which turns "blocked" into a folder that is not empty.
    ASSERT_TRUE (blocked.getChildFile ("inside").create());
    int number = 0;
    EXPECT_FALSE (safefile::writeAtomically (blocked, juce::String ("x"), 0644, &error, &number));
    EXPECT_TRUE (error.isNotEmpty());
    EXPECT_EQ (number, EISDIR) << "the system's reason, for the user's alert";
    EXPECT_TRUE (blocked.getChildFile ("inside").existsAsFile());
    // Counts files directly in folder; "sub" and "blocked" are folders and do not count. It has to
    // come before "plain" is created, which would raise the count to 1.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0);

    // A file where its folder should be: the folder cannot be made.
    ASSERT_TRUE (folder.getChildFile ("plain").create());
    number = 0;
    EXPECT_FALSE (safefile::writeAtomically (folder.getChildFile ("plain/Libraries.xml"), juce::String ("x"), 0644, &error, &number));
    EXPECT_EQ (number, ENOTDIR) << error;
}

TEST (SafeFile, KeepAsideNeverReplacesAnEarlierCopy)
{
    const auto folder = freshFolder ("aside");
    const auto file = folder.getChildFile ("Libraries.xml");
    juce::Array<juce::File> kept;
    // Each round writes the same name again, so keepAside meets the copies of the rounds before
    // and must find a free name.
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE (file.replaceWithText ("damaged " + juce::String (i)));
        const auto aside = safefile::keepAside (file);
        // A default File is how keepAside reports that nothing was moved, as for the missing file
        // at the end.
        ASSERT_NE (aside, juce::File());
        EXPECT_FALSE (file.exists());
        EXPECT_TRUE (aside.getFileName().startsWith ("Libraries.damaged-"));
        EXPECT_TRUE (aside.hasFileExtension (".xml"));
        kept.add (aside);
    }
    // Within one second the names differ by a counter; every copy keeps its own content.
    for (int i = 0; i < kept.size(); ++i)
        EXPECT_EQ (kept[i].loadFileAsString(), "damaged " + juce::String (i));

    EXPECT_EQ (safefile::keepAside (folder.getChildFile ("missing.xml")), juce::File());
}
