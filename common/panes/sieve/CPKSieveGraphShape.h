#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The geometry of the Sieve area picture: the outline of the gain curve over 202 x 111 pixels, the
// two crossings of every pixel row and the places of the two width balls. Pure arithmetic, kept apart
// from the graph component so that it can be checked and timed alone.
struct CPKSieveGraphShape
{
    static constexpr int width = 202;
    static constexpr int height = 111;
    static constexpr int ballSize = 10;

    enum AreaType
    {
        beam = 0,
        dip = 1,
        leftShelf = 2,
        rightShelf = 3,
        elasticBeam = 4,
        elasticDip = 5
    };

    // What the picture is drawn from: the unit's normalised direction and width, the gain in display
    // units, the area type and whether the unit extracts (fills below the curve) or reduces.
    struct Input
    {
        float normalisedDirection = 0.5f;
        float normalisedWidth = 0.0f;
        float gain = 1.0f;
        float direction = 0.0f; // display units, for hiding the balls that left the picture
        int areaType = beam;
        bool extraction = true;
        double widthScale = 0.3;
    };

    // A row without a usable crossing for the shelves: far enough out that its ball never shows.
    static constexpr int offGraph = 100000;

    float centreX = 0.0f, halfWidth = 0.0f, gainHeight = 0.0f;
    int areaType = beam;
    std::array<float, width> curveY {};
    std::array<int, height> rowLeft {}, rowRight {};
    juce::Point<float> ballPositions[2];
    bool ballVisible[2] { true, true };
    juce::Path curve;

    static bool isHanging (int type) noexcept { return type == dip || type == elasticDip; }
    static bool isElastic (int type) noexcept { return type == elasticBeam || type == elasticDip; }
    static bool isShelf (int type) noexcept { return type == leftShelf || type == rightShelf; }

    // The whole shape from the input: curve, rows, balls and their visibility.
    void build (const Input& in);

    // The parts, in the order build runs them.
    void buildCurve (bool extraction);
    void buildRows();
    void placeBalls (float gain);
    void updateBallVisibility (float direction);

    // The curve's height at a pixel column for the cached centre, width, gain and type.
    float curveAt (int x) const noexcept;
};
