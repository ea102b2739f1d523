#pragma once

class CPKApp;

// Where the covered panes go (pedal calibration, CD import), and the CD importer window behind
// File > Import CD...
void wirePedalAndCdHooks (CPKApp& app);

namespace juce
{
class File;
}
// Opens the CD importer window as File > Import CD... does; with an image (a ".cue" sheet given on
// the command line or dropped on the library) the window lists that image.
void openCdImportWindow (const juce::File& image);
