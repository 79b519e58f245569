/*
 * Holds two hooks, a desktop size provider and a main window service, which callers reach through
 * plain functions. The provider is asked on every DesktopSize call and nothing is cached. A
 * service must be uninstalled before it is destroyed.
 */
#include "platform/core/MainWindow.h"

namespace platform {
namespace {

std::function<ScreenSize()> g_desktopSize;
MainWindowService* g_mainWindow = nullptr;

}  // namespace

ScreenSize DesktopSize() {
    if (g_desktopSize) return g_desktopSize();
    return ScreenSize{1920, 1080};
}

void SetDesktopSizeProvider(std::function<ScreenSize()> provider) { g_desktopSize = std::move(provider); }

MainWindowService* SetMainWindowService(MainWindowService* service) {
    MainWindowService* previous = g_mainWindow;
    g_mainWindow = service;
    return previous;
}

MainWindowService* GetMainWindowService() { return g_mainWindow; }

}  // namespace platform
