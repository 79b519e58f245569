#include "app/ToolbarLinks.h"

#include "app/CMainFrame.h"

namespace {

class FrameToolbarLinks final : public ToolbarLinks {
public:
    explicit FrameToolbarLinks(CMainFrame& frame) : m_Frame(frame) {}
    void Run(FrameCommand command) override { (m_Frame.*command)(); }
    void ShowProcessingSettings(int startPage) override { m_Frame.ShowProcessingSettings(startPage); }
    void PrintActivePlot() override { m_Frame.PrintActivePlot(true); }
    void RequestConfigurationLoad(const std::string& path) override { m_Frame.PostLoadConfiguration(path); }
    bool GetActivePlotKind(int& kind, int& channel) override { return m_Frame.GetActivePlotKind(&kind, &channel); }

private:
    CMainFrame& m_Frame;
};

}  // namespace

std::unique_ptr<ToolbarLinks> MakeFrameToolbarLinks(CMainFrame& frame) {
    return std::make_unique<FrameToolbarLinks>(frame);
}
