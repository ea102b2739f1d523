/*
 * Checks the texts derived from the application version and that program types are accepted. The
 * literals for 1.52.4 must change along with applicationVersionText.
 */
#include "common/library/CPKVersion.h"

#include <gtest/gtest.h>

TEST (CPKVersion, TheApplicationVersionIsTheProjectsVersion)
{
    EXPECT_STREQ (applicationVersionText, PLEKTRA_PROJECT_VERSION);
}

TEST (CPKVersion, DerivedTextsOfTheApplicationVersion)
{
    EXPECT_EQ (getVersionString (true), "1.52.4");
    EXPECT_EQ (getVersionString (false), "1.52");
    EXPECT_EQ (getVersionText (true), "Version 1.52.4");
    EXPECT_EQ (getVersionText (false), "Version 1.52");
    // The two spaces are part of the expected text.
    EXPECT_EQ (getBuildText(), "Build  4");
    EXPECT_EQ (getBuildNumber(), "4");
    EXPECT_EQ (getVersionDigits (true), "1524");
    EXPECT_EQ (getVersionDigits (false), "152");
}

TEST (CPKVersion, PartsAreTakenByTextPosition)
{
    // Without a dot, both functions return the whole text. "1.10.2" splits at its second dot into
    // "1.10" and "2".
    EXPECT_EQ (CPKVersionText::shortVersion ("152"), "152");
    EXPECT_EQ (CPKVersionText::buildPart ("152"), "152");
    EXPECT_EQ (CPKVersionText::shortVersion ("1.10.2"), "1.10");
    EXPECT_EQ (CPKVersionText::buildPart ("1.10.2"), "2");
    // Nothing follows the dot, so the build part is empty.
    EXPECT_EQ (CPKVersionText::buildPart ("1."), "");
}

TEST (CPKVersion, ProgramTypesAreSupportedInThisVersion)
{
    EXPECT_TRUE (isProgramTypeSupported ("EffectEx"));
    EXPECT_TRUE (isProgramTypeSupported ("Effect"));
    EXPECT_TRUE (isProgramTypeSupported ("anything"));
}
