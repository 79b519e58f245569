// Export Peak Values on a mono wave of impulses: the threshold dialog's linked edits and its
// refusals, the file's header and one line a peak with the rms and exposure of the samples
// around it (checked against a double-precision sum), no file for no peaks or a cancel, and a
// write that fails on a full disk (a file-size limit) reported, with no file left.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <QLabel>
#include <QLineEdit>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "analysis/CExportPeakLevelsDlg.h"
#include "analysis/CExportPeakResultsDlg.h"
#include "analysis/LevelConversions.h"
#include "app/CancelPollScript.h"
#include "app/WaveCommandFixture.h"
#include "support/FrameRecordsAccess.h"
#include "wavedata/SharedUtilities.h"

namespace {

constexpr uint32_t kRate = 48000;

class PeakExportTest : public WaveCommandFixture {
protected:
    // A mono 16-bit wave of `frames` frames with an impulse of each amplitude (fraction of full
    // scale) every `spacing` frames from frame `spacing`, a short decaying ring after each.
    void OpenImpulses(uint32_t frames, uint32_t spacing, const std::vector<double>& amplitudes) {
        samples.assign(frames, 0);
        for (size_t k = 0; k < amplitudes.size(); ++k) {
            const uint32_t at = uint32_t((k + 1) * spacing);
            for (uint32_t i = 0; i < 40 && at + i < frames; ++i)
                samples[at + i] = int16_t(std::lround(amplitudes[k] * 32767.0 * std::exp(-0.1 * i) * (i % 2 ? -1 : 1)));
        }
        std::vector<uint8_t> bytes(samples.size() * 2);
        std::memcpy(bytes.data(), samples.data(), bytes.size());
        const std::string path = dir.File("impulses.wav");
        ASSERT_TRUE(wavetest::MemoryWave(wavetest::Format(kRate, 1, 2), bytes, temp, path)->Save());
        // A second wave in one test takes the place of the first, which is closed, not dropped.
        if (RecordsOf(*frame).m_pWaveFile) frame->CloseWaveFile(true);
        OpenChanged(path)->m_bModified = 0;
        RecordsOf(*frame).m_Calibration[0].IsEnabled = 0;
    }
    // The threshold dialog answered with these texts and Start.
    void AnswerLevels(const char* threshold, const char* holdOff) {
        dialogs.Queue([=](QDialog& dialog) {
            platform::FindControl<QLineEdit>(&dialog, CExportPeakLevelsDlg::kLinearId)->setText(threshold);
            platform::FindControl<QLineEdit>(&dialog, CExportPeakLevelsDlg::kHoldOffId)->setText(holdOff);
            return testing_support::ScriptedDialogs::Press(CExportPeakLevelsDlg::kStartId)(dialog);
        });
    }
    std::vector<std::string> Lines(const std::string& path) {
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::vector<int16_t> samples;
    std::string out = dir.File("peaks.txt");
};

TEST_F(PeakExportTest, ThresholdEditsFollowEachOtherAndRefuseZero) {
    CalibrationSettings cal = CalibrationSettings::Defaults(0);
    cal.IsEnabled = 0;
    float threshold = 0.5f, holdOff = 250.0f;
    CExportPeakLevelsDlg dialog(nullptr, &threshold, &holdOff, cal);
    dialog.OnInitDialog();
    auto* linear = platform::FindControl<QLineEdit>(&dialog, CExportPeakLevelsDlg::kLinearId);
    auto* db = platform::FindControl<QLineEdit>(&dialog, CExportPeakLevelsDlg::kDbId);
    EXPECT_EQ(linear->text().toStdString(), "0.500000");
    EXPECT_EQ(db->text().toStdString(), QString::asprintf("%6.3f", LevelToDb(cal, 0.5f)).toStdString());
    db->setText("-20");
    EXPECT_NEAR(linear->text().toDouble(), DbToLevel(cal, -20.0f), 1e-6);
    const QString before = db->text();
    linear->setText("abc");  // no number: the dB edit stays
    EXPECT_EQ(db->text(), before);
    testing_support::ScriptedMessageBoxPresenter boxes;
    linear->setText("0");
    dialog.OnOK();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "The Threshold must be greater than zero");
    EXPECT_FLOAT_EQ(threshold, 0.5f);
}

TEST_F(PeakExportTest, OneLinePerPeakWithItsRmsAndExposure) {
    OpenImpulses(48000, 9600, {0.9, 0.3, 0.6, 0.05});  // 0.05 stays below the threshold
    AnswerLevels("0.2", "100");
    files.QueueAnswer(out);
    frame->ExportPeakValues(0, 0.0f, 1.0f);
    const std::vector<std::string> lines = Lines(out);
    ASSERT_EQ(lines.size(), 6u + 3u);
    EXPECT_EQ(lines[1], "Channel: " + std::string(RecordsOf(*frame).m_Calibration[0].ChannelName));
    EXPECT_EQ(lines[2], "Peak Threshold (%Full Scale): 0.200000");
    EXPECT_EQ(lines[4], "Hold Off Time (msec): 100.00");
    EXPECT_EQ(lines[5], "Time\tPeak (%Full Scale)\tPeak (dBFS)\tRMS (%Full Scale)\tRMS (dBFS)\tSEL (dB re 1uPa^2.s)");
    ASSERT_EQ(dialogs.titles, (std::vector<std::string>{"Export Peak Values", "Export Peaks - Results"}));
    const double amplitudes[3] = {0.9, 0.3, 0.6};
    for (int k = 0; k < 3; ++k) {
        const uint32_t at = uint32_t((k + 1) * 9600);
        char time[32] = {};
        float peak, peakDb, rms, rmsDb, sel;
        ASSERT_EQ(
            std::sscanf(lines[6 + k].c_str(), "%31s\t%f\t%f\t%f\t%f\t%f", time, &peak, &peakDb, &rms, &rmsDb, &sel), 6);
        EXPECT_EQ(std::string(time), std::string(FormatSeconds(true, true, double(at) / kRate, 0))) << k;
        EXPECT_NEAR(peak, samples[at] / 32767.5, 5e-5) << k;
        // The rms over the samples above a tenth of the peak, from the first to the last.
        const double floor = 0.1 * std::abs(samples[at]) / 32767.5;
        uint32_t first = 0, last = 0;
        for (uint32_t i = at - 2400; i < at + 4800; ++i)
            if (std::abs(samples[i]) / 32767.5 > floor) {
                if (!first) first = i;
                last = i;
            }
        double sum = 0.0;
        for (uint32_t i = first; i <= last; ++i) sum += (samples[i] / 32767.5) * (samples[i] / 32767.5);
        const double expectedRms = std::sqrt(sum / (last - first + 1));
        EXPECT_NEAR(rms, expectedRms, 5e-5) << k;
        const double exposure = std::sqrt(double(last - first + 1) / kRate * expectedRms * expectedRms);
        EXPECT_NEAR(sel, LevelToDb(RecordsOf(*frame).m_Calibration[0], float(exposure)), 1e-3) << k;
        EXPECT_NEAR(peak, amplitudes[k], 0.001) << k;
    }
}

TEST_F(PeakExportTest, NoPeaksOrACancelLeaveNoResult) {
    OpenImpulses(48000, 9600, {0.1});
    AnswerLevels("0.5", "100");
    files.QueueAnswer(out);
    frame->ExportPeakValues(0, 0.0f, 1.0f);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "No Peaks exceeding the threshold were found.");

    boxes.Clear();
    dialogs.titles.clear();
    OpenImpulses(96000, 9600, {0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.9});
    CancelPollScript cancel([](int) { return true; });  // Esc after the first second
    AnswerLevels("0.5", "100");
    files.QueueAnswer(out);
    frame->ExportPeakValues(0, 0.0f, 2.0f);
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(dialogs.titles, std::vector<std::string>{"Export Peak Values"});
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(PeakExportTest, AFullDiskIsReportedAndLeavesNoFile) {
    std::vector<double> many(180, 0.9);
    OpenImpulses(48000, 250, many);
    AnswerLevels("0.5", "1");
    files.QueueAnswer(out);
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    frame->ExportPeakValues(0, 0.0f, 1.0f);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "Failure writing text file for export: " + out);
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(dialogs.titles, std::vector<std::string>{"Export Peak Values"});
}

}  // namespace
