// The desktop clipboard as the program's clipboard service: what one transfer sets reaches the
// desktop clipboard together, a wave image also for other programs, and a wave from another
// program can be read back.
#include <gtest/gtest.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <string>
#include <vector>

#include "platform/ui/QtClipboard.h"
#include "support/QtTestApp.h"

namespace {

using Bytes = std::vector<uint8_t>;

QByteArray AsQt(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

class QtClipboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::QtTestApp();
        QGuiApplication::clipboard()->clear();
    }
    // One transfer, as a Copy makes it: the clipboard emptied, then the formats set.
    void Copy(const std::vector<std::pair<std::string, Bytes>>& formats) {
        ASSERT_TRUE(clipboard.Open());
        clipboard.Empty();
        for (const auto& [format, bytes] : formats) clipboard.SetData(format, bytes);
        clipboard.Close();
    }
    platform::QtClipboard clipboard;
};

TEST_F(QtClipboardTest, OneCopyOffersTheWaveInBothFormatsAndTheNextReplacesBoth) {
    const Bytes first = {'R', 'I', 'F', 'F', 1, 2, 3};
    Copy({{platform::kClipboardWave, first}, {"text/plain", {'h', 'i'}}});
    const QMimeData* desktop = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(desktop, nullptr);
    EXPECT_EQ(desktop->data("audio/x-quorvex-wave"), AsQt(first));
    EXPECT_EQ(desktop->data("audio/wav"), AsQt(first));
    EXPECT_EQ(desktop->text(), "hi");

    const Bytes second = {'R', 'I', 'F', 'F', 9};
    Copy({{platform::kClipboardWave, second}});
    desktop = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(desktop->data("audio/x-quorvex-wave"), AsQt(second));
    EXPECT_EQ(desktop->data("audio/wav"), AsQt(second));
    EXPECT_FALSE(desktop->hasText()) << "the second copy replaces every format of the first";

    ASSERT_TRUE(clipboard.Open());
    EXPECT_TRUE(clipboard.HasData(platform::kClipboardWave));
    EXPECT_EQ(clipboard.GetData(platform::kClipboardWave), second);
    EXPECT_FALSE(clipboard.HasData("text/plain"));
    clipboard.Close();
}

TEST_F(QtClipboardTest, AWaveOfAnotherProgramIsReadAndOursComesFirst) {
    const Bytes theirs = {'R', 'I', 'F', 'F', 4}, ours = {'R', 'I', 'F', 'F', 5};
    auto* data = new QMimeData;
    data->setData("audio/wav", AsQt(theirs));
    QGuiApplication::clipboard()->setMimeData(data);
    ASSERT_TRUE(clipboard.Open());
    EXPECT_TRUE(clipboard.HasData(platform::kClipboardWave));
    EXPECT_EQ(clipboard.GetData(platform::kClipboardWave), theirs);
    clipboard.Close();

    data = new QMimeData;
    data->setData("audio/wav", AsQt(theirs));
    data->setData("audio/x-quorvex-wave", AsQt(ours));
    QGuiApplication::clipboard()->setMimeData(data);
    ASSERT_TRUE(clipboard.Open());
    EXPECT_EQ(clipboard.GetData(platform::kClipboardWave), ours);
    clipboard.Close();

    QGuiApplication::clipboard()->setText("no wave");
    ASSERT_TRUE(clipboard.Open());
    EXPECT_FALSE(clipboard.HasData(platform::kClipboardWave));
    EXPECT_EQ(clipboard.GetData(platform::kClipboardWave), std::nullopt);
    clipboard.Close();
}

TEST_F(QtClipboardTest, OneTransferAtATimeAndNothingOutsideOne) {
    EXPECT_FALSE(clipboard.SetData("text/plain", {'x'}));
    EXPECT_FALSE(clipboard.HasData("text/plain"));
    ASSERT_TRUE(clipboard.Open());
    EXPECT_FALSE(clipboard.Open());
    // What is set is seen within the transfer and reaches the desktop only when it closes.
    clipboard.Empty();
    clipboard.SetData("text/plain", {'x'});
    EXPECT_TRUE(clipboard.HasData("text/plain"));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
    clipboard.Close();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "x");
    // A transfer that only reads leaves the desktop clipboard alone.
    ASSERT_TRUE(clipboard.Open());
    clipboard.Close();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "x");
}

}  // namespace
