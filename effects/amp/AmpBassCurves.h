#pragma once

#include "effects/amp/AmpModelData.h"

// Bass curves of the big family (15 breakpoints, steps 0..100) and the Isle family (8 breakpoints).
// Each row is {step, g, a1, a2}; BASS positions between two rows are interpolated linearly.

extern const AmpCurveRow kAmpBassCurvePlain[15];        // Fennel and Juniper
extern const AmpCurveRow kAmpBassCurveTb[15];           // FennelTB and JuniperTB
extern const AmpCurveRow kAmpBassCurveEbon[15];         // Ebon 2x12 and Atelier OD
extern const AmpCurveRow kAmpBassCurveAtelierCl[15];    // Atelier CL
extern const AmpCurveRow kAmpBassCurveBurlap1X12[15];   // Burlap 1x12
extern const AmpCurveRow kAmpBassCurveBurlap4X10[15];   // Burlap 4x10: its lowest row still passes bass
extern const AmpCurveRow kAmpBassCurveIsle68P[8];       // Isle 68P and Isle 80S
extern const AmpCurveRow kAmpBassCurveGorge[8];         // Gorge
extern const AmpCurveRow kAmpBassCurveIsle90S[8];       // Isle 90S
extern const AmpCurveRow kAmpBassCurveIsleBlues[8];     // Isle Blues
extern const AmpCurveRow kAmpBassCurveIsleModern[8];    // Isle Modern (feedback of Isle 90S, its own g)
extern const AmpCurveRow kAmpBassCurvePrairieHigain[8]; // Prairie Higain (feedback of Gorge, its own g)

// The tone sections of Fennel and Juniper, on the plain curve.
inline constexpr AmpToneVoicing kAmpPlainBigToneStack = {0.176417127f,
                                                         0.984692693f,
                                                         0.880885661f,
                                                         0.761771321f,
                                                         0,
                                                         0,
                                                         AmpControlForm::square,
                                                         AmpControlForm::square,
                                                         AmpControlForm::complementSquare,
                                                         kAmpBassCurvePlain,
                                                         15};
