// The installation file is edited by hand: any bytes give usable settings.
#include "settings/installation_settings.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const kvorlan::InstallationSettings s = kvorlan::parseInstallationSettings(bytes);
    if (s.timeServer.isEmpty() || s.timePort == 0)
        std::abort();
    if (!s.publisherKey.isEmpty() && s.publisherKey.size() != 32)
        std::abort();
    if (s.updateSourceConfigured() && (s.updateService.isEmpty() || s.updateLink.isEmpty()))
        std::abort();
    return 0;
}
