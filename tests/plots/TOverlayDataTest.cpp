// Overlay files read from what Python wrote, written for Python to read, and composites of
// overlays, against the values the files and the composite rules give.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/SpectrumTestSupport.h"
#include "plots/TOverlayData.h"
#include "support/GuardedChild.h"
#include "support/RunProgram.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestTempDir.h"

namespace {

using testing_support::RunProgram;

// Compared as a whole string with the message box text, so changing one character of it in the
// reader fails the disorder3.ovl case.
const char kOrderMessage[] = "Overlay data error - values must be in ascending order by frequency!";

// The reader's cases, each a file Python writes into the folder it is given.
const char kPythonFiles[] = R"(
import os, sys
d = sys.argv[1]
def w(name, text, nl="\n"):
    with open(os.path.join(d, name), "w", newline="") as f:
        f.write(text.replace("\n", nl))
def pts(freqs, level=lambda i: -float(i)):
    return "".join("%g\t%g\n" % (f, level(i)) for i, f in enumerate(freqs))
w("disorder3.ovl", ";three\n100\t-1\n200\t-2\n150\t-3\n")
w("disorder150.ovl", pts([10 * (i + 1) for i in range(120)] + [5] + [2000 + i for i in range(29)]))
w("two.ovl", "100\t0\n200\t1\n")
w("headers.ovl", ";total pwr -12.5\n;spline off\n" + pts([100, 200, 300]))
w("tabname.ovl", "; Mic A\tjunk\n" + pts([100, 200, 300]))
w("longname.ovl", ";" + "N" * 40 + "\n" + pts([100, 200, 300]))
w("longline.ovl", ";" + "x" * 300 + "\n" + pts([100, 200, 300]))
w("abc.ovl", pts([100, 200, 300, 400, 500]) + "abc\n" + pts([600, 700]))
w("nan.ovl", pts([100, 200, 300]) + "400\tnan\n" + pts([500]))
w("huge.ovl", pts(range(1, 600001), lambda i: 0.0))
w("hugebands.ovl", "".join("%r\t0\n" % (20 * 1.00003 ** i) for i in range(200000)))
w("crlf.ovl", ";CR LF\n" + pts([100, 200, 300]), "\r\n")
w("nameonly.ovl", ";SPLINE OFF\n;TOTAL PWR 3.0\n;First\n;Second\n100\t1\n;Late\n200\t2\n300\t3\n")
w("spaced.ovl", "  100   -1\n200 -2 trailing words\n300\t-3\n")
w("longdata.ovl", "100\t-1\n200\t-2" + " " * 300 + "junk\n300\t-3\n")
w("latedata.ovl", "100\t-1\n200\t-2\n300\t-3\n" + " " * 127 + "400\t-4\n500\t-5\n")
)";

// Reads a written overlay file as a program of its own would: the header lines, then the
// tab-separated pairs, printed one "frequency level" pair a line after "name|spline|total".
const char kPythonRead[] = R"(
import sys
name, spline, total, pairs = None, False, None, []
for line in open(sys.argv[1], newline=""):
    assert line.endswith("\n") and not line.endswith("\r\n"), repr(line)
    line = line[:-1]
    if line.upper().startswith(";SPLINE OFF"):
        spline = True
    elif line.upper().startswith(";TOTAL PWR"):
        total = float(line[10:])
    elif line.startswith(";"):
        name = line[1:]
    else:
        f, l = line.split("\t")
        pairs.append((float(f), float(l)))
with open(sys.argv[2], "w") as out:
    out.write("%s|%d|%r\n" % (name, spline, total))
    for f, l in pairs:
        out.write("%r %r\n" % (f, l))
)";

// The sample files are created afresh for each test, so a test may add or overwrite files in `dir`
// without affecting another. Nothing here carries over between tests.
class OverlayFileTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so a broken interpreter or script
    // shows up here and not as a row of missing-file errors.
    void SetUp() override {
        ASSERT_STRNE(QUORVEX_PYTHON3, "");
        ASSERT_EQ(RunProgram({QUORVEX_PYTHON3, "-c", kPythonFiles, dir.Path().string()}), 0);
    }
    std::string File(const std::string& name) const { return dir.File(name); }
    // Binary mode puts the bytes down as given. The stream is a temporary, so it is flushed and
    // closed by the end of the statement and the file is complete before a reader opens it.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(File(name), std::ios::binary) << text;
    }
    // A file that cannot be opened gives an empty string rather than a failure, so callers compare
    // the result with known text.
    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // What Python reads in a written file: the header line, then the pairs.
    std::vector<std::string> PythonRead(const std::string& path) {
        const std::string out = File("python-read.txt");
        // EXPECT and not ASSERT, because fatal assertions need a function returning void. After a
        // failed run the result may be short or empty, so the caller must check its size before
        // indexing.
        EXPECT_EQ(RunProgram({QUORVEX_PYTHON3, "-c", kPythonRead, path, out}), 0);
        std::vector<std::string> lines;
        std::ifstream in(out);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    testing_support::TestTempDir dir;
    testing_support::ScriptedMessageBoxPresenter boxes;
};

TEST_F(OverlayFileTest, ReadsPythonFilesByTheLineRules) {
    struct Case {
        const char* file;
        bool ok;
        uint32_t points;
        const char* message;  // "" for none
        const char* name;
        // Shows where the reader stopped. Not looked at for refused files, nor are `name` and
        // `at200`.
        float lastFrequency;
        float at200;  // the level at 200 Hz
    };
    // Names are cut to 23 characters: longname.ovl offers 40 and longline.ovl 300, and both must
    // come out at this length.
    const std::string n23(23, 'N');
    const std::string x23(23, 'x');
    // What matters is how many good points come before a bad line. In disorder3.ovl the order
    // breaks after two, so the file is refused with a message; in disorder150.ovl it breaks after
    // 120, which are kept silently. A line that is no number pair, as in abc.ovl and nan.ovl, ends
    // the data too, and later pairs are not picked up again. Two clean points are still too few,
    // but raise no message. Levels from `pts` are minus the index, so 200 Hz, the twentieth point
    // of disorder150.ovl, has -19.
    const Case cases[] = {
        {"disorder3.ovl", false, 0, kOrderMessage, "", 0, 0},
        {"disorder150.ovl", true, 120, "", "", 1200, -19},
        {"two.ovl", false, 0, "", "", 0, 0},
        {"headers.ovl", true, 3, "", "", 300, -1},
        {"tabname.ovl", true, 3, "", "Mic A", 300, -1},
        {"longname.ovl", true, 3, "", n23.c_str(), 300, -1},
        {"longline.ovl", true, 3, "", x23.c_str(), 300, -1},
        {"abc.ovl", true, 5, "", "", 500, -1},
        {"nan.ovl", true, 3, "", "", 300, -1},
        {"huge.ovl", true, TOverlayData::kMaxFilePoints, "", "", float(TOverlayData::kMaxFilePoints), 0},
        {"crlf.ovl", true, 3, "", "CR LF", 300, -1},
        {"spaced.ovl", true, 3, "", "", 300, -2},
        {"longdata.ovl", true, 3, "", "", 300, -2},
        // Only a line's first 127 characters count: numbers beyond them are no data.
        {"latedata.ovl", true, 3, "", "", 300, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The presenter is shared by the whole loop; without this the message from disorder3.ovl
        // would still be there for the next file.
        boxes.Clear();
        const TOverlayData overlay(0.0f, File(c.file), 0, false, false);
        EXPECT_EQ(overlay.m_bError == 0, c.ok);
        EXPECT_EQ(overlay.HasCurve(), c.ok);
        EXPECT_EQ(overlay.m_PointCount, c.points);
        if (*c.message) {
            // Fatal on a mismatch, so that Boxes()[0] below is not reached with an empty list.
            ASSERT_EQ(boxes.Texts(), std::vector<std::string>{c.message});
            EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Error);
            EXPECT_EQ(boxes.Boxes()[0].caption, "Quorvia-KV Tesmara");
        } else {
            EXPECT_TRUE(boxes.Texts().empty());
        }
        // A refused overlay has m_PointCount 0, and `m_PointCount - 1` below would then wrap round
        // to a huge index.
        if (!c.ok) continue;
        EXPECT_EQ(overlay.Name(), c.name);
        EXPECT_FLOAT_EQ(overlay.m_Points[overlay.m_PointCount - 1].x, c.lastFrequency);
        EXPECT_NEAR(overlay.LevelAt(200.0f), c.at200, 1e-4f);
    }
    // The headers in any letter case: the total power, and straight lines between the points.
    const TOverlayData headers(0.0f, File("headers.ovl"), 0, false, false);
    EXPECT_FLOAT_EQ(headers.m_TotalPower, -12.5f);
    EXPECT_EQ(headers.m_bSplineOff, 1);
    // 150 Hz is halfway between 0 at 100 Hz and -1 at 200 Hz, which gives -0.5 on a straight line.
    EXPECT_FLOAT_EQ(headers.LevelAt(150.0f), -0.5f);
    const TOverlayData plain(0.0f, File("crlf.ovl"), 0, false, false);
    // Without a TOTAL PWR line the power is kUnknownPower, not zero.
    EXPECT_FLOAT_EQ(plain.m_TotalPower, TOverlayData::kUnknownPower);
}

TEST_F(OverlayFileTest, NameOnlyReadsTheLeadingNameLines) {
    // Reading stops at the first data line, so ";Late" is not seen. Of ";First" and ";Second" the
    // later one wins, and the spline and power headers before them are not mistaken for names.
    const TOverlayData named(0.0f, File("nameonly.ovl"), 0, true, false);
    EXPECT_EQ(named.Name(), "Second");
    EXPECT_EQ(named.m_PointCount, 0u);
    EXPECT_EQ(named.m_bError, 0);
    EXPECT_EQ(named.m_bSplineOff, 0) << "the spline line is skipped, not taken";
    // The full read takes the last name line before the data ends, wherever it stands.
    EXPECT_EQ(TOverlayData(0.0f, File("nameonly.ovl"), 0, false, false).Name(), "Late");

    const TOverlayData missing(0.0f, File("absent.ovl"), 0, true, false);
    EXPECT_EQ(missing.m_bError, 1);
    // Neither an error nor a curve: m_bError being 0 does not promise a table, so code that needs
    // points must ask HasCurve().
    const TOverlayData none(0.0f, "", 0, false, false);
    EXPECT_EQ(none.m_bError, 0);
    EXPECT_FALSE(none.HasCurve());
}

// A slot file that is a FIFO no one writes, or a link to an endless device, is no overlay file:
// it is refused at once, without a message, instead of waited on or read without end.
TEST_F(OverlayFileTest, AFifoOrAnEndlessDeviceIsRefusedAtOnce) {
    // Mode 0600 lets the owner open it, so permissions are not what refuses it. A plain blocking
    // open for reading would wait here until some writer came.
    ASSERT_EQ(::mkfifo(File("fifo.ovl").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", File("zero.ovl"));
    for (const char* name : {"fifo.ovl", "zero.ovl"}) {
        // Both ways of reading must refuse the file, since the name-only read also has to open it.
        for (const bool nameOnly : {true, false}) {
            SCOPED_TRACE(std::string(name) + (nameOnly ? ", name only" : ", whole"));
            // Run in a child process so that a read that hangs or keeps growing does not take the
            // test program with it.
            const auto read = testing_support::RunGuardedChild([&] {
                const TOverlayData overlay(0.0f, File(name), 0, nameOnly, false);
                // The two faults are separate bits, so an exit status of 3 means both happened and
                // 0 means neither.
                return (overlay.m_bError ? 0 : 1) | (boxes.Texts().empty() ? 0 : 2);
            });
            EXPECT_EQ(read.end, testing_support::GuardedChildResult::End::Exited);
            // The status says something about the overlay only if the child ended by itself.
            if (read.end == testing_support::GuardedChildResult::End::Exited) {
                EXPECT_EQ(read.status, 0) << "1: no error flag, 2: a message";
            }
        }
    }
}

TEST_F(OverlayFileTest, BandFilesHoldEachLevelFlatAcrossItsBand) {
    Write("bands.ovl", ";bands\n125\t-10\n250\t-20\n500\t-30\n");
    const TOverlayData bands(2.0f, File("bands.ovl"), 2, false, false);
    // Three points for each of the three bands. They keep the level flat around the band's
    // frequency, where a single point would leave a peak.
    ASSERT_EQ(bands.m_PointCount, 9u);
    EXPECT_EQ(bands.m_bBand, 1);
    // The level in the file is -20 and the offset given to the constructor is 2, so LevelAt gives
    // -18 just below, at and just above the band's frequency.
    EXPECT_FLOAT_EQ(bands.LevelAt(250.0f * 0.99999f), -18.0f);
    EXPECT_FLOAT_EQ(bands.LevelAt(250.0f), -18.0f);
    EXPECT_FLOAT_EQ(bands.LevelAt(250.0f * 1.00001f), -18.0f);
    // A table of 524288 points takes as many whole bands as fit.
    const TOverlayData huge(0.0f, File("hugebands.ovl"), 2, false, false);
    // Integer division drops the incomplete band: 524288 / 3 * 3 is 524286 points, or 174762 of
    // the 200000 bands in the file.
    EXPECT_EQ(huge.m_PointCount, TOverlayData::kMaxFilePoints / 3 * 3);
    EXPECT_TRUE(boxes.Texts().empty());
    // Bands closer than their flat tops overlap: the table ends at the first such band.
    const TOverlayData close(0.0f, File("huge.ovl"), 2, false, false);
    ASSERT_TRUE(close.HasCurve());
    // The bands in huge.ovl are 1 Hz apart. Flat tops reaching 0.00001 of the frequency to either
    // side, as sampled at 250 Hz above, would meet near 50000 Hz. The point limit alone would let
    // the table run to 174762 Hz, so ending below 60000 shows that the overlap stopped it.
    EXPECT_LT(close.m_Points[close.m_PointCount - 1].x, 60000.0f);
}

TEST_F(OverlayFileTest, WrittenFilesReadBackTheSameInPythonAndHere) {
    std::string text = ";Round trip\n;spline off\n;TOTAL PWR -7.25\n";
    for (int i = 0; i < 50; ++i)
        text += std::to_string(20.0 + i * 13.7) + "\t" + std::to_string(-60.0 + std::sin(i) * 9) + "\n";
    Write("source.ovl", text);
    // The offset of 5 is there to show up as an error if it leaks into the written levels.
    TOverlayData read(5.0f, File("source.ovl"), 0, false, false);
    ASSERT_TRUE(read.HasCurve());
    ASSERT_TRUE(read.WriteFile(File("written.ovl"), "Written by the test and cut here"));
    // WriteFile also renames the overlay in memory, with the same 23-character cut as in the file,
    // so the object and its file agree afterwards.
    EXPECT_EQ(read.Name(), "Written by the test and");

    const std::vector<std::string> python = PythonRead(File("written.ovl"));
    // One header line and 50 pairs. Fatal, because the loop below indexes up to python[50].
    ASSERT_EQ(python.size(), 51u);
    EXPECT_EQ(python[0], "Written by the test and|1|-7.25");
    const TOverlayData again(0.0f, File("written.ovl"), 0, false, false);
    ASSERT_EQ(again.m_PointCount, read.m_PointCount);
    for (uint32_t i = 0; i < read.m_PointCount; ++i) {
        double f = 0, l = 0;
        std::istringstream(python[i + 1]) >> f >> l;
        // %g keeps six digits; the offset is not written into plain data.
        EXPECT_NEAR(f, read.m_Points[i].x, 1e-5 * read.m_Points[i].x) << i;
        // Levels lie between -69 and -51, so six digits leave four decimals and a rounding error
        // of at most 0.00005, inside the tolerance.
        EXPECT_NEAR(l, read.m_Points[i].y, 1e-4) << i;
        // Compared with Python's number and not with the source, since both readers parse the same
        // rounded text and should agree to float precision.
        EXPECT_FLOAT_EQ(again.m_Points[i].x, float(f)) << i;
        EXPECT_FLOAT_EQ(again.m_Points[i].y, float(l)) << i;
    }
    EXPECT_EQ(again.m_bSplineOff, 1);
    EXPECT_FLOAT_EQ(again.m_TotalPower, -7.25f);
}

TEST_F(OverlayFileTest, BandDataCarryTheOffsetIntoTheFilePlainDataDoNot) {
    Write("levels.ovl", ";levels\n125\t-10\n250\t-20\n500\t-30\n1000\t-40\n");
    // Same file and same offset as `plain` below; the third argument, 2 against 0, is what makes
    // the written levels differ.
    TOverlayData bands(3.0f, File("levels.ovl"), 2, false, false);
    ASSERT_TRUE(bands.WriteFile(File("bands.ovl"), "bands"));
    TOverlayData plain(3.0f, File("levels.ovl"), 0, false, false);
    ASSERT_TRUE(plain.WriteFile(File("plain.ovl"), "plain"));
    // One line per band comes out, not the three points held in memory, and -10 + 3 is written as
    // -7. The unknown total power is written out as a number.
    EXPECT_EQ(ReadAll(File("bands.ovl")), ";bands\n;TOTAL PWR -999.000000\n125\t-7\n250\t-17\n500\t-27\n1000\t-37\n");
    EXPECT_EQ(ReadAll(File("plain.ovl")), ";plain\n;TOTAL PWR -999.000000\n125\t-10\n250\t-20\n500\t-30\n1000\t-40\n");
    // A name cannot carry lines of its own into the file.
    ASSERT_TRUE(plain.WriteFile(File("plain.ovl"), "two\n1\t2"));
    // Had the line break in the name survived, "1\t2" would have been read as a fifth point ahead
    // of 125 Hz.
    EXPECT_EQ(TOverlayData(0.0f, File("plain.ovl"), 0, false, false).m_PointCount, 4u);
    EXPECT_FALSE(TOverlayData().WriteFile(File("empty.ovl"), "none")) << "no table";
    // A missing folder is not created; the write reports failure.
    EXPECT_FALSE(plain.WriteFile(dir.File("no-folder/plain.ovl"), "plain"));
}

TEST_F(OverlayFileTest, AWriteCutShortByTheFileSizeLimitLeavesTheOldFileWhole) {
    Write("slot.ovl", ";old\n100\t1\n200\t2\n300\t3\n");
    const std::string before = ReadAll(File("slot.ovl"));
    // 5000 points make a file of some 38 KB, well past the 4 KB limit set in the child.
    std::string big = ";big\n";
    for (int i = 1; i <= 5000; ++i) big += std::to_string(i) + "\t-1\n";
    Write("big.ovl", big);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child writes under a 4 KB limit; a write beyond it fails instead of killing it.
        std::signal(SIGXFSZ, SIG_IGN);
        // Loaded before the limit is set, so that WriteFile is the part that runs into it.
        TOverlayData overlay(0.0f, File("big.ovl"), 0, false, false);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        // _exit skips the destructors and exit handlers the child inherited, which would otherwise
        // act on the parent's fixture and test output. Status 0 means that WriteFile failed, as it
        // should.
        _exit(overlay.WriteFile(File("slot.ovl"), "big") ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the cut write reports failure";
    // The old contents must survive byte for byte, so the new data may not be written straight
    // over the slot file.
    EXPECT_EQ(ReadAll(File("slot.ovl")), before);
    // A leftover is recognised by "slot.ovl" starting at index 2 of its name. The slot file itself
    // matches at 0 and unrelated names not at all, so they pass. If the temporary file's naming
    // changes, this check has to change with it.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_NE(entry.path().filename().string().find("slot.ovl"), 2u) << "no temporary left: " << entry.path();
}

// ---- composites

class CompositeTest : public ::testing::Test {
protected:
    CompositeTest() : spectrum(spectrum_test::MakeFft(48000, 1024), spectrum_test::MakeScaling(1), 0, false) {}
    // A flat overlay at `db` over the spectrum's range, with a total power.
    std::unique_ptr<TOverlayData> Flat(float db, float total = TOverlayData::kUnknownPower) {
        // The counter gives a new file name per call, so several flat overlays in one test do not
        // overwrite each other.
        const std::string path = dir.File("flat" + std::to_string(files++) + ".ovl");
        // Three points, because the reader refuses two. They run from 0 to 30000 Hz, past the
        // 24000 Hz that is half the 48000 sample rate.
        std::ofstream(path) << ";TOTAL PWR " << total << "\n0\t" << db << "\n1000\t" << db << "\n30000\t" << db << "\n";
        return std::make_unique<TOverlayData>(0.0f, path, 0, false, false);
    }
    // Leaves CompositeType at its default, which averages. The numbers are zero-based, so {0, 11}
    // means slots 1 and 12.
    static CompositeOverlaySettings Average(std::initializer_list<int> included) {
        CompositeOverlaySettings c;
        for (int n : included) c.Include[n] = 1;
        return c;
    }
    // The result is the first overlay minus the second, so swapping the arguments flips the sign.
    // Indices are zero-based here as well.
    static CompositeOverlaySettings Difference(int first, int second) {
        CompositeOverlaySettings c;
        c.CompositeType = 1;
        c.FirstIndex = int16_t(first);
        c.SecondIndex = int16_t(second);
        return c;
    }

    testing_support::TestTempDir dir;
    testing_support::ScriptedMessageBoxPresenter boxes;
    TSpectralData spectrum;
    int files = 0;
};

TEST_F(CompositeTest, AveragesAmplitudesOverTheIncludedSlots) {
    auto one = Flat(0.0f, -10.0f);
    auto twelve = Flat(0.0f, -10.0f);
    // Plain pointers into `one` and `twelve`, which keep ownership and must outlive the
    // MakeComposite calls.
    TOverlayData* sources[12] = {one.get(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr,   nullptr, nullptr, nullptr, nullptr, twelve.get()};
    TOverlayData composite;
    composite.MakeComposite(&spectrum, sources, Average({0, 11}));
    ASSERT_TRUE(composite.HasCurve());
    // One point per spectrum bin, with both the first and the last bin counted, whatever the
    // number of points in the sources.
    EXPECT_EQ(composite.m_PointCount, spectrum.GetLastBin() - spectrum.GetFirstBin() + 1);
    EXPECT_NEAR(composite.LevelAt(1000.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(composite.m_TotalPower, -10.0f, 1e-4f);
    // Slot 12 not loaded still counts: the mean of 1 and nothing.
    sources[11] = nullptr;
    composite.MakeComposite(&spectrum, sources, Average({0, 11}));
    // 0 dB is amplitude 1, and (1 + 0) / 2 = 0.5 is about -6.02 dB. Averaging the decibel values,
    // or dividing by the loaded slots alone, would not give this.
    EXPECT_NEAR(composite.LevelAt(1000.0f), 20.0f * std::log10(0.5f), 1e-4f);
    EXPECT_NEAR(composite.LevelAt(1000.0f), -6.0206f, 1e-4f);
    // Unknown total powers stay unknown.
    auto unknown = Flat(0.0f);
    // The ten slots not listed are initialised to null.
    TOverlayData* unknowns[12] = {unknown.get(), unknown.get()};
    composite.MakeComposite(&spectrum, unknowns, Average({0, 1}));
    // Checked to within 0.001 and not for equality, so an exact comparison with kUnknownPower is
    // more than this test promises for a composite.
    EXPECT_NEAR(composite.m_TotalPower, TOverlayData::kUnknownPower, 1e-3f);
}

TEST_F(CompositeTest, DifferencesAreClampedAndBadSettingsMakeNothing) {
    auto high = Flat(150.0f, -5.0f);
    auto low = Flat(-100.0f, -20.0f);
    TOverlayData* sources[12] = {nullptr, nullptr, nullptr, high.get(), low.get()};
    TOverlayData composite;
    composite.MakeComposite(&spectrum, sources, Difference(3, 4));
    ASSERT_TRUE(composite.HasCurve());
    // 150 - (-100) is 250, cut to the upper limit of 200. The total power, -5 - (-20) = 15, is
    // within range either way.
    EXPECT_FLOAT_EQ(composite.LevelAt(500.0f), 200.0f);
    EXPECT_FLOAT_EQ(composite.m_TotalPower, 15.0f);
    composite.MakeComposite(&spectrum, sources, Difference(4, 3));
    EXPECT_FLOAT_EQ(composite.LevelAt(500.0f), -200.0f);

    // In order: a slot minus itself, a slot with nothing loaded, an index past the last slot, 11,
    // and averages of one slot and of none. An average needs two included slots, though one may be
    // unloaded, as the test above shows; a difference needs both loaded.
    const CompositeOverlaySettings refused[] = {Difference(4, 4), Difference(3, 5), Difference(3, 12), Average({3}),
                                                Average({})};
    // The same object is used throughout, and it enters the loop with a valid curve, so a refusal
    // must also discard the earlier result.
    for (const CompositeOverlaySettings& settings : refused) {
        composite.MakeComposite(&spectrum, sources, settings);
        EXPECT_EQ(composite.m_bError, 1);
        EXPECT_FALSE(composite.HasCurve());
        EXPECT_FALSE(composite.WriteFile(dir.File("refused.ovl"), "refused"));
    }
    // No spectrum is not an error: the flag left by the refused settings is cleared, and there is
    // simply no curve.
    composite.MakeComposite(nullptr, sources, Difference(3, 4));
    EXPECT_EQ(composite.m_bError, 0);
    EXPECT_FALSE(composite.HasCurve());
}

}  // namespace
