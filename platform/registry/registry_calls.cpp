// The registry calls of the program, served by the system registry or by the
// one a test put in force.
#include <cstdlib>

#include "platform/registry/registry.h"

namespace platform {
namespace {

RegistryApi& Current() {
    if (RegistryApi* registry = Overrides<RegistryOverride>().registry) return *registry;
    static Registry system = [] {
        const char* path = std::getenv("PATH");
        return Registry(SystemHive(path != nullptr ? path : ""));
    }();
    return system;
}

}  // namespace

long RegOpenKeyExA(HKEY root, const char* subKey, std::uint32_t options, std::uint32_t access,
                   HKEY* result) {
    return Current().OpenKey(root, subKey, options, access, result);
}

long RegQueryValueExA(HKEY key, const char* valueName, std::uint32_t* reserved, std::uint32_t* type,
                      std::uint8_t* data, std::uint32_t* size) {
    return Current().QueryValue(key, valueName, reserved, type, data, size);
}

long RegCloseKey(HKEY key) { return Current().CloseKey(key); }

}  // namespace platform
