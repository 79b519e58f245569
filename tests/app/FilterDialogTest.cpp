// The "Digital Filtering (FIR)" dialog, offscreen, driven by its control ids: what it shows,
// which controls each type enables, Defaults, the checks of "Start..." in their order with
// their exact texts, the response file chosen and opened, and help.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "analysis/TSpectralData.h"
#include "app/WaveCommandFixture.h"
#include "platform/core/FixedText.h"
#include "platform/core/HelpService.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/ProgramLauncher.h"
#include "support/FrameRecordsAccess.h"
#include "support/StandInOpener.h"
#include "wavedata/CFilterDialog.h"

namespace fs = std::filesystem;

namespace {

using D = CFilterDialog;

// Indexed by the stored type number, so entry 2 is the band-pass radio. CheckedRadios and the
// tables of expected values rely on this order.
constexpr int kTypeIds[5] = {D::kLowPassId, D::kHighPassId, D::kBandPassId, D::kNotchId, D::kCustomId};

// Every byte counts, including those after the end of the file name. Expected records are
// therefore made by copying the base record and changing it with the same SetFixedText, not by
// filling a new one.
bool SameSettings(const FilterSettings& a, const FilterSettings& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Each dialog works on the one settings record of the fixture through a pointer: it fills its
// controls from the record on opening and writes back on Start. A test therefore changes settings
// before calling Open, and reads them again after a click to see what was stored.
class FilterDialogTest : public WaveCommandFixture {
protected:
    // The frequencies all differ, so a control tied to the wrong field shows up. The high-pass
    // cut-off of -5 is out of range on purpose: opening must show it as it stands, and Start must
    // ignore it while another type is checked.
    void SetUp() override {
        WaveCommandFixture::SetUp();
        settings.Type = kFilterBandPass;
        settings.NumTaps = 501;
        settings.LPCutoffHz = 3000;
        settings.HPCutoffHz = -5;
        settings.BPCenterHz = 1200;
        settings.BPWidthHz = 300;
        settings.NCenterHz = 50;
        settings.NWidthHz = 10;
        SetFixedText(settings.FilterFilename, "room.flt");
        settings.FilterGainDB = -3.5f;
        settings.DoLeft = 0;
        settings.DoRight = 1;
    }

    // A dialog on `settings` for a wave of `channels` at `rate`, initialised as DoModal does.
    std::unique_ptr<CFilterDialog> Open(unsigned channels = 2, uint32_t rate = 48000) {
        auto dialog = std::make_unique<CFilterDialog>(frame.get(), wavetest::Format(rate, channels, 2), &settings);
        // Called directly instead of running the dialog modally, so the test keeps control and can
        // click and read between steps.
        dialog->OnInitDialog();
        return dialog;
    }
    static QLineEdit* Edit(const QDialog& d, int id) { return platform::FindControl<QLineEdit>(&d, id); }
    static QAbstractButton* Button(const QDialog& d, int id) { return platform::FindControl<QAbstractButton>(&d, id); }
    static std::string Text(const QDialog& d, int id) { return Edit(d, id)->text().toStdString(); }
    static void SetText(QDialog& d, int id, const std::string& text) {
        Edit(d, id)->setText(QString::fromStdString(text));
    }
    // The ids among 2084 to 2092 that are enabled.
    static std::set<int> EnabledParameters(const QDialog& d) {
        std::set<int> enabled;
        // The loop relies on these nine ids being consecutive. The last two are buttons, hence the
        // untyped FindControl; taps, gain and channels lie outside the range because they do not
        // depend on the type.
        for (int id = D::kLowPassCutoffId; id <= D::kEditFileId; ++id)
            if (platform::FindControl(&d, id)->isEnabled()) enabled.insert(id);
        return enabled;
    }
    // Bit t stands for type t, so band pass alone gives 1 << 2 = 4. A mask also exposes two radios
    // checked at once, or none, which looking for the checked one would miss.
    static int CheckedRadios(const QDialog& d) {
        int mask = 0;
        for (int t = 0; t < 5; ++t)
            if (Button(d, kTypeIds[t])->isChecked()) mask |= 1 << t;
        return mask;
    }

    FilterSettings settings;
};

// ---------------------------------------------------------------- what it shows

TEST_F(FilterDialogTest, ShowsTheRecordInItsControls) {
    auto d = Open();
    EXPECT_EQ(d->windowTitle().toStdString(), "Digital Filtering (FIR)");
    EXPECT_EQ(CheckedRadios(*d), 1 << kFilterBandPass);
    const std::map<int, std::string> texts = {
        {D::kLowPassCutoffId, "3000"},    {D::kHighPassCutoffId, "-5"}, {D::kBandPassCenterId, "1200"},
        {D::kBandPassWidthId, "300"},     {D::kNotchCenterId, "50"},    {D::kNotchWidthId, "10"},
        {D::kResponseFileId, "room.flt"}, {D::kTapsId, "501"},          {D::kGainId, "-3.500"},
    };
    for (const auto& [id, text] : texts) EXPECT_EQ(Text(*d, id), text) << id;
    EXPECT_FALSE(Button(*d, D::kLeftChannelId)->isChecked());
    EXPECT_TRUE(Button(*d, D::kRightChannelId)->isChecked());
    EXPECT_TRUE(Button(*d, D::kLeftChannelId)->isEnabled());
    EXPECT_TRUE(Button(*d, D::kRightChannelId)->isEnabled());

    // The gain is "%6.3f": padded to six characters.
    for (const auto& [gain, text] :
         std::map<float, std::string>{{0.0f, " 0.000"}, {12.25f, "12.250"}, {-90.0f, "-90.000"}}) {
        // Six is a minimum width: 0 becomes " 0.000" with one leading blank, 12.25 fills it
        // exactly as "12.250", and -90 runs to seven characters as "-90.000".
        settings.FilterGainDB = gain;
        EXPECT_EQ(Text(*Open(), D::kGainId), text);
    }
}

TEST_F(FilterDialogTest, AMonoWaveForcesTheLeftChannelAndGreysBothBoxes) {
    // The record asks for the right channel only, the opposite of what a mono wave allows, so the
    // dialog has to override both values.
    settings.DoLeft = 0;
    settings.DoRight = 1;
    auto d = Open(1);
    EXPECT_TRUE(Button(*d, D::kLeftChannelId)->isChecked());
    EXPECT_FALSE(Button(*d, D::kRightChannelId)->isChecked());
    EXPECT_FALSE(Button(*d, D::kLeftChannelId)->isEnabled());
    EXPECT_FALSE(Button(*d, D::kRightChannelId)->isEnabled());
    // Start stores the forced channels although their boxes are greyed. It is accepted because 501
    // taps, a gain of -3.5 and band pass 1200/300 are all in range.
    Button(*d, D::kStartId)->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(settings.DoLeft, 1);
    EXPECT_EQ(settings.DoRight, 0);
}

TEST_F(FilterDialogTest, EachTypeEnablesOnlyItsOwnParameters) {
    const std::set<int> expected[5] = {
        {D::kLowPassCutoffId},
        {D::kHighPassCutoffId},
        {D::kBandPassCenterId, D::kBandPassWidthId},
        {D::kNotchCenterId, D::kNotchWidthId},
        {D::kResponseFileId, D::kSelectFileId, D::kEditFileId},
    };
    // Types are first taken from the record, with a new dialog for each, and then clicked within a
    // single dialog; both ways must enable the same controls.
    for (int type = 0; type < 5; ++type) {
        settings.Type = type;
        auto d = Open();
        EXPECT_EQ(CheckedRadios(*d), 1 << type) << type;
        EXPECT_EQ(EnabledParameters(*d), expected[type]) << "stored type " << type;
    }
    // Clicking a radio follows it at once.
    settings.Type = kFilterLowPass;
    auto d = Open();
    // The dialog opens on type 0, and no two neighbours in this order are equal, so each click
    // really changes the type. Type 0 comes last, to show that it can be returned to.
    for (int type : {4, 2, 3, 1, 0}) {
        Button(*d, kTypeIds[type])->click();
        EXPECT_EQ(CheckedRadios(*d), 1 << type);
        EXPECT_EQ(EnabledParameters(*d), expected[type]) << "clicked type " << type;
    }
    // A type no radio stands for (a hand-edited configuration) checks none and enables none.
    settings.Type = 7;
    auto unknown = Open();
    EXPECT_EQ(CheckedRadios(*unknown), 0);
    EXPECT_TRUE(EnabledParameters(*unknown).empty());
}

TEST_F(FilterDialogTest, DefaultsFillTheControlsAndLeaveTheRecordAlone) {
    // A copy taken before the click; Defaults may change only the controls, and the record waits
    // for Start.
    const FilterSettings before = settings;
    auto d = Open();
    Button(*d, D::kDefaultsId)->click();
    EXPECT_EQ(CheckedRadios(*d), 1 << kFilterLowPass);
    EXPECT_EQ(EnabledParameters(*d), std::set<int>{D::kLowPassCutoffId});
    // The gain reads "0.0" here, not the padded " 0.000" that a dialog opened on a gain of 0
    // shows.
    const std::map<int, std::string> texts = {
        {D::kLowPassCutoffId, "1000"},
        {D::kHighPassCutoffId, "1000"},
        {D::kBandPassCenterId, "1000"},
        {D::kBandPassWidthId, "500"},
        {D::kNotchCenterId, "1000"},
        {D::kNotchWidthId, "500"},
        {D::kResponseFileId, ""},
        {D::kTapsId, "499"},
        {D::kGainId, "0.0"},
    };
    for (const auto& [id, text] : texts) EXPECT_EQ(Text(*d, id), text) << id;
    EXPECT_TRUE(Button(*d, D::kLeftChannelId)->isChecked());
    EXPECT_TRUE(Button(*d, D::kRightChannelId)->isChecked());
    EXPECT_TRUE(SameSettings(settings, before));

    // Start stores taps, gain, channels and type, but of the parameters only the low-pass cut-off.
    // The band width control shows 500 and the record keeps 300; the file name control is empty
    // and the record keeps room.flt.
    Button(*d, D::kStartId)->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(settings.Type, kFilterLowPass);
    EXPECT_EQ(settings.NumTaps, 499);
    EXPECT_EQ(settings.LPCutoffHz, 1000);
    EXPECT_EQ(settings.FilterGainDB, 0.0f);
    EXPECT_EQ(settings.DoLeft, 1);
    EXPECT_EQ(settings.DoRight, 1);
    EXPECT_EQ(settings.BPWidthHz, 300) << "only the checked type's fields are stored";
    EXPECT_STREQ(settings.FilterFilename, "room.flt");
}

// ---------------------------------------------------------------- Start...

TEST_F(FilterDialogTest, StartChecksTheFieldsInOrderAndKeepsWhatItStoredBeforeARefusal) {
    // Both limits are allowed: 39 and 9999 pass and go on to the gain check, 38 and 10000 do not.
    // The entry 4294967335 is 2^32 + 39, which would turn into a valid 39 if it were cut to 32
    // bits.
    const std::string taps = "The number of filter taps must be between 39 and 9999";
    // A gain of nan needs its own row: it is neither below -90 nor above 90, so a check that only
    // looked for values outside the range would let it through.
    const std::string gain = "The filter gain must be between -90 and + 90 dB";
    // The upper limit is half the sample rate and is itself allowed: 24000 passes at 48 kHz, and
    // at 44.1 kHz the limit in the text becomes 22050. An entry too long for an int is held at
    // INT_MAX and refused like other high values.
    const std::string cutoff48 = "Cutoff Frequency must be between 0 and 24000 Hz";
    const std::string center48 = "Center Frequency must be between 0 and 24000 Hz";
    const std::string width48 = "Frequency Width must be between 0 and 24000 Hz";
    struct Case {
        const char* name;
        int type;  // the radio clicked
        // Typed over the values the loop enters for each case, so a row lists only what makes it
        // special.
        std::map<int, std::string> texts;
        std::string message;  // "" when accepted
        uint32_t rate;
        // What the record holds afterwards, beside the base record.
        std::function<void(FilterSettings&)> stored;
    };
    // Taps, gain and channels stored (as the loop sets them), then the type and its fields.
    using Fields = std::vector<std::pair<int FilterSettings::*, int>>;
    auto allStored = [](int type, Fields fields, const char* file = nullptr) {
        // Captures by copy, because the function is called long after allStored has returned and
        // its parameters are gone. Only the pointer to the file name is copied, which is enough
        // for a string literal.
        return [=](FilterSettings& s) {
            s.NumTaps = 499;
            s.FilterGainDB = 6.0f;
            s.DoLeft = 1;
            s.DoRight = 1;
            s.Type = type;
            for (const auto& [field, value] : fields) s.*field = value;
            if (file) SetFixedText(s.FilterFilename, file);
        };
    };
    using S = FilterSettings;
    // In the row "centre before width" both band-pass values are out of range: both are stored,
    // but only the centre is reported. The custom row leaves 30000 in the low-pass edit and is
    // still accepted, since a custom filter checks no frequency.
    const Case cases[] = {
        {"38 taps", 0, {{D::kTapsId, "38"}}, taps, 48000, {}},
        {"10000 taps", 0, {{D::kTapsId, "10000"}}, taps, 48000, {}},
        {"no digits", 0, {{D::kTapsId, "many"}}, taps, 48000, {}},
        {"taps that would wrap to 39", 0, {{D::kTapsId, "4294967335"}}, taps, 48000, {}},
        {"gain 90.5", 0, {{D::kTapsId, "39"}, {D::kGainId, "90.5"}}, gain, 48000, [](S& s) { s.NumTaps = 39; }},
        {"gain -90.5", 0, {{D::kTapsId, "9999"}, {D::kGainId, "-90.5"}}, gain, 48000, [](S& s) { s.NumTaps = 9999; }},
        {"gain nan", 0, {{D::kGainId, "nan"}}, gain, 48000, [](S& s) { s.NumTaps = 499; }},
        {"cut-off 30000 at 48 kHz, stored before it is checked",
         0,
         {{D::kLowPassCutoffId, "30000"}},
         cutoff48,
         48000,
         allStored(kFilterLowPass, {{&S::LPCutoffHz, 30000}})},
        {"cut-off 24000 at 48 kHz",
         0,
         {{D::kLowPassCutoffId, "24000"}},
         "",
         48000,
         allStored(kFilterLowPass, {{&S::LPCutoffHz, 24000}})},
        {"cut-off 22051 at 44.1 kHz",
         1,
         {{D::kHighPassCutoffId, "22051"}},
         "Cutoff Frequency must be between 0 and 22050 Hz",
         44100,
         allStored(kFilterHighPass, {{&S::HPCutoffHz, 22051}})},
        {"a negative cut-off",
         1,
         {{D::kHighPassCutoffId, "-1"}},
         cutoff48,
         48000,
         allStored(kFilterHighPass, {{&S::HPCutoffHz, -1}})},
        {"an overlong cut-off",
         0,
         {{D::kLowPassCutoffId, "99999999999"}},
         cutoff48,
         48000,
         allStored(kFilterLowPass, {{&S::LPCutoffHz, INT_MAX}})},
        {"centre before width",
         2,
         {{D::kBandPassCenterId, "25000"}, {D::kBandPassWidthId, "30000"}},
         center48,
         48000,
         allStored(kFilterBandPass, {{&S::BPCenterHz, 25000}, {&S::BPWidthHz, 30000}})},
        {"band width",
         2,
         {{D::kBandPassCenterId, "1000"}, {D::kBandPassWidthId, "30000"}},
         width48,
         48000,
         allStored(kFilterBandPass, {{&S::BPCenterHz, 1000}, {&S::BPWidthHz, 30000}})},
        {"notch width",
         3,
         {{D::kNotchCenterId, "1000"}, {D::kNotchWidthId, "-5"}},
         width48,
         48000,
         allStored(kFilterNotch, {{&S::NCenterHz, 1000}, {&S::NWidthHz, -5}})},
        {"custom: the name, no frequency",
         4,
         {{D::kResponseFileId, "/data/a b.flt"}, {D::kLowPassCutoffId, "30000"}},
         "",
         48000,
         allStored(kFilterCustom, {}, "/data/a b.flt")},
    };
    const FilterSettings base = settings;
    for (const Case& c : cases) {
        // Refused cases leave values behind in the record, so each one starts again from the base.
        settings = base;
        FilterSettings expected = base;
        auto d = Open(2, c.rate);
        // Valid entries for every case. Only the left box needs checking, as the base record
        // already has the right channel on.
        SetText(*d, D::kTapsId, "499");
        SetText(*d, D::kGainId, "6.0");
        Button(*d, D::kLeftChannelId)->setChecked(true);
        Button(*d, kTypeIds[c.type])->click();
        // Entered last, so that a case can replace the 499 taps or the gain of 6.0 set above.
        for (const auto& [id, text] : c.texts) SetText(*d, id, text);
        boxes.Clear();
        Button(*d, D::kStartId)->click();
        if (c.message.empty()) {
            EXPECT_EQ(boxes.Count(), 0u) << c.name;
            EXPECT_EQ(d->result(), QDialog::Accepted) << c.name;
        } else {
            ASSERT_EQ(boxes.Count(), 1u) << c.name;
            const platform::MessageBoxRequest box = boxes.Boxes()[0];
            EXPECT_EQ(box.text, c.message) << c.name;
            EXPECT_EQ(box.caption, platform::kProductTitle);
            EXPECT_EQ(box.icon, platform::MessageBoxIcon::Error);
            EXPECT_NE(d->result(), QDialog::Accepted) << c.name << ": the dialog stays open";
        }
        // An empty function must not be called, hence the test.
        if (c.stored) c.stored(expected);
        EXPECT_TRUE(SameSettings(settings, expected)) << c.name;
    }
}

// ---------------------------------------------------------------- the response file

TEST_F(FilterDialogTest, SelectFileStartsInTheLastFilterFolderAndRemembersTheChosenOne) {
    SetFixedText(RecordsOf(*frame).m_WorkingDataPaths.Folders[kFilterFolder], "/data/Filter");
    // Custom is the type that enables the Select File button, and a click on a disabled button
    // does nothing.
    settings.Type = kFilterCustom;
    auto d = Open();
    // An empty answer stands for a file dialog that was cancelled.
    files.QueueAnswer("");
    Button(*d, D::kSelectFileId)->click();
    EXPECT_EQ(Text(*d, D::kResponseFileId), "room.flt") << "a cancelled dialog changes nothing";

    files.QueueAnswer("/home/me/curves/speaker eq.ovl");
    Button(*d, D::kSelectFileId)->click();
    ASSERT_EQ(files.asked.size(), 2u);
    // The second request; the first belongs to the cancelled dialog. Its initial folder is still
    // /data/Filter, so the cancel did not disturb the remembered folder either.
    const platform::FileDialogRequest& r = files.asked[1].request;
    EXPECT_FALSE(files.asked[1].save);
    EXPECT_EQ(r.title, "Select Filter Response File");
    EXPECT_EQ(r.filter, "Filter Response Files (*.flt);;Overlay Files (*.ovl);;Mic Comp (*.mic)");
    EXPECT_EQ(r.initialName, "*.flt; *.ovl; *.mic");
    EXPECT_EQ(r.defaultExtension, "flt");
    EXPECT_EQ(r.initialFolder, "/data/Filter");
    EXPECT_EQ(Text(*d, D::kResponseFileId), "/home/me/curves/speaker eq.ovl");
    // The folder, without the file name, is remembered as soon as a file is chosen, while the name
    // itself reaches the record only through Start.
    EXPECT_EQ(GetFolder(RecordsOf(*frame).m_WorkingDataPaths, kFilterFolder), "/home/me/curves");
    EXPECT_STREQ(settings.FilterFilename, "room.flt") << "stored only by Start...";
}

// The name Edit File passes is the file the filter reads, as one argument that never reads as
// an option, whatever the edit holds.
TEST_F(FilterDialogTest, EditFileOpensTheResolvedResponseFileAsOneArgument) {
    // The folder is static state of TSpectralData shared by the whole test program, so it is saved
    // here and put back at the end.
    const std::string previousFolder = TSpectralData::GetMicCompensationFolder();
    const std::string mic = dir.File("Mic Comp");
    TSpectralData::SetMicCompensationFolder(mic);
    const std::string cwd = fs::current_path().string();
    testing_support::StandInOpener opener;
    settings.Type = kFilterCustom;
    auto d = Open();
    // The names hold blanks, shell characters and leading dashes. Each must reach the opener
    // unsplit and unexpanded, and since the resolved path begins with the folder, "--help" no
    // longer starts with a dash.
    const std::vector<std::pair<std::string, std::string>> names = {
        {"room eq.flt", mic + "/room eq.flt"},
        {"a.flt; rm -rf ~", mic + "/a.flt; rm -rf ~"},
        {"$(touch x).mic", mic + "/$(touch x).mic"},
        {"-n.ovl", mic + "/-n.ovl"},
        {"--help", mic + "/--help"},
        {"/abs/path with blank.flt", "/abs/path with blank.flt"},
        {"-a", cwd + "/-a"},  // too short to lie in the folder: beside the working folder, as it is read
    };
    std::vector<std::vector<std::string>> expected;
    for (const auto& [text, path] : names) {
        SetText(*d, D::kResponseFileId, text);
        Button(*d, D::kEditFileId)->click();
        // A list of exactly one argument, so a name split at its blanks would not match.
        expected.push_back({path});
    }
    SetText(*d, D::kResponseFileId, "");
    Button(*d, D::kEditFileId)->click();  // opens nothing
    // One call is expected per name; the empty name adds none to the list.
    auto calls = opener.Calls(expected.size());
    // Each click starts its own process, and these may report in any order, so both lists are
    // sorted before they are compared.
    std::sort(calls.begin(), calls.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(boxes.Count(), 0u);

    // Without xdg-open the user is told, not left wondering.
    const char* path = std::getenv("PATH");
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::string savedPath = path ? path : "";
    ::setenv("PATH", dir.File("no-programs").c_str(), 1);
    SetText(*d, D::kResponseFileId, "/abs/eq.flt");
    Button(*d, D::kEditFileId)->click();
    ::setenv("PATH", savedPath.c_str(), 1);
    // Comparing the whole list also shows that the click adds just one box, as none had been shown
    // up to here.
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{
                                 "The response file /abs/eq.flt could not be opened: xdg-open could not be started."});
    TSpectralData::SetMicCompensationFolder(previousFolder);
}

TEST_F(FilterDialogTest, HelpOpensTopic780InTheProgramsHelp) {
    testing_support::StandInOpener opener;
    platform::DesktopHelpPresenter help;
    // The presenter is a local object registered by address, so the previous one has to be put
    // back before the test ends.
    platform::HelpPresenter* previous = platform::SetHelpPresenter(&help);
    const std::string file = platform::HelpFilePath();
    // The help file is created first, so that the dialog's Help button has something to open.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    WriteAll(file, "<html></html>");
    auto d = Open();
    Button(*d, D::kHelpId)->click();
    EXPECT_EQ(opener.Calls(1), (std::vector<std::vector<std::string>>{{platform::HelpTopicUrl(780)}}));
    // Only part of the address is compared, because what comes before it depends on where the
    // program is installed.
    EXPECT_NE(platform::HelpTopicUrl(780).find("/share/doc/quorvex/quorvex.html#780"), std::string::npos);
    platform::SetHelpPresenter(previous);
}

}  // namespace
