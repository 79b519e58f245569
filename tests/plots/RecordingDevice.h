#pragma once
// A paint device that draws nothing and records what a painter sends it: every text with its
// position and width, and every line, polyline or polygon with the pen it was drawn in. It
// lets a test read what a view printed, in which pen styles, without rasterising anything.
// Header only; needs the test binary's QGuiApplication.
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPen>
#include <QPointF>
#include <QTextItem>
#include <string>
#include <vector>

namespace plot_test {

class RecordingDevice : public QPaintDevice {
public:
    struct Text {
        std::string text;
        QPointF at;  // the baseline's left end, in device units
        double width = 0;
    };
    struct Stroke {
        QPen pen;
        std::vector<QPointF> points;
    };

    RecordingDevice(int width, int height, int dpi) : m_Width(width), m_Height(height), m_Dpi(dpi), m_Engine(*this) {}
    ~RecordingDevice() override = default;

    QPaintEngine* paintEngine() const override { return const_cast<Engine*>(&m_Engine); }

    std::vector<Text> texts;
    std::vector<Stroke> strokes;

    // The first text that equals `text`; null without one.
    const Text* Find(const std::string& text) const {
        for (const Text& t : texts)
            if (t.text == text) return &t;
        return nullptr;
    }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return m_Width;
        case PdmHeight: return m_Height;
        case PdmWidthMM: return m_Width * 254 / (10 * m_Dpi);
        case PdmHeightMM: return m_Height * 254 / (10 * m_Dpi);
        case PdmNumColors: return 256;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return m_Dpi;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(RecordingDevice& device) : QPaintEngine(QPaintEngine::AllFeatures), m_Device(device) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        Type type() const override { return QPaintEngine::User; }
        void updateState(const QPaintEngineState& state) override {
            if (state.state() & QPaintEngine::DirtyPen) m_Pen = state.pen();
            if (state.state() & QPaintEngine::DirtyTransform) m_Transform = state.transform();
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawTextItem(const QPointF& p, const QTextItem& item) override {
            m_Device.texts.push_back({item.text().toStdString(), m_Transform.map(p), item.width()});
        }
        void drawLines(const QLineF* lines, int count) override {
            for (int i = 0; i < count; ++i) Record({lines[i].p1(), lines[i].p2()});
        }
        void drawLines(const QLine* lines, int count) override {
            for (int i = 0; i < count; ++i) Record({QPointF(lines[i].p1()), QPointF(lines[i].p2())});
        }
        void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override {
            Record(std::vector<QPointF>(points, points + count));
        }
        void drawPolygon(const QPoint* points, int count, PolygonDrawMode) override {
            std::vector<QPointF> p;
            for (int i = 0; i < count; ++i) p.emplace_back(points[i]);
            Record(p);
        }
        void drawPath(const QPainterPath&) override {}
        void drawRects(const QRectF*, int) override {}
        void drawRects(const QRect*, int) override {}

    private:
        void Record(std::vector<QPointF> points) {
            if (m_Pen.style() == Qt::NoPen) return;
            for (QPointF& p : points) p = m_Transform.map(p);
            m_Device.strokes.push_back({m_Pen, std::move(points)});
        }
        RecordingDevice& m_Device;
        QPen m_Pen;
        QTransform m_Transform;
    };

    int m_Width;
    int m_Height;
    int m_Dpi;
    Engine m_Engine;
};

}  // namespace plot_test
