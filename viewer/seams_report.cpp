#include "viewer/seams_report.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/core/failure.h"
#include "platform/core/program_facts.h"
#include "platform/core/worker_pool.h"
#include "platform/fs/folder_listing.h"
#include "platform/fs/natural_order.h"
#include "viewer/rules/filters.h"
#include "viewer/rules/seam_texts.h"
#include "viewer/rules/status_texts.h"
#include "viewer/seam_scoring.h"

namespace viewer {
namespace {

// What the report says at one place: a picture's line, or why a picture or a
// folder could not be read.
struct ReportLine {
    platform::BytePath path;
    bool ready = false;
    std::string text;
    bool failed = false;
};

ReportLine PendingLine(const platform::BytePath& path) { return {path, false, {}, false}; }

ReportLine FailureLine(const platform::BytePath& path, const std::string& reason) {
    return {path, true, "mosaivo: " + path + ": " + reason + "\n", true};
}

// The files named, and in place of each folder the pictures it lists.
std::vector<ReportLine> Places(const std::vector<platform::BytePath>& paths) {
    const platform::FileMasks pictures(
        platform::FromDisplayText(PatternFromLabel(FilterLabels().back())));
    std::vector<ReportLine> lines;
    for (const platform::BytePath& path : paths) {
        if (!platform::IsFolder(path)) {
            lines.push_back(PendingLine(path));
            continue;
        }
        try {
            platform::NameList names = platform::ReadFolderEntries(path, &pictures).files;
            platform::SortNaturally(names, &platform::WorkerPool::Shared());
            for (size_t i = 0; i < names.size(); ++i)
                lines.push_back(PendingLine(platform::JoinPath(path, names[i])));
        } catch (const platform::PathFailure& failure) {
            lines.push_back(FailureLine(path, failure.reason()));
        }
    }
    return lines;
}

// "Scoring 340 / 1200" on a terminal, drawn again at most ten times a second
// and taken away before a line is written to that terminal.
class ProgressLine {
  public:
    ProgressLine() : shown_(platform::IsTerminal(stderr)) { sinceDrawn_.start(); }

    void draw(std::size_t scored, std::size_t count) {
        if (!shown_ || (drawn_ && sinceDrawn_.elapsed() < 100)) return;
        const std::string text =
            ScoringProgressText(static_cast<int>(scored), static_cast<int>(count)).toStdString();
        std::fprintf(stderr, "\r%s", text.c_str());
        std::fflush(stderr);
        drawn_ = true;
        sinceDrawn_.restart();
    }

    // Before a line goes to `stream`.
    void eraseFor(std::FILE* stream) {
        if (stream == stderr || stdoutIsTerminal_) erase();
    }

    void erase() {
        if (!drawn_) return;
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        drawn_ = false;
    }

  private:
    const bool shown_;
    const bool stdoutIsTerminal_ = platform::IsTerminal(stdout);
    bool drawn_ = false;
    QElapsedTimer sinceDrawn_;
};

}  // namespace

int PrintSeams(const std::vector<platform::BytePath>& paths) {
    std::vector<ReportLine> lines = Places(paths);
    std::vector<platform::BytePath> files;
    std::vector<std::size_t> lineOfFile;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].ready) {
            files.push_back(lines[i].path);
            lineOfFile.push_back(i);
        }

    ProgressLine progress;
    std::size_t written = 0;
    bool anyFailed = false;
    // Writes the lines ready from the first not yet written on, in order.
    const auto writeReady = [&] {
        for (; written < lines.size() && lines[written].ready; ++written) {
            const ReportLine& line = lines[written];
            std::FILE* const stream = line.failed ? stderr : stdout;
            progress.eraseFor(stream);
            // Both may go to one file (2>&1): the lines before come first.
            if (line.failed) std::fflush(stdout);
            std::fputs(line.text.c_str(), stream);
            anyFailed = anyFailed || line.failed;
        }
    };

    SeamScoring scoring(std::move(files));
    QEventLoop loop;
    scoring.onScored = [&](const SeamScoring::Result& result) {
        ReportLine& line = lines[lineOfFile[result.index]];
        line = result.failure.empty()
                   ? ReportLine{line.path, true,
                                SeamReportLine(result.scores, result.size.width(),
                                               result.size.height(), line.path),
                                false}
                   : FailureLine(line.path, result.failure);
        writeReady();
        progress.draw(scoring.scored(), scoring.count());
    };
    scoring.onFinished = [&] { loop.quit(); };
    writeReady();
    scoring.start();
    if (scoring.scored() < scoring.count()) loop.exec();
    writeReady();
    progress.erase();
    std::fflush(stdout);
    return anyFailed ? 1 : 0;
}

}  // namespace viewer
