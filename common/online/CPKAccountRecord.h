#pragma once

#include "platform/ProtectedStorage.h"

#include <juce_core/juce_core.h>

class CPKPreferences;

// The online account as the preferences keep it:
//   <UserInfo><Settings UserName="<as typed>" Password="<protected digest>"/></UserInfo>
// The digest is the 40-digit SHA-1 of the password; the stored form is the Base64 text of what the
// platform's per-user protection makes of it, so the file never holds it in the clear. Callers
// serialise access (the account validator's lock).
namespace CPKAccountRecord
{
// The 40-digit hexadecimal SHA-1 of the password's UTF-8 bytes.
juce::String digestOfPassword (const juce::String& password);

bool isHexDigest (const juce::String& text);

juce::String readUserName (const CPKPreferences& prefs);
// The digest in the clear: a clear legacy value as it stands, a protected one unprotected; empty when
// there is none or it cannot be unprotected (another user's or key's record, a damaged value).
juce::String readDigest (const CPKPreferences& prefs, const plektra::platform::ProtectedStorage& storage);

// Replaces every "UserInfo" element by one record; false (nothing changed) when the document has no
// root or the digest cannot be protected.
bool store (CPKPreferences& prefs, const juce::String& userName, const juce::String& digest,
            const plektra::platform::ProtectedStorage& storage);
void remove (CPKPreferences& prefs, const plektra::platform::ProtectedStorage& storage);
// Rewrites a digest kept in the clear in protected form; anything else stays as it is.
void protectClearDigest (CPKPreferences& prefs, const plektra::platform::ProtectedStorage& storage);

// The stored form of a digest; empty when it cannot be protected.
juce::String protect (const juce::String& digest, const plektra::platform::ProtectedStorage& storage);
} // namespace CPKAccountRecord
