// The demo project that scripts/demo.sh opens: it loads without a message, holds every
// instrument kind, talks to the device simulator on loopback only, and records into the
// temporary folder, never into the source tree.
#include <QString>
#include <gtest/gtest.h>
#include <set>

#include "ProjectFixture.h"
#include "instruments/uIxControls.h"
#include "instruments/uIxFileRec.h"
#include "instruments/uIxKinds.h"
#include "interfaces/uPorts.h"
#include "interfaces/uUDPPort.h"

namespace {
using DemoProjectTest = ProjectFixture;

TEST_F(DemoProjectTest, LoadsEveryKindWithLoopbackInterfacesAndARecorderInTheTemporaryFolder)
{
    FileHandling->OpenFile(QStringLiteral(ORVENTO_SOURCE_DIR "/examples/demo.orvp"));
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
