#include "platform/KeyStore.h"

#include "platform/Folders.h"
#include "platform/SafeFile.h"
#include "platform/XmlReader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plektra::platform
{
namespace
{
const char* const rootTag = "KeyStore";
const char* const keyTag = "Key";
const char* const valueTag = "Value";
const char* const nameAttr = "name";
const char* const typeAttr = "type";
const char* const dataAttr = "data";
const char* const dwordType = "dword";
const char* const stringType = "string";
const char* const multiType = "multi";
const char* const itemTag = "Item";

std::unique_ptr<juce::XmlElement> emptyRoot()
{
    auto r = std::make_unique<juce::XmlElement> (rootTag);
    r->setAttribute ("version", 1);
    return r;
}

std::optional<std::uint32_t> parseDword (const juce::String& text)
{
    if (text.isEmpty() || text.length() > 10 || ! text.containsOnly ("0123456789"))
        return std::nullopt;
    const auto v = text.getLargeIntValue();
    if (v < 0 || v > 0xFFFFFFFFLL)
        return std::nullopt;
    return static_cast<std::uint32_t> (v);
}

juce::StringArray splitPath (const juce::String& keyPath)
{
    auto parts = juce::StringArray::fromTokens (keyPath, "\\", "");
    parts.removeEmptyStrings (false);
    return parts;
}

// Holds an exclusive flock on "<file>.lock" so writers in several processes take turns.
class WriterLock
{
public:
    explicit WriterLock (const juce::File& file)
    {
        if (file == juce::File())
            return;
        file.getParentDirectory().createDirectory();
        const auto path = file.getFullPathName() + ".lock";
        fd = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd >= 0)
            while (::flock (fd, LOCK_EX) != 0 && errno == EINTR)
            {
            }
    }
    ~WriterLock()
    {
        if (fd >= 0)
            ::close (fd);
    }
    WriterLock (const WriterLock&) = delete;
    WriterLock& operator= (const WriterLock&) = delete;

private:
    int fd = -1;
};
} // namespace

KeyStore::KeyStore (juce::File f, mode_t mode) : file (std::move (f)), newFileMode (mode) {}

KeyStore::~KeyStore() = default;

juce::File KeyStore::defaultFile (Hive hive)
{
    if (hive == Hive::localMachine)
    {
        const auto folder = folders::get (folders::Kind::machineSettings, false);
        return folder == juce::File() ? juce::File() : folder.getChildFile ("MachineRegistry.xml");
    }
    const auto folder = folders::get (folders::Kind::userApplicationData, false);
    return folder == juce::File() ? juce::File() : folder.getChildFile ("plektra").getChildFile ("UserRegistry.xml");
}

KeyStore& KeyStore::forHive (Hive hive)
{
    if (hive == Hive::localMachine)
    {
        static KeyStore machine (defaultFile (Hive::localMachine), 0644);
        return machine;
    }
    // The user's hive is private to the user, as the registry's is.
    static KeyStore user (defaultFile (Hive::currentUser), 0600);
    return user;
}

KeyStore::Stamp KeyStore::stampOf (const juce::File& f)
{
    Stamp s;
    struct stat st {};
    if (::stat (f.getFullPathName().toRawUTF8(), &st) != 0)
        return s;
    s.exists = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.mtimeNs = static_cast<std::int64_t> (st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return s;
}

bool KeyStore::isValid (const juce::XmlElement& element, bool isRoot)
{
    if (isRoot ? ! element.hasTagName (rootTag) : ! element.hasTagName (keyTag))
        return false;
    if (! isRoot && (! element.hasAttribute (nameAttr) || element.getStringAttribute (nameAttr).isEmpty()))
        return false;
    for (auto* child : element.getChildIterator())
    {
        if (child->hasTagName (keyTag))
        {
            if (! isValid (*child, false))
                return false;
        }
        else if (child->hasTagName (valueTag))
        {
            if (! child->hasAttribute (nameAttr) || ! child->hasAttribute (dataAttr))
                return false;
            const auto type = child->getStringAttribute (typeAttr);
            if (type == dwordType)
            {
                if (! parseDword (child->getStringAttribute (dataAttr)))
                    return false;
            }
            else if (type == multiType)
            {
                for (auto* item : child->getChildIterator())
                    if (! item->hasTagName (itemTag) || ! item->hasAttribute (dataAttr))
                        return false;
            }
            else if (type != stringType)
                return false;
        }
        else
            return false;
    }
    return true;
}

void KeyStore::refresh (juce::StringArray& problems, bool force)
{
    if (file == juce::File())
    {
        if (root == nullptr)
            root = emptyRoot();
        return;
    }

    const auto now = stampOf (file);
    if (root != nullptr && now == loaded && ! force)
        return;

    writeBlocked = false;
    loaded = now;
    root = emptyRoot();
    if (! now.exists)
        return;

    juce::FileInputStream in (file);
    if (! in.openedOk())
    {
        // An unreadable store must not be replaced by a new one that lacks its values.
        writeBlocked = true;
        problems.add ("The key store " + file.getFullPathName() + " cannot be read: " + in.getStatus().getErrorMessage());
        return;
    }
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes);
    auto parsed = xml::parse (bytes.getData(), bytes.getSize());
    if (parsed != nullptr && isValid (*parsed, true))
    {
        root = std::move (parsed);
        return;
    }

    const auto aside = safefile::keepAside (file);
    if (aside == juce::File())
    {
        writeBlocked = true;
        problems.add ("The key store " + file.getFullPathName()
                      + " is damaged and could not be moved aside; it is left as it is and not written.");
        return;
    }
    lastKeptAside = aside;
    loaded = stampOf (file);
    problems.add ("The key store " + file.getFullPathName() + " is damaged; it was kept as "
                  + aside.getFullPathName() + " and a new store is started.");
}

bool KeyStore::save (juce::StringArray& problems)
{
    if (file == juce::File())
        return true;
    juce::XmlElement::TextFormat format;
    format.lineWrapLength = 1000;
    juce::String error;
    if (! safefile::writeAtomically (file, root->toString (format), newFileMode, &error))
    {
        problems.add ("The key store " + file.getFullPathName() + " could not be written: " + error);
        return false;
    }
    loaded = stampOf (file);
    return true;
}

bool KeyStore::modify (const std::function<bool (juce::XmlElement& root)>& change)
{
    juce::StringArray problems;
    bool ok = false;
    {
        WriterLock writers (file);
        std::lock_guard<std::mutex> lock (mutex);
        // Always read afresh under the writers' lock: file times are too coarse to be sure another
        // process did not write in between, and a missed write would be lost by ours.
        refresh (problems, true);
        if (writeBlocked)
        {
            problems.add ("The key store " + file.getFullPathName() + " was not changed.");
        }
        else
        {
            // Change a copy so a failed write leaves the store as it is on disk.
            auto previous = std::make_unique<juce::XmlElement> (*root);
            ok = change (*root) && save (problems);
            if (! ok)
                root = std::move (previous);
        }
    }
    report (problems);
    return ok;
}

void KeyStore::report (const juce::StringArray& problems)
{
    if (problems.isEmpty())
        return;
    ProblemHandler handler;
    {
        std::lock_guard<std::mutex> lock (mutex);
        lastProblem = problems.joinIntoString (" ");
        handler = onProblem;
    }
    if (handler)
        for (const auto& p : problems)
            handler (p);
}

juce::XmlElement* KeyStore::findKey (juce::XmlElement& root, const juce::String& keyPath, bool create)
{
    juce::XmlElement* key = &root;
    for (const auto& part : splitPath (keyPath))
    {
        juce::XmlElement* next = nullptr;
        for (auto* child : key->getChildWithTagNameIterator (keyTag))
            if (child->getStringAttribute (nameAttr).equalsIgnoreCase (part))
            {
                next = child;
                break;
            }
        if (next == nullptr)
        {
            if (! create)
                return nullptr;
            next = key->createNewChildElement (keyTag);
            next->setAttribute (nameAttr, part);
        }
        key = next;
    }
    return key;
}

juce::XmlElement* KeyStore::findValue (juce::XmlElement& key, const juce::String& name)
{
    for (auto* child : key.getChildWithTagNameIterator (valueTag))
        if (child->getStringAttribute (nameAttr).equalsIgnoreCase (name))
            return child;
    return nullptr;
}

void KeyStore::inspect (const std::function<void (juce::XmlElement& root)>& look)
{
    juce::StringArray problems;
    {
        std::lock_guard<std::mutex> lock (mutex);
        refresh (problems);
        look (*root);
    }
    report (problems);
}

juce::XmlElement* KeyStore::findTypedValue (juce::XmlElement& root, const juce::String& keyPath,
                                            const juce::String& name, const char* type)
{
    if (auto* key = findKey (root, keyPath, false))
        if (auto* value = findValue (*key, name); value != nullptr && value->getStringAttribute (typeAttr) == type)
            return value;
    return nullptr;
}

std::optional<std::uint32_t> KeyStore::getDword (const juce::String& keyPath, const juce::String& name)
{
    std::optional<std::uint32_t> result;
    inspect ([&] (juce::XmlElement& r)
    {
        if (auto* value = findTypedValue (r, keyPath, name, dwordType))
            result = parseDword (value->getStringAttribute (dataAttr));
    });
    return result;
}

std::optional<juce::String> KeyStore::getString (const juce::String& keyPath, const juce::String& name)
{
    std::optional<juce::String> result;
    inspect ([&] (juce::XmlElement& r)
    {
        if (auto* value = findTypedValue (r, keyPath, name, stringType))
            result = value->getStringAttribute (dataAttr);
    });
    return result;
}

bool KeyStore::keyExists (const juce::String& keyPath)
{
    bool exists = false;
    inspect ([&] (juce::XmlElement& r) { exists = findKey (r, keyPath, false) != nullptr; });
    return exists;
}

bool KeyStore::setValue (const juce::String& keyPath, const juce::String& name, const char* type,
                         const juce::String& data, const juce::StringArray* items)
{
    return modify ([&] (juce::XmlElement& r)
    {
        auto* key = findKey (r, keyPath, true);
        auto* v = findValue (*key, name);
        if (v == nullptr)
        {
            v = key->createNewChildElement (valueTag);
            v->setAttribute (nameAttr, name);
        }
        v->deleteAllChildElements(); // a multi-string's entries do not outlive a change of type
        v->setAttribute (typeAttr, type);
        v->setAttribute (dataAttr, data);
        if (items != nullptr)
            for (const auto& item : *items)
                v->createNewChildElement (itemTag)->setAttribute (dataAttr, item);
        return true;
    });
}

bool KeyStore::setDword (const juce::String& keyPath, const juce::String& name, std::uint32_t value)
{
    return setValue (keyPath, name, dwordType, juce::String (static_cast<juce::uint64> (value)));
}

bool KeyStore::setString (const juce::String& keyPath, const juce::String& name, const juce::String& value)
{
    return setValue (keyPath, name, stringType, value);
}

bool KeyStore::deleteValue (const juce::String& keyPath, const juce::String& name)
{
    return modify ([&] (juce::XmlElement& r)
    {
        auto* key = findKey (r, keyPath, false);
        auto* v = key != nullptr ? findValue (*key, name) : nullptr;
        if (v == nullptr)
            return false;
        key->removeChildElement (v, true);
        return true;
    });
}

bool KeyStore::deleteKey (const juce::String& keyPath)
{
    return removeKey (keyPath, false);
}

bool KeyStore::removeKey (const juce::String& keyPath, bool onlyLeaf)
{
    const auto parts = splitPath (keyPath);
    if (parts.isEmpty())
        return false; // the hive itself cannot be deleted
    const auto parentPath = parts.joinIntoString ("\\", 0, parts.size() - 1);
    return modify ([&] (juce::XmlElement& r)
    {
        auto* parent = findKey (r, parentPath, false);
        if (parent == nullptr)
            return false;
        for (auto* child : parent->getChildWithTagNameIterator (keyTag))
            if (child->getStringAttribute (nameAttr).equalsIgnoreCase (parts[parts.size() - 1]))
            {
                if (onlyLeaf && child->getChildByName (keyTag) != nullptr)
                    return false;
                parent->removeChildElement (child, true);
                return true;
            }
        return false;
    });
}

std::optional<juce::StringArray> KeyStore::getMultiString (const juce::String& keyPath, const juce::String& name)
{
    std::optional<juce::StringArray> result;
    inspect ([&] (juce::XmlElement& r)
    {
        if (auto* value = findTypedValue (r, keyPath, name, multiType))
        {
            juce::StringArray items;
            for (auto* item : value->getChildWithTagNameIterator (itemTag))
                items.add (item->getStringAttribute (dataAttr));
            result = items;
        }
    });
    return result;
}

bool KeyStore::setMultiString (const juce::String& keyPath, const juce::String& name, const juce::StringArray& values)
{
    return setValue (keyPath, name, multiType, "", &values);
}

KeyStore::ValueType KeyStore::getValueType (const juce::String& keyPath, const juce::String& name)
{
    auto type = ValueType::none;
    inspect ([&] (juce::XmlElement& r)
    {
        auto* key = findKey (r, keyPath, false);
        auto* v = key != nullptr ? findValue (*key, name) : nullptr;
        if (v == nullptr)
            return;
        const auto t = v->getStringAttribute (typeAttr);
        type = t == dwordType ? ValueType::dword : t == multiType ? ValueType::multiString : ValueType::string;
    });
    return type;
}

bool KeyStore::deleteKeyIfLeaf (const juce::String& keyPath)
{
    return removeKey (keyPath, true);
}

juce::StringArray KeyStore::getSubKeyNames (const juce::String& keyPath)
{
    juce::StringArray names;
    inspect ([&] (juce::XmlElement& r)
    {
        if (auto* key = findKey (r, keyPath, false))
            for (auto* child : key->getChildWithTagNameIterator (keyTag))
                names.add (child->getStringAttribute (nameAttr));
    });
    return names;
}

std::vector<std::pair<juce::String, juce::StringArray>> KeyStore::getMultiStringsBelow (const juce::String& keyPath, const juce::String& name,
                                                                                        int depth)
{
    std::vector<std::pair<juce::String, juce::StringArray>> out;
    inspect ([&] (juce::XmlElement& r)
    {
        std::function<void (juce::XmlElement&, const juce::String&, int)> walk = [&] (juce::XmlElement& key, const juce::String& path, int left) {
            for (auto* child : key.getChildWithTagNameIterator (keyTag))
            {
                const auto childPath = path.isEmpty() ? child->getStringAttribute (nameAttr) : path + "\\" + child->getStringAttribute (nameAttr);
                if (left > 1)
                {
                    walk (*child, childPath, left - 1);
                    continue;
                }
                juce::StringArray items;
                if (auto* value = findValue (*child, name); value != nullptr && value->getStringAttribute (typeAttr) == multiType)
                    for (auto* item : value->getChildWithTagNameIterator (itemTag))
                        items.add (item->getStringAttribute (dataAttr));
                out.emplace_back (childPath, items);
            }
        };
        if (auto* key = findKey (r, keyPath, false); key != nullptr && depth > 0)
            walk (*key, {}, depth);
    });
    return out;
}

void KeyStore::setProblemHandler (ProblemHandler handler)
{
    std::lock_guard<std::mutex> lock (mutex);
    onProblem = std::move (handler);
}

juce::String KeyStore::getLastProblem() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return lastProblem;
}

juce::File KeyStore::getLastKeptAsideFile() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return lastKeptAside;
}
} // namespace plektra::platform
