/*
 * Turns the hex text of an input field into bytes and sends them. SendField and RecheckField both
 * parse through FieldBytes, which sets the reason only on failure; the mark on the field carries
 * the result from one call to the next.
 */
#include "views/uTermSend.h"

#include <QLineEdit>
#include <optional>
#include <string>

#include "common/uHexText.h"
#include "interfaces/uConnection.h"
#include "widgets/uInputMark.h"

namespace uTermSend {

namespace {
// The bytes of the field's text, or nothing with the reason the user reads.
std::optional<std::string> FieldBytes(const QLineEdit* field, QString& reason)
{
    std::string bad;
    std::optional<std::string> bytes = uHexText::HexTextToBytes(field->text().toStdString(), &bad);
    if (!bytes)
        reason = QStringLiteral("Keine Hex-Bytes: \"%1\". Erwartet werden Paare aus 0-9 und A-F, "
                                "mit oder ohne Leerzeichen, auch mit 0x: 23 35 46 31 3B")
                     .arg(QString::fromStdString(bad));
    return bytes;
}
} // namespace

void SendField(QLineEdit* field)
{
    QString reason;
    const std::optional<std::string> bytes = FieldBytes(field, reason);
    // After a successful parse the reason is still empty, which takes the mark away.
    MarkInvalid(field, reason);
    if (bytes && !bytes->empty() && Connection)
        Connection->SendToTerminalPort(*bytes);
}

void RecheckField(QLineEdit* field)
{
    QString reason;
    // The mark is asked first, so an unmarked field is not even parsed.
    if (IsMarkedInvalid(field) && FieldBytes(field, reason))
        MarkInvalid(field, QString());
}

} // namespace uTermSend
