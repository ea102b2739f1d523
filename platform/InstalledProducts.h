#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The installed products, as the Windows Installer's product list gave them: from dpkg's record of
// the package, or from the manifest that `cmake --install` writes into <prefix>/share/plektra/.
namespace plektra::platform::installedproducts
{
struct Product
{
    std::string name;     // "Plektra"
    std::string version;  // "1.52.4"
    std::filesystem::path location; // the folder that holds the program
};

// The manifest's file name inside <prefix>/share/plektra/.
inline constexpr const char* manifestName = "installed-product";

// Reads a manifest ("Name=", "Version=", "Location=" lines). nullopt when it is missing or lacks one.
std::optional<Product> readManifest (const std::filesystem::path& file);

// The products dpkg records as installed among `packages`, through dpkg-query (never a shell);
// `adminDir` replaces dpkg's own database folder (tests). A package counts once its status is
// "installed"; its location is the folder of its file named `programName`.
std::vector<Product> fromDpkg (const std::vector<std::string>& packages, const std::string& programName,
                               const std::filesystem::path& adminDir = {});

// Every product found: the manifests beside `prefixes` first, then dpkg's record of "plektra".
std::vector<Product> list (const std::vector<std::filesystem::path>& prefixes, const std::filesystem::path& adminDir = {});
} // namespace plektra::platform::installedproducts
