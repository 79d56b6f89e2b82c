/*
 * Puts a playback port's file name, speed text and optional note into one line and shows it in the
 * box.
 */
#include "interfaces/uPlaybackBox.h"

#include <QFileInfo>

#include "interfaces/uPlayback.h"

void TPBPlayback::UpdateText()
{
    const auto* port = dynamic_cast<const TPlayback*>(Port);
    // Null also when Port is of another type; the text then stays.
    if (!port)
        return;
    const QString file = QFileInfo(QString::fromStdString(port->FileName)).fileName();
    QString line = (file.isEmpty() ? QStringLiteral("(keine Datei)") : file) + " | " +
                   QString::fromStdString(port->GetSpeedText()) + " |";
    if (const std::string note = port->StateNote(); !note.empty())
        line += " " + QString::fromStdString(note);
    ShowInfo(line);
}
