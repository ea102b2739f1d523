#include "tests/support/TestSupport.h"
#include "tools/softwareupdate/UpdateFeed.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <csignal>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
namespace fs = std::filesystem;
namespace su = plektra::tools::softwareupdate;

void writeBytes (const fs::path& p, const std::string& bytes)
{
    fs::create_directories (p.parent_path());
    std::ofstream (p, std::ios::binary) << bytes;
}

std::string readBytes (const fs::path& p)
{
    std::ifstream in (p, std::ios::binary);
    return std::string (std::istreambuf_iterator<char> (in), {});
}

std::string sha256sum (const fs::path& p)
{
    std::string out;
    EXPECT_EQ (plektra::test::runProgram ({ "sha256sum", p.string() }, &out), 0) << "sha256sum is needed";
    return out.substr (0, 64);
}

// A well-formed checksum for items that are never downloaded.
const std::string sha (64, 'a');

// A throw-away certificate authority, a certificate for 127.0.0.1 and Python's HTTPS server on it.
class FeedServer : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dir = plektra::test::freshDir ("feed-server");
        const auto d = dir.string();
        auto ssl = [] (std::vector<std::string> args) {
            args.insert (args.begin(), "openssl");
            ASSERT_EQ (plektra::test::runProgram (args), 0) << "openssl is needed";
        };
        writeBytes (dir / "ext.cnf", "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
        ssl ({ "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", d + "/ca.key", "-out",
               d + "/ca.pem", "-days", "2", "-subj", "/CN=Plektra test CA" });
        ssl ({ "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", d + "/srv.key", "-out", d + "/srv.csr",
               "-subj", "/CN=127.0.0.1" });
        ssl ({ "x509", "-req", "-in", d + "/srv.csr", "-CA", d + "/ca.pem", "-CAkey", d + "/ca.key", "-CAcreateserial", "-out",
               d + "/srv.pem", "-days", "2", "-extfile", d + "/ext.cnf" });
        fs::create_directories (dir / "www");

        int fds[2];
        ASSERT_EQ (::pipe (fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, fds[1], 1);
        posix_spawn_file_actions_addclose (&actions, fds[0]);
        const std::string www = (dir / "www").string(), cert = d + "/srv.pem", key = d + "/srv.key";
        const char* argv[] = { "python3", PLEKTRA_FEED_SERVER, www.c_str(), cert.c_str(), key.c_str(), nullptr };
        ASSERT_EQ (posix_spawnp (&server, "python3", &actions, nullptr, const_cast<char**> (argv), environ), 0);
        posix_spawn_file_actions_destroy (&actions);
        ::close (fds[1]);
        std::string line;
        char c;
        while (::read (fds[0], &c, 1) == 1 && c != '\n')
            line += c;
        ::close (fds[0]);
        ASSERT_FALSE (line.empty()) << "the HTTPS server did not start";
        base = "https://127.0.0.1:" + line + "/";
        ::setenv ("PLEKTRA_UPDATE_CA", (dir / "ca.pem").c_str(), 1);
        // The feeds every test may ask for (each test may run in a process of its own).
        writeBytes (dir / "www/page.html", "<!DOCTYPE html><html><body>Not here</body></html>");
        writeBytes (dir / "www/nochannel.xml", "<rss version=\"2.0\"></rss>");
        writeBytes (dir / "www/filtered.xml",
                    feedText (itemText ("Plektra", "Windows", "9.0", base + "a.zip", "10", sha) + itemText ("Other", "Linux", "9.0", base + "a.zip", "10", sha)
                              + itemText ("Plektra", "Linux", "1.52.4", base + "a.zip", "10", sha)
                              + itemText ("Plektra", "Linux", "9.0", "http://example.org/a.zip", "10", sha)
                              + itemText ("Plektra", "Linux", "9.0", base + "a.zip", "10", "short")
                              + itemText ("Plektra", "Linux", "9.0", base + "a.zip", "x", sha)
                              + itemText ("Plektra", "Linux", "1.52.10", base + "b.zip", "10", sha)));
    }
    static void TearDownTestSuite()
    {
        if (server > 0)
        {
            ::kill (server, SIGTERM);
            ::waitpid (server, nullptr, 0);
        }
        ::unsetenv ("PLEKTRA_UPDATE_CA");
    }

    // Serves `bytes` as `name` and gives its feed item.
    static su::Item serve (const std::string& name, const std::string& bytes, const std::string& urlName = {})
    {
        writeBytes (dir / "www" / name, bytes);
        su::Item i;
        i.title = "Plektra";
        i.category = "Linux";
        i.version = "1.60.0";
        i.url = base + (urlName.empty() ? name : urlName);
        i.length = bytes.size();
        i.sha256 = sha256sum (dir / "www" / name);
        return i;
    }

    static std::string feedText (const std::string& items)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\""
               " xmlns:plektra=\"https://www.marlow.org/xmlns/update/1\"><channel><title>Updates</title>"
               + items + "</channel></rss>\n";
    }
    static std::string itemText (const std::string& title, const std::string& category, const std::string& version, const std::string& url,
                                 const std::string& length, const std::string& sha)
    {
        return "<item><title>" + title + "</title><category>" + category + "</category><pubDate>Mon, 01 Dec 2026 10:00:00 GMT</pubDate>"
               "<enclosure url=\"" + url + "\" length=\"" + length + "\" sparkle:version=\"" + version + "\"/><plektra:sha256>" + sha
               + "</plektra:sha256></item>";
    }

    static fs::path dir;
    static std::string base;
    static pid_t server;
};
fs::path FeedServer::dir;
std::string FeedServer::base;
pid_t FeedServer::server = -1;

TEST_F (FeedServer, FeedFailuresAndFilters)
{
    EXPECT_EQ (su::fetchFeed ("https://127.0.0.1:1/feed.xml").problem, su::FeedProblem::noConnection);
    EXPECT_EQ (su::fetchFeed (base + "missing.xml").problem, su::FeedProblem::noConnection); // 404
    EXPECT_EQ (su::fetchFeed ("http://update.example.org/feed.xml").problem, su::FeedProblem::noConnection); // not https
    EXPECT_EQ (su::fetchFeed (base + "page.html").problem, su::FeedProblem::notAFeed);
    EXPECT_EQ (su::fetchFeed (base + "nochannel.xml").problem, su::FeedProblem::noChannel);
    const auto feed = su::fetchFeed (base + "filtered.xml");
    ASSERT_EQ (feed.problem, su::FeedProblem::none);
    EXPECT_EQ (feed.items.size(), 7u);
    const auto offered = su::offered (feed.items, "Plektra", "1.52.4");
    ASSERT_EQ (offered.size(), 1u);
    EXPECT_EQ (offered[0].url, base + "b.zip");
    EXPECT_TRUE (su::offered (feed.items, "Plektra", "1.53").empty());
}

TEST_F (FeedServer, Utf16FeedsAreFoundByTheirMark)
{
    const auto utf8 = feedText (itemText ("Plektra", "Linux", "2.0", base + "ü.zip", "10", sha));
    const auto wide = juce::String::fromUTF8 (utf8.c_str());
    for (const bool little : { true, false })
    {
        std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
        for (auto p = wide.toUTF16(); *p != 0; ++p)
        {
            const auto u = static_cast<std::uint16_t> (*p);
            bytes += static_cast<char> (little ? u & 0xFF : u >> 8);
            bytes += static_cast<char> (little ? u >> 8 : u & 0xFF);
        }
        const auto feed = su::parseFeed (bytes);
        ASSERT_EQ (feed.problem, su::FeedProblem::none) << little;
        ASSERT_EQ (feed.items.size(), 1u);
        EXPECT_EQ (feed.items[0].url, base + "ü.zip");
        EXPECT_EQ (feed.items[0].version, "2.0");
    }
}

TEST_F (FeedServer, NamesStayInsideTheFolder)
{
    const std::vector<std::pair<std::string, std::string>> names {
        { "https://h/a/..%2F..%2Fevil.sh", "evil.sh" },
        { "https://h/a/%5C..%5Cwin.zip", "win.zip" },
        { "https://h/a/name%00.zip", "name.zip" },
        { "https://h/a/...hidden", "hidden" },
        { "https://h/a/", "download" },
        { "https://h/a/Plektra-1.60.0+linux_x64.tar.gz?x=1", "Plektra-1.60.0+linux_x64.tar.gz" },
    };
    for (const auto& [url, name] : names)
        EXPECT_EQ (su::safeFileName (url), name) << url;

    const auto folder = plektra::test::freshDir ("downloads");
    auto item = serve ("evil.sh", "echo no\n", "..%2F..%2Fevil.sh");
    const auto r1 = su::download (item, folder);
    ASSERT_TRUE (r1.ok) << r1.error;
    EXPECT_EQ (r1.file, folder / "evil.sh");
    const auto r2 = su::download (item, folder);
    ASSERT_TRUE (r2.ok) << r2.error;
    EXPECT_EQ (r2.file, folder / "evil-1.sh");
    EXPECT_FALSE (fs::exists (folder.parent_path() / "evil.sh"));
}

TEST_F (FeedServer, OnlyVerifiedDownloadsAreKept)
{
    const auto folder = plektra::test::freshDir ("downloads");
    std::string big (3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char> ((i * 2654435761u) >> 13);
    const auto good = serve ("Plektra-1.60.0.tar.gz", big);
    const auto r = su::download (good, folder);
    ASSERT_TRUE (r.ok) << r.error;
    EXPECT_EQ (sha256sum (r.file), sha256sum (dir / "www/Plektra-1.60.0.tar.gz"));

    auto wrongHash = good;
    wrongHash.sha256 = std::string (64, '0');
    auto cut = good;
    cut.url = base + "cut/Plektra-1.60.0.tar.gz";
    auto longer = good;
    longer.length += 1;
    auto missing = good;
    missing.url = base + "nothing.tar.gz";
    for (const auto* bad : { &wrongHash, &cut, &longer, &missing })
    {
        const auto before = std::distance (fs::directory_iterator (folder), fs::directory_iterator());
        const auto result = su::download (*bad, folder);
        EXPECT_FALSE (result.ok) << bad->url;
        EXPECT_FALSE (result.error.empty());
        EXPECT_EQ (std::distance (fs::directory_iterator (folder), fs::directory_iterator()), before) << "a file was left: " << bad->url;
    }
    // A cancelled download leaves nothing either.
    const auto cancelled = su::download (good, folder, [] { return true; });
    EXPECT_FALSE (cancelled.ok);
    EXPECT_EQ (std::distance (fs::directory_iterator (folder), fs::directory_iterator()), 1);
}

// The program in silent mode shows nothing and tells by its status: 2 no answer, 3 no feed, 0 nothing
// to offer. A private HOME keeps its single-instance socket and downloads away from the user's.
TEST_F (FeedServer, SilentProgramStatuses)
{
    const auto home = plektra::test::freshDir ("update-home");
    const std::vector<std::pair<std::string, int>> cases {
        { "https://127.0.0.1:1/feed.xml", 2 }, { base + "page.html", 3 }, { base + "nochannel.xml", 3 }, { base + "filtered.xml", 0 } };
    for (const auto& [feed, status] : cases)
        EXPECT_EQ (plektra::test::runProgram ({ "env", "-u", "DISPLAY", "HOME=" + home.string(), "PLEKTRA_HOME=" + home.string(),
                                                "PLEKTRA_UPDATE_FEED=" + feed, PLEKTRA_SOFTWAREUPDATE, "Plektra", "silent" }),
                   status)
            << feed;
}

TEST (DownloadFolder, TakenNamesAreSkippedUpToFifty)
{
    const auto downloads = plektra::test::freshDir ("xdg-downloads");
    EXPECT_EQ (su::downloadFolder (downloads), downloads / "ALDOR Software Update");
    EXPECT_EQ (su::downloadFolder (downloads), downloads / "ALDOR Software Update"); // an existing folder is used again
    const auto other = plektra::test::freshDir ("xdg-downloads2");
    writeBytes (other / "ALDOR Software Update", "a file");
    EXPECT_EQ (su::downloadFolder (other), other / "ALDOR Software Update-1");
    for (int n = 1; n <= 50; ++n)
        writeBytes (other / ("ALDOR Software Update-" + std::to_string (n)), "x");
    fs::remove (other / "ALDOR Software Update-1");
    writeBytes (other / "ALDOR Software Update-1", "x");
    EXPECT_FALSE (su::downloadFolder (other).has_value());
}
} // namespace
