#pragma once
// The interface sheet shown on its own, with the hooks the start-up installs, for tests of the
// sheet, its boxes and its pages.
#include <QApplication>

#include "interfaces/uInterfaceSheet.h"
#include "interfaces/uPorts.h"

// Creates the sheet, makes it the program's, installs its hooks and shows it active.
inline TInterfaceSheet* OpenInterfaceSheet()
{
    auto* sheet = new TInterfaceSheet;
    InterfaceSheet = sheet;
    InstallInterfaceSheetHooks();
    sheet->resize(906, 498);
    sheet->show();
    QApplication::setActiveWindow(sheet);
    QCoreApplication::processEvents();
    return sheet;
}

// Frees every interface, then the sheet, and takes the hooks away again.
inline void CloseInterfaceSheet(TInterfaceSheet* sheet)
{
    TIxPort::FreeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete sheet;
    TIxPort::CreateBox = nullptr;
    TIxPort::FreeBox = nullptr;
    TIxPort::RefreshBox = nullptr;
    TIxPort::BeforeFreeAll = nullptr;
    TIxPort::AfterFreeAll = nullptr;
}
