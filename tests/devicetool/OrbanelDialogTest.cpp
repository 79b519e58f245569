// The device control utility's dialog on the simulated module, bound by ordinal to the static
// device-link library, with its settings file in a test folder.
#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "OrbanelTestApp.h"
#include "devicelink/LinkTestFixture.h"
#include "devicelink/ModuleCommandCodes.h"
#include "devicelink/client/LinkedTrevlink.h"
#include "devicetool/COrbanelDlg.h"
#include "devicetool/UtilitySettingsStore.h"
#include "support/RunProgram.h"
#include "support/TestTempDir.h"

namespace {

using devicelink::sim::ModuleResponse;
using devicelink::sim::ReceivedCommand;

// The three texts are compared whole with the boxes the dialog shows, so a change of wording in
// the dialog must be made here too. They tell the failing stages apart: no module found, a module
// that another holder keeps open, and a setting that does not read back as sent.
const char* const kConnectFailure =
    "Failure connecting to the Tormelin-200 - make sure that the drivers are installed and it is connected to the USB "
    "port.";
const char* const kReadFailure =
    "Failure reading the device configuration. Device may be in use by another application.";
const char* const kSendFailure =
    "Failure sending setup parameters to the device. Device may be in use by another application.";

// Each test sets up the simulated module and perhaps a settings file, calls Start(), then clicks
// or presses keys and checks the commands the module received. Start() must come before Button()
// and Click(), which go through m_Dialog without a null check.
class OrbanelDialogTest : public linktest::LinkTest {
protected:
    void SetUp() override {
        // The application object and XDG_CONFIG_HOME are in place before a dialog exists, so the
        // settings path resolves inside m_Config and not in the home folder of whoever runs the
        // tests.
        OrbanelTestApp();
        ::setenv("XDG_CONFIG_HOME", m_Config.Path().c_str(), 1);
        LinkTest::SetUp();
        // A program that has heard nothing from a module yet.
        Link().WithReplies([](devicelink::LinkReplies& r) { return r = devicelink::LinkReplies{}, 0; });
        uint16_t missing = 0;
        // The utility's ordinals leave the two GPIO entries of the table null. On failure the
        // message prints the ordinal that could not be bound.
        ASSERT_TRUE(devicelink::BindLinkedTrevlink(m_Table, devicelink::kUtilityOrdinals, missing)) << missing;
        // With this bit set the dialog connects without booting the module;
        // UninitialisedModuleIsBootedOnce clears it to get the boot.
        m_Module->SetDigitalInput(linktest::kModuleStartedBit);
        // In the words used here the low digit is the range code (0 to 3 for buttons 1021 to
        // 1024), 0x0400 powers the left channel and 0x4000 the right. 0x1101 is therefore range 1,
        // button 1022, with both channels off.
        m_Module->SetConfigWord(0x1101);  // +/-2.5 V, no transducer power
    }

    void TearDown() override {
        // The dialog goes first because its destructor closes the link, which still needs the
        // fixture's link and module.
        m_Dialog.reset();
        LinkTest::TearDown();
        ::unsetenv("XDG_CONFIG_HOME");
    }

    // The dialog as the program starts it: constructed, initialised (the silent connect), shown.
    COrbanelDlg& Start() {
        // The dialog's waits come through this function, so a test can act in the middle of a
        // connect by setting m_DuringSleep. The assignment builds the new dialog before it
        // destroys an earlier one, which is why tests that start twice reset m_Dialog in between.
        m_Dialog = std::make_unique<COrbanelDlg>(m_Table, [this](uint32_t ms) {
            if (m_DuringSleep) m_DuringSleep();
            m_Clock.SleepMs(ms);
        });
        m_Dialog->OnInitDialog();
        m_Dialog->show();
        return *m_Dialog;
    }

    QAbstractButton* Button(int id) { return m_Dialog->Control(id); }
    void Click(int id) { QTest::mouseClick(Button(id), Qt::LeftButton); }

    std::vector<ReceivedCommand> Commands(uint16_t code) { return linktest::CommandsOf(*m_Module, code); }
    // Gives the configuration word of the latest set-PIN command, read from offset 15 of its
    // report. 0 stands for no such command; the words expected by the tests are all nonzero, so
    // the two cannot be confused.
    uint16_t LastSetPin() {
        auto sets = Commands(linktest::kCommandSetPin);
        return sets.empty() ? 0 : devicelink::GetU16(sets.back().report.data() + 15);
    }

    std::string IniPath() { return m_Config.File("Kestrawyn/TormelinControl.ini"); }
    void WriteIni(const std::string& text) {
        // An output stream does not create folders, so the folder is made first. Opening the
        // stream then replaces an earlier file, which lets one test write several versions in
        // turn.
        std::filesystem::create_directories(m_Config.Path() / "Kestrawyn");
        std::ofstream(IniPath()) << text;
    }
    bool IniExists() { return std::filesystem::exists(IniPath()); }

    testing_support::TestTempDir m_Config;
    // Declared ahead of m_Dialog, so the table outlives the dialog when the members are destroyed
    // in reverse order.
    devicelink::TrevlinkFunctions m_Table;
    std::unique_ptr<COrbanelDlg> m_Dialog;
    // Empty means a plain sleep. A hook that captures a test's locals by reference must be cleared
    // before they go out of scope, since the dialog may sleep again later.
    std::function<void()> m_DuringSleep;
};

TEST_F(OrbanelDialogTest, FirstStartShowsTheModulesSettingsAndEscSavesThem) {
    auto& dlg = Start();
    EXPECT_TRUE(dlg.Connected());
    EXPECT_EQ("Disconnect", Button(1000)->text().toStdString());
    // Gain 0 has no range code: the module keeps its own.
    EXPECT_EQ(0x1101, LastSetPin());
    // There is no settings file yet, so the gain of 4 comes from range code 1 in the module's word
    // 0x1101.
    EXPECT_EQ(4, dlg.Settings().InputGain);
    EXPECT_TRUE(Button(1022)->isChecked());
    for (int id : {1021, 1023, 1024, 1025, 1026}) EXPECT_FALSE(Button(id)->isChecked()) << id;
    for (int id : {1021, 1022, 1023, 1024, 1025, 1026}) EXPECT_TRUE(Button(id)->isEnabled()) << id;
    EXPECT_EQ(0u, m_Boxes.Count());
    EXPECT_EQ(0u, Commands(linktest::kCommandBootStart).size());

    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(QDialog::Rejected, dlg.result());
    EXPECT_FALSE(Link().IsOpen());
    EXPECT_EQ(0u, Commands(linktest::kCommandSuspend).size());

    // A reader no one here wrote finds the three values.
    const std::string out = m_Config.File("values.txt");
    // A missing section or key raises in Python and gives a nonzero exit status, so the assertion
    // stops the test before the values are compared.
    ASSERT_EQ(0, testing_support::RunProgram({QUORVEX_PYTHON3, "-c",
                                              "import configparser, sys\n"
                                              "c = configparser.ConfigParser()\n"
                                              "c.read(sys.argv[1])\n"
                                              "s = c['TormelinControl']\n"
                                              "print(s['InputGain'], s['IEPE_Left'], s['IEPE_Right'])\n",
                                              IniPath()},
                                             out));
    std::ifstream values(out);
    std::string line;
    std::getline(values, line);
    EXPECT_EQ("4 0 0", line);
}

TEST_F(OrbanelDialogTest, SavedSettingsAreSentAndTheModulesRangeIsShown) {
    // moduleWord is what the module holds before the connect, and sent is the word expected from
    // merging the file's settings into it. For the second case, 0x1100 with code 3 for gain 64,
    // 0x0400 and 0x4000 gives 0x5503; the 7 for the left channel counts as on.
    struct Case {
        const char* ini;
        uint16_t moduleWord;
        uint16_t sent;
        int checkedRange;  // 0: none
        bool left, right;
    };
    const Case cases[] = {
        // A gain of 8 has no range code: the module's own range (625 mV) stays and is shown.
        {"[TormelinControl]\nInputGain=8\nIEPE_Left=1\nIEPE_Right=0\n", 0x1102, 0x1502, 1023, true, false},
        {"[TormelinControl]\nInputGain=64\nIEPE_Left=7\nIEPE_Right=1\n", 0x1100, 0x5503, 1024, true, true},
        // Not a number: gain 0, which keeps the module's range.
        {"[TormelinControl]\nInputGain=abc\n", 0x1100, 0x1100, 1021, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        WriteIni(c.ini);
        m_Module->SetConfigWord(c.moduleWord);
        auto& dlg = Start();
        EXPECT_EQ(c.sent, LastSetPin());
        for (int id = 1021; id <= 1024; ++id) EXPECT_EQ(id == c.checkedRange, Button(id)->isChecked()) << id;
        EXPECT_EQ(c.left, Button(1025)->isChecked());
        EXPECT_EQ(c.right, Button(1026)->isChecked());
        // Ending this way leaves the file as WriteIni made it, and the reset closes the link
        // before the next case changes the module's word.
        dlg.accept();  // Enter: ends without saving
        m_Dialog.reset();
    }
}

TEST_F(OrbanelDialogTest, DisconnectClosesWithoutSuspendAndConnectSendsTheShownSettings) {
    auto& dlg = Start();
    Click(1023);
    Click(1026);
    // Counted just before the disconnect, so the later comparison shows that reconnecting to a
    // started module takes exactly one open.
    const size_t opens = m_Module->OpenAttempts().size();
    Click(1000);
    EXPECT_FALSE(dlg.Connected());
    EXPECT_FALSE(Link().IsOpen());
    EXPECT_EQ("Connect", Button(1000)->text().toStdString());
    for (int id : {1021, 1022, 1023, 1024, 1025, 1026}) EXPECT_FALSE(Button(id)->isEnabled()) << id;
    EXPECT_EQ(0u, Commands(linktest::kCommandSuspend).size());

    // This word has range 0 and no power, so the 0x5102 expected below can only come from the
    // settings the dialog kept: code 2 from button 1023 and 0x4000 from button 1026.
    m_Module->SetConfigWord(0x1100);  // someone else changed the module meanwhile
    Click(1000);
    EXPECT_TRUE(dlg.Connected());
    EXPECT_EQ(opens + 1, m_Module->OpenAttempts().size());
    EXPECT_EQ(0x5102, LastSetPin());  // 625 mV, right channel powered, as last shown
    EXPECT_TRUE(Button(1023)->isChecked());
    EXPECT_TRUE(Button(1026)->isChecked());
    EXPECT_EQ(0u, m_Boxes.Count());
}

TEST_F(OrbanelDialogTest, SettingClickWritesAtOnceOnlyWhileConnected) {
    auto& dlg = Start();
    Click(1023);
    EXPECT_EQ(0x1102, m_Module->ConfigWord());
    Click(1025);
    EXPECT_EQ(0x1502, m_Module->ConfigWord());
    EXPECT_EQ(16, dlg.Settings().InputGain);

    // While connecting (the wait after the settings were sent) a click sends nothing.
    Click(1000);
    size_t during = 0;
    // The hook runs at every wait and acts just while a connect is in progress. It calls the
    // handler directly, so the check does not depend on whether the button accepts clicks at that
    // moment, and adds up the commands that call caused.
    m_DuringSleep = [&] {
        if (!dlg.Connecting()) return;
        const size_t before = m_Module->Commands().size();
        dlg.OnInputSetting();
        during += m_Module->Commands().size() - before;
    };
    Click(1000);
    m_DuringSleep = nullptr;
    EXPECT_TRUE(dlg.Connected());
    EXPECT_EQ(0u, during);

    // Not connected: nothing reaches the module, only the control changes.
    Click(1000);
    const size_t before = m_Module->Commands().size();
    // The setting buttons are disabled while disconnected, and a mouse click would have no effect.
    // Changing the button and calling the handler directly tests the handler's own check of the
    // connection.
    Button(1024)->setChecked(true);
    dlg.OnInputSetting();
    EXPECT_EQ(before, m_Module->Commands().size());
    EXPECT_EQ(0u, m_Boxes.Count());
}

TEST_F(OrbanelDialogTest, UninitialisedModuleIsBootedOnce) {
    m_Module->SetDigitalInput(0);
    auto& dlg = Start();
    EXPECT_TRUE(dlg.Connected());
    auto boots = Commands(linktest::kCommandBootStart);
    ASSERT_EQ(1u, boots.size());
    auto opens = m_Module->OpenAttempts();
    ASSERT_GE(opens.size(), 2u);
    // The first open precedes the boot command and the second is the reopen after it. The link has
    // to leave the module at least 1500 ms to restart before trying again.
    EXPECT_GE(opens[1] - boots[0].timeMs, 1500u);

    // The started bit is cleared again, yet the reconnect must not boot: the count of 1 below is
    // still the boot from the first start.
    m_Module->SetDigitalInput(0);
    Click(1000);
    Click(1000);
    EXPECT_TRUE(dlg.Connected());
    EXPECT_EQ(1u, Commands(linktest::kCommandBootStart).size());
}

TEST_F(OrbanelDialogTest, ClosingReadsTheStatusWordAndNeverSuspends) {
    m_Module->SetRegister(0, 0x11);
    auto& dlg = Start();
    // Taken after the connect, so the difference counts just the SPI transfers that closing
    // causes, which must be one.
    const size_t spiBefore = Commands(linktest::kCommandSpi).size();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    auto spi = Commands(linktest::kCommandSpi);
    ASSERT_EQ(spiBefore + 1, spi.size());
    EXPECT_EQ(0, spi.back().report[28]);  // register 0
    EXPECT_EQ(0u, Commands(linktest::kCommandSuspend).size());
    EXPECT_EQ(0u, Commands(linktest::kCommandBootAfterSuspend).size());
    EXPECT_TRUE(IniExists());
}

TEST_F(OrbanelDialogTest, EnterEndsWithoutSavingAndTheDestructorClosesTheLink) {
    auto& dlg = Start();
    QTest::keyClick(&dlg, Qt::Key_Return);
    EXPECT_EQ(QDialog::Accepted, dlg.result());
    EXPECT_FALSE(IniExists());
    // Enter ends the dialog but leaves the link open; closing it falls to the destructor, checked
    // after the reset.
    EXPECT_TRUE(Link().IsOpen());
    m_Dialog.reset();
    EXPECT_FALSE(Link().IsOpen());
    EXPECT_EQ(0u, Commands(linktest::kCommandSuspend).size());
}

TEST_F(OrbanelDialogTest, BoxesSayWhatFailed) {
    {
        SCOPED_TRACE("no module");
        devicelink::sim::SimulatedHidBackend empty;
        // The empty backend is a local, so the dialog must be destroyed and the previous backend
        // restored before this block ends.
        platform::HidBackend* previous = platform::SetHidBackend(&empty);
        auto& dlg = Start();
        EXPECT_EQ(0u, m_Boxes.Count());  // the silent connect at start
        EXPECT_EQ("Connect", Button(1000)->text().toStdString());
        Click(1000);
        ASSERT_EQ(1u, m_Boxes.Count());
        const auto box = m_Boxes.Boxes()[0];
        EXPECT_EQ(kConnectFailure, box.text);
        EXPECT_EQ("Orbanel", box.caption);
        EXPECT_EQ(platform::MessageBoxIcon::Error, box.icon);
        EXPECT_FALSE(dlg.Connected());
        m_Dialog.reset();
        platform::SetHidBackend(previous);
        m_Boxes.Clear();
    }
    {
        SCOPED_TRACE("module held by another program");
        int error = 0;
        // The open handle keeps the module busy until the end of the block. The silent connect at
        // start fails without a box, and the same failure after a click is reported.
        auto holder = m_Module->Open(error);
        ASSERT_TRUE(holder);
        auto& dlg = Start();
        EXPECT_EQ(0u, m_Boxes.Count());
        Click(1000);
        EXPECT_EQ(std::vector<std::string>{kReadFailure}, m_Boxes.Texts());
        EXPECT_FALSE(dlg.Connected());
        EXPECT_EQ("Connect", Button(1000)->text().toStdString());
        EXPECT_FALSE(Button(1022)->isEnabled());
        EXPECT_TRUE(m_Module->Commands().empty());
        m_Dialog.reset();
        m_Boxes.Clear();
    }
    {
        SCOPED_TRACE("read-back differs");
        auto& dlg = Start();
        // The replacement handler answers the command without storing the word, so the module
        // still holds 0x1101 when the dialog, having sent range code 3, reads it back.
        m_Module->SetCommandHandler(linktest::kCommandSetPin,
                                    [](const std::vector<uint8_t>&) { return ModuleResponse{}; });
        Click(1024);
        EXPECT_EQ(std::vector<std::string>{kSendFailure}, m_Boxes.Texts());
        EXPECT_TRUE(Button(1024)->isChecked());  // the user's choice stays
        EXPECT_EQ(64, dlg.Settings().InputGain);
        EXPECT_TRUE(dlg.Connected());
    }
}

TEST_F(OrbanelDialogTest, UnpluggedModuleWarnsFromTheLinkAndClicksStillReport) {
    auto& dlg = Start();
    m_Module->Unplug();
    // The link reopens once a second; after the 31st the warning comes from its poll thread.
    ASSERT_TRUE(SleepUntil([&] { return m_Boxes.Count() > 0; }, 40000, 100));
    EXPECT_EQ("Error on HID", m_Boxes.Boxes()[0].text);
    Click(1021);
    // The link's poll thread may have added boxes of its own, so the text is searched for instead
    // of being expected at a fixed position.
    auto texts = m_Boxes.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), kSendFailure), texts.end());
    // Losing the module does not reset the dialog's connected state, and Esc must still close the
    // link from there.
    EXPECT_TRUE(dlg.Connected());
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(Link().IsOpen());
}

TEST_F(OrbanelDialogTest, SettingsFileMissingOrUnwritableIsOnlyTraced) {
    // The folder cannot be made (a file stands where it belongs): nothing is written, no box.
    std::ofstream(m_Config.File("Kestrawyn")) << "in the way";
    WriteRegistrySetting("InputGain", "4");
    std::string text;
    EXPECT_FALSE(ReadRegistrySetting("InputGain", text));
    // With the obstacle gone, the next write can create the folder and the file.
    std::filesystem::remove(m_Config.File("Kestrawyn"));
    // Made on the first write, read back after.
    WriteRegistrySetting("InputGain", "16");
    ASSERT_TRUE(ReadRegistrySetting("InputGain", text));
    EXPECT_EQ("16", text);
    // The file now exists but lacks this key, which the read reports as false just as it does for
    // a missing file.
    EXPECT_FALSE(ReadRegistrySetting("IEPE_Left", text));
    EXPECT_EQ(IniPath(), UtilitySettingsPath());
    EXPECT_EQ(0u, m_Boxes.Count());
}

}  // namespace
