/*
 * Keeps a list of pages and a tab bar in step, index for index, and shows one page at a time in a
 * framed area. SetActivePage, called directly or through a click on a tab, asks the active page
 * first; ShowActive then hides it and creates, sizes and shows the new one. The sheet changes the
 * tab bar with its signals blocked, so its own updates do not come back through OnTabChanged.
 * m_Active is -1 while no page is active.
 */
#include "platform/ui/PropertySheet.h"

#include <QFrame>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <algorithm>

#include "platform/ui/ModalDialog.h"
#include "platform/ui/PropertyPage.h"

namespace platform {
namespace {

constexpr int kMargin = 6;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 8;  // between the page area and the button row
// The smallest page area, so that a sheet of small pages still has room for its buttons.
constexpr int kMinPageWidth = 420;
constexpr int kMinPageHeight = 240;

}  // namespace

PropertySheet::PropertySheet(const std::string& caption, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromStdString(caption));
    m_pTabs = new QTabBar(this);
    m_pTabs->setDrawBase(false);
    m_pTabs->setExpanding(false);
    m_pTabs->setUsesScrollButtons(false);
    m_pPageArea = new QFrame(this);
    static_cast<QFrame*>(m_pPageArea)->setFrameShape(QFrame::StyledPanel);
    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    m_pOk->setDefault(true);
    SetControlId(m_pOk, kOkId);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    // An auto-default button becomes the default while it has the focus; with this off, Enter
    // still means OK when Cancel is focused.
    m_pCancel->setAutoDefault(false);
    SetControlId(m_pCancel, kCancelId);
    connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pTabs, &QTabBar::currentChanged, this, &PropertySheet::OnTabChanged);
    // A virtual call in a constructor stops at this class, so a derived OnSheetLayout first runs
    // with a later layout, such as the one in OnInitDialog.
    LayoutSheet();
}

// The pages belong to the sheet's owner: they are given back before the sheet's children go.
PropertySheet::~PropertySheet() { RemoveAllPages(); }

void PropertySheet::RemoveAllPages() {
    for (PropertyPage* page : m_Pages) {
        page->hide();
        page->setParent(nullptr);
    }
    m_Pages.clear();
    m_Active = -1;
    const QSignalBlocker quiet(m_pTabs);
    while (m_pTabs->count() > 0) m_pTabs->removeTab(0);
}

void PropertySheet::AddPage(PropertyPage* page) {
    if (page == nullptr || GetPageIndex(page) >= 0) return;
    m_Pages.push_back(page);
    page->setParent(m_pPageArea);
    page->hide();
    // The first tab added to a QTabBar becomes current and signals it; unblocked, that would
    // activate the page here instead of in OnInitDialog.
    const QSignalBlocker quiet(m_pTabs);
    m_pTabs->addTab(QString::fromStdString(page->Caption()));
}

void PropertySheet::RemovePage(PropertyPage* page) {
    const int index = GetPageIndex(page);
    if (index < 0) return;
    page->hide();
    // Out of the sheet's children, so the sheet never deletes a page that is not its own.
    page->setParent(nullptr);
    m_Pages.erase(m_Pages.begin() + index);
    {
        const QSignalBlocker quiet(m_pTabs);
        m_pTabs->removeTab(index);
    }
    // The later pages have moved down by one, so the same index now means the next page: removing
    // active page 2 of three gives min(2, 1) = 1. m_Active is cleared first, or ShowActive would
    // take the page now at that index for the one to hide.
    if (m_Active == index) {
        m_Active = -1;
        if (!m_Pages.empty()) ShowActive(std::min(index, GetPageCount() - 1));
    } else if (m_Active > index) {
        // The same page stays active at a new position (active 2 becomes 1 when page 0 goes), so
        // it is neither asked nor told.
        --m_Active;
        const QSignalBlocker quiet(m_pTabs);
        m_pTabs->setCurrentIndex(m_Active);
    }
}

PropertyPage* PropertySheet::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? m_Pages[size_t(index)] : nullptr;
}

int PropertySheet::GetPageIndex(const PropertyPage* page) const {
    const auto it = std::find(m_Pages.begin(), m_Pages.end(), page);
    return it == m_Pages.end() ? -1 : int(it - m_Pages.begin());
}

PropertyPage* PropertySheet::GetActivePage() const { return GetPage(m_Active); }

bool PropertySheet::SetActivePage(int index) {
    if (GetPage(index) == nullptr) return false;
    if (index == m_Active) return true;
    if (PropertyPage* current = GetActivePage(); current && !current->OnKillActive()) {
        // After a click the tab bar already stands on the new tab; it goes back to the page that
        // refused.
        const QSignalBlocker quiet(m_pTabs);
        m_pTabs->setCurrentIndex(m_Active);
        return false;
    }
    ShowActive(index);
    return true;
}

void PropertySheet::ShowActive(int index) {
    if (PropertyPage* current = GetActivePage()) current->hide();
    // Set before the page is created, so that LayoutSheet and the page's own handlers already find
    // it as the active page.
    m_Active = index;
    {
        const QSignalBlocker quiet(m_pTabs);
        m_pTabs->setCurrentIndex(index);
    }
    PropertyPage* page = GetPage(index);
    if (page == nullptr) return;
    if (!page->IsInitialised()) {
        // LayoutSheet skips pages without controls; this one counts from now on, so the sheet is
        // measured again before the page is placed.
        page->EnsureInitialised();
        LayoutSheet();
    }
    page->setGeometry(1, 1, m_pPageArea->width() - 2, m_pPageArea->height() - 2);
    page->show();
    page->OnSetActive();
}

void PropertySheet::OnTabChanged(int index) {
    if (m_bChangingTab) return;
    m_bChangingTab = true;
    SetActivePage(index);
    m_bChangingTab = false;
}

void PropertySheet::SetPageCaption(int index, const std::string& caption) {
    PropertyPage* page = GetPage(index);
    if (page == nullptr) return;
    page->SetCaption(caption);
    m_pTabs->setTabText(index, QString::fromStdString(caption));
}

std::string PropertySheet::GetPageCaption(int index) const {
    return index >= 0 && index < m_pTabs->count() ? m_pTabs->tabText(index).toStdString() : std::string();
}

int PropertySheet::DoModal() {
    OnInitDialog();
    return RunModalDialog(*this);
}

void PropertySheet::OnInitDialog() {
    if (m_Active < 0 && !m_Pages.empty()) ShowActive(0);
    LayoutSheet();
}

// Asks the active page only: SetActivePage asked the others when they were left, and a page never
// opened is not asked.
void PropertySheet::OnOK() {
    PropertyPage* page = GetActivePage();
    if (page && !page->OnKillActive()) return;
    accept();
}

void PropertySheet::LayoutSheet() {
    int pageWidth = kMinPageWidth;
    int pageHeight = kMinPageHeight;
    for (PropertyPage* page : m_Pages) {
        if (!page->IsInitialised()) continue;
        // QRect's right() is x + width - 1, hence the + 1: controls that end at 499 take 500
        // pixels, and the page needs 500 + 12 = 512.
        const QRect used = page->childrenRect();
        pageWidth = std::max(pageWidth, used.right() + 1 + 2 * kMargin);
        pageHeight = std::max(pageHeight, used.bottom() + 1 + 2 * kMargin);
    }
    // Every tab stays in sight: the sheet grows rather than scroll its tabs.
    pageWidth = std::max(pageWidth, m_pTabs->sizeHint().width());
    const int tabHeight = m_pTabs->sizeHint().height();
    const int width = pageWidth + 2 * kMargin;
    // With tabs 30 high and the smallest page this is 6 + 30 + 240 + 8 + 26 + 4 = 314; the buttons
    // start at 284, 8 below the page area's end at 276.
    const int height = kMargin + tabHeight + pageHeight + kButtonGap + kButtonHeight + 4;
    setFixedSize(width, height);
    m_pTabs->setGeometry(kMargin, kMargin, pageWidth, tabHeight);
    m_pPageArea->setGeometry(kMargin, kMargin + tabHeight, pageWidth, pageHeight);
    if (PropertyPage* page = GetActivePage()) page->setGeometry(1, 1, pageWidth - 2, pageHeight - 2);
    // OK in the bottom right corner, Cancel 10 pixels to its left, both at their own size.
    const int top = height - kButtonHeight - 4;
    m_pOk->setGeometry(width - kButtonWidth - 10, top, kButtonWidth, kButtonHeight);
    m_pCancel->setGeometry(m_pOk->x() - 10 - kButtonWidth, top, kButtonWidth, kButtonHeight);
    OnSheetLayout();
}

}  // namespace platform
