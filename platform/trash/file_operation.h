#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/trash/trash.h"

namespace platform {

// The shell's file operation, for the one use the program has of it: deleting
// files, into the trash when undo is allowed.

// One file-operation request, field for field as the shell defines it.
struct SHFILEOPSTRUCT {
    void* hwnd;                     // owner window; unused, messages have no owner
    unsigned int wFunc;             // FO_DELETE is the only operation offered
    const char* pFrom;              // NUL-terminated byte paths, ended by an empty name
    const char* pTo;                // unused for deletion
    uint16_t fFlags;                // FOF_ALLOWUNDO, FOF_NOCONFIRMATION
    int fAnyOperationsAborted;      // set to 0: nothing is ever cancelled by a question
    void* hNameMappings;            // unused
    const char* lpszProgressTitle;  // unused: no progress window
};

inline constexpr unsigned int FO_DELETE = 3;
inline constexpr uint16_t FOF_NOCONFIRMATION = 0x10;
inline constexpr uint16_t FOF_ALLOWUNDO = 0x40;

// What a request did: 0 when every named file was handled, otherwise an
// error number for the first failure: EINVAL for an operation other than
// FO_DELETE or an empty list, EIO for a file no trash took, unlink's errno
// for a file that could not be removed. `trashed` holds the entry the trash
// made for each file it took, in the order the files were named.
struct FileOperationResult {
    int error = 0;
    std::vector<TrashEntry> trashed;

    bool succeeded() const { return error == 0; }
};

// Runs the request. FO_DELETE with FOF_ALLOWUNDO moves each file to the trash
// and never deletes one outright: a file no trash takes stays where it is.
// Without FOF_ALLOWUNDO each file is removed. No question is ever asked;
// files that failed are handed to `reportFailures` in one text with its
// title, which the caller shows the user (this layer has no widgets).
using FailureReport = std::function<void(const QString& text, const QString& title)>;
FileOperationResult SHFileOperationA(SHFILEOPSTRUCT* request, const FailureReport& reportFailures);

}  // namespace platform
