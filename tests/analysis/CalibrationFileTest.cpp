/*
 * Checks saving and loading of .cal files by going through real files in a temporary folder.
 * Records filled with values unlike the reader's defaults are saved, loaded into other records and
 * compared field by field, while other tests write the text by hand or with Python, so that reader
 * and writer are also tested apart. Message boxes land in a presenter whose count and texts the
 * tests compare with what a user should see. The refused save runs under an unprivileged user,
 * because permission bits do not hold back root.
 */
#include "analysis/CalibrationFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "CalibrationTestSupport.h"
#include "platform/core/IniFile.h"
#include "support/RunProgram.h"
#include "support/RunUnprivileged.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestTempDir.h"

namespace {

using caltest::NewRecord;

// Binary mode keeps "\r\n" as two characters, which the checks on line ends depend on. A file that
// cannot be opened yields an empty string rather than an error.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary that is closed at the end of the statement, so the text is in the file
// before the caller goes on to load it. Earlier content is dropped.
void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A float as "%f" writes it and the reader reads it back.
float SixDecimals(float v) {
    // 64 characters hold even the largest float: a sign, 39 digits, the point, six decimals and
    // the terminating zero make 48.
    char text[64];
    std::snprintf(text, sizeof text, "%f", double(v));
    return std::strtof(text, nullptr);
}

// Every field written to a .cal file away from the reader's default.
CalibrationSettings Unusual(int channel) {
    // Adding the channel to most values makes the two records differ, so a load that mixed up the
    // sections or read one of them twice would fail the comparison.
    alignas(4) CalibrationSettings c = NewRecord(channel == 0 ? "Mic A" : "Mic B");
    c.IsEnabled = 0;  // saving enables it
    c.RefLevel = 94.123456f + float(channel);
    c.RefUnits = 2 + channel;
    c.RefType = 2;
    c.ConversionType = 3 + channel;
    c.IntegrationType = 1 + channel;
    std::memset(c.LabelLinear, 'L', sizeof c.LabelLinear);  // fills the field: no terminating zero
    std::strcpy(c.LabelLog, channel == 0 ? "dB SPL" : "dB re 1 uPa");
    c.LabelType = 2;
    // More decimals than the file keeps: 0.1234567 is written as 0.123457, which is why the round
    // trip compares with SixDecimals of the saved value and not with the value itself.
    c.PctFullScale = 0.1234567f * float(channel + 1);
    c.CalRatio = 14.176f + float(channel);
    std::memset(c.ChannelName, 'N', sizeof c.ChannelName);
    c.CalCreateMode = uint16_t(1 + channel);
    c.TransducerSensitivityVolts = -180.25f + float(channel);
    c.DAQVoltageRange = 2.5f / float(channel + 1);
    c.CalVersion = int16_t(5000 + channel);
    return c;
}

// GoogleTest builds a new fixture for each test, so no test sees files or boxes of another. The
// presenter is not passed to the functions under test; the tests count on its existence alone to
// catch their boxes.
class CalibrationFile : public testing::Test {
protected:
    // Gives a name inside the temporary folder without creating the file; the test with null
    // arguments relies on that when it asserts that nothing exists there.
    std::string Path(const std::string& name = "lab.cal") const { return m_Dir.File(name); }

    testing_support::TestTempDir m_Dir;
    testing_support::ScriptedMessageBoxPresenter m_Boxes;
};

// Saves two unusual records, loads them into fresh ones and compares each key's field, then looks
// at the raw text for what a round trip cannot show: line ends, order of keys and number format.
TEST_F(CalibrationFile, EveryFieldRoundTrips) {
    alignas(4) CalibrationSettings savedLeft = Unusual(0), savedRight = Unusual(1);
    ASSERT_TRUE(SaveCalibrationFile(Path().c_str(), &savedLeft, &savedRight));
    EXPECT_EQ(m_Boxes.Count(), 0u);
    alignas(4) CalibrationSettings loadedLeft = NewRecord(), loadedRight = NewRecord();
    // A marker in bytes that no key covers. If the loader cleared or replaced the whole record
    // instead of setting its fields, the marker would be gone.
    std::memset(loadedLeft.Reserved1, 0x5A, sizeof loadedLeft.Reserved1);
    ASSERT_TRUE(LoadCalibrationFile(Path().c_str(), &loadedLeft, &loadedRight, true));
    for (int ch = 0; ch < 2; ++ch) {
        SCOPED_TRACE(ch);
        const CalibrationSettings& s = ch == 0 ? savedLeft : savedRight;
        const CalibrationSettings& l = ch == 0 ? loadedLeft : loadedRight;
        // Unusual set this to 0, so a 1 here shows that saving changes the caller's own record and
        // not just the text in the file.
        EXPECT_EQ(s.IsEnabled, 1);
        EXPECT_EQ(l.IsEnabled, 1);
        EXPECT_EQ(l.RefLevel, SixDecimals(s.RefLevel));
        EXPECT_EQ(l.RefUnits, s.RefUnits);
        EXPECT_EQ(l.RefType, s.RefType);
        EXPECT_EQ(l.ConversionType, s.ConversionType);
        EXPECT_EQ(l.IntegrationType, s.IntegrationType);
        // The saved field is full and has no terminating zero, so it must not be read as a C
        // string. The expected text is built by count instead: 59 characters, leaving the last
        // place for the zero that the loaded field has.
        EXPECT_EQ(std::string(l.LabelLinear), std::string(59, 'L'));
        EXPECT_STREQ(l.LabelLog, s.LabelLog);
        EXPECT_EQ(l.LabelType, s.LabelType);
        EXPECT_EQ(l.PctFullScale, SixDecimals(s.PctFullScale));
        EXPECT_EQ(l.CalRatio, SixDecimals(s.CalRatio));
        EXPECT_EQ(std::string(l.ChannelName), std::string(39, 'N'));
        EXPECT_EQ(l.CalCreateMode, s.CalCreateMode);
        EXPECT_EQ(float(l.TransducerSensitivityVolts), SixDecimals(s.TransducerSensitivityVolts));
        EXPECT_EQ(float(l.DAQVoltageRange), SixDecimals(s.DAQVoltageRange));
        EXPECT_EQ(l.CalVersion, s.CalVersion);
    }
    // Bytes that are no key are the caller's.
    EXPECT_EQ(loadedLeft.Reserved1[0], 0x5A);
    const std::string text = ReadAll(Path());
    // 94.123456 has no exact float; the nearest one prints as 94.123459 with six decimals. The
    // search also fixes the order of the first keys and the "\r\n" after each line.
    EXPECT_NE(text.find("[Calibration]\r\nIsEnabled=1\r\nRefLevel=94.123459\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[CalibrationR]\r\nIsEnabled=1\r\n"), std::string::npos) << text;
}

// Both records start out unusual, so each default found in the right one must have been put there
// by the loader. For example CalVersion goes from 5001 to 5100 and RefUnits from 3 to 0.
TEST_F(CalibrationFile, LeftSectionAloneGivesTheRightRecordEveryDefault) {
    WriteAll(Path(), "[Calibration]\r\nRefLevel=3.5\r\nLeftChannelName=Probe\r\n");
    alignas(4) CalibrationSettings left = Unusual(0), right = Unusual(1);
    ASSERT_TRUE(LoadCalibrationFile(Path().c_str(), &left, &right, true));
    EXPECT_EQ(left.RefLevel, 3.5f);
    EXPECT_STREQ(left.ChannelName, "Probe");
    EXPECT_EQ(right.IsEnabled, 1);
    EXPECT_EQ(right.RefLevel, 1.0f);
    EXPECT_EQ(right.RefUnits, 0);
    EXPECT_EQ(right.RefType, 1);
    EXPECT_EQ(right.ConversionType, 0);
    EXPECT_EQ(right.IntegrationType, 0);
    EXPECT_STREQ(right.LabelLinear, "Volts rms");
    EXPECT_STREQ(right.LabelLog, "dBV rms");
    EXPECT_EQ(right.LabelType, 1);
    EXPECT_EQ(right.PctFullScale, 1.0f);
    EXPECT_EQ(right.CalRatio, 1.0f);
    EXPECT_STREQ(right.ChannelName, "");
    EXPECT_EQ(right.CalCreateMode, 0);
    EXPECT_EQ(float(right.TransducerSensitivityVolts), 0.05f);
    EXPECT_EQ(float(right.DAQVoltageRange), 10.0f);
    EXPECT_EQ(right.CalVersion, 5100);
}

// Saving merges into an existing file: the record's keys are replaced, everything else stays.
TEST_F(CalibrationFile, ForeignSectionsAndKeysSurviveASave) {
    // Holds three kinds of text that the writer does not own: a comment before the first section,
    // an unknown key inside a known section, and a whole unknown section.
    WriteAll(Path(), "; lab notes\r\n[Calibration]\r\nOperator=jd\r\nRefLevel=7\r\n[Other]\r\nKey=kept\r\n");
    alignas(4) CalibrationSettings left = NewRecord(), right = NewRecord("Right");
    ASSERT_TRUE(SaveCalibrationFile(Path().c_str(), &left, &right));
    const platform::IniFile ini(Path());
    EXPECT_EQ(ini.ReadString("Calibration", "Operator"), "jd");
    // The 7 from the file gives way to the record's level of 1, so the key was overwritten while
    // its neighbour Operator stayed.
    EXPECT_EQ(ini.ReadString("Calibration", "RefLevel"), "1.000000");
    EXPECT_EQ(ini.ReadString("Other", "Key"), "kept");
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test for "begins with".
    EXPECT_EQ(ReadAll(Path()).rfind("; lab notes\r\n", 0), 0u);
}

TEST_F(CalibrationFile, FileThatCannotBeOpenedChangesNothing) {
    // A folder with a .cal name is a path that exists and still cannot be loaded, and it has a
    // message of its own.
    std::filesystem::create_directory(Path("folder.cal"));
    for (const std::string& path : {Path("missing.cal"), Path("folder.cal")}) {
        for (bool report : {true, false}) {
            SCOPED_TRACE(path + (report ? ", reported" : ", silent"));
            // The fixture's presenter lives through all four passes, so boxes of an earlier pass
            // must go before this one is counted.
            m_Boxes.Clear();
            alignas(4) CalibrationSettings left = Unusual(0), right = Unusual(1);
            // Whole copies for a comparison byte by byte, which also covers fields that no
            // assertion names.
            const CalibrationSettings before[2] = {left, right};
            EXPECT_FALSE(LoadCalibrationFile(path.c_str(), &left, &right, report));
            EXPECT_EQ(std::memcmp(&left, &before[0], sizeof left), 0);
            EXPECT_EQ(std::memcmp(&right, &before[1], sizeof right), 0);
            if (report) {
                // Must be an ASSERT: with no box, the element access below would run past the end
                // of an empty list.
                ASSERT_EQ(m_Boxes.Count(), 1u);
                // A folder is no file at all; a missing file cannot be opened.
                EXPECT_EQ(m_Boxes.Texts()[0], path == Path("folder.cal")
                                                  ? path + " is not a file"
                                                  : "Failure opening calibration file: \"" + path + "\".");
                EXPECT_EQ(m_Boxes.Boxes()[0].icon, platform::MessageBoxIcon::Error);
                EXPECT_EQ(m_Boxes.Boxes()[0].caption, platform::kProductTitle);
            } else {
                EXPECT_EQ(m_Boxes.Count(), 0u);
            }
        }
    }
}

// Any of the three arguments being null refuses the save, and silently. The right record is
// required here, although loading accepts a null one.
TEST_F(CalibrationFile, NullArgumentsWriteNothing) {
    alignas(4) CalibrationSettings cal = NewRecord();
    EXPECT_FALSE(SaveCalibrationFile(nullptr, &cal, &cal));
    EXPECT_FALSE(SaveCalibrationFile(Path().c_str(), nullptr, &cal));
    EXPECT_FALSE(SaveCalibrationFile(Path().c_str(), &cal, nullptr));
    EXPECT_FALSE(std::filesystem::exists(Path()));
    // A successful save would have set this to 1, so the arguments are checked before any record
    // is touched.
    EXPECT_EQ(cal.IsEnabled, 0);
    EXPECT_EQ(m_Boxes.Count(), 0u);
}

// A bare name is looked up in the context's folder for saving and loading alike, while a full path
// is used as it stands.
TEST_F(CalibrationFile, RelativeNamesLieInTheCalibrationFolder) {
    caltest::FakeContext context;
    context.folder = m_Dir.File("cal");
    std::filesystem::create_directory(context.folder);
    alignas(4) CalibrationSettings left = Unusual(0), right = Unusual(1);
    ASSERT_TRUE(SaveCalibrationFile("bench.cal", &left, &right));
    EXPECT_TRUE(std::filesystem::exists(context.folder + "/bench.cal"));
    alignas(4) CalibrationSettings loaded = NewRecord();
    // A null right record is allowed when loading; only the left section is then delivered.
    EXPECT_TRUE(LoadCalibrationFile("bench.cal", &loaded, nullptr, true));
    // The value is 2, and the reader's default is 0, so it can only have come from the file.
    EXPECT_EQ(loaded.RefUnits, left.RefUnits);
    EXPECT_TRUE(LoadCalibrationFile((context.folder + "/bench.cal").c_str(), &loaded, nullptr, true));
}

// A save the user may not make leaves the earlier file as it was, and says so.
TEST_F(CalibrationFile, RefusedSaveKeepsTheEarlierFile) {
    const std::string folder = m_Dir.File("locked");
    std::filesystem::create_directory(folder);
    const std::string existing = folder + "/lab.cal", fresh = folder + "/new.cal";
    const std::string before = "[Calibration]\r\nRefLevel=2.000000\r\n[CalibrationR]\r\nRefLevel=3.000000\r\n";
    WriteAll(existing, before);
    // Two obstacles: the file itself is read-only, and the folder takes no new entries, so neither
    // writing in place nor creating or renaming a file beside it can work.
    ASSERT_EQ(::chmod(existing.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    // The other user has to pass through the temporary folder to reach the locked one inside it.
    ASSERT_EQ(::chmod(m_Dir.Path().c_str(), 0755), 0);
    const int result = testing_support::RunUnprivileged([&] {
        if (::access(folder.c_str(), X_OK) != 0) return 77;  // folder out of reach
        testing_support::ScriptedMessageBoxPresenter boxes;
        // Only a number comes back from the unprivileged run, so failures are gathered as bits
        // over both paths: 3 would mean that both kinds occurred.
        int bits = 0;
        for (const std::string& path : {existing, fresh}) {
            alignas(4) CalibrationSettings left = Unusual(0), right = Unusual(1);
            boxes.Clear();
            if (SaveCalibrationFile(path.c_str(), &left, &right)) bits |= 1;
            // The message, with the reason after it.
            const std::string message = "Failure saving calibration file: \"" + path + "\".\n\n";
            // Only the beginning is compared, since the reason that follows is not fixed text.
            if (boxes.Count() != 1 || boxes.Texts()[0].rfind(message, 0) != 0) bits |= 2;
        }
        return bits;
    });
    ::chmod(folder.c_str(), 0755);
    // The folder is writable again before this line, so a skip does not leave it locked. A result
    // of -1 or 77 says that the test could not be carried out, not that saving misbehaved.
    if (result == -1 || result == 77) GTEST_SKIP() << "no unprivileged user to write as";
    EXPECT_EQ(result, 0) << "1: a save succeeded, 2: the box was missing or wrong";
    EXPECT_EQ(ReadAll(existing), before);
    EXPECT_FALSE(std::filesystem::exists(fresh));
}

// Python's ini reader, which no one here wrote, reads our files key by key in our order, and we
// read the file it writes (LF line ends, lower-case keys, blanks around "=").
TEST_F(CalibrationFile, PythonConfigParserAgreesWithUs) {
    ASSERT_STRNE(QUORVEX_PYTHON3, "");
    alignas(4) CalibrationSettings left = Unusual(0), right = Unusual(1);
    // Replaces one of the filled, unterminated labels with a short one, so that the listing can be
    // searched for a complete value. The next line does the same for a channel name.
    std::strcpy(left.LabelLinear, "Pascals");
    std::strcpy(right.ChannelName, "Hydrophone");
    ASSERT_TRUE(SaveCalibrationFile(Path().c_str(), &left, &right));
    const std::string listing = m_Dir.File("keys.txt");
    // Without interpolation=None, configparser would give "%" in a value a meaning of its own. Its
    // default strict mode also raises an error on a repeated key or section, which would show up
    // as an exit code other than 0.
    const char* kList =
        "import configparser, sys\n"
        "p = configparser.ConfigParser(interpolation=None)\n"
        "p.read(sys.argv[1])\n"
        "for s in p.sections():\n"
        "    print('[' + s + ']')\n"
        "    for k, v in p.items(s):\n"
        "        print(k + '=' + v)\n";
    ASSERT_EQ(testing_support::RunProgram({QUORVEX_PYTHON3, "-c", kList, Path()}, listing), 0);
    std::istringstream lines(ReadAll(listing));
    std::vector<std::string> keys;
    // A section line has no "=", so find gives npos and substr keeps the whole line,
    // "[Calibration]" for instance; a key line is cut before its value.
    for (std::string line; std::getline(lines, line);) keys.push_back(line.substr(0, line.find('=')));
    // The names are in lower case because configparser folds keys on reading. Each section has 16
    // keys in the writer's order, and three of them carry the channel in their name: full-scale
    // level, ratio and channel name.
    const std::vector<std::string> expected = {"[Calibration]",
                                               "isenabled",
                                               "reflevel",
                                               "refunits",
                                               "reftype",
                                               "conversiontype",
                                               "integrationtype",
                                               "labellinear",
                                               "labellog",
                                               "labeltype",
                                               "pctfullscaleleft",
                                               "calratioleft",
                                               "leftchannelname",
                                               "calcreatemode",
                                               "transducersensitivityvolts",
                                               "daqvoltagerange",
                                               "calversion",
                                               "[CalibrationR]",
                                               "isenabled",
                                               "reflevel",
                                               "refunits",
                                               "reftype",
                                               "conversiontype",
                                               "integrationtype",
                                               "labellinear",
                                               "labellog",
                                               "labeltype",
                                               "pctfullscaleright",
                                               "calratioright",
                                               "rightchannelname",
                                               "calcreatemode",
                                               "transducersensitivityvolts",
                                               "daqvoltagerange",
                                               "calversion"};
    EXPECT_EQ(keys, expected);
    // The line end belongs to the search text, so stray characters after the value would make it
    // fail.
    EXPECT_NE(ReadAll(listing).find("labellinear=Pascals\n"), std::string::npos);
    EXPECT_NE(ReadAll(listing).find("rightchannelname=Hydrophone\n"), std::string::npos);

    const std::string theirs = Path("theirs.cal");
    const char* kWrite =
        "import configparser, sys\n"
        "p = configparser.ConfigParser(interpolation=None)\n"
        "p['Calibration'] = {'RefLevel': '114.0', 'RefUnits': '2', 'LabelLinear': 'Pascals rms',\n"
        "                    'PctFullScaleLeft': '0.25', 'LeftChannelName': 'Front mic'}\n"
        "p['CalibrationR'] = {'CalRatioRight': '4.5', 'CalVersion': '5001'}\n"
        "with open(sys.argv[1], 'w', newline='\\n') as f:\n"
        "    p.write(f)\n";
    ASSERT_EQ(testing_support::RunProgram({QUORVEX_PYTHON3, "-c", kWrite, theirs}), 0);
    // Makes sure of the premise: with a carriage return in the file, the load below would no
    // longer test plain LF line ends.
    ASSERT_EQ(ReadAll(theirs).find('\r'), std::string::npos);
    alignas(4) CalibrationSettings l = NewRecord(), r = NewRecord();
    ASSERT_TRUE(LoadCalibrationFile(theirs.c_str(), &l, &r, true));
    EXPECT_EQ(l.RefLevel, 114.0f);
    EXPECT_EQ(l.RefUnits, 2);
    EXPECT_STREQ(l.LabelLinear, "Pascals rms");
    EXPECT_EQ(l.PctFullScale, 0.25f);
    EXPECT_STREQ(l.ChannelName, "Front mic");
    EXPECT_EQ(r.CalRatio, 4.5f);
    EXPECT_EQ(r.CalVersion, 5001);
    EXPECT_EQ(r.RefType, 1);  // missing: the default
}

}  // namespace
