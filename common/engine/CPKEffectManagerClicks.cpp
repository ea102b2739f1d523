/*
 * Reads eight PCM click recordings from the resources into buffers this object owns, and hands
 * each completely read one to the metronome unit if that unit exists. Voice numbers are positions
 * in the name table.
 */
#include "common/engine/CPKEffectManager.h"

#include "effects/utility/CNQFXMetronomeVst.h"
#include "marlow_juce/common/CMBXResource.h"

// The metronome plays recorded clicks from memory that the engine loads once and keeps for its
// whole life; the unit holds only their addresses.
void CPKEffectManager::loadClickSounds()
{
    static const char* const names[8] = { "Click_acc",     "Click_normal",   "SideStick_acc", "SideStick_normal",
                                          "Cowbell_acc",   "Cowbell_normal", "HiHat_acc",     "HiHat_normal" };
    for (auto& buffer : clickSounds)
        buffer.reset();
    clickSoundFrames.fill (0);

    auto* metronome = dynamic_cast<CNQFXMetronomeVst*> (getEffect (CPKEffectTables::kindMetronome, -1, -1));
    auto* resources = CMBXResource::instance();
    if (resources == nullptr)
        return;
    for (int v = 0; v < 8; ++v)
    {
        int size = -1;
        // With a null buffer this call only asks for the byte size. A voice without data keeps a
        // null buffer and 0 frames.
        resources->readResource (names[v], "pcm", nullptr, 0, &size);
        if (size <= 0)
            continue;
        const int frames = size / 2;
        auto& buffer = clickSounds[static_cast<size_t> (v)];
        // The extra element makes room for an odd byte count: 5 bytes are 2 frames, and 3 elements
        // hold 6 bytes.
        buffer = std::make_unique<int16_t[]> (static_cast<size_t> (frames) + 1);
        const int read = resources->readResource (names[v], "pcm", buffer.get(), size, nullptr);
        if (read != size)
            continue;
        clickSoundFrames[static_cast<size_t> (v)] = frames;
        if (metronome != nullptr)
            metronome->setVoiceSample (v, buffer.get(), frames);
    }
}
