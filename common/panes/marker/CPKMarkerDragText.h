#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Drag texts reach the marker panes from every window of the program and from outside it, so the
// one library item they act on is read through this check alone: at most 64 KiB of well-formed
// UTF-8, no document type declaration, a "LibraryItems" root with exactly one child, an "Item" whose
// "ID" is 32 hexadecimal digits. Anything else carries no item.
namespace plektra::markerdrag
{
constexpr int maxDescriptionBytes = 64 * 1024;

enum class ProgramKind
{
    none,
    guitar,
    sieve
};

// Whether the bytes a drag text holds are at most maxDescriptionBytes of well-formed UTF-8 (no
// overlong forms, surrogates, code points above U+10FFFF or cut-off sequences). A drag from another
// program can carry any bytes, and JUCE keeps them as they come; only such a text may be copied,
// trimmed or searched.
bool isSoundText (const juce::String& text) noexcept;

// The "LibraryItems" root holding the single checked item, or null.
std::unique_ptr<juce::XmlElement> parseLibraryItems (const juce::String& description);

// The one "Item" of a root that parseLibraryItems returned.
inline const juce::XmlElement* itemOf (const juce::XmlElement* root)
{
    return root != nullptr ? root->getFirstChildElement() : nullptr;
}

// "Effect" and "EffectEx" are guitar programs, "Sieve" and "Sieve_200" Sieve programs.
ProgramKind programKindOf (const juce::String& type) noexcept;

// The item's ID; parseLibraryItems has already checked that it is one.
juce::Uuid itemId (const juce::XmlElement& item);
} // namespace plektra::markerdrag
