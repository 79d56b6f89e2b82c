#include "instruments/uIxKinds.h"

#include "instruments/uIxAnalogDisp.h"
#include "instruments/uIxButton.h"
#include "instruments/uIxFileRec.h"
#include "instruments/uIxMultiTimeChart.h"
#include "instruments/uIxNumericDisp.h"
#include "instruments/uIxRemoteLabel.h"
#include "instruments/uIxStringSend.h"
#include "instruments/uIxTableRec.h"
#include "instruments/uIxTimeChart.h"
#include "instruments/uIxled.h"
#include "projects/uFileLoader.h"

// clang-format off
const std::vector<TIxKind> IxKinds = {
    KindOf<TIxAnalogDisp>("IXANALOGDISP", "+ Analoganzeige", 0, 0),
    KindOf<TIxNumericDisp>("IXNUMERICDISP", "+ Digitalanzeige", 0, 1),
    KindOf<TIxTimeChart>("IXTIMECHART", "+ Zeitdiagramm", 0, 2),
    KindOf<TIxMultiTimeChart>("IXMULTITIMECHART", "+ Mehrfachzeitdia", 1, 0),
    KindOf<TIxRemoteLabel>("IXREMOTELABEL", "+ Fernanzeige", 1, 1),
    KindOf<TIxStringSend>("IXSTRINGSEND", "+ Zeichenausgabe", 1, 2),
    KindOf<TIxButton>("IXBUTTON", "+ Taster", 2, 0),
    KindOf<TIxled>("IXLED", "+ Leuchtdiode", 2, 1),
    KindOf<TIxFileRec>("IXFILEREC", "+ Dateischreiber", 2, 2),
    KindOf<TIxTableRec>("IXTABLEREC", "+ Tabellenrekorder", 3, 0),
};
// clang-format on

TIxKind Planned(int code, const char* section, const char* addCaption, int addColumn, int addRow)
{
    return {code, section, addCaption, addColumn, addRow};
}

const TIxKind* FindIxKind(int code)
{
    for (const TIxKind& kind : IxKinds)
        if (kind.Code == code)
            return &kind;
    return nullptr;
}

void BuildIxListings()
{
    for (const TIxKind& kind : IxKinds)
        if (kind.Built())
            kind.BuildEditorListing();
}

void DeclareIxSections()
{
    for (const TIxKind& kind : IxKinds)
        if (kind.Built())
            DeclareIxSection(kind);
}

void DeclareIxSection(const TIxKind& kind)
{
    TFLSet& section = DeclareSection(kind.Section, kind.CreateOnSheet);
    kind.BuildFileSet(section);
    *kind.ClassFileSet = &section;
}

void ForgetIxSections()
{
    for (const TIxKind& kind : IxKinds)
        if (kind.ClassFileSet)
            *kind.ClassFileSet = nullptr;
}
