// The dialogs of decimation, import, export, gain and DC offset, offscreen, driven by their
// control ids: what each shows, what its controls change, the checks of OK with their exact
// texts, and help.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <string>
#include <vector>

#include "platform/core/FixedText.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"
#include "support/HelpRecorder.h"
#include "support/QtTestApp.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "wavedata/CEnterDCOffsetDlg.h"
#include "wavedata/CEnterGainAdjustDlg.h"
#include "wavedata/CFileDecimateOptionsDlg.h"
#include "wavedata/CFileExportDlg.h"
#include "wavedata/CFileImportDlg.h"
#include "wavedata/CStereoChannelSelectDlg.h"
#include "wavedata/TWaveFormat.h"

namespace {

using platform::FindControl;
using platform::GetControlText;
using platform::IsControlChecked;

// The dialogs are built on local variables and never run modally: a test calls OnInitDialog
// itself, works the controls by id and reads the variables after OK. A result of 0 means that OK
// was refused, since nothing has accepted the dialog yet.
class FileProcessingDialogsTest : public testing::Test {
protected:
    // Qt widgets need an application object, so it is made sure of before a test builds its
    // dialog.
    void SetUp() override { testing_support::QtTestApp(); }
    static void Click(QDialog& dialog, int id) { FindControl<QAbstractButton>(&dialog, id)->click(); }
    // The edit's whole text replaced, as a paste does.
    static void Type(QDialog& dialog, int id, const std::string& text) {
        // In Qt, setText raises textChanged but not textEdited, so a handler that waits for the
        // user's own editing is not reached this way.
        FindControl<QLineEdit>(&dialog, id)->setText(QString::fromStdString(text));
    }
    // Keys typed into the edit, as the user types them.
    static void KeyIn(QDialog& dialog, int id, const std::string& text) {
        auto* edit = FindControl<QLineEdit>(&dialog, id);
        // With the old text selected, the first key replaces it. Keys sent this way raise
        // textEdited as well as textChanged.
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromStdString(text));
    }
    static bool Enabled(QDialog& dialog, int id) { return FindControl(&dialog, id)->isEnabled(); }
    // Gives the entries in list order, so a position in the result is the index that
    // setCurrentIndex takes.
    static std::vector<std::string> Items(QDialog& dialog, int id) {
        std::vector<std::string> items;
        auto* list = FindControl<QComboBox>(&dialog, id);
        for (int i = 0; i < list->count(); ++i) items.push_back(list->itemText(i).toStdString());
        return items;
    }

    testing_support::ScriptedMessageBoxPresenter boxes;
    testing_support::HelpRecorder help;
};

// ---------------------------------------------------------------- decimation (181)

TEST_F(FileProcessingDialogsTest, DecimateShowsBothRatesAndRefusesRatiosOutsideTwoToFifty) {
    using D = CFileDecimateOptionsDlg;
    int ratio = 2;
    bool lowPass = true;
    D dialog(&ratio, &lowPass, 44100, nullptr);
    // Brings the caller's values into the controls, so it has to come before the first look at
    // them. 44100 / 2 gives the 22050 shown.
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Decimate Wave File");
    EXPECT_EQ(GetControlText(dialog, D::kRatioEdit), "2");
    EXPECT_EQ(GetControlText(dialog, D::kOriginalRateText), "Original Sampling Rate: 44100");
    EXPECT_EQ(GetControlText(dialog, D::kDecimatedRateText), "Decimated Sampling Rate: 22050");
    EXPECT_TRUE(IsControlChecked(dialog, D::kLowPassCheck));

    // The decimated rate follows the edit without OK: 44100 / 7 = 6300.
    Type(dialog, D::kRatioEdit, "7");
    EXPECT_EQ(GetControlText(dialog, D::kDecimatedRateText), "Decimated Sampling Rate: 6300");
    // One below the range, one above it, a text that is no number and an empty edit. In each case
    // the rate line keeps its last valid value, and OK shows the message and leaves the dialog
    // open.
    for (const char* refused : {"1", "51", "x", ""}) {
        SCOPED_TRACE(refused);
        Type(dialog, D::kRatioEdit, refused);
        EXPECT_EQ(GetControlText(dialog, D::kDecimatedRateText), "Decimated Sampling Rate: 6300");  // unchanged
        // Emptied in each round, so that exactly one box must come from the click that follows.
        boxes.Clear();
        Click(dialog, D::kOkButton);
        ASSERT_EQ(boxes.Texts(), std::vector<std::string>{"The decimation ratio must be between 2 and 50"});
        EXPECT_EQ(boxes.Boxes()[0].caption, "Quorvia-KV Tesmara");
        EXPECT_EQ(dialog.result(), 0);  // still open
    }
    // Neither the valid 7 typed earlier nor the refused texts have reached the caller's variable;
    // it changes only with an accepted OK.
    EXPECT_EQ(ratio, 2);
    Type(dialog, D::kRatioEdit, "50");
    // The box started checked, so one click clears it, and lowPass must come back false.
    FindControl<QAbstractButton>(&dialog, D::kLowPassCheck)->click();
    Click(dialog, D::kHelpButton);
    EXPECT_EQ(help.topics, std::vector<int>{1210});
    Click(dialog, D::kOkButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(ratio, 50);
    EXPECT_FALSE(lowPass);
}

// ---------------------------------------------------------------- gain (171), offset (172), channel (168)

TEST_F(FileProcessingDialogsTest, GainShowsTheHeadroomAndRefusesGainsOutsideIt) {
    using D = CEnterGainAdjustDlg;
    float gain = 0.0f;
    // The headroom of 5.118 dB is shown with two decimals in the dialog, 5.12, and with one in the
    // refusal, 5.1, each padded to six characters.
    D dialog(&gain, 5.118f, nullptr);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Enter Gain Adjustment");
    EXPECT_EQ(GetControlText(dialog, D::kHeadroomText), "Available Gain before overloading/clipping =   5.12 dB");
    EXPECT_EQ(GetControlText(dialog, D::kGainEdit), "  0.00");
    // 6.0 is above the headroom and -60.5 below the floor. "nan" needs care in the dialog, because
    // comparisons of NaN with either limit are false, and a plain test for too small or too large
    // would let it through.
    for (const char* refused : {"6.0", "-60.5", "nan"}) {
        SCOPED_TRACE(refused);
        boxes.Clear();
        Type(dialog, D::kGainEdit, refused);
        Click(dialog, D::kOkButton);
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Gain must be between -60 and    5.1 dB"});
        EXPECT_EQ(dialog.result(), 0);
    }
    // The lower limit itself is allowed.
    Type(dialog, D::kGainEdit, "-60");
    Click(dialog, D::kOkButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(gain, -60.0f);
}

TEST_F(FileProcessingDialogsTest, OffsetPromptNamesTheCalibratedUnit) {
    struct Case {
        int enabled;
        int units;
        const char* prompt;
    };
    // The switch counts before the unit: code 0 gives percent of full scale while calibration is
    // off and volts while it is on. Codes 0 and 7 share one prompt, and code 4 falls back to
    // percent of full scale even with calibration on.
    const Case cases[] = {
        {0, 0, "Enter offset value in \"Percent Full Scale\""},
        {1, 0, "Enter DC offset value in \"Volts\""},
        {1, 7, "Enter DC offset value in \"Volts\""},
        {1, 6, "Enter DC offset value in \"Millivolts\""},
        {1, 3, "Enter DC offset value in \"Acceleration (G)\""},
        {1, 18, "Enter DC offset value in \"Acceleration (m/s^2)\""},
        {1, 12, "Enter DC offset value in \"Force (N)\""},
        {1, 19, "Enter DC offset value in \"Force (lb-ft)\""},
        {1, 9, "Enter DC offset value in \"Pressure (psi)\""},
        {1, 11, "Enter DC offset value in \"Pascals (Pa)\""},
        {1, 4, "Enter offset value in \"Percent Full Scale\""},
    };
    for (const Case& c : cases) {
        CalibrationSettings calibration{};
        calibration.IsEnabled = c.enabled;
        calibration.RefUnits = c.units;
        // Prompt is static and depends on the calibration record alone, so the table needs no
        // dialog.
        EXPECT_EQ(CEnterDCOffsetDlg::Prompt(calibration), c.prompt) << c.units;
    }
}

TEST_F(FileProcessingDialogsTest, OffsetOfZeroOrNoNumberIsRefused) {
    using D = CEnterDCOffsetDlg;
    float offset = 2.5f;
    // Left at its initial values, with calibration off, which is why the prompt below speaks of
    // percent of full scale.
    CalibrationSettings calibration{};
    D dialog(&offset, calibration, TWaveFormat(48000, 1, 2), nullptr);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Enter DC Offset value");
    EXPECT_EQ(GetControlText(dialog, D::kOffsetEdit), " 2.500");
    EXPECT_EQ(GetControlText(dialog, D::kPromptText), "Enter offset value in \"Percent Full Scale\"");
    struct Refusal {
        const char* text;
        const char* message;
    };
    // A text that is no number gets the same message as zero, while infinity is a number and has a
    // refusal of its own.
    for (const Refusal& r : {Refusal{"0", "DC Offset cannot be zero"}, Refusal{"abc", "DC Offset cannot be zero"},
                             Refusal{"inf", "DC Offset must be a finite number"}}) {
        boxes.Clear();
        Type(dialog, D::kOffsetEdit, r.text);
        Click(dialog, D::kOkButton);
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{r.message}) << r.text;
        EXPECT_EQ(dialog.result(), 0);
    }
    // Negative offsets are accepted. -1.25 has an exact binary form, so the float can be compared
    // with plain equality.
    Type(dialog, D::kOffsetEdit, "-1.25");
    Click(dialog, D::kOkButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(offset, -1.25f);
}

TEST_F(FileProcessingDialogsTest, StereoQuestionStartsOnLeftAndGivesTheChosenChannel) {
    using D = CStereoChannelSelectDlg;
    // Neither channel has the number 7, so the 0 read after OK must have been written by the
    // dialog. It also shows that the dialog starts on the left whatever the variable holds.
    int16_t channel = 7;
    D dialog(&channel, nullptr);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Stereo Wave File");
    EXPECT_TRUE(IsControlChecked(dialog, D::kLeftRadio));
    EXPECT_FALSE(IsControlChecked(dialog, D::kRightRadio));
    EXPECT_EQ(dialog.findChildren<QAbstractButton*>().size(), 3);  // two radios and OK: no Cancel
    Click(dialog, D::kOkButton);
    EXPECT_EQ(channel, 0);
    // A second dialog on the same variable, now holding 0, so the 1 at the end can only come from
    // the right radio.
    D again(&channel, nullptr);
    again.OnInitDialog();
    Click(again, D::kRightRadio);
    Click(again, D::kOkButton);
    EXPECT_EQ(channel, 1);
}

// ---------------------------------------------------------------- export (161)

TEST_F(FileProcessingDialogsTest, ExportListsTheFormatsAndTheChannelsOfTheWave) {
    using D = CFileExportDlg;
    ExportSettings settings;
    settings.Channel = 1;
    // The stored format is the position in the list: 3 selects the fourth entry, "Binary - 16
    // bit".
    settings.DataFormat = 3;
    D mono(&settings, 1, nullptr);
    mono.OnInitDialog();
    EXPECT_EQ(mono.windowTitle().toStdString(), "File Export Options");
    EXPECT_EQ(Items(mono, D::kFormatList),
              (std::vector<std::string>{"ASCII - integer", "ASCII - floating point", "Binary - 8 bit",
                                        "Binary - 16 bit", "Binary - 32 bit", "Binary - floating point"}));
    EXPECT_EQ(GetControlText(mono, D::kFormatList), "Binary - 16 bit");
    EXPECT_EQ(Items(mono, D::kChannelList), std::vector<std::string>{"Left"});
    EXPECT_EQ(GetControlText(mono, D::kChannelList), "Left");  // the stored right channel is not there
    Click(mono, D::kHelpButton);
    EXPECT_EQ(help.topics, std::vector<int>{830});
    Click(mono, D::kOkButton);
    // OK stores the channel that was shown, so the 1 that a mono wave cannot offer is replaced by
    // 0.
    EXPECT_EQ(settings.Channel, 0);

    // Set again because the mono dialog has just overwritten it; with two channels the stored
    // right channel is there to be selected.
    settings.Channel = 1;
    D stereo(&settings, 2, nullptr);
    stereo.OnInitDialog();
    EXPECT_EQ(Items(stereo, D::kChannelList), (std::vector<std::string>{"Left", "Right"}));
    EXPECT_EQ(GetControlText(stereo, D::kChannelList), "Right");
    FindControl<QComboBox>(&stereo, D::kFormatList)->setCurrentIndex(5);
    Click(stereo, D::kOkButton);
    EXPECT_EQ(settings.Channel, 1);
    EXPECT_EQ(settings.DataFormat, 5);
}

// ---------------------------------------------------------------- import (162)

TEST_F(FileProcessingDialogsTest, ImportShowsTheRecordAndEnablesValuesOnlyForDefinedScaling) {
    using D = CFileImportDlg;
    // Left as constructed, so the checks that follow fix the default import options as well as how
    // the dialog shows them.
    ImportSettings settings;
    D dialog(&settings, nullptr);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "File Import Options");
    EXPECT_EQ(GetControlText(dialog, D::kDataTypeList), "ASCII - integer");
    EXPECT_EQ(GetControlText(dialog, D::kRateEdit), "48000");
    EXPECT_EQ(Items(dialog, D::kPrecisionList), (std::vector<std::string>{"8 bits", "16 bits", "24 bits", "32 bits"}));
    EXPECT_EQ(GetControlText(dialog, D::kPrecisionList), "16 bits");
    EXPECT_EQ(Items(dialog, D::kChannelsList), (std::vector<std::string>{"1 (Mono)", "2 (Stereo)"}));
    EXPECT_EQ(GetControlText(dialog, D::kChannelsList), "1 (Mono)");
    EXPECT_TRUE(IsControlChecked(dialog, D::kNoHeaderRadio));
    EXPECT_EQ(GetControlText(dialog, D::kHeaderSizeEdit), "1");
    EXPECT_EQ(GetControlText(dialog, D::kHeaderUnitText), "Lines (ASCII file)");
    EXPECT_TRUE(IsControlChecked(dialog, D::kRescaleRadio));
    EXPECT_EQ(GetControlText(dialog, D::kDataValueEdit), "1.0000");
    EXPECT_EQ(GetControlText(dialog, D::kEqualsEdit), "1.0000");
    EXPECT_EQ(
        Items(dialog, D::kUnitList),
        (std::vector<std::string>{"Volts", "Millivolts", "Pascals (in air)", "Pascals (in water)", "Acceleration (G)",
                                  "Acceleration (m/s^2)", "Force (Newtons)", "Force (lb ft)", "Custom"}));
    EXPECT_EQ(GetControlText(dialog, D::kUnitList), "Volts");
    EXPECT_EQ(GetControlText(dialog, D::kLinearLabelEdit), "Volts");
    EXPECT_EQ(GetControlText(dialog, D::kLogLabelEdit), "dBV");
    // These five controls belong to the defined scaling. They are checked under all three scaling
    // choices: off with rescale, on with defined values, and off again with truncate.
    const int values[] = {D::kDataValueEdit, D::kEqualsEdit, D::kUnitList, D::kLinearLabelEdit, D::kLogLabelEdit};
    for (int id : values) EXPECT_FALSE(Enabled(dialog, id)) << id;
    Click(dialog, D::kDefinedRadio);
    for (int id : values) EXPECT_TRUE(Enabled(dialog, id)) << id;
    Click(dialog, D::kTruncateRadio);
    for (int id : values) EXPECT_FALSE(Enabled(dialog, id)) << id;

    // The sample type constant is used directly as the list index. Choosing a binary type changes
    // the unit of the header size from lines to bytes.
    FindControl<QComboBox>(&dialog, D::kDataTypeList)->setCurrentIndex(kSampleBinary16);
    EXPECT_EQ(GetControlText(dialog, D::kHeaderUnitText), "Bytes (binary file)");
    // Typed key by key rather than set, because a header size entered by the user is expected to
    // switch the choice from no header to header.
    KeyIn(dialog, D::kHeaderSizeEdit, "44");
    EXPECT_TRUE(IsControlChecked(dialog, D::kHeaderRadio));
    EXPECT_FALSE(IsControlChecked(dialog, D::kNoHeaderRadio));
    Click(dialog, D::kHelpButton);
    EXPECT_EQ(help.topics, std::vector<int>{840});
}

TEST_F(FileProcessingDialogsTest, ImportUnitGivesItsLabels) {
    using D = CFileImportDlg;
    ImportSettings settings;
    // Opens the dialog with the defined scaling already chosen, the choice under which the unit
    // and label controls are enabled.
    settings.ScalingOption = kImportDefinedValues;
    D dialog(&settings, nullptr);
    dialog.OnInitDialog();
    struct Case {
        int item;
        const char* linear;
        const char* log;
    };
    // Volts comes last because it is the unit the dialog opens with; by then the custom entry has
    // emptied both labels, so they must really be filled again. Items 2 and 3 share the linear
    // label and differ only in the reference of the log label.
    const Case cases[] = {
        {1, "Millivolts", "dBmV"},
        {2, "Pascals", "SPL (dB re 20uPa)"},
        {3, "Pascals", "SPL (dB re 1uPa)"},
        {4, "Acceleration (G)", "Acceleration (dB re 1G)"},
        {5, "Acceleration (m/s^2)", "Acceleration (dB re 1um/s^2)"},
        {6, "Force (N)", "Force (dB 1uN)"},
        {7, "Force (lb-ft)", "Force (lb-ft dB)"},
        {8, "", ""},
        {0, "Volts", "dBV"},
    };
    auto* units = FindControl<QComboBox>(&dialog, D::kUnitList);
    for (const Case& c : cases) {
        units->setCurrentIndex(c.item);
        // Qt raises activated only when a user picks an entry, not for setCurrentIndex, so the
        // test raises it by hand to get the labels filled in.
        emit units->activated(c.item);
        EXPECT_EQ(GetControlText(dialog, D::kLinearLabelEdit), c.linear) << c.item;
        EXPECT_EQ(GetControlText(dialog, D::kLogLabelEdit), c.log) << c.item;
    }
}

TEST_F(FileProcessingDialogsTest, ImportOkChecksRateAndHeaderThenWritesTheRecord) {
    using D = CFileImportDlg;
    ImportSettings settings;
    D dialog(&settings, nullptr);
    dialog.OnInitDialog();
    // A text without a number is refused in the same way as zero and a negative rate.
    for (const char* rate : {"0", "-8000", "abc"}) {
        boxes.Clear();
        Type(dialog, D::kRateEdit, rate);
        Click(dialog, D::kOkButton);
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Sampling Rate must be greater than zero"}) << rate;
        EXPECT_EQ(dialog.result(), 0);
    }
    Type(dialog, D::kRateEdit, "96000");
    // Typing the size also selects the header choice, so the next OK checks it and refuses the
    // negative value.
    KeyIn(dialog, D::kHeaderSizeEdit, "-3");
    boxes.Clear();
    Click(dialog, D::kOkButton);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Header Size cannot be less than zero"});
    Click(dialog, D::kNoHeaderRadio);  // without a header the size is not checked
    FindControl<QComboBox>(&dialog, D::kDataTypeList)->setCurrentIndex(kSampleAsciiFloat);
    // The list position is not what gets stored: index 2 is "24 bits" and comes back as 3 bytes
    // per sample, and index 1 of the channel list comes back as 2 channels.
    FindControl<QComboBox>(&dialog, D::kPrecisionList)->setCurrentIndex(2);
    FindControl<QComboBox>(&dialog, D::kChannelsList)->setCurrentIndex(1);
    Click(dialog, D::kDefinedRadio);
    Type(dialog, D::kDataValueEdit, "0.5");
    Type(dialog, D::kEqualsEdit, "94");
    FindControl<QComboBox>(&dialog, D::kUnitList)->setCurrentIndex(2);
    // Needed for the labels, since setCurrentIndex alone does not raise activated; the two Pascals
    // labels checked at the end come from it.
    emit FindControl<QComboBox>(&dialog, D::kUnitList)->activated(2);
    // Drops the header refusal, so the empty list checked next speaks for the last OK alone.
    boxes.Clear();
    Click(dialog, D::kOkButton);
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(settings.DataType, kSampleAsciiFloat);
    EXPECT_EQ(settings.SamplingRate, 96000);
    EXPECT_EQ(settings.BytesPerSample, 3);
    EXPECT_EQ(settings.NumChannels, 2);
    EXPECT_EQ(settings.HeaderPresent, 0);
    // Without a header the size is not checked, yet it is still stored as typed. Code that reads
    // the record has to look at HeaderPresent before it uses HeaderSize.
    EXPECT_EQ(settings.HeaderSize, -3);
    EXPECT_EQ(settings.ScalingOption, kImportDefinedValues);
    EXPECT_EQ(settings.DataValue, 0.5f);
    EXPECT_EQ(settings.EqualsValue, 94.0f);
    // The unit code has a numbering of its own: the entry at list position 2, Pascals in air, is
    // stored as 8.
    EXPECT_EQ(settings.UnitCode, 8);
    EXPECT_STREQ(settings.LabelLinear, "Pascals");
    EXPECT_STREQ(settings.LabelLog, "SPL (dB re 20uPa)");
}

}  // namespace
