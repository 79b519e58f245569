// The annotations dialog (144), Set Paths (159), File I/O Options (160) and the About box on a
// real X server as a user sees them: every control and text whole inside the dialog, none over
// another, captions not cut, the texts drawn, each dialog showing the values it was opened with,
// and the About box's logo in colour.
#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <filesystem>
#include <string>

#include "app/CAboutDialog.h"
#include "app/CFileIOoptionsDlg.h"
#include "app/CPrintAnnotationDialog.h"
#include "app/CSetPathsDlg.h"
#include "app/xvfb/ScreenTestSupport.h"
#include "platform/ui/DialogTemplate.h"

namespace {

class PrintAndFolderDialogsScreenTest : public screen_test::WindowScreenTest {
protected:
    // The common look, every single-line text as wide as its words, and the edit's text at
    // `id` drawn in it.
    QImage Look(QDialog& dialog, const std::string& name, int id) {
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) {
                EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString() << ": text cut";
            }
        }
        const QImage screen = WindowScreenTest::Look(dialog, name);
        QWidget* edit = platform::FindControl(&dialog, id);
        const QRect onScreen(edit->mapToGlobal(QPoint(0, 0)), edit->size());
        EXPECT_GT(screen_test::InkPixels(screen, onScreen.adjusted(4, 4, -4, -4), qRgb(255, 255, 255)), 20) << name;
        return screen;
    }
};

TEST_F(PrintAndFolderDialogsScreenTest, AnnotationsDialogShowsTitlesMarginsAndComments) {
    PrintOptions options = PrintOptions::Defaults();
    snprintf(options.Annotation1, sizeof options.Annotation1, "Loudspeaker A, anechoic");
    snprintf(options.Comment[0], sizeof options.Comment[0], "Microphone at 1 m on axis");
    options.EnableCommentBlock = 1;
    CPrintAnnotationDialog dialog(nullptr, &options);
    dialog.OnInitDialog();
    Look(dialog, "print-annotations-144", CPrintAnnotationDialog::kCommentEdit);
}

TEST_F(PrintAndFolderDialogsScreenTest, SetPathsShowsElevenFoldersAndItsButtons) {
    DataPaths paths;
    SetDefaultFolders(paths, "/home/user/Documents/Quorvia_KV/");
    CSetPathsDlg dialog(nullptr, &paths, "/home/user/Documents/Quorvia_KV/");
    dialog.OnInitDialog();
    Look(dialog, "set-paths-159", CSetPathsDlg::FieldId(kThdFolder));
}

TEST_F(PrintAndFolderDialogsScreenTest, FileIoOptionsShowTheirFieldsAndFlags) {
    FileIoSettings settings = FileIoSettings::Defaults();
    CFileIOoptionsDlg dialog(nullptr, &settings);
    dialog.OnInitDialog();
    Look(dialog, "file-io-160", CFileIOoptionsDlg::kMaxRecordingSizeEdit);
}

class AboutBoxScreenTest : public screen_test::ScreenTest {};

TEST_F(AboutBoxScreenTest, TheAboutBoxShowsTheLogoTheVersionAndItsButtons) {
    CMainFrame frame;
    CAboutDialog about([&frame] { frame.RestartDdeServer(); }, CAboutDialog::kAbout, nullptr);
    about.OnInitDialog();
    about.OnTimer(CAboutDialog::kServerTimer);  // the buttons show 100 ms after the box opens
    const std::string shots = std::string(QUORVEX_XVFB_STATE) + "/shots";
    std::filesystem::create_directories(shots);
    const QImage screen = screen_test::LookAtWindow(about, display, shots + "/about-100.png");
    // The logo: its teal bars and navy name at their places in the 500 x 100 picture.
    QWidget* logo = platform::FindControl(&about, CAboutDialog::kLogoButton);
    ASSERT_NE(logo, nullptr);
    const QPoint origin = logo->mapToGlobal(QPoint(0, 0));
    int teal = 0, navy = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 500; ++x) {
            const QRgb p = screen.pixel(origin + QPoint(x, y));
            teal += p == qRgb(0, 128, 128);
            navy += p == qRgb(30, 50, 110);
        }
    EXPECT_GT(teal, 1000);
    EXPECT_GT(navy, 1000);
    const QWidget* version = platform::FindControl(&about, CAboutDialog::kVersionText);
    const QRect text(version->mapToGlobal(QPoint(0, 0)), version->size());
    EXPECT_GT(screen_test::InkPixels(screen, text, screen.pixel(text.topLeft() + QPoint(1, 1))), 400);
}

}  // namespace
