/*
 * Turns a secret into a text blob that can be stored elsewhere, and back. protect() either puts
 * the secret into the desktop keyring and returns a reference to it, or encrypts it with
 * AES-256-GCM under a key kept in a private file and returns the result as Base64. The blob's
 * prefix records which way was taken, and unprotect() and forget() go by that alone. Key-file
 * blobs depend on the file that loadOrCreateKey publishes at the first protect(), so losing that
 * file makes them unreadable. Failures come back as nullopt or false, with the reason in `error`
 * where the caller passed one.
 */
#include "platform/ProtectedStorage.h"

#include "platform/Crypto.h"
#include "platform/FdIo.h"
#include "platform/Folders.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <libsecret/secret.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace plektra::platform
{
namespace
{
// These prefixes are stored inside blobs: after a change, backendOf would no longer recognise
// those already handed out.
constexpr const char* keyringPrefix = "PKPS1:ss:";
constexpr const char* keyFilePrefix = "PKPS1:kf:";
// Binds the cipher text to its format, so a blob cannot be passed off as another kind.
constexpr const char* keyFileAad = "PKPS1:kf";
// The sizes AES-256-GCM works with. 12 bytes is the nonce length OpenSSL assumes for GCM, so none
// has to be set on the context.
constexpr size_t keySize = 32;
constexpr size_t nonceSize = 12;
constexpr size_t tagSize = 16;

void setError (std::string* error, std::string text)
{
    if (error != nullptr)
        *error = std::move (text);
}

// Clears key bytes before the memory is given back.
struct Wiped
{
    std::string bytes;
    ~Wiped()
    {
        // A plain memset before the release could be dropped by the compiler as a dead store; this
        // call is not.
        if (! bytes.empty())
            OPENSSL_cleanse (bytes.data(), bytes.size());
    }
};

// ---- Secret Service ------------------------------------------------------------------------

const SecretSchema* keyringSchema()
{
    // Static, so the schema outlives each libsecret call that is given it. Its name and the "id"
    // attribute are what store, lookup and clear match an item by; the null name ends the
    // attribute list.
    static const SecretSchema schema = { "org.plektra.ProtectedStorage",
                                         SECRET_SCHEMA_NONE,
                                         { { "id", SECRET_SCHEMA_ATTRIBUTE_STRING }, { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING } } };
    return &schema;
}

// Takes over `error` and frees it, so it is also called where the text is not wanted, and the
// error must not be used afterwards. Null is allowed and gives "no answer".
std::string takeMessage (GError* error)
{
    std::string text = error != nullptr && error->message != nullptr ? error->message : "no answer";
    if (error != nullptr)
        g_error_free (error);
    return text;
}

// Looks without contacting the bus: an address in the environment is believed as it stands,
// otherwise a socket named "bus" has to exist in the runtime folder.
bool sessionBusConfigured()
{
    if (const char* a = std::getenv ("DBUS_SESSION_BUS_ADDRESS"); a != nullptr && *a != '\0')
        return true;
    if (const char* r = std::getenv ("XDG_RUNTIME_DIR"); r != nullptr && *r == '/')
    {
        struct stat st {};
        return ::stat ((std::string (r) + "/bus").c_str(), &st) == 0 && S_ISSOCK (st.st_mode);
    }
    return false;
}

std::string randomHex (size_t bytes)
{
    std::vector<std::uint8_t> raw (bytes);
    if (! crypto::randomBytes (raw))
        return {};
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (auto b : raw)
    {
        // High half first: 0xa7 gives 'a' (10) and then '7'. Sixteen bytes make the 32 characters
        // that isKeyringId asks for.
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

bool isKeyringId (const std::string& id)
{
    return id.size() == 32 && id.find_first_not_of ("0123456789abcdef") == std::string::npos;
}

std::optional<std::string> keyringStore (const std::string& secret, std::string* error)
{
    // A fresh id for each item: libsecret replaces an item that has the same attributes, so a
    // repeated id would overwrite an earlier secret.
    const auto id = randomHex (16);
    if (id.empty())
    {
        setError (error, "no random bytes for the keyring item");
        return std::nullopt;
    }
    SecretValue* value = secret_value_new (secret.data(), static_cast<gssize> (secret.size()), "application/octet-stream");
    GError* gerror = nullptr;
    // Waits for the keyring's answer, which may include a prompt to the user. The attribute pairs
    // must end with a null pointer.
    const gboolean ok = secret_password_store_binary_sync (keyringSchema(), SECRET_COLLECTION_DEFAULT, "Plektra protected data",
                                                           value, nullptr, &gerror, "id", id.c_str(), nullptr);
    secret_value_unref (value);
    if (! ok)
    {
        setError (error, "keyring: " + takeMessage (gerror));
        return std::nullopt;
    }
    return keyringPrefix + id;
}

std::optional<std::string> keyringLookup (const std::string& id, std::string* error)
{
    GError* gerror = nullptr;
    SecretValue* value = secret_password_lookup_binary_sync (keyringSchema(), nullptr, &gerror, "id", id.c_str(), nullptr);
    // A null value has two meanings: with an error the keyring failed, without one it answered
    // that there is no such item.
    if (gerror != nullptr)
    {
        if (value != nullptr)
            secret_value_unref (value);
        setError (error, "keyring: " + takeMessage (gerror));
        return std::nullopt;
    }
    if (value == nullptr)
    {
        setError (error, "keyring: the protected item is missing");
        return std::nullopt;
    }
    gsize length = 0;
    const gchar* data = secret_value_get (value, &length);
    // Copied by length, as the secret is binary and may hold zero bytes.
    std::string secret (data, length);
    secret_value_unref (value);
    return secret;
}

// ---- AES-256-GCM ---------------------------------------------------------------------------

std::optional<std::string> seal (const std::string& key, const std::string& plain, std::string* error)
{
    // GCM breaks down when a nonce is used twice under one key, so each call draws a new one. It
    // is not secret and travels at the front of the result.
    std::array<std::uint8_t, nonceSize> nonce {};
    if (! crypto::randomBytes (nonce))
    {
        setError (error, "no random bytes for the nonce");
        return std::nullopt;
    }
    // Laid out as nonce, cipher text, tag: a secret of 5 bytes gives 12 + 5 + 16 = 33. unseal()
    // cuts it up by the same sizes.
    std::string out (nonceSize + plain.size() + tagSize, '\0');
    std::memcpy (out.data(), nonce.data(), nonceSize);
    auto* cipher = reinterpret_cast<unsigned char*> (out.data() + nonceSize);

    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0, total = 0;
    // The order is fixed: key and nonce, then the bound text (a null output marks it as
    // authenticated only), then the secret. The chain stops at the first step that fails, and
    // `len` is left with what the last one wrote.
    bool ok = ctx != nullptr
              && EVP_EncryptInit_ex (ctx, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*> (key.data()), nonce.data()) == 1
              && EVP_EncryptUpdate (ctx, nullptr, &len, reinterpret_cast<const unsigned char*> (keyFileAad), static_cast<int> (std::strlen (keyFileAad))) == 1
              && EVP_EncryptUpdate (ctx, cipher, &len, reinterpret_cast<const unsigned char*> (plain.data()), static_cast<int> (plain.size())) == 1;
    total = len;
    ok = ok && EVP_EncryptFinal_ex (ctx, cipher + total, &len) == 1;
    total += len;
    // GCM adds no padding, so the cipher text is as long as the secret and the tag lands right
    // behind it. The tag exists only after the final step.
    ok = ok && static_cast<size_t> (total) == plain.size()
         && EVP_CIPHER_CTX_ctrl (ctx, EVP_CTRL_GCM_GET_TAG, static_cast<int> (tagSize), cipher + total) == 1;
    EVP_CIPHER_CTX_free (ctx);
    if (! ok)
    {
        setError (error, "encryption failed");
        return std::nullopt;
    }
    return out;
}

std::optional<std::string> unseal (const std::string& key, const std::string& sealed, std::string* error)
{
    // At least 12 + 16 = 28 bytes; exactly 28 is a sealed empty secret.
    if (sealed.size() < nonceSize + tagSize)
    {
        setError (error, "the protected data is too short");
        return std::nullopt;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*> (sealed.data());
    const size_t cipherSize = sealed.size() - nonceSize - tagSize;
    std::string plain (cipherSize, '\0');
    auto* out = reinterpret_cast<unsigned char*> (plain.data());
    std::array<unsigned char, tagSize> tag {};
    std::memcpy (tag.data(), bytes + nonceSize + cipherSize, tagSize);

    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0, total = 0;
    // The bytes this writes to `plain` are not yet authenticated; they may be handed out only
    // after the final step has accepted the tag, and are wiped if it does not.
    bool ok = ctx != nullptr
              && EVP_DecryptInit_ex (ctx, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*> (key.data()), bytes) == 1
              && EVP_DecryptUpdate (ctx, nullptr, &len, reinterpret_cast<const unsigned char*> (keyFileAad), static_cast<int> (std::strlen (keyFileAad))) == 1
              && EVP_DecryptUpdate (ctx, out, &len, bytes + nonceSize, static_cast<int> (cipherSize)) == 1;
    total = len;
    ok = ok && EVP_CIPHER_CTX_ctrl (ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int> (tagSize), tag.data()) == 1;
    // The tag is checked here: any changed byte, or another key, fails.
    ok = ok && EVP_DecryptFinal_ex (ctx, out + total, &len) == 1;
    EVP_CIPHER_CTX_free (ctx);
    if (! ok)
    {
        OPENSSL_cleanse (plain.data(), plain.size());
        setError (error, "the protected data does not authenticate (changed, or made under another key)");
        return std::nullopt;
    }
    return plain;
}

std::string toBase64 (const std::string& bytes)
{
    return juce::Base64::toBase64 (bytes.data(), bytes.size()).toStdString();
}

std::optional<std::string> fromBase64 (const std::string& text)
{
    juce::MemoryOutputStream out;
    // Empty text is refused here, so a blob with nothing after its prefix is reported as invalid
    // Base64.
    if (text.empty() || ! juce::Base64::convertFromBase64 (out, juce::String (text)))
        return std::nullopt;
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}
} // namespace

// Only notes the path; the file is first touched when a key is needed.
ProtectedStorage::ProtectedStorage (juce::File file) : keyFile (std::move (file)) {}

juce::File ProtectedStorage::defaultKeyFile()
{
    const auto folder = folders::get (folders::Kind::userApplicationData, false);
    // An empty File stands for "no folder"; loadOrCreateKey turns it into an error.
    return folder == juce::File() ? juce::File() : folder.getChildFile ("plektra").getChildFile ("ProtectedStorage.key");
}

bool ProtectedStorage::secretServiceAvailable()
{
    if (! sessionBusConfigured())
        return false;
    GError* gerror = nullptr;
    // Opening a session makes the service really answer, so true means that it could be reached
    // just now; a later store may still fail.
    SecretService* service = secret_service_get_sync (SECRET_SERVICE_OPEN_SESSION, nullptr, &gerror);
    if (service == nullptr)
    {
        takeMessage (gerror);
        return false;
    }
    g_object_unref (service);
    return true;
}

std::optional<ProtectedStorage::Backend> ProtectedStorage::backendOf (const std::string& blob)
{
    // A search that may match at position 0 only, in other words "begins with".
    if (blob.rfind (keyringPrefix, 0) == 0)
        return Backend::secretService;
    if (blob.rfind (keyFilePrefix, 0) == 0)
        return Backend::keyFile;
    return std::nullopt;
}

// With `create` false a missing file is an error: a new key could not open data sealed under the
// old one. A file that exists is never replaced; if it fails a check, the call fails.
std::optional<std::string> ProtectedStorage::loadOrCreateKey (bool create, std::string* error) const
{
    if (keyFile == juce::File())
    {
        setError (error, "no folder for the key file");
        return std::nullopt;
    }
    const auto path = keyFile.getFullPathName().toStdString();

    // A link at this path fails with ELOOP, not ENOENT, so it is neither followed nor taken as a
    // reason to create a key.
    int fd = ::open (path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && create)
    {
        const auto folder = keyFile.getParentDirectory();
        if (! folder.isDirectory())
        {
            // Missing folders further up get the ordinary mode; just the last one is made 0700. If
            // either step fails, creating the temporary file below reports it.
            folder.getParentDirectory().createDirectory();
            ::mkdir (folder.getFullPathName().toRawUTF8(), 0700);
        }
        Wiped key { std::string (keySize, '\0') };
        if (! crypto::randomBytes ({ reinterpret_cast<std::uint8_t*> (key.bytes.data()), keySize }))
        {
            setError (error, "no random bytes for the key");
            return std::nullopt;
        }
        // mkostemp opens with O_EXCL and mode 0600; link() then publishes the complete file under its
        // name, or fails when another process was first, whose key then counts.
        std::string temp = path + ".tmp-XXXXXX";
        const int tfd = ::mkostemp (temp.data(), O_CLOEXEC);
        if (tfd < 0)
        {
            setError (error, "cannot create the key file " + path + ": " + std::strerror (errno));
            return std::nullopt;
        }
        // Flushed to disk before link() gives it its name, so a crash should not leave a
        // half-written key under the real path.
        const bool written = ::fchmod (tfd, 0600) == 0 && ::write (tfd, key.bytes.data(), keySize) == static_cast<ssize_t> (keySize)
                             && ::fsync (tfd) == 0;
        ::close (tfd);
        const bool linked = written && ::link (temp.c_str(), path.c_str()) == 0;
        // Saved before unlink() can change errno, as EEXIST is told apart below.
        const int linkErrno = errno;
        ::unlink (temp.c_str());
        if (! written || (! linked && linkErrno != EEXIST))
        {
            setError (error, "cannot write the key file " + path + ": " + std::strerror (linkErrno));
            return std::nullopt;
        }
        // The key is read back from the published file instead of being taken from memory: when
        // two processes create one at once, both go on with the one that was linked first.
        fd = ::open (path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0)
    {
        setError (error, "cannot open the key file " + path + ": " + std::strerror (errno));
        return std::nullopt;
    }

    struct stat st {};
    std::string problem;
    // The checks look at the open descriptor, so they concern the very file that is read. For the
    // mode, 0640 & 077 leaves 040 and is refused, while 0600 leaves 0.
    if (::fstat (fd, &st) != 0 || ! S_ISREG (st.st_mode))
        problem = "is not a regular file";
    else if (st.st_uid != ::geteuid())
        problem = "belongs to another user";
    else if ((st.st_mode & 077) != 0)
        problem = "may be read or changed by other users (it must have mode 0600)";
    else if (st.st_size != static_cast<off_t> (keySize))
        problem = "has the wrong size";

    Wiped key { std::string (keySize, '\0') };
    if (problem.empty() && ! fdio::readExactly (fd, key.bytes.data(), keySize))
        problem = "cannot be read";
    ::close (fd);
    if (! problem.empty())
    {
        setError (error, "the key file " + path + " " + problem + "; it is not used");
        return std::nullopt;
    }
    // Returns a copy; the local one is wiped on the way out, and the caller has to put its own
    // into a Wiped.
    return key.bytes;
}

std::optional<std::string> ProtectedStorage::protect (const std::string& secret, Backend backend, std::string* error) const
{
    // Kept apart from `error`: with the automatic choice a keyring failure leads on to the key
    // file, and its message must not show up beside a success.
    std::string keyringError;
    if (backend == Backend::secretService || (backend == Backend::automatic && secretServiceAvailable()))
    {
        if (auto blob = keyringStore (secret, &keyringError))
            return blob;
        if (backend == Backend::secretService)
        {
            setError (error, keyringError);
            return std::nullopt;
        }
    }

    Wiped key;
    if (auto k = loadOrCreateKey (true, error))
        key.bytes = std::move (*k);
    else
        return std::nullopt;
    auto sealed = seal (key.bytes, secret, error);
    if (! sealed)
        return std::nullopt;
    return keyFilePrefix + toBase64 (*sealed);
}

std::optional<std::string> ProtectedStorage::unprotect (const std::string& blob, std::string* error) const
{
    // The blob decides, not what is available now: data from the keyring is not looked for in the
    // key file, nor the other way round.
    const auto backend = backendOf (blob);
    if (! backend)
    {
        setError (error, "not protected data of this program");
        return std::nullopt;
    }
    if (*backend == Backend::secretService)
    {
        const auto id = blob.substr (std::strlen (keyringPrefix));
        if (! isKeyringId (id))
        {
            setError (error, "the keyring reference is malformed");
            return std::nullopt;
        }
        return keyringLookup (id, error);
    }

    const auto sealed = fromBase64 (blob.substr (std::strlen (keyFilePrefix)));
    if (! sealed)
    {
        setError (error, "the protected data is not valid Base64");
        return std::nullopt;
    }
    Wiped key;
    if (auto k = loadOrCreateKey (false, error))
        key.bytes = std::move (*k);
    else
        return std::nullopt;
    return unseal (key.bytes, *sealed, error);
}

bool ProtectedStorage::forget (const std::string& blob) const
{
    // A key-file blob holds its own data, so there is nothing to remove and the answer is true;
    // the key stays, as other blobs need it. Unknown text gives false.
    if (backendOf (blob) != Backend::secretService)
        return backendOf (blob).has_value();
    const auto id = blob.substr (std::strlen (keyringPrefix));
    if (! isKeyringId (id))
        return false;
    GError* gerror = nullptr;
    const gboolean removed = secret_password_clear_sync (keyringSchema(), nullptr, &gerror, "id", id.c_str(), nullptr);
    if (gerror != nullptr)
    {
        takeMessage (gerror);
        return false;
    }
    // Without an error, false means that no item matched, as when the same blob is forgotten
    // twice.
    return removed != FALSE;
}
} // namespace plektra::platform
