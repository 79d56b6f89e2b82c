// The property rows of the string send instrument, in the order the property panel shows them.
#include <QApplication>
#include <QPalette>

#include "editing/uPropertyRows.h"
#include "instruments/uIxRows.h"
#include "instruments/uIxStringSend.h"

namespace {
const char* const Description =
    "Sendet beliebige im Textfeld eingegebene Zeichenfolge an den in Signalausgang angegebenen "
    "Kanal.\r\n"
    "Bsp: Zeichenfolge \"Test12\" und Ausgang \"#5\" resultiert in Ausgabe \"#5STest12;\"";
} // namespace

void TIxStringSend::BuildEditorListing()
{
    using T = TIxStringSend;
    BeginListing(KindCode, "Zeichenausgabe");
    AddNameRow();
    AddOutputRow();
    AddGeometryRows();
    TEEEFont::Add<T>("Schriftart", &T::GetFont, &T::SetFont);
    TEEEFarbe::Add<T>("Hintergrundfarbe", &T::GetBackgroundColor, &T::SetBackgroundColor);
    // The default is the platform's colour of a field, as SetEditColor paints it.
    TEEEFarbe::Add<T>("Farbe Schriftfeld", &T::GetEditColor, &T::SetEditColor)->DefaultLook = [] {
        return QApplication::palette().color(QPalette::Base);
    };
    TEEEFarbe::Add<T>("Rahmenfarbe", &T::GetFrameColor, &T::SetFrameColor);
    TEEEIntFeld::Add<T>("Rahmenbreite", &T::GetFrameWidth, &T::SetFrameWidth);
    EndListing(120, QString::fromUtf8(Description));
}
