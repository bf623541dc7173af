// libFuzzer target for language files: any bytes as a .lng file.
#include "language_fuzz_check.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!kvorlan::fuzz::checkLanguageInput(bytes))
        __builtin_trap();
    return 0;
}
