#pragma once

class CPKEffectManager;
class CPKLibData;

// What the effect engine tells the panes: program, module, model, parameter, pedal and settings
// changes. Every notice has an empty default, so a listener overrides only what it needs. Notices
// arrive on the thread of the operation that caused them (the message thread for everything the
// panes and the pedals do), in the order the listeners registered.
class CPKEffectListener
{
public:
    virtual ~CPKEffectListener() = default;

    virtual void guitarProgramChanged (CPKEffectManager*) {}
    virtual void reservedNotice1 (CPKEffectManager*) {} // kept so the notice order stays as shipped
    virtual void sieveProgramChanged (CPKEffectManager*) {}
    virtual void pickupSelectorSettingsChanged (CPKEffectManager*) {}
    virtual void metronomeSettingsChanged (CPKEffectManager*) {}
    virtual void vocalEchoSettingsChanged (CPKEffectManager*) {}
    virtual void loudnessSettingsChanged (CPKEffectManager*) {}
    virtual void reservedNotice2 (CPKEffectManager*) {}
    virtual void mixerSettingsChanged (CPKEffectManager*) {}
    virtual void calyxVoicingChanged (CPKEffectManager*) {}
    virtual void guitarProgramListChanged (CPKEffectManager*, CPKLibData* /*list*/) {}
    virtual void sieveProgramListChanged (CPKEffectManager*, CPKLibData* /*list*/) {}
    virtual void moduleOrderChanged (CPKEffectManager*, int /*module*/) {}
    virtual void selectedModuleChanged (CPKEffectManager*, int /*module*/, int /*previousModule*/) {}
    virtual void modelChanged (CPKEffectManager*, int /*module*/, int /*model*/) {}
    virtual void reservedNotice3 (CPKEffectManager*, int) {}
    virtual void reservedNotice4 (CPKEffectManager*, int) {}
    virtual void sieveParameter4Changed (CPKEffectManager*, double /*value*/) {}
    virtual void sieveParameter2Changed (CPKEffectManager*, double /*value*/) {}
    virtual void parameterChanged (CPKEffectManager*, int /*kind*/, int /*paramIndex*/, int /*module*/,
                                   double /*value*/, double /*normalised*/) {}
    virtual void ampParameter1Changed (CPKEffectManager*) {}
    virtual void flangerTriggerChanged (CPKEffectManager*) {}
    virtual void moduleConnected (CPKEffectManager*, int /*module*/) {}
    virtual void moduleDisconnected (CPKEffectManager*, int /*module*/) {}
    virtual void moduleActivated (CPKEffectManager*, int /*module*/) {}
    virtual void moduleBypassed (CPKEffectManager*, int /*module*/) {}
    virtual void pickupSelectorEnabled (CPKEffectManager*) {}
    virtual void pickupSelectorBypassed (CPKEffectManager*) {}
    virtual void sieveEnabled (CPKEffectManager*) {}
    virtual void sieveBypassed (CPKEffectManager*) {}
    virtual void guitarProgramCompareOn (CPKEffectManager*) {}
    virtual void guitarProgramCompareOff (CPKEffectManager*) {}
    virtual void guitarProgramEdited (CPKEffectManager*) {}
    virtual void guitarProgramUnedited (CPKEffectManager*) {}
    virtual void sieveProgramEdited (CPKEffectManager*) {}
    virtual void sieveProgramUnedited (CPKEffectManager*) {}
    virtual void programModified (CPKEffectManager*) {}
    virtual void expPedalMoved (CPKEffectManager*) {}
    virtual void controlPedalTargetChanged (CPKEffectManager*) {}
    virtual void footSwitchProgramStepped (CPKEffectManager*, int /*pedal*/) {}
    virtual void controlPedalLatched (CPKEffectManager*, int /*pedal*/) {}
    virtual void controlPedalTapCompleted (CPKEffectManager*, int /*pedal*/) {}
    virtual void controlPedalLatchReleased (CPKEffectManager*, int /*pedal*/) {}
    virtual void footSwitchAssignmentChanged (CPKEffectManager*) {}
    virtual void programInfoChanged (CPKEffectManager*) {}
};
