#include "common/uErrorText.h"

#include <cerrno>
#include <cstring>

namespace {
// The errors of opening a port, a socket or a file and of writing to it.
const char* GermanText(int code)
{
    switch (code) {
    case ENOENT: return "Datei oder Gerät nicht gefunden";
    case ENODEV: return "Gerät nicht vorhanden";
    case ENXIO: return "Gerät oder Adresse nicht vorhanden";
    case EACCES: return "Zugriff verweigert";
    case EPERM: return "Aktion nicht erlaubt";
    case EBUSY: return "Gerät belegt";
    case ECONNREFUSED: return "Verbindung abgelehnt";
    case ECONNRESET: return "Verbindung von der Gegenseite zurückgesetzt";
    case ETIMEDOUT: return "Zeitüberschreitung";
    case EHOSTUNREACH: return "Rechner nicht erreichbar";
    case ENETUNREACH: return "Netz nicht erreichbar";
    case ENOSPC: return "Kein Speicherplatz mehr auf dem Datenträger";
    case EIO: return "Ein-/Ausgabefehler";
    case EADDRINUSE: return "Adresse wird bereits verwendet";
    case EADDRNOTAVAIL: return "Adresse gehört nicht zu diesem Rechner";
    case EROFS: return "Datenträger nur lesbar";
    case EISDIR: return "Ist ein Ordner";
    default: return nullptr;
    }
}

// strerror_r comes in two forms, the GNU one returning the text and the POSIX one filling
// the buffer; either way the text ends up here. strerror itself may share its buffer between
// threads.
const char* Described(const char* text, const char*)
{
    return text;
}
[[maybe_unused]] const char* Described(int result, const char* buffer)
{
    return result == 0 ? buffer : "";
}
} // namespace

std::string SystemErrorText(int code)
{
    if (const char* german = GermanText(code))
        return german;
    char buffer[256] = {};
    const char* system = Described(strerror_r(code, buffer, sizeof buffer), buffer);
    std::string text = "Systemfehler " + std::to_string(code);
    if (system && *system)
        text += std::string(": ") + system;
    return text;
}
