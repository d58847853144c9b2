#include "platform/trash/trash_restore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/core/failure.h"
#include "platform/core/unique_fd.h"
#include "platform/trash/no_replace_rename.h"
#include "platform/trash/trash_info.h"
#include "platform/trash/trash_syscalls.h"

namespace platform {
namespace {

constexpr const char* kLeftTheTrash =
    "it is no longer in the trash (another program restored it or emptied the trash)";

[[noreturn]] void CantRestore(const TrashEntry& entry, const std::string& reason) {
    throw Failure("\"" + entry.originalPath + "\" can't be put back: " + reason);
}

UniqueFd OpenTrashPart(const TrashEntry& entry, const char* part) {
    UniqueFd folder(open(JoinPath(entry.trashFolder, part).c_str(),
                         O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid()) {
        if (errno == ENOENT) CantRestore(entry, kLeftTheTrash);
        CantRestore(entry, "the trash folder \"" + JoinPath(entry.trashFolder, part) +
                               "\" can't be opened: " + ErrnoText(errno));
    }
    return folder;
}

// The info file's content, read up to one byte more than the expected text
// so that anything appended shows as a difference.
std::string ReadRecord(const TrashEntry& entry, int infoFolder, const std::string& infoName) {
    const UniqueFd record(openat(infoFolder, infoName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!record.valid()) {
        if (errno == ENOENT) CantRestore(entry, kLeftTheTrash);
        CantRestore(entry, "its trash record can't be read: " + ErrnoText(errno));
    }
    std::string text(entry.infoText.size() + 1, '\0');
    size_t filled = 0;
    while (filled < text.size()) {
        const ssize_t got = read(record.get(), text.data() + filled, text.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) CantRestore(entry, "its trash record can't be read: " + ErrnoText(errno));
        if (got == 0) break;
        filled += static_cast<size_t>(got);
    }
    text.resize(filled);
    return text;
}

struct Destination {
    BytePath folder;
    std::string name;
};

Destination Split(const BytePath& path) {
    return {ParentFolder(path), std::string(FileNameOf(path))};
}

std::string NameTaken(const Destination& to) {
    return "a file named \"" + to.name + "\" is in its folder now";
}

std::string MoveFailure(const Destination& to, int error) {
    switch (error) {
        case EEXIST:
        case ENOTEMPTY:
            return NameTaken(to);
        case ENOENT:
            return kLeftTheTrash;
        case EACCES:
        case EPERM:
        case EROFS:
            return "its folder \"" + to.folder + "\" can't be written: " + ErrnoText(error);
        case EXDEV:
            return "its folder \"" + to.folder + "\" is now on another file system than the trash";
        default:
            return "it can't be moved out of the trash: " + ErrnoText(error);
    }
}

// The folder the file was trashed from, as it is now at its path: opened
// without following a symbolic link there, and refused when it is another
// folder, so that the file never lands wherever a link or a new folder leads.
UniqueFd OpenOriginalFolder(const TrashEntry& entry, const Destination& to) {
    UniqueFd folder(open(to.folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const int error = errno;
    struct stat info {};
    if (!folder.valid()) {
        if (error == ENOTDIR && lstat(to.folder.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
            CantRestore(entry,
                        "its folder \"" + to.folder + "\" was replaced by a symbolic link since");
        if (error == ENOENT || error == ENOTDIR)
            CantRestore(entry, "its folder \"" + to.folder + "\" no longer exists");
        CantRestore(entry, "its folder \"" + to.folder + "\" can't be opened: " + ErrnoText(error));
    }
    if (fstat(folder.get(), &info) != 0)
        CantRestore(entry, "its folder \"" + to.folder + "\" can't be opened: " + ErrnoText(errno));
    if (info.st_dev != entry.folderDevice || info.st_ino != entry.folderInode)
        CantRestore(entry, "its folder \"" + to.folder + "\" was replaced by another folder since");
    return folder;
}

}  // namespace

void RestoreFromTrash(const TrashEntry& entry) {
    const UniqueFd files = OpenTrashPart(entry, "files");
    const UniqueFd info = OpenTrashPart(entry, "info");
    struct stat trashed {};
    if (fstatat(files.get(), entry.entryName.c_str(), &trashed, AT_SYMLINK_NOFOLLOW) != 0)
        CantRestore(entry, kLeftTheTrash);
    const std::string infoName = entry.entryName + std::string(kTrashInfoSuffix);
    if (ReadRecord(entry, info.get(), infoName) != entry.infoText)
        CantRestore(entry, "its trash record \"" + entry.trashFolder + "/info/" + infoName +
                               "\" was changed by another program since");

    const Destination to = Split(entry.originalPath);
    const UniqueFd folder = OpenOriginalFolder(entry, to);
    struct stat existing {};
    if (fstatat(folder.get(), to.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0)
        CantRestore(entry, NameTaken(to));
    if (RenameNoReplace(files.get(), entry.entryName, folder.get(), to.name) != 0)
        CantRestore(entry, MoveFailure(to, errno));
    // The file is back, which is what the user asked for. A record left behind
    // when this fails names a file the trash no longer holds; emptying the
    // trash clears it.
    trash_calls::UnlinkAt(info.get(), infoName.c_str(), 0);
}

}  // namespace platform
