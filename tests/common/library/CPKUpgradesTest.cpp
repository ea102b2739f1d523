/*
 * Tests how older library XML is brought up to date, and which item types count as supported.
 * upgradeItemType changes one XML element in place, renaming its type or converting its program
 * data. fixPresetTexts works on the children of a whole list and decides by the version of the
 * data whether to touch them.
 */
#include "LibraryTestHelpers.h"

#include "common/library/CPKListData.h"

#include <gtest/gtest.h>

using namespace libtest;

TEST (CPKLibDataUpgrades, ItemTypes)
{
    // "Chaff" and "CHAFF" are renamed but "chaff" is not, so this is no plain match ignoring case.
    const struct { const char* type; const char* after; } cases[] = {
        { "Chaff", "Sieve" }, { "CHAFF", "Sieve" }, { "chaff", "chaff" }, { "Music", "Music" }, { "Sieve_200", "Sieve_200" },
    };
    for (const auto& c : cases)
    {
        auto e = xml (std::string ("<Item Type=\"") + c.type + "\"/>");
        CPKLibData::upgradeItemType (e.get());
        EXPECT_EQ (e->getStringAttribute ("Type"), c.after) << c.type;
    }

    auto ex = xml (R"(<Item Type="EffectEx" PlektraVersion="0.1.0"><Amp Param1="1"/></Item>)");
    // The whole element is compared as text, so a change in a child such as Amp would show too.
    const auto before = dump (*ex);
    CPKLibData::upgradeItemType (ex.get());
    EXPECT_EQ (dump (*ex), before); // extended programs are never converted

    auto fx = xml (R"(<Item Type="Effect" PlektraVersion="0.1.4"><Pedal1 Model="2"/></Item>)");
    CPKLibData::upgradeItemType (fx.get());
    // The source has no NumParams, so the conversion must have added it.
    EXPECT_EQ (fx->getChildByName ("Pedal1")->getStringAttribute ("NumParams"), "1");
    // Null must be accepted; the test passes if the call simply returns.
    CPKLibData::upgradeItemType (nullptr);
}

TEST (CPKLibDataUpgrades, SupportedItems)
{
    EXPECT_FALSE (CPKLibData::isItemSupported (nullptr));
    for (const char* type : { "Music", "Effect", "EffectEx", "Sieve", "Sieve_200" })
        EXPECT_TRUE (CPKLibData::isItemSupported (build (std::string ("<Item Type=\"") + type + "\"/>").get())) << type;
    // A reference counts as supported as well, here one made from an EffectEx master.
    auto master = build ("<Item Type=\"EffectEx\"/>");
    NodePtr ref (CPKLibData::createReference (master.get(), idOf (3)));
    EXPECT_TRUE (CPKLibData::isItemSupported (ref.get()));
}

TEST (CPKLibDataUpgrades, PresetTextFixes)
{
    // Each case needs a fresh list because the fix edits the nodes in place.
    auto makeList = []
    {
        auto list = build ("<Library/>");
        append (list.get(), CPKLibData::createFromXml (xml (R"(<Item Type="Effect" Comment="Humbacking and Humbacker and Humbacker"/>)").get()));
        append (list.get(), CPKLibData::createFromXml (xml (R"(<Item Type="Effect" Name="Teen Spirit Dist Riff 2"/>)").get()));
        append (list.get(), CPKLibData::createFromXml (xml (R"(<Item Type="Effect" Name="Teen Spirit Dist Riff" Author="Me"/>)").get()));
        append (list.get(), CPKLibData::createFromXml (xml (R"(<Folder Comment="Humbacking"/>)").get()));
        return list;
    };
    // Data older than the third argument is fixed, while equal or newer data stays as it is. An
    // empty version and "0.0" are left alone too, although 0.0 is the lower number.
    const struct { const char* dataVersion; bool fixed; } cases[] = {
        { "1.52.3", true }, { "1.10", true }, { "1.52.4", false }, { "1.60", false }, { "", false }, { "0.0", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dataVersion);
        auto list = makeList();
        CPKListData::fixPresetTexts (dynamic_cast<CPKListData*> (list.get()), c.dataVersion, "1.52.4");
        const auto& k = list->children;
        if (c.fixed)
        {
            // The last "Humbacker" stays: a repeated word is replaced once, not throughout the
            // comment.
            EXPECT_EQ (k[0]->getXml()->getStringAttribute ("Comment"), "Humbucker and Humbucker and Humbacker");
            EXPECT_EQ (k[1]->getXml()->getStringAttribute ("Author"), "ALDOR");
        }
        else
        {
            EXPECT_EQ (k[0]->getXml()->getStringAttribute ("Comment"), "Humbacking and Humbacker and Humbacker");
            EXPECT_FALSE (k[1]->getXml()->hasAttribute ("Author"));
        }
        // An author that is already present is kept.
        EXPECT_EQ (k[2]->getXml()->getStringAttribute ("Author"), "Me");
        EXPECT_EQ (k[3]->getXml()->getStringAttribute ("Comment"), "Humbacking"); // not an item
    }
}
