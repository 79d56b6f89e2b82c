// The MQTT interface's settings page on the interface sheet: it shows the interface's
// settings whole, writes what the user typed into the interface and its box, and marks a field
// that a connect could not use with the reason.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "interfaces/InterfaceSheetHost.h"
#include "interfaces/uInterfaceSheet.h"
#include "interfaces/uMqttClient.h"
#include "interfaces/uMqttClientPage.h"
#include "widgets/uInputMark.h"

namespace {

// Opens the sheet, creates one interface and selects it by a click on its box, as a user would, so
// that each test starts with the MQTT page showing that interface.
class MqttClientPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Sheet = OpenInterfaceSheet();
        Client = new TMqttClient();
        QTest::mouseClick(Client->PortBox, Qt::LeftButton);
        // Fetched after the click that selects the interface. The first test checks it for null
        // before using it.
        Page = Sheet->Page<TMqttClientPage>();
    }
    void TearDown() override { CloseInterfaceSheet(Sheet); }

    // Types text into a field as the user would and finishes with Enter.
    static void Type(QLineEdit* edit, const QString& text)
    {
        // keyClicks adds to what is there, so the field is emptied first. With an empty text no
        // key but Enter is sent, which is how a case enters an empty field.
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    TInterfaceSheet* Sheet = nullptr;
    TMqttClient* Client = nullptr;
    TMqttClientPage* Page = nullptr;
};

TEST_F(MqttClientPageTest, ShowsTheDefaultsWholeInEveryField)
{
    ASSERT_NE(Page, nullptr);
    ASSERT_TRUE(Page->isVisible());
    const struct {
        QLineEdit* Edit;
        const char* Text;
    } fields[] = {{Page->EditBroker, "127.0.0.1"},
                  {Page->EditPort, "1883"},
                  {Page->EditSubscribe, "orvento/geraet/#"},
                  {Page->EditPublish, "orvento/befehle"}};
    for (const auto& field : fields) {
        SCOPED_TRACE(field.Text);
        EXPECT_EQ(field.Edit->text(), QString::fromUtf8(field.Text));
        // The text's width fits into the field beside its frame and margins.
        const int room = field.Edit->width() - 12;
        // Compares the text's width in the field's own font with the room left, so a default that
        // would be cut off fails.
        EXPECT_LE(field.Edit->fontMetrics().horizontalAdvance(field.Edit->text()), room);
        EXPECT_FALSE(IsMarkedInvalid(field.Edit));
    }
    EXPECT_EQ(Page->ComboBoxQos->currentText(), "0");
    EXPECT_TRUE(Page->EditClientId->text().isEmpty());
    EXPECT_FALSE(Page->CheckBoxReconnect->isChecked());
    for (QLabel* label : Page->findChildren<QLabel*>()) {
        SCOPED_TRACE(label->text().toStdString());
        // A label narrower than its size hint would show its text cut off.
        EXPECT_GE(label->width(), label->sizeHint().width());
    }
    EXPECT_GE(Page->CheckBoxReconnect->width(), Page->CheckBoxReconnect->sizeHint().width());
}

TEST_F(MqttClientPageTest, WritesWhatWasTypedIntoTheInterfaceAndItsBox)
{
    Type(Page->EditBroker, "broker.local");
    Type(Page->EditPort, "8883");
    Type(Page->EditSubscribe, "halle/+/messwerte");
    Type(Page->EditPublish, "halle/befehle");
    Type(Page->EditClientId, "pult-1");
    Page->ComboBoxQos->setCurrentIndex(1);
    // Qt sends activated for a choice made by the user and not for setCurrentIndex, so the test
    // sends it itself.
    emit Page->ComboBoxQos->activated(1);
    EXPECT_EQ(Client->Broker, "broker.local");
    EXPECT_EQ(Client->BrokerPort, "8883");
    EXPECT_EQ(Client->Subscribe, "halle/+/messwerte");
    EXPECT_EQ(Client->Publish, "halle/befehle");
    EXPECT_EQ(Client->ClientId, "pult-1");
    EXPECT_EQ(Client->Qos, 1);
    // The box follows the typed broker and port; topics, client id and QoS do not appear in it.
    EXPECT_EQ(Client->PortBox->InfoLabel->text(), "broker.local | 8883 |");
}

TEST_F(MqttClientPageTest, AFieldAConnectCouldNotUseIsMarkedUntilCorrected)
{
    // Bad is typed first and must be marked, then Good must clear the mark, which also leaves the
    // field valid for the next case on it. 65536 is one above the highest port. An empty filter is
    // good, as an interface may receive nothing, while an empty broker is bad.
    const struct {
        const char* Name;
        QLineEdit* Edit;
        const char* Bad;
        const char* Good;
    } cases[] = {
        {"broker", Page->EditBroker, "", "127.0.0.1"},
        {"port", Page->EditPort, "65536", "1884"},
        {"filter", Page->EditSubscribe, "a/#/b", "a/+/b"},
        {"filter level", Page->EditSubscribe, "a/b#", ""},
        {"topic", Page->EditPublish, "a/+", "a/b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Type(c.Edit, c.Bad);
        // The bad text stays in the field for the user to correct; it is not put back to the last
        // usable value.
        EXPECT_EQ(c.Edit->text(), c.Bad);
        EXPECT_TRUE(IsMarkedInvalid(c.Edit));
        // The tooltip holds the reason for the mark.
        EXPECT_FALSE(c.Edit->toolTip().isEmpty());
        Type(c.Edit, c.Good);
        EXPECT_FALSE(IsMarkedInvalid(c.Edit));
    }
}

} // namespace
