#pragma once

#include <QLabel>
#include <QStatusBar>

namespace viewer {

// The main window's status bar: the zoom, the shown entry's place in the
// file list, the file's size, its seam scores and how far the scoring of the
// list's seams has come, each in a field of its own.
class ViewStatusBar : public QStatusBar {
    Q_OBJECT
  public:
    explicit ViewStatusBar(QWidget* parent = nullptr);

    struct Facts {
        QString zoom;
        QString position;
        QString fileSize;
        QString seams;
        QString scoring;
    };
    void showFacts(const Facts& facts);
    Facts facts() const;

  private:
    QLabel* zoom_;
    QLabel* position_;
    QLabel* fileSize_;
    QLabel* seams_;
    QLabel* scoring_;
};

}  // namespace viewer
