// libFuzzer target for data.txt: any bytes through the JSON reader and the
// main and packing windows' readings.
#include "settings_fuzz_check.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!kvorlan::fuzz::checkSettingsInput(bytes))
        __builtin_trap();
    return 0;
}
