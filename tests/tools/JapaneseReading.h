#pragma once

// Whether a window on the screen shows Japanese letters, as an independent reader sees them: the
// window's pixels go to tesseract's Japanese model. A text drawn in a face without Japanese glyphs
// shows the same empty square for every character, which the reader takes for no Japanese at all.
#include "tests/support/ReadText.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <set>
#include <string>

namespace plektra::test::japanese
{
// The share (0 to 1) of the distinct kana and kanji of `expected` that tesseract reads in the
// image; `read` takes what it read. The image is made grey, three times larger and dark on light
// (the reader's best case) first; its files stay in the build tree's artefacts as `name`.
inline double shareRead (const juce::Image& image, const juce::String& expected, const std::string& name, std::string& read)
{
    read.clear();
    if (! image.isValid())
        return 0.0;
    const auto folder = binaryDir() / "artefacts" / "japanese";
    std::filesystem::create_directories (folder);
    const auto shot = folder / (name + ".png");
    const auto prepared = folder / (name + "-prepared.png");
    if (! keepPicture (image, shot))
        return 0.0;
    prepareForReader (image, shot, prepared);
    std::string out;
    EXPECT_EQ (runProgram ({ "tesseract", prepared.string(), "-", "-l", "jpn", "--psm", "6" }, &out), 0)
        << "tesseract with its Japanese model is needed (scripts/deps.sh installs tesseract-ocr-jpn)";
    read = out;
    const auto got = juce::String::fromUTF8 (out.c_str());
    std::set<juce::juce_wchar> wanted, found;
    for (auto p = expected.getCharPointer(); ! p.isEmpty(); ++p)
        if (const auto c = *p; c >= 0x3041) // kana and kanji; not the ideographic full stop and comma
            wanted.insert (c);
    for (const auto c : wanted)
        if (got.containsChar (c))
            found.insert (c);
    return wanted.empty() ? 0.0 : (double) found.size() / (double) wanted.size();
}

// The reader finds most of the letters; a box of empty squares gives it none.
inline constexpr double mostLetters = 0.6;
} // namespace plektra::test::japanese
