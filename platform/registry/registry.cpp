/*
 * Serves registry calls from a hive held in memory. RegistryHive files keys and values under ids
 * made of the root's number and the folded path, while Registry maps the handles it gives out to a
 * root and a path, which QueryValue looks up in the hive. Anything but a root key must therefore
 * go through OpenKey before it can be queried, and CloseKey ends the use of its handle.
 */
#include "platform/registry/registry.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform {
namespace {

// Relies on the four root constants being consecutive numbers.
bool IsRootKey(HKEY key) { return key >= HKEY_CLASSES_ROOT && key <= HKEY_USERS; }

// The registry compares names without regard to case (ASCII letters here).
std::string Folded(std::string_view name) {
    std::string folded(name);
    std::transform(folded.begin(), folded.end(), folded.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return folded;
}

std::string KeyId(HKEY root, std::string_view keyPath) {
    return std::to_string(root) + '\\' + Folded(keyPath);
}

// Leaves out the separator when either side is empty, since a stray backslash would make an id
// that matches no stored key.
std::string JoinedPath(const std::string& parent, std::string_view child) {
    if (parent.empty()) return std::string(child);
    if (child.empty()) return parent;
    return parent + '\\' + std::string(child);
}

}  // namespace

void RegistryHive::SetValue(HKEY root, std::string_view keyPath, std::string_view valueName,
                            RegistryValue value) {
    // Adds the parents first: for "A\B\C" the loop inserts "A" and "A\B", and the full path
    // follows below. Without them, opening a parent that holds no values would fail.
    for (size_t end = keyPath.find('\\'); end != std::string_view::npos;
         end = keyPath.find('\\', end + 1))
        keys_.insert(KeyId(root, keyPath.substr(0, end)));
    const std::string id = KeyId(root, keyPath);
    keys_.insert(id);
    values_[id][Folded(valueName)] = std::move(value);
}

bool RegistryHive::HasKey(HKEY root, std::string_view keyPath) const {
    // A root key exists even in an empty hive; its id is not looked up.
    return keyPath.empty() ? IsRootKey(root) : keys_.count(KeyId(root, keyPath)) != 0;
}

const RegistryValue* RegistryHive::FindValue(HKEY root, std::string_view keyPath,
                                             std::string_view valueName) const {
    const auto key = values_.find(KeyId(root, keyPath));
    if (key == values_.end()) return nullptr;
    const auto value = key->second.find(Folded(valueName));
    return value == key->second.end() ? nullptr : &value->second;
}

RegistryValue TextValue(std::string_view text) { return {REG_SZ, std::string(text) + '\0'}; }

RegistryValue NumberValue(std::uint32_t number) {
    std::string bytes(4, '\0');
    // For example, 258 (0x102) becomes the bytes 02 01 00 00 on a host of either byte order.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
    return {REG_DWORD, bytes};
}

Registry::Registry(RegistryHive hive) : hive_(std::move(hive)) {}

bool Registry::Resolve(HKEY key, OpenedKey& opened) const {
    if (IsRootKey(key)) {
        opened = {key, {}};
        return true;
    }
    const auto found = open_.find(key);
    if (found == open_.end()) return false;
    opened = found->second;
    return true;
}

long Registry::OpenKey(HKEY root, const char* subKey, std::uint32_t options,
                       std::uint32_t /*access: every key only reads*/, HKEY* result) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = 0;
    // The result is already 0 by now, so a failed open leaves a number that is no valid handle:
    // the handles given out start at 1.
    if (options != 0) return ERROR_INVALID_PARAMETER;
    OpenedKey parent;
    if (!Resolve(root, parent)) return ERROR_INVALID_HANDLE;
    // A null or empty subKey opens the same key again under a new handle, which is closed
    // separately.
    OpenedKey opened{parent.root, JoinedPath(parent.path, subKey != nullptr ? subKey : "")};
    if (!hive_.HasKey(opened.root, opened.path)) return ERROR_FILE_NOT_FOUND;
    *result = nextHandle_++;
    open_.emplace(*result, std::move(opened));
    return ERROR_SUCCESS;
}

long Registry::QueryValue(HKEY key, const char* valueName, std::uint32_t* reserved,
                          std::uint32_t* type, std::uint8_t* data, std::uint32_t* size) {
    if (reserved != nullptr || (data != nullptr && size == nullptr)) return ERROR_INVALID_PARAMETER;
    OpenedKey opened;
    if (!Resolve(key, opened)) return ERROR_INVALID_HANDLE;
    const RegistryValue* value =
        hive_.FindValue(opened.root, opened.path, valueName != nullptr ? valueName : "");
    if (value == nullptr) return ERROR_FILE_NOT_FOUND;
    if (type != nullptr) *type = value->type;
    if (size == nullptr) return ERROR_SUCCESS;
    const auto needed = static_cast<std::uint32_t>(value->bytes.size());
    // Compared before the caller's size is overwritten with the needed one. A 3-byte value asked
    // for with a 2-byte buffer sets the size to 3, leaves the buffer untouched and returns
    // ERROR_MORE_DATA; with null data the same size comes back with ERROR_SUCCESS.
    const bool fits = needed <= *size;
    *size = needed;
    if (data == nullptr) return ERROR_SUCCESS;
    if (!fits) return ERROR_MORE_DATA;
    std::memcpy(data, value->bytes.data(), needed);
    return ERROR_SUCCESS;
}

long Registry::CloseKey(HKEY key) {
    if (IsRootKey(key)) return ERROR_SUCCESS;
    // Closing a handle twice gives ERROR_INVALID_HANDLE the second time, as its entry is gone.
    return open_.erase(key) != 0 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // namespace platform
