#pragma once

// One biquad section as the units store it: y = b0·x + b1·x1 + b2·x2 + a1·y1 + a2·y2. The feedback terms
// are added, so a pole at z = p is stored as a1 = p (the negated textbook denominator).
// First-order designs leave b2 = a2 = 0.
struct FilterCoefficients
{
    float b0 = 1.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
};
