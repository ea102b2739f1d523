// The request frame and the dispatcher against a local HTTPS stand-in of the service: what goes on
// the wire (checked by the server with urllib.parse, xmllint, hashlib and base64), what each reply
// turns into, and how failures, time-outs and shutdown end.

#include "common/online/CPKAccountValidator.h"
#include "common/online/CPKOnLine.h"
#include "common/online/CPKOnLineRequest.h"
#include "platform/HttpTransport.h"
#include "tests/common/online/OnlineTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace onlinetest;

namespace
{
const char* const accountDigest = "356a192b7913b04c54574d18c28d46e6395428ab";

// A property that is missing gives an empty string, so a wrong name shows up as a failed
// comparison and not as a crash.
juce::String field (const juce::var& record, const char* name)
{
    return record.getProperty (name, {}).toString();
}

// Without a "headerLines" array the list is empty: contains() then says false and indexOf() says
// -1, which a check for an absent header would take as success.
juce::StringArray headerLines (const juce::var& record)
{
    juce::StringArray lines;
    if (auto* a = record.getProperty ("headerLines", {}).getArray())
        for (auto& v : *a)
            lines.add (v.toString());
    return lines;
}

// The server records each query or form name with an array of values; this takes the first. The
// name has to be present with at least one value, because var's index operator expects an array
// and an index in range.
juce::String decoded (const juce::var& record, const char* part, const char* name)
{
    return record.getProperty (part, {}).getProperty (name, {})[0].toString();
}

class OnlineExchange : public ::testing::Test
{
protected:
    // Endpoint, script and log outlive a single test, so each one starts by setting all three
    // again. Clearing the log lets a test use fixed indexes, with 0 being its own first request.
    void SetUp() override
    {
        ASSERT_TRUE (server().isRunning()) << "the stand-in server did not start";
        useServer();
        server().setScript (R"({"account": {"user": "guitarist", "digest": "356a192b7913b04c54574d18c28d46e6395428ab"}})");
        server().clearLog();
    }
};
} // namespace

// Sends one request of each kind through a single CPKOnLine, then compares two views of them: what
// the listener was told and what the server logged.
TEST_F (OnlineExchange, EachRequestGoesOutAsDocumentedAndIsAnswered)
{
    // The upload proves the program's stored account.
    auto* validator = CPKAccountValidator::getInstance();
    // requestPost takes no credentials, so the account must be stored before the upload is queued.
    // The user validation further down brings its own.
    ASSERT_TRUE (validator->storeAccountRecord ("guitarist", accountDigest));
    Collector got;
    // Declared after the Collector and so destroyed before it: when a failed ASSERT leaves the
    // test early, the listener still outlives the object that calls it.
    CPKOnLine online;
    online.addListener (&got);
    // A default-constructed juce::Uuid is random, so these are two different IDs and an answer can
    // be matched to its request.
    const juce::Uuid searchId, topId;
    juce::XmlElement a ("Item"), b ("Item");
    // These names need escaping twice, once for XML and once for the form: the & becomes &amp;,
    // whose own ampersand then travels as %26. The ö checks that UTF-8 survives both.
    a.setAttribute ("Name", "first & <one>");
    b.setAttribute ("Name", juce::String::fromUTF8 ("zw\xc3\xb6lf"));

    online.requestSearch ("  blues live", searchId, "all");
    online.requestTopHits (20, topId);
    online.requestFavorite ("  0123456789abcdef0123456789abcdef ");
    online.requestPost ({ &a, &b });
    online.requestUserValidation (CPKOnLineCredentials { "guitarist", accountDigest });
    // Five requests but four reports: two libraries, one upload and one validation. The favorite
    // request reports nothing that the Collector counts, so the next line also waits until the
    // queue has drained.
    ASSERT_TRUE (got.waitForTotal (4));
    ASSERT_TRUE (plektra::test::waitUntil ([&] { return ! online.hasPendingRequests(); }));
    online.removeListener (&got);
    CPKAccountValidator::releaseInstance();

    // Answers, in request order.
    ASSERT_EQ (got.results.size(), 2u);
    EXPECT_EQ (got.results[0].id, searchId);
    EXPECT_TRUE (got.results[0].answered);
    // The search text keeps its leading spaces, both in the answer's name and on the wire.
    EXPECT_EQ (got.results[0].library->getStringAttribute ("Name"), "  blues live");
    EXPECT_EQ (got.results[0].library->getStringAttribute ("Place"), "Online");
    EXPECT_EQ (got.results[0].library->getNumChildElements(), 3);
    EXPECT_EQ (got.results[1].library->getStringAttribute ("Name"), "Top Hits");
    // Only the search answer carries a Place; the top hits come without one.
    EXPECT_FALSE (got.results[1].library->hasAttribute ("Place"));
    EXPECT_EQ (got.uploads, std::vector<int> { 201 });
    EXPECT_EQ (got.validations, std::vector<int> { 202 });

    // What the server saw.
    const auto log = server().requests();
    // The log follows the order of the calls: 0 search, 1 top hits, 2 favorite, 3 upload, 4
    // validation. The indexes below rely on it.
    ASSERT_EQ (log.size(), 5);
    const auto& search = log[0];
    EXPECT_EQ (field (search, "method"), "GET");
    EXPECT_EQ (field (search, "path"), "/api/v1_0_0_0/search/index.aspx");
    // Each space becomes a plus sign, so the two leading ones give "++". The raw text pins the
    // encoding, and the decoded value shows that the server reads back what was typed.
    EXPECT_EQ (field (search, "rawQuery"), "q=++blues+live&s=all");
    EXPECT_EQ (decoded (search, "query", "q"), "  blues live");
    EXPECT_EQ (field (log[1], "rawQuery"), "num=20");
    EXPECT_EQ (field (log[1], "path"), "/api/v1_0_0_0/search/tophit/index.aspx");
    // Unlike the search text, the favorite's ID is trimmed: it was passed with spaces on both
    // sides.
    EXPECT_EQ (decoded (log[2], "query", "id"), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ (field (log[2], "path"), "/api/v1_0_0_0/search/favorite/index.aspx");

    const auto& post = log[3];
    EXPECT_EQ (field (post, "method"), "POST");
    EXPECT_EQ (field (post, "path"), "/api/v1_0_0_0/post/index.aspx");
    EXPECT_TRUE ((bool) post.getProperty ("pDocumentValid", false)) << "xmllint refused the upload document";
    // The document travels as the value of form field p. Parsing what the server decoded shows
    // that both layers of escaping came undone correctly.
    const auto document = juce::parseXML (decoded (post, "form", "p"));
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getTagName(), "plektra_api");
    ASSERT_EQ (document->getNumChildElements(), 2);
    EXPECT_EQ (document->getChildElement (0)->getStringAttribute ("Name"), "first & <one>");
    EXPECT_EQ (document->getChildElement (1)->getStringAttribute ("Name"), juce::String::fromUTF8 ("zw\xc3\xb6lf"));
    EXPECT_TRUE (headerLines (post).contains ("Content-Type: application/x-www-form-urlencoded"));

    for (int i = 0; i < log.size(); ++i)
    {
        const auto lines = headerLines (log[i]);
        EXPECT_TRUE (lines.contains ("User-Agent: Plektra / 1.52.4")) << i;
        EXPECT_EQ (lines.indexOf ("Expect: 100-continue"), -1) << i;
        // Only the upload and the validation carry a token. Comparing for equality also makes the
        // test fail if a search or a favorite sends the account along.
        const bool authenticated = i == 3 || i == 4;
        EXPECT_EQ (log[i].hasProperty ("wsse"), authenticated) << i;
        if (authenticated)
        {
            const auto wsse = log[i].getProperty ("wsse", {});
            EXPECT_TRUE ((bool) wsse.getProperty ("valid", false)) << "the server's own digest differs: " << juce::JSON::toString (wsse);
            // The fallback of 1e9 makes a missing value fail. A time stamp wrong by a one-hour
            // zone offset would be 3600 seconds out, far above the 300 allowed.
            EXPECT_LT ((double) wsse.getProperty ("skewSeconds", 1e9), 300.0) << "Created is not UTC";
            EXPECT_TRUE (field (wsse, "created").endsWith ("Z"));
        }
    }
}

// Puts the same four requests through each kind of failure. Every one must still reach the
// listener, as an unanswered empty library or as status 403.
TEST_F (OnlineExchange, EveryFailureIsAnsweredAndNothingFailedCountsAsAReply)
{
    struct Scenario
    {
        const char* name;
        std::string script;   // routes for every path
        std::string endpoint; // empty: the server
    };
    // Gives the four paths used in this test the same route, as {"routes": {path: route, ...}},
    // with a comma before each entry but the first. The favorite path is left out because no
    // favorite is requested here.
    auto everyPath = [] (const std::string& route) {
        std::string routes;
        for (const char* p : { "/api/v1_0_0_0/search/index.aspx", "/api/v1_0_0_0/search/tophit/index.aspx",
                               "/api/v1_0_0_0/post/index.aspx", "/api/v1_0_0_0/user/index.aspx" })
            routes += std::string (routes.empty() ? "" : ",") + "\"" + p + "\": " + route;
        return "{\"routes\": {" + routes + "}}";
    };
    // The bodies for "document type" and "too large" contain the success codes 202 and 201. If
    // such a reply were read after all, those numbers would appear in place of 403.
    const Scenario scenarios[] = {
        { "no server", "{}", "https://localhost:" + std::to_string (closedPort()) },
        { "server error page", everyPath (R"({"status": 500, "body": "<html><body>Internal Server Error"})"), {} },
        { "not XML", everyPath (R"({"body": "<html><body>maintenance"})"), {} },
        { "empty body", everyPath (R"({"body": ""})"), {} },
        { "document type", everyPath (R"({"body": "<!DOCTYPE r [<!ENTITY e 'x'>]><r><auth status='202'/><post status='201'/></r>"})"), {} },
        { "redirect off host", everyPath (R"({"redirect": "https://elsewhere.example/"})"), {} },
        { "too large", everyPath (R"({"body": "<r><auth status='202'/><post status='201'/>", "bodyRepeat": 120000})"), {} },
        { "never answers", everyPath (R"({"hang": true})"), {} },
    };
    for (const auto& s : scenarios)
    {
        SCOPED_TRACE (s.name);
        useServer (s.endpoint, 1500);
        server().setScript (s.script);
        Collector got;
        CPKOnLine online;
        online.addListener (&got);
        const juce::Uuid id;
        const auto started = std::chrono::steady_clock::now();
        online.requestSearch ("x", id, "all");
        online.requestTopHits (20, id);
        online.requestPost ({});
        online.requestUserValidation();
        ASSERT_TRUE (got.waitForTotal (4, 60));
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
        // Requests run one after another, so four that each use up their 1.5 s take 6 s; with 5 s
        // of slack the limit is 11 s. The 60 s wait above is longer, so that a slow run is
        // reported here.
        EXPECT_LT (seconds, 4 * 1.5 + 5) << "each request ends by its time-out";
        online.removeListener (&got);
        ASSERT_EQ (got.results.size(), 2u);
        // A failed search still delivers a library with its SearchID, so the caller can tell which
        // search has ended.
        for (auto& r : got.results)
        {
            EXPECT_FALSE (r.answered);
            EXPECT_EQ (r.library->getNumChildElements(), 0);
            EXPECT_EQ (r.library->getStringAttribute ("SearchID"), id.toString());
        }
        // No server sent this 403: it is the client's own value for having no usable reply, the
        // same one the parser gives without a document.
        EXPECT_EQ (got.uploads, std::vector<int> { 403 });
        EXPECT_EQ (got.validations, std::vector<int> { 403 });
    }
}

// The service's document is its answer whatever the status line says: a login answered "202" with a
// server-error status logs in, and an upload answered "201" arrived.
TEST_F (OnlineExchange, TheServicesDocumentIsTheReplyWhateverTheStatus)
{
    // The error page in the failure test also comes with status 500, but its body does not parse.
    // Here the body is well formed, and that alone decides.
    for (int status : { 500, 503, 300 })
    {
        SCOPED_TRACE (status);
        server().setScript (R"({"routes": {
            "/api/v1_0_0_0/user/index.aspx": {"status": )" + std::to_string (status) + R"(, "body": "<r><auth status='202'/></r>"},
            "/api/v1_0_0_0/post/index.aspx": {"status": )" + std::to_string (status) + R"(, "body": "<r><post status='201'/></r>"}}})");
        Collector got;
        CPKOnLine online;
        online.addListener (&got);
        online.requestUserValidation();
        online.requestPost ({});
        ASSERT_TRUE (got.waitForTotal (2));
        online.removeListener (&got);
        EXPECT_EQ (got.validations, std::vector<int> { 202 });
        EXPECT_EQ (got.uploads, std::vector<int> { 201 });
        // The direct call returns the reply document itself, with no listener or queue involved,
        // and must accept the same statuses.
        const auto reply = CPKOnLineRequest::fetchUserValidationReply (nullptr);
        ASSERT_NE (reply, nullptr);
        EXPECT_EQ (reply->getChildByName ("auth")->getIntAttribute ("status"), 202);
    }
}

TEST_F (OnlineExchange, FourHundredBodiesAreRepliesAndSameHostRedirectsAreFollowed)
{
    server().setScript (R"({"routes": {
        "/api/v1_0_0_0/user/index.aspx": {"status": 401, "body": "<r><auth status='401'/></r>"},
        "/api/v1_0_0_0/post/index.aspx": {"status": 400, "body": "<r><post status='400'/></r>"},
        "/api/v1_0_0_0/search/index.aspx": {"redirect": "/api/v1_0_0_0/search/tophit/index.aspx"}}})");
    Collector got;
    CPKOnLine online;
    online.addListener (&got);
    online.requestUserValidation();
    online.requestPost ({});
    online.requestSearch ("x", juce::Uuid(), "all");
    ASSERT_TRUE (got.waitForTotal (3));
    online.removeListener (&got);
    EXPECT_EQ (got.validations, std::vector<int> { 401 });
    EXPECT_EQ (got.uploads, std::vector<int> { 400 });
    ASSERT_EQ (got.results.size(), 1u);
    EXPECT_TRUE (got.results[0].answered);
    EXPECT_EQ (got.results[0].library->getNumChildElements(), 3);
}

// Uses the transport directly. One request succeeds, and each later one is a copy with a single
// thing changed, so its failure can be put down to that change.
TEST_F (OnlineExchange, TlsVerifiesHostAndAuthorityAndCurlIsASecondClient)
{
    namespace http = plektra::platform::http;
    http::Options options;
    options.caFile = server().caFile();
    options.totalTimeoutMs = 10000;
    const auto path = std::string ("/api/v1_0_0_0/user/index.aspx");

    http::Request good;
    good.url = server().endpoint() + path;
    good.headerLines = { "User-Agent: Plektra / 1.52.4" };
    const auto ok = http::perform (good, options);
    ASSERT_TRUE (ok.answered()) << ok.error;
    EXPECT_EQ (ok.status, 200);

    http::Request wrongHost = good;
    // The same server and port reached by number: only the name in the address no longer fits the
    // certificate.
    wrongHost.url = server().endpoint ("127.0.0.1") + path;
    EXPECT_FALSE (http::perform (wrongHost, options).answered()) << "a certificate for another name was taken";

    http::Options unknownAuthority = options;
    unknownAuthority.caFile.clear();
    EXPECT_FALSE (http::perform (good, unknownAuthority).answered()) << "a certificate of an unknown CA was taken";

    http::Request injected = good;
    // A line break inside a header value would add a second header, so the whole request has to
    // fail.
    injected.headerLines = { "User-Agent: x\r\nX-Evil: 1" };
    EXPECT_FALSE (http::perform (injected, options).answered());

    std::string curlOut;
    ASSERT_TRUE (plektra::test::hasProgram ("curl"));
    // Sends the same path, agent and CA file as the good request, so that the two bodies can be
    // compared as they are.
    ASSERT_EQ (plektra::test::runProgram ({ "curl", "-sS", "--cacert", server().caFile(), "-A", "Plektra / 1.52.4",
                                            server().endpoint() + path },
                                          &curlOut),
               0);
    EXPECT_EQ (curlOut, ok.body) << "two clients, one server, different answers";
}

TEST_F (OnlineExchange, ShutdownDuringATransferIsQuickAndReportsNothing)
{
    // The time-out is 30 s and shutdown may take 1 s, so a quick end can only come from breaking
    // off the transfer.
    useServer ({}, 30000);
    server().setScript (R"({"routes": {"/api/v1_0_0_0/user/index.aspx": {"hang": true}}})");
    Collector got;
    auto online = std::make_unique<CPKOnLine>();
    online->addListener (&got);
    online->requestUserValidation();
    online->requestUserValidation(); // queued: dropped without running
    // Waits until the server has the first request; otherwise the object might be destroyed before
    // any transfer had begun.
    ASSERT_TRUE (plektra::test::waitUntil ([] { return server().requests().size() >= 1; }, 30));
    const auto started = std::chrono::steady_clock::now();
    // The listener is still attached while the object is destroyed, so a report about the running
    // or the queued request would be counted.
    online.reset();
    const auto ms = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - started).count();
    EXPECT_LT (ms, 1000.0);
    EXPECT_EQ (got.total(), 0u);
}

// The second request is made only after the worker has ended, so its answer proves that a new one
// is started. The Collector's total runs on, hence the wait for 2.
TEST_F (OnlineExchange, TheWorkerStartsOnDemandAndEndsWhenIdle)
{
    Collector got;
    CPKOnLine online (300);
    online.addListener (&got);
    EXPECT_FALSE (online.isWorkerRunning());
    online.requestUserValidation();
    EXPECT_TRUE (online.hasPendingRequests());
    ASSERT_TRUE (got.waitForTotal (1));
    ASSERT_TRUE (plektra::test::waitUntil ([&] { return ! online.isWorkerRunning(); }, 10));
    EXPECT_FALSE (online.hasPendingRequests());
    online.requestUserValidation();
    ASSERT_TRUE (got.waitForTotal (2));
    online.removeListener (&got);
}
