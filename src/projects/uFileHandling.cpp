#include "projects/uFileHandling.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <algorithm>
#include <cstdio>

#include "editing/uEditMode.h"
#include "editing/uPropertyEditor.h"
#include "instruments/uIxElementBase.h"
#include "interfaces/uPorts.h"
#include "projects/uFileLoader.h"
#include "protocol/uTerminal.h"

TFileHandling* FileHandling = nullptr;

namespace {
QString ProjectFilter()
{
    return QStringLiteral("Orvento Projekt (*.orvp)");
}

QString RunPlatformDialog(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

void DestroyProjectElements()
{
    // Last to first; destroying an element may take its sub-elements with it, so the index is
    // held inside the shrinking list.
    for (size_t i = ElementList.size(); i > 0;) {
        --i;
        TIxElementBase* element = ElementList[i];
        if (!element->IsSubElement)
            element->Destroy();
        i = std::min(i, ElementList.size());
    }
    ElementList.clear();
}
} // namespace

TFileHandling::TFileHandling(QWidget* owner)
    : Owner(owner)
{
    RunDialog = RunPlatformDialog;
    ShowMessage = [this](const QString& text) {
        // Also on standard error, for a run without a screen and for the log.
        std::fprintf(stderr, "orvento: %s\n", text.toLocal8Bit().constData());
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text,
                        QMessageBox::Ok, Owner);
        box.exec();
    };

    TFileLoad::CloseEditorHook = [] { TPropertyEditor::CloseEditor(); };
    TFileLoad::MessageHook = [this](const std::string& text) {
        if (ShowMessage)
            ShowMessage(QString::fromStdString(text));
    };
}

QFileDialog& TFileHandling::OpenDialog()
{
    if (!OpenBox) {
        OpenBox = new QFileDialog(Owner, QStringLiteral("Öffnen"), QDir::currentPath());
        OpenBox->setAcceptMode(QFileDialog::AcceptOpen);
        OpenBox->setFileMode(QFileDialog::ExistingFile);
        OpenBox->setOptions({});
        OpenBox->setNameFilter(ProjectFilter());
    }
    return *OpenBox;
}

QFileDialog& TFileHandling::SaveDialog()
{
    if (!SaveBox) {
        SaveBox = new QFileDialog(Owner, QStringLiteral("Speichern unter"), QDir::currentPath());
        SaveBox->setAcceptMode(QFileDialog::AcceptSave);
        SaveBox->setFileMode(QFileDialog::AnyFile);
        SaveBox->setOption(QFileDialog::DontConfirmOverwrite, true);
        SaveBox->setNameFilter(ProjectFilter());
        SaveBox->setDefaultSuffix(QStringLiteral("orvp"));
    }
    return *SaveBox;
}

TFileHandling::~TFileHandling()
{
    TFileLoad::CloseEditorHook = nullptr;
    TFileLoad::MessageHook = nullptr;
    // Without an owner nobody else frees the dialogs.
    if (!Owner) {
        delete OpenBox;
        delete SaveBox;
    }
}

void TFileHandling::SelectEditTab()
{
    if (SelectEditSheet)
        SelectEditSheet();
}

void TFileHandling::NewProject()
{
    TPropertyEditor::CloseEditor();
    // The streams stop while every instrument still exists: a recorder writes the values it
    // received since the last refresh before it goes.
    if (Terminal)
        Terminal->Disconnect();
    if (RunSheetBox)
        RunSheetBox->hide();
    TIxPort::FreeAll();
    DestroyProjectElements();
    if (RunSheetBox)
        RunSheetBox->show();
    FileName.clear();
    SelectEditTab();
}

void TFileHandling::OpenProject()
{
    const QString chosen = RunDialog ? RunDialog(OpenDialog()) : QString();
    if (!chosen.isEmpty())
        OpenFile(chosen);
}

void TFileHandling::OpenFile(const QString& file)
{
    NewProject();
    FileName = file.toStdString();
    ProjectFolder = ExtractFolder(FileName);
    bool ok = false;
    SnapshotsDeferred = true; // the edit sheet selected below takes them all
    TFileLoad::LoadFile(ok);
    SnapshotsDeferred = false;
    if (!ok && ShowMessage)
        ShowMessage(QStringLiteral("Fehler beim Öffnen der Datei."));
    SelectEditTab();
}

void TFileHandling::SaveProjectAs()
{
    const QString chosen = RunDialog ? RunDialog(SaveDialog()) : QString();
    if (chosen.isEmpty())
        return;
    FileName = chosen.toStdString();
    ProjectFolder = ExtractFolder(FileName);
    SaveProject();
}

void TFileHandling::SaveProject()
{
    if (FileName.empty()) {
        SaveProjectAs();
        return;
    }
    bool ok = false;
    TFileLoad::SaveFile(ok);
    if (!ok && ShowMessage)
        ShowMessage(QStringLiteral("Fehler beim Speichern: Datei kann nicht geöffnet werden."));
}

std::string TFileHandling::ExtractFolder(std::string_view name)
{
    const size_t separator = name.find_last_of("\\/");
    if (separator == std::string_view::npos)
        return {};
    const size_t dot = name.find('.', separator + 1);
    if (dot == std::string_view::npos || dot == name.size() - 1)
        return {};
    return std::string(name.substr(0, separator + 1));
}
