#pragma once
// A local HTTPS server with a throw-away certificate authority, serving the update tests' feeds and
// packages; PLEKTRA_UPDATE_CA names the authority for the program and the library.
#include "platform/InstalledProducts.h"
#include "tests/support/TestSupport.h"
#include "tools/softwareupdate/CRssDataSource.h"
#include "tools/softwareupdate/UpdateFeed.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <csignal>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace plektra::test::update
{
namespace fs = std::filesystem;
namespace su = plektra::tools::softwareupdate;

inline void writeBytes (const fs::path& p, const std::string& bytes)
{
    fs::create_directories (p.parent_path());
    std::ofstream (p, std::ios::binary) << bytes;
}

inline std::string readBytes (const fs::path& p)
{
    std::ifstream in (p, std::ios::binary);
    return std::string (std::istreambuf_iterator<char> (in), {});
}

inline std::string sha256sum (const fs::path& p)
{
    std::string out;
    EXPECT_EQ (plektra::test::runProgram ({ "sha256sum", p.string() }, &out), 0) << "sha256sum is needed";
    return out.substr (0, 64);
}

// A well-formed checksum for items that are never downloaded.
inline const std::string sha (64, 'a');

// A feed of `items` (their title, version, address, length, date, English description and checksum,
// `sha` when they have none), all of this platform, read by a data source of its own with every
// product installed at 1.0: the items newer than that are its rows.
inline std::unique_ptr<CRssDataSource> offerOf (const std::vector<su::Item>& items)
{
    juce::XmlElement rss ("rss");
    auto* channel = rss.createNewChildElement ("channel");
    for (const auto& i : items)
    {
        auto* item = channel->createNewChildElement ("item");
        const auto add = [item] (const char* name, const std::string& text) {
            item->createNewChildElement (name)->addTextElement (juce::String::fromUTF8 (text.c_str()));
        };
        add ("title", i.title);
        add ("category", su::platformCategory);
        add ("pubDate", i.pubDate);
        add ("description", i.description);
        item->getChildByName ("description")->setAttribute ("lang", "en");
        auto* enclosure = item->createNewChildElement ("enclosure");
        enclosure->setAttribute ("url", juce::String::fromUTF8 (i.url.c_str()));
        enclosure->setAttribute ("length", juce::String ((juce::int64) i.length));
        enclosure->setAttribute ("sparkle:version", juce::String::fromUTF8 (i.version.c_str()));
        add ("plektra:sha256", i.sha256.empty() ? sha : i.sha256);
    }
    auto source = std::make_unique<CRssDataSource>();
    source->setFeed (&rss, "en", [] (const std::string&) { return std::string ("1.0"); });
    return source;
}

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

    // A copy of the update program installed under `prefix` as the product "Plektra" of `version`
    // (the manifest `cmake --install` writes); nullopt version: the copy alone, nothing installed.
    static fs::path installedProgram (const fs::path& prefix, const std::optional<std::string>& version)
    {
        const auto location = prefix / "lib/plektra";
        const auto program = location / "ALDOR Software Update";
        fs::create_directories (location);
        if (! fs::exists (program))
            fs::copy_file (PLEKTRA_SOFTWAREUPDATE, program);
        const auto manifest = prefix / "share/plektra" / plektra::platform::installedproducts::manifestName;
        if (version)
            writeBytes (manifest, "Name=Plektra\nVersion=" + *version + "\nLocation=" + location.string() + "\n");
        else
            fs::remove (manifest);
        return program;
    }
    // The requests the server answered so far: path, then Accept-Language.
    static std::vector<std::pair<std::string, std::string>> requests()
    {
        std::vector<std::pair<std::string, std::string>> out;
        std::ifstream in (dir / "requests.log");
        for (std::string line; std::getline (in, line);)
        {
            const auto tab = line.find ('\t');
            out.emplace_back (line.substr (0, tab), tab == std::string::npos ? std::string() : line.substr (tab + 1));
        }
        return out;
    }
    // Where the program asks for the feed of "Plektra" when the endpoint is the server itself.
    static fs::path servicePath() { return dir / "www" / (std::string (su::feedPath).substr (1)); }

    inline static fs::path dir;
    inline static std::string base;
    inline static pid_t server = -1;
};
} // namespace plektra::test::update
