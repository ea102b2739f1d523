#pragma once

// The program asks once at start-up whether compressed music can be decoded. The media decoder is
// linked in, so it always can: initialisation answers 0 (success) and the layer is available.
short initializeQuickTime();
bool isQuickTimeAvailable();
