/*
 * Builds the popup menus of the pedal settings pane and turns the chosen item into an engine call.
 * A menu is made anew from an engine snapshot when it opens, runs asynchronously and reports to
 * one of the Chosen methods, where 0 means that nothing was picked. Foot-switch and factor items
 * use their index + 1 as id, pedal items 100 * module + parameter. The pedal items are kept in
 * three parallel lists, which the pane's refresh reads as well.
 */
#include "common/panes/pedal/CPKPedalSettingsPane.h"

#include "common/engine/CPKEffectManager.h"
#include "common/library/CPKFXData.h"
#include "common/widgets/CPKLabel.h"
#include "common/widgets/CPKLookAndFeelVariants.h"

// The foot-switch target and tap-factor menus and the expression-pedal target menu of the pedal
// settings pane, and what a choice hands to the engine.

namespace
{
juce::String modelName (CPKEffectManager& engine, int module)
{
    juce::String name;
    engine.getModelName (name, module, engine.getCurrentModel (module), false);
    return name;
}

template <typename Chosen>
void showAttached (juce::PopupMenu menu, juce::Component* anchor, juce::PopupMenu::Options options, juce::Component* owner,
                   Chosen chosen)
{
    if (anchor != nullptr)
        options = options.withTargetComponent (anchor);
    // The pane can be deleted while the menu is open, and chosen holds a plain pointer to it. The
    // SafePointer turns null in that case and the result is dropped.
    juce::Component::SafePointer<juce::Component> alive (owner);
    menu.showMenuAsync (options, [alive, chosen] (int result) {
        if (alive != nullptr)
            chosen (result);
    });
}
} // namespace

juce::String CPKPedalSettingsPane::getFootSwitchTargetName (int target, bool shortForm) const
{
    const auto* row = footSwitchTarget (target);
    if (row == nullptr)
        return "OFF";
    if (shortForm)
        return row->shortName;
    juce::String suffix;
    if (effectManager != nullptr)
    {
        auto& e = *effectManager;
        // Target numbers and module numbers do not run in step: targets 2 to 4 are modules 1 to 3,
        // target 5 names modules 3 and 4 together, 6 is module 4, and 8 to 10 are modules 6 to 8.
        // Target 9 thus shows the model of module 7. The remaining targets get no suffix.
        if (target >= 2 && target <= 4)
            suffix = "  (" + modelName (e, target - 1) + ")";
        else if (target == 5)
            suffix = "  (" + modelName (e, 3) + " & " + modelName (e, 4) + ")";
        else if (target == 6)
            suffix = "  (" + modelName (e, 4) + ")";
        else if (target >= 8 && target <= 10)
            suffix = "  (" + modelName (e, target - 2) + ")";
    }
    return juce::String (row->menuName) + suffix;
}

void CPKPedalSettingsPane::buildExpPedalItems()
{
    // The three lists must grow together, one entry in each per item, with OFF in front; refresh
    // uses the place found by expPedalTextIndex as an index into the texts.
    expPedalItemIds.clear();
    expPedalItemTexts.clear();
    expPedalItemStartsGroup.clear();
    expPedalItemIds.push_back (1);
    expPedalItemTexts.push_back ("OFF");
    expPedalItemStartsGroup.push_back (false);
    if (effectManager == nullptr)
        return;
    // The tuner (module 0) never takes the pedal.
    for (int m = 1; m < CPKProgramState::numModules; ++m)
    {
        bool first = true;
        const int count = effectManager->getNumParameters (0, m, -1);
        for (int p = 0; p < count; ++p)
        {
            if (! effectManager->isParameterPedalAssignable (0, p, m))
                continue;
            juce::String name;
            effectManager->getParameterName (name, 0, p, m);
            // Parameter 3 of module 7 becomes 703. The lowest id is 100, so it cannot meet the 1
            // of OFF; a parameter number has to stay below 100, or the id would run into the next
            // module's.
            expPedalItemIds.push_back (100 * m + p);
            expPedalItemTexts.push_back (name);
            expPedalItemStartsGroup.push_back (first);
            first = false;
        }
    }
}

void CPKPedalSettingsPane::expPedalItemIdToTarget (int id, int& module, int& parameter) const
{
    module = -1;
    parameter = -1;
    if (effectManager == nullptr)
        return;
    for (int m = 1; m < CPKProgramState::numModules; ++m)
    {
        const int count = effectManager->getNumParameters (0, m, -1);
        // The id is looked up among the parameters assignable now instead of being split, so the 1
        // of OFF and an item that is no longer assignable both leave -1 and -1.
        for (int p = 0; p < count; ++p)
            if (id == 100 * m + p && effectManager->isParameterPedalAssignable (0, p, m))
            {
                module = m;
                parameter = p;
                return;
            }
    }
}

juce::PopupMenu CPKPedalSettingsPane::makeFootSwitchTargetMenu (int footSwitch) const
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (pedalLookAndFeel.get());
    const auto s = readEngine();
    const int current = s.state.controlPedals[(size_t) (footSwitch & 1)].target;
    for (int t = 0; t < numTargets; ++t)
    {
        const bool enabled = effectManager != nullptr && effectManager->isFootSwitchTargetSelectable (t);
        menu.addItem (t + 1, getFootSwitchTargetName (t, false), enabled, t == current);
        // A header applies to the items after it: the first one, put in after OFF, covers targets
        // 1 to 10, and the second covers 11 and up.
        if (t == 0)
        {
            menu.addSeparator();
            menu.addSectionHeader ("[BYPASS]");
        }
        else if (t == 10)
        {
            menu.addSeparator();
            menu.addSectionHeader ("[EFFECT PARAMETER]");
        }
    }
    return menu;
}

juce::PopupMenu CPKPedalSettingsPane::makeTapFactorMenu (int footSwitch) const
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (pedalLookAndFeel.get());
    const auto s = readEngine();
    const int current = s.state.controlPedals[(size_t) (footSwitch & 1)].factor;
    for (int i = 0; i < numFactors; ++i)
        menu.addItem (i + 1, tapFactorName (i), true, i == current);
    return menu;
}

juce::PopupMenu CPKPedalSettingsPane::makeExpPedalTargetMenu()
{
    buildExpPedalItems();
    juce::PopupMenu menu;
    menu.setLookAndFeel (pedalLookAndFeel.get());
    const auto s = readEngine();
    // Without a program both are -1, the same pair the OFF item carries below, so OFF gets the
    // tick.
    const int tm = s.hasProgram ? s.state.expPedal.targetModule : -1;
    const int tp = s.hasProgram ? s.state.expPedal.targetParam : -1;
    for (size_t k = 0; k < expPedalItemIds.size(); ++k)
    {
        const int id = expPedalItemIds[k];
        // OFF is treated apart because its id 1 would split into module 0, parameter 1. For the
        // others 703 splits into 7 and 3.
        const int m = k == 0 ? -1 : id / 100;
        const int p = k == 0 ? -1 : id % 100;
        if (expPedalItemStartsGroup[k] && m >= 0 && m < CPKProgramState::numModules && effectManager != nullptr)
        {
            menu.addSeparator();
            menu.addSectionHeader ("[" + modelName (*effectManager, m) + "]");
        }
        menu.addItem (id, expPedalItemTexts[k], true, m == tm && p == tp);
    }
    return menu;
}

void CPKPedalSettingsPane::footSwitchTargetChosen (int footSwitch, int result)
{
    // Undoes the + 1 of the menu ids: item 13 sets target 12, and 0 from a dismissed menu changes
    // nothing.
    if (result >= 1 && effectManager != nullptr)
        effectManager->setControlPedalTarget (footSwitch, result - 1);
}

void CPKPedalSettingsPane::tapFactorChosen (int footSwitch, int result)
{
    if (result >= 1 && effectManager != nullptr)
        effectManager->setControlPedalFactor (footSwitch, result - 1);
}

void CPKPedalSettingsPane::expPedalTargetChosen (int result)
{
    if (result < 1 || effectManager == nullptr)
        return;
    // When OFF is chosen the lookup leaves both at -1, the pair that refresh reads as no target.
    int m = -1, p = -1;
    expPedalItemIdToTarget (result, m, p);
    effectManager->setExpPedalTarget (m, p, -1, false);
}

void CPKPedalSettingsPane::showFootSwitchTargetMenu (juce::Component* anchor, int footSwitch)
{
    showAttached (makeFootSwitchTargetMenu (footSwitch), anchor, juce::PopupMenu::Options(), this,
                  [this, footSwitch] (int r) { footSwitchTargetChosen (footSwitch, r); });
}

void CPKPedalSettingsPane::showTapFactorMenu (juce::Component* anchor, int footSwitch)
{
    showAttached (makeTapFactorMenu (footSwitch), anchor, juce::PopupMenu::Options(), this,
                  [this, footSwitch] (int r) { tapFactorChosen (footSwitch, r); });
}

void CPKPedalSettingsPane::showExpPedalTargetMenu()
{
    // Item 1 is OFF, so the way to clear the target stays in view however long the single column
    // gets.
    auto options = juce::PopupMenu::Options().withItemThatMustBeVisible (1).withMaximumNumColumns (1);
    showAttached (makeExpPedalTargetMenu(), menuExpPedalTarget.get(), options, this,
                  [this] (int r) { expPedalTargetChosen (r); });
}
