#pragma once
// A started program in an active window whose project commands ask no real dialog and show no
// real message box: the file dialogs answer with NextChoice (empty: cancelled) and record which
// dialog was asked; messages are collected. Project files live in a temporary folder.
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "instruments/uIxElementBase.h"
#include "projects/uFileHandling.h"
#include "projects/uFileLoader.h"

struct ProjectFixture : ProgramFixture {
    void SetUp() override
    {
        ProgramFixture::SetUp();
        ASSERT_TRUE(Folder.isValid());
        QApplication::setActiveWindow(MainForm);
        ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
        InstallSeams();
    }

    // The seams again, after a fresh StartUp inside a test.
    void InstallSeams()
    {
        FileHandling->RunDialog = [this](QFileDialog& dialog) {
            DialogsAsked.push_back(dialog.windowTitle());
            return NextChoice;
        };
        FileHandling->ShowMessage = [this](const QString& text) { Messages.push_back(text); };
    }

    // Ends this program and starts a new one, as a second run of the program would.
    void Restart()
    {
        ProgramFixture::TearDown();
        ProgramFixture::SetUp();
        QApplication::setActiveWindow(MainForm);
        ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
        DialogsAsked.clear();
        Messages.clear();
        InstallSeams();
    }

    QString PathOf(const QString& name) const { return Folder.filePath(name); }

    static QByteArray Bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    template <class T>
    static std::vector<T*> ElementsOf()
    {
        std::vector<T*> found;
        for (TIxElementBase* element : ElementList)
            if (auto* object = dynamic_cast<T*>(element))
                found.push_back(object);
        return found;
    }

    QTemporaryDir Folder;
    QString NextChoice;
    std::vector<QString> DialogsAsked;
    std::vector<QString> Messages;
};
