#pragma once
// Makes a plot view the frame's active one, as a click on its window does: the frame's main
// window is made when it has none (not shown), the view gets a window in its MDI area when it
// has none, and that window is activated. With no view, a window that is no plot view (such as
// a utility window) becomes active instead. Header only; needs the test's QApplication.
#include <gtest/gtest.h>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/CMainFrame.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/PlotWindow.h"
#include "plots/TPlotBase.h"

inline void ActivatePlot(CMainFrame& frame, TPlotBase* view) {
    if (!frame.MainWindow()) {
        ASSERT_TRUE(frame.CreateFrameWindow());
    }
    QMdiArea* area = frame.MainWindow()->MdiArea();
    if (!view) {
        auto* other = area->findChild<QMdiSubWindow*>(QStringLiteral("other window"));
        if (!other) {
            other = area->addSubWindow(new QLabel(QStringLiteral("no plot")));
            other->setObjectName(QStringLiteral("other window"));
            other->show();
        }
        area->setActiveSubWindow(other);
        return;
    }
    if (!view->Window()) {
        ASSERT_TRUE(view->CreatePlotWindow(*area, "view", {10, 10, 410, 310}, QIcon()));
    }
    area->setActiveSubWindow(view->Window()->SubWindow());
}
