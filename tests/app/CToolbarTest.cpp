/*
 * Checks a bar with transport buttons, an averaging list, a position bar with two times and a
 * configuration list, which reads and writes the records of a main frame. The fixture builds the
 * frame, a configuration folder and the bar, and keeps the outgoing commands in a recording links
 * object. A test first writes its files, then calls Create with a mode, which makes and places the
 * controls. After that it changes the frame's records, calls the matching fill or update method,
 * and reads widgets, texts, pixels or calls back. Waves are owned by the fixture and only lent to
 * the frame, so the frame's pointers are cleared before their objects go.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/OperatingMode.h"
#include "analysis/TSpectralData.h"
#include "app/AverageBlockCounts.h"
#include "app/CToolBtn.h"
#include "app/CToolbar.h"
#include "app/FrameFixture.h"
#include "app/PaintEvents.h"
#include "app/RecordingToolbarLinks.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RgbColour.h"
#include "platform/ui/SystemColours.h"
#include "support/FrameRecordsAccess.h"
#include "support/QtTestApp.h"
#include "wavedata/TWaveFile.h"

namespace {

using platform::PixelRect;
using Calls = std::vector<std::string>;

class ToolbarTest : public FrameFixture {
protected:
    // Holds the widest layout: in recorder mode the configuration list starts at 650 and is 320
    // wide, so it ends before 970.
    static constexpr int kWidth = 1000;

    void SetUp() override {
        FrameFixture::SetUp();
        testing_support::QtTestApp();
        frame = std::make_unique<CMainFrame>();
        configFolder = GetFolder(RecordsOf(*frame).m_DataPaths, kConfigFolder);
        // Tests write files here before the controls exist, so the folder is made now; one that
        // already exists is no error.
        std::filesystem::create_directories(configFolder);
        // The tests in which the frame has to reach the bar set the frame's toolbar pointer
        // themselves.
        bar = std::make_unique<CToolbar>(*frame, nullptr, &links);
        bar->resize(kWidth, CToolbar::kBarHeight);
    }
    void TearDown() override {
        // The frame only borrows the bar and the wave. Both pointers are cleared before the
        // objects are destroyed, and the frame goes last because the bar works on its records.
        RecordsOf(*frame).m_pToolbar = nullptr;
        RecordsOf(*frame).m_pWaveFile = nullptr;
        bar.reset();
        wave.reset();
        frame.reset();
        FrameFixture::TearDown();
    }

    // The mode is set first, so the controls are laid out for it as they are created and tests
    // need no separate arranging. The configuration list is filled here as well, so its files must
    // be written beforehand.
    void Create(int mode) {
        bar->SetLayoutMode(mode);
        bar->CreateControls();
    }
    // A memory wave of `capacity` frames holding `length` valid ones at `rate`, current in the frame.
    TWaveFile& OpenWave(uint32_t capacity, uint32_t length, uint32_t rate = 1000) {
        // Assigning to `wave` destroys the previous one, so the frame lets go of it first. A
        // reference returned by an earlier call is dead from then on.
        RecordsOf(*frame).m_pWaveFile = nullptr;
        wave = std::make_unique<TWaveFile>(capacity, TWaveFormat(rate, 1, 2), dir.Path().string());
        // The constructor takes the capacity only. With the default rate of 1000 one frame lasts a
        // millisecond, so 90500 frames are 90.5 s.
        wave->m_Length = length;
        RecordsOf(*frame).m_pWaveFile = wave.get();
        return *wave;
    }
    void MakeConfigFiles(const std::vector<std::string>& names) {
        // The listing tests need the name alone, so a bare section heading does as content.
        for (const std::string& name : names) WriteFile(configFolder + "/" + name, "[Analyzer]\r\n");
    }
    std::vector<std::string> ListTexts() const {
        std::vector<std::string> texts;
        QComboBox* list = bar->ConfigurationList();
        for (int i = 0; i < list->count(); ++i) texts.push_back(list->itemText(i).toStdString());
        return texts;
    }
    QImage Render() {
        // The client area is two pixels smaller each way than the bar. Paint draws texts and
        // frames in its coordinates, and the child controls do not appear in the image.
        QImage image(kWidth - 2, CToolbar::kBarHeight - 2, QImage::Format_RGB32);
        platform::Canvas canvas(image);
        bar->Paint(canvas);
        return image;
    }
    static QRgb Face() { return platform::ToQRgb(platform::SystemColour(platform::SystemColourRole::ButtonFace)); }
    // The smallest rectangle of `area` holding pixels that are not the face colour.
    static QRect InkBounds(const QImage& image, const QRect& area) {
        // Begins as a null rectangle, which joined with a pixel gives just that pixel. Without any
        // ink it stays null with a right edge of -1, so the checks for text near a right edge fail
        // as they should.
        QRect ink;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixel(x, y) != Face()) ink |= QRect(x, y, 1, 1);
        return ink;
    }
    // Shows the bar and lets every paint it asked for happen.
    void ShowSettled() {
        bar->show();
        QApplication::processEvents();
        // The second round takes up whatever the first one's paints asked for, so a recorder
        // installed afterwards starts with nothing pending.
        QApplication::processEvents();
    }

    RecordingToolbarLinks links;
    std::unique_ptr<CMainFrame> frame;
    // Declared after the links and the frame it uses, so it is destroyed before them.
    std::unique_ptr<CToolbar> bar;
    std::unique_ptr<TWaveFile> wave;
    std::string configFolder;
};

// ---- layout by mode

TEST_F(ToolbarTest, EachModeShowsItsControlsAndTextsWhereTheyBelong) {
    struct Row {
        int mode;
        std::map<int, int> buttonX;  // the buttons shown, by id
        QRect averagingList;         // x, y, width
        QRect positionBar;           // empty: hidden
        QRect configurationList;
        int avgRight;
        int positionTimeRight;
        QRect positionTimeBox;
        int endTimeLeft;
        QRect endTimeBox;
    };
    // Buttons are 40 wide with gaps of 2, hence 2, 44, 86, 128 and 170. In recorder mode 402 comes
    // last, after the buttons with higher ids. The height of 1 in the list rectangles only fills
    // the field and is not compared.
    const Row rows[] = {
        {kModeRealTime,
         {{401, 2}, {402, 44}},
         QRect(146, 6, 66, 1),
         QRect(),
         QRect(250, 6, 320, 1),
         142,
         0,
         QRect(),
         0,
         QRect()},
        {kModePostProcess,
         {{401, 2}, {402, 44}, {405, 86}, {406, 128}},
         QRect(230, 6, 66, 1),
         QRect(374, 9, 150, 16),
         QRect(610, 6, 320, 1),
         228,
         372,
         QRect(300, 5, 72, 17),
         527,
         QRect(526, 5, 74, 17)},
        {kModeRecorder,
         {{403, 2}, {404, 44}, {405, 86}, {406, 128}, {402, 170}},
         QRect(272, 6, 66, 1),
         QRect(416, 9, 150, 16),
         QRect(650, 6, 320, 1),
         270,
         414,
         QRect(342, 5, 72, 17),
         569,
         QRect(568, 5, 74, 17)},
    };
    // The controls are made once and then rearranged for each mode, so a control hidden by one
    // mode has to come back in the next.
    Create(kModeRealTime);
    // A wave of 90.5 s at 1.25 s gives both times some text to place.
    OpenWave(200000, 90500).Seek(1250);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        bar->SetLayoutMode(row.mode);
        bar->ArrangeControls();
        for (int id = 401; id <= 406; ++id) {
            CToolBtn* button = bar->Button(id);
            ASSERT_NE(button, nullptr);
            const auto shown = row.buttonX.find(id);
            // isHidden() tells whether the control itself was hidden. isVisible() would be false
            // throughout, as the bar is not shown in this test.
            EXPECT_EQ(!button->isHidden(), shown != row.buttonX.end()) << id;
            if (shown != row.buttonX.end()) {
                EXPECT_EQ(button->geometry(), QRect(shown->second, 1, 40, 32)) << id;
            }
        }
        for (auto [list, expected] : {std::pair{bar->AveragingList(), row.averagingList},
                                      std::pair{bar->ConfigurationList(), row.configurationList}}) {
            // Both lists stay in each of the modes; only their place changes.
            EXPECT_FALSE(list->isHidden());
            EXPECT_EQ(list->geometry().topLeft(), expected.topLeft());
            EXPECT_EQ(list->width(), expected.width());
            // The client area is kBarHeight - 2 high, so its last row has the number kBarHeight -
            // 3.
            EXPECT_LE(list->geometry().bottom(), CToolbar::kBarHeight - 3);  // the closed list fits the bar
        }
        EXPECT_EQ(bar->PositionBar()->isHidden(), row.positionBar.isEmpty());
        if (!row.positionBar.isEmpty()) {
            EXPECT_EQ(bar->PositionBar()->geometry(), row.positionBar);
        }
        EXPECT_EQ(ToQRect(bar->PositionTimeBox()), row.positionTimeBox);
        EXPECT_EQ(ToQRect(bar->EndTimeBox()), row.endTimeBox);

        // "Avg" ends at its x; the position time ends at its x, the end time starts at its x.
        const QImage image = Render();
        // Looks only at the 40 pixels left of the text's right edge. The last inked column may
        // fall up to 3 short of that edge: for 142 it lies between 139 and 141.
        const QRect avg = InkBounds(image, QRect(row.avgRight - 40, 5, 40, 22));
        EXPECT_GE(avg.right(), row.avgRight - 3);
        EXPECT_LT(avg.right(), row.avgRight);
        EXPECT_GE(avg.top(), 9);
        if (row.mode == kModeRealTime) {
            EXPECT_EQ(bar->PositionTimeText(), "");
            EXPECT_EQ(bar->EndTimeText(), "");
            continue;
        }
        // At 1000 frames a second, frame 1250 is 1.250 s and the length of 90500 is 1:30.500.
        EXPECT_EQ(bar->PositionTimeText(), "1.250");
        EXPECT_EQ(bar->EndTimeText(), "1:30.500");
        const QRect position = InkBounds(image, QRect(row.positionTimeRight - 70, 5, 70, 22));
        EXPECT_GE(position.right(), row.positionTimeRight - 3);
        EXPECT_LT(position.right(), row.positionTimeRight);
        // The end time is aligned left, so here the first inked column counts: it may start up to
        // 2 pixels after its x.
        const QRect end = InkBounds(image, QRect(row.endTimeLeft, 5, 70, 22));
        EXPECT_GE(end.left(), row.endTimeLeft);
        EXPECT_LE(end.left(), row.endTimeLeft + 2);
    }
}

TEST_F(ToolbarTest, APositionChangeRepaintsTheTimeBoxesOnly) {
    Create(kModePostProcess);
    // Frame 400 of 1000 is also 400 on the bar's scale, which runs from 0 to 1000.
    OpenWave(2000, 1000).Seek(400);
    ShowSettled();
    PaintEventRecorder paints;
    // Installed only after the bar has settled, so the paints of its first showing are not
    // counted.
    bar->Client()->installEventFilter(&paints);
    // What the bar itself repainted: the client area under the moving bar is Qt's to redraw.
    auto repainted = [&] {
        // No events are processed here, so the boxes must have been painted within
        // UpdateFilePosition itself. Clearing the list lets the next call be judged alone.
        QRegion all;
        for (const QRegion& r : paints.regions) all += r;
        paints.Clear();
        return all - QRegion(bar->PositionBar()->geometry());
    };

    bar->UpdateFilePosition(false);
    EXPECT_EQ(repainted(), QRegion(300, 5, 72, 17));
    EXPECT_EQ(bar->PositionBar()->value(), 400);
    // With true the end time is painted as well; with false only the position's box is.
    bar->UpdateFilePosition(true);
    EXPECT_EQ(repainted(), QRegion(300, 5, 72, 17) + QRegion(526, 5, 74, 17));
    // The recorder is local, while the bar lives on until TearDown.
    bar->Client()->removeEventFilter(&paints);
}

TEST_F(ToolbarTest, ArrangingForAnotherModeRepaintsTheTexts) {
    Create(kModeRealTime);
    ShowSettled();
    PaintEventRecorder paints;
    bar->Client()->installEventFilter(&paints);
    bar->SetLayoutMode(kModeRecorder);
    bar->ArrangeControls();
    // Rearranging may leave its paints in the event queue, so they are carried out before the
    // regions are read.
    QApplication::processEvents();
    // The pieces are joined, because a text may be painted in several parts; what counts is that
    // nothing of its rectangle is left over.
    QRegion painted;
    for (const QRegion& r : paints.regions) painted += r;
    // The end time sits where no control was before: it is painted all the same.
    for (const QRect& text : {QRect(230, 5, 40, 17), QRect(342, 5, 72, 17), QRect(568, 5, 74, 17)})
        EXPECT_TRUE((QRegion(text) - painted).isEmpty()) << text.x();
    bar->Client()->removeEventFilter(&paints);
}

// ---- configuration list

TEST_F(ToolbarTest, TheConfigurationListHoldsTheFolderFilesSortedWithoutRegardToCase) {
    // Sorting with regard to case would put C ahead of b. The ending is matched in either case and
    // dropped from the text, while `notes.txt` and `A.cfg.bak` stay out.
    MakeConfigFiles({"b.cfg", "A.cfg", "-Undo.cfg", "C.CFG", "notes.txt", "A.cfg.bak"});
    // A folder with a matching name must not be listed as a configuration.
    std::filesystem::create_directories(configFolder + "/d.cfg");
    Create(kModeRealTime);
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"Load Configuration", "-Undo", "A", "b", "C"}));
    // The entry keeps the file name as it is on the disk, capitals included, because loading needs
    // the real name and not the text shown.
    EXPECT_EQ(bar->ConfigurationEntries().back().fileName, "C.CFG");
    EXPECT_EQ(bar->ConfigurationList()->currentIndex(), 0);
    EXPECT_FALSE(bar->ConfigurationList()->isEditable());
}

TEST_F(ToolbarTest, AFolderWithoutConfigurationsListsOnlyLoadConfiguration) {
    MakeConfigFiles({"readme.txt"});
    Create(kModeRealTime);
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"Load Configuration"}));
    // A folder that is not there lists the same.
    std::filesystem::remove_all(configFolder);
    // The controls are already there, so the list is filled again directly to read the changed
    // folder.
    bar->FillConfigurationList();
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"Load Configuration"}));
}

TEST_F(ToolbarTest, TheCurrentNameSelectsItsEntryAndReachesTheFrame) {
    MakeConfigFiles({"Bench.cfg", "-Undo.cfg"});
    Create(kModeRealTime);
    struct Row {
        const char* name;
        const char* kept;  // the name the toolbar and the frame keep
        int selected;
    };
    // The list reads "Load Configuration", "-Undo", "Bench", so Bench is 2. A name is matched
    // without regard to case but kept as given: "bench" selects 2 and stays "bench". "-Undo" in
    // either spelling is turned into an empty name, and a name without an entry is kept while the
    // list falls back to 0.
    const Row rows[] = {
        {"Bench", "Bench", 2}, {"bench", "bench", 2},         {"-Undo", "", 0},
        {"-UNDO", "", 0},      {"Elsewhere", "Elsewhere", 0}, {"", "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        bar->SetConfigurationName(row.name);
        EXPECT_STREQ(bar->GetConfigurationName(), row.kept);
        EXPECT_STREQ(RecordsOf(*frame).m_CurrentConfigName, row.kept);
        EXPECT_EQ(bar->ConfigurationList()->currentIndex(), row.selected);
    }
    // The frame's own call shows its name in the list.
    std::strcpy(RecordsOf(*frame).m_CurrentConfigName, "Bench");
    // The frame reaches the toolbar through this pointer.
    RecordsOf(*frame).m_pToolbar = bar.get();
    frame->ShowConfigurationInToolbar();
    EXPECT_EQ(bar->ConfigurationList()->currentText(), "Bench");
    frame->ToolbarClearConfigurationName();
    EXPECT_STREQ(RecordsOf(*frame).m_CurrentConfigName, "");
    EXPECT_EQ(bar->ConfigurationList()->currentIndex(), 0);
}

TEST_F(ToolbarTest, ChoosingAConfigurationStopsAndHandsItsRealFileOverToLoad) {
    MakeConfigFiles({"b.cfg", "A.cfg", "-Undo.cfg", "C.CFG"});
    Create(kModeRealTime);
    struct Row {
        int index;
        const char* file;  // loaded; null: nothing happens
        const char* name;
    };
    // Sorted, the entries are 0 "Load Configuration", 1 "-Undo", 2 "A", 3 "b" and 4 "C". The undo
    // entry loads its file but leaves the current name empty, while entry 0 is only a heading.
    const Row rows[] = {
        {2, "A.cfg", "A"},
        {4, "C.CFG", "C"},
        {1, "-Undo.cfg", ""},
        {0, nullptr, "-"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        links.calls.clear();
        // "-" matches no file, so a name left alone can be told from one that was cleared. It goes
        // into both places that are compared below.
        std::strcpy(RecordsOf(*frame).m_CurrentConfigName, "-");
        bar->SetConfigurationName("-");
        // Qt emits `activated` for a user's choice and not when code sets the index, so the signal
        // is raised by hand here.
        emit bar->ConfigurationList()->activated(row.index);
        if (row.file == nullptr) {
            EXPECT_EQ(links.calls, Calls{});
        } else {
            // The order counts: the run is stopped before the new settings are loaded.
            EXPECT_EQ(links.calls, (Calls{"OnStop", "Load " + configFolder + "/" + row.file}));
        }
        EXPECT_STREQ(bar->GetConfigurationName(), row.name);
        EXPECT_STREQ(RecordsOf(*frame).m_CurrentConfigName, row.name);
    }
}

TEST_F(ToolbarTest, AChoiceBeforeTheControlsExistIsIgnored) {
    MakeConfigFiles({"A.cfg"});
    // The file exists, but no list has been filled yet, so index 1 has no entry to refer to.
    bar->OnConfigurationChosen(1);
    EXPECT_EQ(links.calls, Calls{});
    Create(kModeRealTime);
    // The same call with the same index works once the entries are there.
    bar->OnConfigurationChosen(1);
    EXPECT_EQ(links.calls, (Calls{"OnStop", "Load " + configFolder + "/A.cfg"}));
}

// ---- averaging list

TEST_F(ToolbarTest, FreeRunAveragingListsTheBlockCountsAndShowsTheNearestOne) {
    Create(kModeRealTime);
    // Mode 0 makes the list hold block counts; the other modes tested below make it hold speeds.
    RecordsOf(*frame).m_FftSettings.AverageMode = 0;
    RecordsOf(*frame).m_FftSettings.AverageBlocks = 1;
    bar->FillAveragingList();
    QComboBox* list = bar->AveragingList();
    // An assertion, because the loop reads 30 items and 30 texts.
    ASSERT_EQ(list->count(), 30);
    const char* texts[] = {"1",   "2",   "3",   "4",   "5",   "6",   "7",   "8",   "9",    "10",
                           "15",  "20",  "30",  "40",  "50",  "60",  "70",  "80",  "90",   "100",
                           "200", "300", "400", "500", "600", "700", "800", "900", "1000", "Infinite"};
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(list->itemText(i).toStdString(), texts[i]);
        // The number to apply travels as the item's data, so "Infinite" can stand for 100000
        // blocks.
        EXPECT_EQ(list->itemData(i).toInt(), i == 29 ? 100000 : std::atoi(texts[i]));
    }
    EXPECT_FALSE(list->isEditable());
    EXPECT_TRUE(list->isEnabled());

    struct Row {
        int blocks;
        const char* shown;
    };
    // The nearest count is shown, and a tie goes up: 25 lies midway between 20 and 30 and gives
    // 30, while 24 gives 20. Between 10 and 15 the change falls between 12 and 13. Above 1000 the
    // list keeps 1000 up to and including 2000, and from 2001 on it shows "Infinite". Zero and
    // negative values show the first entry.
    const Row rows[] = {
        {0, "1"},
        {1, "1"},
        {7, "7"},
        {10, "10"},
        {11, "10"},
        {12, "10"},
        {13, "15"},
        {17, "15"},
        {18, "20"},
        {24, "20"},
        {25, "30"},
        {34, "30"},
        {35, "40"},
        {94, "90"},
        {95, "100"},
        {120, "100"},
        {149, "100"},
        {150, "200"},
        {249, "200"},
        {250, "300"},
        {949, "900"},
        {950, "1000"},
        {1999, "1000"},
        {2000, "1000"},
        {2001, "Infinite"},
        {100000, "Infinite"},
        {INT_MAX, "Infinite"},
        {-5, "1"},
    };
    for (const Row& row : rows) {
        RecordsOf(*frame).m_FftSettings.AverageBlocks = row.blocks;
        bar->FillAveragingList();
        EXPECT_EQ(list->currentText().toStdString(), row.shown) << row.blocks;
    }
}

TEST_F(ToolbarTest, OtherAveragingModesListTheSpeeds) {
    Create(kModeRealTime);
    for (uint16_t mode : {uint16_t(1), uint16_t(2)}) {
        RecordsOf(*frame).m_FftSettings.AverageMode = mode;
        // The speed is used directly as the index into the names, so 3 selects the fourth entry.
        RecordsOf(*frame).m_FftSettings.AverageSpeed = 3;
        bar->FillAveragingList();
        QComboBox* list = bar->AveragingList();
        ASSERT_EQ(list->count(), 5);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(list->itemText(i).toStdString(), kAverageSpeedNames[i]);
        EXPECT_EQ(list->currentText(), "Slow");
    }
}

TEST_F(ToolbarTest, AnAveragingChoiceAppliesItAndForgetsTheConfigurationName) {
    MakeConfigFiles({"A.cfg"});
    Create(kModeRealTime);
    struct Row {
        uint16_t mode;
        int index;
        int blocks;
        int speed;
    };
    // Mode 0 stores the chosen item's count, so index 20 gives 200 blocks and the speed stays 0.
    // Mode 1 stores the index itself as the speed and leaves the blocks at 1.
    const Row rows[] = {{0, 29, 100000, 0}, {0, 20, 200, 0}, {0, 0, 1, 0}, {1, 4, 1, 4}, {1, 0, 1, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        RecordsOf(*frame).m_FftSettings.AverageMode = row.mode;
        RecordsOf(*frame).m_FftSettings.AverageBlocks = 1;
        RecordsOf(*frame).m_FftSettings.AverageSpeed = 0;
        // The list must be filled for this row's mode first, or the index would refer to the
        // previous row's items.
        bar->FillAveragingList();
        // Selects a real entry, so that the clearing of both names and the return to index 0 can
        // be seen.
        bar->SetConfigurationName("A");
        links.calls.clear();
        emit bar->AveragingList()->activated(row.index);
        EXPECT_EQ(RecordsOf(*frame).m_FftSettings.AverageBlocks, row.blocks);
        EXPECT_EQ(RecordsOf(*frame).m_FftSettings.AverageSpeed, row.speed);
        EXPECT_EQ(links.calls, Calls{"ApplyAveragingSettings"});
        EXPECT_STREQ(bar->GetConfigurationName(), "");
        EXPECT_STREQ(RecordsOf(*frame).m_CurrentConfigName, "");
        EXPECT_EQ(bar->ConfigurationList()->currentIndex(), 0);
    }
}

// ---- the position bar and the file position

TEST_F(ToolbarTest, TheArrowsStepByTenAndStopAtTheEnds) {
    Create(kModePostProcess);
    // With a length of 1000 one unit of the bar is one frame, so the bar and the wave must show
    // the same number.
    TWaveFile& w = OpenWave(2000, 1000);
    QScrollBar* scroll = bar->PositionBar();
    struct Row {
        uint32_t from;
        QAbstractSlider::SliderAction action;
        int bar;
        uint32_t frame;
    };
    // A single step moves by 10 and a page by 100. Steps past an end stop there: 5 less 10 gives
    // 0, and 950 plus 100 gives 1000.
    const Row rows[] = {
        {5, QAbstractSlider::SliderSingleStepSub, 0, 0},
        {995, QAbstractSlider::SliderSingleStepAdd, 1000, 1000},
        {500, QAbstractSlider::SliderSingleStepAdd, 510, 510},
        {500, QAbstractSlider::SliderPageStepSub, 400, 400},
        {950, QAbstractSlider::SliderPageStepAdd, 1000, 1000},
        {30, QAbstractSlider::SliderPageStepSub, 0, 0},
        // Jumps to an end are not steps of this bar: nothing moves.
        {500, QAbstractSlider::SliderToMinimum, 500, 500},
        {500, QAbstractSlider::SliderToMaximum, 500, 500},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.from);
        w.Seek(row.from);
        bar->UpdateFilePosition(true);
        // Makes sure the bar starts from the wave's position, since a step is counted from there.
        ASSERT_EQ(scroll->value(), int(row.from));
        scroll->triggerAction(row.action);
        EXPECT_EQ(scroll->value(), row.bar);
        // Qt moves the slider position first, then signals the action and afterwards takes that
        // position as the value. The handler therefore has to correct the position as well, above
        // all for the jumps that must not move anything.
        EXPECT_EQ(scroll->sliderPosition(), row.bar);
        EXPECT_EQ(w.GetPosition(), row.frame);
    }
}

TEST_F(ToolbarTest, DraggingSeeksToTheSameShareOfTheWave) {
    Create(kModePostProcess);
    for (uint32_t length : {1000u, 48000u, 44100u * 7u + 13u}) {
        // The capacity is larger than the length, so holding a drag at the end below is due to the
        // length and not to the capacity.
        TWaveFile& w = OpenWave(length + 100, length, 48000);
        for (int p : {0, 1, 333, 500, 999, 1000}) {
            SCOPED_TRACE(std::to_string(length) + " " + std::to_string(p));
            bar->OnHScroll(CToolbar::ScrollCode::ThumbTrack, p);
            EXPECT_EQ(w.GetPosition(), uint32_t(uint64_t(p) * length / 1000));
            // Both conversions truncate, so the bar may end one below the dragged value. With
            // 308713 frames, 333 seeks to frame 102801, and that frame gives 332 on the bar.
            EXPECT_EQ(bar->PositionBar()->value(), int(uint64_t(1000) * w.GetPosition() / length));
        }
        // Out of the bar's range: held at its ends.
        bar->OnHScroll(CToolbar::ScrollCode::ThumbPosition, 1200);
        EXPECT_EQ(w.GetPosition(), length);
        bar->OnHScroll(CToolbar::ScrollCode::ThumbTrack, -20);
        EXPECT_EQ(w.GetPosition(), 0u);
    }
}

TEST_F(ToolbarTest, TheBarShowsTheTruncatedShareOfThePosition) {
    Create(kModeRecorder);
    struct Row {
        uint32_t position;
        uint32_t length;
        int bar;
    };
    // Shares are cut off, not rounded: 2 of 3 is 666. A position past the length is held at 1000,
    // and a length of 0 gives 0 without a division.
    const Row rows[] = {
        {0, 1000, 0},       {1, 3, 333},  {2, 3, 666},        {3, 10, 300}, {999, 1000, 999},
        {1000, 1000, 1000}, {7, 7, 1000}, {1500, 1000, 1000}, {5, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.position) + "/" + std::to_string(row.length));
        // The capacity of 2000 lets the wave take position 1500 although only 1000 frames are
        // valid.
        OpenWave(2000, row.length).Seek(row.position);
        bar->UpdateFilePosition(false);
        EXPECT_EQ(bar->PositionBar()->value(), row.bar);
    }
    RecordsOf(*frame).m_pWaveFile = nullptr;
    bar->UpdateFilePosition(true);
    EXPECT_EQ(bar->PositionBar()->value(), 0);
    bar->OnHScroll(CToolbar::ScrollCode::ThumbTrack, 600);  // nothing to seek: back to 0
    EXPECT_EQ(bar->PositionBar()->value(), 0);
}

TEST_F(ToolbarTest, InRealTimeModeThePositionBarIsHiddenAndScrollingDoesNothing) {
    Create(kModeRealTime);
    TWaveFile& w = OpenWave(2000, 1000);
    w.Seek(300);
    EXPECT_TRUE(bar->PositionBar()->isHidden());
    // Each of these calls would move the wave or the bar in the other modes; the bar stays at 0
    // even though the wave stands at frame 300.
    bar->OnHScroll(CToolbar::ScrollCode::ThumbTrack, 800);
    bar->PositionBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    bar->UpdateFilePosition(true);
    EXPECT_EQ(w.GetPosition(), 300u);
    EXPECT_EQ(bar->PositionBar()->value(), 0);
}

TEST_F(ToolbarTest, RewindGoesToTheStartAndEndToTheLengthUnlessItPassesTheCapacity) {
    Create(kModePostProcess);
    // The frame updates the bar through this pointer after moving the wave.
    RecordsOf(*frame).m_pToolbar = bar.get();
    TWaveFile& w = OpenWave(2000, 1500);
    w.Seek(700);
    // Rewinding has to reset this second position along with the file position.
    w.m_EnergyPosition = 700;
    bar->Button(CToolbar::kRewindButton)->click();
    EXPECT_EQ(w.GetPosition(), 0u);
    EXPECT_EQ(w.m_EnergyPosition, 0u);
    EXPECT_EQ(bar->PositionBar()->value(), 0);

    bar->Button(CToolbar::kEndButton)->click();
    // The end button only passes a command on, and rewinding has left no call here, so the bar did
    // that work itself.
    EXPECT_EQ(links.calls, Calls{"FastForward"});
    // The links object merely notes the command, so the frame's own method is called here to carry
    // it out.
    frame->FastForward();
    EXPECT_EQ(w.GetPosition(), 1500u);
    EXPECT_EQ(bar->PositionBar()->value(), 1000);

    w.Seek(200);
    w.m_Length = 2100;  // beyond the capacity: the position stays
    // The target is the length, 2100, but the capacity is 2000, so the move is not made at all
    // rather than cut to the capacity.
    frame->FastForward();
    EXPECT_EQ(w.GetPosition(), 200u);

    RecordsOf(*frame).m_pWaveFile = nullptr;  // without a wave neither does anything
    frame->FastForward();
    bar->Button(CToolbar::kRewindButton)->click();
    EXPECT_EQ(bar->PositionBar()->value(), 0);
}

TEST_F(ToolbarTest, TheTimesCarryTheTimeOfDayOnlyWhenTheWaveShowsAbsoluteTimes) {
    Create(kModePostProcess);
    TWaveFile& w = OpenWave(200000, 90500);
    w.Seek(1250);
    // An offset of 3600 s is one hour, which turns 1.250 into 01:00:01.250 and 1:30.500 into
    // 01:01:30.500.
    w.m_TimeOffset = 3600.0f;
    struct Row {
        bool stamp;
        bool absolute;  // the wave's copy of ApplyTimeStampToPlots
        const char* position;
        const char* end;
    };
    // The offset shows only when both flags are set; either one alone leaves the plain file times.
    const Row rows[] = {
        {false, false, "1.250", "1:30.500"},
        {true, false, "1.250", "1:30.500"},
        {false, true, "1.250", "1:30.500"},
        {true, true, "01:00:01.250", "01:01:30.500"},
    };
    for (const Row& row : rows) {
        w.m_bHasTimeStamp = row.stamp;
        w.m_bUseTimeOffset = row.absolute;
        EXPECT_EQ(bar->PositionTimeText(), row.position);
        EXPECT_EQ(bar->EndTimeText(), row.end);
        // Called with false, the frame gives plain seconds without the offset, whatever the flags
        // say.
        EXPECT_FLOAT_EQ(frame->GetFilePositionTime(false), 1.25f);
        EXPECT_FLOAT_EQ(frame->GetFileEndTime(false), 90.5f);
    }
    RecordsOf(*frame).m_pWaveFile = nullptr;
    EXPECT_EQ(bar->PositionTimeText(), "0.000");
    EXPECT_EQ(bar->EndTimeText(), "0.000");
}

// ---- transport

TEST_F(ToolbarTest, TransportButtonsLatchByTheRunAndPlaybackState) {
    Create(kModeRecorder);
    struct Row {
        bool running;
        bool playing;
        std::map<int, bool> latched;
    };
    // 401 follows the running flag and 402 is its opposite. While running, the playback flag
    // decides between 403 and 404. A playback flag without a run latches neither of them, as the
    // last row shows.
    const Row rows[] = {
        {true, false, {{401, true}, {402, false}, {403, true}, {404, false}}},
        {true, true, {{401, true}, {402, false}, {403, false}, {404, true}}},
        {false, false, {{401, false}, {402, true}, {403, false}, {404, false}}},
        {false, true, {{401, false}, {402, true}, {403, false}, {404, false}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.running) + std::to_string(row.playing));
        RecordsOf(*frame).m_Run.m_bRunning = row.running;
        RecordsOf(*frame).m_Run.m_bPlaybackRunning = row.playing;
        bar->UpdateTransportButtons();
        for (const auto& [id, latched] : row.latched) EXPECT_EQ(bar->Button(id)->IsLatched(), latched) << id;
        // These two act once per click and reflect no state, so they stay up in all the rows.
        EXPECT_FALSE(bar->Button(CToolbar::kRewindButton)->IsLatched());
        EXPECT_FALSE(bar->Button(CToolbar::kEndButton)->IsLatched());
    }
}

TEST_F(ToolbarTest, RunRecordAndPlayClearTheCountedRunRequest) {
    Create(kModeRecorder);
    struct Row {
        int id;
        const char* call;
        bool clears;
    };
    // The three buttons that start something withdraw the pending request, while 402 leaves it at
    // 1. Note that 401 and 403 send the same command.
    const Row rows[] = {
        {401, "OnRun", true}, {403, "OnRun", true}, {404, "PlayRecording", true}, {402, "OnStop", false}};
    for (const Row& row : rows) {
        links.calls.clear();
        // Set again before each click, because the previous row may have cleared it.
        RecordsOf(*frame).m_Run.m_bRemoteRunRequest = 1;
        bar->Button(row.id)->click();
        EXPECT_EQ(links.calls, Calls{row.call}) << row.id;
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRemoteRunRequest, row.clears ? 0 : 1) << row.id;
    }
}

TEST_F(ToolbarTest, TheRedFrameMarksMultipleInstanceStartInEveryMode) {
    Create(kModeRealTime);
    const QRgb red = qRgb(255, 0, 0);
    // The place at x 2 holds 401 in two modes and 403 in recorder mode, so the frame belongs to
    // the place and not to a certain button.
    for (int mode : {kModeRealTime, kModePostProcess, kModeRecorder}) {
        SCOPED_TRACE(mode);
        bar->SetLayoutMode(mode);
        bar->ArrangeControls();
        RecordsOf(*frame).m_RunControl.bStartMultipleInstances = 1;
        QImage image = Render();
        // Around the first button's place, x 2 to 41 and y 1 to 32, one pixel outside it.
        for (int x = 1; x <= 42; ++x) {
            EXPECT_EQ(image.pixel(x, 0), red) << x;
            EXPECT_EQ(image.pixel(x, 33), red) << x;
        }
        for (int y = 0; y <= 33; ++y) {
            EXPECT_EQ(image.pixel(1, y), red) << y;
            EXPECT_EQ(image.pixel(42, y), red) << y;
        }
        // The pixels just outside and one in the middle are not red, so the frame is a single
        // pixel thick and not filled.
        EXPECT_NE(image.pixel(0, 10), red);
        EXPECT_NE(image.pixel(43, 10), red);
        EXPECT_NE(image.pixel(20, 10), red);
        // The flag is read at each paint, so the next rendering must come out without the frame.
        RecordsOf(*frame).m_RunControl.bStartMultipleInstances = 0;
        image = Render();
        EXPECT_NE(image.pixel(1, 10), red);
        EXPECT_NE(image.pixel(20, 0), red);
    }
}

// ---- the bar itself

TEST_F(ToolbarTest, APressOnTheBarRestartsAveragesAndPeakHoldAndADoubleClickOpensTheSettings) {
    // The averages live in the processing chain's spectrum, which has to exist before a press can
    // reset it.
    frame->SetupProcessingChain();
    ASSERT_NE(RecordsOf(*frame).m_Chain.Spectrum(0), nullptr);
    Create(kModeRealTime);
    ShowSettled();
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        TSpectralData* spectrum = RecordsOf(*frame).m_Chain.Spectrum(0);
        // Values that differ from the reset state, 0 for the count and -999 for the peak, so that
        // a press that does nothing is noticed.
        spectrum->m_AverageCount = 12;
        spectrum->m_TotalPowerPeak = -3.0f;
        // In real-time mode the last control ends before x 570, so 800 lies on the bare bar.
        QTest::mousePress(bar->Client(), button, Qt::NoModifier, QPoint(800, 20));
        QTest::mouseRelease(bar->Client(), button, Qt::NoModifier, QPoint(800, 20));
        EXPECT_EQ(spectrum->m_AverageCount, 0);
        EXPECT_EQ(spectrum->m_TotalPowerPeak, -999.0f);
    }
    // A press on a control is the control's own.
    RecordsOf(*frame).m_Chain.Spectrum(0)->m_AverageCount = 12;
    QTest::mouseClick(bar->Button(CToolbar::kRunButton), Qt::LeftButton);
    EXPECT_EQ(RecordsOf(*frame).m_Chain.Spectrum(0)->m_AverageCount, 12);
    // The earlier presses on the bar have left no call: they reset the averages without sending a
    // command.
    EXPECT_EQ(links.calls, Calls{"OnRun"});

    links.calls.clear();
    QTest::mouseDClick(bar->Client(), Qt::LeftButton, Qt::NoModifier, QPoint(800, 20));
    // A double click includes an ordinary press, yet exactly one page call may result.
    EXPECT_EQ(links.calls, Calls{"Page -1"});
}

}  // namespace
