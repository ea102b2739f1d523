#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace plektra::platform
{
// The stand-in for the Windows registry: keys addressed by backslash paths ("SOFTWARE\\MARLOW\\Plektra")
// holding DWORD and string values. Key and value names are compared ignoring case and keep the case
// they were created with, as the registry does. Each hive is one XML file, re-read when another
// process changed it and written through a temporary file; writers of several processes are
// serialised with a lock file. A damaged file is moved aside, reported and never overwritten.
// [any] every operation; one lock per store.
class KeyStore
{
public:
    enum class Hive
    {
        localMachine, // <machine settings folder>/MachineRegistry.xml
        currentUser   // <user application data folder>/plektra/UserRegistry.xml
    };

    // Called, outside the store's lock, with a sentence for the log when a file was damaged or
    // could not be written.
    using ProblemHandler = std::function<void (const juce::String& message)>;

    // A store over `file`, created with `newFileMode` when missing; an empty File gives a store kept
    // in memory only.
    explicit KeyStore (juce::File file, mode_t newFileMode = 0644);
    ~KeyStore();

    // The process-wide store of a hive, over its default file.
    static KeyStore& forHive (Hive hive);
    static juce::File defaultFile (Hive hive);

    std::optional<std::uint32_t> getDword (const juce::String& keyPath, const juce::String& name);
    std::optional<juce::String> getString (const juce::String& keyPath, const juce::String& name);

    // Create the key and its parents when missing; replace a value of either type. False when the
    // store could not be written (nothing changes then).
    bool setDword (const juce::String& keyPath, const juce::String& name, std::uint32_t value);
    bool setString (const juce::String& keyPath, const juce::String& name, const juce::String& value);

    // True when the value or key existed and is gone. deleteKey removes the whole subtree.
    bool deleteValue (const juce::String& keyPath, const juce::String& name);
    bool deleteKey (const juce::String& keyPath);
    bool keyExists (const juce::String& keyPath);

    // Lists of strings (the registry's multi-string values). An entry may be empty; the list keeps
    // its order.
    std::optional<juce::StringArray> getMultiString (const juce::String& keyPath, const juce::String& name);
    bool setMultiString (const juce::String& keyPath, const juce::String& name, const juce::StringArray& values);

    enum class ValueType
    {
        none,
        dword,
        string,
        multiString
    };
    ValueType getValueType (const juce::String& keyPath, const juce::String& name);

    // Deletes the key only when it has no sub-keys, as the registry's own key deletion does: true
    // when it existed and is gone.
    bool deleteKeyIfLeaf (const juce::String& keyPath);
    // The names of the key's direct sub-keys in the order they were created; empty when it is missing.
    juce::StringArray getSubKeyNames (const juce::String& keyPath);

    // Every key exactly `depth` levels below `keyPath`, by its path relative to `keyPath`, with its
    // multi-string value `name` (empty when it has none), read in one pass.
    std::vector<std::pair<juce::String, juce::StringArray>> getMultiStringsBelow (const juce::String& keyPath, const juce::String& name,
                                                                                  int depth);

    void setProblemHandler (ProblemHandler handler);
    // The last problem met ("" when none), and where the last damaged file was kept.
    juce::String getLastProblem() const;
    juce::File getLastKeptAsideFile() const;

    juce::File getFile() const { return file; }

private:
    struct Stamp
    {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        std::int64_t mtimeNs = 0;
        bool operator== (const Stamp&) const = default;
    };

    // Both need `mutex` held; they return the problems met for reporting after unlocking.
    void refresh (juce::StringArray& problems, bool force = false);
    bool save (juce::StringArray& problems);
    bool modify (const std::function<bool (juce::XmlElement& root)>& change);
    bool removeKey (const juce::String& keyPath, bool onlyLeaf);
    // Looks at the freshly read tree under `mutex`, reporting problems after unlocking.
    void inspect (const std::function<void (juce::XmlElement& root)>& look);
    // `items`: the entries of a multi-string value.
    bool setValue (const juce::String& keyPath, const juce::String& name, const char* type, const juce::String& data,
                   const juce::StringArray* items = nullptr);
    void report (const juce::StringArray& problems);

    static Stamp stampOf (const juce::File& f);
    static juce::XmlElement* findKey (juce::XmlElement& root, const juce::String& keyPath, bool create);
    static juce::XmlElement* findValue (juce::XmlElement& key, const juce::String& name);
    // The named value of the key when it holds that type, else nullptr.
    static juce::XmlElement* findTypedValue (juce::XmlElement& root, const juce::String& keyPath,
                                             const juce::String& name, const char* type);
    static bool isValid (const juce::XmlElement& element, bool isRoot);

    const juce::File file;
    const mode_t newFileMode;
    mutable std::mutex mutex;
    std::unique_ptr<juce::XmlElement> root;
    Stamp loaded;
    // Set while the file on disk could not be read or moved aside: writing then would destroy it.
    bool writeBlocked = false;
    ProblemHandler onProblem;
    juce::String lastProblem;
    juce::File lastKeptAside;
};
} // namespace plektra::platform
