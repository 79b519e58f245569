#pragma once
// What the window tests look at when a widget paints: a recorder of its paint events (each
// one's rectangle and region), and a pixel rectangle as a QRect. Header only.
#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRect>
#include <QRegion>
#include <vector>

#include "platform/core/PixelRect.h"
#include "platform/ui/QtRect.h"

// Install it as the widget's event filter; it lets every event through.
struct PaintEventRecorder : QObject {
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            rects.push_back(static_cast<QPaintEvent*>(event)->rect());
            regions.push_back(static_cast<QPaintEvent*>(event)->region());
        }
        return false;
    }
    void Clear() {
        rects.clear();
        regions.clear();
    }
    std::vector<QRect> rects;
    std::vector<QRegion> regions;
};

using platform::ToQRect;
