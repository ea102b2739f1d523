#include "device/setup/InstallManager.h"

#include "device/setup/SetupApi.h"
#include "platform/KeyStore.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <dlfcn.h>
#include <fstream>
#include <glob.h>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace plektra::setup
{
namespace
{
constexpr std::uint32_t errorFileNotFound = 2;
constexpr std::uint32_t errorAccessDenied = 5;
constexpr std::uint32_t errorInvalidData = 13;
constexpr std::uint32_t errorMoreData = 234;
constexpr std::uint32_t errorInvalidDevinstName = 0xE0000205;
constexpr std::uint32_t errorDevinstAlreadyExists = 0xE0000207;
constexpr std::uint32_t errorNoSuchDevinst = 0xE000020B;
constexpr std::uint32_t errorGeneralSyntax = 0xE0000003;
constexpr std::size_t multiStringBuffer = 1024;
constexpr const char* defaultEntryPoint = "CoDeviceInstall";
constexpr const char* trimSet = "\t\n\v\f\r ";

std::string upper (std::string s)
{
    std::transform (s.begin(), s.end(), s.begin(), [] (unsigned char c) { return static_cast<char> (std::toupper (c)); });
    return s;
}

std::string trim (const std::string& s)
{
    const auto b = s.find_first_not_of (trimSet);
    if (b == std::string::npos)
        return {};
    return s.substr (b, s.find_last_not_of (trimSet) - b + 1);
}

bool equalsIgnoringCase (const std::string& a, const std::string& b)
{
    return upper (a) == upper (b);
}

juce::String js (const std::string& s)
{
    return juce::String::fromUTF8 (s.c_str());
}

std::vector<std::string> toStrings (const juce::StringArray& a)
{
    std::vector<std::string> out;
    for (const auto& s : a)
        out.push_back (s.toStdString());
    return out;
}

bool readFile (const fs::path& p, std::string& out)
{
    std::ifstream in (p, std::ios::binary);
    if (! in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// Writes through a temporary file in the same folder, so a reader never sees half a file.
bool writeFileAtomically (const fs::path& p, const std::string& bytes, fs::perms perms)
{
    std::error_code ec;
    fs::create_directories (p.parent_path(), ec);
    const auto tmp = p.parent_path() / ("." + p.filename().string() + ".tmp");
    {
        std::ofstream out (tmp, std::ios::binary | std::ios::trunc);
        if (! out)
            return false;
        out.write (bytes.data(), static_cast<std::streamsize> (bytes.size()));
        out.flush();
        if (! out)
        {
            fs::remove (tmp, ec);
            return false;
        }
    }
    fs::permissions (tmp, perms, ec);
    fs::rename (tmp, p, ec);
    if (ec)
    {
        fs::remove (tmp, ec);
        return false;
    }
    return true;
}

std::uint32_t errnoCode()
{
    switch (errno)
    {
        case ENOENT: return errorFileNotFound;
        case EACCES:
        case EPERM:
        case EROFS: return errorAccessDenied;
        default: return static_cast<std::uint32_t> (errno);
    }
}

// The hive and key of an AddReg or clean-up line: only the machine's keys are ours.
bool isMachineRoot (const std::string& root)
{
    return equalsIgnoringCase (root, "HKLM") || equalsIgnoringCase (root, "HKEY_LOCAL_MACHINE");
}

std::optional<std::uint32_t> parseNumber (const std::string& text)
{
    const auto t = trim (text);
    if (t.empty())
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const auto v = std::strtoull (t.c_str(), &end, 0);
    if (errno != 0 || end == nullptr || *end != '\0' || v > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<std::uint32_t> (v);
}

// True for a unit name the installer may enable: a plain name of a user service or socket.
bool isUnitName (const std::string& name)
{
    if (! InstallManager::isPlainFileName (name))
        return false;
    for (const char* suffix : { ".service", ".socket" })
        if (name.size() > std::strlen (suffix) && name.compare (name.size() - std::strlen (suffix), std::string::npos, suffix) == 0)
            return true;
    return false;
}
} // namespace

InstallManager::InstallManager (SystemAccess a) : access (std::move (a))
{
    if (access.machineKeys == nullptr)
        access.machineKeys = SystemAccess::machineKeysUnder (access.root);
}

fs::path InstallManager::storeDir() const { return access.root / "var/lib/plektra/driver-store"; }
fs::path InstallManager::systemDir() const { return access.root / "var/lib/plektra/coinstallers"; }
fs::path InstallManager::logDir() const { return access.root / "var/log/plektra"; }

std::optional<fs::path> InstallManager::destinationDir (const std::string& entry) const
{
    const auto id = parseNumber (entry);
    if (! id)
        return std::nullopt;
    switch (*id)
    {
        case 11: return systemDir();
        case 70: return access.root / "etc/udev/rules.d";
        case 71:
            // Without root the user's own unit folder stands in for the system's.
            if (! access.privileged && ! access.userHome.empty())
                return access.userHome / ".config/systemd/user";
            return access.root / "etc/systemd/user";
        default: return std::nullopt;
    }
}

bool InstallManager::isPlainFileName (const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.size() > 255)
        return false;
    return name.find ('/') == std::string::npos && name.find ('\0') == std::string::npos && name.find ("..") == std::string::npos;
}

bool InstallManager::guidFromString (const char* text)
{
    if (text == nullptr)
        return false;
    const std::string s (text, strnlen (text, 99));
    if (s.size() != 38 || s.front() != '{' || s.back() != '}')
        return false;
    for (std::size_t i = 1; i < 37; ++i)
    {
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? s[i] != '-' : ! std::isxdigit (static_cast<unsigned char> (s[i])))
            return false;
    }
    return true;
}

std::optional<InfFile> InstallManager::openInf (const std::string& path, bool logFailure)
{
    std::string why;
    auto inf = InfFile::load (path, &why);
    if (! inf && logFailure)
    {
        const auto code = why == "cannot be opened" ? errorFileNotFound : errorGeneralSyntax;
        log (LogEntry::error, "error while opening '%s': error code 0x%08X\n", path.c_str(), code);
        if (code == errorGeneralSyntax)
            log (LogEntry::error, "'%s': %s\n", path.c_str(), why.c_str());
    }
    return inf;
}

// ---------------------------------------------------------------------------------------------
// Device nodes

bool InstallManager::readInfHardwareIds (const std::string& infPath, std::vector<std::string>& ids)
{
    const auto inf = openInf (infPath, true);
    if (! inf)
        return false;
    if (const auto* manufacturers = inf->section ("Manufacturer"))
        for (const auto& m : *manufacturers)
        {
            const auto models = InfFile::field (m, 1);
            if (! models)
            {
                log (LogEntry::error, "invalid line context for section \"Manufacturer\": error code %u\n", errorInvalidData);
                continue;
            }
            if (const auto* lines = inf->section (*models))
                for (const auto& line : *lines)
                    if (line.fields.size() >= 2)
                        ids.push_back (line.fields[1]);
        }
    return true;
}

std::vector<InstallManager::Node> InstallManager::allNodes()
{
    std::vector<Node> nodes;
    auto& keys = *access.machineKeys;
    const auto present = access.presentHardwareIds ? access.presentHardwareIds() : std::vector<std::string>();
    // One pass over the records: enumerator, device and instance are the three levels below Enum.
    for (auto& [instance, ids] : keys.getMultiStringsBelow (enumKey, "HardwareID", 3))
    {
        Node n;
        n.instanceId = instance.toStdString();
        n.hardwareIds = toStrings (ids);
        // Root-enumerated nodes are always there; the others while their device is plugged in.
        n.present = instance.startsWithIgnoreCase ("ROOT\\")
                    || std::any_of (present.begin(), present.end(), [&] (const std::string& id) {
                           return ! n.hardwareIds.empty() && equalsIgnoringCase (id, n.hardwareIds.front());
                       });
        nodes.push_back (std::move (n));
    }
    return nodes;
}

bool InstallManager::findDevNodes (const std::string& hardwareId, unsigned scanMode, std::vector<Node>& matches)
{
    if (hardwareId.empty())
    {
        log (LogEntry::error, "hardware ID is empty\n");
        return false;
    }
    if (scanMode > 1)
    {
        log (LogEntry::error, "value %d is an unexpected scan mode for device nodes\n", static_cast<int> (scanMode));
        return false;
    }
    const auto wanted = upper (trim (hardwareId));
    for (auto& n : allNodes())
        if ((scanMode == 0 || n.present) && ! n.hardwareIds.empty() && upper (trim (n.hardwareIds.front())) == wanted)
            matches.push_back (std::move (n));
    return true;
}

int InstallManager::enumerateDevNodes (const std::string& hardwareId, unsigned scanMode)
{
    std::vector<Node> matches;
    if (! findDevNodes (hardwareId, scanMode, matches))
    {
        log (LogEntry::error, "searching device nodes for hardware ID %s and scan mode %d failed\n", hardwareId.c_str(), static_cast<int> (scanMode));
        return -1;
    }
    return static_cast<int> (matches.size());
}

bool InstallManager::removeNode (const std::string& instanceId)
{
    auto& keys = *access.machineKeys;
    const auto path = juce::String (enumKey) + "\\" + js (instanceId);
    if (! keys.deleteKey (path))
        return false;
    // Leave no empty device or enumerator key behind.
    auto parts = juce::StringArray::fromTokens (js (instanceId), "\\", "");
    for (int depth = parts.size() - 1; depth > 0; --depth)
    {
        const auto parent = juce::String (enumKey) + "\\" + parts.joinIntoString ("\\", 0, depth);
        if (! keys.getSubKeyNames (parent).isEmpty())
            break;
        keys.deleteKeyIfLeaf (parent);
    }
    return true;
}

bool InstallManager::deleteDevNodes (const std::string& hardwareId, unsigned scanMode)
{
    std::vector<Node> matches;
    if (! findDevNodes (hardwareId, scanMode, matches))
    {
        log (LogEntry::error, "searching device nodes for hardware ID %s and scan mode %d failed\n", hardwareId.c_str(), static_cast<int> (scanMode));
        return false;
    }
    for (const auto& n : matches)
    {
        log (LogEntry::info, "deleting device node with hardware ID \"%s\" ...\n", hardwareId.c_str());
        if (! removeNode (n.instanceId))
            log (LogEntry::error, "SetupDiCallClassInstaller(DIF_REMOVE) failed for \"%s\": error code %u\n", hardwareId.c_str(), errorNoSuchDevinst);
    }
    return true;
}

bool InstallManager::findDevice (const std::string& hardwareId)
{
    const auto wanted = upper (hardwareId);
    log (LogEntry::info, "Search for Device ID: [%s]\n", hardwareId.c_str());
    for (const auto& n : allNodes())
    {
        if (! n.present)
            continue;
        for (const auto& id : n.hardwareIds)
        {
            log (LogEntry::info, "Compare device ID: [%s]\n", id.c_str());
            if (upper (id) == wanted)
            {
                log (LogEntry::info, "Found! [%s]\n", id.c_str());
                return true;
            }
        }
    }
    // A plugged-in device on which no driver was installed yet has no record, but it is there.
    if (access.presentHardwareIds)
        for (const auto& id : access.presentHardwareIds())
        {
            log (LogEntry::info, "Compare device ID: [%s]\n", id.c_str());
            if (upper (id) == wanted)
            {
                log (LogEntry::info, "Found! [%s]\n", id.c_str());
                return true;
            }
        }
    return false;
}

std::string InstallManager::freeInstanceId (const std::string& base)
{
    auto& keys = *access.machineKeys;
    for (int n = 0; n < 10000; ++n)
    {
        char suffix[8];
        std::snprintf (suffix, sizeof suffix, "%04d", n);
        const auto id = base + "\\" + suffix;
        if (! keys.keyExists (juce::String (enumKey) + "\\" + js (id)))
            return id;
    }
    return {};
}

std::uint32_t InstallManager::createNonPnPDevNode (const char* classGuid, const std::string& name, const std::string& description,
                                                   bool generateId, const std::string& hardwareId, bool& rebootRequired,
                                                   std::string& instanceId)
{
    rebootRequired = false;
    if (classGuid != nullptr && ! guidFromString (classGuid))
    {
        log (LogEntry::error, "GuidFromString: CLSIDFromString failed with error = 0x%08X (HRESULT)\n", 0x800401F3u);
        log (LogEntry::error, "CreateNonPnPDevNode: GuidFromString for \"%s\" failed with error = 0x%08X\n", classGuid, 1u);
        return 1;
    }
    std::uint32_t code = 0;
    std::string id;
    if (name.empty())
    {
        log (LogEntry::error, "CreateNonPnPDevice: invalid device name \"%s\"\n", name.c_str());
        code = PK_ERROR_INVALID_PARAMETER;
    }
    else if (generateId)
    {
        auto base = upper (name);
        std::replace (base.begin(), base.end(), '\\', '_');
        id = freeInstanceId ("ROOT\\" + base);
        if (id.empty())
            code = errorDevinstAlreadyExists;
    }
    else
    {
        // A whole instance ID: enumerator, device and instance, none of them empty.
        const auto parts = juce::StringArray::fromTokens (js (name), "\\", "");
        if (parts.size() != 3 || parts.contains ("") || name.find ('/') != std::string::npos)
            code = errorInvalidDevinstName;
        else if (access.machineKeys->keyExists (juce::String (enumKey) + "\\" + js (name)))
            code = errorDevinstAlreadyExists;
        else
            id = name;
    }
    if (code != 0)
    {
        if (code != PK_ERROR_INVALID_PARAMETER)
            log (LogEntry::error, "CreateNonPnPDevice: SetupDiCreateDeviceInfo failed with error = 0x%08X\n", code);
        log (LogEntry::error, "CreateNonPnPDevNode: device creation for \"%s\" failed with error = 0x%08X\n", hardwareId.c_str(), code);
        return code;
    }

    auto& keys = *access.machineKeys;
    const auto path = juce::String (enumKey) + "\\" + js (id);
    if (! keys.setMultiString (path, "HardwareID", juce::StringArray (js (hardwareId))))
    {
        log (LogEntry::error, "CreateNonPnPDevNode: setting hardware ID \"%s\" failed with error = 0x%08X\n", hardwareId.c_str(), errorAccessDenied);
        removeNode (id);
        return errorAccessDenied;
    }
    keys.setString (path, "ClassGUID", classGuid != nullptr ? js (classGuid) : "{00000000-0000-0000-0000-000000000000}");
    keys.setString (path, "DeviceDesc", js (description));
    log (LogEntry::info, "Reboot is not required.\n");
    instanceId = id;
    return 0;
}

int InstallManager::createNonPnPDevNodeFromInfFile (const std::string& infPath, const std::string& hardwareId)
{
    if (infPath.empty() || hardwareId.empty())
        return 3;
    std::error_code ec;
    const auto absolute = fs::absolute (infPath, ec).string();
    if (ec || absolute.size() >= 260)
        return 2;
    const auto id = hardwareId.substr (0, 255);
    const auto inf = openInf (absolute, false);
    if (! inf)
        return 2;
    const auto* version = inf->section ("Version");
    std::string className, classGuid;
    if (version != nullptr)
        for (const auto& l : *version)
        {
            if (equalsIgnoringCase (l.key, "Class") && ! l.fields.empty())
                className = l.fields[0];
            if (equalsIgnoringCase (l.key, "ClassGUID") && ! l.fields.empty())
                classGuid = l.fields[0];
        }
    if (className.empty() || className.size() >= 32 || ! guidFromString (classGuid.c_str()))
        return 2;
    bool reboot = false;
    std::string instance;
    if (createNonPnPDevNode (classGuid.c_str(), className, {}, true, id, reboot, instance) != 0)
        return 2;
    // The node stays registered either way; the result tells whether its driver went on.
    return updateDriver (id, absolute, true) ? 0 : 2;
}

// ---------------------------------------------------------------------------------------------
// Clean-up

std::uint32_t InstallManager::deleteInfCache()
{
    const auto dir = storeDir();
    log (LogEntry::info, "DeleteInfCache: Trying to delete all files named \"%s\" ...\n", (dir / "infcache.*").c_str());
    std::uint32_t first = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator (dir, ec))
    {
        const auto name = e.path().filename().string();
        if (name.rfind ("infcache.", 0) != 0)
            continue;
        if (fs::remove (e.path(), ec))
            log (LogEntry::info, "DeleteFile: file \"%s\" deleted.\n", e.path().c_str());
        else
        {
            const auto code = static_cast<std::uint32_t> (ec.value());
            log (LogEntry::error, "DeleteFile: delete file \"%s\" failed with error = 0x%08X\n", e.path().c_str(), code);
            if (first == 0)
                first = code;
        }
    }
    if (first != 0)
        log (LogEntry::error, "DeleteInfCache: DeleteAllFiles failed with error = 0x%08X\n", first);
    return first;
}

bool InstallManager::infContainsHardwareId (const std::string& infPath, const std::string& hardwareId)
{
    if (hardwareId.empty())
    {
        log (LogEntry::error, "hardware ID is empty\n");
        return false;
    }
    std::vector<std::string> ids;
    if (! readInfHardwareIds (infPath, ids))
    {
        log (LogEntry::error, "couldn´t open INF file \"%s\"\n", infPath.c_str());
        return false;
    }
    const auto wanted = upper (trim (hardwareId));
    return std::any_of (ids.begin(), ids.end(), [&] (const std::string& id) { return upper (trim (id)) == wanted; });
}

bool InstallManager::deleteInfFiles (const std::string& hardwareId, int scanMode)
{
    if (hardwareId.empty())
    {
        log (LogEntry::error, "hardware ID is empty\n");
        return false;
    }
    if (scanMode != 0 && scanMode != 1)
    {
        log (LogEntry::error, "value %d is an unexpected inf scan mode\n", scanMode);
        log (LogEntry::error, "error while seeking INF files that should be deleted\n");
        return false;
    }
    std::vector<fs::path> found;
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator (storeDir(), ec))
        files.push_back (e.path());
    std::sort (files.begin(), files.end());
    for (const auto& p : files)
    {
        const auto name = p.filename().string();
        const auto lower = juce::String (name).toLowerCase();
        if (! lower.endsWith (".inf") || (scanMode == 1 && ! lower.startsWith ("oem")))
            continue;
        if (infContainsHardwareId (p.string(), hardwareId))
            found.push_back (p);
    }
    if (! found.empty())
        if (const auto code = deleteInfCache(); code != 0)
            log (LogEntry::error, "DeleteInfFiles: DeleteInfCache failed with error = 0x%08X\n", code);
    for (const auto& p : found)
    {
        const auto s = p.string();
        const auto dot = s.rfind ('.');
        if (dot == std::string::npos || s.compare (dot, std::string::npos, ".inf") != 0)
        {
            log (LogEntry::error, "file %s is not an INF file and is not deleted\n", s.c_str());
            continue;
        }
        if (! fs::remove (p, ec))
        {
            log (LogEntry::error, "error while deleting file %s: error code %u\n", s.c_str(), static_cast<unsigned> (ec.value()));
            continue;
        }
        log (LogEntry::info, "file %s deleted\n", s.c_str());
        const auto pnf = s.substr (0, dot) + ".pnf";
        if (fs::remove (pnf, ec))
            log (LogEntry::info, "file %s deleted\n", pnf.c_str());
        else
            log (LogEntry::error, "error while deleting file %s: error code %u\n", pnf.c_str(), static_cast<unsigned> (ec ? ec.value() : ENOENT));
    }
    return true;
}

bool InstallManager::walkInstallSection (const InfFile& inf, const std::string& key, std::vector<std::string>& sections)
{
    auto fits = [] (const InfFile::Line& l) {
        if (l.text.size() >= 260)
            return false;
        return std::all_of (l.fields.begin(), l.fields.end(), [] (const std::string& f) { return f.size() < 260; });
    };
    const auto* manufacturers = inf.section ("Manufacturer");
    if (manufacturers == nullptr || manufacturers->empty() || ! fits (manufacturers->front()))
        return false;
    const auto modelsName = InfFile::field (manufacturers->front(), 1);
    const auto* models = modelsName ? inf.section (*modelsName) : nullptr;
    if (models == nullptr || models->empty() || ! fits (models->front()))
        return false;
    const auto installName = InfFile::field (models->front(), 1);
    const auto* install = installName ? inf.section (*installName) : nullptr;
    if (install == nullptr)
        return false;
    for (const auto& l : *install)
        if (equalsIgnoringCase (l.key, key))
        {
            if (! fits (l))
                return false;
            sections = l.fields;
            return true;
        }
    return false;
}

int InstallManager::deleteAsio (const std::string& infPath)
{
    const auto inf = openInf (infPath, false);
    std::vector<std::string> sections;
    if (! inf || ! walkInstallSection (*inf, "AddReg", sections))
        return 0;
    // True only when every key the ASIO sections name is gone: a key that keeps sub-keys stays, and
    // then the result says so.
    bool allGone = true;
    bool any = false;
    for (const auto& name : sections)
    {
        if (name.find ("ASIO") == std::string::npos)
            continue;
        const auto* lines = inf->section (name);
        if (lines == nullptr)
        {
            allGone = false;
            continue;
        }
        for (std::size_t i = 0; i < std::min<std::size_t> (2, lines->size()); ++i)
        {
            const auto key = InfFile::field ((*lines)[i], 2);
            if (! key || key->empty())
                continue;
            any = true;
            auto& keys = *access.machineKeys;
            keys.deleteKeyIfLeaf (js (*key));
            if (keys.keyExists (js (*key)))
                allGone = false;
        }
    }
    return any && allGone ? 1 : 0;
}

int InstallManager::deletePanel (const std::string& infPath)
{
    const auto inf = openInf (infPath, false);
    std::vector<std::string> sections;
    if (! inf || ! walkInstallSection (*inf, "AddReg", sections))
        return 0;
    auto& keys = *access.machineKeys;
    std::vector<std::string> units;
    auto deleteValue = [&] (const std::string& key, const std::string& value) {
        // A start entry names the unit that starts the initialiser: gone means disabled.
        if (equalsIgnoringCase (key, runKey))
            if (auto data = keys.getString (js (key), js (value)); data && isUnitName (data->toStdString()))
                units.push_back (data->toStdString());
        keys.deleteValue (js (key), js (value));
    };
    for (const auto& name : sections)
        if (const auto* lines = inf->section (name))
            for (const auto& l : *lines)
            {
                const auto key = InfFile::field (l, 2);
                const auto value = InfFile::field (l, 3);
                if (key && value && key->find ("Software\\Microsoft") != std::string::npos)
                    deleteValue (*key, *value);
            }
    int result = 0;
    if (const auto* start = inf->section ("StartPanel"); start != nullptr && ! start->empty())
    {
        const auto key = InfFile::field (start->front(), 2);
        const auto value = InfFile::field (start->front(), 3);
        if (key && value)
        {
            deleteValue (*key, *value);
            result = 1;
        }
    }
    if (! units.empty())
        setUnits (units, false);
    return result;
}

bool InstallManager::deleteSystemFile (const std::string& fileName, const fs::path& folder)
{
    if (! isPlainFileName (fileName))
    {
        log (LogEntry::error, "refused to remove \"%s\": not a plain file name\n", fileName.c_str());
        return false;
    }
    std::error_code ec;
    if (fs::remove (folder / fileName, ec))
    {
        log (LogEntry::info, "Success - remove %s\r\n", fileName.c_str());
        return true;
    }
    return false;
}

int InstallManager::deleteCopyList (const std::string& infPath)
{
    const auto inf = openInf (infPath, false);
    std::vector<std::string> sections;
    if (! inf || ! walkInstallSection (*inf, "CopyFiles", sections))
        return 0;
    int result = 0;
    for (const auto& name : sections)
    {
        result = 0;
        const auto* lines = inf->section (name);
        const auto folder = [&]() -> std::optional<fs::path> {
            if (const auto* dirs = inf->section ("DestinationDirs"))
            {
                for (const auto& d : *dirs)
                    if (equalsIgnoringCase (d.key, name) && ! d.fields.empty())
                        return destinationDir (d.fields[0]);
                for (const auto& d : *dirs)
                    if (equalsIgnoringCase (d.key, "DefaultDestDir") && ! d.fields.empty())
                        return destinationDir (d.fields[0]);
            }
            return std::nullopt;
        }();
        if (lines == nullptr)
            continue;
        if (! folder)
        {
            log (LogEntry::error, "section \"%s\" has no destination folder of ours\n", name.c_str());
            continue;
        }
        // Units are disabled before their files go, so no enablement link is left pointing nowhere.
        std::vector<std::string> units;
        for (const auto& l : *lines)
            if (const auto file = InfFile::field (l, 1); file && isUnitName (*file) && fs::exists (*folder / *file))
                units.push_back (*file);
        setUnits (units, false);
        for (const auto& l : *lines)
            if (const auto file = InfFile::field (l, 1))
                deleteSystemFile (*file, *folder);
        result = 1;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Installation services

bool InstallManager::copyOemInf (const std::string& infPath)
{
    std::string why;
    const auto inf = InfFile::load (infPath, &why);
    std::string bytes;
    if (! inf || ! readFile (infPath, bytes))
    {
        log (LogEntry::error, "ZIVORID_CopyOEMInf: SetupCopyOEMInf failed, error=0x%08X\n", why == "cannot be opened" ? errorFileNotFound : errorGeneralSyntax);
        return false;
    }
    std::error_code ec;
    const auto store = storeDir();
    fs::create_directories (store, ec);
    const auto source = fs::absolute (infPath, ec).parent_path().string();
    // The same package staged before keeps its name, as the platform's store does.
    int free = -1;
    for (int n = 0; n < 10000; ++n)
    {
        const auto staged = store / ("oem" + std::to_string (n) + ".inf");
        std::string existing;
        if (! fs::exists (staged, ec))
        {
            if (free < 0)
                free = n;
            if (n > free + 64)
                break;
            continue;
        }
        std::string pnf;
        if (readFile (staged, existing) && existing == bytes)
        {
            // Keep the newest source folder, from which the package's files are copied.
            writeFileAtomically (store / ("oem" + std::to_string (n) + ".pnf"), source + "\n", fs::perms (0644));
            return true;
        }
    }
    if (free < 0)
        return false;
    const auto name = "oem" + std::to_string (free);
    if (! writeFileAtomically (store / (name + ".inf"), bytes, fs::perms (0644))
        || ! writeFileAtomically (store / (name + ".pnf"), source + "\n", fs::perms (0644)))
    {
        log (LogEntry::error, "ZIVORID_CopyOEMInf: SetupCopyOEMInf failed, error=0x%08X\n", errnoCode());
        return false;
    }
    // The cache lists the staged packages; it is rebuilt whenever one comes or goes.
    std::string cache;
    for (const auto& e : fs::directory_iterator (store, ec))
        if (e.path().extension() == ".inf")
            cache += e.path().filename().string() + "\n";
    writeFileAtomically (store / "infcache.1", cache, fs::perms (0644));
    return true;
}

std::vector<fs::path> InstallManager::stagedPackagesFor (const std::string& hardwareId)
{
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator (storeDir(), ec))
    {
        const auto name = e.path().filename().string();
        if (name.rfind ("oem", 0) != 0 || e.path().extension() != ".inf")
            continue;
        std::vector<std::string> ids;
        if (! readInfHardwareIds (e.path().string(), ids))
            continue;
        if (std::any_of (ids.begin(), ids.end(), [&] (const std::string& id) { return equalsIgnoringCase (trim (id), trim (hardwareId)); }))
            found.push_back (e.path());
    }
    std::sort (found.begin(), found.end(), [] (const fs::path& a, const fs::path& b) {
        return std::stoi (a.stem().string().substr (3)) < std::stoi (b.stem().string().substr (3));
    });
    return found;
}

// The candidates of one installation as the co-installers see them.
struct CandidateSet
{
    std::vector<InstallManager::Candidate>* list;

    static CandidateSet& of (void* owner) { return *static_cast<CandidateSet*> (owner); }
    static std::uint32_t enumInfo (void* owner, const PKDeviceRecord*, std::uint32_t, std::uint32_t index, PKDriverRecord* out)
    {
        auto& l = *of (owner).list;
        if (index >= l.size())
            return PK_ERROR_NO_MORE_ITEMS;
        std::memset (out, 0, sizeof *out);
        std::snprintf (out->description, sizeof out->description, "%s", l[index].description.c_str());
        std::snprintf (out->manufacturerName, sizeof out->manufacturerName, "%s", l[index].manufacturer.c_str());
        std::snprintf (out->providerName, sizeof out->providerName, "%s", l[index].provider.c_str());
        return 0;
    }
    static std::uint32_t detail (void* owner, const PKDeviceRecord*, std::uint32_t, std::uint32_t index, PKDriverDetail* out)
    {
        auto& l = *of (owner).list;
        if (index >= l.size())
            return PK_ERROR_NO_MORE_ITEMS;
        std::snprintf (out->infFileName, sizeof out->infFileName, "%s", l[index].inf.c_str());
        return l[index].inf.string().size() < sizeof out->infFileName ? 0u : static_cast<std::uint32_t> (PK_ERROR_INSUFFICIENT_BUFFER);
    }
    static std::uint32_t getParams (void* owner, const PKDeviceRecord*, std::uint32_t, std::uint32_t index, PKDriverInstallParams* out)
    {
        auto& l = *of (owner).list;
        if (index >= l.size())
            return PK_ERROR_NO_MORE_ITEMS;
        out->rank = l[index].rank;
        out->flags = 0;
        return 0;
    }
    static std::uint32_t setParams (void* owner, const PKDeviceRecord*, std::uint32_t, std::uint32_t index, const PKDriverInstallParams* in)
    {
        auto& l = *of (owner).list;
        if (index >= l.size())
            return PK_ERROR_NO_MORE_ITEMS;
        l[index].rank = in->rank;
        return 0;
    }
    static std::uint32_t deviceParams (void*, const PKDeviceRecord*, PKDeviceInstallParams* out)
    {
        out->flags = 0;
        return 0;
    }
};

void InstallManager::forEachCoinstaller (const std::string& classGuid, const std::function<void (PKCoinstallerEntry entry)>& call)
{
    if (classGuid.empty())
        return;
    const auto entries = access.machineKeys->getMultiString (coinstallersKey, js (classGuid));
    if (! entries)
        return;
    prepareCoinstallers();
    for (const auto& e : *entries)
    {
        const auto comma = e.indexOfChar (',');
        const auto file = (comma < 0 ? e : e.substring (0, comma)).trim().toStdString();
        const auto entry = (comma < 0 ? juce::String (defaultEntryPoint) : e.substring (comma + 1).trim()).toStdString();
        if (! isPlainFileName (file))
            continue;
        const auto path = systemDir() / file;
        void* lib = ::dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (lib == nullptr)
        {
            log (LogEntry::error, "co-installer \"%s\" cannot be loaded: %s\n", path.c_str(), ::dlerror());
            continue;
        }
        if (auto fn = reinterpret_cast<PKCoinstallerEntry> (::dlsym (lib, entry.c_str())))
            call (fn);
        ::dlclose (lib);
    }
}

void InstallManager::prepareCoinstallers()
{
    std::error_code ec;
    if (access.privileged)
        fs::create_directories (logDir(), ec);
    // A co-installer logs under the root it was loaded for; it learns it when it is loaded.
    if (access.root != "/")
        ::setenv ("PLEKTRA_SETUP_ROOT", access.root.c_str(), 1);
}

void InstallManager::callCoinstallers (const std::string& classGuid, std::uint32_t request)
{
    rankCandidates (classGuid, {}, request);
}

std::vector<InstallManager::Candidate> InstallManager::rankCandidates (const std::string& classGuid, std::vector<Candidate> candidates,
                                                                       std::uint32_t request)
{
    CandidateSet owner { &candidates };
    PKDeviceSet set { &owner, CandidateSet::enumInfo, CandidateSet::detail, CandidateSet::getParams, CandidateSet::setParams, CandidateSet::deviceParams };
    PKDeviceRecord device {};
    PKCoinstallerContext context {};
    forEachCoinstaller (classGuid, [&] (PKCoinstallerEntry entry) { entry (request, &set, &device, &context); });
    return candidates;
}

bool InstallManager::applyAddReg (const InfFile& inf, const std::string& section, std::vector<std::string>& units)
{
    const auto* lines = inf.section (section);
    if (lines == nullptr)
    {
        log (LogEntry::error, "AddReg section \"%s\" is missing\n", section.c_str());
        return false;
    }
    auto& keys = *access.machineKeys;
    bool ok = true;
    for (const auto& l : *lines)
    {
        const auto root = InfFile::field (l, 1);
        const auto key = InfFile::field (l, 2);
        const auto name = InfFile::field (l, 3).value_or ("");
        const auto flags = parseNumber (InfFile::field (l, 4).value_or ("0")).value_or (0);
        const auto data = InfFile::field (l, 5).value_or ("");
        if (! root || ! key || ! isMachineRoot (*root) || key->find ('\0') != std::string::npos)
        {
            log (LogEntry::error, "AddReg line in \"%s\" is not for the machine's keys and is skipped\n", section.c_str());
            ok = false;
            continue;
        }
        bool written = true;
        const auto type = flags & 0xFFFF0001u;
        if (type == 0x00010001u)
        {
            const auto v = parseNumber (data);
            written = v.has_value() && keys.setDword (js (*key), js (name), *v);
        }
        else if ((flags & 0x00010000u) != 0)
        {
            juce::StringArray list;
            if ((flags & 0x8u) != 0) // append: an entry that is there already is not added twice
                if (auto old = keys.getMultiString (js (*key), js (name)))
                    list = *old;
            for (std::size_t i = 4; i < l.fields.size(); ++i)
                if (! list.contains (js (l.fields[i])))
                    list.add (js (l.fields[i]));
            written = keys.setMultiString (js (*key), js (name), list);
        }
        else
            written = keys.setString (js (*key), js (name), js (data));
        if (! written)
        {
            log (LogEntry::error, "writing \"%s\\%s\" failed: the machine key store is out of reach\n", key->c_str(), name.c_str());
            ok = false;
        }
        else if (equalsIgnoringCase (*key, runKey) && isUnitName (data))
            units.push_back (data);
    }
    return ok;
}

bool InstallManager::copyFilesSection (const InfFile& inf, const std::string& section, const fs::path& sourceDir,
                                       std::vector<std::string>& units)
{
    const auto* lines = inf.section (section);
    std::optional<fs::path> folder;
    if (const auto* dirs = inf.section ("DestinationDirs"))
    {
        for (const auto& d : *dirs)
            if (! folder && equalsIgnoringCase (d.key, section) && ! d.fields.empty())
                folder = destinationDir (d.fields[0]);
        for (const auto& d : *dirs)
            if (! folder && equalsIgnoringCase (d.key, "DefaultDestDir") && ! d.fields.empty())
                folder = destinationDir (d.fields[0]);
    }
    if (lines == nullptr || ! folder)
    {
        log (LogEntry::error, "CopyFiles section \"%s\" is missing or has no destination folder of ours\n", section.c_str());
        return false;
    }
    const bool rulesFolder = *folder == access.root / "etc/udev/rules.d";
    if (rulesFolder && ! access.privileged)
    {
        log (LogEntry::warning, "without root the udev rule is not installed: the real interface stays out of reach\n");
        return true;
    }
    bool ok = true;
    std::error_code ec;
    fs::create_directories (*folder, ec);
    for (const auto& l : *lines)
    {
        const auto file = InfFile::field (l, 1);
        const auto source = InfFile::field (l, 2).value_or (file.value_or (""));
        if (! file || ! isPlainFileName (*file) || ! isPlainFileName (source))
        {
            log (LogEntry::error, "refused to copy \"%s\": not a plain file name\n", file.value_or ("").c_str());
            ok = false;
            continue;
        }
        std::string bytes;
        if (! readFile (sourceDir / source, bytes))
        {
            log (LogEntry::error, "CopyFile: copy file \"%s\" to \"%s\" failed with error = 0x%08X\n", (sourceDir / source).c_str(),
                 (*folder / *file).c_str(), errorFileNotFound);
            ok = false;
            continue;
        }
        const bool executable = ::access ((sourceDir / source).c_str(), X_OK) == 0;
        if (! writeFileAtomically (*folder / *file, bytes, fs::perms (executable ? 0755 : 0644)))
        {
            log (LogEntry::error, "CopyFile: copy file \"%s\" to \"%s\" failed with error = 0x%08X\n", (sourceDir / source).c_str(),
                 (*folder / *file).c_str(), errnoCode());
            ok = false;
            continue;
        }
        log (LogEntry::info, "CopyFile: \"%s\" copied to \"%s\".\n", (sourceDir / source).c_str(), (*folder / *file).c_str());
        if (juce::String (*file).endsWith (".socket"))
            units.push_back (*file);
    }
    return ok;
}

void InstallManager::setUnits (const std::vector<std::string>& units, bool enable)
{
    if (units.empty() || ! access.run)
        return;
    std::vector<std::string> argv { "systemctl" };
    if (access.privileged)
    {
        if (access.root != "/")
            argv.push_back ("--root=" + access.root.string());
        argv.push_back ("--global");
    }
    else
        argv.push_back ("--user");
    argv.push_back (enable ? "enable" : "disable");
    for (const auto& u : units)
        if (isUnitName (u))
            argv.push_back (u);
    const int status = access.run (argv);
    if (status != 0)
        log (LogEntry::error, "systemctl %s failed with exit status %d\n", enable ? "enable" : "disable", status);
}

bool InstallManager::installPackage (const fs::path& staged, const std::string& hardwareId)
{
    const auto inf = openInf (staged.string(), true);
    if (! inf)
        return false;
    std::string source;
    auto pnf = staged;
    pnf.replace_extension (".pnf");
    if (! readFile (pnf, source))
        source = staged.parent_path().string();
    source = trim (source);

    // The model line that names the ID gives the install section.
    std::string install;
    if (const auto* manufacturers = inf->section ("Manufacturer"))
        for (const auto& m : *manufacturers)
            if (const auto models = InfFile::field (m, 1))
                if (const auto* lines = inf->section (*models))
                    for (const auto& l : *lines)
                        for (std::size_t i = 1; i < l.fields.size() && install.empty(); ++i)
                            if (equalsIgnoringCase (trim (l.fields[i]), trim (hardwareId)))
                                install = l.fields[0];
    const auto* section = install.empty() ? nullptr : inf->section (install);
    if (section == nullptr)
    {
        log (LogEntry::error, "%s has no install section for %s\n", staged.c_str(), hardwareId.c_str());
        return false;
    }
    bool ok = true;
    std::vector<std::string> units;
    for (const auto& l : *section)
    {
        if (equalsIgnoringCase (l.key, "CopyFiles"))
            for (const auto& s : l.fields)
                ok = copyFilesSection (*inf, s, source, units) && ok;
        else if (equalsIgnoringCase (l.key, "AddReg"))
            for (const auto& s : l.fields)
                ok = applyAddReg (*inf, s, units) && ok;
    }
    if (! ok)
        return false;
    setUnits (units, true);

    // A record for each plugged-in device the driver now serves; none plugged in is no failure.
    const auto present = access.presentHardwareIds ? access.presentHardwareIds() : std::vector<std::string>();
    const auto count = std::count_if (present.begin(), present.end(), [&] (const std::string& id) { return equalsIgnoringCase (id, hardwareId); });
    std::vector<Node> existing;
    findDevNodes (hardwareId, 0, existing);
    for (auto n = static_cast<long> (existing.size()); n < count; ++n)
    {
        Node made;
        made.instanceId = freeInstanceId (upper (hardwareId));
        access.machineKeys->setMultiString (juce::String (enumKey) + "\\" + js (made.instanceId), "HardwareID",
                                            juce::StringArray (js (hardwareId)));
        existing.push_back (made);
    }
    for (const auto& n : existing)
        access.machineKeys->setString (juce::String (enumKey) + "\\" + js (n.instanceId), "Driver", js (staged.filename().string()));
    if (access.privileged)
        rescan();
    return true;
}

bool InstallManager::updateDriver (const std::string& hardwareId, const std::string& infPath, bool quiet)
{
    auto failed = [&] (std::uint32_t code) {
        if (! quiet)
            log (LogEntry::info, "ZIVORID_UpdateDriver: UpdateDriverForPlugAndPlayDevices failed, error=0x%08X\n", code);
        return false;
    };
    if (hardwareId.empty() || infPath.empty())
        return failed (PK_ERROR_INVALID_PARAMETER);
    const auto inf = openInf (infPath, true);
    if (! inf)
        return failed (errorFileNotFound);
    std::vector<std::string> ids;
    readInfHardwareIds (infPath, ids);
    if (std::none_of (ids.begin(), ids.end(), [&] (const std::string& id) { return equalsIgnoringCase (trim (id), trim (hardwareId)); }))
        return failed (0xE000022Bu); // no driver of that INF fits the ID
    if (! copyOemInf (infPath))
        return failed (errorAccessDenied);

    std::string classGuid;
    if (const auto* version = inf->section ("Version"))
        for (const auto& l : *version)
            if (equalsIgnoringCase (l.key, "ClassGUID") && ! l.fields.empty())
                classGuid = l.fields[0];

    std::string given;
    readFile (infPath, given);
    std::vector<Candidate> candidates;
    std::uint32_t next = 0x00FF1000;
    for (const auto& p : stagedPackagesFor (hardwareId))
    {
        Candidate c;
        c.inf = p;
        std::string bytes;
        readFile (p, bytes);
        // The package asked for is the platform's first choice; a co-installer may pick another.
        c.rank = bytes == given ? 0x00FF0000u : next++;
        if (const auto staged = InfFile::load (p))
            if (const auto* strings = staged->section ("Strings"))
                for (const auto& l : *strings)
                {
                    if (equalsIgnoringCase (l.key, "DeviceDesc") && ! l.fields.empty())
                        c.description = l.fields[0];
                    if (equalsIgnoringCase (l.key, "Mfg") && ! l.fields.empty())
                        c.manufacturer = c.provider = l.fields[0];
                }
        candidates.push_back (std::move (c));
    }
    candidates = rankCandidates (classGuid, std::move (candidates));
    if (candidates.empty())
        return failed (errorFileNotFound);
    const auto best = std::min_element (candidates.begin(), candidates.end(), [] (const Candidate& a, const Candidate& b) { return a.rank < b.rank; });
    log (LogEntry::info, "installing %s for %s\n", best->inf.c_str(), hardwareId.c_str());
    callCoinstallers (classGuid, PK_DIF_ALLOW_INSTALL);
    callCoinstallers (classGuid, PK_DIF_INSTALLDEVICEFILES);
    if (! installPackage (best->inf, hardwareId))
        return failed (errorAccessDenied);
    callCoinstallers (classGuid, PK_DIF_REGISTER_COINSTALLERS);
    callCoinstallers (classGuid, PK_DIF_INSTALLINTERFACES);
    callCoinstallers (classGuid, PK_DIF_INSTALLDEVICE);
    restartEndedPrograms();
    return true;
}

bool InstallManager::rescan()
{
    if (! access.privileged)
    {
        log (LogEntry::warning, "Rescan: without root udev is left alone; the real interface stays out of reach\n");
        return true;
    }
    if (! access.triggerUdev)
    {
        log (LogEntry::info, "Rescan: udev is left alone for the installation root %s\n", access.root.c_str());
        return true;
    }
    if (! access.run)
        return false;
    if (const int s = access.run ({ "udevadm", "control", "--reload" }); s != 0)
    {
        log (LogEntry::error, "CM_Locate_DevNode failed with error code %u (defined in cfgmgr32.h)\n", static_cast<unsigned> (s));
        return false;
    }
    const int t1 = access.run ({ "udevadm", "trigger", "--action=add", "--subsystem-match=usb", "--attr-match=idVendor=2e7a",
                                 "--attr-match=idProduct=0300" });
    const int t2 = access.run ({ "udevadm", "trigger", "--action=add", "--subsystem-match=hidraw" });
    const int t3 = access.run ({ "udevadm", "settle", "--timeout=10" });
    if (t1 != 0 || t2 != 0 || t3 != 0)
    {
        log (LogEntry::error, "CM_Reenumerate_DevNode failed with error code %u (defined in cfgmgr32.h)\n",
             static_cast<unsigned> (t1 != 0 ? t1 : t2 != 0 ? t2 : t3));
        return false;
    }
    return true;
}

std::uint32_t InstallManager::isInstallationPending (bool& pending)
{
    pending = access.deviceEventsPending && access.deviceEventsPending();
    return 0;
}

namespace
{
struct Registration
{
    std::string fileName, entry;
    bool defaultEntry;
    std::string text() const { return fileName + "," + entry; }
    bool sameAs (const std::string& existing) const
    {
        return existing == text() || (defaultEntry && existing == fileName);
    }
};

Registration registrationOf (const std::string& pathAndName, const std::string& entryPoint)
{
    Registration r;
    r.fileName = fs::path (pathAndName).filename().string();
    r.defaultEntry = entryPoint.empty() || entryPoint == defaultEntryPoint;
    r.entry = entryPoint.empty() ? defaultEntryPoint : entryPoint;
    return r;
}

// The registry's multi-string read into a 1024-byte buffer: the same codes for the same cases.
std::uint32_t queryMultiString (platform::KeyStore& keys, const char* key, const std::string& name, juce::StringArray& out)
{
    out.clear();
    switch (keys.getValueType (key, js (name)))
    {
        case platform::KeyStore::ValueType::none: return errorFileNotFound;
        case platform::KeyStore::ValueType::multiString: break;
        default: return errorInvalidData;
    }
    auto list = keys.getMultiString (key, js (name)).value_or (juce::StringArray());
    std::size_t bytes = 1;
    for (const auto& s : list)
        bytes += s.getNumBytesAsUTF8() + 1;
    if (bytes > multiStringBuffer)
        return errorMoreData;
    out = list;
    return 0;
}
} // namespace

std::uint32_t InstallManager::registerClassSubinstaller (const std::string& classGuid, const std::string& pathAndName,
                                                         const std::string& entryPoint)
{
    const auto path = trim (pathAndName);
    const auto entry = trim (entryPoint);
    glob_t g {};
    const int rc = ::glob (path.c_str(), GLOB_NOSORT, nullptr, &g);
    std::vector<std::string> matches;
    if (rc == 0)
        for (std::size_t i = 0; i < g.gl_pathc; ++i)
            matches.emplace_back (g.gl_pathv[i]);
    ::globfree (&g);
    if (rc != 0 && rc != GLOB_NOMATCH)
    {
        log (LogEntry::error, "RegisterClassSubinstaller: load files \"%s\" failed with error = 0x%08X\n", path.c_str(), static_cast<unsigned> (rc));
        return static_cast<std::uint32_t> (rc);
    }
    if (matches.size() > 1)
    {
        log (LogEntry::error, "RegisterClassSubinstaller: Co-installer \"%s\" is not unique\n", path.c_str());
        return 1;
    }
    if (matches.empty())
    {
        log (LogEntry::error, "RegisterClassSubinstaller: no Co-installer \"%s\" found\n", path.c_str());
        return 1;
    }
    const auto reg = registrationOf (path, entry);
    if (! isPlainFileName (reg.fileName))
        return 1;
    auto& keys = *access.machineKeys;
    juce::StringArray list;
    const auto q = queryMultiString (keys, coinstallersKey, classGuid, list);
    if (q != 0 && q != errorFileNotFound)
    {
        log (LogEntry::error, "RegisterClassSubinstaller: QueryMultiString failed with error = 0x%08X\n", q);
        return q;
    }
    const auto before = list;
    const bool known = std::any_of (list.begin(), list.end(), [&] (const juce::String& s) { return reg.sameAs (s.toStdString()); });
    if (! known)
    {
        list.add (js (reg.text()));
        if (! keys.setMultiString (coinstallersKey, js (classGuid), list))
        {
            log (LogEntry::error, "RegisterClassSubinstaller: SetMultiString failed with error = 0x%08X\n", errorAccessDenied);
            return errorAccessDenied;
        }
    }
    std::error_code ec;
    const auto dest = systemDir() / reg.fileName;
    fs::create_directories (systemDir(), ec);
    std::string bytes;
    if (! readFile (matches.front(), bytes) || ! writeFileAtomically (dest, bytes, fs::perms (0755)))
    {
        const auto code = errnoCode();
        log (LogEntry::error, "RegisterClassSubinstaller: copy \"%s\" to \"%s\" failed with error = 0x%08X\n", path.c_str(), dest.c_str(), code);
        // A registration whose file is missing would be loaded and fail at every installation.
        if (! known)
        {
            if (before.isEmpty())
                keys.deleteValue (coinstallersKey, js (classGuid));
            else
                keys.setMultiString (coinstallersKey, js (classGuid), before);
        }
        return code;
    }
    return 0;
}

std::uint32_t InstallManager::deregisterClassSubinstaller (const std::string& classGuid, const std::string& name, const std::string& entryPoint)
{
    const auto reg = registrationOf (trim (name), trim (entryPoint));
    auto& keys = *access.machineKeys;
    juce::StringArray list;
    const auto q = queryMultiString (keys, coinstallersKey, classGuid, list);
    if (q == errorFileNotFound)
        return 0;
    if (q != 0)
    {
        log (LogEntry::error, "DeregisterClassSubinstaller: QueryMultiString failed with error = 0x%08X\n", q);
        return q;
    }
    int index = -1;
    for (int i = 0; i < list.size() && index < 0; ++i)
        if (reg.sameAs (list[i].toStdString()))
            index = i;
    if (index < 0)
        return 0;
    if (list.size() == 1)
    {
        if (! keys.deleteValue (coinstallersKey, js (classGuid)))
        {
            log (LogEntry::error, "DeregisterClassSubinstaller: DeleteValue failed with error = 0x%08X\n", errorAccessDenied);
            return errorAccessDenied;
        }
        return 0;
    }
    list.remove (index);
    if (! keys.setMultiString (coinstallersKey, js (classGuid), list))
    {
        log (LogEntry::error, "DeregisterClassSubinstaller: SetMultiString failed with error = 0x%08X\n", errorAccessDenied);
        return errorAccessDenied;
    }
    return 0;
}

bool InstallManager::killPanel (const std::string& programName)
{
    // Only the installed file decides, never the name: this runs as root, and a name matched
    // loosely would end any user's program that merely contains it.
    if (! isPlainFileName (programName) || ! access.endProgram || access.programDir.empty())
        return false;
    const auto users = access.endProgram (access.programDir / programName);
    if (! users)
        return false;
    auto entry = std::find_if (endedPrograms.begin(), endedPrograms.end(), [&] (const auto& e) { return e.first == programName; });
    if (entry == endedPrograms.end())
        entry = endedPrograms.insert (endedPrograms.end(), { programName, {} });
    for (const auto u : *users)
        if (std::find (entry->second.begin(), entry->second.end(), u) == entry->second.end())
            entry->second.push_back (u);
    return true;
}

void InstallManager::restartEndedPrograms()
{
    if (! access.run)
        return;
    for (const auto& [name, users] : endedPrograms)
    {
        const auto unit = access.machineKeys->getString (runKey, js (name));
        if (! unit || ! isUnitName (unit->toStdString()))
            continue;
        for (const auto uid : users)
        {
            std::vector<char> buffer (16384);
            passwd entry {};
            passwd* found = nullptr;
            if (::getpwuid_r (static_cast<uid_t> (uid), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
                continue;
            // The user's own service manager starts it, in that user's session, from the files
            // just installed.
            const std::string user = found->pw_name;
            const int status = access.run ({ "systemctl", "--user", "--machine=" + user + "@", "start", unit->toStdString() });
            if (status != 0)
                log (LogEntry::error, "systemctl start %s for %s failed with exit status %d\n", unit->toRawUTF8(), user.c_str(), status);
        }
    }
    endedPrograms.clear();
}
} // namespace plektra::setup
