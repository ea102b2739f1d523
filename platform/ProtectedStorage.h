#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

namespace plektra::platform
{
// Keeps a secret readable only by the current user, as a text blob that can be stored in a
// settings file. The blob names the backend that made it:
//   "PKPS1:ss:<id>"      the secret lives in the user's keyring (Secret Service, via libsecret)
//                        under the attribute id=<id>; the blob is only a reference
//   "PKPS1:kf:<base64>"  AES-256-GCM of the secret (12-byte nonce, cipher text, 16-byte tag) under a
//                        random per-user key kept in a 0600 key file
// Unprotecting a blob that was changed, cut or made under another key fails; it never yields an
// empty or partial secret.
// [any] every operation; the key file is created once and then only read.
class ProtectedStorage
{
public:
    enum class Backend
    {
        automatic,     // the keyring when one answers on the session bus, else the key file
        secretService,
        keyFile
    };

    // keyFile: where the key-file backend keeps its key; the default lies in the user's
    // application data folder.
    explicit ProtectedStorage (juce::File keyFile = defaultKeyFile());

    static juce::File defaultKeyFile();

    // The blob, or nullopt with `error` set when no backend could keep the secret.
    std::optional<std::string> protect (const std::string& secret, Backend backend = Backend::automatic,
                                        std::string* error = nullptr) const;

    // The secret, or nullopt with `error` set: unknown format, keyring not reachable or item
    // missing, key file missing or unsafe, or a blob that fails the authentication tag.
    std::optional<std::string> unprotect (const std::string& blob, std::string* error = nullptr) const;

    // Removes the keyring item a blob refers to (blobs of the key file have nothing to remove).
    bool forget (const std::string& blob) const;

    // Whether a Secret Service keyring can be reached now (a session bus is set and answers).
    static bool secretServiceAvailable();

    // Which backend made a blob; nullopt when it is no blob of ours.
    static std::optional<Backend> backendOf (const std::string& blob);

private:
    // The 32-byte key: created (O_EXCL, 0600) when missing; refused when others may read it.
    std::optional<std::string> loadOrCreateKey (bool create, std::string* error) const;

    juce::File keyFile;
};
} // namespace plektra::platform
