/*
 * Draws the effect rack and the amp rack into images and checks their pixels against the pictures
 * the engine names for them. The effect rack is set to one module after another, and each shot is
 * saved and compared at a single background pixel. The amp rack goes a longer way: its shot and
 * five source pictures are written as PNG files, whose paths go to a Python script that does the
 * comparing. The test passes that part when the script exits with 0.
 */
#include "EffectPaneFixture.h"

#include "common/panes/effect/CPKFXAmpCabiBodyPane.h"
#include "common/panes/effect/CPKFXEffectBodyPane.h"
#include "tests/support/TestSupport.h"

#include <filesystem>

namespace
{
std::filesystem::path artefacts()
{
    const auto folder = plektra::test::binaryDir() / "artefacts" / "panes" / "effect";
    std::filesystem::create_directories (folder);
    return folder;
}

std::string save (const juce::Image& image, const std::string& name)
{
    const auto path = artefacts() / name;
    const juce::File file (juce::String (path.string()));
    // A JUCE file stream opens an existing file at its end, so a PNG left by an earlier run has to
    // go first or the new one would be appended to it.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return path.string();
}
} // namespace

TEST_F (EffectPanes, RackScreenshotsShowTheSkinWhereTheLayoutPutsIt)
{
    buildMainPane();
    auto& rack = *body().getEffectBodyPane();
    int hdModel = -1;
    // Stops at the first model whose picture key has the HD prefix. With no match hdModel stays -1
    // and the assertion below ends the test.
    for (int model = 0; model < engine->getModelCount (8) && hdModel < 0; ++model)
    {
        juce::String key;
        engine->getModelPaneImageKey (key, 8, model, false);
        if (key.startsWith ("PaneBack_Rvb_HD"))
            hdModel = model;
    }
    ASSERT_GE (hdModel, 0);
    struct Shot
    {
        int module, model;
        const char* name;
    };
    // A model of -1 skips selectModel, so the module keeps the model it has.
    for (const auto& s : { Shot { 1, -1, "rack_pedal.png" }, Shot { 5, -1, "rack_noise_reduction.png" },
                           Shot { 8, hdModel, "rack_hd_reverb.png" }, Shot { 0, -1, "rack_tuner.png" } })
    {
        SCOPED_TRACE (s.name);
        select (s.module);
        if (s.model >= 0)
            selectModel (s.module, s.model);
        const auto shot = rack.createComponentSnapshot (rack.getLocalBounds());
        save (shot, s.name);
        juce::String key;
        // Asked for after the selection above. The same coordinates are read in the shot and in
        // the picture, which holds only while the picture is drawn unscaled from the rack's top
        // left corner.
        engine->getModelPaneImageKey (key, s.module, -1, false);
        auto* back = CPKImageManager::instance()->getImage (CPKImageManager::getPaneImageGroup (s.module), key);
        ASSERT_NE (back, nullptr) << key;
        // Away from every control the rack shows its model's picture.
        EXPECT_EQ (shot.getPixelAt (2, 95).getARGB(), back->getPixelAt (2, 95).getARGB());
    }

    // The amp rack, checked by the oracle against the pictures it draws.
    auto& amps = *body().getAmpCabiBodyPane();
    if (engine->isModuleBypassed (3))
        engine->setModuleActive (3, false);
    pump();
    const auto shot = amps.createComponentSnapshot (amps.getLocalBounds());
    const auto shotPath = save (shot, "rack_amp.png");
    juce::String backKey, switchKey, lampKey, upKey, downKey;
    engine->getModelPaneImageKey (backKey, 3, -1, false);
    engine->getBypassControlImageKey (switchKey, 0, 3, -1);
    engine->getBypassControlImageKey (lampKey, 1, 3, -1);
    engine->getModelUpImageKey (upKey, 3, -1);
    engine->getModelDownImageKey (downKey, 3, -1);
    auto* images = CPKImageManager::instance();
    const auto backPath = save (*images->getImage (3, backKey), "amp_background.png");
    const auto switchPath = save (*images->getImage (29, switchKey), "amp_switch.png");
    const auto lampPath = save (*images->getImage (29, lampKey), "amp_lamp.png");
    const auto upPath = save (*images->getImage (29, upKey), "amp_up.png");
    const auto downPath = save (*images->getImage (29, downKey), "amp_down.png");
    std::string out;
    const int rc = plektra::test::runProgram ({ "/usr/bin/python3", (plektra::test::sourceDir() / "tests/common/panes/effect/rack_pixels.py").string(),
                                                shotPath, backPath,
                                                switchPath, "2", "0", "37", "15",
                                                lampPath, "2", "0", "22", "23",
                                                upPath, "1", "0", "216", "17",
                                                downPath, "1", "0", "216", "30",
                                                "--", "73", "19", "136", "24", "73", "57", "136", "24" },
                                              &out);
    // The script's output is the failure message, since the exit code alone would not tell which
    // picture was off.
    EXPECT_EQ (rc, 0) << out;
}
