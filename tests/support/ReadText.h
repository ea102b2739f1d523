#pragma once

// The words of a picture as an independent reader (tesseract, English unless told another model)
// takes them: the picture made grey, dark on light and three times larger first; lower case, its
// words joined by single blanks, lines and all. The
// picture and what the reader was given stay in the build tree's artefacts under `name`.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <filesystem>
#include <string>
#include <vector>

namespace plektra::test
{
// The picture kept at `shot` as PNG; false when it cannot be written.
inline bool keepPicture (const juce::Image& image, const std::filesystem::path& shot)
{
    juce::FileOutputStream out (juce::File (juce::String (shot.string())));
    out.setPosition (0);
    out.truncate();
    return image.isValid() && juce::PNGImageFormat().writeImageToStream (image, out);
}

// What a reader is given of `image` (kept at `shot`): grey, dark on light and three times larger,
// its reader's best case, at `prepared`.
inline void prepareForReader (const juce::Image& image, const std::filesystem::path& shot, const std::filesystem::path& prepared)
{
    double brightness = 0.0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            brightness += image.getPixelAt (x, y).getPerceivedBrightness();
    std::vector<std::string> convert { "convert", shot.string(), "-colorspace", "Gray" };
    if (brightness < 0.5 * image.getWidth() * image.getHeight())
        convert.push_back ("-negate");
    for (const char* a : { "-resize", "300%", "-depth", "8" })
        convert.push_back (a);
    convert.push_back (prepared.string());
    EXPECT_EQ (runProgram (convert), 0) << "ImageMagick's convert is needed";
}

// `language` names the reader's model of the text's script ("eng", "deu", "jpn").
inline std::string readText (const juce::Image& image, const std::string& name, const std::string& language = "eng")
{
    const auto folder = binaryDir() / "artefacts" / "read-text";
    std::filesystem::create_directories (folder);
    const auto shot = folder / (name + ".png"), prepared = folder / (name + "-prepared.png");
    EXPECT_TRUE (keepPicture (image, shot)) << name;
    prepareForReader (image, shot, prepared);
    std::string out;
    EXPECT_EQ (runProgram ({ "tesseract", prepared.string(), "-", "-l", language, "--psm", "6" }, &out), 0)
        << "tesseract with its " << language << " model is needed (scripts/deps.sh installs tesseract-ocr and its models)";
    return juce::StringArray::fromTokens (juce::String (out).toLowerCase(), true).joinIntoString (" ").toStdString();
}
} // namespace plektra::test
