// The file list on a folder of 100,000 files, half of them textures: reading
// it again, and the Delete command showing the file before. And weeding a
// folder of a million textures, Del, Undo and moving through the list by
// keys, against the same in one of ten.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "app/form1_commands.h"
#include "bench/support/bench_data.h"
#include "bench/support/limits.h"
#include "bench/support/paired.h"
#include "bench/support/shown_form.h"
#include "deletion/delete_command.h"

namespace bench {
namespace {

constexpr int kTextures = 50'000;
// The file the Delete benchmark removes, and the picture before it.
constexpr int kDeleted = 25'000;
const char* const kPreviousName = "tex24999.jpg";

std::string TextureName(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "tex%05d.bmp", index);
    return name;
}

void Touch(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) close(fd);
}

// 50,000 names the default masks take (empty files, but one real picture
// before the deleted one) and 50,000 they don't. Made once; a hidden mark
// says the folder is complete.
std::string HundredThousandFolder() {
    const std::string folder = DataSubfolder("folder_100k");
    const std::string mark = folder + "/.complete";
    if (access(mark.c_str(), F_OK) == 0) return folder;
    for (int i = 0; i < kTextures; ++i) {
        char other[32];
        std::snprintf(other, sizeof other, "/notes%05d.txt", i);
        Touch(folder + other);
        if (i != kDeleted - 1) Touch(folder + "/" + TextureName(i));
    }
    EnsureTextureFile(folder + "/" + kPreviousName, {512, 512}, "JPEG");
    Touch(mark);
    return folder;
}

void RemoveFolderContents(const std::string& folder) {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) return;
    while (const dirent* entry = readdir(dir.get()))
        if (entry->d_name[0] != '.') unlink((folder + "/" + entry->d_name).c_str());
}

// Until the list is ready to paint: names read, filtered and sorted, the
// selection set and the view laid out.
void Refresh(benchmark::State& state) {
    const std::string folder = HundredThousandFolder();
    ShownForm1 window(folder, {1920, 1080});
    platform::FileListBox& list = window.form().FileList();
    RunPaired(state,
              [&] {
                  list.refresh();
                  list.setListIndex(kDeleted);
                  list.doItemsLayout();
              },
              {{"readdir", 2, [&] { benchmark::DoNotOptimize(CountFolderEntries(folder)); }}});
}

// Lets the event loop run past the folder watch's longest wait for quiet.
void AwaitFolderWatch() {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 1000) QApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Del on a texture until the one before it is shown.
void DeleteNext(benchmark::State& state) {
    const std::string folder = HundredThousandFolder();
    const std::string trash = DataFolder() + "/xdg/Trash";
    ShownForm1 window(folder, {1920, 1080});
    platform::FileListBox& list = window.form().FileList();
    JpegDecoder decoder;
    app::Form1FileView view(window.form());
    deletion::TrashedFiles trashed;
    RunPaired(
        state, [&] { deletion::DeleteSelectedFile(view, trashed, app::ShowFileOperationFailures); },
        {{"readdir+libjpeg", 2.5,
          [&] {
              benchmark::DoNotOptimize(CountFolderEntries(folder));
              decoder.decode(folder + "/" + kPreviousName);
          }}},
        [&] {
            RemoveFolderContents(trash + "/files");
            RemoveFolderContents(trash + "/info");
            trashed.clear();
            Touch(folder + "/" + TextureName(kDeleted));
            // The folder watch reports the file made again before it is
            // selected, so the report can't take it for the shown file saved
            // anew (it is selected here without being shown).
            AwaitFolderWatch();
            list.refresh();
            list.setListIndex(kDeleted);
            QApplication::processEvents();
        });
    if (list.fileName() != kPreviousName) state.SkipWithError("the file before was not shown");
    if (!window.trouble().empty()) state.SkipWithError(window.trouble().c_str());
    Touch(folder + "/" + TextureName(kDeleted));
}

// A window weeding a folder of linked textures from its middle file.
class Weeding {
  public:
    explicit Weeding(int count)
        : folder_(Linked(count)), middle_(count / 2), window_(folder_, {1920, 1080}) {
        window_.show(middle_);
    }

    // Del and Undo as the user gives them: the menu's commands.
    void del() { window_.form().mn_Kill().trigger(); }
    void undo() { window_.form().mn_Undo().trigger(); }
    // End, Home, Page Down and Page Up, then the middle file's name typed
    // ahead, on the file list: each file selected on the way is shown.
    void walkByKeys() {
        for (const int key : {Qt::Key_End, Qt::Key_Home, Qt::Key_PageDown, Qt::Key_PageUp})
            press(key, {});
        const std::string name = LinkedTextureName(middle_);
        for (const char typed : name.substr(0, name.find('.')))
            press(QChar(typed).toUpper().unicode(), QString(QChar(typed)));
    }
    // Lets the type-ahead of the last walk lapse, so the next one starts afresh.
    static void forgetTyping() {
        std::this_thread::sleep_for(
            std::chrono::milliseconds(QApplication::keyboardInputInterval() + 50));
    }
    // Empty when the window shows `index` (the middle, or the one before it)
    // and nothing went wrong, else what did.
    std::string trouble(int index) {
        if (window_.form().FileList().fileName() != LinkedTextureName(middle_ + index))
            return "another file is shown than " + LinkedTextureName(middle_ + index);
        return window_.trouble();
    }

  private:
    void press(int key, const QString& text) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&window_.form().FileList(), &event);
    }

    // The folder, its middle file back should a run that broke off have left
    // it in the trash.
    static std::string Linked(int count) {
        const std::string folder = LinkedTextureFolder(count);
        LinkTexture(count, count / 2);
        return folder;
    }

    std::string folder_;
    int middle_;
    ShownForm1 window_;
};

constexpr int kMillion = 1'000'000;
constexpr int kTen = 10;

void Report(benchmark::State& state, const std::string& trouble) {
    if (!trouble.empty()) state.SkipWithError(trouble.c_str());
}

// Del on the middle file until the one before it is shown; Undo puts it
// back, untimed, for the next.
void DeleteNextMillion(benchmark::State& state) {
    Weeding million(kMillion);
    Weeding ten(kTen);
    RunPaired(
        state, [&] { million.del(); }, {{"10_files", 1.5, [&] { ten.del(); }, [&] { ten.undo(); }}},
        [&] { million.undo(); });
    Report(state, million.trouble(-1) + ten.trouble(-1));
    million.undo();
    ten.undo();
}

// Ctrl+Z until the file put back is shown; Del trashes it, untimed, first.
void UndoMillion(benchmark::State& state) {
    Weeding million(kMillion);
    Weeding ten(kTen);
    RunPaired(
        state, [&] { million.undo(); },
        {{"10_files", 1.5, [&] { ten.undo(); }, [&] { ten.del(); }}}, [&] { million.del(); });
    Report(state, million.trouble(0) + ten.trouble(0));
}

// Moving through the list by keys, from the middle file back to it: the
// jumps and the type-ahead search through half a million names cost about
// what they cost in ten. A list of ten never scrolls, so each jump here also
// paints a page of rows where there it paints two: the goal leaves room for that.
void KeysMillion(benchmark::State& state) {
    Weeding million(kMillion);
    Weeding ten(kTen);
    RunPaired(
        state, [&] { million.walkByKeys(); },
        {{"10_files", 2.0, [&] { ten.walkByKeys(); }, Weeding::forgetTyping}},
        Weeding::forgetTyping);
    Report(state, million.trouble(0) + ten.trouble(0));
}

const bool kRegistered = [] {
    RegisterMeasure("refresh_100k", 20, Refresh);
    RegisterMeasure("delete_next_100k", 20, DeleteNext);
    RegisterMeasure("delete_next_1m", 20, DeleteNextMillion);
    RegisterMeasure("undo_1m", 20, UndoMillion);
    RegisterMeasure("keys_1m", 20, KeysMillion);
    return true;
}();

}  // namespace
}  // namespace bench
