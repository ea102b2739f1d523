#pragma once

#include "marlow_juce/common/CMBXSingleton.h"

#include <cstdint>
#include <functional>
#include <optional>

// Which processors the program may run on: the choices the preferences offer (0 all, k processor k
// alone) and their affinity masks, fixed at construction from the mask the process started with.
class CPKCpuSelector : public CMBXSingleton<CPKCpuSelector>
{
public:
    using Mask = std::uint64_t;
    using MaskReader = std::function<std::optional<Mask>()>;
    using MaskWriter = std::function<bool (Mask)>;

    // Reads the process's affinity through the platform layer.
    CPKCpuSelector();
    // Over other readers and writers (tests).
    CPKCpuSelector (MaskReader reader, MaskWriter writer);

    int getNumProcessors() const noexcept { return numProcessors; }
    int getNumChoices() const noexcept { return numChoices; }
    Mask getProcessAffinityMask() const noexcept { return processMask; }

    // Choice k (1 ... processors) is processor k alone; choice 0, and every choice where no
    // single processors are offered, is the mask the process started with.
    Mask getAffinityMaskForChoice (int choice) const noexcept;

    // [message] Applies the mask to the whole process. Refused (false, nothing changes) when it is
    // empty or names a processor outside the mask the process started with, or when the system
    // refuses it.
    bool setAffinityMask (Mask mask);

private:
    MaskWriter writer;
    int numProcessors = 1;
    int numChoices = 1;
    Mask processMask = 1;
};

// [message] Priority class by index: 0 realtime, 1 high, 2 above normal, 3 normal, 4 below normal,
// 5 idle. False for another index or when the system refuses (an ordinary user may not raise it).
bool setProcessPriority (int index);

// The desktop's visual-effects choice (0 let the system choose, 1 appearance, 2 performance,
// 3 custom). On Linux these are the desktop's animations (org.gnome.desktop.interface
// enable-animations, read in-process through GSettings): 2 when they are off or cannot be read (no
// such settings: nothing to adjust), 1 when the user switched them on, 0 when a GNOME desktop runs
// them by its default.
int getVisualEffectsSetting();

// The choice for what was read: the user's own value when there is one, else the schema's default,
// which counts only on a desktop that follows these settings; nothing read is best performance.
int visualEffectsFromAnimations (bool schemaFound, std::optional<bool> userValue, bool defaultValue, bool gnomeDesktop);
