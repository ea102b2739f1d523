#pragma once

// The CD importer window behind File > Import CD...
void wirePedalAndCdHooks();
