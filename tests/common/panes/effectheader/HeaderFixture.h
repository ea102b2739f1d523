#pragma once

#include "tests/common/gui/GuiShellFixture.h"
#include "tests/support/TestSupport.h"

#include "common/app/CPKKeyEventHandler.h"
#include "common/import/CPKSnapshotManager.h"
#include "common/library/CPKFXData.h"
#include "common/library/CPKLibraryManager.h"
#include "common/online/CPKAccountValidator.h"
#include "common/panes/effect/CPKFXGuitarProgramSelector.h"
#include "common/panes/effect/CPKFXHeaderPane.h"
#include "common/player/CPKAuditionManager.h"
#include "common/widgets/CPKFontManager.h"
#include "common/widgets/CPKImageManager.h"
#include "common/widgets/CPKTextButton.h"

#include <memory>

// IDs of the library the tests build below My Library.
namespace headerfixture
{
inline const char* const program1 = "a1000000000000000000000000000001";
inline const char* const program2 = "a1000000000000000000000000000002";
inline const char* const keyless = "a1000000000000000000000000000003";
inline const char* const translated = "a1000000000000000000000000000004";
inline const char* const song = "b1000000000000000000000000000001";
inline const char* const setA = "c1000000000000000000000000000001";
inline const char* const setB = "c1000000000000000000000000000004";
inline const char* const setAProgram1 = "d1000000000000000000000000000001";
inline const char* const setAProgram2 = "d1000000000000000000000000000002";
inline const char* const setBProgram1 = "d1000000000000000000000000000011";
inline const char* const setBKeyless = "d1000000000000000000000000000013";
inline const char* const setBTranslated = "d1000000000000000000000000000014";
} // namespace headerfixture

// The managers the header works with, for real, over the test's own home: a library with nested
// folders, an empty library, a library without programs, a program in two libraries and a
// LocalizedKey without text; the GUI tick driven by hand.
struct HeaderFixture : GuiShellFixture
{
    CPKGuiManager* guiManager = nullptr;
    CPKEffectManager* engine = nullptr;
    CPKLibraryManager* library = nullptr;
    std::unique_ptr<CPKFXHeaderPane> header;

    void SetUp() override;
    void TearDown() override;

    // Builds the header (after the test has shaped the managers).
    void makeHeader();
    // Applies the library entry with that ID (a reference or a master item).
    void applyEntry (const char* id);
    CPKFXData* program() const { return engine->getCurrentGuitarProgram(); }
    // An edit of the program level, which every program has.
    void editLevel (double value);
    double level() const;
    // The master item of the program P1 as the library holds it now.
    juce::XmlElement* masterElement (const char* id) const;
    // Writes the library as the program would and returns the file.
    juce::File saveLibrary (const juce::String& name) const;
    void tick() { guiManager->tick(); }
};

// Runs `answer` on the modal box the next modal loop opens, from inside that loop, unless the
// returned watch has gone first. With a `name`, only a modal component of that name is answered
// ("menu" for the toolkit's popup menus): another box modal meanwhile is left alone.
[[nodiscard]] std::unique_ptr<juce::Timer> answerNextModal (std::function<void (juce::Component& modal)> answer,
                                                            const juce::String& name = {});
