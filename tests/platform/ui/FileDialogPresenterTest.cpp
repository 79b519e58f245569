/*
 * Checks how file filters are rewritten and which paths come back from real open and save dialogs,
 * with no user present. The dialog tests first arm AnswerDialog and then make the blocking Ask
 * call. The dialog's own event loop fires the helper's timer, which answers it and lets the call
 * return. The order matters: called after the Ask, the helper would come too late.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/ui/QtFileDialogPresenter.h"
#include "support/QtTestApp.h"
#include "support/TestTempDir.h"

namespace {

// Types `name` into the dialog once it is up and accepts it (or cancels for "").
void AnswerDialog(const QString& name, std::function<void(QFileDialog*)> inspect = {}) {
    auto* timer = new QTimer;
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, [timer, name, inspect] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        // Stopped before the dialog is answered, so that no second tick can answer it again; the
        // timer then frees itself.
        timer->stop();
        timer->deleteLater();
        if (inspect) inspect(dialog);
        if (name.isEmpty()) {
            dialog->reject();
            return;
        }
        // This is the object name in Qt's own widget dialog, so a native system dialog would have
        // no such field.
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        edit->setText(name);
        // Called by name because accept is a protected slot of QFileDialog.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    timer->start();
}

TEST(FileDialogPresenter, FiltersTakeEitherSeparator) {
    EXPECT_EQ(platform::QtFileDialogPresenter::FilterText("Text Files (*.txt)").toStdString(), "Text Files (*.txt)");
    // A single bar becomes Qt's double semicolon, and the closing bar leaves no empty third
    // filter.
    EXPECT_EQ(platform::QtFileDialogPresenter::FilterText("Wave Files (*.wav)|All Files (*.*)|").toStdString(),
              "Wave Files (*.wav);;All Files (*.*)");
    EXPECT_EQ(platform::QtFileDialogPresenter::FilterText("A (*.a);;B (*.b)").toStdString(), "A (*.a);;B (*.b)");
}

TEST(FileDialogPresenter, SaveNameGetsTheDefaultExtensionInTheInitialFolder) {
    testing_support::QtTestApp();
    testing_support::TestTempDir dir;
    platform::QtFileDialogPresenter presenter;
    platform::FileDialogRequest request;
    request.title = "Save Text File";
    request.filter = "Text Files (*.txt)";
    request.initialName = "*.txt";
    request.defaultExtension = "txt";
    request.initialFolder = dir.Path().string();

    std::string title;
    std::string folder;
    AnswerDialog(QStringLiteral("coefficients"), [&](QFileDialog* d) {
        title = d->windowTitle().toStdString();
        folder = d->directory().absolutePath().toStdString();
    });
    EXPECT_EQ(presenter.AskSaveFileName(request), dir.File("coefficients.txt"));
    EXPECT_EQ(title, "Save Text File");
    // Compared in canonical form, since the temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(folder, std::filesystem::canonical(dir.Path()).string());

    AnswerDialog(QString());
    EXPECT_EQ(presenter.AskSaveFileName(request), "");
}

TEST(FileDialogPresenter, OpenNameMustExist) {
    testing_support::QtTestApp();
    testing_support::TestTempDir dir;
    // The temporary stream closes at the end of this statement, so the file exists before the
    // dialog looks for it.
    std::ofstream(dir.File("take.wav")) << "x";
    platform::QtFileDialogPresenter presenter;
    platform::FileDialogRequest request;
    request.title = "Open Wave File";
    request.filter = "Wave Files (*.wav)";
    request.initialFolder = dir.Path().string();
    AnswerDialog(QStringLiteral("take.wav"));
    EXPECT_EQ(presenter.AskOpenFileName(request), dir.File("take.wav"));
}

}  // namespace
