/*
 * Works out where each control of the setup dialog goes, by setup type and language. The templates
 * hold frames in dialog units; templateFor picks one, and place converts it to pixels and then
 * removes, widens or shifts controls to suit the options in SetupInfo. Those corrections are pixel
 * amounts, so they must follow the conversion. discreteRow gives the rectangles of the package
 * rows for which place makes room.
 */
#include "tools/AldorSetup/SetupLayout.h"

namespace plektra::tools::aldorsetup::layout
{
namespace
{
using R = juce::Rectangle<int>;

// Inside this namespace the plain name english means this function and hides the language
// constant. An entry holds id, width and height, then the controls, with rectangles as x, y,
// width, height.
Template english (SetupType type)
{
    switch (type)
    {
        case SetupType::standard:
            return { 2001, 285, 178,
                     { { 1, R (158, 159, 50, 15) }, { 2, R (225, 159, 50, 15) }, { 100, R (2, 153, 280, 1) }, { 102, R (40, 11, 245, 18) },
                       { 103, R (40, 30, 235, 16) }, { 105, R (40, 30, 235, 16) }, { 106, R (40, 30, 235, 16) }, { 104, R (40, 49, 235, 84) },
                       { 110, R (40, 134, 80, 14) }, { 199, R (40, 55, 235, 12) } } };
        case SetupType::single:
            return { 2002, 285, 170,
                     { { 1, R (158, 151, 50, 15) }, { 2, R (225, 151, 50, 15) }, { 100, R (2, 145, 280, 1) }, { 102, R (40, 11, 245, 18) },
                       { 103, R (40, 30, 235, 16) }, { 104, R (40, 41, 235, 84) }, { 110, R (40, 126, 80, 14) } } };
        case SetupType::discrete:
            return { 2003, 319, 100,
                     { { 2, R (257, 80, 50, 15) }, { 100, R (2, 74, 315, 1) }, { 102, R (40, 16, 272, 16) }, { 103, R (40, 39, 200, 10) },
                       { 110, R (231, 35, 80, 15) }, { 98, R (40, 59, 130, 10) }, { 97, R (257, 56, 50, 15) } } };
    }
    return {};
}

Template japaneseTemplate (SetupType type)
{
    Template t;
    switch (type)
    {
        case SetupType::standard:
            t = { 2101, 260, 178,
                  { { 1, R (136, 158, 50, 15) }, { 2, R (201, 158, 50, 15) }, { 100, R (2, 151, 255, 1) }, { 102, R (36, 9, 225, 18) },
                    { 103, R (36, 27, 215, 16) }, { 105, R (36, 27, 215, 16) }, { 106, R (36, 27, 215, 16) }, { 104, R (36, 46, 215, 84) },
                    { 110, R (36, 131, 80, 14) }, { 199, R (40, 55, 235, 12) } } };
            break;
        case SetupType::single:
            t = { 2102, 260, 178,
                  { { 1, R (136, 158, 50, 15) }, { 2, R (201, 158, 50, 15) }, { 100, R (2, 151, 255, 1) }, { 102, R (36, 9, 225, 18) },
                    { 103, R (36, 27, 215, 16) }, { 104, R (36, 46, 215, 84) }, { 110, R (36, 131, 80, 14) } } };
            break;
        case SetupType::discrete:
            t = { 2103, 276, 102,
                  { { 2, R (216, 82, 50, 15) }, { 100, R (2, 75, 273, 1) }, { 102, R (34, 16, 235, 16) }, { 103, R (34, 38, 161, 10) },
                    { 110, R (197, 33, 70, 16) }, { 98, R (34, 60, 130, 10) }, { 97, R (206, 57, 60, 15) } } };
            break;
    }
    // toPixels needs this flag to use the larger base units; without it the same numbers would
    // give a smaller dialog.
    t.japaneseFont = true;
    return t;
}

// Added to an English template's id, so German standard becomes 2001 + 200 = 2201. For Japanese,
// 100 only selects japaneseTemplate, whose ids already include it.
int offsetOf (std::uint16_t language)
{
    switch (servedLanguage (language))
    {
        case japanese: return 100;
        case german: return 200;
        case french: return 300;
        case spanish: return 400;
        default: return 0;
    }
}

int scaled (int units, int base, int divisor)
{
    // Rounded to the nearest pixel, halves away from zero, as the platform's own conversion does.
    const int product = units * base;
    // Integer division cuts toward zero, so a negative product is made positive for the rounding
    // and negated after. One unit at 6/4 is 1.5 and gives (6 + 2) / 4 = 2; minus one gives -2.
    return product >= 0 ? (product + divisor / 2) / divisor : -((-product + divisor / 2) / divisor);
}

// In the standard and single templates the controls with these ids stand below 110, so they move
// up when it goes.
bool movesWithBrowse (int id)
{
    return id == 1 || id == 2 || (id >= 97 && id <= 100);
}

// In the discrete templates these stand below the point where rows are inserted, so they move down
// as rows are added.
bool movesWithRows (int id)
{
    return id == 2 || (id >= 97 && id <= 100);
}
} // namespace

const Control* Template::find (int controlId) const
{
    for (const auto& c : controls)
        if (c.id == controlId)
            return &c;
    return nullptr;
}

Template templateFor (SetupType type, std::uint16_t language)
{
    const int offset = offsetOf (language);
    // Single comes in English and Japanese only; the other languages use the English frames.
    if (offset == 100)
        return japaneseTemplate (type);
    auto t = english (type);
    if (offset != 0 && type != SetupType::single)
        t.id += offset;
    return t;
}

juce::Rectangle<int> toPixels (juce::Rectangle<int> units, bool japaneseFont)
{
    // A dialog unit is a quarter of the base width across and an eighth of the base height down.
    // At 6 by 13, x 158 becomes (948 + 2) / 4 = 237.
    const int bx = japaneseFont ? 7 : 6, by = japaneseFont ? 14 : 13;
    return { scaled (units.getX(), bx, 4), scaled (units.getY(), by, 8), scaled (units.getWidth(), bx, 4), scaled (units.getHeight(), by, 8) };
}

juce::Point<int> frameInPixels (const Template& t)
{
    const auto r = toPixels ({ 0, 0, t.width, t.height }, t.japaneseFont);
    return { r.getWidth(), r.getHeight() };
}

// An id that was not placed gives an empty rectangle; has tells whether it is there.
juce::Rectangle<int> Placed::bounds (int id) const
{
    for (const auto& [i, b] : controls)
        if (i == id)
            return b;
    return {};
}

bool Placed::has (int id) const
{
    for (const auto& c : controls)
        if (c.first == id)
            return true;
    return false;
}

Placed place (const SetupInfo& info, int listedCount)
{
    const auto t = templateFor (info.type, info.language);
    Placed p;
    p.client = frameInPixels (t);
    for (const auto& c : t.controls)
        p.controls.emplace_back (c.id, toPixels (c.units, t.japaneseFont));
    auto remove = [&p] (int id) {
        std::erase_if (p.controls, [id] (const auto& c) { return c.first == id; });
    };
    if (! info.browse)
    {
        remove (110);
        if (info.type == SetupType::discrete)
        {
            // Here 103 shares its line with 110, so it widens into the freed space and the height
            // stays.
            for (auto& [id, b] : p.controls)
                if (id == 103)
                    b.setWidth (b.getWidth() + 130);
        }
        else
        {
            // The frame shrinks by the same 28 pixels that the lower controls move up, which keeps
            // the bottom margin.
            p.client.y -= 28;
            for (auto& [id, b] : p.controls)
                if (movesWithBrowse (id))
                    b.translate (0, -28);
        }
    }
    if (info.type == SetupType::discrete)
    {
        // 38 is also the row step in discreteRow, and the two must change together. Three items
        // without the install-all line give 3 * 38 - 25 = 89.
        const int grow = 38 * listedCount - (info.installAllShown ? 0 : 25);
        p.client.y += grow;
        for (auto& [id, b] : p.controls)
            if (movesWithRows (id))
                b.translate (0, grow);
        if (! info.installAllShown)
        {
            remove (97);
            remove (98);
        }
    }
    return p;
}

// Rows count from 0: for k = 2 the icon is at y 90 + 76 = 166. Frames are as high as the row step,
// so one row's bottom edge is the next one's top.
Row discreteRow (int k, bool hasSize)
{
    const int dy = 38 * k;
    Row r;
    r.icon = { 65, 90 + dy, 32, 32 };
    r.frame = juce::Rectangle<int>::leftTopRightBottom (61, 86 + dy, 467, 124 + dy);
    r.size = hasSize ? juce::Rectangle<int> (335, 99 + dy, 40, 20) : juce::Rectangle<int>();
    // Without a size the name takes over that column and ends at 375, where the size would have
    // ended.
    r.name = { 105, 98 + dy, hasSize ? 230 : 270, 20 };
    r.button = { 385, 94 + dy, 74, 25 };
    r.tipBand = juce::Rectangle<int>::leftTopRightBottom (61, 86 + dy, 393, 124 + dy);
    return r;
}
} // namespace plektra::tools::aldorsetup::layout
