#include "common/panes/sieve/CPKSieveGraphShape.h"

#include <algorithm>
#include <cmath>

namespace
{
// A root far outside the picture must not overflow the int it is truncated into.
int truncateToPixel (float v) noexcept
{
    const float limited = std::clamp (v, (float) -CPKSieveGraphShape::offGraph, (float) CPKSieveGraphShape::offGraph);
    return (int) limited;
}

struct Roots
{
    float left, right;
};

// Both crossings of level j with a bell of amplitude amp and squared half width h2 centred at a.
Roots crossings (float a, float h2, float j, float amp) noexcept
{
    const float twoA = 2.0f * a;
    const float term = a * a + h2 * std::log (j / amp);
    const float root = std::sqrt (twoA * twoA - 4.0f * term);
    return { (twoA - root) / 2.0f, (twoA + root) / 2.0f };
}
} // namespace

void CPKSieveGraphShape::build (const Input& in)
{
    areaType = in.areaType;
    centreX = in.normalisedDirection * (float) width;
    halfWidth = (float) ((double) (in.normalisedWidth * (float) width) * in.widthScale + 3.0);
    gainHeight = in.gain * (float) height;
    buildCurve (in.extraction);
    buildRows();
    placeBalls (in.gain);
    updateBallVisibility (in.direction);
}

float CPKSieveGraphShape::curveAt (int x) const noexcept
{
    const float c = centreX, h = halfWidth, g = gainHeight;
    const float dx = (float) x - c;
    const float bell = std::exp (-(dx * dx) / (h * h));
    auto elastic = [&]() -> float {
        const float f = std::max (g - 100.0f, 0.0f);
        const float h2 = h * h;
        double e = 1.0;
        if ((float) x - c + f < 0.0f)
        {
            const double d = (double) x - ((double) c - (double) f);
            e = std::exp (-(d * d) / (double) h2);
        }
        else if (! ((float) x - c - f < 0.0f))
        {
            const double d = (double) x - ((double) c + (double) f);
            e = std::exp (-(d * d) / (double) h2);
        }
        return (float) (111.0 * e);
    };
    switch (areaType)
    {
        case beam: return 111.0f - g * bell;
        case dip: return g * bell;
        case leftShelf: return (float) x <= c ? 111.0f - g * bell : 111.0f - g;
        case rightShelf: return (float) x <= c ? 111.0f - g : 111.0f - g * bell;
        case elasticBeam: return 111.0f - elastic();
        case elasticDip: return elastic();
        default: return 111.0f;
    }
}

void CPKSieveGraphShape::buildCurve (bool extraction)
{
    const float edge = extraction ? 112.0f : -1.0f;
    for (int x = 0; x < width; ++x)
        curveY[(size_t) x] = curveAt (x);

    curve.clear();
    curve.startNewSubPath (-1.0f, edge);
    if (areaType == rightShelf)
        curve.lineTo (-1.0f, edge);
    else if (areaType != leftShelf)
        curve.lineTo (-1.0f, curveY[0]);
    for (int x = 0; x < width; ++x)
        curve.lineTo ((float) x, curveY[(size_t) x]);
    if (isShelf (areaType))
        curve.lineTo (202.0f, 111.0f);
    else
        curve.lineTo (isHanging (areaType) ? 204.0f : 203.0f, curveY[width - 1]);
    curve.lineTo (203.0f, edge);
    curve.closeSubPath();
}

void CPKSieveGraphShape::buildRows()
{
    const float c = centreX, h2 = halfWidth * halfWidth;
    const bool elastic = isElastic (areaType), hanging = isHanging (areaType), shelf = isShelf (areaType);
    const float amp = elastic ? 111.0f : gainHeight;
    const float f = elastic ? std::max (gainHeight - 100.0f, 0.0f) : 0.0f;
    const int fallbackLeft = (int) (((double) c / 202.0) * 202.0 - ((double) halfWidth / 202.0) * 30.0);
    const int fallbackRight = (int) (((double) c / 202.0) * 202.0 + ((double) halfWidth / 202.0) * 30.0);

    for (int j = 0; j < height; ++j)
    {
        const auto leftRoots = crossings (c - f, h2, (float) j, amp);
        const auto rightRoots = elastic ? crossings (c + f, h2, (float) j, amp) : leftRoots;
        const float left = leftRoots.left, right = rightRoots.right;
        const int row = hanging ? j : (height - 1) - j;
        const bool finite = std::isfinite (left) && std::isfinite (right);
        if (shelf)
        {
            rowLeft[(size_t) row] = finite ? truncateToPixel (left) : -offGraph;
            rowRight[(size_t) row] = finite ? truncateToPixel (right) : offGraph;
            continue;
        }
        const int l = finite ? truncateToPixel (left) : 0, r = finite ? truncateToPixel (right) : 0;
        if (! finite || (l < 0 && r < 0))
        {
            rowLeft[(size_t) row] = fallbackLeft;
            rowRight[(size_t) row] = fallbackRight;
        }
        else
        {
            rowLeft[(size_t) row] = l;
            rowRight[(size_t) row] = r;
        }
    }
}

void CPKSieveGraphShape::placeBalls (float gain)
{
    float level = isHanging (areaType) ? 55.5f * gain : (2.0f - gain) * 55.5f;
    level = std::clamp (level, 0.0f, (float) (height - 1 - ballSize));
    const int r = (int) level;
    const int half = ballSize / 2;
    ballPositions[0] = { (float) (rowLeft[(size_t) r] - half), level };
    ballPositions[1] = { (float) (rowRight[(size_t) r] - half), level };
}

void CPKSieveGraphShape::updateBallVisibility (float direction)
{
    ballVisible[0] = ballVisible[1] = true;
    const float x0 = ballPositions[0].x, x1 = ballPositions[1].x;
    if (areaType == rightShelf)
    {
        ballVisible[0] = false;
        if ((direction > 0.0f && x1 > 202.0f) || (direction < 0.0f && x1 < -10.0f))
            ballVisible[1] = false;
    }
    else if (areaType == leftShelf)
    {
        ballVisible[1] = false;
        if ((direction > 0.0f && x0 > 202.0f) || (direction < 0.0f && x0 < -10.0f))
            ballVisible[0] = false;
    }
    else
    {
        if (direction > 0.0f && (x0 > 202.0f || x1 > 202.0f))
            ballVisible[1] = false;
        if (direction < 0.0f && (x0 < -10.0f || x1 < -10.0f))
            ballVisible[0] = false;
    }
}
