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

std::string fileNotFoundText (const std::string& locale)
{
    const auto l = language (locale);
    if (l == "de")
        return "Fehler: Datei nicht gefunden.";
    if (l == "fr")
        return "Erreur: Fichier non trouvé.";
    if (l == "ja")
        return "エラー: ファイルが見つかりません。";
    if (l == "es")
        return "Error: Archivo no encontrado.";
    return "Error: File not found.";
}

std::string captionText (const std::string& locale)
{
    const auto l = language (locale);
    if (l == "de")
        return "ALDOR-Installationsprogramm";
    if (l == "fr")
        return "Installeur pour application ALDOR";
    if (l == "ja")
        return "ALDOR アプリケーション インストーラー";
    if (l == "es")
        return "Aplicación de instalación de ALDOR";
    return "ALDOR Application Installer";
}
} // namespace plektra::tools::applauncher
