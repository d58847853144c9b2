#pragma once

#include <QDialog>
#include <string>

#include "platform/registry/registry.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace about {

class LinkLabel;

// The modal About dialog: product word, version, edition, the maker's web
// address as a link, a description, the maker's contact block, a disclaimer,
// and the buttons OK and Systeminfo. Constructed with the design texts; Load()
// sets the shown ones. The controls carry their names as object names.
class frmAbout : public QDialog {
    Q_OBJECT
  public:
    explicit frmAbout(QWidget* owner = nullptr);

    // The load handling: each text is set on its own, and one that fails
    // leaves its control with the design text.
    void Load();

    // Starts the system information tool found through the registry, or says
    // in a message box that there is none.
    void StartSysInfo();

    // Reads one registry value as text into valueText: REG_SZ as it is,
    // REG_DWORD as unsigned decimal, other types leave valueText as it was.
    // False with an empty valueText when the key or the value can't be read.
    static bool GetKeyValue(platform::HKEY root, const std::string& keyPath,
                            const std::string& valueName, std::string& valueText);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void BuildControls();
    void OpenWebAddress(const QString& address);

    QLabel* picIcon_ = nullptr;
    QLabel* lblTitle_ = nullptr;
    QLabel* lblVersion_ = nullptr;
    QLabel* lblCopyright_ = nullptr;
    QLabel* lblDescription_ = nullptr;
    QLabel* lblRegName1_ = nullptr;
    QLabel* lblRegName2_ = nullptr;
    QPlainTextEdit* txtDisclaimer_ = nullptr;
    QLabel* FLogo_ = nullptr;
    QLabel* lblDepartement_ = nullptr;
    LinkLabel* lblURL_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
    QPushButton* cmdSysInfo_ = nullptr;
};

}  // namespace about
