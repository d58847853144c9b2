#include "platform/trash/file_operation.h"

#include <unistd.h>

#include <cerrno>
#include <optional>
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

// Errors are reported as text naming the file, with the errno of the cause;
// a file the trash took comes with its entry.
struct Outcome {
    int error = 0;
    std::string text;
    std::optional<TrashEntry> trashed;
};

Outcome Recycle(const BytePath& path) {
    TrashResult result = MoveToTrash(path);
    if (result.trashed) return {0, {}, static_cast<TrashEntry&&>(result)};
    return {EIO, std::move(result.error), std::nullopt};
}

Outcome Remove(const BytePath& path) {
    if (unlink(path.c_str()) == 0) return {};
    const int error = errno;
    return {error, "Cannot delete \"" + path + "\": " + ErrnoText(error), std::nullopt};
}

}  // namespace

FileOperationResult SHFileOperationA(SHFILEOPSTRUCT* request, const FailureReport& reportFailures) {
    if (request == nullptr || request->wFunc != FO_DELETE || request->pFrom == nullptr)
        return {EINVAL, {}};
    request->fAnyOperationsAborted = 0;
    const std::vector<BytePath> names = Names(request->pFrom);
    if (names.empty()) return {EINVAL, {}};

    const bool allowUndo = (request->fFlags & FOF_ALLOWUNDO) != 0;
    FileOperationResult result;
    QString report;
    for (const BytePath& name : names) {
        Outcome outcome = allowUndo ? Recycle(name) : Remove(name);
        if (outcome.trashed) result.trashed.push_back(std::move(*outcome.trashed));
        if (outcome.error == 0) continue;
        if (result.error == 0) result.error = outcome.error;
        if (!report.isEmpty()) report += QLatin1Char('\n');
        report += DisplayText(outcome.text);
    }
    if (!result.succeeded()) reportFailures(report, QStringLiteral("Error Deleting File"));
    return result;
}

}  // namespace platform
