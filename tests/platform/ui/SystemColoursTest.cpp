/*
 * Checks that each button colour role gives the colour set for it, and that a palette change calls
 * back the owners still alive. Both tests change the colours through the fixture's setter, which
 * needs the Qt application started once for the suite.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QObject>
#include <memory>

#include "platform/ui/RgbColour.h"
#include "platform/ui/SystemColours.h"
#include "support/QtTestApp.h"
#include "support/TestPalette.h"

namespace {

using platform::MakeRgb;
using platform::SystemColour;
using platform::SystemColourRole;

class SystemColoursTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing_support::QtTestApp(); }
    static void SetButtonColours(QColor face, QColor light, QColor dark, QColor text) {
        testing_support::ButtonColours::Set(face, light, dark, text);
    }
    testing_support::ButtonColours restore;
};

TEST_F(SystemColoursTest, ButtonColoursComeFromTheirPaletteRoles) {
    // All twelve channel values differ, so a mix-up of two roles or two channels fails.
    SetButtonColours(QColor(10, 20, 30), QColor(40, 50, 60), QColor(70, 80, 90), QColor(100, 110, 120));
    EXPECT_EQ(SystemColour(SystemColourRole::ButtonFace), MakeRgb(10, 20, 30));
    EXPECT_EQ(SystemColour(SystemColourRole::ButtonHighlight), MakeRgb(40, 50, 60));
    EXPECT_EQ(SystemColour(SystemColourRole::ButtonShadow), MakeRgb(70, 80, 90));
    EXPECT_EQ(SystemColour(SystemColourRole::ButtonText), MakeRgb(100, 110, 120));
}

TEST_F(SystemColoursTest, APaletteChangeReachesEveryLivingOwner) {
    int first = 0;
    int second = 0;
    QObject owner;
    auto shortLived = std::make_unique<QObject>();
    platform::OnSystemColoursChanged(&owner, [&] { ++first; });
    platform::OnSystemColoursChanged(shortLived.get(), [&] { ++second; });

    SetButtonColours(QColor(1, 2, 3), Qt::white, Qt::gray, Qt::black);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);

    // Deleting the owner ends its callback: the second change takes first to 2 while second stays
    // at 1.
    shortLived.reset();
    SetButtonColours(QColor(4, 5, 6), Qt::white, Qt::gray, Qt::black);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 1);
}

}  // namespace
