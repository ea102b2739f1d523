#pragma once

#include "platform/XmlReader.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

// The library's rules for reading and writing XML: attribute and child names are matched without
// regard to letter case (juce::XmlElement matches attribute names exactly), numbers are read the way
// the C library reads them in the "C" locale and reals are written with "%.9g", so that files stay
// identical to the ones earlier versions wrote whatever the user's regional settings.
struct CPKXml
{
    // Leading integer of the text: blanks skipped, optional sign, digits; 0 when there are none.
    // Values beyond the 32-bit range saturate, as the 32-bit C library conversion does.
    static int parseInt (const juce::String& text) noexcept;
    // Leading real number of the text in the "C" locale (strtod rules); 0 when there is none.
    static double parseDouble (const juce::String& text) noexcept;
    // True when the first non-blank character is one of 1, t, T, y, Y.
    static bool parseBool (const juce::String& text) noexcept;
    // "%.9g": nine significant digits, whole numbers without a point.
    static juce::String formatReal (double value);

    // Index of the first attribute whose name matches ignoring case, -1 when there is none.
    static int findAttribute (const juce::XmlElement& element, juce::StringRef name) noexcept;
    static bool hasAttribute (const juce::XmlElement& element, juce::StringRef name) noexcept;

    static juce::String getString (const juce::XmlElement& element, juce::StringRef name,
                                   const juce::String& defaultValue = {});
    static int getInt (const juce::XmlElement& element, juce::StringRef name, int defaultValue = 0);
    static double getDouble (const juce::XmlElement& element, juce::StringRef name, double defaultValue = 0.0);
    static bool getBool (const juce::XmlElement& element, juce::StringRef name, bool defaultValue = false);

    // An attribute that exists (name matched ignoring case) keeps its place and its stored name;
    // a new one is added after the existing ones.
    static void setString (juce::XmlElement& element, juce::StringRef name, const juce::String& value);
    static void setInt (juce::XmlElement& element, juce::StringRef name, int value);
    static void setDouble (juce::XmlElement& element, juce::StringRef name, double value);
    static void setBool (juce::XmlElement& element, juce::StringRef name, bool value);

    // Removes the first attribute whose name matches ignoring case.
    static void removeAttribute (juce::XmlElement& element, juce::StringRef name);

    // Parses an XML document from bytes that come from outside (files, downloads) through the
    // program's checked reader (platform/XmlReader.h): broken encodings, markup that is not
    // well-formed and documents nested deeper than any file of ours are refused. Null when the bytes
    // are refused; `error` (when given) then says why.
    static std::unique_ptr<juce::XmlElement> parseDocument (const void* data, size_t size, juce::String* error = nullptr);
    static std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, juce::String* error = nullptr);
    static bool isWellFormedUtf8 (const void* data, size_t size) noexcept;

    // The bounds for attributes of the files the program keeps and writes back (library,
    // preferences): names it reads or writes, or its templates hold, are known and always kept;
    // unknown ones, which may be a newer version's, within the reader's bounds.
    static const plektra::platform::xml::AttributeBounds& storedFileBounds();

    // First child element whose tag matches ignoring case; null when there is none.
    static juce::XmlElement* getChild (const juce::XmlElement& element, juce::StringRef tag) noexcept;
};
