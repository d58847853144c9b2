#include "platform/trash/trash_can.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>  // statx
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/core/failure.h"
#include "platform/core/mount_table.h"
#include "platform/core/user_folders.h"

namespace platform {
namespace {

constexpr mode_t kPrivateFolder = 0700;

[[noreturn]] void Fail(const BytePath& folder, const std::string& reason) {
    throw Failure("the trash folder \"" + folder + "\" " + reason);
}

[[noreturn]] void FailErrno(const BytePath& folder, const char* action, int error) {
    Fail(folder, std::string(action) + ": " + ErrnoText(error));
}

// Creates `name` in `parent` when missing, then opens it as a folder that is
// no symlink; `owned` also requires it to belong to us.
UniqueFd OpenFolderAt(int parent, const std::string& name, const BytePath& shownPath, bool owned) {
    if (mkdirat(parent, name.c_str(), kPrivateFolder) != 0 && errno != EEXIST)
        FailErrno(shownPath, "can't be created", errno);
    UniqueFd folder(openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid()) {
        if (errno == ELOOP || errno == ENOTDIR)
            Fail(shownPath, "is not a folder (or is a symlink)");
        FailErrno(shownPath, "can't be opened", errno);
    }
    struct stat info {};
    if (fstat(folder.get(), &info) != 0) FailErrno(shownPath, "can't be examined", errno);
    if (owned && info.st_uid != getuid()) Fail(shownPath, "belongs to another user");
    return folder;
}

TrashCan OpenCan(int trashFolder, BytePath path, BytePath topFolder) {
    TrashCan can;
    can.files = OpenFolderAt(trashFolder, "files", JoinPath(path, "files"), true);
    can.info = OpenFolderAt(trashFolder, "info", JoinPath(path, "info"), true);
    can.path = std::move(path);
    can.topFolder = std::move(topFolder);
    return can;
}

// HomeFolder(), but never "/" for a home nobody names: a trash there would be
// nobody's.
BytePath KnownHomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home == kPathSeparator) return home;
    const passwd* user = getpwuid(getuid());
    if (user == nullptr || user->pw_dir == nullptr)
        throw Failure("the home folder is unknown (HOME is not set)");
    return user->pw_dir;
}

// The file system a path is on, or would be on once created: that of its
// nearest existing ancestor.
dev_t DeviceOf(BytePath path) {
    struct stat info {};
    while (stat(path.c_str(), &info) != 0) {
        if (path == "/" || path.find(kPathSeparator) == BytePath::npos) return 0;
        path = ParentFolder(path);
    }
    return info.st_dev;
}

TrashCan OpenHomeTrash(const BytePath& path) {
    CreatePrivateFolders(path);
    UniqueFd trash(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!trash.valid()) FailErrno(path, "can't be opened", errno);
    return OpenCan(trash.get(), path, BytePath());
}

// $topdir/.Trash/$uid, when the administrator set up a shared .Trash: a real
// folder with the sticky bit. Anything else there is not trusted.
bool TryOpenSharedTrash(int top, const BytePath& topFolder, TrashCan& can) {
    const BytePath shared = JoinPath(topFolder, ".Trash");
    UniqueFd sharedFolder(openat(top, ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!sharedFolder.valid() || fstat(sharedFolder.get(), &info) != 0 ||
        (info.st_mode & S_ISVTX) == 0)
        return false;
    const std::string uid = std::to_string(getuid());
    try {
        const BytePath path = JoinPath(shared, uid);
        UniqueFd trash = OpenFolderAt(sharedFolder.get(), uid, path, true);
        can = OpenCan(trash.get(), path, topFolder);
        return true;
    } catch (const Failure&) {
        return false;  // the per-user .Trash-$uid is the fallback
    }
}

TrashCan OpenTopFolderTrash(const BytePath& canonicalFolder) {
    const std::vector<MountEntry> mounts = ReadMountTable();
    const MountEntry* mount = MountOfPath(mounts, canonicalFolder);
    if (mount == nullptr)
        throw Failure("the folder \"" + canonicalFolder + "\" is on no mounted file system");
    const BytePath& topFolder = mount->mountPoint;
    UniqueFd top(open(topFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!top.valid())
        throw Failure("the top folder \"" + topFolder + "\" can't be opened: " + ErrnoText(errno));
    TrashCan can;
    if (TryOpenSharedTrash(top.get(), topFolder, can)) return can;
    const std::string name = ".Trash-" + std::to_string(getuid());
    const BytePath path = JoinPath(topFolder, name);
    UniqueFd trash = OpenFolderAt(top.get(), name, path, true);
    return OpenCan(trash.get(), path, topFolder);
}

// The mount an open file or folder is on. Without the kernel's mount IDs
// (before Linux 5.8) nothing is known and 0 is returned.
uint64_t MountId(int fd) {
    struct statx info {};
    if (statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &info) != 0 ||
        (info.stx_mask & STATX_MNT_ID) == 0)
        return 0;
    return info.stx_mnt_id;
}

}  // namespace

BytePath HomeTrashPath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // Relative values are invalid for the XDG variables and are ignored.
    if (dataHome != nullptr && *dataHome == kPathSeparator) return JoinPath(dataHome, "Trash");
    return KnownHomeFolder() + "/.local/share/Trash";
}

TrashCan OpenTrashFor(const BytePath& canonicalFolder, dev_t device) {
    const BytePath home = HomeTrashPath();
    if (DeviceOf(home) == device) return OpenHomeTrash(home);
    return OpenTopFolderTrash(canonicalFolder);
}

std::optional<TrashCan> OpenOwnMountTrash(const BytePath& canonicalFolder, int folder,
                                          const TrashCan& home) {
    const uint64_t folderMount = MountId(folder);
    if (folderMount != 0 && folderMount == MountId(home.files.get())) return std::nullopt;
    return OpenTopFolderTrash(canonicalFolder);
}

}  // namespace platform
