/*
 * Tests the node that keeps nine numbers from a sieve item's XML: params is the working copy, and
 * referenceParams is what hasChanges() compares it with. Parsing fills both, the tests then edit
 * params directly, and writing puts them back into the attributes.
 */
#include "LibraryTestHelpers.h"

#include "common/library/CPKSieveData.h"

#include <gtest/gtest.h>

using namespace libtest;

TEST (CPKSieveData, ParseOnceWriteAllNine)
{
    auto node = build ("<Item Type=\"Sieve\" Param2=\"1.10000002\" Param9=\"x\"/>");
    auto* s = dynamic_cast<CPKSieveData*> (node.get());
    EXPECT_FALSE (s->hasChanges()); // never parsed: nothing to compare
    ASSERT_TRUE (s->parseParamsFromXml());
    // ParamN lands at index N - 1. Missing attributes and unreadable text such as "x" both give 0.
    EXPECT_EQ (s->params, (std::vector<double> { 0, 1.10000002, 0, 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ (s->referenceParams, s->params);
    EXPECT_FALSE (s->hasChanges());

    s->params[0] = 5.0;
    // A second parse returns false and keeps the edit; reading the XML again would bring back 0.
    EXPECT_FALSE (s->parseParamsFromXml());
    EXPECT_EQ (s->params[0], 5.0);

    s->writeParamsToXml();
    const auto* e = node->getXml();
    for (int i = 1; i <= 9; ++i)
        EXPECT_TRUE (e->hasAttribute ("Param" + juce::String (i))) << i;
    EXPECT_EQ (e->getStringAttribute ("Param1"), "5");
    EXPECT_EQ (e->getStringAttribute ("Param2"), "1.10000002");
}

TEST (CPKSieveData, ChangeFlagsFollowEachCheck)
{
    auto node = build ("<Item Type=\"Sieve_200\" Param8=\"854\"/>");
    auto* s = dynamic_cast<CPKSieveData*> (node.get());
    s->parseParamsFromXml();
    s->params[8] = 1.0;
    EXPECT_TRUE (s->hasChanges());
    EXPECT_TRUE (s->isChanged);
    // hasChanges() is no plain query: each call moves the previous result into wasChanged, so the
    // second call turns it true.
    EXPECT_FALSE (s->wasChanged);
    EXPECT_TRUE (s->hasChanges());
    EXPECT_TRUE (s->wasChanged);
    s->params[8] = 0.0;
    EXPECT_FALSE (s->hasChanges());
    EXPECT_TRUE (s->wasChanged);
    EXPECT_FALSE (s->isChanged);
    // NaN is unequal even to itself, so two NaNs count as a change.
    s->params[3] = std::nan ("");
    s->referenceParams[3] = std::nan ("");
    EXPECT_TRUE (s->hasChanges());
}

TEST (CPKSieveData, KindAndVersion200)
{
    auto node = build ("<Item Type=\"Sieve\"/>");
    auto* s = dynamic_cast<CPKSieveData*> (node.get());
    EXPECT_FALSE (s->isVersion200());
    s->setKind (1);
    EXPECT_TRUE (s->isVersion200());
    // The type is compared with case.
    s->getXml()->setAttribute ("Type", "sieve_200");
    EXPECT_FALSE (s->isVersion200());
    s->setKind (0);
    EXPECT_EQ (s->getXml()->getStringAttribute ("Type"), "Sieve");
    s->setKind (5);
    EXPECT_EQ (s->getXml()->getStringAttribute ("Type"), "");

    EXPECT_FALSE (s->discardParsedParams());
    s->parseParamsFromXml();
    EXPECT_TRUE (s->discardParsedParams());
    EXPECT_TRUE (s->params.empty());
}
