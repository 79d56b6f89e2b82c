/*
 * Ties each interface class to its section key, texts, box and settings page in one table, and
 * searches or walks that table for callers. A kind's place in the table is also its number, so box
 * numbers and settings pages follow the table's order. Declaring the sections hands each class a
 * pointer to its own section, and forgetting them sets those pointers back to null.
 */
#include "interfaces/uInterfaceKinds.h"

#include <cstring>

#include "interfaces/uComPort.h"
#include "interfaces/uComPortBox.h"
#include "interfaces/uComPortPage.h"
#include "interfaces/uMqttClient.h"
#include "interfaces/uMqttClientBox.h"
#include "interfaces/uMqttClientPage.h"
#include "interfaces/uPlayback.h"
#include "interfaces/uPlaybackBox.h"
#include "interfaces/uPlaybackPage.h"
#include "interfaces/uTcpClient.h"
#include "interfaces/uTcpClientBox.h"
#include "interfaces/uTcpClientPage.h"
#include "interfaces/uUDPPort.h"
#include "interfaces/uUDPPortBox.h"
#include "interfaces/uUDPPortPage.h"
#include "projects/uFileLoader.h"

// clang-format off
const std::vector<TPortKind> PortKinds = {
    PortKindOf<TComPort, TPBCom, TComPortPage>(
        "IXCOMPORT", "Serielle", "44x12_COM", "Serielle Schnittstelle"),
    PortKindOf<TUDPRecv, TPBUdpRecv, TUDPRecvPage>(
        "IXUDPRECV", "UDP-Empfang", "44x12_UDPRecv", "IP/UDP Socket für Empfang"),
    PortKindOf<TUDPSend, TPBUdpSend, TUDPSendPage>(
        "IXUDPSEND", "UDP-Senden", "44x12_UDPSend", "IP/UDP Socket zum Senden"),
    PortKindOf<TTcpClient, TPBTcp, TTcpClientPage>(
        "IXTCPCLIENT", "TCP-Client", "44x12_TCP", "TCP-Client"),
    PortKindOf<TMqttClient, TPBMqtt, TMqttClientPage>(
        "IXMQTT", "MQTT", "44x12_MQTT", "MQTT"),
    PortKindOf<TPlayback, TPBPlayback, TPlaybackPage>(
        "IXPLAYBACK", "Wiedergabe", "44x12_Play", "Wiedergabe"),
};
// clang-format on

const TPortKind* FindPortKind(const char* section)
{
    // A null key is tested before strcmp, which must not be given null, and so finds no kind.
    for (const TPortKind& kind : PortKinds)
        if (section && std::strcmp(kind.Section, section) == 0)
            return &kind;
    return nullptr;
}

const TPortKind* PortKindOfPort(const TIxPort* port)
{
    // The first match wins. IsKindOf is a dynamic_cast and also accepts derived classes, so a kind
    // derived from another one would have to stand before it in the table.
    for (const TPortKind& kind : PortKinds)
        if (port && kind.IsKindOf(port))
            return &kind;
    return nullptr;
}

int PortKindNumber(const TPortKind* kind)
{
    // The pointer difference holds only for an element of PortKinds itself, not for a copy of one.
    // The third entry gives 2 + 1 = 3.
    return kind ? int(kind - PortKinds.data()) + 1 : 0;
}

void DeclarePortSections()
{
    for (const TPortKind& kind : PortKinds)
        DeclarePortSection(kind);
}

void DeclarePortSection(const TPortKind& kind)
{
    TFLSet& section = DeclareSection(kind.Section, kind.CreateObject);
    // The section is filled before the class's pointer is set to it.
    kind.BuildFileSet(section);
    *kind.ClassFileSet = &section;
}

void ForgetPortSections()
{
    for (const TPortKind& kind : PortKinds)
        *kind.ClassFileSet = nullptr;
}
