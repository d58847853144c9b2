#include "platform/trash/file_operation.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/core/byte_path.h"
#include "platform/core/failure.h"
#include "platform/trash/trash.h"

namespace platform {
namespace {

// The names of a double-NUL-terminated list.
std::vector<BytePath> Names(const char* list) {
    std::vector<BytePath> names;
    for (const char* name = list; *name != '\0'; name += names.back().size() + 1)
        names.emplace_back(name);
    return names;
}

// Errors are reported as text naming the file, with the errno of the cause.
struct Outcome {
    int error = 0;
    std::string text;
};

Outcome Recycle(const BytePath& path) {
    const TrashResult result = MoveToTrash(path);
    if (result.trashed) return {};
    return {EIO, result.error};
}

Outcome Remove(const BytePath& path) {
    if (unlink(path.c_str()) == 0) return {};
    const int error = errno;
    return {error, "Cannot delete \"" + path + "\": " + ErrnoText(error)};
}

}  // namespace

int SHFileOperationA(SHFILEOPSTRUCT* request, const FailureReport& reportFailures) {
    if (request == nullptr || request->wFunc != FO_DELETE || request->pFrom == nullptr)
        return EINVAL;
    request->fAnyOperationsAborted = 0;
    const std::vector<BytePath> names = Names(request->pFrom);
    if (names.empty()) return EINVAL;

    const bool allowUndo = (request->fFlags & FOF_ALLOWUNDO) != 0;
    int firstError = 0;
    QString report;
    for (const BytePath& name : names) {
        const Outcome outcome = allowUndo ? Recycle(name) : Remove(name);
        if (outcome.error == 0) continue;
        if (firstError == 0) firstError = outcome.error;
        if (!report.isEmpty()) report += QLatin1Char('\n');
        report += DisplayText(outcome.text);
    }
    if (firstError != 0) reportFailures(report, QStringLiteral("Error Deleting File"));
    return firstError;
}

}  // namespace platform
