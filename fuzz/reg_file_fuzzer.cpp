// Fuzzes the settings store's file parser with arbitrary bytes: it must never crash, and a
// file it accepts must come back the same hive after formatting and parsing again, so that a
// hand-edited file survives the store's next write.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/reg_file.h"

namespace {

constexpr std::string_view kRoot = "HKEY_LOCAL_MACHINE";

bool sameHive(const platform::RegHive& a, const platform::RegHive& b) {
    if (a.keys.size() != b.keys.size()) return false;
    for (size_t k = 0; k < a.keys.size(); ++k) {
        const auto& ka = a.keys[k];
        const auto& kb = b.keys[k];
        if (ka.path != kb.path || ka.values.size() != kb.values.size()) return false;
        for (size_t v = 0; v < ka.values.size(); ++v) {
            const auto& va = ka.values[v];
            const auto& vb = kb.values[v];
            if (va.name != vb.name || va.type != vb.type || va.data != vb.data) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto hive = platform::parseRegFile(text, kRoot);
    if (!hive) return 0;

    const std::string formatted = platform::formatRegFile(*hive, kRoot);
    const auto again = platform::parseRegFile(formatted, kRoot);
    if (!again || !sameHive(*hive, *again)) std::abort();
    // Formatting is stable: the store rewrites a file it wrote itself byte for byte.
    if (platform::formatRegFile(*again, kRoot) != formatted) std::abort();
    return 0;
}
