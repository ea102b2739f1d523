/*
 * Hosts an LV2 plugin through lilv and runs it block by block. Opening a peer finds the plugin in
 * a world shared by the process, instantiates it with the host features, connects its ports to
 * buffers owned by the peer and activates it. From then on the plugin holds raw pointers into the
 * peer, so those buffers must stay in place until the instance is freed. Work the plugin schedules
 * is only queued by the callbacks and is carried out on the calling thread, after activation and
 * after each block.
 */
#include "LilvPeer.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <cmath>
#include <cstring>
#include <mutex>

namespace
{
// Size of a whole atom port buffer in bytes, header included.
constexpr std::size_t kAtomBytes = 8192;
} // namespace

// One lilv world for every peer of the process, with the URID map the peers ask for.
struct LilvPeer::World
{
    LilvWorld* world = nullptr;
    // A URID is the position in this list plus one, so entries must never be removed or reordered
    // while a plugin may still hold an id.
    std::vector<std::string> uris;
    std::mutex lock;
    // Both feature structs carry the address of this World, so it must not be copied or moved.
    LV2_URID_Map map { this, &World::mapUri };
    LV2_URID_Unmap unmap { this, &World::unmapUri };

    World()
    {
        world = lilv_world_new();
        lilv_world_load_all (world);
    }
    ~World() { lilv_world_free (world); }

    // Returns the known id or appends the URI. The first one gets 1, because LV2 reserves 0 as "no
    // URID". The lock covers search and append together, so two threads cannot give one URI two
    // ids.
    static LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto* w = static_cast<World*> (handle);
        std::lock_guard<std::mutex> guard (w->lock);
        for (std::size_t i = 0; i < w->uris.size(); ++i)
            if (w->uris[i] == uri)
                return static_cast<LV2_URID> (i + 1);
        w->uris.emplace_back (uri);
        return static_cast<LV2_URID> (w->uris.size());
    }
    static const char* unmapUri (LV2_URID_Unmap_Handle handle, LV2_URID urid)
    {
        auto* w = static_cast<World*> (handle);
        std::lock_guard<std::mutex> guard (w->lock);
        return urid >= 1 && urid <= w->uris.size() ? w->uris[urid - 1].c_str() : nullptr;
    }

    // Only a weak reference is kept here, so the world is freed with its last peer and loaded
    // afresh by the next open. The mutex keeps two threads from each building one.
    static std::shared_ptr<World> shared()
    {
        static std::weak_ptr<World> current;
        static std::mutex made;
        std::lock_guard<std::mutex> guard (made);
        auto w = current.lock();
        if (! w)
        {
            w = std::make_shared<World>();
            current = w;
        }
        return w;
    }
};

LilvPeer::~LilvPeer()
{
    // The instance is null when open gave up early. The world member is released only after this
    // body has run, so lilv's data still exists while the instance is freed.
    if (instance != nullptr)
    {
        lilv_instance_deactivate (static_cast<LilvInstance*> (instance));
        lilv_instance_free (static_cast<LilvInstance*> (instance));
    }
}

// Returns null and puts the reason in why when the plugin is not found or cannot be instantiated;
// on success why is left alone.
std::unique_ptr<LilvPeer> LilvPeer::open (const std::string& uri, double rate, int maxFrames, std::string& why)
{
    std::unique_ptr<LilvPeer> peer (new LilvPeer());
    peer->world = World::shared();
    LilvWorld* w = peer->world->world;
    LilvNode* uriNode = lilv_new_uri (w, uri.c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (w), uriNode);
    lilv_node_free (uriNode);
    if (plugin == nullptr)
    {
        why = "not installed: " + uri;
        return nullptr;
    }
    peer->plugin = plugin;
    peer->blockFrames = maxFrames;

    World& world = *peer->world;
    const LV2_URID intType = world.map.map (world.map.handle, LV2_ATOM__Int);
    // The options carry addresses, not values, so these are static and remain valid after open
    // returns.
    static std::int32_t minBlock = 1;
    static std::int32_t maxBlock = 0;
    maxBlock = maxFrames;
    const LV2_Options_Option options[] = {
        { LV2_OPTIONS_INSTANCE, 0, world.map.map (world.map.handle, LV2_BUF_SIZE__minBlockLength), sizeof (std::int32_t), intType, &minBlock },
        { LV2_OPTIONS_INSTANCE, 0, world.map.map (world.map.handle, LV2_BUF_SIZE__maxBlockLength), sizeof (std::int32_t), intType, &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    LV2_Feature mapFeature { LV2_URID__map, &world.map };
    LV2_Feature unmapFeature { LV2_URID__unmap, &world.unmap };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
    // Carries no data; it is a promise that no block exceeds the maximum, which run keeps by
    // clamping the frame count.
    LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    // The schedule struct belongs to the peer and not to the stack, because the plugin calls
    // through it long after open has returned.
    LV2_Feature workerFeature { LV2_WORKER__schedule, &peer->workerSchedule };
    const LV2_Feature* features[] = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, &workerFeature, nullptr };

    LilvInstance* inst = lilv_plugin_instantiate (plugin, rate, features);
    if (inst == nullptr)
    {
        why = "will not start: " + uri;
        return nullptr;
    }
    peer->instance = inst;
    // Null for a plugin without a worker, in which case runScheduledWork returns at once.
    peer->workerInterface = lilv_instance_get_extension_data (inst, LV2_WORKER__interface);

    LilvNode* audioClass = lilv_new_uri (w, LILV_URI_AUDIO_PORT);
    LilvNode* controlClass = lilv_new_uri (w, LILV_URI_CONTROL_PORT);
    LilvNode* inputClass = lilv_new_uri (w, LILV_URI_INPUT_PORT);
    LilvNode* cvClass = lilv_new_uri (w, LILV_URI_CV_PORT);
    LilvNode* atomClass = lilv_new_uri (w, LV2_ATOM__AtomPort);
    const std::uint32_t ports = lilv_plugin_get_num_ports (plugin);
    std::vector<float> mins (ports), maxs (ports), defaults (ports);
    lilv_plugin_get_port_ranges_float (plugin, mins.data(), maxs.data(), defaults.data());
    // Sized for all ports and indexed by port number, so a control's address is fixed before it is
    // connected and setControl can write to it directly.
    peer->controls.assign (ports, 0.0f);
    peer->controlSymbols.assign (ports, std::string());
    const LV2_URID sequenceType = world.map.map (world.map.handle, LV2_ATOM__Sequence);
    const LV2_URID chunkType = world.map.map (world.map.handle, LV2_ATOM__Chunk);
    // Reserve first: the buffers must not move once connected.
    peer->audioIn.reserve (ports);
    peer->audioOut.reserve (ports);
    peer->cv.reserve (ports);
    peer->atomIn.reserve (ports);
    peer->atomOut.reserve (ports);
    // Each port gets a buffer by its class. A port of none of these classes is connected to null.
    for (std::uint32_t i = 0; i < ports; ++i)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, i);
        const bool isInput = lilv_port_is_a (plugin, port, inputClass);
        void* where = nullptr;
        if (lilv_port_is_a (plugin, port, audioClass))
        {
            auto& list = isInput ? peer->audioIn : peer->audioOut;
            list.emplace_back (static_cast<std::size_t> (maxFrames), 0.0f);
            where = list.back().data();
        }
        else if (lilv_port_is_a (plugin, port, controlClass))
        {
            // lilv reports a missing value as NaN. With no default, a minimum of 20 starts the
            // control at 20; with neither, it starts at 0.
            float d = defaults[i];
            if (std::isnan (d))
                d = std::isnan (mins[i]) ? 0.0f : mins[i];
            peer->controls[i] = d;
            peer->controlSymbols[i] = lilv_node_as_string (lilv_port_get_symbol (plugin, port));
            where = &peer->controls[i];
        }
        else if (lilv_port_is_a (plugin, port, cvClass))
        {
            peer->cv.emplace_back (static_cast<std::size_t> (maxFrames), 0.0f);
            where = peer->cv.back().data();
        }
        else if (lilv_port_is_a (plugin, port, atomClass))
        {
            auto& list = isInput ? peer->atomIn : peer->atomOut;
            // 8192 / 8 = 1024 elements, so the element type must be eight bytes wide to fill
            // kAtomBytes.
            list.emplace_back (kAtomBytes / 8, 0);
            auto* seq = reinterpret_cast<LV2_Atom_Sequence*> (list.back().data());
            // An input starts as an empty sequence, whose size covers only the body header. An
            // output instead announces its free room, 8192 - 8 = 8184 bytes, as a chunk that the
            // plugin overwrites with its own sequence.
            seq->atom.size = isInput ? sizeof (LV2_Atom_Sequence_Body) : kAtomBytes - sizeof (LV2_Atom);
            seq->atom.type = isInput ? sequenceType : chunkType;
            where = seq;
        }
        lilv_instance_connect_port (inst, i, where);
    }
    for (LilvNode* n : { audioClass, controlClass, inputClass, cvClass, atomClass })
        lilv_node_free (n);
    lilv_instance_activate (inst);
    // Finishes work queued during instantiation or activation, so it is done before the first
    // block.
    peer->runScheduledWork();
    return peer;
}

// Copies the bytes, since the plugin's data is only good during this call. The queue has no lock,
// so it relies on the plugin scheduling from the thread that runs the peer.
LV2_Worker_Status LilvPeer::scheduleWork (LV2_Worker_Schedule_Handle handle, std::uint32_t size, const void* data)
{
    auto* self = static_cast<LilvPeer*> (handle);
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    self->pendingWork.emplace_back (bytes, bytes + size);
    return LV2_WORKER_SUCCESS;
}

LV2_Worker_Status LilvPeer::respond (LV2_Worker_Respond_Handle handle, std::uint32_t size, const void* data)
{
    auto* self = static_cast<LilvPeer*> (handle);
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    self->pendingResponses.emplace_back (bytes, bytes + size);
    return LV2_WORKER_SUCCESS;
}

void LilvPeer::runScheduledWork()
{
    const auto* iface = static_cast<const LV2_Worker_Interface*> (workerInterface);
    if (iface == nullptr)
        return;
    LV2_Handle h = lilv_instance_get_handle (static_cast<LilvInstance*> (instance));
    // Loops because handling a response may schedule more work; that lands in the emptied queue
    // and is picked up by the next pass.
    while (! pendingWork.empty())
    {
        // The batch is moved out first, so new entries cannot disturb the loop over it. A
        // moved-from vector has no guaranteed contents, hence the explicit clear.
        auto work = std::move (pendingWork);
        pendingWork.clear();
        for (const auto& w : work)
            iface->work (h, &LilvPeer::respond, this, static_cast<std::uint32_t> (w.size()), w.data());
        auto answers = std::move (pendingResponses);
        pendingResponses.clear();
        if (iface->work_response != nullptr)
            for (const auto& r : answers)
                iface->work_response (h, static_cast<std::uint32_t> (r.size()), r.data());
    }
    if (iface->end_run != nullptr)
        iface->end_run (h);
}

// Stores the value without clamping it to the port's range; the plugin sees it at the next run.
// Returns false if no port has that symbol.
bool LilvPeer::setControl (const std::string& symbol, float value) noexcept
{
    for (std::size_t i = 0; i < controlSymbols.size(); ++i)
        if (controlSymbols[i] == symbol)
        {
            controls[i] = value;
            return true;
        }
    return false;
}

std::string LilvPeer::name() const
{
    LilvNode* n = lilv_plugin_get_name (static_cast<const LilvPlugin*> (plugin));
    std::string text = n != nullptr ? lilv_node_as_string (n) : "";
    // lilv_plugin_get_name hands over ownership of the node, so it is freed here, after its text
    // has been copied.
    lilv_node_free (n);
    return text;
}

void LilvPeer::run (int frames) noexcept
{
    World& world = *this->world;
    (void) world;
    // Output sequences are handed back full-sized each block, as a host does.
    for (auto& buffer : atomOut)
        reinterpret_cast<LV2_Atom_Sequence*> (buffer.data())->atom.size = kAtomBytes - sizeof (LV2_Atom);
    // Clamped because the port buffers hold only blockFrames: with 512 there, a request for 600
    // processes 512.
    lilv_instance_run (static_cast<LilvInstance*> (instance), static_cast<std::uint32_t> (frames < blockFrames ? frames : blockFrames));
    // Scheduled work runs after the block on the same thread, so its time counts towards this call
    // and its results reach the audio from the next block on.
    if (! pendingWork.empty())
        runScheduledWork();
}
