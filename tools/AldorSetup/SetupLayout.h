#pragma once

#include "tools/AldorSetup/SetupConfig.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The window's forms as their templates give them, in dialog units, and the pixels they come to.
namespace plektra::tools::aldorsetup::layout
{
struct Control
{
    int id;
    juce::Rectangle<int> units;
};

struct Template
{
    int id; // 2001 Standard, 2002 Single, 2003 DISCRETE, plus 100 (Japanese) ... 400 (Spanish)
    int width, height;
    std::vector<Control> controls;
    bool japaneseFont = false;

    const Control* find (int controlId) const;
};

// The template the window is made from: the language's own when the setup has one, else English.
Template templateFor (SetupType type, std::uint16_t language);

// Dialog units to pixels for the templates' fonts: a unit is a quarter of the font's average
// character width across and an eighth of its height down (Tahoma 8 points: 6 by 13 pixels;
// MS UI Gothic 10 points: 7 by 14), rounded to the nearest pixel.
juce::Rectangle<int> toPixels (juce::Rectangle<int> units, bool japaneseFont);
juce::Point<int> frameInPixels (const Template& t);

// Where the window's controls are once it is laid out, in client pixels: the template's places
// with the Browse button left out (Standard and Single 28 pixels lower, DISCRETE text 103 wider)
// and the DISCRETE window grown by its rows.
struct Placed
{
    juce::Point<int> client;
    std::vector<std::pair<int, juce::Rectangle<int>>> controls; // id, bounds; hidden ones left out
    juce::Rectangle<int> bounds (int id) const;
    bool has (int id) const;
};
Placed place (const SetupInfo& info, int listedCount);

// A DISCRETE row's elements, in client pixels, row k counted over the listed items.
struct Row
{
    juce::Rectangle<int> icon, frame, size, name, button, tipBand;
};
Row discreteRow (int k, bool hasSize);

inline constexpr int programIconSize = 48;
inline constexpr juce::Point<int> programIconAt { 6, 15 };
inline constexpr int listRowHeight = 32;
// Wider than this in the title font, the product label takes the small title font.
inline constexpr int standardTitleLimit = 364, discreteTitleLimit = 410;
} // namespace plektra::tools::aldorsetup::layout
