#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/core/test_seam.h"

namespace platform {

// A read-only registry in the shape of the classic one: predefined root keys,
// key paths with backslashes compared without regard to case, values with a
// type and the bytes the registry returns for them.
using HKEY = std::uint32_t;

inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;
inline constexpr HKEY HKEY_USERS = 0x80000003;

inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;

inline constexpr long ERROR_SUCCESS = 0;
inline constexpr long ERROR_FILE_NOT_FOUND = 2;
inline constexpr long ERROR_INVALID_HANDLE = 6;
inline constexpr long ERROR_INVALID_PARAMETER = 87;
inline constexpr long ERROR_MORE_DATA = 234;

// One value as the registry stores it. For REG_SZ the bytes include the
// terminating NUL when the writer counted it, as most writers do.
struct RegistryValue {
    std::uint32_t type = 0;
    std::string bytes;
};

// The keys and values the registry serves.
class RegistryHive {
  public:
    // Creates the key (and the keys above it) and sets one of its values.
    void SetValue(HKEY root, std::string_view keyPath, std::string_view valueName,
                  RegistryValue value);
    bool HasKey(HKEY root, std::string_view keyPath) const;
    // nullptr when the key or the value is missing.
    const RegistryValue* FindValue(HKEY root, std::string_view keyPath,
                                   std::string_view valueName) const;

  private:
    // Keys are held as "<root>\<path folded to lower case>"; value names folded too.
    std::set<std::string> keys_;
    std::map<std::string, std::map<std::string, RegistryValue>> values_;
};

// REG_SZ bytes of a text, with the terminating NUL counted.
RegistryValue TextValue(std::string_view text);
// REG_DWORD bytes of a number, least significant byte first.
RegistryValue NumberValue(std::uint32_t number);

// The calls the program makes on the registry, with the classic results:
// ERROR_SUCCESS (0) or an error code, never an exception.
class RegistryApi {
  public:
    virtual ~RegistryApi() = default;
    virtual long OpenKey(HKEY root, const char* subKey, std::uint32_t options, std::uint32_t access,
                         HKEY* result) = 0;
    virtual long QueryValue(HKEY key, const char* valueName, std::uint32_t* reserved,
                            std::uint32_t* type, std::uint8_t* data, std::uint32_t* size) = 0;
    virtual long CloseKey(HKEY key) = 0;
};

// The registry over a hive. Handles are small numbers distinct from the root
// keys; any access mask opens a key, and every key only reads.
class Registry : public RegistryApi {
  public:
    explicit Registry(RegistryHive hive);

    long OpenKey(HKEY root, const char* subKey, std::uint32_t options, std::uint32_t access,
                 HKEY* result) override;
    long QueryValue(HKEY key, const char* valueName, std::uint32_t* reserved, std::uint32_t* type,
                    std::uint8_t* data, std::uint32_t* size) override;
    long CloseKey(HKEY key) override;

  private:
    struct OpenedKey {
        HKEY root;
        std::string path;
    };
    // The root and path a handle stands for; false for an unknown handle.
    bool Resolve(HKEY key, OpenedKey& opened) const;

    RegistryHive hive_;
    std::map<HKEY, OpenedKey> open_;
    HKEY nextHandle_ = 1;
};

// The hive of this system, built from what it offers: under HKEY_LOCAL_MACHINE
// "SOFTWARE\Microsoft\Shared Tools\MSINFO" the value "PATH" names the first
// system information program found on the search path (hardinfo2, hardinfo,
// kinfocenter, in that order); nothing else. searchPath is a PATH-style list.
RegistryHive SystemHive(std::string_view searchPath);

// The calls of the program. They go to the system registry, built once from
// the PATH of the process on first use, unless a test put another in force.
long RegOpenKeyExA(HKEY root, const char* subKey, std::uint32_t options, std::uint32_t access,
                   HKEY* result);
long RegQueryValueExA(HKEY key, const char* valueName, std::uint32_t* reserved, std::uint32_t* type,
                      std::uint8_t* data, std::uint32_t* size);
long RegCloseKey(HKEY key);

// What tests replace (through ScopedOverride): the registry that serves the
// calls, theirs for the scope.
struct RegistryOverride {
    RegistryApi* registry = nullptr;

    static constexpr auto Members() { return std::tuple(&RegistryOverride::registry); }
};

}  // namespace platform
