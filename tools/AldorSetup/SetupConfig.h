#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace plektra::platform
{
class KeyStore;
}

// AldorSetup's configuration: its command line, the INI file that names the packages, the package
// records and the check of an installed version. Texts are UTF-8.
namespace plektra::tools::aldorsetup
{
// Primary language identifiers the program serves; every other one is served in English.
enum Language : std::uint16_t
{
    english = 0x09,
    japanese = 0x11,
    german = 0x07,
    french = 0x0C,
    spanish = 0x0A
};

// The language the setup serves for a primary language identifier.
Language servedLanguage (std::uint16_t primary);
// The primary language of a POSIX locale name ("de_DE.UTF-8"); English for anything unknown.
std::uint16_t languageOfLocale (const std::string& locale);
// The user's language from LANGUAGE, LC_ALL, LC_MESSAGES and LANG.
std::uint16_t userLanguage();

// A Windows-style INI file: sections and keys compared ignoring case, the first of equal names
// counting, values trimmed and freed of one pair of enclosing quotes, ";" comment lines.
class IniFile
{
public:
    IniFile() = default;
    static IniFile parse (const std::string& text);
    // nullopt when the file cannot be read.
    static std::optional<IniFile> load (const std::filesystem::path& file);

    // The value, or `fallback` when the key is missing.
    std::string get (const std::string& section, const std::string& key, const std::string& fallback = {}) const;
    bool has (const std::string& section, const std::string& key) const;

private:
    static std::string fold (const std::string& s);
    std::map<std::string, std::map<std::string, std::string>> sections;
};

enum class SetupType
{
    standard,
    single,
    discrete
};

// An item's state: off, on, or following the item with index `reference`.
struct InstallState
{
    enum Kind
    {
        off,
        on,
        follows
    } kind = off;
    int reference = -1;
    bool operator== (const InstallState&) const = default;
};

struct PackageItem
{
    int index = 0;
    std::string section;
    std::string packageName;
    std::string packageSize;
    std::string packageDesc;
    std::string installer;
    std::string option;
    std::string icon;
    std::string regKey;
    std::uint32_t version = 0;
    bool hidden = false;
    InstallState state;
    bool wait = true;
    bool done = false;
    // Set for a nested run (an IniFile item of a Single setup): the INI given to the program itself.
    std::string nestedIni;
};

inline constexpr int maximumItems = 32;

struct SetupInfo
{
    std::filesystem::path ownPath;
    std::filesystem::path setupFolder;
    std::string iniPath; // as given by "/i" (empty: the program's own name with ".INI")
    std::uint16_t language = english;
    int family = 1;
    bool resume = false;
    SetupType type = SetupType::standard;
    bool installAllShown = false;
    bool installAllOn = false;
    bool browse = false;
    bool adminRequired = false;
    bool balloon = false;
    std::string caption;
    std::string productLabel;
    bool postRun = false;
    int postRunDefault = 0;
    std::string postRunText;
    std::string postRunTarget;
    std::vector<PackageItem> items;
    std::string targetSection;
    bool itemsCut = false; // the target section names more packages than the setup holds

    int count() const { return static_cast<int> (items.size()); }
};

// The messages the load can show before it fails (each is followed by the caller's "Error: Some
// files are missing.").
enum class LoadProblem
{
    none,
    noTarget,          // "Error: TargetSection is not found."
    noPackage,         // "Error: No Package"
    rebootInformation, // "Error: Reboot information"
    tooManyItems,      // more items than the setup can hold
    noProduct,         // no product label could be made (also a missing INI file)
    postRunIncomplete  // PostRun without its description or program
};

// The resume state as far as the load needs it.
struct ResumeValues
{
    std::optional<std::uint32_t> itemCount;
    std::vector<std::optional<std::uint32_t>> itemStates; // index 0 is Item01
};

// The saved language and family of an interrupted run.
struct CurStatus
{
    std::uint16_t language;
    int family;
};
// Reads the switches into `info`, one argument at a time (paths hold slashes here, so a switch is
// an argument that begins with one): "/i" takes the rest of its argument or, standing alone, the
// next one. "/Reboot" as the only argument resumes when `savedStatus` is given.
void parseCommandLine (const std::vector<std::string>& arguments, SetupInfo& info, const std::optional<CurStatus>& savedStatus);

// Expands a leading "0:": "0:x" is x inside the setup folder, "0:/x" (or "0:\\x") x at the top of
// the file system that holds the setup folder (the stick or disc it was started from).
std::string resolvePath (const std::string& text, const std::filesystem::path& setupFolder);
// The top folder of the file system that holds `folder`.
std::filesystem::path mountRootOf (const std::filesystem::path& folder);

// A dotted version of up to four numbers packed as (a*256+b)<<16 | (c*256+d).
std::uint32_t parseVersion (const std::string& text);

// The section list the target section is searched in, for a language and family.
std::vector<std::string> targetSearchOrder (std::uint16_t language, int family);
// The language section ("COMMON-J" ...) for a language.
std::string languageSection (std::uint16_t language);

// Fills `info` from `ini`; `resume` supplies the saved values when `info.resume` is set.
LoadProblem loadSetupInfo (const IniFile& ini, SetupInfo& info, const ResumeValues& resume = {});

// The state of `item` with references followed: on or off.
bool resolveState (const SetupInfo& info, const InstallState& state);

// True when the item may be installed: no version to check, no installed version, or an installed
// one lower than the item's. The user's store is asked first, then the machine's, where a package
// that the system installs for every user records itself.
bool checkVersion (const PackageItem& item, platform::KeyStore& userKeys, platform::KeyStore* machineKeys);
inline constexpr const char* vendorKey = "Software\\MARLOW";

// An installer's option text split into arguments: blanks separate, double quotes group.
std::vector<std::string> splitArguments (const std::string& text);
} // namespace plektra::tools::aldorsetup
