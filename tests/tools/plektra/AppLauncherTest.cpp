#include "platform/InstalledProducts.h"
#include "tests/support/TestSupport.h"
#include "tools/plektra/AppLauncher.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
namespace fs = std::filesystem;
namespace products = plektra::platform::installedproducts;

void writeText (const fs::path& p, const std::string& text, bool executable = false)
{
    fs::create_directories (p.parent_path());
    std::ofstream (p) << text;
    if (executable)
        fs::permissions (p, fs::perms (0755));
}

// A dpkg database with the packages given as status stanzas; `lists` are their file lists.
fs::path dpkgDatabase (const std::string& status, const std::vector<std::pair<std::string, std::string>>& lists)
{
    const auto dir = plektra::test::freshDir ("dpkg");
    fs::create_directories (dir / "updates");
    writeText (dir / "status", status);
    for (const auto& [package, files] : lists)
        writeText (dir / "info" / (package + ".list"), files);
    return dir;
}

std::string stanza (const std::string& package, const std::string& status, const std::string& version)
{
    return "Package: " + package + "\nStatus: " + status + "\nArchitecture: amd64\nVersion: " + version
           + "\nMaintainer: M <m@example.org>\nDescription: d\n\n";
}

TEST (InstalledProducts, FromDpkgsRecord)
{
    const auto installed = dpkgDatabase (stanza ("plektra", "install ok installed", "1.52.4-1"),
                                         { { "plektra", "/.\n/usr/lib/plektra\n/usr/lib/plektra/Plektra\n/usr/bin/plektra\n" } });
    const auto found = products::fromDpkg ({ "plektra" }, "Plektra", installed);
    ASSERT_EQ (found.size(), 1u);
    EXPECT_EQ (found[0].name, "Plektra");
    EXPECT_EQ (found[0].version, "1.52.4-1");
    EXPECT_EQ (found[0].location, "/usr/lib/plektra");

    // Removed but not purged, or never installed: no product.
    const auto removed = dpkgDatabase (stanza ("plektra", "deinstall ok config-files", "1.52.4-1"), {});
    EXPECT_TRUE (products::fromDpkg ({ "plektra" }, "Plektra", removed).empty());
    const auto none = dpkgDatabase (stanza ("other", "install ok installed", "1"), {});
    EXPECT_TRUE (products::fromDpkg ({ "plektra" }, "Plektra", none).empty());
    // A name that looks like an option is only ever a package name.
    EXPECT_TRUE (products::fromDpkg ({ "--help" }, "Plektra", installed).empty());
}

TEST (InstalledProducts, ManifestOfCmakeInstall)
{
    const auto prefix = plektra::test::freshDir ("prefix");
    const auto manifest = prefix / "share/plektra" / products::manifestName;
    writeText (manifest, "Name=Plektra\nVersion=1.52.4\nLocation=" + (prefix / "lib/plektra").string() + "\n");
    const auto p = products::readManifest (manifest);
    ASSERT_TRUE (p.has_value());
    EXPECT_EQ (p->location, prefix / "lib/plektra");
    writeText (manifest, "Name=Plektra\nVersion=1.52.4\nLocation=relative/path\n");
    EXPECT_FALSE (products::readManifest (manifest).has_value());
}

TEST (AppLauncher, StartsTheInstalledProgramWithItsArguments)
{
    const auto prefix = plektra::test::freshDir ("prefix");
    const auto location = prefix / "lib/plektra";
    const auto out = prefix / "args.txt";
    writeText (location / "Plektra", "#!/bin/sh\npwd > '" + out.string() + "'\nprintf '%s\\n' \"$@\" >> '" + out.string() + "'\n", true);
    writeText (prefix / "share/plektra" / products::manifestName,
               "Name=Plektra\nVersion=1.52.4\nLocation=" + location.string() + "\n");
    fs::create_directories (prefix / "bin");
    fs::copy_file (PLEKTRA_LAUNCHER, prefix / "bin/plektra");
    const auto empty = dpkgDatabase ("", {});
    EXPECT_EQ (plektra::tools::applauncher::findMainProgram ({ prefix }, empty), location / "Plektra");
    EXPECT_EQ (plektra::test::runProgram ({ (prefix / "bin/plektra").string(), "--one", "two words" }), 0);
    std::ifstream in (out);
    std::string pwd, a, b;
    std::getline (in, pwd);
    std::getline (in, a);
    std::getline (in, b);
    EXPECT_EQ (pwd, location.string());
    EXPECT_EQ (a, "--one");
    EXPECT_EQ (b, "two words");
}

TEST (AppLauncher, SaysFileNotFoundInFiveLanguages)
{
    using plektra::tools::applauncher::fileNotFoundText;
    EXPECT_EQ (fileNotFoundText ("de_DE.UTF-8"), "Fehler: Datei nicht gefunden.");
    EXPECT_EQ (fileNotFoundText ("fr_FR"), "Erreur: Fichier non trouvé.");
    EXPECT_EQ (fileNotFoundText ("ja_JP.UTF-8"), "エラー: ファイルが見つかりません。");
    EXPECT_EQ (fileNotFoundText ("es_ES"), "Error: Archivo no encontrado.");
    EXPECT_EQ (fileNotFoundText ("C"), "Error: File not found.");

    // Without a display the text goes to standard error and the status is 1.
    const auto lonely = plektra::test::freshDir ("lonely");
    fs::create_directories (lonely / "bin");
    fs::copy_file (PLEKTRA_LAUNCHER, lonely / "bin/plektra");
    const auto err = lonely / "err.txt";
    const int status = plektra::test::runProgram (
        { "env", "-u", "DISPLAY", "LC_ALL=de_DE.UTF-8", "sh", "-c", "exec \"$0\" 2>\"$1\"", (lonely / "bin/plektra").string(), err.string() });
    EXPECT_EQ (status, 1);
    std::ifstream in (err);
    std::string line;
    std::getline (in, line);
    // dpkg may list a real installation on the machine running the tests; then nothing is said.
    if (products::fromDpkg ({ "plektra" }, "Plektra").empty())
    {
        EXPECT_EQ (line, "Fehler: Datei nicht gefunden.");
    }
}
// The setup notice: the caption and the two lines in the user's language, then exit status 0.
TEST (SetupNotice, TellsInFiveLanguagesAndEnds)
{
    using plektra::tools::applauncher::setupNoticeText;
    EXPECT_EQ (setupNoticeText ("C"), "In certain cases, it may take some time for the Sibelius Scorch installer to start up.\n"
                                      "If so, please wait until the installation screen appears.");
    EXPECT_EQ (setupNoticeText ("fr_CA.UTF-8"), "L’utilitaire d’installation “Sibelius Scorch” peut mettre un certain temps à démarrer.\n"
                                                "Veuillez donc attendre que la page d’installation apparaisse.");
    EXPECT_EQ (setupNoticeText ("ja_JP"), "Sibelius Scorchのインストーラーの起動に時間がかかる場合があります。\n"
                                          "その場合は、インストール画面が表示されるまでお待ちください。");
    EXPECT_EQ (setupNoticeText ("es_MX"), "En algunos casos, el instalador de Sibelius Scorch puede tardar unos minutos en iniciarse.\n"
                                          "Si es así, por favor espere hasta que aparezca la pantalla de instalación.");

    const auto dir = plektra::test::freshDir ("notice");
    const auto err = dir / "err.txt";
    const int status = plektra::test::runProgram ({ "env", "-u", "DISPLAY", "LANG=de_DE.UTF-8", "sh", "-c", "exec \"$0\" 2>\"$1\"", PLEKTRA_SETUP_NOTICE, err.string() });
    EXPECT_EQ (status, 0);
    std::ifstream in (err);
    std::string first, second;
    std::getline (in, first);
    std::getline (in, second);
    EXPECT_EQ (first, "In bestimmten Fällen dauert es eine Weile, ehe das „Sibelius Scorch”-Installationsprogramm hochgefahren wird.");
    EXPECT_EQ (second, "Warten Sie jedenfalls, bis das Installationsfenster erscheint.");
}
} // namespace
