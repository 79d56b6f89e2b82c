// The property rows of the spectrum, in the order the property panel shows them.
#include "editing/uPropertyRows.h"
#include "instruments/uChoiceRow.h"
#include "instruments/uIxRows.h"
#include "instruments/uIxSpectrum.h"

namespace {
// Describes the spectrum to the property panel: each row is tied to accessors of TIxSpectrum, so
// an edit runs the same setters as any other caller. Window and scale are enums there but
// positions in a list here, and the four small functions convert between the two.
const char* const Description =
    "Zeigt das Amplitudenspektrum der in Eingang definierten Berechnungsvorschrift: abgetastet "
    "alle \"Abtastperiode\" Sekunden, berechnet bei jeder Aktualisierung aus den letzten "
    "\"FFT-Länge\" Werten (Zweierpotenz von 64 bis 65536), von 0 Hz bis zur halben "
    "Abtastrate. Ein Sinus der Amplitude A zeigt A; der Mittelwert steht bei 0 Hz.\r\n"
    "\"Mittelung\" mittelt die letzten 1 bis 100 Spektren. Die Kopfzeile nennt die höchste "
    "Spitze.";

using T = TIxSpectrum;

// The list position is the enumerator's own value, so the captions of the "Fenster" row must keep
// the order of TSpectrumWindow.
int WindowIndex(const T& spectrum)
{
    return static_cast<int>(spectrum.GetWindow());
}

void SetWindowIndex(T& spectrum, int index)
{
    // An index outside the list, such as -1, changes nothing, as casting it would give a value
    // that is no enumerator. BlackmanHarris is the upper bound and so has to stay the last one.
    if (index >= 0 && index <= static_cast<int>(TSpectrumWindow::BlackmanHarris))
        spectrum.SetWindow(static_cast<TSpectrumWindow>(index));
}

int ScaleIndex(const T& spectrum)
{
    return spectrum.GetScale() == T::TScale::Decibel ? 1 : 0;
}

void SetScaleIndex(T& spectrum, int index)
{
    // Only 1 means decibel; every other index, -1 included, selects the linear scale.
    spectrum.SetScale(index == 1 ? T::TScale::Decibel : T::TScale::Linear);
}
} // namespace

void TIxSpectrum::BuildEditorListing()
{
    BeginListing(KindCode, QStringLiteral("Spektrum"));
    AddNameRow();
    AddInputRow();
    AddGeometryRows();
    auto* period = new TEEERealFeld;
    period->SetCaption(QStringLiteral("Abtastperiode/Sek"));
    period->Bind<T>(&T::GetSamplePeriod, &T::SetSamplePeriod);
    TEEEIntFeld::Add<T>(QStringLiteral("FFT-Länge"), &T::GetLength, &T::SetLength);
    // Captions stand in index order: "keines" is 0 and "Blackman-Harris" is 3.
    TChoiceRow::Add<T>(QStringLiteral("Fenster"),
                       {QStringLiteral("keines"), QStringLiteral("Hann"),
                        QStringLiteral("Hamming"), QStringLiteral("Blackman-Harris")},
                       &WindowIndex, &SetWindowIndex);
    TChoiceRow::Add<T>(QStringLiteral("Skala"),
                       {QStringLiteral("linear"), QStringLiteral("dB (20·log10)")},
                       &ScaleIndex, &SetScaleIndex);
    TEEEIntFeld::Add<T>(QStringLiteral("Mittelung"), &T::GetAveraging, &T::SetAveraging);
    TEEELinie::Add();
    AddChartGridRow(QStringLiteral("Frequenz"), QStringLiteral("Amplitude"));
    TEEELinie::Add();
    AddChartBackgroundRows();
    TEEEFarbe::Add<T>(QStringLiteral("Farbe Messkurve"), &T::GetCurveColor, &T::SetCurveColor);
    AddChartFrameRows();
    EndListing(200, QString::fromUtf8(Description));
}
