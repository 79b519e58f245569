#pragma once
// PropertySheet: a modal dialog of property pages (PropertyPage.h) under a row of tabs, with OK
// (dialog id 1) and Cancel (2) at the bottom right and no Apply. The sheet does not own its pages:
// their owner keeps them alive while the sheet lives. Pages may be added and removed while the
// sheet runs. A page creates its controls when it is first activated; before another tab or OK
// takes over, the active page is asked (OnKillActive) and may refuse. Cancel, Escape and closing
// the window reject the sheet without asking any page. GUI thread only.
#include <QDialog>
#include <string>
#include <vector>

class QPushButton;
class QTabBar;
class QWidget;

namespace platform {

class PropertyPage;

class PropertySheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int kOkId = 1;
    static constexpr int kCancelId = 2;

    explicit PropertySheet(const std::string& caption, QWidget* parent = nullptr);
    ~PropertySheet() override;

    // Appends a tab for `page` (not owned; nothing when it is in the sheet already).
    void AddPage(PropertyPage* page);
    // Takes the page's tab away; the next tab (or the one before it) becomes active without
    // asking the removed page. Nothing for a page that is not in the sheet.
    void RemovePage(PropertyPage* page);
    // Every page taken away: a sheet that holds its pages as members calls it in its destructor,
    // before the members go.
    void RemoveAllPages();
    int GetPageCount() const { return int(m_Pages.size()); }
    PropertyPage* GetPage(int index) const;
    // -1 when the page is not in the sheet.
    int GetPageIndex(const PropertyPage* page) const;
    PropertyPage* GetActivePage() const;
    int GetActiveIndex() const { return m_Active; }
    // Makes the tab at `index` active: the active page is asked first (unless it is the same
    // page), then the new one is created if need be and told. False when the index is not a tab
    // or the active page refused.
    bool SetActivePage(int index);
    bool SetActivePage(PropertyPage* page) { return SetActivePage(GetPageIndex(page)); }
    // The tab's text, also kept as the page's caption.
    void SetPageCaption(int index, const std::string& caption);
    std::string GetPageCaption(int index) const;

    // OnInitDialog, then the sheet modally (RunModalDialog); QDialog::Accepted after OK.
    int DoModal();

    QPushButton* OkButton() const { return m_pOk; }
    QPushButton* CancelButton() const { return m_pCancel; }
    QTabBar* TabBar() const { return m_pTabs; }

protected:
    // Activates the first page when none is active and lays the sheet out; a sheet that adds
    // buttons or chooses its start page does so after calling this.
    virtual void OnInitDialog();
    // OK: the active page is asked; when it agrees the sheet ends with Accepted.
    virtual void OnOK();
    // The client area grows to hold every created page; OK and Cancel move to its bottom right
    // corner. Called whenever a page has been created.
    void LayoutSheet();
    // After every layout: a sheet that adds its own buttons places them here.
    virtual void OnSheetLayout() {}

private:
    void OnTabChanged(int index);
    // Shows the page at `index` without asking anyone.
    void ShowActive(int index);

    std::vector<PropertyPage*> m_Pages;
    int m_Active = -1;
    QTabBar* m_pTabs = nullptr;
    QWidget* m_pPageArea = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    bool m_bChangingTab = false;
};

}  // namespace platform
