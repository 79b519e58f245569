#pragma once
// PropertyPage: one tab of a property sheet (PropertySheet.h). The sheet creates the page's
// controls on its first activation (OnInitDialog), tells it when it becomes the active tab
// (OnSetActive) and asks it before another tab or OK takes over (OnKillActive: false keeps the
// page active, after the page has told the user what is wrong). GUI thread only.
#include <QWidget>
#include <string>

namespace platform {

class PropertyPage : public QWidget {
public:
    // `caption` is the tab's text; the sheet may change it later (SetCaption).
    explicit PropertyPage(const std::string& caption, QWidget* parent = nullptr);

    const std::string& Caption() const { return m_Caption; }
    void SetCaption(const std::string& caption) { m_Caption = caption; }

    // Creates the controls and loads the page's record into them; called once, before the page is
    // first shown.
    virtual void OnInitDialog() = 0;
    // The page has become the active tab.
    virtual void OnSetActive() {}
    // Another tab is about to become active, or the sheet is closing with OK: true lets it.
    virtual bool OnKillActive() { return true; }

    bool IsInitialised() const { return m_bInitialised; }
    // While the sheet activates every page once at its start, pages leave without their checks:
    // the sheet points each page at its flag for that.
    void SetSheetInitialisingFlag(const bool* flag) { m_pSheetInitialising = flag; }
    bool SheetIsInitialising() const { return m_pSheetInitialising && *m_pSheetInitialising; }
    // Runs OnInitDialog the first time only.
    void EnsureInitialised();

private:
    std::string m_Caption;
    bool m_bInitialised = false;
    const bool* m_pSheetInitialising = nullptr;
};

}  // namespace platform
