#pragma once

#include "platform/Crypto.h"

#include <juce_core/juce_core.h>

// SHA-1 of texts as the online service uses it: the account keeps the password only as such a
// digest, and the WSSE header proves it.

// The 20 bytes of a SHA-1 digest, in the order the hash produces them.
using CMBXSha1Digest = plektra::platform::crypto::Sha1Digest;

// [any] SHA-1 of the text's 8-bit form (one byte per character).
CMBXSha1Digest computeSha1 (const juce::String& text);

// [any] 40 lower-case hexadecimal digits; with `base64`, the Base64 text of those 40 digits
// (56 characters ending in "=="), which is what the service compares.
juce::String digestToString (const CMBXSha1Digest& digest, bool base64);

// [any] computeSha1, then the 40 hexadecimal digits.
juce::String computeSha1Hex (const juce::String& text);
