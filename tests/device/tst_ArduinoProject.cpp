// The project of the Arduino example (examples/arduino/orvento_basic.orvp): it loads without a
// message, talks on the serial link name the host example creates at the sketch's 115200 baud,
// and its instruments sit on the sketch's channels.
#include <QString>
#include <gtest/gtest.h>

#include "instruments/uIxAnalogDisp.h"
#include "instruments/uIxButton.h"
#include "instruments/uIxStringSend.h"
#include "instruments/uIxTimeChart.h"
#include "instruments/uIxled.h"
#include "interfaces/uComPort.h"
#include "interfaces/uPorts.h"
#include "shell/ProjectFixture.h"

namespace {
using ArduinoProjectTest = ProjectFixture;

template <typename T>
std::string OnlySource(const std::vector<T*>& found)
{
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? std::string() : found[0]->Source;
}

TEST_F(ArduinoProjectTest, LoadsWithTheHostExamplesLinkNameAndTheSketchsChannels)
{
    FileHandling->OpenFile(QStringLiteral(ORVENTO_SOURCE_DIR "/examples/arduino/orvento_basic.orvp"));
    EXPECT_TRUE(Messages.empty()) << Messages.front().toStdString();
    ASSERT_EQ(PortList.size(), 1u);
    auto* serial = dynamic_cast<TComPort*>(PortList[0]);
    ASSERT_TRUE(serial);
    EXPECT_EQ(serial->PortName, "/tmp/ttyOrventoDevice");
    EXPECT_EQ(serial->Baud, 115200);
    EXPECT_EQ(serial->DataBits, 8);
    EXPECT_EQ(serial->Parity, 'N');
    EXPECT_EQ(serial->StopBits, 0);

    EXPECT_EQ(OnlySource(ElementsOf<TIxAnalogDisp>()), "#1"); // the analog input
    EXPECT_EQ(OnlySource(ElementsOf<TIxTimeChart>()), "#1");
    EXPECT_EQ(OnlySource(ElementsOf<TIxButton>()), "#13"); // switches the LED while held
    EXPECT_TRUE(ElementsOf<TIxButton>()[0]->DoubleNotify);
    EXPECT_EQ(OnlySource(ElementsOf<TIxled>()), "#3"); // the LED's state as the device reports it
    EXPECT_EQ(OnlySource(ElementsOf<TIxStringSend>()), "#9"); // echoed on the console
}
} // namespace
