#pragma once

#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/core/byte_path.h"
#include "platform/forms/file_list_box.h"
#include "viewer/seam_order.h"
#include "viewer/seam_scoring.h"

namespace viewer {

// View ▸ Sort by Seams: the file list ordered worst first while it is on,
// each listed file scored in the background by the decoder helpers. The list
// stays usable meanwhile: entries move as their scores come in, a few times
// a second, the selection staying on its file. Off, file-browser order is
// back; the scores are kept for the folder shown.
class SeamSorting {
  public:
    // `progressed` runs as scores come in and when scoring ends.
    SeamSorting(platform::FileListBox& list, std::function<void()> progressed);

    bool isOn() const { return on_; }
    void setOn(bool on);
    // After the list was read again (another folder or filter, or the
    // folder's files changed): scores the files not scored yet; the files
    // `rewritten` are scored again.
    void listRead(const std::vector<std::string>& rewritten = {});

    struct Progress {
        int scored;
        int count;
    };
    // How far the scoring has come while it runs.
    std::optional<Progress> progress() const;

  private:
    void scoreUnscored();
    void scored(const std::string& name, const SeamScoring::Result& result);
    void finished();

    platform::FileListBox& list_;
    std::function<void()> progressed_;
    bool on_ = false;
    platform::BytePath folder_;  // whose files the scores are of
    SeamOrder order_;
    std::unique_ptr<SeamScoring> scoring_;
    std::unordered_set<std::string> underWay_;  // the names scoring_ scores
    QTimer reorder_;
};

}  // namespace viewer
