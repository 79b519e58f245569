/*
 * Checks the program's built-in pictures from two sides: what the loading functions return for a
 * name or id, and whether the image files in the source tree equal what the drawing program
 * produces now. AllBitmaps expands the name tables into one list of names and sizes; the first
 * test loads each entry, and the second uses the length of the list to check the number of files.
 * A picture added to the resources therefore needs its table entry, its committed file and its
 * drawing code together. Unknown names and ids are checked as well, since they give null images or
 * a default cursor.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <string>
#include <vector>

#include "platform/ui/ResourceBitmaps.h"
#include "support/QtTestApp.h"
#include "support/RunProgram.h"
#include "support/TestTempDir.h"

namespace {

// A button's base name, to which AllBitmaps adds the suffixes; grey tells whether a "Gr" picture
// exists too.
struct Named {
    const char* base;
    bool grey;
};

// The bitmaps the two toolbars load: the transport buttons ("Up"/"Down", 40 × 32) and the
// secondary toolbar's buttons ("Up"/"Dn", with "Gr" for the file, print and delay buttons,
// 28 × 28).
const std::vector<const char*> kTransport = {"Run", "Stop", "Rec", "Play", "Rwd", "Fwd"};
const std::vector<Named> kButtons = {
    {"FileNew", true},   {"FileOpen", true},   {"FileSave", true}, {"Print", true},     {"TimeSeries", false},
    {"Spectrum", false}, {"Phase", false},     {"Gram", false},    {"Surface", false},  {"Settings", false},
    {"Scaling", false},  {"Calibrate", false}, {"Trigger", false}, {"RunOpts", false},  {"Device", false},
    {"Generate", false}, {"PeakFreq", false},  {"PeakAmp", false}, {"TotalPwr", false}, {"THD_", false},
    {"THD_N_", false},   {"THDFreq", false},   {"IMD_", false},    {"SNR_", false},     {"Leq", false},
    {"Macro", false},    {"DataLog", false},   {"Alerts", false},  {"Delay", true},     {"PhaseScope", false},
    {"Reverb", false},
};

// The spectrum and time-series views' strip buttons, 28 × 28, with names of their own: up, down,
// grey (null: none).
struct StripNames {
    const char* up;
    const char* down;
    const char* grey;
};
// These names follow no single pattern ("AutoGr" beside "ZoomInGry", "MarkerDown" beside
// "ZoomInDn"), so they are written out in full and not built from a base.
const std::vector<StripNames> kStrip = {
    {"ZoomInUp", "ZoomInDn", "ZoomInGry"},
    {"ZoomFullUp", "ZoomFullDn", "ZoomFullGry"},
    {"Zoom2XInUp", "Zoom2XInDn", "Zoom2XInGry"},
    {"Zoom2XOutUp", "Zoom2XOutDn", "Zoom2XOutGry"},
    {"GraphLineUp", "GraphLineDn", nullptr},
    {"GraphBarUp", "GraphBarDn", nullptr},
    {"GraphStepBarUp", "GraphStepBarDn", nullptr},
    {"OptionsUp", "OptionsDn", nullptr},
    {"AutoScaleUp", "AutoScaleDn", "AutoGr"},
    {"MarkerUp", "MarkerDown", nullptr},
    {"SelectUp", "SelectDn", "SelectGry"},
    {"SelectPlayUp", "SelectStopUp", "SelectPlayGry"},
    {"SelectFilterUp", "SelectFilterDn", "SelectFilterGry"},
};

struct Expected {
    std::string name;
    int width;
    int height;
};

// Turns the three tables into full names: "Run" gives "RunUp" and "RunDown" at 40 × 32, while
// "Print" gives "PrintUp", "PrintDn" and "PrintGr" at 28 × 28. Null entries of the strip table are
// skipped.
std::vector<Expected> AllBitmaps() {
    std::vector<Expected> all;
    for (const char* t : kTransport) {
        all.push_back({std::string(t) + "Up", 40, 32});
        all.push_back({std::string(t) + "Down", 40, 32});
    }
    for (const Named& b : kButtons) {
        all.push_back({std::string(b.base) + "Up", 28, 28});
        all.push_back({std::string(b.base) + "Dn", 28, 28});
        if (b.grey) all.push_back({std::string(b.base) + "Gr", 28, 28});
    }
    for (const StripNames& b : kStrip)
        for (const char* name : {b.up, b.down, b.grey})
            if (name) all.push_back({name, 28, 28});
    return all;
}

class ResourceBitmapsTest : public ::testing::Test {
protected:
    void SetUp() override { testing_support::QtTestApp(); }
};

TEST_F(ResourceBitmapsTest, EveryToolbarBitmapLoadsInItsSizeOnTheButtonFaceGrey) {
    const std::vector<Expected> all = AllBitmaps();
    // The sum is 113. It catches a table entry lost or added by accident, which the loop below
    // could not notice because it only visits what is listed.
    ASSERT_EQ(all.size(), 12u + 62u + 5u + 25u + 9u);
    for (const Expected& e : all) {
        const QImage image = platform::LoadResourceBitmap(e.name);
        // Stops the test on a null image, since the pixel reads that follow need a real one.
        ASSERT_FALSE(image.isNull()) << e.name;
        EXPECT_EQ(image.size(), QSize(e.width, e.height)) << e.name;
        EXPECT_EQ(image.format(), QImage::Format_RGB32) << e.name;
        // The face the tool button recolours, and the four greys of the edges.
        EXPECT_EQ(image.pixel(2, 2), qRgb(192, 192, 192)) << e.name;
        // The suffix of the name decides, not the table column: "SelectStopUp" stands in the down
        // column but is expected with a raised edge. The grey pictures count as raised too.
        const bool sunken = e.name.ends_with("Dn") || e.name.ends_with("Down");
        // A raised button is white at the top left and black at the bottom right; a sunken one has
        // the two swapped.
        EXPECT_EQ(image.pixel(0, 0), sunken ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) << e.name;
        EXPECT_EQ(image.pixel(e.width - 1, e.height - 1), sunken ? qRgb(255, 255, 255) : qRgb(0, 0, 0)) << e.name;
        // The dark grey line lies one pixel inside the black edge, sampled at half height. For a
        // raised 40 × 32 button that is (38, 16), for a sunken one (1, 16).
        EXPECT_EQ(image.pixel(sunken ? 1 : e.width - 2, e.height / 2), qRgb(128, 128, 128)) << e.name;
    }
    // The About box's logo: no button face, a white ground that its button recolours.
    const QImage logo = platform::LoadResourceBitmap("SPLASH_SCREEN_LOGO");
    EXPECT_EQ(logo.size(), QSize(500, 100));
    EXPECT_EQ(logo.pixel(2, 2), qRgb(255, 255, 255));
    // "Run" is a transport button and has no grey picture, so its name with "Gr" must give a null
    // image, just as an empty name does.
    EXPECT_TRUE(platform::LoadResourceBitmap("RunGr").isNull());
    EXPECT_TRUE(platform::LoadResourceBitmap("").isNull());
    EXPECT_FALSE(platform::ProgramIcon().isNull());
    // Every view's window icon (spectrum, time series, phase, spectrogram, 3-D surface), each a
    // picture of its own, none the generic one.
    std::vector<QImage> icons;
    // Each icon is compared with those before it, so all five are checked against each other in
    // pairs.
    for (int id = 106; id <= 110; ++id) {
        const QPixmap picture = platform::ResourceIcon(id).pixmap(32, 32);
        ASSERT_EQ(picture.size(), QSize(32, 32)) << id;
        for (const QImage& other : icons) EXPECT_NE(picture.toImage(), other) << id;
        icons.push_back(picture.toImage());
    }
    // The ids on either side of the range have no icon, and asking for them gives a null one.
    EXPECT_TRUE(platform::ResourceIcon(105).isNull());
    EXPECT_TRUE(platform::ResourceIcon(111).isNull());
}

TEST_F(ResourceBitmapsTest, CommittedBitmapsAreWhatOurDrawingProgramDraws) {
    testing_support::TestTempDir dir;
    // The drawing program gets the temporary folder as its argument and writes its subfolders
    // there. Without exit code 0 there would be nothing to compare.
    ASSERT_EQ(testing_support::RunProgram({QUORVEX_DRAW_BITMAPS, dir.Path().string()}), 0);
    const QDir drawn(QString::fromStdString(dir.File("bitmaps")));
    const QDir committed(QStringLiteral(QUORVEX_SOURCE_DIR "/resources/bitmaps"));
    const QStringList names = committed.entryList({"*.png"}, QDir::Files, QDir::Name);
    // Comparing the sorted name lists first finds files that only one side has; the loop below
    // walks the committed names alone.
    EXPECT_EQ(drawn.entryList({"*.png"}, QDir::Files, QDir::Name), names);
    EXPECT_EQ(names.size(), int(AllBitmaps().size()) + 1);  // and the About box's logo
    for (const QString& name : names) {
        // Both sides are brought to one pixel format, so a difference in how the files store their
        // colours does not count as a difference in the picture.
        const QImage a = QImage(committed.filePath(name)).convertToFormat(QImage::Format_RGB32);
        const QImage b = QImage(drawn.filePath(name)).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(a, b) << name.toStdString();
    }
    EXPECT_EQ(QImage(QString::fromStdString(dir.File("icons/quorvex.png"))).size(), QSize(64, 64));

    // The pictures with transparency, compared with it, the cursors with their hot spots, and the
    // icons.
    for (const char* folder : {"pictures", "cursors", "icons"}) {
        const QDir drawnPictures(QString::fromStdString(dir.File(folder)));
        const QDir committedPictures(QStringLiteral(QUORVEX_SOURCE_DIR "/resources/") + folder);
        const QStringList pictures = committedPictures.entryList({"*.png"}, QDir::Files, QDir::Name);
        // Two empty folders would have equal lists and pass unnoticed, so an empty one is an
        // error.
        EXPECT_FALSE(pictures.isEmpty()) << folder;
        EXPECT_EQ(drawnPictures.entryList({"*.png"}, QDir::Files, QDir::Name), pictures) << folder;
        for (const QString& name : pictures) {
            const QImage a(committedPictures.filePath(name));
            const QImage b(drawnPictures.filePath(name));
            // ARGB32 keeps the alpha channel in the comparison; the RGB32 used for the button
            // bitmaps would drop it.
            EXPECT_EQ(a.convertToFormat(QImage::Format_ARGB32), b.convertToFormat(QImage::Format_ARGB32))
                << name.toStdString();
            // The hot spot is stored as text in the image file and is no part of the pixels, so it
            // needs a comparison of its own.
            EXPECT_EQ(a.text("HotSpot"), b.text("HotSpot")) << name.toStdString();
        }
    }
}

TEST_F(ResourceBitmapsTest, TheWatermarkKeepsItsTransparencyAndThePlotCursorsTheirHotSpots) {
    const QImage logo = platform::LoadResourcePicture("WATERMARK_LOGO");
    ASSERT_FALSE(logo.isNull());
    EXPECT_TRUE(logo.hasAlphaChannel());
    EXPECT_EQ(qAlpha(logo.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(logo.pixel(logo.width() - 1, 0)), 0);
    // Counts the pixels with an alpha of at least 180. Together with the clear corners this shows
    // that the logo is neither fully transparent nor a filled rectangle.
    int solid = 0;
    for (int y = 0; y < logo.height(); ++y)
        for (int x = 0; x < logo.width(); ++x) solid += qAlpha(logo.pixel(x, y)) >= 180;
    EXPECT_GT(solid, 100);
    EXPECT_TRUE(platform::LoadResourcePicture("WATERMARK_LOGO_MASK").isNull());
    EXPECT_TRUE(platform::LoadResourcePicture("").isNull());

    struct Cursor {
        int id;
        QPoint hotSpot;
    };
    for (const Cursor& c : {Cursor{platform::kPlotCursor, {15, 15}}, Cursor{platform::kTrackingCursor, {15, 15}},
                            Cursor{platform::kZoomCursor, {12, 12}}}) {
        // Taken by reference on purpose: the next line compares addresses, and a copy would have
        // one of its own.
        const QCursor& cursor = platform::ResourceCursor(c.id);
        EXPECT_EQ(&cursor, &platform::ResourceCursor(c.id)) << c.id;  // loaded once, shared
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << c.id;
        EXPECT_EQ(cursor.hotSpot(), c.hotSpot) << c.id;
        const QImage picture = cursor.pixmap().toImage();
        // Fixes the size before the loops below read pixels up to (31, 31).
        ASSERT_EQ(picture.size(), QSize(32, 32)) << c.id;
        // Black drawn with a white edge on a transparent ground.
        EXPECT_EQ(qAlpha(picture.pixel(0, 31)), 0) << c.id;
        int black = 0;
        int white = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const QRgb p = picture.pixel(x, y);
                // Only fully opaque pixels count, so transparent ones, whose colour may also read
                // as black, stay out of both totals.
                black += qAlpha(p) == 255 && qGray(p) == 0;
                white += qAlpha(p) == 255 && qGray(p) == 255;
            }
        EXPECT_GT(black, 20) << c.id;
        // A white edge around thin black lines takes more pixels than the lines themselves.
        EXPECT_GT(white, black) << c.id;
    }
    // An id without a cursor picture falls back to the ordinary arrow.
    EXPECT_EQ(platform::ResourceCursor(0).shape(), Qt::ArrowCursor);
}

}  // namespace
