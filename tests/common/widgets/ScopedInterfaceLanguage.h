#pragma once

// The interface language a test runs in: one helper for every test (see the header it includes).
#include "tests/common/gui/InterfaceLanguage.h"
