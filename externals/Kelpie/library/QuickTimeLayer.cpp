#include "externals/Kelpie/library/QuickTimeLayer.h"

short initializeQuickTime() { return 0; }
bool isQuickTimeAvailable() { return true; }
