#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "platform/forms/file_list_box.h"
#include "viewer/rules/seam_score.h"

namespace viewer {

// The file list's order by seams: the worst first, by the larger of a
// texture's two scores; then, in file-browser order, the files not scored yet
// and those that could not be (no picture, too small to score).
class SeamOrder {
  public:
    // Forgets every score: the list shows another folder.
    void clear();
    // What scoring `name` gave; none for a file that could not be scored.
    void record(const std::string& name, const std::optional<SeamScores>& scores);
    bool recorded(const std::string& name) const { return worst_.contains(name); }
    // Takes `name` for not scored (its file was written anew).
    void forget(const std::string& name) { worst_.erase(name); }
    // The order for FileListBox::setOrder; valid while this object lives.
    platform::FileListBox::Order order() const;

  private:
    // The larger score of each file scored; none for one that could not be.
    std::unordered_map<std::string, std::optional<double>> worst_;
};

}  // namespace viewer
