// Draws the program's button bitmaps, its plot pictures and its icon into a folder:
//   DrawButtonBitmaps <folder>   writes <folder>/bitmaps/<Name>.png, <folder>/pictures/<Name>.png,
//                                <folder>/cursors/<Name>.png and <folder>/icons/<Name>.png
//
// Every button is drawn on the four greys that the tool button recolours when it loads them:
// light grey (192, 192, 192) for the face, white for the light edge, dark grey (128, 128, 128)
// for the shadow and black for outlines. Pictures use other colours, which stay as drawn.
// Up bitmaps are raised, down bitmaps sunken with the picture one pixel down and right, grey
// bitmaps raised with the picture embossed in white and dark grey.
//
// The drawing uses no font and no antialiasing, so the same program always gives the same
// pixels; the tests compare the committed files with what it draws.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

const QColor kFace(192, 192, 192);
const QColor kLight(255, 255, 255);
const QColor kShadow(128, 128, 128);
const QColor kOutline(0, 0, 0);
// Its grey value is 127, well under the limit of 160 that Draw uses for dark pixels, so Draw has
// to compare with this exact colour to keep the background out of the engraving. A picture that
// used it would get holes there.
const QColor kKey(255, 0, 255);  // background of the emboss mask, never used by a picture

const QColor kPaper(250, 250, 236);
const QColor kGreen(0, 160, 0);
const QColor kRed(220, 0, 0);
const QColor kBlue(0, 64, 200);
const QColor kNavy(0, 0, 150);
const QColor kYellow(250, 210, 40);
const QColor kOrange(240, 130, 0);
const QColor kScreen(16, 40, 64);
const QColor kTrace(90, 255, 90);
const QColor kMagenta(190, 0, 170);
const QColor kSteel(70, 90, 120);
const QColor kBrown(150, 90, 30);

// A picture drawn with its origin at the given offset (0 for up, 1 for down).
using Picture = std::function<void(QPainter&)>;

// For the transport and secondary toolbar buttons, name is a base to which main adds the ending;
// for the strip buttons it is the whole file name of the up bitmap. Only the loop over the
// secondary toolbar buttons reads grey.
struct Button {
    std::string name;  // bitmap base name: <name>Up, <name>Dn / <name>Down, <name>Gr
    int width;
    int height;
    bool grey;
    Picture picture;
};

// A filled rectangle depends on neither pen nor brush, so this can be called between other drawing
// steps without setting anything up, and it follows the painter's shift for sunken buttons.
void Pixel(QPainter& p, int x, int y, const QColor& c) { p.fillRect(x, y, 1, 1, c); }

void Fill(QPainter& p, int x, int y, int w, int h, const QColor& c) { p.fillRect(x, y, w, h, c); }

// A box with a one-pixel outline, inside filled.
void Box(QPainter& p, int x, int y, int w, int h, const QColor& inside, const QColor& outline = kOutline) {
    Fill(p, x, y, w, h, outline);
    Fill(p, x + 1, y + 1, w - 2, h - 2, inside);
}

// A pen of width 0 is one pixel wide under any transform, and both end points are drawn. The pen
// stays set on the painter afterwards.
void Line(QPainter& p, int x0, int y0, int x1, int y1, const QColor& c) {
    p.setPen(QPen(c, 0));
    p.drawLine(x0, y0, x1, y1);
}

// The brush is cleared at the end so that later outline-only calls on the same painter stay
// hollow. The pen is not restored, so code that draws with the painter directly sets its own pen
// first.
void Shape(QPainter& p, const QPolygon& polygon, const QColor& inside, const QColor& outline = kOutline) {
    p.setPen(QPen(outline, 0));
    p.setBrush(inside);
    p.drawPolygon(polygon);
    p.setBrush(Qt::NoBrush);
}

// Qt's outline reaches one pixel beyond the width and height it is given, hence the − 1: a disc 16
// wide at x = 12 covers columns 12 to 27. The brush is cleared again, which Magnifier relies on
// for its second ring.
void Disc(QPainter& p, int x, int y, int w, int h, const QColor& inside, const QColor& outline = kOutline) {
    p.setPen(QPen(outline, 0));
    p.setBrush(inside);
    p.drawEllipse(x, y, w - 1, h - 1);
    p.setBrush(Qt::NoBrush);
}

// A curve through the points of f(i) for i = 0 … n − 1, at (x + i, y + f(i)).
void Curve(QPainter& p, int x, int y, int n, const std::function<double(int)>& f, const QColor& c) {
    QPolygon points;
    for (int i = 0; i < n; ++i) points << QPoint(x + i, y + int(std::lround(f(i))));
    p.setPen(QPen(c, 0));
    p.drawPolyline(points);
}

// Letters of a 5-pixel-high block alphabet, drawn twice their size.
const std::map<char, std::vector<const char*>> kLetters = {
    {'T', {"###", ".#.", ".#.", ".#.", ".#."}}, {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
    {'D', {"##.", "#.#", "#.#", "#.#", "##."}}, {'N', {"#..#", "##.#", "#.##", "#..#", "#..#"}},
    {'I', {"#", "#", "#", "#", "#"}},           {'M', {"#...#", "##.##", "#.#.#", "#...#", "#...#"}},
    {'S', {"###", "#..", "###", "..#", "###"}}, {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {'L', {"#..", "#..", "#..", "#..", "###"}}, {'e', {".##", "#.#", "###", "#..", ".##"}},
    {'q', {".##", "#.#", "#.#", ".##", "..#"}}, {'F', {"###", "#..", "##.", "#..", "#.."}},
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}}, {'+', {"...", ".#.", "###", ".#.", "..."}},
    {'f', {".##", ".#.", "###", ".#.", ".#."}}, {'Q', {".##.", "#..#", "#..#", "#.#.", ".#.#"}},
    {'U', {"#.#", "#.#", "#.#", "#.#", "###"}}, {'O', {"###", "#.#", "#.#", "#.#", "###"}},
    {'V', {"#.#", "#.#", "#.#", "#.#", ".#."}}, {'K', {"#.#", "#.#", "##.", "#.#", "#.#"}},
    {'-', {"...", "...", "###", "...", "..."}}, {'E', {"###", "#..", "##.", "#..", "###"}},
};

// Each letter takes twice its cell width plus one pixel of gap, and the last gap is taken off
// again. "THD" gives 7 + 7 + 7 − 1 = 20. An empty text would give −1, and a character without an
// entry in kLetters makes at() throw.
int TextWidth(const std::string& text) {
    int width = 0;
    for (char c : text) width += int(std::string(kLetters.at(c)[0]).size()) * 2 + 1;
    return width - 1;
}

// The text with its top left corner at (x, y).
void Text(QPainter& p, int x, int y, const std::string& text, const QColor& c) {
    for (char ch : text) {
        const auto& rows = kLetters.at(ch);
        // The first row's length stands for the whole letter. The rows of an entry must therefore
        // be equally long, or the column loop below would read past the end of a shorter one.
        const int w = int(std::string(rows[0]).size());
        for (int r = 0; r < 5; ++r) {
            for (int col = 0; col < w; ++col) {
                if (rows[r][col] == '#') Fill(p, x + col * 2, y + r * 2, 2, 2, c);
            }
        }
        x += w * 2 + 1;
    }
}

// The text centred on x, top at y.
void CentredText(QPainter& p, int centre, int y, const std::string& text, const QColor& c) {
    // "THD" centred on 14 starts at 14 − 20 / 2 = 4 and ends in column 23. For an odd width the
    // division rounds down, so the text sits half a pixel to the right.
    Text(p, centre - TextWidth(text) / 2, y, text, c);
}

// A small spectrum: bars of the given heights standing on a base line.
void Bars(QPainter& p, int x, int base, const std::vector<int>& heights, int barWidth, const QColor& c) {
    for (size_t i = 0; i < heights.size(); ++i) {
        const int left = x + int(i) * (barWidth + 1);
        Fill(p, left, base - heights[i], barWidth, heights[i], c);
    }
}

void Axes(QPainter& p, int x0, int y0, int x1, int y1) {
    Line(p, x0, y0, x0, y1, kOutline);
    Line(p, x0, y1, x1, y1, kOutline);
}

// A page with a folded top right corner.
void Page(QPainter& p, int x, int y, int w, int h) {
    Shape(p,
          QPolygon({QPoint(x, y), QPoint(x + w - 6, y), QPoint(x + w - 1, y + 5), QPoint(x + w - 1, y + h - 1),
                    QPoint(x, y + h - 1)}),
          kPaper);
    Line(p, x + w - 6, y, x + w - 6, y + 5, kOutline);
    Line(p, x + w - 6, y + 5, x + w - 1, y + 5, kOutline);
}

// ---- the transport buttons, 40 × 32

void RunPicture(QPainter& p) { Shape(p, QPolygon({QPoint(14, 7), QPoint(27, 15), QPoint(14, 23)}), kGreen); }

void StopPicture(QPainter& p) { Box(p, 13, 9, 14, 14, QColor(200, 30, 30)); }

void RecPicture(QPainter& p) { Disc(p, 12, 8, 16, 16, kRed); }

void PlayPicture(QPainter& p) { Shape(p, QPolygon({QPoint(15, 8), QPoint(26, 15), QPoint(15, 22)}), kBlue); }

void RewindPicture(QPainter& p) {
    Box(p, 9, 9, 3, 13, kNavy);
    Shape(p, QPolygon({QPoint(20, 9), QPoint(13, 15), QPoint(20, 21)}), kNavy);
    Shape(p, QPolygon({QPoint(28, 9), QPoint(21, 15), QPoint(28, 21)}), kNavy);
}

void ForwardPicture(QPainter& p) {
    Shape(p, QPolygon({QPoint(11, 9), QPoint(18, 15), QPoint(11, 21)}), kNavy);
    Shape(p, QPolygon({QPoint(19, 9), QPoint(26, 15), QPoint(19, 21)}), kNavy);
    Box(p, 27, 9, 3, 13, kNavy);
}

// ---- the secondary toolbar buttons, 28 × 28

void FileNewPicture(QPainter& p) {
    Page(p, 6, 4, 14, 19);
    Disc(p, 14, 15, 9, 9, kRed);
}

void FileOpenPicture(QPainter& p) {
    Shape(p, QPolygon({QPoint(4, 8), QPoint(9, 8), QPoint(11, 10), QPoint(20, 10), QPoint(20, 21), QPoint(4, 21)}),
          QColor(220, 170, 30));
    // The open front is drawn over the back of the folder and shares its bottom edge from (4, 21)
    // to (20, 21), so it has to come second.
    Shape(p, QPolygon({QPoint(7, 13), QPoint(24, 13), QPoint(20, 21), QPoint(4, 21)}), kYellow);
    Line(p, 17, 4, 21, 4, kGreen);
    Line(p, 21, 4, 21, 8, kGreen);
    Line(p, 14, 7, 21, 4, kGreen);
}

void FileSavePicture(QPainter& p) {
    Box(p, 5, 5, 18, 18, kBlue);
    Box(p, 8, 5, 12, 7, kPaper);
    Fill(p, 16, 6, 2, 4, kBlue);
    Box(p, 8, 15, 12, 8, QColor(60, 60, 70));
}

void PrintPicture(QPainter& p) {
    Page(p, 8, 3, 12, 9);
    Box(p, 4, 11, 20, 9, QColor(170, 170, 160));
    Fill(p, 19, 13, 2, 2, kGreen);
    Box(p, 8, 18, 12, 6, kPaper);
    Line(p, 10, 20, 17, 20, kOutline);
}

void TimeSeriesPicture(QPainter& p) {
    Axes(p, 4, 4, 23, 23);
    // The period is 9 pixels, so the 18 points hold two whole waves. They swing 7 pixels about row
    // 13, from row 6 to row 20, and stay clear of the axes.
    Curve(
        p, 5, 13, 18, [](int i) { return -7.0 * std::sin(i * 2.0 * kPi / 9.0); }, kBlue);
}

void SpectrumPicture(QPainter& p) {
    Axes(p, 4, 4, 23, 23);
    Bars(p, 6, 23, {6, 15, 10, 17, 8, 12, 5, 7, 3}, 1, kBlue);
}

void PhasePicture(QPainter& p) {
    Axes(p, 4, 4, 23, 23);
    Line(p, 4, 13, 23, 13, kShadow);
    // Two separate curves, so that no line joins the end of the first ramp to the start of the
    // second: the first falls from (5, 5) to (12, 19), then the next starts again at row 5 in
    // column 13.
    Curve(
        p, 5, 5, 8, [](int i) { return i * 2.0; }, kMagenta);
    Curve(
        p, 13, 5, 10, [](int i) { return i * 1.7; }, kMagenta);
}

void GramPicture(QPainter& p) {
    static const QColor ramp[] = {QColor(0, 0, 140),   QColor(0, 120, 220), QColor(0, 200, 120),
                                  QColor(230, 220, 0), QColor(240, 90, 0),  QColor(200, 0, 0)};
    Fill(p, 4, 4, 20, 20, kOutline);
    for (int row = 0; row < 6; ++row) {
        for (int col = 0; col < 6; ++col) {
            // A fixed formula instead of random numbers keeps the picture the same on every run. 7
            // leaves 1 when divided by 6, so each row moves up one level, while the columns
            // alternate three levels apart. The extra 4 breaks the sequence in row 2, which shows
            // levels 0 and 3 instead of 2 and 5. The remainder keeps the index inside the six
            // colours.
            const int level = (row * 7 + col * 3 + (row == 2 ? 4 : 0)) % 6;
            Fill(p, 5 + col * 3, 5 + row * 3, 3, 3, ramp[level]);
        }
    }
}

void SurfacePicture(QPainter& p) {
    // Each profile starts 3 pixels further right and 4 higher than the one before. The negated
    // absolute sine makes humps that only rise from the profile's base, by up to 6 pixels, so the
    // last one, based on row 8, reaches row 2.
    for (int k = 0; k < 4; ++k) {
        const int x = 4 + k * 3;
        const int y = 20 - k * 4;
        Curve(
            p, x, y, 12, [k](int i) { return -std::fabs(std::sin((i + k) * 0.6)) * 6.0; }, k % 2 ? kBlue : kGreen);
    }
    Axes(p, 4, 8, 23, 23);
}

void SettingsPicture(QPainter& p) {
    for (int k = 0; k < 3; ++k) {
        const int y = 7 + k * 7;
        Line(p, 4, y, 23, y, kOutline);
        // Spreads the knobs without a table: k = 0, 1, 2 give columns 11, 18 and 12. The remainder
        // is at most 12, so a knob 5 wide ends at column 22 at the latest and stays on its track,
        // which ends at 23.
        const int knob = 6 + ((k * 7 + 5) % 13);
        Box(p, knob, y - 3, 5, 7, kBlue);
    }
}

void ScalingPicture(QPainter& p) {
    Line(p, 10, 3, 10, 24, kOutline);
    for (int y = 5; y <= 23; y += 3) Line(p, 11, y, 13, y, kOutline);
    Shape(p, QPolygon({QPoint(18, 3), QPoint(23, 9), QPoint(13, 9)}), kGreen);
    Shape(p, QPolygon({QPoint(13, 18), QPoint(23, 18), QPoint(18, 24)}), kRed);
}

void CalibratePicture(QPainter& p) {
    Box(p, 3, 5, 22, 17, kPaper);
    p.setPen(QPen(kOutline, 0));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. This arc
    // starts at 20° and sweeps 140°, leaving a dial open at the bottom.
    p.drawArc(6, 9, 16, 16, 20 * 16, 140 * 16);
    Line(p, 14, 17, 19, 9, kRed);
    Fill(p, 13, 16, 3, 3, kOutline);
}

void TriggerPicture(QPainter& p) {
    Line(p, 3, 20, 11, 20, kBlue);
    Line(p, 11, 20, 11, 7, kBlue);
    Line(p, 11, 7, 24, 7, kBlue);
    Line(p, 3, 13, 24, 13, kRed);
    Shape(p, QPolygon({QPoint(15, 17), QPoint(21, 17), QPoint(18, 23)}), kRed);
}

void RunOptsPicture(QPainter& p) {
    Disc(p, 4, 4, 20, 20, kPaper);
    for (int k = 0; k < 12; ++k) {
        const double a = k * kPi / 6.0;
        // Twelve marks, 30° apart. lround rounds halves away from zero, so 7.5 becomes 8 on either
        // side: the marks at three and nine o'clock fall in columns 21 and 5, evenly about column
        // 13, where the hands start.
        Pixel(p, 14 + int(std::lround(7.5 * std::cos(a))) - 1, 14 + int(std::lround(7.5 * std::sin(a))) - 1, kOutline);
    }
    Line(p, 13, 13, 13, 7, kOutline);
    Line(p, 13, 13, 18, 16, kRed);
}

void DevicePicture(QPainter& p) {
    Box(p, 3, 8, 22, 13, kSteel);
    Disc(p, 6, 11, 7, 7, QColor(30, 30, 30));
    Disc(p, 15, 11, 7, 7, QColor(30, 30, 30));
    Fill(p, 8, 13, 3, 3, kYellow);
    Fill(p, 17, 13, 3, 3, kRed);
    Fill(p, 21, 9, 2, 2, kGreen);
}

void GeneratePicture(QPainter& p) {
    Box(p, 3, 6, 16, 16, kScreen);
    Curve(
        p, 4, 14, 14, [](int i) { return -5.0 * std::sin(i * 2.0 * kPi / 14.0); }, kTrace);
    Shape(p, QPolygon({QPoint(19, 10), QPoint(24, 14), QPoint(19, 18)}), kOrange);
}

// The red marker is placed by hand for these heights: the third bar stands in column 10 with its
// top in row 14, and the marker's tip is at (10, 10). If the tallest bar moves, the marker has to
// move with it.
void PeakPicture(QPainter& p, const std::string& letter) {
    Axes(p, 4, 12, 23, 23);
    Bars(p, 6, 23, {2, 3, 9, 3, 2, 1, 2, 1, 1}, 1, kBlue);
    Shape(p, QPolygon({QPoint(8, 7), QPoint(12, 7), QPoint(10, 10)}), kRed);
    Text(p, 16, 3, letter, kNavy);
}

void TotalPowerPicture(QPainter& p) {
    // Kept apart from kLetters because this shape is seven rows high and Text draws five. Doubled,
    // it covers rows 4 to 17; the bars below reach up to row 20, so the two do not touch.
    static const char* sigma[] = {"#####", "#....", ".#...", "..#..", ".#...", "#....", "#####"};
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 5; ++c) {
            if (sigma[r][c] == '#') Fill(p, 9 + c * 2, 4 + r * 2, 2, 2, kNavy);
        }
    }
    Bars(p, 5, 24, {2, 3, 2, 4, 3, 2, 3, 2, 3}, 1, kBlue);
}

void LabelPicture(QPainter& p, const std::string& text) { CentredText(p, 14, 9, text, kNavy); }

void ThdNPicture(QPainter& p) {
    CentredText(p, 14, 3, "THD", kNavy);
    CentredText(p, 14, 15, "+N", kRed);
}

void ThdFreqPicture(QPainter& p) {
    CentredText(p, 14, 3, "THD", kNavy);
    Axes(p, 4, 15, 23, 24);
    // Here f is positive, so larger values lie lower. The curve starts at row 22, climbs to row 18
    // near i = 12 as the exponential dies away, then the second term takes it down to row 21 at i
    // = 17.
    Curve(
        p, 5, 18, 18, [](int i) { return 4.0 * std::exp(-i / 4.0) + (i > 12 ? (i - 12) * 0.6 : 0.0); }, kRed);
}

void MacroPicture(QPainter& p) {
    Page(p, 5, 3, 16, 21);
    // The remainder varies the line lengths like those of written text: the lines end in columns
    // 12, 17, 15, 13 and 18, inside the page. The green triangle is drawn afterwards and covers
    // part of the lower ones.
    for (int k = 0; k < 5; ++k) Line(p, 8, 9 + k * 3, 8 + 4 + (k * 5) % 7, 9 + k * 3, kNavy);
    Shape(p, QPolygon({QPoint(16, 15), QPoint(23, 19), QPoint(16, 23)}), kGreen);
}

void DataLogPicture(QPainter& p) {
    Page(p, 4, 3, 16, 21);
    for (int k = 0; k < 5; ++k) Line(p, 7, 9 + k * 3, 16, 9 + k * 3, kSteel);
    Line(p, 14, 22, 23, 11, kOrange);
    Line(p, 15, 22, 24, 11, kOrange);
    Line(p, 16, 22, 24, 12, kBrown);
    Pixel(p, 13, 23, kOutline);
}

void AlertsPicture(QPainter& p) {
    Shape(p,
          QPolygon({QPoint(13, 4), QPoint(15, 4), QPoint(20, 9), QPoint(21, 18), QPoint(23, 20), QPoint(5, 20),
                    QPoint(7, 18), QPoint(8, 9)}),
          kYellow);
    Disc(p, 12, 20, 5, 5, kOrange);
}

void DelayPicture(QPainter& p) {
    Line(p, 3, 10, 23, 10, kBlue);
    Fill(p, 6, 5, 2, 5, kBlue);
    Line(p, 3, 22, 23, 22, kGreen);
    Fill(p, 18, 17, 2, 5, kGreen);
    // The arrow spans the distance between the two pulses, from the right column of the blue one
    // (7) to the right column of the green one (19).
    Line(p, 7, 14, 19, 14, kRed);
    Shape(p, QPolygon({QPoint(16, 12), QPoint(19, 14), QPoint(16, 16)}), kRed);
}

void PhaseScopePicture(QPainter& p) {
    Box(p, 3, 3, 22, 22, kScreen);
    Line(p, 4, 14, 23, 14, kSteel);
    Line(p, 14, 4, 14, 23, kSteel);
    QPolygon ellipse;
    // k runs up to and including 40, so the last point falls on the first and closes the polyline.
    // The shift of 0.9 radians between x and y opens the ellipse; without it the trace would
    // shrink to a diagonal line.
    for (int k = 0; k <= 40; ++k) {
        const double t = k * 2.0 * kPi / 40.0;
        ellipse << QPoint(14 + int(std::lround(8.0 * std::sin(t))), 14 + int(std::lround(8.0 * std::sin(t + 0.9))));
    }
    p.setPen(QPen(kTrace, 0));
    p.drawPolyline(ellipse);
}

void ReverbPicture(QPainter& p) {
    Axes(p, 4, 4, 23, 23);
    // The swing starts 8 pixels above row 13 and shrinks by a factor of e every 5 columns.
    Curve(
        p, 5, 13, 18, [](int i) { return -8.0 * std::exp(-i / 5.0) * std::cos(i * 1.4); }, kBlue);
}

// ---- the spectrum view's strip buttons, 28 × 28

// A magnifying glass: the lens at (x, y), 13 pixels across, its handle down to the right.
void Magnifier(QPainter& p, int x, int y) {
    Disc(p, x, y, 13, 13, kPaper);
    p.setPen(QPen(kOutline, 0));
    // A second ring inside the disc's outline thickens the rim. It must not be filled, or it would
    // paint over the lens, and it stays hollow because Disc left the painter without a brush.
    p.drawEllipse(x + 1, y + 1, 10, 10);
    for (int k = 0; k < 7; ++k) Fill(p, x + 11 + k, y + 11 + k, 3, 2, kBrown);
}

// A horizontal arrow along y from x0 to x1, its head at x1.
void Arrow(QPainter& p, int x0, int x1, int y, const QColor& c) {
    const int dir = x1 > x0 ? 1 : -1;
    Line(p, x0, y, x1 - dir * 3, y, c);
    Line(p, x0, y + 1, x1 - dir * 3, y + 1, c);
    Shape(p, QPolygon({QPoint(x1, y), QPoint(x1 - dir * 4, y - 4), QPoint(x1 - dir * 4, y + 5), QPoint(x1, y + 1)}), c,
          c);
}

// A small spectrum under the strip pictures' arrows.
void StripSpectrum(QPainter& p) {
    Line(p, 3, 24, 24, 24, kOutline);
    Bars(p, 4, 24, {2, 4, 3, 6, 2, 3, 5, 2, 3, 2}, 1, kBlue);
}

void ZoomInPicture(QPainter& p) {
    Magnifier(p, 3, 3);
    Fill(p, 6, 9, 7, 1, kOutline);
    Fill(p, 9, 6, 1, 7, kOutline);
}

void ZoomFullPicture(QPainter& p) {
    Fill(p, 3, 6, 1, 11, kOutline);
    Fill(p, 24, 6, 1, 11, kOutline);
    Arrow(p, 13, 5, 10, kNavy);
    Arrow(p, 14, 22, 10, kNavy);
    StripSpectrum(p);
}

void Zoom2xInPicture(QPainter& p) {
    Arrow(p, 3, 12, 10, kNavy);
    Arrow(p, 24, 15, 10, kNavy);
    StripSpectrum(p);
}

void Zoom2xOutPicture(QPainter& p) {
    Arrow(p, 12, 3, 10, kNavy);
    Arrow(p, 15, 24, 10, kNavy);
    StripSpectrum(p);
}

// The time-series strip: a short wave with a shaded segment, and what is done with it.
void StripWave(QPainter& p) {
    Line(p, 3, 24, 24, 24, kOutline);
    Curve(
        p, 4, 18, 20, [](int i) { return -4.0 * std::sin(i * 2.0 * kPi / 10.0); }, kBlue);
}

void SelectPicture(QPainter& p) {
    // The shading and its two edges come first so that the wave runs visibly across them; drawn
    // last, they would cover it.
    Fill(p, 9, 4, 10, 19, QColor(150, 200, 255));
    Fill(p, 9, 4, 1, 19, kNavy);
    Fill(p, 18, 4, 1, 19, kNavy);
    StripWave(p);
}

void SelectPlayPicture(QPainter& p) {
    Fill(p, 4, 4, 20, 8, QColor(150, 200, 255));
    Shape(p, QPolygon({QPoint(10, 4), QPoint(18, 8), QPoint(10, 12)}), kGreen);
    StripWave(p);
}

void SelectStopPicture(QPainter& p) {
    // The band and the wave are those of SelectPlayPicture, so only the symbol changes when one
    // bitmap replaces the other. A change to either background belongs in both.
    Fill(p, 4, 4, 20, 8, QColor(150, 200, 255));
    Box(p, 10, 4, 8, 8, QColor(200, 30, 30));
    StripWave(p);
}

void SelectFilterPicture(QPainter& p) {
    Fill(p, 4, 4, 20, 8, QColor(150, 200, 255));
    QPolygon funnel({QPoint(8, 4), QPoint(20, 4), QPoint(15, 9), QPoint(15, 12), QPoint(13, 12), QPoint(13, 9)});
    Shape(p, funnel, kOrange);
    StripWave(p);
}

void GraphLinePicture(QPainter& p) {
    Axes(p, 4, 4, 23, 23);
    QPolygon trace({QPoint(5, 19), QPoint(8, 14), QPoint(10, 17), QPoint(13, 7), QPoint(15, 15), QPoint(18, 12),
                    QPoint(20, 18), QPoint(23, 16)});
    p.setPen(QPen(kBlue, 0));
    p.drawPolyline(trace);
}

void GraphBarPicture(QPainter& p) {
    Axes(p, 4, 4, 23, 23);
    Bars(p, 6, 23, {6, 11, 15, 8, 12, 5}, 2, kBlue);
}

void GraphStepBarPicture(QPainter& p) {
    Axes(p, 4, 4, 23, 23);
    const int heights[] = {6, 11, 15, 8, 12, 5};
    QPolygon steps;
    steps << QPoint(5, 23);
    // Each level adds its left and right end, and the polyline draws the upright between two
    // levels by itself. The first step runs from (5, 17) to (8, 17), then the line goes up to row
    // 12 for the second.
    for (int k = 0; k < 6; ++k) {
        const int y = 23 - heights[k];
        steps << QPoint(5 + k * 3, y) << QPoint(8 + k * 3, y);
    }
    steps << QPoint(23, 23 - heights[5]);
    p.setPen(QPen(kBlue, 0));
    p.drawPolyline(steps);
}

void OptionsPicture(QPainter& p) {
    Box(p, 4, 4, 20, 20, kPaper);
    for (int k = 0; k < 3; ++k) {
        const int y = 8 + k * 5;
        Box(p, 7, y, 4, 4, kPaper);
        Line(p, 13, y + 1, 20, y + 1, kSteel);
        Line(p, 13, y + 2, 18, y + 2, kSteel);
    }
    // The ticks belong to the first and third boxes, at rows 8 and 18; the middle one stays empty.
    // Their coordinates are written out and do not follow y in the loop above.
    Line(p, 7, 10, 8, 11, kGreen);
    Line(p, 8, 11, 11, 7, kGreen);
    Line(p, 7, 20, 8, 21, kGreen);
    Line(p, 8, 21, 11, 17, kGreen);
}

void AutoScalePicture(QPainter& p) {
    Line(p, 3, 24, 17, 24, kOutline);
    Bars(p, 4, 24, {4, 9, 16, 7, 11, 5, 3}, 1, kBlue);
    Line(p, 21, 6, 21, 22, kRed);
    Line(p, 22, 6, 22, 22, kRed);
    Shape(p, QPolygon({QPoint(21, 3), QPoint(25, 8), QPoint(18, 8), QPoint(21, 4)}), kRed, kRed);
    Shape(p, QPolygon({QPoint(21, 24), QPoint(25, 19), QPoint(18, 19), QPoint(21, 23)}), kRed, kRed);
}

void MarkerPicture(QPainter& p) {
    Axes(p, 3, 4, 24, 24);
    // The leading minus belongs to the first factor, so the exponent is negative on both sides of
    // i = 9. There the curve is 13 pixels above row 20, in column 13, the same column as the
    // marker's tip.
    Curve(
        p, 4, 20, 20, [](int i) { return -12.0 * std::exp(-(i - 9) * (i - 9) / 10.0) - 1.0; }, kBlue);
    Shape(p, QPolygon({QPoint(13, 9), QPoint(10, 4), QPoint(16, 4)}), kRed);
}

// ---- drawing a button

void Bevel(QImage& image, bool sunken) {
    QPainter p(&image);
    const int w = image.width();
    const int h = image.height();
    const QColor& topLeft = sunken ? kOutline : kLight;
    const QColor& bottomRight = sunken ? kLight : kOutline;
    Fill(p, 0, 0, w, 1, topLeft);
    Fill(p, 0, 0, 1, h, topLeft);
    Fill(p, 0, h - 1, w, 1, bottomRight);
    Fill(p, w - 1, 0, 1, h, bottomRight);
    if (sunken) {
        Fill(p, 1, 1, w - 2, 1, kShadow);
        Fill(p, 1, 1, 1, h - 2, kShadow);
    } else {
        Fill(p, 1, h - 2, w - 2, 1, kShadow);
        Fill(p, w - 2, 1, 1, h - 2, kShadow);
    }
}

// A pixel of the picture shows in both the up and the down bitmap when its x lies between 1 and
// width − 3, and its y likewise: on a 28-pixel button, 1 to 25. Pixels beyond that are covered by
// the bevel in one of them. The grey bitmap never shifts the picture, and main asks for it raised.
QImage Draw(const Button& button, bool sunken, bool grey) {
    QImage image(button.width, button.height, QImage::Format_RGB32);
    image.fill(kFace);
    if (grey) {
        // The picture's dark parts (outlines, strong colours) in white one pixel down and
        // right, then in dark grey over it: the engraved look of a disabled button.
        QImage mask(button.width, button.height, QImage::Format_RGB32);
        mask.fill(kKey);
        {
            QPainter p(&mask);
            button.picture(p);
        }
        auto dark = [&](int x, int y) {
            const QRgb c = mask.pixel(x, y);
            // Only dark colours leave a mark, so pale areas such as kPaper or kYellow (grey value
            // 197) vanish from the disabled bitmap and only their outlines remain. kOrange, at
            // 147, still counts as dark.
            return c != kKey.rgb() && qGray(c) < 160;
        };
        // Both loops stop one short of the edge because the white goes to x + 1 and y + 1, which
        // must lie inside the image.
        for (int y = 0; y + 1 < button.height; ++y) {
            for (int x = 0; x + 1 < button.width; ++x) {
                if (dark(x, y)) image.setPixel(x + 1, y + 1, kLight.rgb());
            }
        }
        // Dark grey goes on last and wins where both fall on one pixel, so white survives only
        // along the lower right of each shape. A single dark pixel at (5, 5) gives grey there and
        // white at (6, 6).
        for (int y = 0; y < button.height; ++y) {
            for (int x = 0; x < button.width; ++x) {
                if (dark(x, y)) image.setPixel(x, y, kShadow.rgb());
            }
        }
    } else {
        QPainter p(&image);
        if (sunken) p.translate(1, 1);
        button.picture(p);
    }
    // Comes last so that the picture cannot break the edge, and outside the block above so that
    // the picture's painter has ended: an image takes one painter at a time. The new painter is
    // not shifted, so the edge stays in place when the picture moves.
    Bevel(image, sunken);
    return image;
}

// The time-series view's window icon, 32 × 32: a red wave on a white plot.
QImage DrawTimeSeriesViewIcon() {
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    Box(p, 1, 1, 30, 30, QColor(255, 255, 255), kNavy);
    Line(p, 3, 16, 29, 16, kShadow);
    // Two waves of 13 columns whose height shrinks to the right: the factor falls from 1 to 0.375
    // at i = 25. The first crest reaches row 7.
    Curve(
        p, 3, 16, 26, [](int i) { return -10.0 * std::sin(i * 2.0 * kPi / 13.0) * (1.0 - i / 40.0); }, kRed);
    return icon;
}

// The spectrum view's window icon, 32 × 32: bars on a light plot with a peak-hold line.
QImage DrawSpectrumViewIcon() {
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    Box(p, 1, 1, 30, 30, QColor(220, 255, 255), kNavy);
    static const int heights[] = {10, 18, 14, 23, 12, 16, 8, 11, 6};
    // The bars stand on row 27, and the red line below runs two rows above each top. The tallest,
    // 23, starts at row 5 with its line in row 3; a height of 25 would put the line on the icon's
    // border.
    for (int k = 0; k < 9; ++k) Fill(p, 4 + k * 3, 28 - heights[k], 2, heights[k], kBlue);
    QPolygon peak;
    for (int k = 0; k < 9; ++k)
        peak << QPoint(4 + k * 3, 28 - heights[k] - 2) << QPoint(6 + k * 3, 28 - heights[k] - 2);
    p.setPen(QPen(kRed, 0));
    p.drawPolyline(peak);
    return icon;
}

// The phase view's window icon, 32 x 32: a falling phase line that wraps twice on a cyan plot.
QImage DrawPhaseViewIcon() {
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    Box(p, 1, 1, 30, 30, QColor(0, 255, 255), kNavy);
    p.setPen(QPen(Qt::black, 0));
    for (int turn = 0; turn < 3; ++turn) {
        const int x0 = 3 + turn * 9;
        p.drawLine(x0, 5, x0 + 8, 27);
        // The steep stroke back to the top joins one falling line to the next, so three lines need
        // two of them and the last turn draws none.
        if (turn < 2) p.drawLine(x0 + 8, 27, x0 + 9, 5);
    }
    return icon;
}

// The spectrogram view's window icon, 32 x 32: time running down, frequency across, the level
// of each cell as a colour from blue (low) through green and yellow to red (high), with a
// tone's red track and its harmonic.
QImage DrawSpectrogramViewIcon() {
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    Box(p, 1, 1, 30, 30, QColor(0, 0, 128), kNavy);
    static const QColor scale[] = {QColor(0, 0, 160), QColor(0, 90, 255), QColor(0, 200, 120), QColor(240, 240, 0),
                                   QColor(255, 60, 0)};
    for (int row = 0; row < 13; ++row) {
        // A triangle wave over six rows: the value goes 8, 9, 10, 11, 10, 9 and starts again. It
        // counts in half columns for the main track, which stands in column tone / 2 and so moves
        // between columns 4 and 5 only.
        const int tone = 8 + (row % 6 < 3 ? row % 6 : 6 - row % 6);  // a slowly warbling tone
        for (int column = 0; column < 13; ++column) {
            const int distance = std::abs(column - tone / 2);
            // The track's own column gets the top level and its neighbours level 2. Elsewhere a
            // fixed formula raises about every fifth cell to level 1, which looks like noise but
            // is the same on every run.
            int level = distance == 0 ? 4 : distance == 1 ? 2 : ((row * 7 + column * 3) % 5 == 0 ? 1 : 0);
            // tone − 2 runs from column 6 to 9, always right of the main track. The test for a
            // lower level means that this step can only raise a cell.
            if (column == tone - 2 && level < 3) level = 3;  // the harmonic
            Fill(p, 3 + column * 2, 3 + row * 2, 2, 2, scale[level]);
        }
    }
    return icon;
}

// The 3-D surface view's window icon, 32 x 32: stacked profiles, each older one up and right.
QImage DrawSurfaceViewIcon() {
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    Box(p, 1, 1, 30, 30, Qt::black, kNavy);
    static const QColor colours[] = {QColor(0, 200, 255), QColor(0, 255, 0), QColor(255, 255, 0), QColor(255, 60, 0)};
    // Drawn from the back to the front: each profile is filled with black, so a nearer one hides
    // the parts of the farther ones behind it. Counting upwards would put the back profiles on
    // top. Older peaks are also lower, 6 pixels for row 3 against 9 for row 0.
    for (int row = 3; row >= 0; --row) {
        const int x = 3 + row * 2, base = 27 - row * 5;
        QPolygon profile({QPoint(x, base), QPoint(x + 6, base - 2), QPoint(x + 9, base - 9 + row),
                          QPoint(x + 12, base - 3), QPoint(x + 20, base - 1), QPoint(x + 20, base + 1),
                          QPoint(x, base + 1)});
        p.setBrush(Qt::black);
        p.setPen(QPen(colours[row], 0));
        p.drawPolygon(profile);
    }
    return icon;
}

QImage DrawIcon() {
    const int size = 64;
    QImage icon(size, size, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
    // Smoothing is switched on for the round frame and the trace, and off between them for the
    // bars.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillPath(frame, QColor(20, 30, 60));
    p.setPen(QPen(QColor(150, 170, 210), 2));
    p.drawPath(frame);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Spectrum bars from green at the low end to red at the high end.
    static const int heights[] = {30, 38, 26, 44, 34, 22, 28, 18, 24, 14, 16, 10};
    for (int k = 0; k < 12; ++k) {
        const int g = k * 255 / 11;
        // One channel is always full: red rises over the first half while green stays at 255, then
        // green falls while red stays there. k = 0 gives (0, 255, 40), k = 5 gives (230, 255, 40)
        // and k = 11 gives (255, 0, 40).
        const QColor colour(std::min(255, 2 * g), std::min(255, 2 * (255 - g)), 40);
        p.fillRect(9 + k * 4, 52 - heights[k], 3, heights[k], colour);
    }
    // An averaged trace over the bars.
    QPolygonF trace;
    // A falling exponential with a ripple of 4 pixels. It starts at row 12 on the left and ends
    // near row 44 at k = 46, in column 55, where the last bar ends.
    for (int k = 0; k <= 46; ++k) trace << QPointF(9 + k, 52 - 36 * std::exp(-k / 30.0) - 4 * std::sin(k * 0.5) - 4);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(255, 255, 255), 2));
    p.drawPolyline(trace);
    p.setPen(QPen(QColor(150, 170, 210), 1));
    p.drawLine(QPointF(8, 53), QPointF(56, 53));
    return icon;
}

// ---- the plot window's pictures, drawn with transparency

// The watermark in a plot's top right corner: a small spectrum and the program's name, dark
// with a light halo so that it reads on light and on dark plot backgrounds alike.
QImage DrawWatermarkLogo() {
    const std::string name = "QUORVIA-KV";
    // Margin, bars, gap, text and margin. The 14 is the width of five bars of 2 with four gaps of
    // 1, so it changes with the number of bars; textLeft below repeats the same sum. With this
    // name the picture is 2 + 14 + 5 + 67 + 2 = 90 pixels wide.
    const int width = 2 + 14 + 5 + TextWidth(name) + 2;
    QImage logo(width, 18, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    const QColor halo(255, 255, 255, 140);
    const QColor ink(40, 60, 110, 200);
    const std::vector<int> heights = {6, 11, 8, 13, 5};
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx != 0 || dy != 0) Bars(p, 2 + dx, 15 + dy, heights, 2, halo);
    Bars(p, 2, 15, heights, 2, ink);
    const int textLeft = 2 + 14 + 5;
    // The halo is the text drawn one pixel out in each direction, under the text itself.
    QImage halos(logo.size(), QImage::Format_ARGB32);
    halos.fill(Qt::transparent);
    {
        QPainter h(&halos);
        // Each fill replaces what is there instead of blending, so the eight overlapping copies
        // keep the halo's alpha of 140. Blended, two layers alone would already reach about 203
        // and the halo would look blotchy.
        h.setCompositionMode(QPainter::CompositionMode_Source);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (dx != 0 || dy != 0) Text(h, textLeft + dx, 4 + dy, name, halo);
    }
    // Still blended normally: in Source mode the transparent parts of this picture would wipe out
    // the bars already drawn. The mode changes only afterwards, so that the ink replaces the halo
    // under the letters instead of mixing with it.
    p.drawImage(0, 0, halos);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    Text(p, textLeft, 4, name, ink);
    Fill(p, textLeft, 16, TextWidth(name), 1, ink);
    return logo;
}

// The About box's 500 × 100 logo on white (the tool button turns white into its face colour): a
// spectrum of bars under a peak-hold line on the left, the product's name beside it, drawn three
// times the block alphabet's size.
QImage DrawSplashLogo() {
    QImage logo(500, 100, QImage::Format_RGB32);
    logo.fill(Qt::white);
    QPainter p(&logo);
    const QColor navy(30, 50, 110), teal(0, 128, 128), amber(220, 140, 0);
    Fill(p, 14, 86, 120, 2, navy);
    std::vector<int> heights;
    // A bell shape centred on bar 6, with 0, 4 or 8 pixels added in turn to make it uneven. Bar 6
    // is 10 + 55 + 0 = 65 high and so starts at row 21.
    for (int i = 0; i < 20; ++i)
        heights.push_back(10 + int(std::lround(55 * std::exp(-0.5 * std::pow((i - 6) / 3.0, 2)))) + (i % 3) * 4);
    Bars(p, 16, 86, heights, 4, teal);
    // The parabola is highest on the screen at i = 30, which is column 46, the left edge of bar 6.
    // It passes there at row 18, above the bar, and sinks to row 39 at the right end.
    Curve(
        p, 16, 10, 100, [](int i) { return 8 + 22 * std::pow((i - 30) / 70.0, 2); }, amber);
    // Draws the text at its usual size on white, then enlarges it three times without smoothing,
    // so each block becomes a sharp 6 × 6 square. The first text's 67 pixels become 201. The white
    // ground is copied too, so a text must not be placed over other drawing.
    auto big = [&](const std::string& text, int x, int y, const QColor& c) {
        QImage small(TextWidth(text), 10, QImage::Format_RGB32);
        small.fill(Qt::white);
        {
            QPainter s(&small);
            Text(s, 0, 0, text, c);
        }
        p.drawImage(QRect(x, y, small.width() * 3, 30), small);
    };
    big("QUORVIA-KV", 160, 18, navy);
    big("TESMARA", 160, 58, teal);
    return logo;
}

// A 32 × 32 cursor from the pixels `draw` sets: black, with a one-pixel white outline so that
// it shows on any background. The hot spot is stored in the picture as text "x,y".
QImage DrawCursor(const std::function<void(QPainter&)>& draw, int hotX, int hotY) {
    // Only the alpha of this picture counts: any pixel that is not fully transparent becomes solid
    // black in the cursor, whatever its colour.
    QImage shape(32, 32, QImage::Format_ARGB32);
    shape.fill(Qt::transparent);
    {
        QPainter p(&shape);
        draw(p);
    }
    QImage cursor(32, 32, QImage::Format_ARGB32);
    cursor.fill(Qt::transparent);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (qAlpha(shape.pixel(x, y)) != 0) {
                cursor.setPixel(x, y, qRgba(0, 0, 0, 255));
                continue;
            }
            // Looks for a drawn pixel among the neighbours, diagonal ones included. It reads shape
            // and not cursor; testing the picture being built would let the white outline grow
            // from its own pixels.
            bool edge = false;
            for (int dy = -1; dy <= 1 && !edge; ++dy)
                for (int dx = -1; dx <= 1 && !edge; ++dx)
                    edge = shape.valid(x + dx, y + dy) && qAlpha(shape.pixel(x + dx, y + dy)) != 0;
            if (edge) cursor.setPixel(x, y, qRgba(255, 255, 255, 255));
        }
    }
    cursor.setText(QStringLiteral("HotSpot"), QStringLiteral("%1,%2").arg(hotX).arg(hotY));
    return cursor;
}

// Over a plot: a thin cross with an open centre.
void PlotCursorShape(QPainter& p) {
    // The arms lie evenly about (15, 15), the hot spot main passes: rows 3 to 12 above it and 18
    // to 27 below. Moving the cross means changing the hot spot too.
    Fill(p, 15, 3, 1, 10, kOutline);
    Fill(p, 15, 18, 1, 10, kOutline);
    Fill(p, 3, 15, 10, 1, kOutline);
    Fill(p, 18, 15, 10, 1, kOutline);
    Pixel(p, 15, 15, kOutline);
}

// While a cursor is dragged: the cross with a small square round the point it holds.
void TrackingCursorShape(QPainter& p) {
    Fill(p, 15, 2, 1, 10, kOutline);
    Fill(p, 15, 19, 1, 10, kOutline);
    Fill(p, 2, 15, 10, 1, kOutline);
    Fill(p, 19, 15, 10, 1, kOutline);
    p.setPen(QPen(kOutline, 0));
    // A 6 × 6 rectangle outline covers columns 12 to 18, which centres it on 15. The painter is
    // new and has no brush, so the square stays open and the point inside can be seen.
    p.drawRect(12, 12, 6, 6);
}

// In zoom mode: a magnifying glass with a plus in its lens.
void ZoomCursorShape(QPainter& p) {
    p.setPen(QPen(kOutline, 0));
    // The lens spans 3 to 21 in both directions, so its centre, where the two strokes of the plus
    // cross, is (12, 12), the hot spot main gives this cursor.
    p.drawEllipse(3, 3, 18, 18);
    p.drawEllipse(4, 4, 16, 16);
    Fill(p, 9, 12, 7, 1, kOutline);
    Fill(p, 12, 9, 1, 7, kOutline);
    for (int k = 0; k < 9; ++k) Fill(p, 18 + k, 18 + k, 3, 2, kOutline);
}

}  // namespace

// Renders each picture in memory and saves it at once. A failed save is reported and the rest are
// still written, so one run lists all failures. The exit code is 0 when everything was saved, 1
// when some file could not be written and 2 for a wrong number of arguments.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    // Has to be set before the application object is created, since Qt picks its platform plugin
    // there. With the offscreen one the program runs on a machine without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // mkpath also creates missing parent folders and accepts one that exists. Its result is not
    // looked at here: a folder that could not be made shows up as failed saves below.
    QDir().mkpath(folder + "/bitmaps");
    QDir().mkpath(folder + "/icons");
    QDir().mkpath(folder + "/pictures");
    QDir().mkpath(folder + "/cursors");

    const std::vector<Button> transport = {
        {"Run", 40, 32, false, RunPicture},    {"Stop", 40, 32, false, StopPicture},
        {"Rec", 40, 32, false, RecPicture},    {"Play", 40, 32, false, PlayPicture},
        {"Rwd", 40, 32, false, RewindPicture}, {"Fwd", 40, 32, false, ForwardPicture},
    };
    const std::vector<Button> buttons = {
        {"FileNew", 28, 28, true, FileNewPicture},
        {"FileOpen", 28, 28, true, FileOpenPicture},
        {"FileSave", 28, 28, true, FileSavePicture},
        {"Print", 28, 28, true, PrintPicture},
        {"TimeSeries", 28, 28, false, TimeSeriesPicture},
        {"Spectrum", 28, 28, false, SpectrumPicture},
        {"Phase", 28, 28, false, PhasePicture},
        {"Gram", 28, 28, false, GramPicture},
        {"Surface", 28, 28, false, SurfacePicture},
        {"Settings", 28, 28, false, SettingsPicture},
        {"Scaling", 28, 28, false, ScalingPicture},
        {"Calibrate", 28, 28, false, CalibratePicture},
        {"Trigger", 28, 28, false, TriggerPicture},
        {"RunOpts", 28, 28, false, RunOptsPicture},
        {"Device", 28, 28, false, DevicePicture},
        {"Generate", 28, 28, false, GeneratePicture},
        {"PeakFreq", 28, 28, false, [](QPainter& p) { PeakPicture(p, "F"); }},
        {"PeakAmp", 28, 28, false, [](QPainter& p) { PeakPicture(p, "A"); }},
        {"TotalPwr", 28, 28, false, TotalPowerPicture},
        {"THD_", 28, 28, false, [](QPainter& p) { LabelPicture(p, "THD"); }},
        {"THD_N_", 28, 28, false, ThdNPicture},
        {"THDFreq", 28, 28, false, ThdFreqPicture},
        {"IMD_", 28, 28, false, [](QPainter& p) { LabelPicture(p, "IMD"); }},
        {"SNR_", 28, 28, false, [](QPainter& p) { LabelPicture(p, "SNR"); }},
        {"Leq", 28, 28, false, [](QPainter& p) { LabelPicture(p, "Leq"); }},
        {"Macro", 28, 28, false, MacroPicture},
        {"DataLog", 28, 28, false, DataLogPicture},
        {"Alerts", 28, 28, false, AlertsPicture},
        {"Delay", 28, 28, true, DelayPicture},
        {"PhaseScope", 28, 28, false, PhaseScopePicture},
        {"Reverb", 28, 28, false, ReverbPicture},
    };

    // The spectrum view's strip buttons carry names of their own: up, down and grey (none).
    struct StripButton {
        // The button's name is the complete name of the up bitmap, and the other two names are
        // independent of it. A null down or grey means that no such file is written, whatever the
        // button's own grey flag says.
        Button button;
        const char* down;
        const char* grey;
    };
    const std::vector<StripButton> strip = {
        {{"ZoomInUp", 28, 28, true, ZoomInPicture}, "ZoomInDn", "ZoomInGry"},
        {{"ZoomFullUp", 28, 28, true, ZoomFullPicture}, "ZoomFullDn", "ZoomFullGry"},
        {{"Zoom2XInUp", 28, 28, true, Zoom2xInPicture}, "Zoom2XInDn", "Zoom2XInGry"},
        {{"Zoom2XOutUp", 28, 28, true, Zoom2xOutPicture}, "Zoom2XOutDn", "Zoom2XOutGry"},
        {{"GraphLineUp", 28, 28, false, GraphLinePicture}, "GraphLineDn", nullptr},
        {{"GraphBarUp", 28, 28, false, GraphBarPicture}, "GraphBarDn", nullptr},
        {{"GraphStepBarUp", 28, 28, false, GraphStepBarPicture}, "GraphStepBarDn", nullptr},
        {{"OptionsUp", 28, 28, false, OptionsPicture}, "OptionsDn", nullptr},
        {{"AutoScaleUp", 28, 28, true, AutoScalePicture}, "AutoScaleDn", "AutoGr"},
        {{"MarkerUp", 28, 28, false, MarkerPicture}, "MarkerDown", nullptr},
        {{"SelectUp", 28, 28, true, SelectPicture}, "SelectDn", "SelectGry"},
        {{"SelectPlayUp", 28, 28, true, SelectPlayPicture}, nullptr, "SelectPlayGry"},
        {{"SelectFilterUp", 28, 28, true, SelectFilterPicture}, "SelectFilterDn", "SelectFilterGry"},
    };

    bool ok = true;
    // Failures only ever clear ok, so a later success cannot hide an earlier one.
    auto save = [&](const QImage& image, const std::string& name) {
        const QString path = folder + "/bitmaps/" + QString::fromStdString(name) + ".png";
        if (!image.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", path.toLocal8Bit().constData());
            ok = false;
        }
    };
    // The transport bitmaps are named "...Up"/"...Down", the others "...Up"/"...Dn"/"...Gr".
    for (const Button& b : transport) {
        // "Run" becomes RunUp.png and RunDown.png; the transport buttons get no grey bitmap.
        save(Draw(b, false, false), b.name + "Up");
        save(Draw(b, true, false), b.name + "Down");
    }
    for (const Button& b : buttons) {
        // "FileNew" becomes FileNewUp, FileNewDn and, as its flag is set, FileNewGr. An underscore
        // at the end of a name is kept: "THD_" gives THD_Up.
        save(Draw(b, false, false), b.name + "Up");
        save(Draw(b, true, false), b.name + "Dn");
        if (b.grey) save(Draw(b, false, true), b.name + "Gr");
    }
    for (const StripButton& s : strip) {
        save(Draw(s.button, false, false), s.button.name);
        if (s.down) save(Draw(s.button, true, false), s.down);
        if (s.grey) save(Draw(s.button, false, true), s.grey);
    }
    auto saveIn = [&](const QImage& image, const char* sub, const char* name) {
        const QString path = folder + "/" + sub + "/" + name + ".png";
        if (!image.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", path.toLocal8Bit().constData());
            ok = false;
        }
    };
    saveIn(DrawWatermarkLogo(), "pictures", "WATERMARK_LOGO");
    saveIn(DrawSplashLogo(), "bitmaps", "SPLASH_SCREEN_LOGO");
    // The two numbers are the hot spot and must match the centre used in the shape function;
    // nothing checks that they agree.
    saveIn(DrawCursor(PlotCursorShape, 15, 15), "cursors", "PlotCursor");
    saveIn(DrawCursor(TrackingCursorShape, 15, 15), "cursors", "TrackingCursor");
    saveIn(DrawCursor(ZoomCursorShape, 12, 12), "cursors", "ZoomCursor");
    saveIn(DrawSpectrumViewIcon(), "icons", "SpectrumView");
    saveIn(DrawPhaseViewIcon(), "icons", "PhaseView");
    saveIn(DrawSurfaceViewIcon(), "icons", "SurfaceView");
    saveIn(DrawSpectrogramViewIcon(), "icons", "SpectrogramView");
    // Play selection shows a stop symbol, raised, while it plays.
    save(Draw(Button{"SelectStopUp", 28, 28, false, SelectStopPicture}, false, false), "SelectStopUp");
    saveIn(DrawTimeSeriesViewIcon(), "icons", "TimeSeriesView");
    if (!DrawIcon().save(folder + "/icons/quorvex.png", "PNG")) {
        std::fprintf(stderr, "cannot write the icon\n");
        ok = false;
    }
    return ok ? 0 : 1;
}
