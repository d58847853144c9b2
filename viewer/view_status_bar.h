#pragma once

#include <QLabel>
#include <QStatusBar>

namespace viewer {

// The main window's status bar: the zoom, the shown entry's place in the
// file list, the file's size, its seam scores, how far the scoring of the
// list's seams has come, what the texture is (its format, the shown level,
// face or layer, the exposure of linear light, whether levels were left
// out), each in a field of its own,
// and last the texel under the pointer, in a field that keeps its width.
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
        QString format;
        QString level;
        QString layer;
        QString exposure;
        QString levelsCut;
    };
    void showFacts(const Facts& facts);
    Facts facts() const;
    // The texel under the pointer; empty when the pointer is over no texture.
    void showTexel(const QString& texel);
    QString texel() const;

  private:
    QLabel* zoom_;
    QLabel* position_;
    QLabel* fileSize_;
    QLabel* seams_;
    QLabel* scoring_;
    QLabel* format_;
    QLabel* level_;
    QLabel* layer_;
    QLabel* exposure_;
    QLabel* levelsCut_;
    QLabel* texel_;
};

}  // namespace viewer
