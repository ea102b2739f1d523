#include "device/setup/InfFile.h"

#include <gtest/gtest.h>

namespace plektra::setup
{
namespace
{
TEST (InfFile, SectionsFieldsQuotesAndStrings)
{
    const auto inf = InfFile::parse ("; first\r\n[Version]\r\nClass = MEDIA ; comment\r\n[models]\r\n%Desc% = Install, \"USB\\VID_1;x\", \"a,\"\"b\"\"\"\r\n"
                                     "plain line\r\n[Strings]\r\nDesc = \"Some %Inner%\"\r\nInner = thing\r\n");
    ASSERT_TRUE (inf.has_value());
    EXPECT_EQ (inf->firstLine(), "; first");
    const auto* models = inf->section ("MODELS");
    ASSERT_NE (models, nullptr);
    ASSERT_EQ (models->size(), 2u);
    EXPECT_EQ ((*models)[0].key, "Some thing");
    EXPECT_EQ ((*models)[0].fields, (std::vector<std::string> { "Install", "USB\\VID_1;x", "a,\"b\"" }));
    EXPECT_EQ (InfFile::field ((*models)[1], 1), "plain line");
    EXPECT_FALSE (InfFile::field ((*models)[1], 0).has_value());
    EXPECT_EQ (InfFile::field ((*inf->section ("version"))[0], 1), "MEDIA");
    EXPECT_EQ (inf->section ("Missing"), nullptr);
}

TEST (InfFile, DamagedTextIsRefusedWhole)
{
    for (const std::string& text : { std::string ("[A]\nx = \"open\n"), std::string ("[A\n"), "[A]\n" + std::string (4097, 'y') + "\n",
                                    std::string ("[A]\nx = %a%\n[Strings]\na = %b%\nb = %a%\n"), std::string ("[A]\nx\0y\n", 9) })
    {
        std::string why;
        EXPECT_FALSE (InfFile::parse (text, &why).has_value()) << text.substr (0, 40);
        EXPECT_FALSE (why.empty());
    }
}
// Strings that name each other many times over are expanded once each: eight levels of twenty
// references to empty strings are 20^8 expansions when each is redone.
TEST (InfFile, StringsNamedManyTimesAreExpandedOnce)
{
    std::string text = "[A]\nx = %s0%\n[Strings]\n";
    for (int level = 0; level < 8; ++level)
    {
        text += "s" + std::to_string (level) + " = \"";
        for (int n = 0; n < 20; ++n)
            text += "%s" + std::to_string (level + 1) + "%";
        text += "\"\n";
    }
    text += "s8 = \"\"\n";
    const auto inf = InfFile::parse (text);
    ASSERT_TRUE (inf.has_value());
    EXPECT_EQ ((*inf->section ("A"))[0].key, "x");
    EXPECT_EQ ((*inf->section ("A"))[0].text, "");
}
} // namespace
} // namespace plektra::setup
