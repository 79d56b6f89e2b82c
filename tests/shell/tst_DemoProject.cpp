// The demo project that scripts/demo.sh opens: it loads without a message, every entry it
// holds takes effect, it holds every instrument kind, talks to the device simulator on loopback
// only, and records into the temporary folder, never into the source tree.
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <set>
#include <utility>
#include <vector>

#include "ProjectFixture.h"
#include "instruments/uIxControls.h"
#include "instruments/uIxFileRec.h"
#include "instruments/uIxKinds.h"
#include "interfaces/uPorts.h"
#include "interfaces/uUDPPort.h"

namespace {
using DemoProjectTest = ProjectFixture;

const QString DemoPath = QStringLiteral(ORVENTO_SOURCE_DIR "/examples/demo.orvp");

// The sections of a project file: each header line with the entry lines that follow it.
std::vector<std::pair<QString, QStringList>> Sections(const QByteArray& bytes)
{
    std::vector<std::pair<QString, QStringList>> sections;
    for (QString line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (!line.contains(QLatin1Char(' ')))
            sections.emplace_back(line, QStringList());
        else if (!sections.empty())
            sections.back().second.append(line);
    }
    return sections;
}

// An entry the loader does not take (an unknown key, a value of the wrong form) leaves the
// object as it was, and saving writes the object's own value in its place: saved again right
// after loading, the project holds every entry line of the demo unchanged in its section.
TEST_F(DemoProjectTest, EveryEntryOfTheDemoTakesEffect)
{
    FileHandling->OpenFile(DemoPath);
    ASSERT_TRUE(Messages.empty()) << Messages.front().toStdString();
    FileName = PathOf(QStringLiteral("again.orvp")).toStdString();
    bool ok = false;
    TFileLoad::SaveFile(ok);
    ASSERT_TRUE(ok);

    const auto demo = Sections(Bytes(DemoPath));
    const auto saved = Sections(Bytes(PathOf(QStringLiteral("again.orvp"))));
    ASSERT_EQ(demo.size(), saved.size());
    for (size_t i = 0; i < demo.size(); ++i) {
        SCOPED_TRACE(demo[i].first.toStdString());
        EXPECT_EQ(saved[i].first, demo[i].first);
        for (const QString& entry : demo[i].second)
            EXPECT_TRUE(saved[i].second.contains(entry))
                << "not in effect: " << entry.toStdString();
    }
}

TEST_F(DemoProjectTest, LoadsEveryKindWithLoopbackInterfacesAndARecorderInTheTemporaryFolder)
{
    FileHandling->OpenFile(DemoPath);
    EXPECT_TRUE(Messages.empty()) << Messages.front().toStdString();

    std::set<int> kinds;
    for (TIxElementBase* element : ElementList)
        if (!element->IsSubElement)
            kinds.insert(element->Kind);
    for (const TIxKind& kind : IxKinds)
        EXPECT_TRUE(kinds.count(kind.Code)) << kind.Section;

    ASSERT_EQ(PortList.size(), 2u);
    auto* receive = dynamic_cast<TUDPRecv*>(PortList[0]);
    auto* send = dynamic_cast<TUDPSend*>(PortList[1]);
    ASSERT_TRUE(receive && send);
    EXPECT_EQ(receive->IP, "127.0.0.1");
    EXPECT_EQ(receive->UdpPort, "15005"); // where the simulator sends
    EXPECT_EQ(send->IP, "127.0.0.1");
    EXPECT_EQ(send->UdpPort, "15006"); // where the simulator listens

    const std::vector<TIxFileRec*> recorders = ElementsOf<TIxFileRec>();
    ASSERT_EQ(recorders.size(), 1u);
    EXPECT_EQ(recorders[0]->GetRecFileName().rfind("/tmp/", 0), 0u);
}
} // namespace
