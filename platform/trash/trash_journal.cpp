#include "platform/trash/trash_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/failure.h"
#include "platform/core/user_folders.h"
#include "platform/trash/trash_info.h"

namespace platform {
namespace {

constexpr std::string_view kHeader = "[Mosaivo Trash Journal]";
constexpr std::string_view kEnd = "End";
constexpr std::string_view kNamePrefix = "trash-";
constexpr std::string_view kNameSuffix = ".journal";
// Far more than three paths and a record take.
constexpr size_t kMostJournalBytes = 256 * 1024;

// What one journal says.
struct Journalled {
    BytePath infoPath;
    BytePath originalPath;
    FileStamp file;
    std::string record;
};

std::string JournalText(const Journalled& entry) {
    std::string text(kHeader);
    const auto line = [&text](std::string_view key, std::string_view value) {
        text.append("\n").append(key).append("=").append(value);
    };
    line("Info", PercentEncodePath(entry.infoPath));
    line("Path", PercentEncodePath(entry.originalPath));
    line("Device", std::to_string(entry.file.device));
    line("Inode", std::to_string(entry.file.inode));
    line("Size", std::to_string(entry.file.size));
    line("Modified", std::to_string(entry.file.modifiedNanoseconds));
    line("Record", PercentEncodePath(entry.record));
    text.append("\n").append(kEnd).append("\n");
    return text;
}

// Reads the journal's lines in the order they were written; any other
// content (a journal cut short, another program's file) reads as nothing.
class JournalReader {
  public:
    explicit JournalReader(std::string_view text) : rest_(text) {}

    bool line(std::string_view expected) { return next() == expected; }

    std::optional<std::string> bytes(std::string_view key) {
        const std::optional<std::string_view> field = value(key);
        return field ? PercentDecode(*field) : std::nullopt;
    }

    template <typename Number>
    std::optional<Number> number(std::string_view key) {
        const std::optional<std::string_view> field = value(key);
        Number parsed{};
        if (!field || field->empty()) return std::nullopt;
        const auto [end, error] = std::from_chars(field->begin(), field->end(), parsed);
        if (error != std::errc() || end != field->end()) return std::nullopt;
        return parsed;
    }

    bool atEnd() const { return rest_.empty(); }

  private:
    std::optional<std::string_view> next() {
        const size_t end = rest_.find('\n');
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view text = rest_.substr(0, end);
        rest_.remove_prefix(end + 1);
        return text;
    }

    std::optional<std::string_view> value(std::string_view key) {
        const std::optional<std::string_view> text = next();
        if (!text || text->size() <= key.size() || text->substr(0, key.size()) != key ||
            (*text)[key.size()] != '=')
            return std::nullopt;
        return text->substr(key.size() + 1);
    }

    std::string_view rest_;
};

std::optional<Journalled> ParseJournal(std::string_view text) {
    JournalReader reader(text);
    if (!reader.line(kHeader)) return std::nullopt;
    std::optional<BytePath> infoPath = reader.bytes("Info");
    std::optional<BytePath> originalPath = reader.bytes("Path");
    const std::optional<dev_t> device = reader.number<dev_t>("Device");
    const std::optional<ino_t> inode = reader.number<ino_t>("Inode");
    const std::optional<off_t> size = reader.number<off_t>("Size");
    const std::optional<std::int64_t> modified = reader.number<std::int64_t>("Modified");
    std::optional<std::string> record = reader.bytes("Record");
    if (!infoPath || !originalPath || !device || !inode || !size || !modified || !record ||
        !reader.line(kEnd) || !reader.atEnd())
        return std::nullopt;
    return Journalled{std::move(*infoPath), std::move(*originalPath),
                      FileStamp{*device, *inode, *size, *modified}, std::move(*record)};
}

[[noreturn]] void FailJournal(const BytePath& folder, int error) {
    throw Failure("its journal can't be written in \"" + folder + "\": " + ErrnoText(error));
}

bool WriteAllAt(int fd, std::string_view bytes) {
    off_t offset = 0;
    while (!bytes.empty()) {
        const ssize_t written = pwrite(fd, bytes.data(), bytes.size(), offset);
        if (written < 0 && errno == EINTR) continue;
        if (written == 0) errno = ENOSPC;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(written));
        offset += written;
    }
    return true;
}

// Up to `limit` bytes from the start of an open file; none when it can't be
// read.
std::optional<std::string> ReadUpTo(int fd, size_t limit) {
    std::string text(limit, '\0');
    size_t filled = 0;
    while (filled < limit) {
        const ssize_t got =
            pread(fd, text.data() + filled, limit - filled, static_cast<off_t>(filled));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        filled += static_cast<size_t>(got);
    }
    text.resize(filled);
    return text;
}

bool StillInPlace(const Journalled& entry) {
    struct stat now {};
    return lstat(entry.originalPath.c_str(), &now) == 0 && FileStamp::Of(now) == entry.file;
}

enum class Outcome { Settled, Later };

// Removes the journalled record when it is the one written and its file is
// not in the trash: nothing is under the record's name there, or the file
// never left its place.
Outcome Settle(const Journalled& entry) {
    const BytePath infoFolder = ParentFolder(entry.infoPath);
    const std::string infoName(FileNameOf(entry.infoPath));
    const size_t nameLength = infoName.size() - std::min(infoName.size(), kTrashInfoSuffix.size());
    if (FileNameOf(infoFolder) != "info" || nameLength == 0 ||
        std::string_view(infoName).substr(nameLength) != kTrashInfoSuffix)
        return Outcome::Settled;  // names nothing this program writes
    const std::string entryName = infoName.substr(0, nameLength);
    const UniqueFd info(open(infoFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const UniqueFd files(open(JoinPath(ParentFolder(infoFolder), "files").c_str(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!info.valid() || !files.valid()) return Outcome::Later;

    const UniqueFd record(
        openat(info.get(), infoName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // None there, or a link or anything but a file: no record this program
    // wrote.
    if (!record.valid())
        return errno == ENOENT || errno == ELOOP ? Outcome::Settled : Outcome::Later;
    struct stat recordInfo {};
    if (fstat(record.get(), &recordInfo) != 0) return Outcome::Later;
    if (!S_ISREG(recordInfo.st_mode)) return Outcome::Settled;
    const std::optional<std::string> text = ReadUpTo(record.get(), entry.record.size() + 1);
    if (!text) return Outcome::Later;
    if (text->size() > entry.record.size() || entry.record.compare(0, text->size(), *text) != 0)
        return Outcome::Settled;  // another program's record: not ours to touch

    struct stat trashed {};
    if (fstatat(files.get(), entryName.c_str(), &trashed, AT_SYMLINK_NOFOLLOW) == 0) {
        // The file reached the trash and keeps its record; so does whatever
        // else is under that name, unless the file never left its place.
        if (FileStamp::Of(trashed) == entry.file || !StillInPlace(entry)) return Outcome::Settled;
    } else if (errno != ENOENT) {
        return Outcome::Later;
    }
    if (unlinkat(info.get(), infoName.c_str(), 0) != 0 && errno != ENOENT) return Outcome::Later;
    return Outcome::Settled;
}

std::vector<std::string> JournalNames(int folder) {
    std::vector<std::string> names;
    DIR* const listing = fdopendir(dup(folder));
    if (listing == nullptr) return names;
    while (const dirent* item = readdir(listing)) {
        const std::string_view name = item->d_name;
        if (name.size() > kNamePrefix.size() + kNameSuffix.size() &&
            name.substr(0, kNamePrefix.size()) == kNamePrefix &&
            name.substr(name.size() - kNameSuffix.size()) == kNameSuffix)
            names.emplace_back(name);
    }
    closedir(listing);
    return names;
}

void SettleJournal(int folder, const std::string& name) {
    const UniqueFd journal(
        openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // A journal locked by its writer is in flight; one gone from its name
    // (nlink 0) was settled after it was listed.
    struct stat info {};
    if (!journal.valid() || flock(journal.get(), LOCK_EX | LOCK_NB) != 0 ||
        fstat(journal.get(), &info) != 0 || info.st_nlink == 0 || !S_ISREG(info.st_mode))
        return;
    const std::optional<std::string> text = ReadUpTo(journal.get(), kMostJournalBytes);
    if (!text) return;
    // A journal that reads as nothing was cut short before its record was
    // made: its writer syncs it first.
    const std::optional<Journalled> entry = ParseJournal(*text);
    if (!entry || Settle(*entry) == Outcome::Settled) unlinkat(folder, name.c_str(), 0);
}

}  // namespace

FileStamp FileStamp::Of(const struct stat& info) {
    return {info.st_dev, info.st_ino, info.st_size,
            std::int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec};
}

TrashJournal::TrashJournal(BytePath originalPath, const FileStamp& file)
    : originalPath_(std::move(originalPath)), file_(file), folderPath_(ProgramStateFolder()) {
    const BytePath& folder = folderPath_;
    try {
        CreatePrivateFolders(folder);
    } catch (const Failure& failure) {
        throw Failure(std::string("its journal can't be written: ") + failure.what());
    }
    folder_ = UniqueFd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder_.valid()) FailJournal(folder, errno);
    static std::atomic<unsigned> serial{0};
    for (;;) {
        name_ = std::string(kNamePrefix) + std::to_string(getpid()) + "-" +
                std::to_string(serial++) + std::string(kNameSuffix);
        UniqueFd journal(openat(folder_.get(), name_.c_str(),
                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!journal.valid()) {
            if (errno == EEXIST) continue;  // left by an earlier process of this ID
            FailJournal(folder, errno);
        }
        // A clean-up may have found it empty and removed it before the lock.
        struct stat info {};
        if (flock(journal.get(), LOCK_EX) != 0 || fstat(journal.get(), &info) != 0)
            FailJournal(folder, errno);
        if (info.st_nlink == 0) continue;
        journal_ = std::move(journal);
        return;
    }
}

TrashJournal::~TrashJournal() {
    if (!kept_) unlinkat(folder_.get(), name_.c_str(), 0);
}

void TrashJournal::expectRecord(const BytePath& infoPath, std::string_view record) {
    const std::string text = JournalText({infoPath, originalPath_, file_, std::string(record)});
    // Durable, and so is its name in the folder, before the record exists.
    if (ftruncate(journal_.get(), 0) != 0 || !WriteAllAt(journal_.get(), text) ||
        fsync(journal_.get()) != 0 || (!nameDurable_ && fsync(folder_.get()) != 0))
        FailJournal(folderPath_, errno);
    nameDurable_ = true;
}

void CleanUpInterruptedTrashing(const BytePath& journalFolder) {
    const UniqueFd folder(open(journalFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) return;
    for (const std::string& name : JournalNames(folder.get())) SettleJournal(folder.get(), name);
}

}  // namespace platform
