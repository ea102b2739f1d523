/*
 * Finds the installed program to start and supplies the fixed messages shown around starting and
 * installing it. The lookup goes through the platform's product list and settles on the first
 * entry with the right name. The text functions share one constant table: the locale's first two
 * letters pick a row, and the caller gets a copy of one column. No state changes between calls, so
 * they need no order.
 */
#include "tools/plektra/AppLauncher.h"

#include "platform/InstalledProducts.h"

#include <unistd.h>

namespace plektra::tools::applauncher
{
namespace
{
std::string language (const std::string& locale)
{
    // "de_DE.UTF-8" becomes "de"; an empty locale stays empty and "C" stays "C", and neither
    // matches a row.
    return locale.substr (0, 2);
}
} // namespace

std::optional<std::filesystem::path> findMainProgram (const std::vector<std::filesystem::path>& prefixes,
                                                      const std::filesystem::path& dpkgAdminDir)
{
    for (const auto& p : platform::installedproducts::list (prefixes, dpkgAdminDir))
    {
        if (p.name != "Plektra")
            continue;
        const auto program = p.location / "Plektra";
        // A missing file, a dangling link or a file the user may not execute all lead to nullopt.
        if (::access (program.c_str(), X_OK) == 0)
            return program;
        return std::nullopt; // the first product of that name decides
    }
    return std::nullopt;
}

namespace
{
// The rows below fill these fields by position, so a new field needs its place in all five. The
// strings must stay UTF-8, as tell decodes them so.
struct Texts
{
    const char* language;
    const char* caption;
    const char* fileNotFound;
    const char* setupNotice;
};

// The English row comes first and stands for every language without a row of its own.
const Texts texts[] {
    { "en", "ALDOR Application Installer", "Error: File not found.",
      "In certain cases, it may take some time for the Sibelius Scorch installer to start up.\n"
      "If so, please wait until the installation screen appears." },
    { "de", "ALDOR-Installationsprogramm", "Fehler: Datei nicht gefunden.",
      "In bestimmten Fällen dauert es eine Weile, ehe das „Sibelius Scorch”-Installationsprogramm hochgefahren wird.\n"
      "Warten Sie jedenfalls, bis das Installationsfenster erscheint." },
    { "fr", "Installeur pour application ALDOR", "Erreur: Fichier non trouvé.",
      "L’utilitaire d’installation “Sibelius Scorch” peut mettre un certain temps à démarrer.\n"
      "Veuillez donc attendre que la page d’installation apparaisse." },
    { "ja", "ALDOR アプリケーション インストーラー", "エラー: ファイルが見つかりません。",
      "Sibelius Scorchのインストーラーの起動に時間がかかる場合があります。\n"
      "その場合は、インストール画面が表示されるまでお待ちください。" },
    { "es", "Aplicación de instalación de ALDOR", "Error: Archivo no encontrado.",
      "En algunos casos, el instalador de Sibelius Scorch puede tardar unos minutos en iniciarse.\n"
      "Si es así, por favor espere hasta que aparezca la pantalla de instalación." },
};

const Texts& textsFor (const std::string& locale)
{
    for (const auto& t : texts)
        if (language (locale) == t.language)
            return t;
    return texts[0];
}
} // namespace

std::string fileNotFoundText (const std::string& locale)
{
    return textsFor (locale).fileNotFound;
}

std::string captionText (const std::string& locale)
{
    return textsFor (locale).caption;
}

std::string setupNoticeText (const std::string& locale)
{
    return textsFor (locale).setupNotice;
}
} // namespace plektra::tools::applauncher
