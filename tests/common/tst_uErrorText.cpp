/*
 * Checks both outcomes of SystemErrorText: a German wording for the common codes, and for others a
 * lead with the number followed by strerror's text. The tables use the errno names because the
 * numbers differ between platforms.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "common/uErrorText.h"

TEST(ErrorTextTest, CommonSystemErrorsReadInGerman)
{
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {ENOENT, "Datei oder Gerät nicht gefunden"},
        {ENODEV, "Gerät nicht vorhanden"},
        {ENXIO, "Gerät oder Adresse nicht vorhanden"},
        {EACCES, "Zugriff verweigert"},
        {EPERM, "Aktion nicht erlaubt"},
        {EBUSY, "Gerät belegt"},
        {ECONNREFUSED, "Verbindung abgelehnt"},
        {ECONNRESET, "Verbindung von der Gegenseite zurückgesetzt"},
        {ETIMEDOUT, "Zeitüberschreitung"},
        {EHOSTUNREACH, "Rechner nicht erreichbar"},
        {ENETUNREACH, "Netz nicht erreichbar"},
        {ENOSPC, "Kein Speicherplatz mehr auf dem Datenträger"},
        {EIO, "Ein-/Ausgabefehler"},
        {EADDRINUSE, "Adresse wird bereits verwendet"},
        {EADDRNOTAVAIL, "Adresse gehört nicht zu diesem Rechner"},
        {EROFS, "Datenträger nur lesbar"},
        {EISDIR, "Ist ein Ordner"},
    };
    for (const auto& c : cases) {
        // Names the code in a failure message, since the loop alone would not show which row
        // failed.
        SCOPED_TRACE(c.code);
        EXPECT_EQ(SystemErrorText(c.code), c.text);
    }
}

TEST(ErrorTextTest, AnyOtherErrorKeepsTheSystemsTextAfterAGermanLead)
{
    // These codes must stay without a German wording of their own. The expected tail is taken from
    // strerror at run time, because its wording belongs to the C library.
    for (int code : {EOPNOTSUPP, EMFILE, EPROTO}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(SystemErrorText(code), "Systemfehler " + std::to_string(code) + ": " + std::strerror(code));
    }
}
