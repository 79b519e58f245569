// The spectrum view's overlays on a window offscreen: storing traces into slot files, the source
// question, composites, showing and hiding, what the view draws and names from the files, and
// the overlay options dialog's effect on the view.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/ClipboardService.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/RgbColour.h"
#include "plots/OverlayOptionsForm.h"
#include "plots/OverlaySlots.h"
#include "plots/SpectrumViewWindowFixture.h"
#include "plots/TOverlaySourceSelectDialog.h"
#include "support/RunProgram.h"
#include "support/ScriptedMessageBoxPresenter.h"

namespace {

using platform::MakeRgb;
using platform::PixelRect;
using testing_support::RunProgram;

// The pairs of an overlay file as Python reads them, one "frequency level" a line, after the
// name line.
const char kPythonPairs[] = R"(
import sys
name, pairs = None, []
for line in open(sys.argv[1]):
    line = line.rstrip("\n")
    if line.startswith(";"):
        if name is None and not line.upper().startswith((";SPLINE", ";TOTAL PWR")):
            name = line[1:]
        continue
    f, l = line.split("\t")
    pairs.append((float(f), float(l)))
with open(sys.argv[2], "w") as out:
    out.write(name + "\n")
    for f, l in pairs:
        out.write("%r %r\n" % (f, l))
)";

// Answers the dialogs the view runs: the source question, and the others by OK or Cancel.
struct DialogAnswers {
    // Window titles in the order the dialogs ran. Tests compare the whole list, so an unexpected
    // dialog fails them as surely as a missing one.
    std::vector<std::string> titles;
    // Control id of the radio button to pick; the script uses it for the "Select Data Source"
    // dialog and ignores it for others.
    int source = TOverlaySourceSelectDialog::kSpectralData;
    // True presses the button with id 1, false the one with id 2.
    bool ok = true;
    // Runs before the source is picked and before the button is pressed, so it sees the dialog as
    // the view opened it.
    std::function<void(QDialog&)> fill;
};

// Two ways of counting meet in these tests. StoreOverlay, ShowOverlay, HideOverlay and
// BuildCompositeOverlay take panes from 1, while Overlay(), Check() and PaneRect() take them from
// 0. Slot indexes run from 0 to 13, but Slot() takes the file's number from 1, so index 2 goes
// with Slot(3).
class SpectrumOverlayCommandsTest : public plot_test::SpectrumViewWindowFixture {
protected:
    void SetUp() override {
        SpectrumViewWindowFixture::SetUp();
        // A plot from 0 down to -120 dB puts a -60 dB line at half the pane's height, which the
        // drawing test relies on.
        options.PlotTop = 0.0f;
        options.PlotRange = 120.0f;
        options.StartFreq = 0.0f;
        options.StopFreq = 24000.0f;
        options.ShowOverlayControls = 1;
        options.ShowPowerMeter = 0;
        options.PeakHold = 0;
        // Both panes start from default slots, after which the first two slots of pane 1 get
        // colours that can be found in a picture.
        for (int n = 0; n < kOverlaySlots; ++n) options.Overlays1[n] = options.Overlays2[n] = OverlaySlotSettings{};
        options.Overlays1[0].Color = MakeRgb(0, 170, 0);
        options.Overlays1[1].Color = MakeRgb(200, 0, 200);
        // The choice is static and outlives a view, so an earlier test's answer would otherwise
        // carry over into this one.
        TSpectraPlot::SetOverlaySourceChoice(0);
        // WriteFlat opens its files with ofstream, which creates no folders, so the folder has to
        // be there first.
        std::filesystem::create_directories(Folder());
        // The script captures this fixture, so TearDown must remove it before the fixture is gone.
        platform::SetModalDialogScript([this](QDialog& d) {
            answers.titles.push_back(d.windowTitle().toStdString());
            if (answers.fill) answers.fill(d);
            // Comes after fill on purpose: a fill that records the initial choice would otherwise
            // see the scripted one.
            if (d.windowTitle() == "Select Data Source") platform::SetControlChecked(d, answers.source, true);
            // The click ends the dialog, and its result is then handed back in place of a user's
            // answer.
            platform::FindControl<QAbstractButton>(&d, answers.ok ? 1 : 2)->click();
            return d.result();
        });
    }
    void TearDown() override {
        platform::SetModalDialogScript({});
        SpectrumViewWindowFixture::TearDown();
    }
    // Live levels falling by 0.01 dB a bin from -30 dB, held levels 20 dB above.
    void MakeSpectra() override {
        // The base class creates the spectra and this override then replaces their levels. A test
        // that changes the scaling calls it again to get spectra of the new kind.
        SpectrumViewWindowFixture::MakeSpectra();
        for (TSpectralData* s : {left.get(), right.get()}) {
            const unsigned count = s->IsOctaveMode() ? s->m_NumBands : s->m_NumBins;
            // Bin 100, for example, gets -31 dB live and -11 dB held. The slope tells neighbouring
            // bins apart and the 20 dB gap tells the two sources apart.
            for (unsigned k = 0; k < count; ++k) SetLevel(*s, k, -30.0f - 0.01f * float(k), -10.0f - 0.01f * float(k));
            // The totals differ too, so a stored file's total power also shows which source it was
            // taken from.
            s->m_TotalPower = -12.0f;
            s->m_HeldTotalPower = -2.0f;
        }
    }
    static void SetLevel(TSpectralData& s, unsigned k, float live, float held) {
        // Bands and bins keep their live levels in separate arrays, while the held values share
        // one array in both modes.
        float* levels = s.IsOctaveMode() ? s.m_pBandDb : s.m_pAvgDb;
        levels[k] = live;
        s.m_pPeakHold[k].Value = held;
    }
    std::string Folder() const { return dir.File("overlays"); }
    // Counts from 1, as the file names do; passing false for left gives the right channel's file.
    std::string Slot(int n, bool left = true) const { return OverlaySlotFile(Folder(), left, n); }
    static std::string NameOf(const std::string& path) { return TOverlayData(0.0f, path, 0, true, false).Name(); }
    // With the same level at 0, 1000 and 24000 Hz, a lookup anywhere between gives db, whatever
    // the frequency. The temporary stream closes at the end of the statement, so the file is
    // complete before the view reads it.
    void WriteFlat(const std::string& path, const std::string& name, float db) {
        std::ofstream(path) << ";" << name << "\n0\t" << db << "\n1000\t" << db << "\n24000\t" << db << "\n";
    }
    // Pane and slot count from 0; the ids of one pane lie kPaneControlIdStep after those of the
    // pane before. The result is null if the control is not a check box.
    static QCheckBox* Check(TSpectraPlot& view, int pane, int slot) {
        return qobject_cast<QCheckBox*>(view.Control(kOverlayCheckPane1 + kPaneControlIdStep * pane + slot));
    }
    // Goes through the button's own click, so the view reacts as it would to a user. The id must
    // belong to a button of the open view.
    static void Click(TSpectraPlot& view, int id) { qobject_cast<QAbstractButton*>(view.Control(id))->click(); }
    // The pairs Python reads from an overlay file, after its name.
    std::vector<std::pair<double, double>> PythonPairs(const std::string& path, std::string& name) {
        // Reading the file with a separate program checks the format itself, not just that the
        // program can read back what it wrote.
        const std::string out = dir.File("pairs.txt");
        EXPECT_EQ(RunProgram({QUORVEX_PYTHON3, "-c", kPythonPairs, path, out}), 0);
        std::ifstream in(out);
        // The name may contain spaces, as "Overlay 3" does, so its line is taken whole before the
        // number pairs are parsed.
        std::getline(in, name);
        std::vector<std::pair<double, double>> pairs;
        for (double f, l; in >> f >> l;) pairs.emplace_back(f, l);
        return pairs;
    }
    // Pixels of a colour inside a rectangle of a picture.
    static int Count(const QImage& image, const PixelRect& r, uint32_t colour) {
        // The rectangle is clipped to the picture, and its right and bottom edges are exclusive. A
        // pixel has to match the colour exactly, so this suits lines but not smoothed text.
        int n = 0;
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, image.height()); ++y)
            for (int x = std::max(r.left, 0); x < std::min(r.right, image.width()); ++x) n += At(image, x, y) == colour;
        return n;
    }

    DialogAnswers answers;
    // Collects message boxes, so a test can check both their text and that none appeared.
    testing_support::ScriptedMessageBoxPresenter boxes;
};

TEST_F(SpectrumOverlayCommandsTest, ButtonThreeStoresTheLiveTraceAtOnceWithPeakHoldOff) {
    auto view = OpenView();
    Click(*view, kOverlayButtonPane1 + 2);
    EXPECT_TRUE(answers.titles.empty()) << "no question with peak hold off";
    ASSERT_TRUE(std::filesystem::exists(Slot(3)));
    std::string name;
    const auto pairs = PythonPairs(Slot(3), name);
    EXPECT_EQ(name, "Overlay 3");
    // The file holds the bins from first to last inclusive, one pair a bin, hence the added one in
    // the expected count.
    const unsigned first = left->GetFirstBin();
    const unsigned last = left->GetLastBin();
    ASSERT_EQ(pairs.size(), std::size_t(last - first + 1));
    for (unsigned k = first; k <= last; ++k) {
        const auto& [f, level] = pairs[k - first];
        // The tolerance grows with frequency, about 0.01 Hz at 1000 Hz, and the small constant
        // keeps it above zero for a bin at 0 Hz.
        EXPECT_NEAR(f, k * left->m_BinWidth, 1e-5 * f + 1e-9) << k;
        EXPECT_NEAR(level, left->GetValue(k, false), 1e-4) << k;
    }
    // Storing also shows the slot: the setting, the check box and the loaded curve have to agree.
    EXPECT_EQ(options.Overlays1[2].Shown, 1);
    EXPECT_TRUE(Check(*view, 0, 2)->isChecked());
    ASSERT_NE(view->Overlay(0, 2).curve, nullptr);
    EXPECT_GT(view->Overlay(0, 2).count, 0);
    // -12 is the live total; the held one would be -2.
    EXPECT_FLOAT_EQ(view->Overlay(0, 2).totalPower, -12.0f);
    EXPECT_EQ(TSpectraPlot::OverlaySourceChoice(), 0);
}

TEST_F(SpectrumOverlayCommandsTest, WithPeakHoldOnTheSourceIsAskedAndCancelStoresNothing) {
    options.PeakHold = 4;
    auto view = OpenView();
    // Cancel has to stop the store before the file is written and before the slot is ticked.
    answers.ok = false;
    Click(*view, kOverlayButtonPane1 + 2);
    EXPECT_EQ(answers.titles, std::vector<std::string>{"Select Data Source"});
    EXPECT_FALSE(std::filesystem::exists(Slot(3)));
    EXPECT_EQ(options.Overlays1[2].Shown, 0);

    answers.ok = true;
    answers.source = TOverlaySourceSelectDialog::kPeakHoldData;
    Click(*view, kOverlayButtonPane1 + 2);
    // The choice is kept as 1 for peak hold and 0 for live, not as the dialog's control id.
    EXPECT_EQ(TSpectraPlot::OverlaySourceChoice(), 1);
    const TOverlayData stored(0.0f, Slot(3), 0, false, false);
    // 1000 Hz may fall between two bins, which differ by 0.01 dB, so 0.02 is allowed. The live
    // trace lies 20 dB lower and could not pass.
    EXPECT_NEAR(stored.LevelAt(1000.0f), left->GetPeakHoldValue(left->FrequencyToBin(1000.0f)), 0.02f);
    EXPECT_FLOAT_EQ(stored.m_TotalPower, -2.0f);

    // Without asking, the last source is taken again; force takes the peak hold.
    answers.titles.clear();
    // The third argument allows the question and the fourth forces peak hold.
    view->StoreOverlay(1, 4, false, false, "Again");
    EXPECT_NEAR(TOverlayData(0.0f, Slot(5), 0, false, false).LevelAt(1000.0f),
                left->GetPeakHoldValue(left->FrequencyToBin(1000.0f)), 0.02f);
    // Set back to live first, so the 1 found afterwards can come only from the forced store, which
    // asks nothing although its third argument allows it.
    TSpectraPlot::SetOverlaySourceChoice(0);
    view->StoreOverlay(1, 5, true, true, "Forced");
    EXPECT_TRUE(answers.titles.empty());
    EXPECT_EQ(TSpectraPlot::OverlaySourceChoice(), 1);
    EXPECT_EQ(NameOf(Slot(6)), "Forced");
}

TEST_F(SpectrumOverlayCommandsTest, AForcedPeakHoldStoreWithPeakHoldOffStoresNothing) {
    auto view = OpenView();
    // SetUp turned peak hold off, so there is no held trace to store, and the live one must not be
    // stored in its place.
    view->StoreOverlay(1, 0, false, true, "Remote");
    EXPECT_FALSE(std::filesystem::exists(Slot(1)));
    // Slots and panes that do not exist do nothing either.
    view->StoreOverlay(1, 14, false, false, "x");
    // The view has one pane, counted from 1, so both 2 and 0 are out of range; slot 14 is one past
    // the last index.
    view->StoreOverlay(2, 0, false, false, "x");
    view->StoreOverlay(0, 0, false, false, "x");
    EXPECT_FALSE(std::filesystem::exists(Slot(1)));
    EXPECT_FALSE(std::filesystem::exists(Slot(1, false)));
    // Refused stores are silent: no message box either.
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(SpectrumOverlayCommandsTest, AStoreKeepsTheNameOfTheFileItReplaces) {
    WriteFlat(Slot(4), "Reference A", -70.0f);
    auto view = OpenView();
    Click(*view, kOverlayButtonPane1 + 3);
    EXPECT_EQ(NameOf(Slot(4)), "Reference A");
    // The old file was flat at -70 dB, so another level shows that the trace was replaced while
    // the name stayed.
    EXPECT_NE(TOverlayData(0.0f, Slot(4), 0, false, false).LevelAt(1000.0f), -70.0f);
    // A given name is taken, cut to 23 characters.
    view->StoreOverlay(1, 3, false, false, "A name of more than twenty-four characters");
    EXPECT_EQ(NameOf(Slot(4)), "A name of more than twe");
    // A file without a name gets the slot's.
    std::ofstream(Slot(9)) << "100\t1\n200\t2\n300\t3\n";
    // The question is allowed here, but none appears with peak hold off. Slot index 8 gives the
    // default name "Overlay 9".
    view->StoreOverlay(1, 8, true, false);
    EXPECT_EQ(NameOf(Slot(9)), "Overlay 9");
}

TEST_F(SpectrumOverlayCommandsTest, AMissingOverlayFolderIsReported) {
    // Has to be set before the view is opened. SetUp creates a different folder, so this one does
    // not exist.
    overlayFolder = dir.File("gone");
    auto view = OpenView();
    Click(*view, kOverlayButtonPane1);
    ASSERT_EQ(boxes.Count(), 1u);
    // rfind with position 0 tests whether the text starts with this string; the hint checked next
    // may stand anywhere.
    EXPECT_EQ(
        boxes.Texts()[0].rfind("The file folder \"" + dir.File("gone") + "\" does not exist (error code = 2).", 0), 0u);
    EXPECT_NE(boxes.Texts()[0].find("<File><Set Paths>"), std::string::npos);
}

TEST_F(SpectrumOverlayCommandsTest, AStoredBandTraceIsDrawnOnceWithTheSlotsOffset) {
    scaling.FreqScaleType = kFreqScaleOctave;
    scaling.OctaveNumber = 3;
    MakeSpectra();
    // The offset belongs to the display and must not reach the file. A band at -30.1 dB is stored
    // as -30.1 and drawn at -27.1; an offset applied at both steps would draw it at -24.1.
    options.Overlays1[0].OffsetDb = 3.0f;
    auto view = OpenView();
    Click(*view, kOverlayButtonPane1);
    const TOverlayData& shown = *view->Overlay(0, 0).curve;
    const TOverlayData file(0.0f, Slot(1), 0, false, false);
    for (unsigned band : {left->GetFirstBin() + 3, left->GetLastBin() - 2}) {
        const float f = left->BinToFrequency(band);
        EXPECT_NEAR(file.LevelAt(f), left->GetValue(band, false), 1e-4f) << "the file holds the trace";
        EXPECT_NEAR(shown.LevelAt(f), left->GetValue(band, false) + 3.0f, 1e-4f) << "drawn 3 dB above it, not 6";
    }
}

TEST_F(SpectrumOverlayCommandsTest, CompositesShowOnceBuiltAndFollowTheirSlots) {
    // Includes slots 1 and 2 in the first composite of pane 1.
    options.Composite1.Include[0] = options.Composite1.Include[1] = 1;
    auto view = OpenView();
    // Ticked before its sources exist: nothing can be made, nothing is shown.
    Click(*view, kOverlayCheckPane1 + kCompositeSlotC1);
    // The tick stays although there is nothing to draw, so the composite can appear as soon as its
    // sources do.
    EXPECT_EQ(options.Overlays1[kCompositeSlotC1].Shown, 1);
    EXPECT_FALSE(std::filesystem::exists(Slot(13)));
    EXPECT_EQ(view->Overlay(0, kCompositeSlotC1).curve, nullptr);

    WriteFlat(Slot(2), "Two", -50.0f);
    options.Overlays1[1].Shown = 1;
    Click(*view, kOverlayButtonPane1);  // slot 1 from the live trace: now both sources exist
    ASSERT_TRUE(std::filesystem::exists(Slot(13)));
    const TOverlayData& c1 = *view->Overlay(0, kCompositeSlotC1).curve;
    const float f = 1000.0f;
    // The expected mean is taken over amplitudes, not decibels. Levels of -30 and -50 dB become
    // 0.0316 and 0.0032, whose mean 0.0174 is about -35.2 dB, where a mean of the decibels would
    // be -40.
    const double a = std::pow(10.0, TOverlayData(0.0f, Slot(1), 0, false, false).LevelAt(f) / 20.0);
    const double b = std::pow(10.0, -50.0 / 20.0);
    EXPECT_NEAR(c1.LevelAt(f), 20.0 * std::log10((a + b) / 2.0), 1e-3);
    EXPECT_EQ(NameOf(Slot(13)), "") << "a new composite file has no name of its own";

    // Storing into an included slot rewrites the composite.
    for (unsigned k = 0; k < left->m_NumBins; ++k) SetLevel(*left, k, -90.0f, -90.0f);
    Click(*view, kOverlayButtonPane1);
    const TOverlayData rebuilt(0.0f, Slot(13), 0, false, false);
    // -90 dB is an amplitude of 10 to the power -4.5. Averaged with slot 2 at -50 dB it gives
    // about -55.9 dB.
    EXPECT_NEAR(rebuilt.LevelAt(f), 20.0 * std::log10((std::pow(10.0, -4.5) + b) / 2.0), 1e-3);

    // A record that cannot be made leaves the file as it was.
    const std::string before = NameOf(Slot(13)) + std::to_string(rebuilt.LevelAt(f));
    options.Composite1 = CompositeOverlaySettings{};
    options.Composite1.CompositeType = 1;
    // Both indexes name slot 2, and a difference of a slot with itself is refused.
    options.Composite1.FirstIndex = options.Composite1.SecondIndex = 1;
    view->BuildCompositeOverlay(1, kCompositeSlotC1);
    EXPECT_EQ(NameOf(Slot(13)) + std::to_string(TOverlayData(0.0f, Slot(13), 0, false, false).LevelAt(f)), before);
}

TEST_F(SpectrumOverlayCommandsTest, TheCompositeButtonEditsItsRecordAndShowsTheComposite) {
    WriteFlat(Slot(3), "Three", -40.0f);
    WriteFlat(Slot(5), "Five", -70.0f);
    auto view = OpenView(true);
    answers.fill = [](QDialog& d) {
        platform::FindControl<QAbstractButton>(&d, 1111)->click();  // Subtract: 3 from 5
        // These two choices come back in the record as indexes 2 and 4, meaning slots 3 and 5.
        platform::FindControl<QAbstractButton>(&d, 1121)->click();
        platform::FindControl<QAbstractButton>(&d, 1137)->click();
    };
    Click(*view, kOverlayButtonPane1 + kPaneControlIdStep + kCompositeSlotC2);  // C2 of pane 2: "R14.ovl"
    EXPECT_EQ(answers.titles, std::vector<std::string>{"Composite Overlay Setup"});
    EXPECT_EQ(options.Composite22.CompositeType, 1);
    EXPECT_EQ(options.Composite22.FirstIndex, 2);
    EXPECT_EQ(options.Composite22.SecondIndex, 4);
    // Pane 2 reads the right channel's files, which do not exist yet.
    EXPECT_EQ(options.Overlays2[kCompositeSlotC2].Shown, 1);
    // The left channel's slots 3 and 5 exist by now, but must not serve as sources for a composite
    // of the right channel.
    EXPECT_FALSE(std::filesystem::exists(Slot(14, false)));
    WriteFlat(Slot(3, false), "Three", -40.0f);
    WriteFlat(Slot(5, false), "Five", -70.0f);
    // Reloading builds the ticked composite now that its sources exist; no further click is
    // needed.
    view->ReloadOverlays();
    ASSERT_NE(view->Overlay(1, kCompositeSlotC2).curve, nullptr);
    // The first index less the second, taken in decibels: -40 - (-70) = 30.
    EXPECT_NEAR(view->Overlay(1, kCompositeSlotC2).curve->LevelAt(500.0f), 30.0f, 1e-4f);
    // Cancel changes nothing.
    answers.ok = false;
    answers.fill = nullptr;
    // Composite2 is the record for C1 of pane 2, while Composite22 above is the one for C2 of the
    // same pane.
    const CompositeOverlaySettings kept = options.Composite2;
    Click(*view, kOverlayButtonPane1 + kPaneControlIdStep + kCompositeSlotC1);
    EXPECT_EQ(options.Composite2, kept);
    EXPECT_EQ(options.Overlays2[kCompositeSlotC1].Shown, 0);
}

TEST_F(SpectrumOverlayCommandsTest, ShowAndHideTickTheSlotAndLoadOrFreeIt) {
    WriteFlat(Slot(5), "Five", -60.0f);
    auto view = OpenView();
    view->ShowOverlay(1, 4);
    EXPECT_TRUE(Check(*view, 0, 4)->isChecked());
    EXPECT_EQ(options.Overlays1[4].Shown, 1);
    ASSERT_NE(view->Overlay(0, 4).curve, nullptr);
    // Panes 3 and 2 lie beyond the single open pane and 0 below the first; slots 14 and -1 lie
    // just outside 0 to 13.
    for (const auto& [pane, slot] : std::vector<std::pair<int, int>>{{3, 4}, {2, 4}, {0, 4}, {1, 14}, {1, -1}})
        view->HideOverlay(pane, slot);
    EXPECT_EQ(options.Overlays1[4].Shown, 1) << "bad panes and slots do nothing";
    view->HideOverlay(1, 4);
    EXPECT_FALSE(Check(*view, 0, 4)->isChecked());
    EXPECT_EQ(options.Overlays1[4].Shown, 0);
    EXPECT_EQ(view->Overlay(0, 4).curve, nullptr);
    // The check box itself: ticked by the user, the slot follows.
    Check(*view, 0, 4)->click();
    EXPECT_EQ(options.Overlays1[4].Shown, 1);
    EXPECT_NE(view->Overlay(0, 4).curve, nullptr);
}

TEST_F(SpectrumOverlayCommandsTest, AViewOpenedWithAShownSlotDrawsItsFileAndForgetsADeletedOne) {
    // Set before the view opens, so the file is loaded on opening, without a click.
    options.Overlays1[1].Shown = 1;
    WriteFlat(Slot(2), "Line at -60", -60.0f);
    auto view = OpenView();
    const QImage image = Picture(*view);
    const PixelRect pane = view->PaneRect(0);
    // -60 dB is 60 of the 120 dB above the bottom edge: in a pane 300 pixels high, 150 pixels up.
    const int row = pane.bottom - int(60.0 * pane.Height() / 120.0);
    const uint32_t colour = options.Overlays1[1].Color;
    // Three rows allow for rounding of the line's position, and a tenth of the width may be
    // missing or covered.
    EXPECT_GT(Count(image, PixelRect{pane.left, row - 1, pane.right, row + 2}, colour), pane.Width() * 9 / 10);
    EXPECT_EQ(Count(image, PixelRect{pane.left, pane.top, pane.right, row - 3}, colour), 0);
    std::filesystem::remove(Slot(2));
    view->ReloadOverlays();
    EXPECT_EQ(view->Overlay(0, 1).curve, nullptr);
    // The picture has to be drawn anew after the reload before the old line's pixels are counted.
    view->Invalidate(true);
    EXPECT_EQ(Count(Picture(*view), pane, colour), 0);
}

TEST_F(SpectrumOverlayCommandsTest, TheLegendNamesEachSlotAfterItsFile) {
    // An empty name gives the slot's default. Slot index 6 also drops names starting with
    // "composite" in either case, while index 5 keeps such a name. Legend names are cut to 24
    // characters, one more than a stored name may have.
    const struct {
        int slot;
        const char* file;
        const char* shown;
    } cases[] = {{0, "Mains hum", "Mains hum"},
                 {6, "Composite old", "Overlay 7"},
                 {6, "composite", "Overlay 7"},
                 {5, "Composite", "Composite"},
                 {2, "", "Overlay 3"},
                 {12, "", "Composite 1"},
                 {13, "", "Composite 2"},
                 {13, "C2 of two", "C2 of two"},
                 {1, "A name of twenty-five chr", "A name of twenty-five ch"}};
    for (const auto& c : cases) EXPECT_EQ(OverlayLegendName(c.slot, c.file), c.shown) << c.slot << " " << c.file;

    // On screen the row shows the file's name: a longer name takes more of the row.
    options.Overlays1[0].Color = MakeRgb(0, 0, 255);
    auto view = OpenView();
    const PixelRect& check = view->OverlayLayout().rows[0][0].check;
    // Starts 14 pixels right of the check box's left edge to leave out the box itself, and runs to
    // the edge of the window.
    const PixelRect row{check.left + 14, check.top - 4, view->GetClientRect().right, check.top + 14};
    // The text is smoothed: its pixels are bluish rather than exactly the slot's blue.
    auto bluish = [&](const QImage& image) {
        int n = 0;
        for (int y = row.top; y < row.bottom; ++y)
            for (int x = row.left; x < std::min(row.right, image.width()); ++x) {
                const QRgb p = image.pixel(x, y);
                // Blue must exceed the stronger of red and green by more than 60: (100, 100, 255)
                // counts, while grey and the pale (200, 200, 255) do not.
                n += qBlue(p) - std::max(qRed(p), qGreen(p)) > 60;
            }
        return n;
    };
    WriteFlat(Slot(1), "W", -60.0f);
    view->Invalidate(true);
    const int shortName = bluish(Picture(*view));
    // The file is rewritten behind the view's back and only a redraw follows, so the legend has to
    // pick up the new name without ReloadOverlays.
    WriteFlat(Slot(1), "WWWWWWWWWW", -60.0f);
    view->Invalidate(true);
    const int longName = bluish(Picture(*view));
    // Makes sure the short name was drawn at all; with a count of zero the ratio below would prove
    // little.
    EXPECT_GT(shortName, 5);
    EXPECT_GT(longName, 3 * shortName);
}

TEST_F(SpectrumOverlayCommandsTest, TextExportsWithPeakHoldOnAskTheSourceQuestion) {
    options.PeakHold = 2;
    auto view = OpenView();
    answers.source = TOverlaySourceSelectDialog::kPeakHoldData;
    std::vector<std::string> checkedAtStart;
    answers.fill = [&](QDialog& d) {
        // Records which source is selected when the dialog opens, before the script makes its own
        // choice.
        checkedAtStart.push_back(platform::IsControlChecked(d, TOverlaySourceSelectDialog::kPeakHoldData) ? "held"
                                                                                                          : "live");
    };
    view->CopyAsText();
    EXPECT_EQ(answers.titles, std::vector<std::string>{"Select Data Source"});
    EXPECT_TRUE(view->CopiesPeakHold());
    {
        // The inner block ends the clipboard session before the next copy needs the clipboard.
        platform::ClipboardSession clipboard;
        const auto bytes = clipboard->GetData(platform::kClipboardText);
        ASSERT_TRUE(bytes);
        const std::string text(bytes->begin(), bytes->end());
        // The conversion to int drops the decimals, so a held level of -10.25 is searched as a tab
        // and "-10". The live level, 20 dB lower, would not match.
        EXPECT_NE(text.find("\t" + std::to_string(int(left->GetPeakHoldValue(view->FirstVisible())))),
                  std::string::npos);
    }
    // The copy's next question starts from its last answer; the file export has its own.
    answers.ok = false;
    view->CopyAsText();
    view->SaveAsTextFile();
    // The first copy starts from live, the second from the held answer just given, and the file
    // export from its own untouched choice.
    EXPECT_EQ(checkedAtStart, (std::vector<std::string>{"live", "held", "live"}));
    EXPECT_TRUE(view->CopiesPeakHold()) << "Cancel keeps the choice";
    EXPECT_FALSE(view->SavesPeakHold());
}

TEST_F(SpectrumOverlayCommandsTest, OverlayOptionsOkTakesTheCopyAndTheLegendWidth) {
    WriteFlat(Slot(2), "Before", -60.0f);
    // The second pass opens a new view with the meter on, to show that the legend's width and the
    // meter's add up.
    for (bool meter : {false, true}) {
        SCOPED_TRACE(meter ? "with the power meter" : "without it");
        options.ShowPowerMeter = meter ? 1 : 0;
        auto view = OpenView();
        answers.fill = [](QDialog& d) {
            platform::SetControlText(d, OverlayOptionsIds::kLegendSize, "20");
            // Row controls count from 1, so row 2 edits Overlays1[1] and the file Slot(2).
            platform::SetControlText(d, OverlayRowControls(2).legend, "After");
            platform::SetControlText(d, OverlayRowControls(2).offset, "-6");
        };
        Click(*view, kOverlayOptionsPane1);
        EXPECT_EQ(answers.titles.back(), "Overlay Options");
        EXPECT_EQ(options.OverlayLegendSize, 20);
        EXPECT_FLOAT_EQ(options.Overlays1[1].OffsetDb, -6.0f);
        // The new legend text goes into the slot's file, not into the settings.
        EXPECT_EQ(NameOf(Slot(2)), "After");
        // 8 pixels a character and 40 fixed: 20 characters give 200, or 266 with the meter.
        EXPECT_EQ(view->Margins().right, 40 + 8 * 20 + (meter ? 66 : 0));
        // Cancel leaves the settings as they were.
        answers.fill = [](QDialog& d) { platform::SetControlText(d, OverlayOptionsIds::kLegendSize, "11"); };
        answers.ok = false;
        Click(*view, kOverlayOptionsPane1);
        EXPECT_EQ(options.OverlayLegendSize, 20);
        answers.ok = true;
        // Puts the size and offset back, so the second pass has to make the changes itself and not
        // find them already there.
        options.OverlayLegendSize = 10;
        options.Overlays1[1].OffsetDb = 0.0f;
    }
}

}  // namespace
