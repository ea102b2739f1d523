// ZIVORID_EnumerateDevNodes over 10,000 device-node records (the driver installers count the
// interface's nodes after every installation); the records sit in a key store file on disk.
#include "device/setup/Harve.h"
#include "device/setup/InstallManager.h"
#include "platform/KeyStore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

struct Records
{
    fs::path root;
    Records()
    {
        root = fs::temp_directory_path() / ("plektra-setup-bench-" + std::to_string (::getpid()));
        fs::create_directories (root / "etc/plektra");
        // One document written at once: 10,000 instances under 100 devices of 4 enumerators.
        juce::XmlElement store ("KeyStore");
        store.setAttribute ("version", 1);
        auto* key = &store;
        for (const char* part : { "SYSTEM", "CurrentControlSet", "Enum" })
        {
            auto* k = key->createNewChildElement ("Key");
            k->setAttribute ("name", part);
            key = k;
        }
        for (int e = 0; e < 4; ++e)
        {
            auto* enumerator = key->createNewChildElement ("Key");
            enumerator->setAttribute ("name", e == 0 ? juce::String ("USB") : "BUS" + juce::String (e));
            for (int d = 0; d < 25; ++d)
            {
                auto* device = enumerator->createNewChildElement ("Key");
                const auto id = e == 0 && d == 0 ? juce::String ("VID_2E7A&PID_0300") : "VID_" + juce::String (e) + "&PID_" + juce::String (d);
                device->setAttribute ("name", id);
                for (int n = 0; n < 100; ++n)
                {
                    auto* inst = device->createNewChildElement ("Key");
                    inst->setAttribute ("name", juce::String (n).paddedLeft ('0', 4));
                    auto* v = inst->createNewChildElement ("Value");
                    v->setAttribute ("name", "HardwareID");
                    v->setAttribute ("type", "multi");
                    v->setAttribute ("data", "");
                    v->createNewChildElement ("Item")->setAttribute ("data", enumerator->getStringAttribute ("name") + "\\" + id);
                }
            }
        }
        store.writeTo (juce::File ((root / "etc/plektra/MachineRegistry.xml").string()));
        plektra::setup::SystemAccess access;
        access.root = root;
        access.machineKeys = plektra::setup::SystemAccess::machineKeysUnder (root);
        access.presentHardwareIds = [] { return std::vector<std::string> { "USB\\VID_2E7A&PID_0300" }; };
        access.run = [] (const std::vector<std::string>&) { return 0; };
        plektra::setup::useSystem (access);
    }
    ~Records() { fs::remove_all (root); }
};

void EnumerateDevNodesOf10000 (benchmark::State& state)
{
    static Records records;
    for (auto _ : state)
    {
        const int n = ZIVORID_EnumerateDevNodes ("USB\\VID_2E7A&PID_0300", static_cast<unsigned> (state.range (0)));
        if (n != 100)
            state.SkipWithError ("wrong count");
        benchmark::DoNotOptimize (n);
    }
}
BENCHMARK (EnumerateDevNodesOf10000)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
} // namespace
