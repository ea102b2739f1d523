/*
 * Turns a command line and an INI file into a filled SetupInfo, and later answers questions about
 * item states, installed versions and option text. parseCommandLine has to run before
 * loadSetupInfo, which reads the language, family and resume flag it sets. IniFile keeps the
 * parsed text under folded names, so lookups may spell sections and keys in either case.
 * loadSetupInfo picks one target section, lists its packages and then fills in their records. The
 * states it stores may point at other items, and resolveState follows those references through
 * info.items.
 */
#include "tools/AldorSetup/SetupConfig.h"

#include "platform/KeyStore.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace plektra::tools::aldorsetup
{
namespace
{
std::string lower (std::string s)
{
    // tolower accepts only the range of unsigned char (and EOF), so a byte of a UTF-8 sequence
    // must be cast before the call.
    for (auto& c : s)
        c = static_cast<char> (std::tolower (static_cast<unsigned char> (c)));
    return s;
}

bool equalsIgnoringCase (const std::string& a, const std::string& b)
{
    return lower (a) == lower (b);
}

bool startsWithIgnoringCase (const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && equalsIgnoringCase (text.substr (0, prefix.size()), prefix);
}

std::string trim (const std::string& s)
{
    const auto b = s.find_first_not_of (" \t\r\n");
    // A text of blanks alone leaves here; substr would throw if asked to start at npos.
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of (" \t\r\n");
    return s.substr (b, e - b + 1);
}

// At most `limit` characters (not bytes): a value is never cut inside a character.
std::string cut (const std::string& s, size_t limit)
{
    // UTF-8 continuation bytes have the top bits 10, so only bytes that begin a character are
    // counted. With limit 1, "äb" passes both bytes of "ä" and stops at "b".
    size_t chars = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char> (s[i]) & 0xC0) != 0x80 && chars++ == limit)
            return s.substr (0, i);
    return s;
}

bool isYes (const std::string& value)
{
    return equalsIgnoringCase (value, "Yes") || equalsIgnoringCase (value, "True");
}

// Zero means that the language has no section suffix, as with English and whatever is served as
// English. Callers must test for it before building a name.
char languageLetter (std::uint16_t language)
{
    switch (servedLanguage (language))
    {
        case japanese: return 'J';
        case german: return 'G';
        case french: return 'F';
        case spanish: return 'S';
        default: return 0;
    }
}

// A key of the language section, else of "COMMON"; nullopt when missing or empty in both.
std::optional<std::string> textKey (const IniFile& ini, std::uint16_t language, const std::string& key)
{
    // An empty value falls through like a missing key, so an empty Caption in COMMON-G still lets
    // the one in COMMON count. For English both entries are COMMON.
    for (const auto& section : { languageSection (language), std::string ("COMMON") })
        if (auto v = ini.get (section, key); ! v.empty())
            return v;
    return std::nullopt;
}

// A section is judged by its first package entry: one that exists but has nothing under key 1 is
// passed over as if absent.
bool isSectionPresent (const IniFile& ini, const std::string& section)
{
    return ! ini.get (section, "1").empty();
}

// Follows "$" references by calling itself with byName set. Outside a discrete setup, a plain
// value read directly gives on or off, while one reached by reference gives the index of the item
// to follow, so the link survives a later change of that item's state. If B has Install=Yes and A
// has Install=$B$, A follows B and is not itself stored as on.
InstallState installStateOf (const IniFile& ini, const SetupInfo& info, const std::string& section, bool byName, int depth)
{
    if (depth > maximumItems + 1)
        return {}; // a chain of references that comes round again counts as off
    const auto value = ini.get (section, "Install", "NO");
    if (! value.empty() && value[0] == '$')
    {
        if (info.type == SetupType::discrete)
            return { InstallState::on, -1 };
        // The closing "$" is optional: in "$B$" the last one is at 2 and one character is taken,
        // in "$B" it is at 0 and the whole rest is the name.
        const auto last = value.rfind ('$');
        const auto name = last > 0 ? value.substr (1, last - 1) : value.substr (1);
        return installStateOf (ini, info, name, true, depth + 1);
    }
    if (! byName)
    {
        // A plain value leaves a discrete item off, even Yes; only a leading "$" turns it on.
        if (info.type == SetupType::discrete)
            return {};
        return { isYes (value) ? InstallState::on : InstallState::off, -1 };
    }
    // info.items must already list all packages, since an item may refer to a later one. A name
    // that is not a listed item ends as off, whatever its own Install value says.
    for (const auto& item : info.items)
        if (equalsIgnoringCase (item.section, section))
            return { InstallState::follows, item.index };
    return {};
}
} // namespace

Language servedLanguage (std::uint16_t primary)
{
    switch (primary)
    {
        case japanese: return japanese;
        case german: return german;
        case french: return french;
        case spanish: return spanish;
        default: return english;
    }
}

std::uint16_t languageOfLocale (const std::string& locale)
{
    // Two letters decide, so "de" and "de_AT" both give German, and "C" or an empty text ends as
    // English.
    const auto code = lower (locale.substr (0, 2));
    if (code == "ja")
        return japanese;
    if (code == "de")
        return german;
    if (code == "fr")
        return french;
    if (code == "es")
        return spanish;
    return english;
}

std::uint16_t userLanguage()
{
    // The first variable that is set and not empty decides, even if its language is not served:
    // LANGUAGE=pl gives English although LANG=de_DE is set too.
    for (const char* v : { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" })
        if (const char* s = std::getenv (v); s != nullptr && *s != '\0')
            return languageOfLocale (s);
    return english;
}

// Names are stored and looked up through this one function; a lookup that skipped it would miss
// names written with capitals.
std::string IniFile::fold (const std::string& s)
{
    return lower (trim (s));
}

IniFile IniFile::parse (const std::string& text)
{
    IniFile ini;
    std::istringstream in (text);
    std::string line;
    // Points into ini.sections and stays valid while sections are added, because std::map does not
    // move its elements. It is null until the first header, and entries before that are ignored.
    std::map<std::string, std::string>* section = nullptr;
    bool first = true;
    while (std::getline (in, line))
    {
        // A byte order mark left in place would hide a "[" or ";" at the start of the first line.
        if (first && line.rfind ("\xEF\xBB\xBF", 0) == 0)
            line.erase (0, 3);
        first = false;
        // This also takes off the carriage return that getline leaves on lines ending in CR LF.
        const auto t = trim (line);
        if (t.empty() || t[0] == ';')
            continue;
        if (t[0] == '[')
        {
            const auto close = t.find (']');
            // A header without "]" takes the rest of the line as its name. A repeated section gets
            // the same map again, so its entries join the earlier ones.
            section = &ini.sections[fold (t.substr (1, close == std::string::npos ? std::string::npos : close - 1))];
            continue;
        }
        const auto eq = t.find ('=');
        if (section == nullptr || eq == std::string::npos)
            continue;
        // Trimming comes before the quotes are removed, so blanks inside the quotes are kept.
        auto value = trim (t.substr (eq + 1));
        // A lone quote is both front and back; the length test keeps it from passing as a pair.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr (1, value.size() - 2);
        section->emplace (fold (t.substr (0, eq)), value); // the first of equal names counts
    }
    return ini;
}

std::optional<IniFile> IniFile::load (const std::filesystem::path& file)
{
    std::ifstream in (file, std::ios::binary);
    if (! in)
        return std::nullopt;
    std::ostringstream text;
    // An empty file marks only the text stream as failed, so it loads as an INI without entries,
    // not as an unreadable one.
    text << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return parse (text.str());
}

std::string IniFile::get (const std::string& section, const std::string& key, const std::string& fallback) const
{
    const auto s = sections.find (fold (section));
    if (s == sections.end())
        return fallback;
    const auto k = s->second.find (fold (key));
    // A key that is present but empty gives its empty text, not the fallback.
    return k == s->second.end() ? fallback : k->second;
}

bool IniFile::has (const std::string& section, const std::string& key) const
{
    const auto s = sections.find (fold (section));
    return s != sections.end() && s->second.count (fold (key)) != 0;
}

// Switches match by their beginning, so "/german" counts as "/g". Later ones overwrite earlier
// ones, and an argument that matches none is ignored.
void parseCommandLine (const std::vector<std::string>& arguments, SetupInfo& info, const std::optional<CurStatus>& savedStatus)
{
    // A resume takes the saved values and skips the switches. Without a saved status "/Reboot"
    // goes on to the loop, matches nothing there and leaves info unchanged.
    if (arguments.size() == 1 && equalsIgnoringCase (trim (arguments[0]), "/Reboot"))
    {
        if (savedStatus)
        {
            info.resume = true;
            info.language = savedStatus->language;
            info.family = savedStatus->family;
            return;
        }
    }
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const auto& a = arguments[i];
        struct Pair
        {
            const char* text;
            std::uint16_t language;
            int family;
        };
        static const Pair threeLetter[] { { "/e9", english, 0 }, { "/ex", english, 1 }, { "/j9", japanese, 0 }, { "/jx", japanese, 1 } };
        static const Pair languageSwitch[] { { "/e", english, -1 }, { "/j", japanese, -1 }, { "/g", german, -1 },
                                             { "/f", french, -1 }, { "/s", spanish, -1 } };
        bool matched = false;
        // These must be tried before the shorter switches: "/e9" also begins with "/e", which
        // would set the language but not the family.
        for (const auto& p : threeLetter)
            if (! matched && startsWithIgnoringCase (a, p.text))
            {
                info.language = p.language;
                info.family = p.family;
                matched = true;
            }
        if (matched)
            continue;
        if (startsWithIgnoringCase (a, "/i"))
        {
            auto path = a.substr (2);
            // Advancing i keeps the loop from reading the path as a switch, as it would
            // "/etc/setup.ini", which begins with "/e". A final "/i" with nothing after it leaves
            // iniPath empty.
            if (trim (path).empty() && i + 1 < arguments.size())
                path = arguments[++i];
            info.iniPath = trim (path);
            continue;
        }
        for (const auto& p : languageSwitch)
            if (! matched && startsWithIgnoringCase (a, p.text))
            {
                info.language = p.language;
                matched = true;
            }
        if (matched)
            continue;
        if (startsWithIgnoringCase (a, "/9"))
            info.family = 0;
        else if (startsWithIgnoringCase (a, "/x"))
            info.family = 1;
    }
}

std::filesystem::path mountRootOf (const std::filesystem::path& folder)
{
    std::error_code ec;
    // Links and dot parts are resolved first, so that each step up reaches the real parent folder.
    auto at = std::filesystem::weakly_canonical (folder, ec);
    if (ec)
        at = folder;
    struct stat here {};
    if (::stat (at.c_str(), &here) != 0)
        return at.root_path();
    // Climbs while the parent is on the same device; a change of device number marks the mount
    // point. The root is its own parent, which ends the loop there.
    while (at.has_parent_path() && at.parent_path() != at)
    {
        struct stat up {};
        if (::stat (at.parent_path().c_str(), &up) != 0 || up.st_dev != here.st_dev)
            break;
        at = at.parent_path();
    }
    return at;
}

std::string resolvePath (const std::string& text, const std::filesystem::path& setupFolder)
{
    if (text.size() < 2 || text[0] != '0' || text.find (':') == std::string::npos)
        return text;
    auto rest = text.substr (2);
    std::replace (rest.begin(), rest.end(), '\\', '/');
    // The slash is dropped before joining because an absolute right side would replace the left
    // one. With the setup in /media/stick/setup and /media/stick the mount point, "0:\docs\a.txt"
    // becomes /media/stick/docs/a.txt.
    if (! rest.empty() && rest[0] == '/')
        return (mountRootOf (setupFolder) / rest.substr (1)).string();
    return (setupFolder / rest).string();
}

std::uint32_t parseVersion (const std::string& text)
{
    std::uint32_t parts[4] {};
    size_t start = 0;
    for (int n = 0; n < 4 && start <= text.size(); ++n)
    {
        const auto dot = text.find ('.', start);
        const auto piece = text.substr (start, dot == std::string::npos ? std::string::npos : dot - start);
        parts[n] = static_cast<std::uint32_t> (std::strtoul (piece.c_str(), nullptr, 10));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    // The masks hold each pair to 16 bits, so a large number in the last pair cannot spill into
    // the upper half.
    const auto high = (parts[0] * 256 + parts[1]) & 0xFFFFu;
    const auto low = (parts[2] * 256 + parts[3]) & 0xFFFFu;
    return (high << 16) | low;
}

std::string languageSection (std::uint16_t language)
{
    const char letter = languageLetter (language);
    return letter == 0 ? std::string ("COMMON") : std::string ("COMMON-") + letter;
}

// Family takes precedence over language: Japanese with family 0 gives WIN9X-J, WIN9X, WIN-J, WIN,
// and English gives WIN9X, WIN. The first one present is used.
std::vector<std::string> targetSearchOrder (std::uint16_t language, int family)
{
    const std::string first = family == 1 ? "WINXP" : "WIN9X";
    const char letter = languageLetter (language);
    if (letter == 0)
        return { first, "WIN" };
    const std::string suffix = std::string ("-") + letter;
    return { first + suffix, first, "WIN" + suffix, "WIN" };
}

// The caller must have set language, family, setupFolder, ownPath and resume in info. The function
// returns at the first problem and leaves what it has filled in so far, so info is complete only
// when the result is none.
LoadProblem loadSetupInfo (const IniFile& ini, SetupInfo& info, const ResumeValues& resume)
{
    info.items.clear();
    info.itemsCut = false;
    const std::string main = "MarlowSetup";
    const auto type = ini.get (main, "Type", "Standard");
    info.type = equalsIgnoringCase (type, "Single") ? SetupType::single : equalsIgnoringCase (type, "DISCRETE") ? SetupType::discrete : SetupType::standard;
    info.installAllShown = info.installAllOn = false;
    if (info.type == SetupType::discrete)
    {
        // The fallback marks a missing key, so an empty DefInstallAll still shows the choice,
        // switched off.
        const auto all = ini.get (main, "DefInstallAll", "-1");
        info.installAllShown = all != "-1";
        info.installAllOn = isYes (all);
    }
    info.browse = isYes (ini.get (main, "Browse", "No"));
    info.adminRequired = isYes (ini.get (main, "ReqAdminPriv", "No"));
    info.balloon = isYes (ini.get (main, "Balloon", "No"));

    const auto lang = info.language;
    info.caption = cut (textKey (ini, lang, "Caption").value_or ("ALDOR Application Installer"), 63);
    if (auto label = textKey (ini, lang, "ProductL"))
        info.productLabel = cut (*label, 63);
    else if (ini.has (main, "Product"))
        info.productLabel = cut (ini.get (main, "Product") + " Application Installer", 63);
    else
        return LoadProblem::noProduct;
    info.postRun = isYes (textKey (ini, lang, "PostRun").value_or (""));
    const auto postRunDef = textKey (ini, lang, "PostRunDef").value_or ("");
    info.postRunDefault = isYes (postRunDef) ? 1 : postRunDef == "$" ? 2 : 0;
    if (info.postRun)
    {
        const auto desc = textKey (ini, lang, "PostRunDesc");
        const auto app = textKey (ini, lang, "PostRunApp");
        if (! desc || ! app)
            return LoadProblem::postRunIncomplete;
        info.postRunText = cut (*desc, 127);
        info.postRunTarget = cut (resolvePath (*app, info.setupFolder), 255);
    }

    info.targetSection.clear();
    for (const auto& name : targetSearchOrder (lang, info.family))
        if (isSectionPresent (ini, name))
        {
            info.targetSection = name;
            break;
        }
    if (info.targetSection.empty())
        return LoadProblem::noTarget;

    // Numbers must run without gaps: with keys 1, 2 and 4 the list ends after 2. Sections are
    // collected here before any state is read, as installStateOf requires.
    for (int n = 1; n <= maximumItems; ++n)
    {
        const auto name = ini.get (info.targetSection, std::to_string (n));
        if (name.empty())
            break;
        PackageItem item;
        item.index = n - 1;
        item.section = cut (name, 31);
        info.items.push_back (item);
    }
    // Packages past the last the setup holds are not dropped unseen: the caller says so.
    info.itemsCut = info.count() == maximumItems && ! ini.get (info.targetSection, std::to_string (maximumItems + 1)).empty();
    if (info.items.empty())
        return LoadProblem::noPackage;
    // A missing saved count fails too, since an empty optional is unequal to any number. Saved
    // states are matched by position, so the list must have the same length.
    if (info.resume && resume.itemCount != static_cast<std::uint32_t> (info.count()))
        return LoadProblem::rebootInformation;

    for (auto& item : info.items)
    {
        const auto& s = item.section;
        item.packageName = cut (ini.get (s, "PackageName"), 65);
        item.hidden = item.packageName.empty();
        item.packageSize = cut (ini.get (s, "PackageSize"), 15);
        item.packageDesc = cut (ini.get (s, "PackageDesc"), 511);
        // Stays empty when Wait is missing or DEF_WAIT; the item then waits if it has an installer
        // and does not if it has none. A single setup ignores the key and does not wait.
        std::optional<bool> wait;
        if (info.type != SetupType::single && ini.has (s, "Wait"))
        {
            const auto w = ini.get (s, "Wait");
            if (isYes (w))
                wait = true;
            else if (! equalsIgnoringCase (w, "DEF_WAIT"))
                wait = false;
        }
        if (info.type == SetupType::single)
            wait = false;
        const auto nested = ini.get (s, "IniFile");
        if (info.type == SetupType::single && ! nested.empty())
        {
            item.nestedIni = cut (nested, 255);
            // The program's own path becomes the installer, and the Installer key is not read.
            item.installer = info.ownPath.string();
        }
        else
        {
            item.installer = cut (ini.get (s, "Installer"), 255);
            if (item.installer.empty() && ! wait)
                wait = false;
            item.installer = resolvePath (item.installer, info.setupFolder);
        }
        item.wait = wait.value_or (true);
        item.option = cut (ini.get (s, "Option"), 255);
        // Without an installer the option is itself treated as a path, so a leading "0:" is
        // expanded.
        if (item.installer.empty())
            item.option = resolvePath (item.option, info.setupFolder);
        if (info.resume)
        {
            const auto i = static_cast<size_t> (item.index);
            if (i >= resume.itemStates.size() || ! resume.itemStates[i])
                return LoadProblem::rebootInformation;
            item.state = { *resume.itemStates[i] != 0 ? InstallState::on : InstallState::off, -1 };
        }
        else
        {
            item.state = installStateOf (ini, info, s, false, 0);
            item.done = false;
        }
        if (auto icon = ini.get (s, "Icon"); ! icon.empty())
            item.icon = cut (resolvePath (icon, info.setupFolder), 127);
        item.version = parseVersion (ini.get (s, "Version"));
        if (item.version != 0)
            item.regKey = cut (ini.get (s, "RegKey"), 65);
    }
    return LoadProblem::none;
}

bool resolveState (const SetupInfo& info, const InstallState& state)
{
    // References are resolved at load to an item that holds a plain state, but a saved or chosen
    // state may point on again; follow at most as many steps as there are items.
    auto s = state;
    // A reference outside the list counts as off. So do two items that follow each other, because
    // the state is still a reference when the steps run out.
    for (int step = 0; step <= maximumItems && s.kind == InstallState::follows; ++step)
    {
        if (s.reference < 0 || s.reference >= info.count())
            return false;
        s = info.items[static_cast<size_t> (s.reference)].state;
    }
    return s.kind == InstallState::on;
}

bool checkVersion (const PackageItem& item, platform::KeyStore& userKeys, platform::KeyStore* machineKeys)
{
    if (item.version == 0 || item.regKey.empty())
        return true;
    const juce::String key = juce::String (vendorKey) + "\\" + juce::String::fromUTF8 (item.regKey.c_str());
    auto installed = userKeys.getDword (key, "Version");
    // The machine's store is asked only when the user's has no version; otherwise the user's entry
    // decides alone.
    if (! installed && machineKeys != nullptr)
        installed = machineKeys->getDword (key, "Version");
    if (! installed)
        return true;
    return *installed < item.version;
}

std::vector<std::string> splitArguments (const std::string& text)
{
    std::vector<std::string> args;
    std::string current;
    // The flag any records that an argument has begun, whatever its length: a pair of quotes with
    // nothing between gives an empty argument, while a run of blanks gives none.
    bool quoted = false, any = false;
    for (char c : text)
    {
        if (c == '"')
        {
            // Quotes may open inside a word and are dropped: a"b c"d gives the one argument "ab
            // cd". An unclosed quote groups to the end of the text.
            quoted = ! quoted;
            any = true;
        }
        else if ((c == ' ' || c == '\t') && ! quoted)
        {
            if (any)
                args.push_back (current);
            current.clear();
            any = false;
        }
        else
        {
            current += c;
            any = true;
        }
    }
    if (any)
        args.push_back (current);
    return args;
}
} // namespace plektra::tools::aldorsetup
