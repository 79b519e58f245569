// The property sheet: pages made on first activation, a page that refuses to be left keeps its
// tab (by tab click and by OK), removal moves to a neighbour, and the buttons' places.
#include <gtest/gtest.h>
#include <QPushButton>
#include <QTabBar>
#include <string>
#include <vector>

#include "platform/ui/ModalDialog.h"
#include "platform/ui/PropertyPage.h"
#include "platform/ui/PropertySheet.h"
#include "support/QtTestApp.h"

namespace {

// A page that logs what the sheet tells it and leaves only when allowed.
class LoggingPage : public platform::PropertyPage {
public:
    LoggingPage(const std::string& name, std::vector<std::string>& log) : PropertyPage(name), m_Log(log) {}
    void OnInitDialog() override { m_Log.push_back(Caption() + ".init"); }
    void OnSetActive() override { m_Log.push_back(Caption() + ".active"); }
    // The call is logged before the answer is given, so a refused attempt to leave shows up in the
    // log as well.
    bool OnKillActive() override {
        m_Log.push_back(Caption() + ".leave");
        return mayLeave;
    }
    bool mayLeave = true;

private:
    // All pages of a test write to the one log of the fixture, which is what makes the order of
    // calls across pages visible.
    std::vector<std::string>& m_Log;
};

class PropertySheetTest : public ::testing::Test {
protected:
    bool app = (testing_support::QtTestApp(), true);  // before the pages
    // Must stay declared ahead of the pages: they keep a reference to it, and members are built in
    // order of declaration and destroyed in reverse.
    std::vector<std::string> log;
    LoggingPage a{"A", log}, b{"B", log}, c{"C", log};
};

}  // namespace

TEST_F(PropertySheetTest, PagesAreMadeOnceOnFirstActivationAndAskedBeforeLeaving) {
    platform::PropertySheet sheet("Sheet");
    for (auto* page : {&a, &b, &c}) sheet.AddPage(page);
    sheet.AddPage(&a);  // once only
    EXPECT_EQ(sheet.GetPageCount(), 3);
    int result = -1;
    platform::SetModalDialogScript([&](QDialog& dialog) {
        // By the time the script runs, the sheet has made and activated its first page, and no
        // other.
        EXPECT_EQ(log, (std::vector<std::string>{"A.init", "A.active"}));
        log.clear();
        // Going from tab 0 to tab 2 passes over B, so B is never made; the check after DoModal
        // relies on this.
        static_cast<platform::PropertySheet&>(dialog).TabBar()->setCurrentIndex(2);
        EXPECT_EQ(log, (std::vector<std::string>{"A.leave", "C.init", "C.active"}));
        log.clear();
        // A was made earlier, so coming back logs only its activation and no second "A.init".
        sheet.SetActivePage(0);
        EXPECT_EQ(log, (std::vector<std::string>{"C.leave", "A.active"}));
        result = dialog.result();
        return result;
    });
    sheet.DoModal();
    // The script is kept outside the test and its lambda refers to locals, so it has to be cleared
    // before they go out of scope.
    platform::SetModalDialogScript({});
    EXPECT_FALSE(b.IsInitialised());
}

TEST_F(PropertySheetTest, APageThatRefusesKeepsItsTabAndOkWaits) {
    platform::PropertySheet sheet("Sheet");
    for (auto* page : {&a, &b}) sheet.AddPage(page);
    int result = -1;
    platform::SetModalDialogScript([&](QDialog& dialog) {
        auto& s = static_cast<platform::PropertySheet&>(dialog);
        a.mayLeave = false;
        // The tab bar has already moved to 1 when A refuses, so the sheet has to put it back to 0;
        // B must not be made on the way.
        s.TabBar()->setCurrentIndex(1);
        EXPECT_EQ(s.GetActiveIndex(), 0);
        EXPECT_EQ(s.TabBar()->currentIndex(), 0);
        EXPECT_FALSE(b.IsInitialised());
        s.OkButton()->click();
        // Rejected is also the result of a dialog that nobody has finished, so here it means that
        // OK did not accept.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);  // still open
        a.mayLeave = true;
        s.OkButton()->click();
        result = dialog.result();
        return result;
    });
    EXPECT_EQ(sheet.DoModal(), QDialog::Accepted);
    platform::SetModalDialogScript({});
}

TEST_F(PropertySheetTest, CancelAsksNoPage) {
    platform::PropertySheet sheet("Sheet");
    sheet.AddPage(&a);
    a.mayLeave = false;
    platform::SetModalDialogScript([&](QDialog& dialog) {
        // Drops the entries from opening the sheet; anything logged after this would come from
        // Cancel.
        log.clear();
        static_cast<platform::PropertySheet&>(dialog).CancelButton()->click();
        return dialog.result();
    });
    EXPECT_EQ(sheet.DoModal(), QDialog::Rejected);
    platform::SetModalDialogScript({});
    EXPECT_TRUE(log.empty());
}

TEST_F(PropertySheetTest, RemovingTheActivePageShowsItsNeighbourAndCaptionsFollowTheTabs) {
    platform::PropertySheet sheet("Sheet");
    for (auto* page : {&a, &b, &c}) sheet.AddPage(page);
    platform::SetModalDialogScript([&](QDialog& dialog) { return dialog.result(); });
    sheet.DoModal();
    platform::SetModalDialogScript({});
    sheet.SetActivePage(&c);
    // C was the last of three pages, so the neighbour shown is the one before it, B at index 1.
    sheet.RemovePage(&c);
    EXPECT_EQ(sheet.GetActivePage(), &b);
    sheet.RemovePage(&a);
    EXPECT_EQ(sheet.GetActivePage(), &b);
    // With A gone from in front of it, B stays active but slides from index 1 to 0, and the tab
    // bar has to follow.
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(sheet.TabBar()->currentIndex(), 0);
    sheet.AddPage(&c);
    // Index 1 is C, which was added again behind B. The new caption must reach both the tab and
    // the page object.
    sheet.SetPageCaption(1, "C - Right");
    EXPECT_EQ(sheet.GetPageCaption(1), "C - Right");
    EXPECT_EQ(c.Caption(), "C - Right");
    // Two pages are left, so index 5 is out of range and is refused.
    EXPECT_FALSE(sheet.SetActivePage(5));
}

TEST_F(PropertySheetTest, OkSitsInTheBottomRightCornerWithCancelToItsLeft) {
    platform::PropertySheet sheet("Sheet");
    sheet.AddPage(&a);
    platform::SetModalDialogScript([&](QDialog& dialog) { return dialog.result(); });
    sheet.DoModal();
    platform::SetModalDialogScript({});
    const QRect ok = sheet.OkButton()->geometry();
    const QRect cancel = sheet.CancelButton()->geometry();
    EXPECT_EQ(ok.left(), sheet.width() - ok.width() - 10);
    EXPECT_EQ(ok.top(), sheet.height() - ok.height() - 4);
    EXPECT_EQ(cancel.top(), ok.top());
    // QRect::right() is the last column inside the rectangle, hence the + 1. In a sheet 400 wide
    // with an OK button 75 wide, OK starts at 315 and Cancel's last column is 304, which leaves a
    // gap of 10.
    EXPECT_EQ(cancel.right() + 1, ok.left() - 10);
    EXPECT_EQ(platform::ControlId(sheet.OkButton()), 1);
    EXPECT_EQ(platform::ControlId(sheet.CancelButton()), 2);
}
