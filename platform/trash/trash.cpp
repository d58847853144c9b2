#include "platform/trash/trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/failure.h"
#include "platform/trash/no_replace_rename.h"
#include "platform/trash/trash_can.h"
#include "platform/trash/trash_info.h"
#include "platform/trash/trash_journal.h"
#include "platform/trash/trash_syscalls.h"

namespace platform {
namespace {

struct FileLocation {
    BytePath folder;  // as given ("." for a bare name)
    std::string name;
};

FileLocation Split(const BytePath& path) {
    return {ParentFolder(path), std::string(FileNameOf(path))};
}

BytePath CanonicalFolder(const BytePath& folder) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(folder.c_str(), nullptr),
                                                               &std::free);
    if (!resolved) throw Failure("its folder can't be resolved: " + ErrnoText(errno));
    return resolved.get();
}

// The Path= of the entry: absolute in the home trash, relative to the top
// folder in a file system's own trash.
BytePath OriginalPath(const BytePath& canonicalPath, const TrashCan& can) {
    if (can.topFolder.empty()) return canonicalPath;
    const size_t skip = can.topFolder == "/" ? 1 : can.topFolder.size() + 1;
    return canonicalPath.substr(skip);
}

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = trash_calls::Write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) throw Failure("its trash record can't be written: " + ErrnoText(errno));
        bytes.remove_prefix(static_cast<size_t>(written));
    }
}

// Writes the record in full and makes it durable before the file moves, so a
// crash never leaves a trashed file without its original path.
void WriteInfo(UniqueFd fd, std::string_view text) {
    WriteAll(fd.get(), text);
    if (trash_calls::Fsync(fd.get()) != 0 || fd.close() != 0)
        throw Failure("its trash record can't be written: " + ErrnoText(errno));
}

// Claims a unique name with its info file, then moves the file under it.
// Returns that name, or nullopt when the trash is on another mount than the
// file (EXDEV); no record is left behind then. The journal names each record
// before it exists.
std::optional<std::string> MoveInto(const TrashCan& can, int folder, const std::string& name,
                                    std::string_view infoText, TrashJournal& journal) {
    for (unsigned attempt = 1;; ++attempt) {
        const std::string entry = TrashEntryName(name, attempt);
        const std::string infoName = entry + std::string(kTrashInfoSuffix);
        // A name seen taken costs no journal write; O_EXCL still decides.
        struct stat taken {};
        if (fstatat(can.info.get(), infoName.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) continue;
        journal.expectRecord(JoinPath(JoinPath(can.path, "info"), infoName), infoText);
        UniqueFd info(openat(can.info.get(), infoName.c_str(),
                             O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!info.valid()) {
            if (errno == EEXIST) continue;
            throw Failure("its trash record can't be created in \"" + can.path +
                          "/info\": " + ErrnoText(errno));
        }
        // A record that can't be taken back names a file that never left its
        // folder: the journal stays, for the next start to clear it.
        const auto dropRecord = [&] {
            if (unlinkat(can.info.get(), infoName.c_str(), 0) != 0) journal.keep();
        };
        try {
            WriteInfo(std::move(info), infoText);
        } catch (const Failure&) {
            dropRecord();
            throw;
        }
        const int moved = RenameNoReplace(folder, name, can.files.get(), entry);
        const int error = errno;
        if (moved == 0) return entry;
        dropRecord();
        if (error == EXDEV) return std::nullopt;
        if (error != EEXIST)
            throw Failure("it can't be moved into \"" + can.path + "/files\": " + ErrnoText(error));
    }
}

TrashResult Trash(const BytePath& path) {
    const FileLocation location = Split(path);
    if (location.name.empty() || location.name == "." || location.name == "..")
        throw Failure("it does not name a file");
    const UniqueFd folder(open(location.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) throw Failure("its folder can't be opened: " + ErrnoText(errno));
    struct stat file {};
    if (fstatat(folder.get(), location.name.c_str(), &file, AT_SYMLINK_NOFOLLOW) != 0)
        throw Failure(ErrnoText(errno));
    if (S_ISDIR(file.st_mode)) throw Failure("it is a folder; only files are put in the trash");
    struct stat folderInfo {};
    if (fstat(folder.get(), &folderInfo) != 0)
        throw Failure("its folder can't be examined: " + ErrnoText(errno));

    const BytePath canonicalFolder = CanonicalFolder(location.folder);
    const BytePath canonicalPath = JoinPath(canonicalFolder, location.name);
    TrashJournal journal(canonicalPath, FileStamp::Of(file));
    const std::time_t deletionTime = std::time(nullptr);
    std::string infoText;
    const auto moveInto = [&](const TrashCan& can) {
        infoText = TrashInfoText(OriginalPath(canonicalPath, can), deletionTime);
        return MoveInto(can, folder.get(), location.name, infoText, journal);
    };
    TrashCan can = OpenTrashFor(canonicalFolder, file.st_dev);
    std::optional<std::string> entry = moveInto(can);
    // The home trash's file system reached through another mount (a bind
    // mount): that mount's own trash takes the file, by rename as always.
    if (!entry && can.topFolder.empty()) {
        if (std::optional<TrashCan> own = OpenOwnMountTrash(canonicalFolder, folder.get(), can)) {
            can = std::move(*own);
            entry = moveInto(can);
        }
    }
    if (!entry)
        throw Failure("it can't be moved into \"" + can.path + "/files\": " + ErrnoText(EXDEV));

    TrashResult result;
    result.entryName = std::move(*entry);
    result.trashFolder = can.path;
    result.infoText = std::move(infoText);
    result.originalPath = canonicalPath;
    result.folderDevice = folderInfo.st_dev;
    result.folderInode = folderInfo.st_ino;
    result.trashed = true;
    return result;
}

}  // namespace

TrashResult MoveToTrash(const BytePath& path) {
    try {
        return Trash(path);
    } catch (const Failure& failure) {
        TrashResult result;
        result.error = "Cannot move \"" + path + "\" to the trash: " + failure.what();
        return result;
    }
}

}  // namespace platform
