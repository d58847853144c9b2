// The About dialog: its texts, its keys, its modality and its web link.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "about/about_dialog.h"
#include "about/show_about_dialog.h"
#include "about/version_facts.h"
#include "platform/core/failure.h"
#include "platform/forms/services.h"
#include "platform/shell/shell.h"
#include "version.h"

namespace {

using about::frmAbout;

const QString kRule(43, QLatin1Char('-'));

platform::ShellOverrides OpenUrlHook(std::function<bool(const QString&)> openUrl) {
    platform::ShellOverrides hooks;
    hooks.openUrl = std::move(openUrl);
    return hooks;
}
const QString kSecondParagraph =
    "Because some states/jurisdictions do not allow the exclusion or limitation of liability "
    "for consequential or incidental damages, the above limitation may not apply to the "
    "recipient.";

QString LabelText(const QWidget& dialog, const char* name) {
    const auto* label = dialog.findChild<QLabel*>(name);
    return label != nullptr ? label->text() : QString("<no %1>").arg(name);
}

QString Disclaimer(const QWidget& dialog) {
    return dialog.findChild<QPlainTextEdit*>("txtDisclaimer")->toPlainText();
}

TEST(about_Load, SetsEveryTextAsTheDesignGivesIt) {
    frmAbout dialog;
    dialog.Load();
    EXPECT_EQ(dialog.windowTitle(), "Mosaivo");
    EXPECT_EQ(LabelText(dialog, "lblTitle"), "Mosaivo");
    EXPECT_EQ(LabelText(dialog, "lblVersion"), "Version 1.0.0");
    EXPECT_EQ(LabelText(dialog, "lblCopyright"), QString::fromUtf8(version::kLegalCopyright));
    EXPECT_EQ(LabelText(dialog, "lblRegName1"), "Freeware Version");
    EXPECT_EQ(LabelText(dialog, "lblRegName2"), "");
    EXPECT_EQ(LabelText(dialog, "lblURL"), "www.zelvik.example");
    EXPECT_EQ(LabelText(dialog, "lblDescription"),
              "Show and delete textures.\r\nDeleted files are reserved in the recycle-bin of "
              "Windows!");
}

TEST(about_Load, ContactBlockIsNineLinesBetweenRules) {
    frmAbout dialog;
    dialog.Load();
    const QString block = LabelText(dialog, "lblDepartement");
    EXPECT_EQ(block.count("\r\n"), 8);
    EXPECT_EQ(block.count('\r'), 8);
    EXPECT_EQ(block.count('\n'), 8);
    EXPECT_FALSE(block.endsWith('\n'));
    const QStringList lines = block.split("\r\n");
    ASSERT_EQ(lines.size(), 9);
    for (const int rule : {0, 2, 6, 8}) EXPECT_EQ(lines[rule], kRule) << rule;
    for (const int data : {1, 3}) {
        EXPECT_FALSE(lines[data].isEmpty()) << data;
        EXPECT_FALSE(lines[data].startsWith('-')) << data;
    }
    EXPECT_TRUE(lines[4].startsWith("Fon ") && lines[4].size() > 4) << lines[4].toStdString();
    EXPECT_TRUE(lines[5].startsWith("Fax ") && lines[5].size() > 4) << lines[5].toStdString();
    EXPECT_TRUE(lines[7].startsWith("Developing: ") && lines[7].size() > 12)
        << lines[7].toStdString();
}

TEST(about_Load, DisclaimerIsHeadingBlankLineAndTwoParagraphs) {
    frmAbout dialog;
    dialog.Load();
    // The box shows paragraphs; each CR LF of the text becomes one line break.
    const QString shown = Disclaimer(dialog);
    const QString heading = "DISCLAIMER:\n\n";
    ASSERT_TRUE(shown.startsWith(heading));
    ASSERT_TRUE(shown.endsWith(kSecondParagraph));
    const QString first =
        shown.mid(heading.size(), shown.size() - heading.size() - kSecondParagraph.size());
    EXPECT_EQ(first.size(), 938);
    EXPECT_FALSE(first.contains('\n') || first.contains('\r'));
    EXPECT_TRUE(first.endsWith("liability."));
    EXPECT_TRUE(shown.contains("liability.Because some"));
    for (const char* statement :
         {"\"as is\"", "without warranty of any kind", "disclaims all warranties", "damages",
          "inability to use", "advised of the possibility", "entire risk", "recipient"})
        EXPECT_TRUE(first.contains(statement)) << statement;
}

TEST(about_Load, UnreadableVersionLeavesItsLabelsAndTheRestIsSet) {
    const platform::ScopedOverride<about::VersionOverride> unreadable(
        {.read = []() -> about::VersionFacts {
            throw platform::Failure("The version resource can't be read.");
        }});
    frmAbout dialog;
    const QString designVersion = LabelText(dialog, "lblVersion");
    const QString designCopyright = LabelText(dialog, "lblCopyright");
    dialog.Load();
    EXPECT_EQ(LabelText(dialog, "lblVersion"), designVersion);
    EXPECT_EQ(LabelText(dialog, "lblCopyright"), designCopyright);
    EXPECT_EQ(LabelText(dialog, "lblRegName1"), "Freeware Version");
    EXPECT_EQ(LabelText(dialog, "lblURL"), "www.zelvik.example");
    EXPECT_TRUE(Disclaimer(dialog).startsWith("DISCLAIMER:"));
}

TEST(about_Window, FixedSizeWithoutMinimizeOrMaximize) {
    frmAbout dialog;
    EXPECT_EQ(dialog.minimumSize(), QSize(675, 356));
    EXPECT_EQ(dialog.maximumSize(), QSize(675, 356));
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dialog.windowIcon().isNull());
    EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
}

struct KeyCase {
    const char* target;  // the control that has the focus
    Qt::Key key;
};

std::string KeyName(Qt::Key key) { return QKeySequence(key).toString().toStdString(); }

void PrintTo(const KeyCase& testCase, std::ostream* out) {
    *out << testCase.target << " + " << KeyName(testCase.key);
}

class about_Keys : public testing::TestWithParam<KeyCase> {};

TEST_P(about_Keys, EnterAndEscCloseTheDialog) {
    frmAbout dialog;
    dialog.Load();
    dialog.show();
    auto* target = dialog.findChild<QWidget*>(GetParam().target);
    ASSERT_NE(target, nullptr);
    QSignalSpy finished(&dialog, &QDialog::finished);
    QTest::keyClick(target, GetParam().key);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(dialog.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Keys, about_Keys,
                         testing::Values(KeyCase{"cmdOK", Qt::Key_Return},
                                         KeyCase{"cmdOK", Qt::Key_Enter},
                                         KeyCase{"cmdOK", Qt::Key_Escape},
                                         KeyCase{"txtDisclaimer", Qt::Key_Return},
                                         KeyCase{"txtDisclaimer", Qt::Key_Escape}),
                         [](const testing::TestParamInfo<KeyCase>& info) {
                             // Appended: GCC 12 misreads "_" + name as overlapping copies.
                             std::string name = info.param.target;
                             name += '_';
                             name += KeyName(info.param.key);
                             return name;
                         });

// Runs `inspect` on the About dialog while ShowAboutDialog shows it, then closes it.
void WhileShown(QWidget* owner, const std::function<void(frmAbout&)>& inspect) {
    bool inspected = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<frmAbout*>(QApplication::activeModalWidget());
        if (dialog != nullptr) {
            inspected = true;
            inspect(*dialog);
        }
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* open = qobject_cast<frmAbout*>(window)) open->reject();
    });
    about::ShowAboutDialog(owner);
    EXPECT_TRUE(inspected) << "no modal About dialog was shown";
}

TEST(about_Show, EachOpeningIsModalFreshlyLoadedAndGoneAfterwards) {
    QWidget owner;
    owner.show();
    WhileShown(&owner, [&](frmAbout& dialog) {
        EXPECT_TRUE(dialog.isModal());
        EXPECT_EQ(dialog.parentWidget(), &owner);
        EXPECT_EQ(LabelText(dialog, "lblVersion"), "Version 1.0.0");
        dialog.findChild<QLabel*>("lblVersion")->setText("changed while open");
    });
    EXPECT_TRUE(owner.findChildren<frmAbout*>().isEmpty());
    WhileShown(&owner, [&](frmAbout& dialog) {
        EXPECT_EQ(LabelText(dialog, "lblVersion"), "Version 1.0.0");
    });
}

// The web link: what reached the desktop, and the pointer while and after.
class about_WebAddress : public testing::Test {
  protected:
    void ClickLink(const QString& address) {
        auto* link = dialog_.findChild<QLabel*>("lblURL");
        link->setText(address);
        QTest::mouseClick(link, Qt::LeftButton);
    }

    frmAbout dialog_;
    std::vector<QString> opened_;
    std::vector<platform::MousePointer> pointerWhileOpening_;
    std::vector<QString> messages_;
    platform::ScopedOverride<platform::ServiceOverrides> services_{[this] {
        platform::ServiceOverrides hooks;
        hooks.messageBox = [this](const QString& text, const QString&) {
            messages_.push_back(text);
        };
        return hooks;
    }()};
};

struct SchemeCase {
    const char* address;
    const char* opened;
};

void PrintTo(const SchemeCase& testCase, std::ostream* out) { *out << testCase.address; }

class about_WebAddressScheme : public about_WebAddress,
                               public testing::WithParamInterface<SchemeCase> {};

TEST_P(about_WebAddressScheme, PutsHttpInFrontUnlessItStartsWithIt) {
    platform::ScopedOverride<platform::ShellOverrides> shell(
        OpenUrlHook([this](const QString& address) {
            opened_.push_back(address);
            pointerWhileOpening_.push_back(platform::ScreenPointer());
            return true;
        }));
    ClickLink(GetParam().address);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0], GetParam().opened);
    EXPECT_EQ(pointerWhileOpening_[0], platform::MousePointer::Hourglass);
    EXPECT_EQ(platform::ScreenPointer(), platform::MousePointer::Default);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, about_WebAddressScheme,
    testing::Values(SchemeCase{"www.zelvik.example", "http://www.zelvik.example"},
                    SchemeCase{"http://www.zelvik.example", "http://www.zelvik.example"},
                    SchemeCase{"HTTP://www.zelvik.example", "http://HTTP://www.zelvik.example"},
                    SchemeCase{"http:/www.zelvik.example", "http://http:/www.zelvik.example"},
                    SchemeCase{"", "http://"}));

TEST_F(about_WebAddress, PointerIsResetWhenTheDesktopRefuses) {
    platform::ScopedOverride<platform::ShellOverrides> shell(
        OpenUrlHook([](const QString&) { return false; }));
    ClickLink("www.zelvik.example");
    EXPECT_EQ(platform::ScreenPointer(), platform::MousePointer::Default);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(about_WebAddress, PointerIsResetWhenOpeningThrows) {
    platform::ScopedOverride<platform::ShellOverrides> shell(
        OpenUrlHook([](const QString&) -> bool {
            throw platform::Failure("The desktop can't open http://www.zelvik.example.");
        }));
    ClickLink("www.zelvik.example");
    EXPECT_EQ(platform::ScreenPointer(), platform::MousePointer::Default);
    EXPECT_EQ(messages_.size(), 1u);  // the event guard reports what the dialog didn't trap
}

}  // namespace
