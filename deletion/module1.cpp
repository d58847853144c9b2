#include "deletion/module1.h"

#include "platform/forms/services.h"
#include "platform/trash/file_operation.h"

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

bool RecycleFile(std::string path, int16_t& recycle) {
    const std::string names = WithDoubleNulTerminator(std::move(path));
    platform::SHFILEOPSTRUCT request{};
    request.hwnd = nullptr;
    request.wFunc = platform::FO_DELETE;
    request.pFrom = names.data();
    request.pTo = nullptr;
    request.fFlags = recycle != 0 ? platform::FOF_ALLOWUNDO | platform::FOF_NOCONFIRMATION
                                  : platform::FOF_NOCONFIRMATION;
    request.fAnyOperationsAborted = 0;
    request.hNameMappings = nullptr;
    request.lpszProgressTitle = nullptr;
    // Failures reach the user as the shell shows them: one message box.
    const auto showFailures = [](const QString& text, const QString& title) {
        platform::MessageBox(text, title);
    };
    return platform::SHFileOperationA(&request, showFailures) == 0;
}

void ClampIndex(int32_t& value, int32_t low, int32_t high) {
    if (value < low) {
        value = low;
    } else if (value > high) {
        value = high;
    }
}

}  // namespace deletion
