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

ToolbarLinks* ChooseToolbarLinks(CMainFrame& frame, ToolbarLinks* links, std::unique_ptr<ToolbarLinks>& own) {
    if (links != nullptr) return links;
    own = std::make_unique<FrameToolbarLinks>(frame);
    return own.get();
}
