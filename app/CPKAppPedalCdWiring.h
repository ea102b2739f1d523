#pragma once

class CPKApp;

// Where the covered panes go (pedal calibration, CD import), and the CD importer window behind
// File > Import CD...
void wirePedalAndCdHooks (CPKApp& app);
