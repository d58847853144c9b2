/*
 * Keeps the file list sorted by seam scores while switched on. Reading the list leads to a
 * background run over files without a score; each result is recorded in order_, and a timer
 * gathers the moves into fewer sorts. The end of the run sorts the list a last time. The callbacks
 * hold `this`, and the list's order reads order_, so this object must outlive their use.
 */
#include "viewer/seam_sorting.h"

#include <QObject>

#include <utility>
#include <vector>

#include "platform/forms/event_guard.h"

namespace viewer {
namespace {

// Entries move at most this often while scores come in, so the list does not
// jump under the pointer with every texture.
constexpr int kReorderMilliseconds = 250;

QString SortingWhat() { return QObject::tr("Sorting by seams"); }

}  // namespace

SeamSorting::SeamSorting(platform::FileListBox& list, std::function<void()> progressed)
    : list_(list), progressed_(std::move(progressed)) {
    reorder_.setSingleShot(true);
    reorder_.setInterval(kReorderMilliseconds);
    QObject::connect(&reorder_, &QTimer::timeout,
                     [this] { platform::Guarded(SortingWhat(), [this] { list_.reorder(); }); });
}

void SeamSorting::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    if (on_) {
        list_.setOrder(order_.order());
        listRead();
    } else {
        // Ends the run and the pending timer before the order is taken away, so no late result or
        // sort follows. order_ keeps its scores for the next time.
        scoring_.reset();
        underWay_.clear();
        reorder_.stop();
        list_.setOrder({});
        progressed_();
    }
}

void SeamSorting::listRead(const std::vector<std::string>& rewritten) {
    // Scores are stored by bare name, so those of another folder must go: "a.png" may exist in
    // both. This happens while sorting is off, too.
    if (list_.path() != folder_) {
        order_.clear();
        folder_ = list_.path();
    }
    for (const std::string& name : rewritten) order_.forget(name);
    if (on_) scoreUnscored();
}

void SeamSorting::scoreUnscored() {
    std::vector<std::string> names;
    bool allUnderWay = scoring_ != nullptr;
    for (const std::string& name : list_.listedNames())
        if (!order_.recorded(name)) {
            names.push_back(name);
            allUnderWay = allUnderWay && underWay_.contains(name);
        }
    if (allUnderWay) return;
    // Files to score besides those under way: all start over with the list
    // as it is.
    scoring_.reset();
    underWay_ = {names.begin(), names.end()};
    // No run is made for an empty list, so finished() will not come and the progress is reported
    // here.
    if (names.empty()) {
        progressed_();
        return;
    }
    std::vector<platform::BytePath> paths;
    paths.reserve(names.size());
    for (const std::string& name : names) paths.push_back(platform::JoinPath(folder_, name));
    scoring_ = std::make_unique<SeamScoring>(std::move(paths));
    // The callback holds its own copy of the names, in the order of the paths, because
    // result.index points into that order and the local vector is gone when results arrive.
    scoring_->onScored = [this, names](const SeamScoring::Result& result) {
        platform::Guarded(SortingWhat(), [&] { scored(names[result.index], result); });
    };
    scoring_->onFinished = [this] { platform::Guarded(SortingWhat(), [this] { finished(); }); };
    scoring_->start();
    progressed_();
}

void SeamSorting::scored(const std::string& name, const SeamScoring::Result& result) {
    order_.record(name, result.scores);
    // A running timer is not started again, or steady results would keep putting the sort off:
    // scores at 0, 100 and 200 ms share one sort at about 250 ms.
    if (!reorder_.isActive()) reorder_.start();
    progressed_();
}

void SeamSorting::finished() {
    // The sort below covers what the pending timer would do. scoring_ must stay alive here, as
    // this runs inside its own onFinished.
    reorder_.stop();
    list_.reorder();
    progressed_();
}

std::optional<SeamSorting::Progress> SeamSorting::progress() const {
    // A finished run stays in scoring_, so equal counts also mean that nothing is running.
    if (!scoring_ || scoring_->scored() == scoring_->count()) return std::nullopt;
    return Progress{static_cast<int>(scoring_->scored()), static_cast<int>(scoring_->count())};
}

}  // namespace viewer
