/*
 * Plays one selected riff as an endless mono loop, written alike to two output channels. The
 * settings tree names the riffs and the selected one; loading turns that riff's 16-bit resource
 * into floats at the device rate and swaps it in for the audio callback. Two locks divide the
 * state: the class lock covers the settings and reloads, while a short mutex covers the sound, its
 * level and the read position. Where both are needed, the class lock is taken first. Choosing a
 * riff or changing the rate reloads the sound, and starting, stopping or choosing tells the
 * listeners once the locks are released.
 */
#include "common/player/CPKAuditionManager.h"

#include "externals/Kelpie/library/dsp/CRealTimeFsConverterPcmOutput.h"
#include "marlow_juce/common/CMBXResource.h"
#include "platform/SafeFile.h"
#include "platform/XmlReader.h"

#include <cmath>
#include <cstring>

namespace
{
// One period of a loop at another rate: the loop is fed round and round through the converter and
// one period is cut from the steady middle, the converter's delay skipped, so the cut's last frame
// runs on into its first as the loop itself does.
std::vector<float> loopAtRate (const std::vector<float>& loop, unsigned from, unsigned to)
{
    if (loop.empty() || from == 0 || to == 0 || from == to)
        return loop;
    CRealTimeFsConverterPcmOutput converter (1);
    converter.setSampleRates (from, to);
    converter.reset();
    const double ratio = static_cast<double> (to) / static_cast<double> (from);
    const auto period = static_cast<size_t> (std::llround (static_cast<double> (loop.size()) * ratio));
    // A whole period is skipped on top of the delay, so the converter's start from its reset state
    // stays out of the cut. From 44100 to 48000, a loop of 44100 frames gives a period of 48000
    // and a skip of 48000 plus the delay.
    const auto skip = static_cast<size_t> (std::llround (static_cast<double> (loop.size()) * ratio + converter.getLatency() * to));
    constexpr unsigned chunk = 1024;
    std::vector<float> in (chunk), made (static_cast<size_t> (std::ceil (chunk * ratio)) + 8), out;
    out.reserve (skip + period + made.size());
    for (size_t fed = 0; out.size() < skip + period;)
    {
        // The modulo lets a loop shorter than one chunk repeat within it, and carries the phase
        // over from chunk to chunk.
        for (unsigned i = 0; i < chunk; ++i)
            in[i] = loop[(fed + i) % loop.size()];
        fed += chunk;
        float* ip[] = { in.data() };
        float* op[] = { made.data() };
        const unsigned n = converter.process (ip, op, chunk);
        out.insert (out.end(), made.begin(), made.begin() + n);
        // Bounds the feeding: without this limit, a converter that returns no frames would keep
        // the loop running forever.
        if (fed > 4 * loop.size() + 16 * chunk && out.size() < skip + period)
            return loop; // the converter gave nothing: better the riff at its own rate than none
    }
    return std::vector<float> (out.begin() + static_cast<std::ptrdiff_t> (skip),
                               out.begin() + static_cast<std::ptrdiff_t> (skip + period));
}
} // namespace

juce::File CPKAuditionManager::getSettingsFile()
{
    return juce::File (CMBXResource::getApplicationDataFolder (true, true, "ALDOR", "Plektra")).getChildFile ("Audition.xml");
}

CPKAuditionManager::CPKAuditionManager()
{
    const auto file = getSettingsFile();
    if (file.existsAsFile())
        settings = plektra::platform::xml::parseFile (file);
    // A damaged or missing file starts again from the template; the damaged one stays on disk
    // until the next save replaces it through a temporary file.
    if ((settings == nullptr || ! settings->hasTagName ("Audition")) && CMBXResource::instance() != nullptr)
        settings = CMBXResource::instance()->loadXml ("Audition_Template", "xml");
    // Last resort, an empty root: from here on settings is never null, which the other methods
    // rely on when they dereference it untested.
    if (settings == nullptr || ! settings->hasTagName ("Audition"))
        settings = std::make_unique<juce::XmlElement> ("Audition");
    loadSelectedRiff();
}

CPKAuditionManager::CPKAuditionManager (std::unique_ptr<juce::XmlElement> s) : settings (std::move (s))
{
    if (settings == nullptr)
        settings = std::make_unique<juce::XmlElement> ("Audition");
    loadSelectedRiff();
}

CPKAuditionManager::~CPKAuditionManager() = default;

// Folds a signed 32-bit ID into a non-negative one: "0000000A" gives 10, and so does "FFFFFFF6",
// which reads as -10. The smallest value, "80000000", has no positive counterpart in 32 bits, so
// it becomes 2147483647 instead of overflowing in abs.
int CPKAuditionManager::menuIdOf (const juce::String& idText) noexcept
{
    const auto value = static_cast<int32_t> (static_cast<uint32_t> (idText.getHexValue32()));
    return value == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : std::abs (value);
}

// The first match in list order wins. The pointer belongs to the settings tree, so it must not be
// kept beyond the tree or used without the class lock.
const juce::XmlElement* CPKAuditionManager::findRiff (int menuId) const
{
    for (auto* riff : settings->getChildWithTagNameIterator ("Riff"))
        if (menuIdOf (riff->getStringAttribute ("ID")) == menuId)
            return riff;
    return nullptr;
}

int CPKAuditionManager::getSelectedRiffMenuId() const
{
    CMBXScopedLock guard (getClassLock());
    return menuIdOf (settings->getStringAttribute ("SelectedRiffID"));
}

std::vector<CPKAuditionManager::RiffItem> CPKAuditionManager::getRiffMenuItems() const
{
    CMBXScopedLock guard (getClassLock());
    const int selected = menuIdOf (settings->getStringAttribute ("SelectedRiffID"));
    std::vector<RiffItem> items;
    for (auto* riff : settings->getChildWithTagNameIterator ("Riff"))
    {
        const int id = menuIdOf (riff->getStringAttribute ("ID"));
        items.push_back ({ id, riff->getStringAttribute ("Name"), id == selected });
    }
    return items;
}

// Called with the class lock held, or from a constructor. Reading and converting happen before
// soundLock is taken, so the audio thread misses a block only if it meets the brief swap. An
// unknown riff or an unreadable resource leaves the sound empty, which plays as silence.
void CPKAuditionManager::loadSelectedRiff()
{
    std::vector<float> fresh;
    float newLevel = 1.0f;
    if (const auto* riff = findRiff (menuIdOf (settings->getStringAttribute ("SelectedRiffID"))))
    {
        newLevel = static_cast<float> (juce::jlimit (0.0, 2.0, riff->getDoubleAttribute ("Level", 1.0)));
        if (auto* resources = CMBXResource::instance())
        {
            const auto name = riff->getStringAttribute ("File");
            int size = -1;
            resources->readResource (name, "pcm", nullptr, 0, &size);
            if (size > 0)
            {
                std::vector<int16_t> pcm (static_cast<size_t> (size / 2));
                if (resources->readResource (name, "pcm", pcm.data(), size, nullptr) == size)
                {
                    fresh.resize (pcm.size());
                    for (size_t i = 0; i < pcm.size(); ++i)
                        fresh[i] = static_cast<float> (pcm[i]) / 32768.0f;
                }
            }
        }
    }
    const auto rate = static_cast<unsigned> (std::lround (deviceRate.load()));
    fresh = loopAtRate (fresh, static_cast<unsigned> (riffRate), rate);
    // Swapped in under the lock; the old sound is freed here, off the audio thread.
    {
        std::lock_guard<std::mutex> g (soundLock);
        sound.swap (fresh);
        level = newLevel;
        // Rewound together with the swap: a position kept from a longer riff could lie past the
        // end of a shorter one.
        readPosition = 0;
    }
}

bool CPKAuditionManager::selectRiff (int menuItemId, bool play, bool flag)
{
    juce::ignoreUnused (flag);
    {
        CMBXScopedLock guard (getClassLock());
        const auto* riff = findRiff (menuItemId);
        if (riff == nullptr)
            return false;
        // The riff's own ID text is stored, since the menu ID has lost the sign. This changes
        // memory only; saveSettings writes it to disk.
        settings->setAttribute ("SelectedRiffID", riff->getStringAttribute ("ID"));
        // Cleared before loading, so the old riff falls silent at once; without play it stays
        // stopped.
        playing.store (false);
        loadSelectedRiff();
        if (play)
            playing.store (true);
    }
    callListeners ([this] (CPKAuditionManagerListener& l) { l.auditionChanged (this); });
    return true;
}

void CPKAuditionManager::setDeviceSampleRate (double rate)
{
    // Written as a negated comparison so that NaN is refused too. Rates that round alike, such as
    // 44100.3 and 44100, cause no reload and so no rewind.
    if (! (rate > 0.0) || ! std::isfinite (rate) || std::lround (rate) == std::lround (deviceRate.load()))
        return;
    CMBXScopedLock guard (getClassLock());
    // Must be stored before the load, which reads the target rate from it.
    deviceRate.store (rate);
    loadSelectedRiff();
}

bool CPKAuditionManager::saveSettings()
{
    CMBXScopedLock guard (getClassLock());
    return plektra::platform::safefile::writeAtomically (getSettingsFile(), settings->toString());
}

void CPKAuditionManager::startAudition()
{
    {
        CMBXScopedLock guard (getClassLock());
        {
            // Waits for the audio thread if it is inside a block, then rewinds, so a start during
            // playback begins the riff again.
            std::lock_guard<std::mutex> g (soundLock);
            readPosition = 0;
        }
        playing.store (true);
    }
    callListeners ([this] (CPKAuditionManagerListener& l) { l.auditionChanged (this); });
}

void CPKAuditionManager::stopAudition()
{
    playing.store (false);
    callListeners ([this] (CPKAuditionManagerListener& l) { l.auditionChanged (this); });
}

void CPKAuditionManager::processAudio (float** channels, int frames) noexcept
{
    if (channels == nullptr || frames <= 0)
        return;
    // Silence is written first, so each early return below leaves defined output. Either channel
    // pointer may be null, but the array must hold two.
    for (int c = 0; c < 2; ++c)
        if (channels[c] != nullptr)
            std::memset (channels[c], 0, sizeof (float) * static_cast<size_t> (frames));
    if (! playing.load())
        return;
    // A block missed here does not advance the position, so the riff goes on afterwards from where
    // it was.
    std::unique_lock<std::mutex> g (soundLock, std::try_to_lock);
    if (! g.owns_lock() || sound.empty())
        return;
    // The riff is a whole number of beats: it wraps straight back to its start.
    for (int i = 0; i < frames; ++i)
    {
        // The position carries over between blocks: with 1000 samples and a position of 900, a
        // block of 256 plays 900 to 999, then 0 to 155, and leaves 156. The level can reach 2, and
        // the product is not clipped here.
        const float v = sound[readPosition] * level;
        if (++readPosition >= sound.size())
            readPosition = 0;
        for (int c = 0; c < 2; ++c)
            if (channels[c] != nullptr)
                channels[c][i] = v;
    }
}
