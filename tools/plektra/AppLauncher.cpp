#include "tools/plektra/AppLauncher.h"

#include "platform/InstalledProducts.h"

#include <unistd.h>

namespace plektra::tools::applauncher
{
namespace
{
std::string language (const std::string& locale)
{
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
        if (::access (program.c_str(), X_OK) == 0)
            return program;
        return std::nullopt; // the first product of that name decides
    }
    return std::nullopt;
}

namespace
{
struct Texts
{
    const char* language;
    const char* caption;
    const char* fileNotFound;
};

// The English row comes first and stands for every language without a row of its own.
const Texts texts[] {
    { "en", "ALDOR Application Installer", "Error: File not found." },
    { "de", "ALDOR-Installationsprogramm", "Fehler: Datei nicht gefunden." },
    { "fr", "Installeur pour application ALDOR", "Erreur: Fichier non trouvé." },
    { "ja", "ALDOR アプリケーション インストーラー", "エラー: ファイルが見つかりません。" },
    { "es", "Aplicación de instalación de ALDOR", "Error: Archivo no encontrado." },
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
} // namespace plektra::tools::applauncher
