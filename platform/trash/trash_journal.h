#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string_view>

#include "platform/core/byte_path.h"
#include "platform/core/unique_fd.h"

namespace platform {

// What tells a file from any other, and from a later version of itself.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNanoseconds = 0;

    static FileStamp Of(const struct stat& info);
    bool operator==(const FileStamp&) const = default;
};

// A file on its way into the trash, written down before its trash record
// exists: the record comes first and the file moves after it, so a crash in
// between would leave a record the desktop lists for ever, naming a file that
// never left its folder. CleanUpInterruptedTrashing clears such records at
// the next start. A journal is a small file in ProgramStateFolder(), locked
// while its move is in flight, so that another running copy of the program
// leaves it alone.
class TrashJournal {
  public:
    // Opens the journal of moving the file at `originalPath` (absolute, its
    // folder's symlinks resolved), as `file` finds it now. Throws
    // platform::Failure when the journal can't be written.
    TrashJournal(BytePath originalPath, const FileStamp& file);
    // Removes the journal, unless kept.
    ~TrashJournal();
    TrashJournal(const TrashJournal&) = delete;
    TrashJournal& operator=(const TrashJournal&) = delete;

    // Writes down, durably, that `infoPath` is about to be created holding
    // `record`, in place of what was written before: call it before creating
    // each record. Throws platform::Failure when it can't be written.
    void expectRecord(const BytePath& infoPath, std::string_view record);
    // Leaves the journal for the next start: a record of the file's may be
    // left without the file (one that could not be removed again).
    void keep() { kept_ = true; }

  private:
    BytePath originalPath_;
    FileStamp file_;
    BytePath folderPath_;
    UniqueFd folder_;
    BytePath name_;
    UniqueFd journal_;  // holds the lock
    bool nameDurable_ = false;
    bool kept_ = false;
};

// Settles the journals in `journalFolder` (ProgramStateFolder(), where they
// are written) that interrupted moves left, when the program was killed or
// the machine went down, except those another running copy of the program
// holds. A record named by a journal is removed only when it holds exactly
// what was written (or the start of it, cut short by the crash), and either no
// file is under its name in the trash or the file is still at its original
// path as it was; a file that reached the trash keeps its record. A journal
// whose trash or file can't be looked at now (a drive that is not mounted)
// stays for a later start. Never throws; it may block on a file system that
// does not answer, so the program calls it off its main thread.
void CleanUpInterruptedTrashing(const BytePath& journalFolder);

}  // namespace platform
