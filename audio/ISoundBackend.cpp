#include "audio/ISoundBackend.h"

#include <atomic>

namespace {

// What a process without a sound system sees.
class NoSoundBackend final : public ISoundBackend {
public:
    std::vector<std::string> GetInDevNames() override { return {}; }
    std::vector<std::string> GetOutDevNames() override { return {}; }
    std::unique_ptr<ISoundDevice> OpenIn(int, const WaveFormat&, DeviceProc, void*) override { return nullptr; }
    std::unique_ptr<ISoundDevice> OpenOut(int, const WaveFormat&, DeviceProc, void*) override { return nullptr; }
};

NoSoundBackend g_noSound;
std::atomic<ISoundBackend*> g_installed{nullptr};

} // namespace

ISoundBackend& ISoundBackend::Current()
{
    ISoundBackend* installed = g_installed.load();
    return installed != nullptr ? *installed : g_noSound;
}

ISoundBackend* ISoundBackend::Install(ISoundBackend* backend)
{
    return g_installed.exchange(backend);
}
