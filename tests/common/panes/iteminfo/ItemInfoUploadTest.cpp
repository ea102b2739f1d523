// Uploading a library program to the local stand-in of the online service: the document the
// service receives (checked there with xmllint) and the answers that reach the client's listeners.
#include "ItemInfoFixture.h"

#include "common/online/CPKOnLineRequest.h"
#include "common/online/CPKSearchManager.h"
#include "common/panes/iteminfo/CPKGetInfoEffectInfoPane.h"
#include "tests/common/online/OnlineTestServer.h"

#include <mutex>

using namespace headerfixture;

namespace
{
const char* const uploadDigest = "356a192b7913b04c54574d18c28d46e6395428ab";

OnlineTestServer& uploadServer()
{
    static OnlineTestServer s (true, "iteminfo-server");
    return s;
}

struct UploadStatuses : CPKSearchListener
{
    std::mutex lock;
    std::vector<int> statuses;
    void uploadFinished (CPKSearchManager*, int status) override
    {
        std::lock_guard<std::mutex> g (lock);
        statuses.push_back (status);
    }
    size_t count()
    {
        std::lock_guard<std::mutex> g (lock);
        return statuses.size();
    }
};
} // namespace

using ItemInfoUpload = ItemInfoFixture;

TEST_F (ItemInfoUpload, ACopyWithANewIdentityAndTheUserAsAuthorReachesTheService)
{
    // The account record must not land in a keyring of the machine the tests run on.
    unsetenv ("DBUS_SESSION_BUS_ADDRESS");
    unsetenv ("XDG_RUNTIME_DIR");
    auto& server = uploadServer();
    ASSERT_TRUE (server.isRunning()) << "the stand-in server did not start";
    auto* prefs = CPKPreferences::instance();
    prefs->setStringValue ("PlektraNet", "Settings", "Endpoint", server.endpoint());
    prefs->setStringValue ("PlektraNet", "Settings", "CAFile", server.caFile());
    CPKOnLineRequest::setLimits ({ 2000, 5000 });
    ASSERT_TRUE (CPKAccountValidator::instance()->storeAccountRecord ("guitarist", uploadDigest));
    auto* search = CPKSearchManager::getInstance();
    UploadStatuses got;
    search->addListener (&got);

    // What the service answers in its reply document, as the client reads it.
    struct Answer
    {
        int status;
        const char* body;
    };
    const Answer answers[] = {
        { 201, "" },
        { 401, R"(<plektra_api version=\"1.0.0.0\"><post message=\"no\"/><auth status=\"401\"/></plektra_api>)" },
        { 500, R"(<plektra_api version=\"1.0.0.0\"><post status=\"500\"/></plektra_api>)" },
    };
    auto* item = itemById (setAProgram1); // a list entry: the copy is made from its master
    // Made by someone else, uploaded by the user: it goes out under the user's name.
    itemById (program1)->getXml()->setAttribute ("Author", "ALDOR");
    for (auto& answer : answers)
    {
        const int status = answer.status;
        SCOPED_TRACE (status);
        std::string route = *answer.body != 0 ? R"({"/api/v1_0_0_0/post/index.aspx": {"body": ")" + std::string (answer.body) + "\"}}" : "{}";
        server.setScript (R"({"account": {"user": "guitarist", "digest": ")" + std::string (uploadDigest) + R"("}, "routes": )" + route + "}");
        server.clearLog();
        const size_t before = got.count();
        {
            CPKGetInfoEffectInfoPane page (item, 0, 2);
            page.applyChanges();
        }
        ASSERT_TRUE (plektra::test::waitUntil ([&] { return got.count() > before; }, 20));
        EXPECT_EQ (got.statuses.back(), status);
        const auto log = server.requests();
        ASSERT_EQ (log.size(), 1);
        EXPECT_TRUE ((bool) log[0].getProperty ("pDocumentValid", false)) << "xmllint refused the upload document";
        const auto document = juce::parseXML (log[0].getProperty ("form", {}).getProperty ("p", {})[0].toString());
        ASSERT_NE (document, nullptr);
        ASSERT_EQ (document->getNumChildElements(), 1);
        const auto* sent = document->getChildElement (0);
        EXPECT_EQ (sent->getStringAttribute ("Name"), "First Program");
        EXPECT_NE (sent->getStringAttribute ("ID"), program1);
        EXPECT_NE (sent->getStringAttribute ("ID"), setAProgram1);
        EXPECT_EQ (sent->getStringAttribute ("ID").length(), 32);
        EXPECT_FALSE (sent->hasAttribute ("OriginalID"));
        EXPECT_EQ (sent->getStringAttribute ("Author"), "guitarist");
    }
    // The master item took the user as its author through the entry.
    EXPECT_EQ (itemById (program1)->getXml()->getStringAttribute ("Author"), "guitarist");
    search->removeListener (&got);
    CPKSearchManager::releaseInstance();
}
