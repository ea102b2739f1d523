#pragma once

// Start-up's wiring of the music player to the engine's count-in, the menu and the alerts; after
// the player, the engine and the command manager exist.
void wirePlayerManager();
// Shutdown: undoes what wirePlayerManager installed, before the singletons go.
void unwirePlayerManager();
// Shutdown, before the library is written: a take still recording (or armed) is stopped and
// filed while its filer and the library are there, so that the library file lists it.
void fileTakeAtQuit();
