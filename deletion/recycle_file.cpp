#include "deletion/recycle_file.h"

namespace deletion {
namespace {

bool EndsWithTwoNuls(const std::string& text) {
    return text.size() >= 2 && text[text.size() - 1] == '\0' && text[text.size() - 2] == '\0';
}

}  // namespace

std::string WithDoubleNulTerminator(std::string path) {
    // Two passes of the same test: none, one or two trailing NULs all end as two.
    if (!EndsWithTwoNuls(path)) path.push_back('\0');
    if (!EndsWithTwoNuls(path)) path.push_back('\0');
    return path;
}

platform::FileOperationResult RecycleFile(std::string path, bool recycle,
                                          const platform::FailureReport& reportFailures) {
    const std::string names = WithDoubleNulTerminator(std::move(path));
    platform::SHFILEOPSTRUCT request{};
    request.hwnd = nullptr;
    request.wFunc = platform::FO_DELETE;
    request.pFrom = names.data();
    request.pTo = nullptr;
    request.fFlags = recycle ? platform::FOF_ALLOWUNDO | platform::FOF_NOCONFIRMATION
                             : platform::FOF_NOCONFIRMATION;
    request.fAnyOperationsAborted = 0;
    request.hNameMappings = nullptr;
    request.lpszProgressTitle = nullptr;
    return platform::SHFileOperationA(&request, reportFailures);
}

void ClampIndex(int32_t& value, int32_t low, int32_t high) {
    if (value < low) {
        value = low;
    } else if (value > high) {
        value = high;
    }
}

}  // namespace deletion
