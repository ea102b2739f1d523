#pragma once

#include "common/engine/CPKEffectListener.h"
#include "common/effecttables/CPKEffectManagerTables.h"
#include "marlow_juce/common/CMBXListenerOwner.h"
#include "marlow_juce/common/CMBXSingleton.h"
#include "platform/vst/AEffect.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>  // program-side section
#include <utility> // program-side section
#include <vector>

class AudioEffectX;
class CPKDataProvider;
class CPKFXData;
class CPKSieveData;
class CPKLibData;
class CPKItemData; // program-side section
struct CPKModuleState;

// A control's position or offset on an edit panel, in pixels (the headless engine has no graphics
// types; panes convert it).
struct CPKControlPoint
{
    float x = 0.0f;
    float y = 0.0f;
};

// The factory of every effect unit: category 0..19 names the unit family, type the model within
// the families that have several. Returns the new unit's handle (its `object` is the unit, which the
// caller owns and deletes through its virtual destructor), or null for an unknown category or type
// and for a family whose units are not part of this build.
AEffect* createEffect (audioMasterCallback audioMaster, int category, int type);

// The effect engine: owns every effect unit, the current guitar and Sieve programs, the audio side's
// view of the nine-module chain, and runs the processing stages for the audio processor.
//
// Threads. Control-side operations run on the message thread unless tagged otherwise. The chain the
// audio thread runs (order, in-chain flags, active units, pickup stage) is written only by the audio
// thread's takeover, which copies the current program's routing under the engine lock; it only
// try-locks and retries in the next block when the lock is busy. Every control-side write of the
// routing, the model selection and the program happens under the same lock, so the takeover always
// sees one whole chain.
class CPKEffectManager : public CMBXSingleton<CPKEffectManager>,
                         public CMBXListenerOwner<CPKEffectListener>
{
public:
    static constexpr int numModules = CPKEffectTables::numModules;
    static constexpr int numKinds = 13;

    CPKEffectManager();
    ~CPKEffectManager() override;

    CMBXCriticalSection& getLock() override { return getClassLock(); }
    // The engine lock: re-entrant; held by every control-side change of the chain or the program.
    CMBXCriticalSection& getEngineLock() noexcept { return engineLock; }

    // ---- What the audio processor and the audio device manager call --------------------------

    // [audio] One processing stage of the block (0 the main chain ... 12 the count-in); a stage
    // outside 0..12 does nothing.
    void processStage (int kind, float** inputs, float** outputs, int frames) noexcept;
    // [message] Fan-outs to every unit the engine owns; never while a block runs.
    void setBlockSizeAllEffects (int frames) noexcept;
    void setSampleRateAllEffects (double rate) noexcept;
    void prepareAllEffects() noexcept { resumeAllEffects(); }
    void resetAllEffects() noexcept;
    void resumeAllEffects() noexcept;
    void suspendAllEffects() noexcept;
    // [any] Device pedal and switch events. They are handed to the message thread, which applies
    // them (programs may change and listeners run there, never on the device thread).
    void setExpPedalPosition (int position);
    void toggleControlPedal (int pedal);
    // [any] True while a stage runs.
    bool isProcessing() const noexcept { return stagesRunning.load (std::memory_order_relaxed) > 0; }

    // How events from other threads reach the message thread; by default juce's message queue.
    // Tests install their own queue.
    void setMessagePoster (std::function<void (std::function<void()>)> poster);

    // ---- Units --------------------------------------------------------------------------------

    // [any] The unit of kind 0..12; for kind 0 the module's unit by model (-1: the current one).
    // Module -1 (the selected module) reads the program under the engine lock: never on the audio
    // thread.
    AudioEffectX* getEffect (int kind, int module, int model) const noexcept;
    // [any] Whether the audio side currently processes the unit of that kind.
    bool isEffectActive (int kind, int module) const noexcept;
    // [any] The unit the audio thread runs for the module now; null outside 0..8.
    AudioEffectX* getActiveUnit (int module) const noexcept;
    static int getModelCountOf (int module) noexcept { return CPKEffectTables::numModels (module); }

    // ---- Parameters ---------------------------------------------------------------------------

    int getNumParameters (int kind, int module, int model) const;
    int getNumProgramParameters (int kind, int module, int model) const;
    int32_t getEffectVersion (int kind, int module, int model) const;
    float getParameterValue (int kind, int paramIndex, int module) const;
    void getParameterValueText (juce::String& out, int kind, int paramIndex, int module) const;
    void getParameterValueTextFor (juce::String& out, int kind, int paramIndex, double value, int module) const;
    void getParameterName (juce::String& out, int kind, int paramIndex, int module) const;
    void getParameterUnit (juce::String& out, int kind, int paramIndex, int module) const;
    int getParameterStepCount (int kind, int paramIndex, int module) const;
    float getParameterStepSize (int kind, int paramIndex, int module) const;
    float getParameterMin (int kind, int paramIndex, int module, int model) const;
    float getParameterMax (int kind, int paramIndex, int module, int model) const;
    float getParameterDefault (int kind, int paramIndex, int module) const;
    bool isParameterPedalAssignable (int kind, int paramIndex, int module) const;
    bool isParameterFootSwitchFunction (int kind, int paramIndex, int module) const;
    bool isParameterTapTarget (int kind, int paramIndex, int module) const;
    float getMeterValue (int kind, int index, int module) const;
    int getAuxValue (int kind, int index, int module) const;
    void sendAuxValue (int kind, int index, int value, int module);
    void resetModelUnit (int module, int model);
    // A NaN or infinite value is refused: nothing is sent, recorded or told.
    void setParameterValue (int kind, int paramIndex, double value, int module, bool checkEdited);

    // ---- Module, model and control-layout lookups --------------------------------------------

    void getModuleName (juce::String& out, int module) const;
    void getModelName (juce::String& out, int module, int model, bool byCatalogPosition) const;
    void getModelShortName (juce::String& out, int module, int model, bool byCatalogPosition) const;
    void getModelModuleImageKey (juce::String& out, int module, int model, bool byCatalogPosition) const;
    void getModelPaneImageKey (juce::String& out, int module, int model, bool byCatalogPosition) const;
    void getModelCatalogLogoKey (juce::String& out, int module, int model, bool byCatalogPosition) const;
    void getModelCatalogRackKey (juce::String& out, int module, int model, bool byCatalogPosition) const;
    void getModelCatalogItemKey (juce::String& out, int module, int model, bool byCatalogPosition) const;
    void getModelCatalogOverviewText (juce::String& out, int module, int model, bool byCatalogPosition) const;
    int getNumControls (int model, int module) const;
    int getControlRole (int row, int module, int model) const;
    int getControlType (int row, int module, int model) const;
    void getControlImageKeys (juce::StringArray& out, int row, int module, int model) const;
    bool getControlHasState (int row, int module, int model) const;
    void getControlPosition (CPKControlPoint& out, int row, int module, int model) const;
    void getControlTooltipOffset (CPKControlPoint& out, int row, int module, int model) const;
    void getControlHint (juce::String& out, int row, int module, int model) const;
    int getNumParameterControls (int module, int model) const;
    int getNumBypassControls (int module, int model) const;
    void getBypassControlImageKey (juce::String& out, int index, int module, int model) const;
    void getBypassControlPosition (CPKControlPoint& out, int index, int module, int model) const;
    bool getBypassControlHasState (int index, int module, int model) const;
    void getModelUpImageKey (juce::String& out, int module, int model) const;
    void getModelUpPosition (CPKControlPoint& out, int module, int model) const;
    void getModelDownImageKey (juce::String& out, int module, int model) const;
    void getModelDownPosition (CPKControlPoint& out, int module, int model) const;

    // ---- Routing and model selection ----------------------------------------------------------

    void connectModule (int module, bool force);
    void disconnectModule (int module, bool force);
    void setModuleActive (int module, bool force);
    void setModuleBypassed (int module, bool force);
    bool moveModuleToPosition (int module, int position, int* oldPosition, int* newPosition, bool queueUpdate,
                               bool checkEdited);
    int getModuleOrderPosition (int module) const;
    void releaseControlPedalLatch (int pedal);
    // The edit check; true when the program equals its stored form.
    bool updateGuitarProgramEdited();

    void selectModel (int model, int module, bool queueUpdate, bool checkEdited, bool byCatalogPosition, bool notify,
                      bool adjustPedals);
    void refreshAllModules();
    void setSelectedModule (int module, bool checkEdited);
    int getSelectedModule() const;
    // The model the current program gives the module; -1 without a program or for a bad module.
    int getCurrentModel (int module) const;
    // Whether the current program has the module (-1: the selected one) bypassed; false without a
    // program or for a bad module. Read under the engine lock like the two above.
    bool isModuleBypassed (int module) const;
    // The same for the module's connection to the chain.
    bool isModuleConnected (int module) const;
    // [any] Whether the audio side's chain runs the module now (connected, not bypassed, with a unit).
    bool isModuleRunning (int module) const noexcept;
    void bypassSieve (bool force);
    void enableSieve (bool force);
    bool isSieveBypassed() const noexcept { return sieveBypassed.load(); }

    // Raises the pending-update counter under the engine lock; the audio thread takes one change
    // over per block.
    void queueChainUpdate (int reason);
    int getPendingChainUpdates() const noexcept { return pendingUpdates.load(); }

    // ---- Count-in and recording start ---------------------------------------------------------

    // [audio] The host callback every unit receives; watches for the count-in unit's start note.
    static VstIntPtr hostCallback (AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt);
    // [message] While armed, the count-in unit listens to the guitar in the block's first stage;
    // its start note makes the engine's thread run the recording starter once and disarm it.
    void setCountInArmed (bool armed) noexcept { countInArmedRequest.store (armed); }
    bool isCountInArmed() const noexcept { return countInArmedRequest.load(); }
    // [message] What a start note does: the application sets it to start the recorder and the
    // player unless the player already plays.
    void setRecordingStarter (std::function<void()> starter);
    bool isStartRecordingRequested() const noexcept { return startRecordingRequest.load(); }
    // [message] Shutdown, before the windows go: ends the thread that runs the recording starter,
    // so nothing is started, and no listener told, from that thread any more. A second call does
    // nothing.
    void stopRecordingThread();
    void loadCountInSettings();
    void saveCountInSettings();

    // ---- State shared with the program code ---------------------------------------------------

    // Queries a pane polls read the program under the engine lock: an apply on another thread
    // replaces the program and frees the old one under that lock. The bare pointers below are
    // for the thread that applies programs (the message thread); a pane that keeps the program
    // past the call holds it (holdCurrentGuitarProgram), which keeps it alive across applies.
    bool isReady() const noexcept { return ready.load(); }
    CPKFXData* getCurrentGuitarProgram() const;
    CPKSieveData* getCurrentSieveProgram() const;
    // [any] The current program with a reference of the caller's; null without one.
    std::shared_ptr<CPKFXData> holdCurrentGuitarProgram() const;
    std::shared_ptr<CPKSieveData> holdCurrentSieveProgram() const;

    // Set once by start-up to the library manager's interface; null until then.
    CPKDataProvider* dataProvider = nullptr;

    // ==== Programs, pedals, Calyx, catalog and settings (declared by the program-side work) =====
    // Operations that the chain code above calls; defined in CPKEffectManagerPedals.cpp and
    // CPKEffectManagerPrograms*.cpp.
    void setExpPedalTarget (int module, int paramIndex, int model, bool force);
    void setControlPedalTarget (int pedal, int target);
    void setControlPedalFactor (int pedal, int factor);
    void setControlPedalState (int pedal, int state);
    void setGuitarProgramCompare (bool compare, bool keepCurrent);
    bool isGuitarProgramComparing() const;
    void recordParameterValue (int kind, int index, double value, int module);
    // What the device thread's events do once they reach the message thread.
    void applyExpPedalPosition (int position);
    // The value brought into the range of the parameter a pedal target names (model -1: the
    // module's current unit); as it is without a target.
    double withinTargetRange (double value, int module, int paramIndex, int model) const;
    void applyControlPedalToggle (int pedal);
    // The constructor loads the templates and the settings; the destructor saves the settings.
    void loadGuitarProgramTemplate (bool apply);
    void loadSieveProgramTemplate (bool apply);
    void loadTunerSettings();
    void loadPickupSelectorSettings();
    void loadMetronomeSettings();
    void loadSieveBypassSetting();
    void loadVocalEchoSettings();
    void loadLoudnessSettings();
    void loadMixerSettings();
    void saveTunerSettings();
    void savePickupSelectorSettings();
    void saveMetronomeSettings();
    void saveSieveBypassSetting();
    void saveVocalEchoSettings();
    void saveLoudnessSettings();
    void saveMixerSettings();
    // [message] Program edit state and information.
    void reapplyGuitarProgramState();
    void loadGuitarProgramContent (CPKLibData* item);
    void setProgramInfo (const juce::XmlElement* source);
    void setSieveProgramInfo (const juce::XmlElement* source);

    // [any] Module rows; -1 is the selected module (getModelCount answers 0 for it).
    int getModelCount (int module) const noexcept;
    bool hasDependenceModule (int module) const;
    bool canModelChange (int module) const;
    bool isStereoModule (int module) const;
    bool isModuleSelectable (int module) const;
    bool canBypassModule (int module) const;
    bool canDisconnectModule (int module) const;
    bool canOrderModule (int module) const;
    juce::String getModuleImageName (int module) const;
    juce::String getModuleAbbrName (int module) const;
    juce::String getModuleNameNoSpace (int module) const;
    // [message] The GUI manager mirrors its "Always show the amp edit panel" view setting here, as
    // the engine cannot reach the GUI layer.
    void setAlwaysAmpEditPanelShown (bool shown) noexcept { alwaysAmpEditPanelShown.store (shown); }

    // [message] Guitar programs: apply a private copy, remember the list, step through it. An apply
    // changes the program and the selected units under the engine lock and tells its listeners
    // only after giving the lock back.
    bool applyGuitarProgram (CPKLibData* item, bool takeCopy);
    void setGuitarProgramList (CPKLibData* list, bool onlyIfSameLibrary);
    void selectPreviousGuitarProgram();
    void selectNextGuitarProgram();
    CPKItemData* getPreviousGuitarProgram() const;
    CPKItemData* getNextGuitarProgram() const;
    juce::Uuid getPreviousGuitarProgramId() const;
    juce::Uuid getNextGuitarProgramId() const;
    CPKLibData* getGuitarProgramList() const;

    // [message] Sieve programs, likewise.
    void applySieveProgram (CPKLibData* item, bool takeCopy);
    void setSieveProgramList (CPKLibData* list, bool onlyIfSameLibrary);
    void selectPreviousSieveProgram();
    void selectNextSieveProgram();
    CPKItemData* getPreviousSieveProgram() const;
    CPKItemData* getNextSieveProgram() const;
    juce::Uuid getPreviousSieveProgramId() const;
    juce::Uuid getNextSieveProgramId() const;
    CPKLibData* getSieveProgramList() const;

    // [message] A new standalone item of the current program with its live values; the caller owns
    // its one reference. Null without a current program.
    CPKFXData* captureGuitarProgram (bool newId);
    CPKSieveData* captureSieveProgram (bool newId);

    // Expression pedal and foot switches.
    int getExpPedalTargetPosition() const;
    void setExpPedalMin (double value);
    void setExpPedalMax (double value);
    // [any] The pedal's quantisation: 128 buckets for values against 127 intervals for positions.
    // A range of zero width, or anything not a number, gives position 0; a position gives NaN only
    // for a range that is not finite, and callers then set nothing.
    static int expPedalValueToPosition (double value, double min, double max) noexcept;
    static double expPedalPositionToValue (int position, double min, double max) noexcept;
    bool isControlPedalTargetModule (int pedal) const;
    bool isControlPedalTargetFunction (int pedal) const;
    bool isTapTargetAvailable (int target) const;
    bool isFootSwitchTargetSelectable (int target) const;
    void setFootSwitchAssignment (int mode);
    int getFootSwitchAssignment() const;

    // [message] Calyx voicing of the HD reverbs (indexes 0..21).
    static constexpr int numCalyxValues = 22;
    bool isCalyxValueUsable (int index) const;
    void setCalyxValueUsable (int index, bool usable);
    juce::String getCalyxValueName (int index) const;
    void setCalyxValueName (int index, const juce::String& name);
    double getCalyxValue (int index) const;
    juce::String getCalyxVoicingName() const;
    void setCalyxVoicingName (const juce::String& name);
    void loadCalyxDefaults();
    // A new "Calyx" element; the caller owns it.
    juce::XmlElement* createCalyxVoicingXml() const;
    // False, with the voicing and the Reverb unit left as they were, for an element that is not a
    // whole voicing of finite values inside the HD-Room unit's ranges.
    bool loadCalyxVoicingXml (const juce::XmlElement* element);

    // [any] Catalog order and amp/cabinet combinations.
    int catalogToModelIndex (int module, int position) const noexcept;
    int modelToCatalogIndex (int module, int model) const noexcept;
    int getPreviousModelInCatalog (int module, int model) const noexcept;
    int getNextModelInCatalog (int module, int model) const noexcept;
    void getCombiModels (int row, int& amp, int& cabinet) const noexcept;
    void getCombiGridPosition (int row, int& column, int& page) const noexcept;
    void getCombiModelsAtGridPosition (int column, int page, int& amp, int& cabinet) const noexcept;
    int findCombi (int amp, int cabinet) const noexcept;
    bool isCombination (int amp, int cabinet) const noexcept;
    juce::String getCombiModuleImageKey (int row) const;
    juce::String getCombiLogoImageKey (int row) const;
    juce::String getCombiHint (int row) const;

    // [message] Templates and small queries.
    bool isCurrentGuitarProgramOnline() const;
    bool isCurrentSieveProgramOnline() const;
    // The module's default place in the routing view, as (x, y).
    std::pair<float, float> getModuleDefaultPosition (int module) const;
    void playerEventHook() {}
    void playerStateHook() {}

    // [message] Settings sections of the preferences document. Values read are clamped to the
    // range of the parameter they go to; a value that is not a number is skipped.
    void bypassPickupSelector (bool force);
    void enablePickupSelector (bool force);
    bool isPickupSelectorBypassed() const noexcept { return pickupSelectorBypassed.load(); }

private:
    // One field of the current program's record of the module (-1: the selected one), read under the
    // engine lock; `fallback` without a program or for a bad module.
    template <typename Field>
    Field readModuleRecord (int module, Field CPKModuleState::*field, Field fallback) const;

    struct CalyxVoicing
    {
        juce::String reverbName;
        std::array<juce::String, numCalyxValues> names;
        std::array<double, numCalyxValues> values {};
        std::array<bool, numCalyxValues> usable {};
    };

    // Notices raised on the thread that runs a program apply are held until the engine lock is
    // given back, so that listeners never run under the lock the audio thread try-locks.
    void beginDeferredNotices();
    void endDeferredNotices();
    void noticeOrDefer (std::function<void (CPKEffectListener&)> notice);
    void pushProgramStateToUnits();
    void setClampedParameterValue (int kind, int index, double value, int module);

    std::unique_ptr<juce::XmlElement> guitarTemplateElement;
    std::unique_ptr<juce::XmlElement> sieveTemplateElement;
    CalyxVoicing calyxVoicing;
    std::atomic<bool> alwaysAmpEditPanelShown { true }; // the setting's own default
    std::atomic<std::thread::id> deferringThread {};
    int deferDepth = 0; // under the engine lock
    std::vector<std::function<void (CPKEffectListener&)>> deferredNotices; // deferring thread only

public:
    // ==== end of the program-side section =======================================================

protected:
    template <typename Fn>
    void notifyListeners (Fn&& fn)
    {
        callListeners (std::forward<Fn> (fn));
    }
    template <typename Fn>
    void notifyIfReady (Fn&& fn)
    {
        if (ready.load())
            callListeners (std::forward<Fn> (fn));
    }

    // Units. Model lists are kept for modules 1..4 and 6..8; the Tuner's and the noise reduction's
    // units are single units.
    struct UnitList
    {
        std::vector<AEffect*> handles;
        std::vector<AudioEffectX*> units;
    };
    enum SingleUnit
    {
        unitCountIn,
        unitTuner,
        unitNoiseReduction,
        unitHighPass,
        unitPickup,
        unitMetronome,
        unitCanceller,
        unitEcho,
        unitLoudness,
        unitEmphasis,
        unitDeEmphasis,
        unitProgramLevel,
        numSingleUnits
    };
    static int listIndexOf (int module) noexcept;
    UnitList* modelListOf (int module) noexcept;
    const UnitList* modelListOf (int module) const noexcept;

    // Puts another unit in place of model `model` of a module (modules 0 and 5: their single unit)
    // and hands back the one it replaces; the engine owns the new one. For a debug engine or a test
    // that needs a unit of its own; [message], never while blocks run.
    std::unique_ptr<AudioEffectX> exchangeModelUnit (int module, int model, std::unique_ptr<AudioEffectX> unit);

    std::array<UnitList, 7> modelLists;
    UnitList mixers;
    std::array<AEffect*, numSingleUnits> singleHandles {};
    std::array<AudioEffectX*, numSingleUnits> singleUnits {};

    void createEffectInstances();
    void loadClickSounds();
    void forEachUnit (const std::function<void (AudioEffectX&)>& fn);
    int resolveModule (int module) const;

    // The program state the takeover copies; set and replaced under the engine lock.
    CPKFXData* currentGuitarProgram = nullptr;
    CPKSieveData* currentSieveProgram = nullptr;
    CPKLibData* guitarProgramList = nullptr;
    CPKLibData* sieveProgramList = nullptr;

    std::atomic<bool> ready { true };
    std::atomic<bool> pickupSelectorBypassed { true };
    std::atomic<bool> sieveBypassed { true };
    std::atomic<bool> sieveStage { false };
    std::array<std::atomic<bool>, 2> controlPedalLatched {};

    struct ExpPedalStash
    {
        int targetModule = -1;
        int targetParam = -1;
        double min = -1.0;
        double max = -1.0;
        bool valid = false;
    };
    ExpPedalStash expPedalStash;
    struct ControlPedalStash
    {
        int target = -1;
        bool valid = false;
    };
    ControlPedalStash controlPedalStash;

private:
    // The thread that serves the count-in's start note. A member rather than a base: a thread
    // started from a base constructor would run while a derived engine is still being built.
    class RecordingThread;
    std::unique_ptr<RecordingThread> recordingThread;
    void serveRecordingRequests (juce::Thread& thread);

    // Stages.
    void processMainChain (float** inputs, float** outputs, int frames) noexcept;
    void processInputStage (float** inputs, float** outputs, int frames) noexcept;
    void processCountInStage (float** inputs, float** outputs, int frames) noexcept;
    void takeOverChainUpdates() noexcept;
    void runPendingResets() noexcept;
    // Resets the unit's running state without overlapping the audio thread: at once when the audio
    // thread does not run it, otherwise on the audio thread before its next main-chain block.
    void resetUnitSafely (int module, AudioEffectX* unit);
    void setModelChange (int module, AudioEffectX* unit);

    bool setConnectionState (int module, bool force, bool connectedField, bool value);

    mutable CMBXCriticalSection engineLock;

    // The audio side's chain: written by the takeover (audio thread) and at construction.
    std::array<std::atomic<AudioEffectX*>, numModules> activeUnits {};
    std::array<std::atomic<bool>, numModules> inChain {};
    std::array<std::atomic<int>, numModules> processingOrder {};
    std::array<bool, numModules> stereo {};
    std::atomic<bool> pickupStage { true };
    // The control side's choice, taken over at the next takeover.
    std::array<std::atomic<AudioEffectX*>, numModules> selectedUnits {};
    std::array<std::atomic<bool>, numModules> modelChangeFlags {};
    std::atomic<int> pendingUpdates { 0 };
    // Units to reset on the audio thread, one slot per module.
    std::array<std::atomic<AudioEffectX*>, numModules> pendingResets {};
    // Starting values of a model that is selected again while its unit still runs: the audio
    // thread hands them over (then resets the unit) before its next block. Written and read under
    // the engine lock.
    struct PendingValues
    {
        std::atomic<AudioEffectX*> unit { nullptr };
        std::array<float, 10> values {};
        int count = 0;
    };
    std::array<PendingValues, numModules> pendingValues;
    std::atomic<int> stagesRunning { 0 };

    // Count-in.
    std::atomic<bool> countInArmedRequest { false };
    bool countInArmed = false; // audio thread only
    std::atomic<bool> startRecordingRequest { false };
    std::function<void()> recordingStarter;
    std::mutex starterMutex;

    // Pedal events on their way to the message thread.
    std::function<void (std::function<void()>)> messagePoster;
    std::mutex posterMutex;
    std::atomic<int> pendingExpPedalPosition { -1 };
    std::atomic<bool> expPedalPostPending { false };
    void postToMessageThread (std::function<void()> fn);
    // Posted events hold this and find null once the engine is gone (both on the message thread).
    std::shared_ptr<std::atomic<CPKEffectManager*>> selfToken = std::make_shared<std::atomic<CPKEffectManager*>> (this);

    std::array<std::unique_ptr<int16_t[]>, 8> clickSounds;
    std::array<int, 8> clickSoundFrames {};
};
