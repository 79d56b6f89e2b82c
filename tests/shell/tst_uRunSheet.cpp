// The sending instruments in a started program, used from the keyboard on the run sheet with a
// loopback UDP socket playing the device: a typed text, Tab to the next control, a held Space
// and a sheet switch while a button is held.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ProgramFixture.h"
#include "instruments/uIxButton.h"
#include "instruments/uIxStringSend.h"
#include "interfaces/PortTestSupport.h"
#include "interfaces/uPorts.h"
#include "interfaces/uUDPPort.h"
#include "shell/uSheetSelect.h"
#include "shell/uTabBar.h"

namespace {

class RunSheetSendingTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        THostResolver::Lookup = &PortTest::OfflineLookup;
        TIxPort::FreeAll();
        auto* udp = new TUDPSend();
        udp->IP = "127.0.0.1";
        udp->UdpPort = std::to_string(Device.Port);

        QTest::mouseClick(MainForm->AddButtonOf(TIxStringSend::KindCode), Qt::LeftButton);
        QTest::mouseClick(MainForm->AddButtonOf(TIxButton::KindCode), Qt::LeftButton);
        Send = dynamic_cast<TIxStringSend*>(ElementList[ElementList.size() - 2]);
        Button = dynamic_cast<TIxButton*>(ElementList.back());
        ASSERT_TRUE(Send && Button);
        Send->SetSource("#9");
        Button->SetSource("#13");
        Button->SetTop(200);
        Button->SetDoubleNotify(true);

        TabBar->SelectTab(TSheetSelect::TabRun);
        ASSERT_TRUE(ClickConnect());
        QApplication::setActiveWindow(MainForm);
        ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
    }

    void TearDown() override
    {
        ProgramFixture::TearDown();
        THostResolver::Lookup = &THostResolver::SystemLookup;
    }

    // The next count datagrams, each waited for as long as timeoutMs.
    std::vector<std::string> Datagrams(size_t count, int timeoutMs = 20000)
    {
        std::vector<std::string> got;
        for (std::string datagram; got.size() < count && Device.Receive(datagram, timeoutMs);)
            got.push_back(datagram);
        return got;
    }

    // Exactly these datagrams came, in this order: a short look after them finds nothing more.
    void ExpectSent(const std::vector<std::string>& datagrams)
    {
        EXPECT_EQ(Datagrams(datagrams.size()), datagrams);
        EXPECT_EQ(Datagrams(1, 150), std::vector<std::string>{}) << "nothing more was sent";
    }

    PortTest::TLoopbackUdp Device;
    TIxStringSend* Send = nullptr;
    TIxButton* Button = nullptr;
};

} // namespace

TEST_F(RunSheetSendingTest, AKeyboardUserTypesSendsTabsOnAndHoldsTheButtonWithSpace)
{
    QTest::mouseClick(Send->TextEdit, Qt::LeftButton);
    ASSERT_TRUE(Send->TextEdit->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Hallo"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(Send->TextEdit->text(), "Hallo");

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Send->SendButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Button->PushButton);
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(Button->PushButton->isDown());
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Space);
    // The release counts once it is known to be no key repeat.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Button->PushButton->isDown(); }, 2000));

    ExpectSent({"#9SHallo;", "#9SHallo;", "#13F1;", "#13F0;"});
}

TEST_F(RunSheetSendingTest, SwitchingToTheEditSheetWhileTheButtonIsHeldSendsItsZero)
{
    QTest::mousePress(Button->PushButton, Qt::LeftButton);
    TabBar->SelectTab(TSheetSelect::TabEdit);
    EXPECT_FALSE(Connection->Connected);
    QTest::mouseRelease(Button->PushButton, Qt::LeftButton);
    ExpectSent({"#13F1;", "#13F0;"});
    EXPECT_EQ(Button->PushButton->focusPolicy(), Qt::NoFocus);
}
