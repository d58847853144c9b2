#include "about/about_dialog.h"

#include <QEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <functional>

#include "about/about_texts.h"
#include "about/about_widgets.h"
#include "about/version_facts.h"
#include "platform/forms/event_guard.h"
#include "platform/forms/services.h"
#include "platform/shell/shell.h"
#include "resources/pictures.h"
#include "version.h"

namespace about {
namespace {

// Colours in the forms notation &H00BBGGRR&.
constexpr std::uint32_t kNavy = 0x00800000;
constexpr std::uint32_t kPaleYellow = 0x0080FFFF;
constexpr std::uint32_t kGrey = 0x00808080;
constexpr std::uint32_t kWhite = 0x00FFFFFF;
constexpr std::uint32_t kBlack = 0x00000000;

// An etched separator: a grey line drawn over the upper row of a white line
// 2 px wide, so the white shows one pixel below the grey. Like the forms'
// lines, each ends before its end point.
struct Separator {
    int left;
    int y;
    int greyEnd;
    int whiteEnd;
};
constexpr Separator kUpperSeparator{112, 182, 471, 470};
constexpr Separator kLowerSeparator{112, 237, 660, 660};

// Runs one step of the load; a step that fails leaves its control as it was.
void Step(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception&) {
    }
}

// The design's fonts are seldom installed here; each comes with installed
// families of about its width, tried in order, before Qt's own substitute.
const QStringList kSansSerifFamilies = {"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans",
                                        "Arimo",         "Nimbus Sans",          "Arial"};
const QStringList kTahomaFamilies = {"Tahoma", "DejaVu Sans Condensed", "Liberation Sans",
                                     "Nimbus Sans"};

QFont DesignFont(const QStringList& families, qreal pointSize, bool bold) {
    QFont font(families.front());
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& designText, QRect place) {
    auto* label = new QLabel(designText, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(place);
    return label;
}

void SetTextColour(QWidget* widget, std::uint32_t bgr) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, FromBgr(bgr));
    widget->setPalette(palette);
}

void SetBackground(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(role == QPalette::Window);
}

// The substitute fonts run wider than the design's; a link whose text would be
// cut off grows to the right, as far as its container allows.
void WidenToText(QLabel* label) {
    const int needed = label->fontMetrics().horizontalAdvance(label->text()) + 1;
    const int room = label->parentWidget()->width() - label->x();
    if (needed > label->width()) label->resize(std::min(needed, room), label->height());
}

// Puts the application-wide pointer back to the default when it goes away.
struct ScreenPointerReset {
    ScreenPointerReset() = default;
    ScreenPointerReset(const ScreenPointerReset&) = delete;
    ScreenPointerReset& operator=(const ScreenPointerReset&) = delete;
    ~ScreenPointerReset() { platform::SetScreenPointer(platform::MousePointer::Default); }
};

}  // namespace

frmAbout::frmAbout(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint |
                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint) {
    setObjectName("frmAbout");
    setWindowTitle("About");
    setWindowIcon(resources::AboutDialogIcon());
    setWindowModality(Qt::ApplicationModal);
    // The window manager draws the border and title, so the design's outer
    // size is the client area here; it holds every control whole.
    setFixedSize(675, 356);
    setFont(DesignFont(kSansSerifFamilies, 8, false));
    BuildControls();
}

// The flags ask for no minimize button, but some window managers (openbox)
// offer one on every dialog, and minimizing a modal dialog hides the whole
// program with it, leaving nothing on screen to bring it back by. A
// minimized dialog is shown again at once, with the window it belongs to.
void frmAbout::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized()) return;
    QTimer::singleShot(0, this, [this] {
        if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr)
            owner->setWindowState(owner->windowState() & ~Qt::WindowMinimized);
        setWindowState(windowState() & ~Qt::WindowMinimized);
        activateWindow();
    });
}

void frmAbout::BuildControls() {
    picIcon_ = MakeLabel(this, "picIcon", {}, {8, 16, 100, 100});
    SetBackground(picIcon_, QPalette::Window, palette().color(QPalette::Base));
    const QPixmap picture = QPixmap::fromImage(resources::AboutPicture());
    picIcon_->setPixmap(picture);
    if (!picture.isNull()) picIcon_->resize(picture.size());
    auto* shape1 = new SquareOutline(FromBgr(kPaleYellow), 3, picIcon_);
    shape1->setObjectName("Shape1");
    shape1->setGeometry(6, 10, 49, 49);

    lblTitle_ = MakeLabel(this, "lblTitle", "Title", {126, 16, 291, 24});
    lblTitle_->setFont(DesignFont(kSansSerifFamilies, 12, true));
    SetTextColour(lblTitle_, kBlack);
    lblVersion_ = MakeLabel(this, "lblVersion", "Version", {128, 48, 291, 15});
    lblCopyright_ = MakeLabel(this, "lblCopyright", "Copyright", {128, 72, 291, 15});
    lblDescription_ = MakeLabel(this, "lblDescription", "Description", {128, 96, 342, 75});
    SetTextColour(lblDescription_, kBlack);
    lblRegName1_ = MakeLabel(this, "lblRegName1", "Edition", {128, 192, 339, 15});
    lblRegName2_ = MakeLabel(this, "lblRegName2", "Registration", {128, 208, 342, 15});

    txtDisclaimer_ = new QPlainTextEdit(this);
    txtDisclaimer_->setObjectName("txtDisclaimer");
    txtDisclaimer_->setGeometry(128, 248, 361, 97);
    txtDisclaimer_->setFrameShape(QFrame::NoFrame);
    txtDisclaimer_->setReadOnly(true);
    txtDisclaimer_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtDisclaimer_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetBackground(txtDisclaimer_, QPalette::Base, palette().color(QPalette::Button));

    FLogo_ = MakeLabel(this, "FLogo", {}, {488, 0, 183, 232});
    FLogo_->setPixmap(QPixmap::fromImage(resources::LogoPicture()));
    lblDepartement_ = MakeLabel(FLogo_, "lblDepartement", "Department", {39, 67, 143, 137});
    lblURL_ = new LinkLabel(FLogo_);
    lblURL_->setObjectName("lblURL");
    lblURL_->setTextFormat(Qt::PlainText);
    lblURL_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblURL_->setGeometry(39, 215, 106, 15);
    QFont urlFont = DesignFont(kTahomaFamilies, 8.25, true);
    urlFont.setUnderline(true);
    lblURL_->setFont(urlFont);
    SetTextColour(lblURL_, kNavy);
    SetBackground(lblURL_, QPalette::Window, palette().color(QPalette::Button));
    lblURL_->setCursor(resources::LinkPointer());

    cmdOK_ = new QPushButton("OK", this);
    cmdOK_->setObjectName("cmdOK");
    cmdOK_->setGeometry(536, 247, 84, 23);
    cmdOK_->setDefault(true);
    cmdSysInfo_ = new QPushButton("&Systeminfo...", this);
    cmdSysInfo_->setObjectName("cmdSysInfo");
    cmdSysInfo_->setGeometry(536, 277, 83, 23);
    setTabOrder(cmdOK_, cmdSysInfo_);
    setTabOrder(cmdSysInfo_, txtDisclaimer_);
    cmdOK_->setFocus();

    // OK and Esc (QDialog's reject) both close; each opening builds anew.
    connect(cmdOK_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdSysInfo_, &QPushButton::clicked, this,
            [this] { platform::Guarded("Systeminfo", [this] { StartSysInfo(); }); });
    connect(lblURL_, &LinkLabel::clicked, this, [this] {
        platform::Guarded("Opening the web address", [this] { OpenWebAddress(lblURL_->text()); });
    });
}

void frmAbout::Load() {
    const QString product = QString::fromUtf8(version::kProductName);
    Step([&] { setWindowTitle(product); });
    Step([&] { lblTitle_->setText(product); });
    Step([&] {
        const VersionFacts facts = ProgramVersion();
        lblVersion_->setText(QStringLiteral("Version ") + QString::number(facts.major) + '.' +
                             QString::number(facts.minor) + '.' + QString::number(facts.revision));
    });
    Step([&] { lblCopyright_->setText(QString::fromStdString(ProgramVersion().legalCopyright)); });
    Step([&] { lblRegName1_->setText(QStringLiteral("Freeware Version")); });
    Step([&] { lblRegName2_->setText(QString()); });
    Step([&] {
        lblURL_->setText(QString::fromUtf8(version::kWebAddress));
        WidenToText(lblURL_);
    });
    Step([&] { lblDescription_->setText(DescriptionText()); });
    Step([&] { lblDepartement_->setText(ContactBlock()); });
    Step([&] { txtDisclaimer_->setPlainText(DisclaimerText()); });
}

void frmAbout::OpenWebAddress(const QString& address) {
    platform::SetScreenPointer(platform::MousePointer::Hourglass);
    const ScreenPointerReset reset;  // also when the opening throws
    const QString scheme = QStringLiteral("http://");
    const QString url = address.left(scheme.size()) == scheme ? address : scheme + address;
    // Nothing is reported when the desktop can't open it; the dialog stays as it is.
    static_cast<void>(platform::OpenUrl(url));
}

void frmAbout::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    for (const Separator& line : {kUpperSeparator, kLowerSeparator}) {
        painter.fillRect(line.left, line.y, line.whiteEnd - line.left, 2, FromBgr(kWhite));
        painter.fillRect(line.left, line.y, line.greyEnd - line.left, 1, FromBgr(kGrey));
    }
}

}  // namespace about
