// The generator's dialogs as the user meets them, offscreen: each runs through the dialog runner
// with its id, title, controls and help topic; OK checks and stores, a refused value keeps the
// dialog open with the message, Cancel stores nothing; the file pickers, the multitone files and
// the level dialog's module layout.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/FrameFixture.h"
#include "app/ScriptedDialogs.h"
#include "app/TestFiles.h"
#include "audio/CDTMF.h"
#include "audio/CFreqStep.h"
#include "audio/CFreqSweep.h"
#include "audio/CIMDtones.h"
#include "audio/CLevelSweep.h"
#include "audio/CNoiseBurst.h"
#include "audio/CPulse.h"
#include "audio/CSaveSignalLengthDlg.h"
#include "audio/GeneratorSettings.h"
#include "audio/CSawtooth.h"
#include "audio/CSigGenOutputLevelDlg.h"
#include "audio/CSquare.h"
#include "audio/CToneBurst.h"
#include "audio/CTones.h"
#include "audio/CTriangular.h"
#include "audio/CUserWaveDialog.h"
#include "audio/GeneratorCodes.h"
#include "audio/MultitoneKeys.h"
#include "audio/TonesDialogForm.h"
#include "audio/TonesFile.h"
#include "audio/WaveformDialogForms.h"
#include "platform/core/HelpService.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"
#include "support/HelpRecorder.h"
#include "support/QtTestApp.h"
#include "support/ScriptedFileDialogPresenter.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestTempDir.h"

namespace {

using platform::MessageBoxIcon;
using testing_support::ScriptedDialogs;

using testing_support::HelpRecorder;

// A channel as a new frame holds it.
GeneratorChannelSettings DefaultChannel() {
    // The defaults are worked out once and returned by value, so a test can change its copy and
    // still compare it with a fresh one.
    static const GeneratorChannelSettings channel = GeneratorSettings::Defaults().Left;
    return channel;
}

// Fills edit `id` and presses OK; the dialog's result.
ScriptedDialogs::Answer TypeAndOk(int id, const std::string& text) {
    // Both values are captured by copy, because the answer runs later, inside DoModal, when the
    // caller's string may be gone.
    return [id, text](QDialog& dialog) {
        platform::SetControlText(dialog, id, text);
        ScriptedDialogs::Press(GeneratorDialogIds::kOk)(dialog);
        // The dialog's own result is returned, not what Press gave: after a refused value it is
        // still Rejected, and an answer that calls this one can go on with the open dialog.
        return dialog.result();
    };
}

class GeneratorDialogsTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        // The widgets the tests create need a Qt application object to exist first.
        testing_support::QtTestApp();
    }

    // These members answer for the user: queued functions act on modal dialogs, message boxes are
    // recorded, file pickers take queued paths, and help topics are noted. Queue an answer before
    // the call that opens its dialog, since DoModal does not return until the dialog ends.
    ScriptedDialogs dialogs;
    testing_support::ScriptedMessageBoxPresenter boxes;
    testing_support::ScriptedFileDialogPresenter files;
    HelpRecorder help;
};

TEST_F(GeneratorDialogsTest, EveryWaveformDialogHasItsTitleControlsAndHelpTopic) {
    GeneratorChannelSettings c = DefaultChannel();
    // One dialog with what is expected of it. The dialog is made by a function, so it is built
    // when its row is reached and destroyed before the next one is built.
    struct Row {
        std::function<std::unique_ptr<CGeneratorDialog>()> make;
        int dialogId;
        std::string title;
        int help;
        std::vector<int> controls;
    };
    // The makers capture the channel by reference and hand the dialogs pointers into it, so the
    // channel has to outlive the rows. The multitone, level and signal length dialogs have tests
    // of their own below.
    const std::vector<Row> rows = {
        {[&] { return std::make_unique<CNoiseBurst>(&c.NoiseBurst); },
         146,
         "Noise Burst Settings",
         560,
         {1888, 1889, 1890, 1891}},
        {[&] { return std::make_unique<CToneBurst>(&c.ToneBurst, 24000); },
         147,
         "Tone Burst Settings",
         550,
         {1893, 1890, 1891}},
        {[&] { return std::make_unique<CSawtooth>(&c.Sawtooth, 24000); },
         148,
         "Sawtooth Settings",
         490,
         {1895, 1896, 1897}},
        {[&] { return std::make_unique<CIMDtones>(&c.IMD, 24000); },
         150,
         "IMD Tone Settings",
         520,
         {1930, 1931, 1932, 1933, 1934, 1935}},
        {[&] { return std::make_unique<CTriangular>(&c.Triangular, 24000); },
         151,
         "Triangular Signal Settings",
         480,
         {1937}},
        {[&] { return std::make_unique<CSquare>(&c.Square, 24000); }, 152, "Squarewave Settings", 460, {1939, 1940}},
        {[&] { return std::make_unique<CPulse>(&c.Pulse, 24000); }, 153, "Pulse Settings", 470, {1942, 1943, 1944}},
        {[&] { return std::make_unique<CUserWaveDialog>(&c.UserDefined, "/w"); },
         154,
         "User Defined Signal",
         450,
         {1946, 1947, 1978}},
        {[&] { return std::make_unique<CLevelSweep>(&c.LevelSweep, 24000); },
         155,
         "Level Sweep Settings",
         500,
         {1953, 1954, 1955, 1956}},
        {[&] { return std::make_unique<CFreqSweep>(&c.FreqSweep, 24000); },
         156,
         "Frequency Sweep Settings",
         510,
         {1958, 1959, 1960, 1961, 1962, 1963, 1964, 1956}},
        {[&] { return std::make_unique<CFreqStep>(&c.FreqStep, 24000); },
         157,
         "Frequency Step Settings",
         515,
         {1958, 1959, 1966, 1967, 1971, 1972, 1962, 1969, 1968, 1970}},
        {[&] { return std::make_unique<CDTMF>(&c.DTMF); },
         158,
         "DTMF Signal settings",
         580,
         {1973, 1977, 1943, 1944, 1975}},
    };
    for (const Row& row : rows) {
        std::unique_ptr<CGeneratorDialog> dialog = row.make();
        EXPECT_EQ(dialog->DialogId(), row.dialogId);
        EXPECT_EQ(dialog->windowTitle().toStdString(), row.title);
        // A missing control is reported with the dialog's title and the control's id, and the loop
        // goes on to the others.
        for (int id : row.controls)
            EXPECT_NE(platform::FindControl(dialog.get(), id), nullptr) << row.title << " " << id;
        EXPECT_EQ(platform::GetControlText(*dialog, 1), "OK");
        EXPECT_EQ(platform::GetControlText(*dialog, 2), "Cancel");
        // Help asks for the dialog's topic and leaves it open; Cancel then ends it.
        dialogs.Queue([](QDialog& d) {
            ScriptedDialogs::Press(1001)(d);
            // Rejected is also a QDialog's result before it has ended, so this shows that Help did
            // not accept the dialog. The Cancel press that follows is what ends it.
            EXPECT_TRUE(d.result() == QDialog::Rejected);
            return ScriptedDialogs::Press(2)(d);
        });
        // The recorder keeps topics from the dialogs before, and the comparison below wants
        // exactly one.
        help.topics.clear();
        EXPECT_EQ(dialog->DoModal(), QDialog::Rejected);
        EXPECT_EQ(help.topics, std::vector<int>{row.help}) << row.title;
    }
    // After twelve cancelled dialogs the whole channel must still equal the defaults, so neither
    // opening a dialog, asking for help nor cancelling may write to the record.
    EXPECT_TRUE(c == DefaultChannel());
    EXPECT_EQ(boxes.Count(), 0u);
}

// Every control lies inside its dialog, shows its whole text, and overlaps no other control but
// the group boxes around it.
TEST_F(GeneratorDialogsTest, EveryDialogShowsItsTextsWholeAndItsControlsApart) {
    // The dialogs get pointers to these four objects. Being declared before the vector, they are
    // destroyed after it.
    GeneratorChannelSettings c = DefaultChannel();
    DataPaths paths;
    OutputLevelValues levels{-6.0f, -6.0f, 0, 1, 1.0f};
    int multiplier = 1;
    std::vector<std::unique_ptr<CGeneratorDialog>> all;
    all.push_back(std::make_unique<CNoiseBurst>(&c.NoiseBurst));
    all.push_back(std::make_unique<CToneBurst>(&c.ToneBurst, 24000));
    all.push_back(std::make_unique<CSawtooth>(&c.Sawtooth, 24000));
    all.push_back(std::make_unique<CTones>(&c.Tones, 24000, &paths));
    all.push_back(std::make_unique<CIMDtones>(&c.IMD, 24000));
    all.push_back(std::make_unique<CTriangular>(&c.Triangular, 24000));
    all.push_back(std::make_unique<CSquare>(&c.Square, 24000));
    all.push_back(std::make_unique<CPulse>(&c.Pulse, 24000));
    all.push_back(std::make_unique<CUserWaveDialog>(&c.UserDefined, "/"));
    all.push_back(std::make_unique<CLevelSweep>(&c.LevelSweep, 24000));
    all.push_back(std::make_unique<CFreqSweep>(&c.FreqSweep, 24000));
    all.push_back(std::make_unique<CFreqStep>(&c.FreqStep, 24000));
    all.push_back(std::make_unique<CDTMF>(&c.DTMF));
    all.push_back(std::make_unique<CSaveSignalLengthDlg>(480000, 48000, &multiplier));
    // The level dialog appears twice because the module layout hides controls and moves others, so
    // it has to be measured separately.
    all.push_back(std::make_unique<CSigGenOutputLevelDlg>(&levels, false));
    all.push_back(std::make_unique<CSigGenOutputLevelDlg>(&levels, true));
    for (const auto& dialog : all) {
        // Called directly, without a modal loop, so that the controls hold their initial texts and
        // the final layout when they are measured.
        dialog->OnInitDialog();
        const std::string title = dialog->windowTitle().toStdString();
        std::vector<QWidget*> controls;
        // Direct children are enough: the inner widgets of a combo box lie inside their parent and
        // would count as overlaps. The test asks isHidden and not isVisible because the dialog
        // itself is not shown, which makes its children invisible though not hidden.
        for (QWidget* w : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!w->isHidden() && !qobject_cast<QGroupBox*>(w)) controls.push_back(w);
        for (QWidget* w : controls) {
            EXPECT_TRUE(dialog->rect().contains(w->geometry())) << title << " " << w->metaObject()->className();
            QString text;
            if (auto* label = qobject_cast<QLabel*>(w)) {
                // A wrapping label is judged by the height its text needs at the given width,
                // since its text may be wider than one line. It skips the overlap loop below, but
                // stays in the list and is met there as the other control of those that reach it.
                if (label->wordWrap()) {
                    EXPECT_LE(label->heightForWidth(label->width()), label->height()) << title;
                    continue;
                }
                text = label->text();
                EXPECT_LE(label->fontMetrics().horizontalAdvance(text), label->width())
                    << title << " " << text.toStdString();
            } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                text = button->text();
                // A push button needs its text width plus 8 pixels for its edges. Check boxes and
                // radio buttons also draw an indicator, so their size hint is used, which includes
                // it.
                const int needed = qobject_cast<QPushButton*>(w) ? button->fontMetrics().horizontalAdvance(text) + 8
                                                                 : button->sizeHint().width();
                EXPECT_LE(needed, button->width()) << title << " " << text.toStdString();
            }
            for (QWidget* other : controls) {
                if (other == w) continue;
                // Rectangles that merely touch do not intersect, so controls may stand edge to
                // edge.
                EXPECT_FALSE(w->geometry().intersects(other->geometry())) << title << " " << text.toStdString();
            }
        }
    }
}

TEST_F(GeneratorDialogsTest, OkStoresWhatPassesAndARefusedValueKeepsTheDialogWithItsMessage) {
    GeneratorChannelSettings c = DefaultChannel();
    // The same dialog object is run twice in this test, first cancelled, then accepted.
    CSawtooth saw(&c.Sawtooth, 24000);
    // OnInitDialog shows the record.
    dialogs.Queue([](QDialog& d) {
        // The stored frequency is shown with two decimals, and the default slope has the first of
        // the two slope buttons checked.
        EXPECT_EQ(platform::GetControlText(d, 1895), "1000.00");
        EXPECT_TRUE(platform::IsControlChecked(d, 1896));
        EXPECT_FALSE(platform::IsControlChecked(d, 1897));
        return ScriptedDialogs::Press(2)(d);
    });
    EXPECT_EQ(saw.DoModal(), QDialog::Rejected);

    // The Nyquist limit is accepted, 0.01 above it refused: the box, and the dialog stays with the
    // user's text; then a good value and OK.
    dialogs.Queue([](QDialog& d) {
        // The slope button is changed in the same try. It is not touched again, so the slope of -1
        // stored at the end shows that a refused OK leaves the other controls alone as well.
        platform::SetControlText(d, 1895, "24000.01");
        platform::SetControlChecked(d, 1897, true);
        ScriptedDialogs::Press(1)(d);
        // The result alone could also mean a closed dialog; that the text can still be corrected
        // and OK pressed again shows it stayed open.
        EXPECT_TRUE(d.result() == QDialog::Rejected);
        EXPECT_EQ(platform::GetControlText(d, 1895), "24000.01");
        platform::SetControlText(d, 1895, "24000");
        return ScriptedDialogs::Press(1)(d);
    });
    EXPECT_EQ(saw.DoModal(), QDialog::Accepted);
    // One box for two presses of OK: the corrected value, exactly at the limit, brings no message.
    ASSERT_EQ(boxes.Count(), 1u);
    const platform::MessageBoxRequest box = boxes.Boxes()[0];
    EXPECT_EQ(box.text, "Frequency must be between 0 and 24000 Hz.");
    EXPECT_EQ(box.caption, "Quorvia-KV Tesmara");
    EXPECT_EQ(box.icon, MessageBoxIcon::Error);
    EXPECT_EQ(c.Sawtooth.FreqHz, 24000.0f);
    EXPECT_EQ(c.Sawtooth.Slope, -1);

    // A refused value followed by Cancel stores nothing, not even what passed before it.
    CFreqSweep sweep(&c.FreqSweep, 24000);
    dialogs.Queue([](QDialog& d) {
        // The start frequency and the checked button are acceptable, the time is 1 ms above its
        // limit of 600000. If OK wrote values as it checked them, the first two would already be
        // in the record.
        platform::SetControlText(d, 1958, "0");
        platform::SetControlChecked(d, 1961, true);
        platform::SetControlText(d, 1956, "600001");
        ScriptedDialogs::Press(1)(d);
        return ScriptedDialogs::Press(2)(d);
    });
    EXPECT_EQ(sweep.DoModal(), QDialog::Rejected);
    EXPECT_EQ(boxes.Texts().back(), "Sweep time must be between 1 and 600000 Milliseconds.");
    EXPECT_TRUE(c.FreqSweep == DefaultChannel().FreqSweep);
    // The second run succeeds though the first ended with 600001 in the time edit, because opening
    // the dialog fills the controls from the record again. It also shows that a sweep may start at
    // 0 Hz.
    dialogs.Queue(TypeAndOk(1958, "0"));
    EXPECT_EQ(sweep.DoModal(), QDialog::Accepted);
    EXPECT_EQ(c.FreqSweep.FStartHz, 0.0f);

    // The triangular dialog refuses 0 Hz.
    CTriangular triangle(&c.Triangular, 24000);
    // The result of the inner answer is dropped on purpose: OK has been refused, and Cancel has to
    // end the dialog.
    dialogs.Queue([](QDialog& d) {
        TypeAndOk(1937, "0")(d);
        return ScriptedDialogs::Press(2)(d);
    });
    EXPECT_EQ(triangle.DoModal(), QDialog::Rejected);
    // The wording is the one the sawtooth dialog uses, but here the lower bound itself is refused.
    EXPECT_EQ(boxes.Texts().back(), "Frequency must be between 0 and 24000 Hz.");
    EXPECT_EQ(c.Triangular.FreqHz, 1000.0f);
}

TEST_F(GeneratorDialogsTest, FrequencyStepListsTheOctaveFractionsWithTheirStepCounts) {
    GeneratorChannelSettings c = DefaultChannel();
    CFreqStep step(&c.FreqStep, 24000);
    dialogs.Queue([](QDialog& d) {
        auto* list = platform::FindControl<QComboBox>(&d, 1972);
        std::vector<std::pair<std::string, int>> items;
        // Text and item data are compared together, because the data is what OK stores: entry 7
        // stands for 96 steps an octave.
        for (int i = 0; i < list->count(); ++i)
            items.push_back({list->itemText(i).toStdString(), list->itemData(i).toInt()});
        EXPECT_EQ(items, (std::vector<std::pair<std::string, int>>{{"1/1 Octave", 1},
                                                                   {"1/3 Octave", 3},
                                                                   {"1/6 Octave", 6},
                                                                   {"1/9 Octave", 9},
                                                                   {"1/12 Octave", 12},
                                                                   {"1/24 Octave", 24},
                                                                   {"1/48 Octave", 48},
                                                                   {"1/96 Octave", 96}}));
        EXPECT_EQ(list->currentText().toStdString(), "1/3 Octave");
        EXPECT_FALSE(list->isEditable());
        // The last entry tells the two readings apart: storing the list index would give 7,
        // storing the item data gives 96.
        list->setCurrentIndex(7);
        // The step type comes from the checked button, not from the list, so it must be chosen as
        // well for the type to become 2.
        platform::SetControlChecked(d, 1966, true);
        return ScriptedDialogs::Press(1)(d);
    });
    EXPECT_EQ(step.DoModal(), QDialog::Accepted);
    EXPECT_EQ(c.FreqStep.OctaveNumber, 96);
    EXPECT_EQ(c.FreqStep.StepType, 2);
}

TEST_F(GeneratorDialogsTest, PickedWaveFileIsStoredAtOnceAndSurvivesCancel) {
    // The second constructor argument is the folder the picker starts in, checked below as the
    // request's initial folder.
    GeneratorChannelSettings c = DefaultChannel();
    CUserWaveDialog user(&c.UserDefined, "/data/wave");
    files.QueueAnswer("/data/wave/sweep.wav");
    dialogs.Queue([](QDialog& d) {
        // The button opens the file picker, which takes the queued path. The path goes both to the
        // edit and straight to the record, which is why Cancel does not undo it.
        ScriptedDialogs::Press(1946)(d);
        EXPECT_EQ(platform::GetControlText(d, 1947), "/data/wave/sweep.wav");
        return ScriptedDialogs::Press(2)(d);
    });
    EXPECT_EQ(user.DoModal(), QDialog::Rejected);
    EXPECT_STREQ(c.UserDefined.WaveFileName, "/data/wave/sweep.wav");
    ASSERT_EQ(files.asked.size(), 1u);
    const platform::FileDialogRequest& request = files.asked[0].request;
    // The request was for opening a file, not for saving one.
    EXPECT_FALSE(files.asked[0].save);
    EXPECT_EQ(request.title, "Open Wave File");
    EXPECT_EQ(request.filter, "Wave Files (*.wav)");
    EXPECT_EQ(request.defaultExtension, "wav");
    EXPECT_EQ(request.initialFolder, "/data/wave");

    // A cancelled pick changes nothing; OK stores the edit as typed, unchecked.
    dialogs.Queue([](QDialog& d) {
        // No answer is queued for this second pick, and the picker then acts as cancelled. The
        // edit still shows the path stored by the first run.
        ScriptedDialogs::Press(1946)(d);
        EXPECT_EQ(platform::GetControlText(d, 1947), "/data/wave/sweep.wav");
        platform::SetControlText(d, 1947, "typed.wav");
        platform::SetControlChecked(d, 1978, false);
        return ScriptedDialogs::Press(1)(d);
    });
    EXPECT_EQ(user.DoModal(), QDialog::Accepted);
    // The name typed does not exist as a file, yet OK stores it; the dialog does not look for it.
    EXPECT_STREQ(c.UserDefined.WaveFileName, "typed.wav");
    EXPECT_EQ(c.UserDefined.RepeatFlag, 0);
}

TEST_F(GeneratorDialogsTest, TonesLoadedBeyondTheLimitAreRefusedOnlyAtOk) {
    DataPaths paths;
    // The folder is set to the test's own directory, so the picker's starting folder is known and
    // can be told from the one stored after the load.
    SetFolder(paths, kConfigFolder, dir.Path().string());
    const std::string loaded = dir.File("loaded/high.tones");
    // The number at the end of a key counts from 0: keys ending in 2 fill the controls at the
    // first id plus 2. The frequency of 30000 Hz lies above the dialog's limit of 24000.
    WriteAll(loaded, "[Tones]\r\nToneEnable2=1\r\nFreqHz2=30000\r\nPhaseDeg2=10\r\n");
    MultitoneSettings tones = DefaultMultitoneSettings();
    CTones dialog(&tones, 24000, &paths);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Tone Settings");
    EXPECT_EQ(dialog.DialogId(), 149);

    files.QueueAnswer(loaded);
    dialogs.Queue([&](QDialog& d) {
        ScriptedDialogs::Press(TonesIds::kLoad)(d);
        // Loading puts the value in the controls without a check, so no box may have come up yet.
        EXPECT_EQ(boxes.Count(), 0u);
        EXPECT_EQ(platform::GetControlText(d, TonesIds::kFrequencyFirst + 2), "30000.00");
        EXPECT_TRUE(platform::IsControlChecked(d, TonesIds::kEnableFirst + 2));
        // OK checks the controls whatever put the values there, and the loaded tone is refused
        // like a typed one.
        ScriptedDialogs::Press(1)(d);
        EXPECT_TRUE(d.result() == QDialog::Rejected);
        return ScriptedDialogs::Press(2)(d);
    });
    EXPECT_EQ(dialog.DoModal(), QDialog::Rejected);
    // Comparing the whole list also shows that loading and cancelling brought no further message.
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Frequency must be between 0 and 24000 Hz."});
    // The chosen file's folder becomes the last-browsed configuration folder.
    EXPECT_EQ(GetFolder(paths, kConfigFolder), dir.File("loaded"));
    const platform::FileDialogRequest& request = files.asked.at(0).request;
    EXPECT_EQ(request.title, "Open Multitone signal configuration file");
    EXPECT_EQ(request.filter, "Multitone configuration files (*.tones)");
    EXPECT_EQ(request.defaultExtension, "tones");
    // The picker was opened with the folder as it was before the load changed it.
    EXPECT_EQ(request.initialFolder, dir.Path().string());
}

TEST_F(GeneratorDialogsTest, TonesSaveValidatesFirstAndReportsAFileItCannotWrite) {
    DataPaths paths;
    MultitoneSettings tones = DefaultMultitoneSettings();
    CTones dialog(&tones, 24000, &paths);
    const std::string saved = dir.File("mine.tones");
    // This is an ordinary file, so a path that uses it as a folder cannot be created. That makes
    // the second save fail without relying on file permissions.
    WriteAll(dir.File("plain"), "x");
    // The answers are used in order: the first goes to the save that works, the second to the one
    // that fails.
    files.QueueAnswer(saved);
    files.QueueAnswer(dir.File("plain/no.tones"));
    dialogs.Queue([](QDialog& d) {
        // A phase out of range: the box carries the application's name and nothing is asked.
        platform::SetControlText(d, TonesIds::kPhaseFirst, "181");
        ScriptedDialogs::Press(TonesIds::kSave)(d);
        // The bound itself is valid: -180 passes where 181 was refused.
        platform::SetControlText(d, TonesIds::kPhaseFirst, "-180");
        platform::SetControlChecked(d, TonesIds::kEnableFirst + 4, true);
        // This press writes the first queued path, and the next one, with the same controls, tries
        // the path that cannot be written.
        ScriptedDialogs::Press(TonesIds::kSave)(d);
        ScriptedDialogs::Press(TonesIds::kSave)(d);
        return ScriptedDialogs::Press(2)(d);
    });
    EXPECT_EQ(dialog.DoModal(), QDialog::Rejected);
    const std::vector<platform::MessageBoxRequest> shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Phase must be between -180 and 180.");
    // The two boxes differ in caption: the range message goes by the Qt application name, the
    // write failure by a fixed title.
    EXPECT_EQ(shown[0].caption, QCoreApplication::applicationName().toStdString());
    EXPECT_NE(shown[0].caption, "Quorvia-KV Tesmara");
    EXPECT_EQ(shown[1].text, "The multitone file \"" + dir.File("plain/no.tones") + "\" could not be written.");
    EXPECT_EQ(shown[1].caption, "Quorvia-KV Tesmara");
    // Three presses of Save led to two file dialogs, since the refused phase stopped the first
    // press before it asked for a name.
    ASSERT_EQ(files.asked.size(), 2u);
    EXPECT_TRUE(files.asked[0].save);
    EXPECT_EQ(files.asked[0].request.title, "Save Multitone signal configuration file");
    EXPECT_TRUE(files.asked[0].request.promptOverwrite);

    // Saving validated the controls into the copy, which the file holds; Cancel kept nothing
    // else back from the caller's point of view but the validated copy.
    MultitoneSettings fromFile = DefaultMultitoneSettings();
    // Loading starts from the defaults, so the two changed values checked below must have come
    // from the file.
    ASSERT_TRUE(LoadTonesFile(saved, &fromFile));
    EXPECT_EQ(fromFile.Tones[0].PhaseDeg, -180.0f);
    EXPECT_EQ(fromFile.Tones[4].Enabled, 1);

    // Defaults restores the default set in the controls.
    dialogs.Queue([](QDialog& d) {
        ScriptedDialogs::Press(TonesIds::kDefaults)(d);
        // The number is padded to six characters, so the two leading blanks belong to the expected
        // text.
        EXPECT_EQ(platform::GetControlText(d, TonesIds::kPhaseFirst), "  0.00");
        EXPECT_FALSE(platform::IsControlChecked(d, TonesIds::kEnableFirst + 4));
        // Accepting the defaults stores them, and the record is compared as a whole, so nothing
        // from the earlier run may be left in it.
        return ScriptedDialogs::Press(1)(d);
    });
    EXPECT_EQ(dialog.DoModal(), QDialog::Accepted);
    EXPECT_TRUE(tones == DefaultMultitoneSettings());
}

TEST_F(GeneratorDialogsTest, LevelDialogForTheModuleIsShorterWithoutFullScaleControls) {
    OutputLevelValues normalValues{-6.0f, -6.0f, kUnitsDbFullScale, 1, 1.0f};
    CSigGenOutputLevelDlg normal(&normalValues, false);
    // The values are copied before they are adapted, so the ordinary dialog keeps dB full scale
    // while the module's copy moves to dBV.
    OutputLevelValues moduleValues = normalValues;
    OutputLevelForm::AdjustForModule(moduleValues);
    CSigGenOutputLevelDlg module(&moduleValues, true);
    EXPECT_EQ(module.windowTitle().toStdString(), "Generator Output Level");
    EXPECT_EQ(module.DialogId(), 182);

    // The first dialog fills these in and the second measures itself against them, so the two have
    // to run in this order.
    int normalHeight = 0, normalOkY = 0;
    dialogs.Queue([&](QDialog& d) {
        normalHeight = d.height();
        normalOkY = platform::FindControl(&d, 1)->y();
        // With this choice the full-scale voltage is unknown: its edit is disabled and the list
        // offers two units.
        EXPECT_TRUE(platform::IsControlChecked(d, 2225));
        EXPECT_FALSE(platform::FindControl(&d, 2227)->isEnabled());
        auto* units = platform::FindControl<QComboBox>(&d, 2224);
        EXPECT_EQ(units->count(), 2);
        // Choosing the known full scale offers all seven units and enables the voltage.
        platform::FindControl<QAbstractButton>(&d, 2226)->click();
        EXPECT_EQ(units->count(), 7);
        EXPECT_TRUE(platform::FindControl(&d, 2227)->isEnabled());
        // Filling the list again from two units to seven must keep the unit that was chosen.
        EXPECT_EQ(units->currentText().toStdString(), "dB Full Scale");
        return ScriptedDialogs::Press(2)(d);
    });
    EXPECT_EQ(normal.DoModal(), QDialog::Rejected);

    dialogs.Queue([&](QDialog& d) {
        // The module dialog loses 208 pixels of height and its buttons move up by 206. OK, Cancel
        // and Help share one row, so the ordinary OK button's position serves for the three of
        // them.
        EXPECT_EQ(d.height(), normalHeight - 208);
        for (int id : {1, 2, 1001}) EXPECT_EQ(platform::FindControl(&d, id)->y(), normalOkY - 206) << id;
        // The controls still exist and are merely hidden, so looking them up by id still works in
        // the module layout.
        for (int id : {2225, 2226, 2227, 2288}) EXPECT_TRUE(platform::FindControl(&d, id)->isHidden()) << id;
        auto* units = platform::FindControl<QComboBox>(&d, 2224);
        std::vector<std::string> names;
        for (int i = 0; i < units->count(); ++i) names.push_back(units->itemText(i).toStdString());
        EXPECT_EQ(names, (std::vector<std::string>{"Volts rms", "Millivolts rms", "dBV rms", "dBmV rms", "dBu rms"}));
        EXPECT_EQ(units->currentText().toStdString(), "dBV rms");
        EXPECT_EQ(platform::GetControlText(d, 2222), "-6.000000");
        // The user's choice of millivolts starts both levels at 100.0.
        units->setCurrentIndex(1);
        // Changing the index from code does not send activated, which Qt keeps for a choice made
        // by the user. The reset of the levels hangs on that signal, so the test sends it itself.
        emit units->activated(1);
        EXPECT_EQ(platform::GetControlText(d, 2222), "100.0");
        EXPECT_EQ(platform::GetControlText(d, 2223), "100.0");
        // The value is 0.01 above the limit of 1000 millivolts and is refused; the limit itself
        // passes below.
        platform::SetControlText(d, 2222, "1000.01");
        ScriptedDialogs::Press(1)(d);
        EXPECT_TRUE(d.result() == QDialog::Rejected);
        platform::SetControlText(d, 2222, "1000");
        return ScriptedDialogs::Press(1)(d);
    });
    EXPECT_EQ(module.DoModal(), QDialog::Accepted);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Output Level must be between 0.0 and 1000.000000 millivolts");
    // This message has no icon, unlike the frequency message, which has the error icon.
    EXPECT_EQ(boxes.Boxes()[0].icon, MessageBoxIcon::None);
    // The second level keeps the 100.0 it got when the unit changed, as just the first edit was
    // retyped. The inner parentheses keep the macro from splitting its argument at the commas in
    // the braces.
    EXPECT_TRUE((moduleValues == OutputLevelValues{1000.0f, 100.0f, kUnitsMillivoltsRms, 0, 1.0f}));
}

TEST_F(GeneratorDialogsTest, SignalLengthDialogShowsTheLengthAndItsMultiple) {
    int multiplier = 1;
    CSaveSignalLengthDlg dialog(480000, 48000, &multiplier);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Signal Length Options");
    // This dialog has no Help button, so the lookup of its id must give null.
    EXPECT_EQ(platform::FindControl(&dialog, 1001), nullptr);
    dialogs.Queue([](QDialog& d) {
        // 480000 samples at 48000 Hz are 10 s. With a multiplier of 1 the resulting length below
        // is the same, and both are padded to six characters.
        EXPECT_EQ(platform::GetControlText(d, 2098), " 10.00");
        EXPECT_EQ(platform::GetControlText(d, 2100), " 10.00");
        auto* list = platform::FindControl<QComboBox>(&d, 2099);
        EXPECT_EQ(list->count(), 20);
        EXPECT_EQ(list->itemText(19).toStdString(), "20");
        // Entries count from 1, so index 2 is a multiplier of 3, and 3 times 10 s gives 30. Here
        // changing the index from code is enough to update the length shown.
        list->setCurrentIndex(2);
        EXPECT_EQ(platform::GetControlText(d, 2100), " 30.00");
        return ScriptedDialogs::Press(1)(d);
    });
    EXPECT_EQ(dialog.DoModal(), QDialog::Accepted);
    EXPECT_EQ(multiplier, 3);

    // One sample more than a second, 44101 / 44100, is about 1.00002 s and shows as 1.00. The
    // multiplier of 3 left by the first dialog is picked up at once, so the length below it starts
    // at 3.00.
    CSaveSignalLengthDlg odd(44101, 44100, &multiplier);
    dialogs.Queue([](QDialog& d) {
        EXPECT_EQ(platform::GetControlText(d, 2098), "  1.00");
        EXPECT_EQ(platform::GetControlText(d, 2100), "  3.00");
        return ScriptedDialogs::Press(2)(d);
    });
    EXPECT_EQ(odd.DoModal(), QDialog::Rejected);
    // Cancel leaves the caller's multiplier as it was.
    EXPECT_EQ(multiplier, 3);
}

}  // namespace
