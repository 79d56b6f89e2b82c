// Connections that outlive a pulled cable or live on the network, in a started program: a TCP
// device on 127.0.0.1 set up through the interface sheet, a connect that takes its time while
// the window stays usable, and "Automatisch neu verbinden" picking a replugged serial adapter
// or a restarted TCP device up again with the recorder carrying on.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <mutex>

#include "ProgramFixture.h"
#include "instruments/uIxButton.h"
#include "instruments/uIxFileRec.h"
#include "instruments/uIxNumericDisp.h"
#include "interfaces/PortTestSupport.h"
#include "interfaces/uComPort.h"
#include "interfaces/uComPortPage.h"
#include "interfaces/uInterfaceSheet.h"
#include "interfaces/uPorts.h"
#include "interfaces/uTcpClient.h"
#include "interfaces/uTcpClientPage.h"
#include "projects/uFileHandling.h"
#include "projects/uFileLoader.h"
#include "shell/IconButton.h"
#include "shell/uSaveQuestion.h"
#include "shell/uSheetSelect.h"
#include "shell/uTabBar.h"

namespace {

using namespace std::chrono_literals;

class ProgramConnectionsTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        ASSERT_TRUE(Folder.isValid());
        THostResolver::Lookup = &PortTest::OfflineLookup;
        TConnection::ReconnectIntervalMs = RetryMs;
        TComPort::ShowMessage = [this](const std::string& text, std::function<void()> closed) {
            {
                std::lock_guard lock(Mutex);
                Messages.push_back(text);
            }
            closed();
        };
    }

    void TearDown() override
    {
        ProgramFixture::TearDown();
        THostResolver::Lookup = &THostResolver::SystemLookup;
        TConnection::ReconnectIntervalMs = SavedRetryMs;
    }

    // The attempts while waiting for a device come this often here, so a test sees several.
    static constexpr int RetryMs = 50;
    const int SavedRetryMs = TConnection::ReconnectIntervalMs;

    std::vector<std::string> Presented()
    {
        std::lock_guard lock(Mutex);
        return Messages;
    }

    static void ClickTab(int index) { QTest::mouseClick(TabBar->Tabs[index], Qt::LeftButton, {}, QPoint(30, 12)); }
    static void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
    static void Type(QLineEdit* edit, const QString& text)
    {
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    static bool ProcessUntil(const std::function<bool()>& condition, int timeoutMs = 20000)
    {
        return QTest::qWaitFor(condition, timeoutMs);
    }
    // Lets the event loop run until a timer with the attempts' interval has fired count times:
    // attempts still being made would have come about as often meanwhile, however busy the
    // machine is.
    static void SitOutAttemptIntervals(int count)
    {
        QTimer probe;
        int fired = 0;
        QObject::connect(&probe, &QTimer::timeout, [&fired] { ++fired; });
        probe.start(TConnection::ReconnectIntervalMs);
        EXPECT_TRUE(ProcessUntil([&fired, count] { return fired >= count; }));
    }
    static QString Status() { return MainForm->StatusLabel->text(); }
    // A channel's number, read under the decoder lock as the readers write it.
    static double Channel(int n)
    {
        static const int owner = 0;
        TDecoderLock lock(&owner);
        return Terminal->Kanal[n].Value;
    }

    static TIxNumericDisp* StartingDisplay()
    {
        for (TIxElementBase* element : ElementList)
            if (auto* display = dynamic_cast<TIxNumericDisp*>(element))
                return display;
        return nullptr;
    }

    // Adds a TCP client through its button and points it at the test's server on the page.
    TTcpClient* AddTcpClient(const PortTest::TLoopbackTcpServer& server)
    {
        ClickTab(4);
        Click(MainForm->PortAddButtonOf("IXTCPCLIENT"));
        auto* client = dynamic_cast<TTcpClient*>(PortList.back());
        EXPECT_NE(client, nullptr);
        PointAt(server);
        return client;
    }

    // Points the last interface's box at the server through its settings page.
    static void PointAt(const PortTest::TLoopbackTcpServer& server)
    {
        Click(BoxList.back());
        auto* page = InterfaceSheet->Page<TTcpClientPage>();
        EXPECT_EQ(InterfaceSheet->Notebook1->currentWidget(), page);
        Type(page->ComboBoxTcpIP->lineEdit(), QStringLiteral("127.0.0.1"));
        Type(page->EditTcpPort, QString::fromStdString(server.PortText()));
    }

    // Opens a project file of the test's own through "Öffnen".
    void OpenProject(const QString& text)
    {
        const QString path = Folder.filePath(QStringLiteral("project.orvp"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        file.close();
        FileHandling->RunDialog = [path](QFileDialog&) { return path; };
        QTest::mouseClick(MainForm->IconButton2, Qt::LeftButton, {}, QPoint(10, 10));
    }

    // The values of the recorder's file, without its session lines.
    static QStringList RecordedValues(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList values;
        for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts))
            if (!line.startsWith(QStringLiteral("---")))
                values << line.trimmed();
        return values;
    }

    QTemporaryDir Folder;
    std::mutex Mutex;
    std::vector<std::string> Messages;
};

// A serial adapter that can be pulled and plugged in again under the same name: the name is a
// symbolic link that each plug points at a fresh pseudo-terminal.
// Stands between the channel table and the main window while it lives and counts the
// finished connect attempts: each one recolours the status frames, which the window goes on
// doing.
class TAttemptCounter : public TConnectionView {
public:
    TAttemptCounter() : Shown(Connection->View) { Connection->View = this; }
    ~TAttemptCounter() override { Connection->View = Shown; }
    TAttemptCounter(const TAttemptCounter&) = delete;
    TAttemptCounter& operator=(const TAttemptCounter&) = delete;

    void ShowConnectionState(TConnectionState state) override { Shown->ShowConnectionState(state); }
    void ShowAlive(bool on) override { Shown->ShowAlive(on); }
    void UpdateStatusFrames() override
    {
        ++Attempts;
        Shown->UpdateStatusFrames();
    }

    int Attempts = 0;

private:
    TConnectionView* const Shown;
};

class TReplugAdapter {
public:
    explicit TReplugAdapter(const QString& folder) : Link((folder + QStringLiteral("/ttyDevice")).toStdString()) {}
    ~TReplugAdapter() { std::remove(Link.c_str()); }

    void Plug()
    {
        Device = std::make_unique<PortTest::TPty>();
        ASSERT_TRUE(Device->Ok());
        const std::string fresh = Link + ".new";
        std::remove(fresh.c_str());
        ASSERT_EQ(symlink(Device->SlavePath.c_str(), fresh.c_str()), 0);
        ASSERT_EQ(std::rename(fresh.c_str(), Link.c_str()), 0);
    }
    void Pull()
    {
        std::remove(Link.c_str());
        Device.reset();
    }

    const std::string Link;
    std::unique_ptr<PortTest::TPty> Device;
};

} // namespace

using PortTest::TLoopbackTcpServer;

TEST_F(ProgramConnectionsTest, ATcpDeviceSetUpOnTheInterfaceSheetSendsAndReceivesUntilItEndsTheConnection)
{
    TIxPort::FreeAll();
    TLoopbackTcpServer server;
    ClickTab(4);
    Click(MainForm->PortAddButtonOf("IXTCPCLIENT"));
    ASSERT_EQ(BoxList.size(), 1u);
    TPortBox* box = BoxList[0];
    EXPECT_EQ(box->BoxKind, 4);
    EXPECT_EQ(box->TitleLabel->text(), QStringLiteral("TCP-Client"));
    EXPECT_EQ(box->InfoLabel->text(), QStringLiteral("127.0.0.1 | 15005 |"));
    auto* client = dynamic_cast<TTcpClient*>(box->Port);
    ASSERT_NE(client, nullptr);
    PointAt(server);
    EXPECT_EQ(client->TcpPort, server.PortText());
    EXPECT_EQ(box->InfoLabel->text(), QString::fromStdString("127.0.0.1 | " + server.PortText() + " |"));

    ClickTab(0);
    Click(MainForm->ButtonConnect);
    ASSERT_TRUE(ProcessUntil([] { return Connection->Connected; })) << client->GetFailureReason();
    ASSERT_TRUE(server.Accept());
    EXPECT_EQ(Status(), QStringLiteral("Verbunden"));

    server.Write("#5F1");
    server.Write("2,5;#7SHallo;");
    TIxNumericDisp* display = StartingDisplay();
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(ProcessUntil([display] { return display->ValueLabel->text() == QStringLiteral("12,5"); }));

    // The starting layout's push button, pressed on the run sheet, reaches the device.
    auto* button = dynamic_cast<TIxButton*>(ElementList[4]);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button->PushButton, Qt::LeftButton);
    EXPECT_EQ(server.Read(6), "#13F1;");

    server.CloseClient();
    EXPECT_TRUE(ProcessUntil([] { return !Connection->Connected; }, 2000)) << "keep-alive would take seconds";
    EXPECT_EQ(Status(), QStringLiteral("Getrennt"));
    EXPECT_EQ(client->Thread, nullptr);
    const std::string reason =
        "TCP-Client 127.0.0.1 Port " + server.PortText() + ": Verbindung von der Gegenseite beendet";
    EXPECT_EQ(client->GetFailureReason(), reason);
    EXPECT_EQ(box->toolTip(), QString::fromStdString(reason)) << "the box says why the connection ended";
    EXPECT_EQ(Presented(), std::vector<std::string>{}) << "no modal box for a lost TCP connection";
}

TEST_F(ProgramConnectionsTest, AConnectThatTakesItsTimeLeavesTheWindowUsableAndEndsWithItsReason)
{
    TIxPort::FreeAll();
    PortTest::TSilentTcpServer silent;
    TTcpClient* client = AddTcpClient(silent);
    ClickTab(0);
    const auto start = PortTest::TClock::now();
    Click(MainForm->ButtonConnect);
    EXPECT_LT(PortTest::TClock::now() - start, 1500ms) << "the click waited for the network";
    EXPECT_EQ(Status(), QStringLiteral("Verbinden..."));
    bool timerRan = false;
    QTimer::singleShot(50, [&timerRan] { timerRan = true; });
    EXPECT_TRUE(ProcessUntil([&timerRan] { return timerRan; }, 2000)) << "the window's events wait";
    EXPECT_FALSE(Connection->Connected);
    EXPECT_EQ(Status(), QStringLiteral("Verbinden..."));

    EXPECT_TRUE(ProcessUntil([] { return Status() == QStringLiteral("Getrennt"); }, TTcpClient::ConnectTimeoutMs + 2000));
    EXPECT_EQ(client->GetFailureReason(), "TCP-Client 127.0.0.1 Port " + silent.PortText() +
                                              ": keine Antwort (Zeitüberschreitung beim Verbinden)");
    EXPECT_EQ(client->Thread, nullptr);

    // "Trennen" while such a connect is on its way ends it at once.
    Click(MainForm->ButtonConnect);
    EXPECT_EQ(Status(), QStringLiteral("Verbinden..."));
    Click(MainForm->ButtonDisconnect);
    EXPECT_EQ(Status(), QStringLiteral("Getrennt"));
    EXPECT_EQ(client->Thread, nullptr);
}

// The whole replug: values before the pull and after the plug reach the recorder once each,
// the program waits without a modal box, and the interface's box says so meanwhile.
TEST_F(ProgramConnectionsTest, ARepluggedSerialAdapterIsPickedUpAgainAndTheRecorderCarriesOn)
{
    TReplugAdapter adapter(Folder.path());
    adapter.Plug();
    const QString recording = Folder.filePath(QStringLiteral("values.dat"));
    OpenProject(QStringLiteral("IXCOMPORT\r\nport \"%1\"\r\nbaudrate 115200\r\ndatabit 8\r\nparity \"N\"\r\n"
                               "stopbit 0\r\nreconnect true\r\nIXFILEREC\r\ndenom \"Rekorder\"\r\nsource \"#5\"\r\n"
                               "file \"%2\"\r\nordinal false\r\ntimestamp false\r\ncsvfile false\r\n")
                    .arg(QString::fromStdString(adapter.Link), recording));
    ASSERT_EQ(PortList.size(), 1u);
    auto* com = dynamic_cast<TComPort*>(PortList[0]);
    ASSERT_NE(com, nullptr);
    EXPECT_TRUE(com->Reconnect);
    ClickTab(4);
    Click(BoxList[0]);
    EXPECT_TRUE(InterfaceSheet->Page<TComPortPage>()->CheckBoxComReconnect->isChecked());

    ClickTab(0);
    ASSERT_TRUE(ClickConnect()) << com->GetFailureReason();
    adapter.Device->Write("#5F1;#5F2;#5F3;");
    ASSERT_TRUE(ProcessUntil([] { return Channel(5) == 3; }));

    adapter.Pull();
    ASSERT_TRUE(ProcessUntil([] { return Status() == QStringLiteral("Warte auf Gerät"); }));
    EXPECT_LE(MainForm->StatusLabel->fontMetrics().horizontalAdvance(Status()), MainForm->ConnectStatus3->width() - 4)
        << "the status text fits its box";
    EXPECT_FALSE(Connection->Connected);
    EXPECT_EQ(com->GetFailureReason().find("Port " + adapter.Link + ": "), 0u) << com->GetFailureReason();
    EXPECT_TRUE(com->GetFailureReason().ends_with(TIxPort::WaitingNote)) << com->GetFailureReason();
    EXPECT_TRUE(BoxList[0]->toolTip().endsWith(QString::fromUtf8(TIxPort::WaitingNote)));
    // Still waiting after several attempts, and still no box that waits for a click.
    {
        TAttemptCounter counter;
        ASSERT_TRUE(ProcessUntil([&counter] { return counter.Attempts >= 3; }));
    }
    EXPECT_EQ(Status(), QStringLiteral("Warte auf Gerät"));
    EXPECT_TRUE(com->GetFailureReason().ends_with(TIxPort::WaitingNote)) << com->GetFailureReason();

    adapter.Plug();
    ASSERT_TRUE(ProcessUntil([] { return Connection->Connected; }));
    EXPECT_EQ(Status(), QStringLiteral("Verbunden"));
    EXPECT_EQ(com->GetFailureReason(), "");
    adapter.Device->Write("#5F4;#5F5;");
    ASSERT_TRUE(ProcessUntil([] { return Channel(5) == 5; }));
    Click(MainForm->ButtonDisconnect);

    EXPECT_EQ(RecordedValues(recording), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(Presented(), std::vector<std::string>{});
}

// While a pulled adapter is waited for, the UDP source of the same project stays open: every
// value it sends meanwhile reaches the recorder, and commands sent meanwhile still go out.
TEST_F(ProgramConnectionsTest, WhileAPulledAdapterIsWaitedForTheOtherInterfacesKeepDelivering)
{
    TReplugAdapter adapter(Folder.path());
    adapter.Plug();
    int udpPort = 0;
    {
        PortTest::TLoopbackUdp free; // a free loopback port, given back for the interface
        udpPort = free.Port;
    }
    const QString recording = Folder.filePath(QStringLiteral("udp.dat"));
    OpenProject(QStringLiteral("IXCOMPORT\r\nport \"%1\"\r\nreconnect true\r\nIXUDPRECV\r\nip \"127.0.0.1\"\r\n"
                               "port \"%2\"\r\nIXFILEREC\r\ndenom \"Rekorder\"\r\nsource \"#6\"\r\nfile \"%3\"\r\n"
                               "ordinal false\r\ntimestamp false\r\ncsvfile false\r\n")
                    .arg(QString::fromStdString(adapter.Link))
                    .arg(udpPort)
                    .arg(recording));
    ASSERT_EQ(PortList.size(), 2u);
    TIxPort* udp = PortList[1];
    ClickTab(0);
    ASSERT_TRUE(ClickConnect()) << PortList[0]->GetFailureReason() << udp->GetFailureReason();
    PortTest::TLoopbackUdp device;
    device.SendTo(udpPort, "#6F1;");
    ASSERT_TRUE(ProcessUntil([] { return Channel(6) == 1; }));

    adapter.Pull();
    ASSERT_TRUE(ProcessUntil([] { return Status() == QStringLiteral("Warte auf Gerät"); }));
    EXPECT_TRUE(udp->Connected);
    EXPECT_EQ(udp->GetFailureReason(), "");
    QStringList expected{"1"};
    for (int i = 2; i <= 200; ++i) {
        device.SendTo(udpPort, "#6F" + std::to_string(i) + ";");
        expected << QString::number(i);
        if (i % 20 == 0) // at the pace of a device, not a flood
            ASSERT_TRUE(ProcessUntil([i] { return Channel(6) == i; }));
    }
    EXPECT_EQ(Status(), QStringLiteral("Warte auf Gerät"));

    adapter.Plug();
    ASSERT_TRUE(ProcessUntil([] { return Connection->Connected; }));
    EXPECT_TRUE(udp->Connected);
    device.SendTo(udpPort, "#6F201;");
    expected << QStringLiteral("201");
    ASSERT_TRUE(ProcessUntil([] { return Channel(6) == 201; }));
    Click(MainForm->ButtonDisconnect);
    EXPECT_EQ(RecordedValues(recording), expected);
}

// A project just opened shows "Bearbeiten", where no formula is compiled yet. Connecting from
// the console or the terminal page compiles them first: the first values a device sends reach
// the recorder and the display, none is lost.
TEST_F(ProgramConnectionsTest, VerbindenOnTheConsoleOrTerminalPageCompilesTheFormulasSoNoValueIsLost)
{
    FileHandling->AskSave = [] { return TSaveAnswer::Discard; };
    const struct {
        const char* Name;
        int Tab;
        QPushButton* Connect;
        QPushButton* Disconnect;
    } cases[] = {
        {"Konsole", TSheetSelect::TabConsole, MainForm->ButtonConnect2, MainForm->ButtonDisconnect2},
        {"Terminal", TSheetSelect::TabTerminal, MainForm->ButtonConnect1, MainForm->ButtonDisconnect1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        PortTest::TPty device;
        ASSERT_TRUE(device.Ok());
        const QString recording = Folder.filePath(QStringLiteral("%1.dat").arg(c.Name));
        OpenProject(QStringLiteral("IXCOMPORT\r\nport \"%1\"\r\nIXNUMERICDISP\r\ndenom \"Anzeige\"\r\n"
                                   "source \"#5+1\"\r\nfixedDecimal false\r\nIXFILEREC\r\ndenom \"Rekorder\"\r\n"
                                   "source \"#5\"\r\nfile \"%2\"\r\nordinal false\r\ntimestamp false\r\n"
                                   "csvfile false\r\n")
                        .arg(QString::fromStdString(device.SlavePath), recording));
        ASSERT_EQ(TabBar->ActiveTab, TSheetSelect::TabEdit);
        TIxNumericDisp* display = StartingDisplay();
        ASSERT_NE(display, nullptr);

        ClickTab(c.Tab);
        ASSERT_TRUE(ClickConnect(c.Connect)) << PortList.at(0)->GetFailureReason();
        device.Write("#5F1;#5F2;#5F3;");
        ASSERT_TRUE(ProcessUntil([] { return Channel(5) == 3; }));
        EXPECT_TRUE(ProcessUntil([display] { return display->ValueLabel->text() == QStringLiteral("4"); }))
            << display->ValueLabel->text().toStdString();
        Click(c.Disconnect);

        EXPECT_EQ(RecordedValues(recording), (QStringList{"1", "2", "3"}));
    }
}

TEST_F(ProgramConnectionsTest, TrennenBearbeitenOrNeuWhileWaitingForTheDeviceStopTheAttempts)
{
    FileHandling->AskSave = [] { return TSaveAnswer::Discard; };
    const struct {
        const char* Name;
        std::function<void()> Action;
    } cases[] = {
        {"Trennen", [] { Click(MainForm->ButtonDisconnect); }},
        {"Bearbeiten", [] { ClickTab(TSheetSelect::TabEdit); }},
        {"Neu", [] { QTest::mouseClick(MainForm->IconButton1, Qt::LeftButton, {}, QPoint(10, 10)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TReplugAdapter adapter(Folder.path());
        adapter.Plug();
        TIxPort::FreeAll();
        auto* com = new TComPort();
        com->PortName = adapter.Link;
        ClickTab(4);
        Click(BoxList[0]);
        Click(InterfaceSheet->Page<TComPortPage>()->CheckBoxComReconnect);
        EXPECT_TRUE(com->Reconnect);

        ClickTab(0);
        ASSERT_TRUE(ClickConnect()) << com->GetFailureReason();
        adapter.Pull();
        ASSERT_TRUE(ProcessUntil([] { return Status() == QStringLiteral("Warte auf Gerät"); }));

        c.Action();
        EXPECT_EQ(Status(), QStringLiteral("Getrennt"));
        for (TIxPort* port : PortList)
            EXPECT_FALSE(port->GetFailureReason().ends_with(TIxPort::WaitingNote)) << "no longer waiting";
        TAttemptCounter counter;
        adapter.Plug();
        SitOutAttemptIntervals(5);
        EXPECT_EQ(counter.Attempts, 0);
        EXPECT_FALSE(Connection->Connected);
        EXPECT_EQ(Status(), QStringLiteral("Getrennt"));
        for (TIxPort* port : PortList)
            EXPECT_FALSE(port->Connected);
    }
}

TEST_F(ProgramConnectionsTest, ARestartedTcpDeviceIsPickedUpAgain)
{
    TIxPort::FreeAll();
    TLoopbackTcpServer server;
    TTcpClient* client = AddTcpClient(server);
    Click(InterfaceSheet->Page<TTcpClientPage>()->CheckBoxTcpReconnect);
    EXPECT_TRUE(client->Reconnect);

    ClickTab(0);
    Click(MainForm->ButtonConnect);
    ASSERT_TRUE(ProcessUntil([] { return Connection->Connected; }));
    ASSERT_TRUE(server.Accept());
    server.GoDown();
    ASSERT_TRUE(ProcessUntil([] { return Status() == QStringLiteral("Warte auf Gerät"); }));
    EXPECT_TRUE(client->GetFailureReason().ends_with(TIxPort::WaitingNote)) << client->GetFailureReason();
    // Refused attempts leave the program waiting.
    {
        TAttemptCounter counter;
        ASSERT_TRUE(ProcessUntil([&counter] { return counter.Attempts >= 2; }));
    }
    EXPECT_EQ(Status(), QStringLiteral("Warte auf Gerät"));
    EXPECT_TRUE(client->GetFailureReason().ends_with(TIxPort::WaitingNote)) << client->GetFailureReason();

    // The next attempt finds the device listening again.
    server.Restart();
    ASSERT_TRUE(ProcessUntil([&server] { return server.Knocking(); }));
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(ProcessUntil([] { return Connection->Connected; }));
    server.Write("#5F42;");
    EXPECT_TRUE(ProcessUntil([] { return Channel(5) == 42; }));
    EXPECT_EQ(Status(), QStringLiteral("Verbunden"));
    EXPECT_EQ(Presented(), std::vector<std::string>{});
}

TEST_F(ProgramConnectionsTest, TheTcpSectionAndTheReconnectFlagRoundTripAndOlderFilesKeepTheirBytes)
{
    TIxPort::FreeAll();
    auto* com = new TComPort();
    com->PortName = "/dev/ttyUSB0";
    com->Reconnect = true;
    auto* plain = new TTcpClient();
    plain->IP = "esp32.local";
    plain->TcpPort = "23";
    auto* flagged = new TTcpClient();
    flagged->Reconnect = true;
    const QString path = Folder.filePath(QStringLiteral("saved.orvp"));
    FileName = path.toStdString();
    bool ok = false;
    TFileLoad::SaveFile(ok);
    ASSERT_TRUE(ok);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_TRUE(bytes.startsWith("IXCOMPORT\r\nport \"/dev/ttyUSB0\"\r\nbaudrate 115200\r\ndatabit 8\r\n"
                                 "parity \"N\"\r\nstopbit 0\r\nreconnect true\r\n"
                                 "IXTCPCLIENT\r\nip \"esp32.local\"\r\nport \"23\"\r\n"
                                 "IXTCPCLIENT\r\nip \"127.0.0.1\"\r\nport \"15005\"\r\nreconnect true\r\nIX"))
        << bytes.left(400).toStdString();

    FileHandling->RunDialog = [path](QFileDialog&) { return path; };
    QTest::mouseClick(MainForm->IconButton2, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(PortList.size(), 3u);
    auto* loadedCom = dynamic_cast<TComPort*>(PortList[0]);
    auto* loadedPlain = dynamic_cast<TTcpClient*>(PortList[1]);
    auto* loadedFlagged = dynamic_cast<TTcpClient*>(PortList[2]);
    ASSERT_TRUE(loadedCom && loadedPlain && loadedFlagged);
    EXPECT_TRUE(loadedCom->Reconnect);
    EXPECT_EQ(loadedPlain->IP, "esp32.local");
    EXPECT_EQ(loadedPlain->TcpPort, "23");
    EXPECT_FALSE(loadedPlain->Reconnect);
    EXPECT_TRUE(loadedFlagged->Reconnect);
    ClickTab(4);
    EXPECT_EQ(BoxList[1]->InfoLabel->text(), QStringLiteral("esp32.local | 23 |"));

    // A project that the program wrote before it knew TCP or reconnecting (every instrument
    // kind, serial and UDP interfaces) is written back byte for byte.
    const QString earlier = QStringLiteral(ORVENTO_SOURCE_DIR "/tests/shell/fixtures/written-before-tcp.orvp");
    QFile original(earlier);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    FileHandling->RunDialog = [earlier](QFileDialog&) { return earlier; };
    QTest::mouseClick(MainForm->IconButton2, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(PortList.size(), 3u);
    FileName = Folder.filePath(QStringLiteral("again.orvp")).toStdString();
    TFileLoad::SaveFile(ok);
    ASSERT_TRUE(ok);
    QFile again(QString::fromStdString(FileName));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), original.readAll());
}
