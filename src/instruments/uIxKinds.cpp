/*
 * Holds the table of instrument kinds and the loops that start-up and shut-down run over it. A
 * kind's row carries pointers to its class's functions and to its ClassFileSet, so these loops
 * need no knowledge of the classes. Sections have to be declared before instruments are created,
 * because the constructors copy ClassFileSet into FileSet.
 */
#include "instruments/uIxKinds.h"

#include "editing/uPropertyEditor.h"
#include "instruments/uIxAnalogDisp.h"
#include "instruments/uIxButton.h"
#include "instruments/uIxFileRec.h"
#include "instruments/uIxMultiTimeChart.h"
#include "instruments/uIxNumericDisp.h"
#include "instruments/uIxRemoteLabel.h"
#include "instruments/uIxSpectrum.h"
#include "instruments/uIxStringSend.h"
#include "instruments/uIxTableRec.h"
#include "instruments/uIxTimeChart.h"
#include "instruments/uIxXYChart.h"
#include "instruments/uIxled.h"
#include "projects/uFileLoader.h"

// clang-format off
const std::vector<TIxKind> IxKinds = {
    KindOf<TIxAnalogDisp>("IXANALOGDISP", "+ Analoganzeige"),
    KindOf<TIxNumericDisp>("IXNUMERICDISP", "+ Digitalanzeige"),
    KindOf<TIxTimeChart>("IXTIMECHART", "+ Zeitdiagramm"),
    KindOf<TIxMultiTimeChart>("IXMULTITIMECHART", "+ Mehrfachzeitdia"),
    KindOf<TIxRemoteLabel>("IXREMOTELABEL", "+ Fernanzeige"),
    KindOf<TIxStringSend>("IXSTRINGSEND", "+ Zeichenausgabe"),
    KindOf<TIxButton>("IXBUTTON", "+ Taster"),
    KindOf<TIxled>("IXLED", "+ Leuchtdiode"),
    KindOf<TIxFileRec>("IXFILEREC", "+ Dateischreiber"),
    KindOf<TIxTableRec>("IXTABLEREC", "+ Tabellenrekorder"),
    KindOf<TIxXYChart>("IXXYCHART", "+ XY-Diagramm"),
    KindOf<TIxSpectrum>("IXSPECTRUM", "+ Spektrum"),
};
// clang-format on

TIxKind Planned(int code, const char* section, const char* addCaption)
{
    // The function pointers keep their null defaults, so Built() is false and the loops below pass
    // over the kind.
    return {code, section, addCaption};
}

const TIxKind* FindIxKind(int code)
{
    // The first match wins. The result points into the constant table, so the caller must not free
    // it.
    for (const TIxKind& kind : IxKinds)
        if (kind.Code == code)
            return &kind;
    return nullptr;
}

void BuildIxListings()
{
    for (const TIxKind& kind : IxKinds)
        if (kind.Built())
            RegisterListingBuilder(kind.Code, kind.BuildEditorListing);
}

void DeclareIxSections()
{
    for (const TIxKind& kind : IxKinds)
        if (kind.Built())
            DeclareIxSection(kind);
}

void DeclareIxSection(const TIxKind& kind)
{
    // The section knows CreateOnSheet, so loading can create an instrument of this kind without
    // naming its class.
    TFLSet& section = DeclareSection(kind.Section, kind.CreateOnSheet);
    kind.BuildFileSet(section);
    *kind.ClassFileSet = &section;
}

void ForgetIxSections()
{
    // Tests the pointer it is about to write through, which is null for a planned kind.
    for (const TIxKind& kind : IxKinds)
        if (kind.ClassFileSet)
            *kind.ClassFileSet = nullptr;
}
