#include "projects/uFileHandling.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "common/uConvert.h"
#include "projects/uFileLoader.h"

TFileHandling* FileHandling = nullptr;

namespace {
QString ProjectFilter()
{
    return QStringLiteral("Orvento Projekt (*.orvp)");
}

// What the user reads when a file could not be opened: the failure and, where it says more,
// why.
QString OpenFailureText(TFileRead result)
{
    const QString failure = QStringLiteral("Fehler beim Öffnen der Datei.");
    switch (result) {
    case TFileRead::NotAFile:
        return failure + QStringLiteral(" Sie ist keine gewöhnliche Datei, sondern ein Ordner, "
                                        "ein Gerät oder eine Pipe.");
    case TFileRead::TooLarge:
        return failure + QStringLiteral(" Sie ist größer als %1 MiB und damit keine Projektdatei.")
                             .arg(MaxProjectFileSize / (1024 * 1024));
    case TFileRead::Opened:
    case TFileRead::NotOpened:
        break;
    }
    return failure;
}

// What the user reads when the project could not be saved, saying how the file stands.
QString SaveFailureText(TFileWrite result, const std::string& file)
{
    switch (result) {
    case TFileWrite::Unchanged:
        return QStringLiteral("Fehler beim Speichern: Die Datei konnte nicht vollständig geschrieben "
                              "werden (ist der Datenträger voll?). ")
             + (QFile::exists(QFile::decodeName(file.c_str()))
                    ? QStringLiteral("Die bisherige Datei ist unverändert.")
                    : QStringLiteral("Es wurde keine Datei angelegt."));
    case TFileWrite::Damaged:
        return QStringLiteral("Fehler beim Speichern: Die Datei konnte nicht vollständig geschrieben "
                              "und ihr bisheriger Inhalt nicht wiederhergestellt werden. Sie ist "
                              "unvollständig; bitte unter einem anderen Namen speichern.");
    case TFileWrite::Written:
    case TFileWrite::NotOpened:
        break;
    }
    return QStringLiteral("Fehler beim Speichern: Datei kann nicht geöffnet werden.");
}

QString RunPlatformDialog(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}
} // namespace

// Builds a pending project a slice at a time from the event loop, and finishes it at once
// before any key or mouse press is handled.
class TFileHandling::TSpread : public QObject {
public:
    // The time one turn of the event loop spends building.
    static constexpr int SliceMs = 20;

    TSpread()
    {
        Steps.setInterval(0);
        connect(&Steps, &QTimer::timeout, this, [this] { Step(); });
    }

    void Start()
    {
        Steps.start();
        qApp->installEventFilter(this);
    }

    void Stop()
    {
        Steps.stop();
        qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::Drop:
            FinishLoading();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Step()
    {
        QElapsedTimer slice;
        slice.start();
        do
            TFileLoad::LoadMore(1);
        while (TFileLoad::LoadPending() && slice.elapsed() < SliceMs);
        if (!TFileLoad::LoadPending())
            Stop();
    }

    QTimer Steps;
};

bool TFileHandling::SwitchingSheet = false;

void TFileHandling::FinishLoading()
{
    TFileLoad::FinishLoading();
}

void TFileHandling::FinishLoadingForSheetSwitch()
{
    SwitchingSheet = true;
    TFileLoad::FinishLoading();
    SwitchingSheet = false;
}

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

    TFileLoad::CloseEditorHook = [this] {
        if (CloseEditor)
            CloseEditor();
    };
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
    TFileLoad::DropPendingLoad();
    TFileLoad::LoadFinished = nullptr;
    delete Spread;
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
    if (!MayDiscard())
        return;
    CloseProject();
    MarkUnmodified();
}

void TFileHandling::CloseProject()
{
    if (CloseEditor)
        CloseEditor();
    // The streams stop while every instrument still exists: a recorder writes the values it
    // received since the last refresh before it goes.
    if (Disconnect)
        Disconnect();
    if (RunSheetBox)
        RunSheetBox->hide();
    FreeProjectObjects();
    if (RunSheetBox)
        RunSheetBox->show();
    FileName.clear();
    SelectEditTab();
}

void TFileHandling::OpenProject()
{
    if (!MayDiscard())
        return;
    const QString chosen = RunDialog ? RunDialog(OpenDialog()) : QString();
    if (!chosen.isEmpty())
        LoadProject(chosen);
}

void TFileHandling::OpenFile(const QString& file)
{
    if (MayDiscard())
        LoadProject(file);
}

void TFileHandling::LoadProject(const QString& file)
{
    CloseProject();
    FileName = file.toStdString();
    ProjectFolder = ExtractFolder(FileName);
    bool ok = false;
    TFileRead result = TFileRead::Opened;
    if (SpreadLoading) {
        TFileLoad::BeginLoadFile(ok, result);
        if (ok) {
            // The edit sheet is shown meanwhile (CloseProject selected it); what is loaded is
            // the unchanged state once it is whole.
            TFileLoad::LoadFinished = [this] {
                if (Spread)
                    Spread->Stop();
                MarkUnmodified();
                // The sheet switch runs after loading, unless one is running now.
                if (!SwitchingSheet)
                    SelectEditTab();
            };
            if (!Spread)
                Spread = new TSpread;
            Spread->Start();
            if (ProjectChanged)
                ProjectChanged(); // the title names the file
            return;
        }
    } else {
        TFileLoad::LoadFile(ok, result);
    }
    // What was loaded is the unchanged state, also when the file could not be read whole.
    MarkUnmodified();
    if (!ok && ShowMessage)
        ShowMessage(OpenFailureText(result));
    SelectEditTab();
}

void TFileHandling::SaveProjectAs()
{
    const QString chosen = RunDialog ? RunDialog(SaveDialog()) : QString();
    if (chosen.isEmpty())
        return;
    FileName = chosen.toStdString();
    ProjectFolder = ExtractFolder(FileName);
    Save();
}

void TFileHandling::SaveProject()
{
    Save();
}

bool TFileHandling::Save()
{
    if (FileName.empty()) {
        SaveProjectAs();
        return !FileName.empty() && !IsModified();
    }
    bool ok = false;
    TFileWrite result = TFileWrite::Written;
    TFileLoad::SaveFile(ok, result);
    if (ok)
        MarkUnmodified();
    else if (ShowMessage)
        ShowMessage(SaveFailureText(result, FileName));
    if (ProjectChanged)
        ProjectChanged(); // the title names the file now
    return ok;
}

bool TFileHandling::IsModified() const
{
    // Nothing the user does meets a project still being built (TSpread): it is as loaded.
    if (TFileLoad::LoadPending())
        return false;
    return TFileLoad::ProjectText() != UnmodifiedText;
}

void TFileHandling::MarkUnmodified()
{
    UnmodifiedText = TFileLoad::ProjectText();
    if (ProjectChanged)
        ProjectChanged();
}

bool TFileHandling::MayDiscard()
{
    if (!AskSave || !IsModified())
        return true;
    switch (AskSave()) {
    case TSaveAnswer::Save:
        return Save();
    case TSaveAnswer::Discard:
        return true;
    case TSaveAnswer::Cancel:
        break;
    }
    return false;
}
