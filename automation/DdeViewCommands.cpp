// Rows 195-231 of the command language: opening, closing, restoring, maximizing and printing the
// plot views of each kind, and the print annotation and comment lines.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>
#include <array>
#include <string>

#include "app/MainMenu.h"
#include "app/PrintOptions.h"
#include "app/WindowSlot.h"
#include "automation/AnalyzerCommands.h"
#include "automation/DdeCommandBindings.h"
#include "automation/DdeCommandSteps.h"
#include "automation/DdeWindowToggle.h"
#include "platform/core/FixedText.h"
#include "platform/ui/PlotWindow.h"
#include "plots/TPlotBase.h"

namespace {

// A kind of plot view: its kind number (PlotViewOf; the time series has only one view, as
// channel 0), the placement slot of its windows and the frame's command that opens or closes
// the kind's views together. The kind's view is its left one.
struct ViewKind {
    int kind;
    WindowSlot slot;
    int toggleCommand;
};

constexpr ViewKind kTimeSeries{1, kSlotTimeSeries, kCmdViewTimeSeries};
constexpr ViewKind kSpectrum{2, kSlotSpectrum, kCmdViewSpectrum};
constexpr ViewKind kPhase{3, kSlotPhase, kCmdViewPhase};
constexpr ViewKind kSpectrogram{4, kSlotSpectrogram, kCmdViewSpectrogram};
constexpr ViewKind kSurface{5, kSlotSurface, kCmdViewSurface};

TPlotBase* ViewOf(const AnalyzerCommands& analyzer, const ViewKind& kind, int channel) {
    if (kind.kind == kTimeSeries.kind && channel != 0) return nullptr;
    return analyzer.PlotViewOf(kind.kind, channel);
}

DdeAction ViewToggleAction(bool open, const ViewKind& kind) {
    return DdeWindowCommand(open, kind.slot, kind.toggleCommand, kDdePauseWindow);
}

// The window that holds the view in the main window: its MDI sub-window, or the view's own.
QWidget* OuterWindowOf(TPlotBase* view) {
    platform::PlotWindow* window = view ? view->Window() : nullptr;
    return window ? window->OuterWindow() : nullptr;
}

// The kind's view restored or maximized within the main window, when it is open.
DdeAction ShowViewAction(const ViewKind& kind, void (QWidget::*show)()) {
    return [kind, show](AnalyzerCommands& analyzer, const DdeArgument&) {
        if (QWidget* window = OuterWindowOf(ViewOf(analyzer, kind, 0))) (window->*show)();
        return DdeAnswer::Ack;
    };
}

// Each open view of the kind, left first, made the active view and printed without dialogs.
DdeAction PrintViewsAction(const ViewKind& kind) {
    return [kind](AnalyzerCommands& analyzer, const DdeArgument&) {
        for (int channel = 0; channel < 2; ++channel) {
            TPlotBase* shown = ViewOf(analyzer, kind, channel);
            platform::PlotWindow* window = shown ? shown->Window() : nullptr;
            if (!window) continue;
            if (QMdiSubWindow* sub = window->SubWindow(); sub && sub->mdiArea())
                sub->mdiArea()->setActiveSubWindow(sub);
            analyzer.PrintActivePlot(false);
        }
        return DdeAnswer::Ack;
    };
}

// The print options changed by `change`.
template <class Change>
void ChangePrintOptions(AnalyzerCommands& analyzer, Change change) {
    PrintOptions print = analyzer.GetPrintOptions();
    change(print);
    analyzer.SetPrintOptions(print);
}

// The argument as the field's text, blanks kept, cut to what the field holds.
template <std::size_t N>
DdeAction PrintTextAction(char (PrintOptions::*field)[N]) {
    return [field](AnalyzerCommands& analyzer, const DdeArgument& argument) {
        ChangePrintOptions(analyzer, [&](PrintOptions& print) { SetFixedText(print.*field, argument.Text()); });
        return DdeAnswer::Ack;
    };
}

DdeAction CommentLineAction(int line) {
    return [line](AnalyzerCommands& analyzer, const DdeArgument& argument) {
        ChangePrintOptions(analyzer,
                           [&](PrintOptions& print) { SetFixedText(print.Comment[line - 1], argument.Text()); });
        return DdeAnswer::Ack;
    };
}

}  // namespace

void BindDdeViewCommands(DdeCommandBindings& commands) {
    // ---- the views of each kind: open, close, restore, maximize (rows in that order)
    struct KindName {
        const char* name;
        const ViewKind& kind;
    };
    const KindName kinds[] = {{"Time Series", kTimeSeries},
                              {"Spectrum", kSpectrum},
                              {"Phase", kPhase},
                              {"Spectrogram", kSpectrogram},
                              {"Surface", kSurface}};
    for (const KindName& k : kinds) {
        const std::string name = std::string(k.name) + "]";
        commands.Bind("[Open " + name, ViewToggleAction(true, k.kind));
        commands.Bind("[Close " + name, ViewToggleAction(false, k.kind));
        commands.Bind("[Restore " + name, ShowViewAction(k.kind, &QWidget::showNormal));
        commands.Bind("[Maximize " + name, ShowViewAction(k.kind, &QWidget::showMaximized));
    }

    // ---- printing
    commands.Bind("[Print Time Series]", PrintViewsAction(kTimeSeries));
    commands.Bind("[Print Spectrum]", PrintViewsAction(kSpectrum));
    commands.Bind("[Print Phase]", PrintViewsAction(kPhase));
    commands.Bind("[Print Spectrogram]", PrintViewsAction(kSpectrogram));
    commands.Bind("[Print 3D Surface]", PrintViewsAction(kSurface));

    // ---- the print texts
    commands.Bind("[Set Annotation Line1 ", PrintTextAction(&PrintOptions::Annotation1));
    commands.Bind("[Set Annotation Line2 ", PrintTextAction(&PrintOptions::Annotation2));
    commands.Bind("[Set Comment Line10 ", CommentLineAction(10));
    for (int line = 1; line <= 9; ++line)
        commands.Bind("[Set Comment Line" + std::to_string(line) + " ", CommentLineAction(line));
}
