// The Systeminfo button of the About dialog: the system information tool is
// found through two registry values and started.
#include <array>
#include <cstdint>
#include <exception>
#include <string>

#include "about/about_dialog.h"
#include "platform/core/byte_path.h"
#include "platform/forms/services.h"
#include "platform/shell/shell.h"

namespace about {
namespace {

// The access asked for when opening a key (all key rights and read control).
// The registry only ever reads, whatever the mask.
constexpr std::uint32_t kKeyAccess = 0x2003F;
constexpr std::uint32_t kValueBufferSize = 1024;

// Place 1: the tool's program file.
constexpr char kToolKey[] = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
constexpr char kToolValue[] = "PATH";
// Place 2: the folder that holds it.
constexpr char kToolFolderKey[] = "SOFTWARE\\Microsoft\\Shared Tools Location";
constexpr char kToolFolderValue[] = "MSINFO";
constexpr char kToolFileName[] = "MSINFO32.EXE";

// The value's text as returned: the size counts a terminating NUL or not.
std::string TrimmedText(const std::array<char, kValueBufferSize>& buffer, std::uint32_t size) {
    if (size == 0) return {};
    return std::string(buffer.data(), buffer[size - 1] == '\0' ? size - 1 : size);
}

// The number whose bytes, least significant first, the text holds.
std::string DecimalOfBytes(const std::string& bytes) {
    std::uint32_t number = 0;
    for (size_t i = 0; i < bytes.size() && i < 4; ++i)
        number |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return std::to_string(number);
}

}  // namespace

bool frmAbout::GetKeyValue(platform::HKEY root, const std::string& keyPath,
                           const std::string& valueName, std::string& valueText) {
    platform::HKEY key = 0;
    const auto failed = [&] {
        valueText.clear();
        platform::RegCloseKey(key);  // also when the open failed: the handle is then 0
        return false;
    };
    if (platform::RegOpenKeyExA(root, keyPath.c_str(), 0, kKeyAccess, &key) !=
        platform::ERROR_SUCCESS)
        return failed();

    std::array<char, kValueBufferSize> buffer{};
    std::uint32_t size = kValueBufferSize;
    std::uint32_t type = 0;
    if (platform::RegQueryValueExA(key, valueName.c_str(), nullptr, &type,
                                   reinterpret_cast<std::uint8_t*>(buffer.data()),
                                   &size) != platform::ERROR_SUCCESS)
        return failed();

    const std::string text = TrimmedText(buffer, size);
    if (type == platform::REG_SZ)
        valueText = text;
    else if (type == platform::REG_DWORD)
        valueText = DecimalOfBytes(text);
    platform::RegCloseKey(key);
    return true;
}

void frmAbout::StartSysInfo() {
    try {
        std::string value;
        if (GetKeyValue(platform::HKEY_LOCAL_MACHINE, kToolKey, kToolValue, value)) {
            platform::StartProgram(value);
            return;
        }
        if (GetKeyValue(platform::HKEY_LOCAL_MACHINE, kToolFolderKey, kToolFolderValue, value)) {
            const platform::BytePath tool = platform::JoinPath(value, kToolFileName);
            if (!platform::FirstMatchingFile(tool).empty()) {
                platform::StartProgram(tool);
                return;
            }
        }
    } catch (const std::exception&) {
        // Any failure, starting the tool included, ends in the message below.
    }
    platform::MessageBox("No systeminformations available for the moment.", "Error", this);
}

}  // namespace about
