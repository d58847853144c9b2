#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/forms/file_list_box.h"
#include "platform/picture/seams/seam_score.h"

namespace viewer {

// The file list's order by seams: the worst first, by the larger of a
// texture's two scores; then, in file-browser order, the files not scored yet
// and those that could not be (no picture, too small to score).
class SeamOrder {
  public:
    // Forgets every score: the list shows another folder.
    void clear();
    // What scoring `name` gave; none for a file that could not be scored.
    void record(const std::string& name,
                const std::optional<platform::picture::SeamScores>& scores);
    bool recorded(std::string_view name) const { return worst_.contains(name); }
    // Takes `name` for not scored (its file was written anew).
    void forget(const std::string& name) { worst_.erase(name); }
    // The order for FileListBox::setOrder; valid while this object lives.
    platform::FileListBox::Order order() const;

  private:
    // Looked up by the list's names as they are stored, without a copy.
    struct NameHash : std::hash<std::string_view> {
        using is_transparent = void;
    };
    // The larger score of each file scored; none for one that could not be.
    std::unordered_map<std::string, std::optional<double>, NameHash, std::equal_to<>> worst_;
};

}  // namespace viewer
