#include "common/online/CPKAccountRecord.h"

#include "common/app/CPKPreferences.h"
#include "platform/Crypto.h"

#include <span>

namespace CPKAccountRecord
{
namespace
{
constexpr const char* section = "UserInfo";
constexpr const char* group = "Settings";

std::optional<std::string> blobOf (const juce::String& stored)
{
    juce::MemoryOutputStream decoded;
    if (stored.isEmpty() || ! juce::Base64::convertFromBase64 (decoded, stored))
        return std::nullopt;
    return std::string (static_cast<const char*> (decoded.getData()), decoded.getDataSize());
}

juce::String storedPassword (const CPKPreferences& prefs)
{
    return prefs.getStringValue (section, group, "Password", {});
}

// A record that referred to a keyring item leaves no item behind when it is replaced or removed.
void forgetStored (const juce::String& stored, const plektra::platform::ProtectedStorage& storage)
{
    if (auto blob = blobOf (stored))
        if (plektra::platform::ProtectedStorage::backendOf (*blob) == plektra::platform::ProtectedStorage::Backend::secretService)
            storage.forget (*blob);
}
} // namespace

juce::String digestOfPassword (const juce::String& password)
{
    const char* utf8 = password.toRawUTF8();
    const auto digest = plektra::platform::crypto::sha1 (
        std::span<const std::uint8_t> (reinterpret_cast<const std::uint8_t*> (utf8), std::strlen (utf8)));
    return juce::String::toHexString (digest.data(), (int) digest.size(), 0).toLowerCase();
}

bool isHexDigest (const juce::String& text)
{
    return text.length() == 40 && text.containsOnly ("0123456789abcdefABCDEF");
}

juce::String protect (const juce::String& digest, const plektra::platform::ProtectedStorage& storage)
{
    const auto blob = storage.protect (digest.toStdString());
    if (! blob)
        return {};
    return juce::Base64::toBase64 (blob->data(), blob->size());
}

juce::String readUserName (const CPKPreferences& prefs)
{
    return prefs.getStringValue (section, group, "UserName", {});
}

juce::String readDigest (const CPKPreferences& prefs, const plektra::platform::ProtectedStorage& storage)
{
    const auto stored = storedPassword (prefs);
    if (stored.isEmpty() || isHexDigest (stored))
        return stored;
    const auto blob = blobOf (stored);
    if (! blob)
        return {};
    const auto clear = storage.unprotect (*blob);
    if (! clear)
        return {};
    const juce::String digest (clear->c_str());
    return isHexDigest (digest) && (size_t) digest.length() == clear->size() ? digest : juce::String();
}

bool store (CPKPreferences& prefs, const juce::String& userName, const juce::String& digest,
            const plektra::platform::ProtectedStorage& storage)
{
    if (prefs.getDocument() == nullptr)
        return false;
    const auto protectedDigest = protect (digest, storage);
    if (protectedDigest.isEmpty())
        return false;
    const auto previous = storedPassword (prefs);
    prefs.removeSectionElements (section);
    auto userInfo = std::make_unique<juce::XmlElement> (section);
    auto* settings = userInfo->createNewChildElement (group);
    settings->setAttribute ("UserName", userName);
    settings->setAttribute ("Password", protectedDigest);
    prefs.setSectionElement (userInfo.release());
    forgetStored (previous, storage);
    return true;
}

void remove (CPKPreferences& prefs, const plektra::platform::ProtectedStorage& storage)
{
    if (prefs.getDocument() == nullptr)
        return;
    const auto previous = storedPassword (prefs);
    prefs.removeSectionElements (section);
    forgetStored (previous, storage);
}

void protectClearDigest (CPKPreferences& prefs, const plektra::platform::ProtectedStorage& storage)
{
    const auto stored = storedPassword (prefs);
    if (! isHexDigest (stored))
        return;
    const auto protectedDigest = protect (stored, storage);
    if (protectedDigest.isNotEmpty())
        prefs.setStringValue (section, group, "Password", protectedDigest);
}
} // namespace CPKAccountRecord
