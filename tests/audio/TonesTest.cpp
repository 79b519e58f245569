// Multitone files and the multiple-tones dialog's validation: files written here read back
// whole and read by Python's configparser, files written by hand read with their defaults, and
// the validation's ranges and messages.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio/MultitoneKeys.h"
#include "audio/TonesDialogForm.h"
#include "audio/TonesFile.h"
#include "support/RunProgram.h"
#include "support/TestTempDir.h"

namespace {

// Binary mode keeps CR LF pairs as they are on disk, so the line-end checks see the real bytes. A
// file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the whole file. Binary mode writes "\n" and "\r\n" just as the test spells them, and
// the stream closes on return, so a load that follows sees the full text.
void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A set in which every value differs from its default.
MultitoneSettings DistinctTones() {
    MultitoneSettings tones = DefaultMultitoneSettings();
    for (int k = 0; k < kMultitoneCount; ++k) {
        MultitoneEntry& tone = tones.Tones[k];
        // Enables rows 1, 4 and 7. Row 0, the one enabled by default, comes out disabled.
        tone.Enabled = k % 3 == 1 ? 1 : 0;
        tone.FreqHz = 123.456789f * (k + 1) + 0.1f;
        // Multiples of 0.25 are exact in a float, so the text of these levels can be predicted:
        // row 9 gives -1.5 * 9 - 0.25 = -13.75.
        tone.PwrDB = -1.5f * k - 0.25f;
        tone.PhaseDeg = 17.3f * k - 90.0f;
        // The amplitude has no key in the file; loading derives it from the level. It must agree
        // with PwrDB here, or a saved and reloaded set would not compare equal.
        tone.LinearLevel = MultitoneAmplitude(tone.PwrDB);
    }
    tones.ApplyDithering = 0;
    return tones;
}

TEST(TonesFileTest, SavedSetLoadsBackWithEveryValue) {
    testing_support::TestTempDir dir;
    const std::string path = dir.File("set.tones");
    const MultitoneSettings saved = DistinctTones();
    ASSERT_TRUE(SaveTonesFile(path, saved));

    // Starts from the defaults, which differ from the saved set, so equality can only come from
    // what the load read.
    MultitoneSettings loaded = DefaultMultitoneSettings();
    ASSERT_TRUE(LoadTonesFile(path, &loaded));
    EXPECT_TRUE(loaded == saved);
    // Six decimals, a decimal point and CR LF line ends.
    const std::string text = ReadAll(path);
    // Pins the section name, the key order and the CR LF ends in one search. The enables 0 and 1
    // follow from the k % 3 rule in DistinctTones.
    EXPECT_NE(text.find("[Tones]\r\nApplyDithering=0\r\nToneEnable0=0\r\nToneEnable1=1\r\n"), std::string::npos)
        << text;
    // The C library's "%f" (this program runs in the C locale) as the reference of the number text.
    char frequency[64];
    // Row 7 holds about 123.456789 * 8 + 0.1 = 987.75, a value with no short decimal form, so the
    // expected text is formatted from the float itself.
    std::snprintf(frequency, sizeof frequency, "FreqHz7=%f\r\n", double(saved.Tones[7].FreqHz));
    EXPECT_NE(text.find(frequency), std::string::npos) << text;
    EXPECT_NE(text.find("PwrDB9=-13.750000\r\n"), std::string::npos) << text;
}

// A second reader guards against a save and a load that share the same mistake. The count is one
// dithering key plus four keys for each of ten tones.
TEST(TonesFileTest, PythonConfigParserFindsTheFortyOneKeysInOrder) {
    testing_support::TestTempDir dir;
    const std::string path = dir.File("set.tones");
    ASSERT_TRUE(SaveTonesFile(path, DistinctTones()));
    const std::string out = dir.File("keys.txt");
    // configparser lowercases key names unless optionxform is replaced, which would hide the case
    // that the file really uses. Section names are printed first, on one line, then each key with
    // its value.
    const std::string script =
        "import configparser, sys\n"
        "p = configparser.ConfigParser()\n"
        "p.optionxform = str\n"
        "p.read(sys.argv[1])\n"
        "print(' '.join(p.sections()))\n"
        "for k, v in p['Tones'].items(): print(k, v)\n";
    ASSERT_EQ(testing_support::RunProgram({QUORVEX_PYTHON3, "-c", script, path}, out), 0);

    std::vector<std::string> expected = {"Tones", "ApplyDithering 0"};
    const MultitoneSettings tones = DistinctTones();
    for (int k = 0; k < kMultitoneCount; ++k)
        expected.push_back("ToneEnable" + std::to_string(k) + " " + std::to_string(tones.Tones[k].Enabled));
    // Keys are grouped by kind, not by tone: all ten frequencies come first, then the levels, then
    // the phases.
    for (const char* key : {"FreqHz", "PwrDB", "PhaseDeg"})
        for (int k = 0; k < kMultitoneCount; ++k) expected.push_back(std::string(key) + std::to_string(k));
    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // One section line and 41 keys. It must be an ASSERT, since the loop below indexes expected by
    // the number of lines read.
    ASSERT_EQ(lines.size(), 42u);
    // Indices 0 to 11 are the section, the dithering key and the ten enables, compared with their
    // values. From 12 on, the line is cut at its first space.
    for (size_t i = 0; i < lines.size(); ++i) {
        // The real values are compared by key only; their text is checked above.
        if (i >= 12) lines[i] = lines[i].substr(0, lines[i].find(' '));
        EXPECT_EQ(lines[i], expected[i]) << i;
    }
}

TEST(TonesFileTest, MissingKeysTakeTheirDefaults) {
    testing_support::TestTempDir dir;
    const std::string path = dir.File("hand.tones");
    // Section and key are in another case than the one saved, and the lines end in a bare LF; both
    // must still be understood.
    WriteAll(path, "[tones]\nTONEENABLE3=1\n");
    // Filled with values that are not defaults, so that a key the load skipped instead of
    // resetting would be noticed.
    MultitoneSettings tones = DistinctTones();
    ASSERT_TRUE(LoadTonesFile(path, &tones));
    MultitoneSettings expected = DefaultMultitoneSettings();
    expected.Tones[3].Enabled = 1;
    EXPECT_TRUE(tones == expected);

    // A file that is not there gives every default; a value that is no integer enables nothing.
    tones = DistinctTones();
    // A missing file counts as success, so the return value does not tell the caller whether the
    // file exists.
    ASSERT_TRUE(LoadTonesFile(dir.File("none.tones"), &tones));
    EXPECT_TRUE(tones == DefaultMultitoneSettings());
    // Covers three readings: "yes" becomes 0, the nonzero integer -2 is stored as 1, and a level
    // yields its amplitude.
    WriteAll(path, "[Tones]\r\nToneEnable0=yes\r\nToneEnable1=-2\r\nPwrDB1=-6.0\r\n");
    ASSERT_TRUE(LoadTonesFile(path, &tones));
    EXPECT_EQ(tones.Tones[0].Enabled, 0);
    EXPECT_EQ(tones.Tones[1].Enabled, 1);
    // 10^(-6 / 20) = 0.501187, computed by the load from PwrDB1.
    EXPECT_FLOAT_EQ(tones.Tones[1].LinearLevel, 0.501187f);

    // No path or no record: false, nothing read.
    EXPECT_FALSE(LoadTonesFile("", &tones));
    // The path names an existing file here, so the null record alone causes the failure.
    EXPECT_FALSE(LoadTonesFile(path, nullptr));
}

TEST(TonesFileTest, FileThatCannotBeWrittenIsReportedAndLeftAsItWas) {
    testing_support::TestTempDir dir;
    // A folder that is a regular file.
    WriteAll(dir.File("plain"), "x");
    // "plain" is a file, so nothing can be created beneath it and the save has to return false.
    EXPECT_FALSE(SaveTonesFile(dir.File("plain/set.tones"), DistinctTones()));
    EXPECT_EQ(ReadAll(dir.File("plain")), "x");

    // Other keys and lines of an existing file stay; the tones keys are replaced.
    const std::string path = dir.File("shared.tones");
    // FreqHz0 is already present with another value, which shows whether a key is replaced in
    // place or added a second time.
    WriteAll(path, "; my notes\r\n[Other]\r\nKey=1\r\n[Tones]\r\nFreqHz0=5.0\r\n");
    ASSERT_TRUE(SaveTonesFile(path, DefaultMultitoneSettings()));
    const std::string text = ReadAll(path);
    // rfind with position 0 tests for a prefix. FreqHz0 keeps its place right after the section
    // line and gets the default 1000; what follows it is not checked.
    EXPECT_EQ(text.rfind("; my notes\r\n[Other]\r\nKey=1\r\n[Tones]\r\nFreqHz0=1000.000000\r\n", 0), 0u) << text;
}

// ---- the dialog's validation

constexpr int kNyquist = 24000;

DialogForm FormWith(const std::vector<std::pair<int, std::string>>& texts,
                    const std::vector<std::pair<int, bool>>& checks) {
    // Begins with a valid form in which only row 0 is enabled, then overrides single controls by
    // id. A test row therefore lists just what it changes.
    DialogForm form = TonesDialogForm::Fill(DefaultMultitoneSettings());
    for (const auto& [id, text] : texts) form.texts[id] = text;
    for (const auto& [id, checked] : checks) form.checks[id] = checked;
    return form;
}

TEST(TonesDialogFormTest, EnabledRowsAreCheckedAndDisabledRowsPassWhateverTheyHold) {
    using I = TonesIds;
    // The upper limit in this text comes from the Nyquist frequency passed to Validate, here
    // kNyquist.
    const std::string frequency = "Frequency must be between 0 and 24000 Hz.";
    const std::string level = "Relative Level must be between -144 and 0 dB.";
    const std::string phase = "Phase must be between -180 and 180.";
    // One table entry: the controls to override and the expected outcome. An empty message means
    // that the form is valid.
    struct Row {
        std::vector<std::pair<int, std::string>> texts;
        std::vector<std::pair<int, bool>> checks;
        std::string message;
        bool applicationTitle;
    };
    // Each limit is tried on both sides. Frequency excludes 0 but includes 24000, while level and
    // phase include both ends. A control's id is the first id of its column plus the row number,
    // and only the phase message sets applicationTitle.
    const std::vector<Row> rows = {
        {{{I::kFrequencyFirst, "24000"}}, {}, "", false},
        {{{I::kFrequencyFirst, "24000.01"}}, {}, frequency, false},
        {{{I::kFrequencyFirst, "0"}}, {}, frequency, false},
        {{{I::kLevelFirst, "-144"}}, {}, "", false},
        {{{I::kLevelFirst, "-144.01"}}, {}, level, false},
        {{{I::kLevelFirst, "0.01"}}, {}, level, false},
        {{{I::kPhaseFirst, "-180"}, {I::kPhaseFirst + 1, "180"}}, {{I::kEnableFirst + 1, true}}, "", false},
        {{{I::kPhaseFirst, "180.01"}}, {}, phase, true},
        // Row 5 is disabled: nothing in it is checked.
        {{{I::kFrequencyFirst + 5, "99999"}, {I::kLevelFirst + 5, "12"}, {I::kPhaseFirst + 5, "720"}}, {}, "", false},
        // Rows are checked in order: row 2's frequency before row 4's level.
        {{{I::kFrequencyFirst + 2, "-1"}, {I::kLevelFirst + 4, "5"}},
         {{I::kEnableFirst + 2, true}, {I::kEnableFirst + 4, true}},
         frequency,
         false},
        {{}, {{I::kEnableFirst, false}}, "At least one tone must be enabled.", false},
    };
    for (const Row& row : rows) {
        // A fresh record for each entry, so nothing carries over from an entry that validated.
        MultitoneSettings tones = DefaultMultitoneSettings();
        const ToneValidation result = TonesDialogForm::Validate(FormWith(row.texts, row.checks), kNyquist, tones);
        EXPECT_EQ(result.message, row.message) << row.texts.front().second;
        EXPECT_EQ(result.applicationTitle, row.applicationTitle) << row.message;
        // A refused form must leave the caller's record untouched, including the rows that were
        // checked before the bad one.
        if (!row.message.empty()) {
            EXPECT_TRUE(tones == DefaultMultitoneSettings()) << row.message;
        }
    }
}

TEST(TonesDialogFormTest, ValidRowsReplaceTheCopyWithTheirAmplitudes) {
    using I = TonesIds;
    MultitoneSettings tones = DefaultMultitoneSettings();
    // Changes the last row, so an index that stops short would be caught. Row 0 stays enabled with
    // its defaults.
    const DialogForm form =
        FormWith({{I::kFrequencyFirst + 9, "23999.5"}, {I::kLevelFirst + 9, "-20"}, {I::kPhaseFirst + 9, "45.5"}},
                 {{I::kEnableFirst + 9, true}, {I::kDithering, false}});
    // Row 1 was not overridden, so this shows the text Fill makes: two decimals, with the level
    // padded to six characters.
    EXPECT_EQ(form.Text(I::kFrequencyFirst + 1), "2000.00");
    EXPECT_EQ(form.Text(I::kLevelFirst + 1), "  0.00");
    ASSERT_TRUE(TonesDialogForm::Validate(form, kNyquist, tones).Ok());
    EXPECT_EQ(tones.Tones[9].Enabled, 1);
    // 23999.5 and 45.5 are exact in a float, so plain equality holds. The amplitude, 10^(-20 / 20)
    // = 0.1, is not and needs the tolerant comparison.
    EXPECT_EQ(tones.Tones[9].FreqHz, 23999.5f);
    EXPECT_FLOAT_EQ(tones.Tones[9].LinearLevel, 0.1f);
    EXPECT_EQ(tones.Tones[9].PhaseDeg, 45.5f);
    EXPECT_EQ(tones.ApplyDithering, 0);
    // Row 0 keeps its level of 0 dB, which is an amplitude of 1.
    EXPECT_EQ(tones.Tones[0].LinearLevel, 1.0f);
}

}  // namespace
