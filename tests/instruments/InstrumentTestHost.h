#pragma once
// What an instrument needs around it in a test: a fresh channel table and connection control,
// and a sheet of 640 x 480 pixels that owns the instruments. Every instrument still there goes
// with the host, before the table. Declare it before anything that points into it.
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "instruments/uIxControls.h"
#include "instruments/uIxKinds.h"
#include "projects/uFileLoader.h"
#include "interfaces/uConnection.h"
#include "protocol/uTerminal.h"

struct TInstrumentHost {
    TInstrumentHost()
    {
        Terminal = new TTerminal;
        Connection = new TConnection;
        Sheet.resize(640, 480);
        InstrumentSheet = &Sheet;
    }
    ~TInstrumentHost()
    {
        DestroyElements();
        InstrumentSheet = nullptr;
        delete Connection;
        Connection = nullptr;
        delete Terminal;
        Terminal = nullptr;
    }
    TInstrumentHost(const TInstrumentHost&) = delete;
    TInstrumentHost& operator=(const TInstrumentHost&) = delete;

    // Closes the project: every element but the sub-elements, which go with their owner.
    static void DestroyElements()
    {
        for (size_t i = ElementList.size(); i > 0;) {
            --i;
            if (!ElementList[i]->IsSubElement)
                ElementList[i]->Destroy();
            i = std::min(i, ElementList.size());
        }
    }

    QWidget Sheet;
};

// Besides the instruments: the sections of every built kind declared, and a folder for project
// files. The sections go after the instruments.
struct TProjectHost : TInstrumentHost {
    TProjectHost()
    {
        InitFileLoader();
        DeclareIxSections();
    }
    ~TProjectHost()
    {
        DestroyElements();
        ForgetIxSections();
        InitFileLoader();
    }

    // Saves the project as the named file of the folder and returns its bytes.
    std::string Save(const std::string& name);
    // Writes the bytes as a file of the folder and loads it into the project.
    void Load(const std::string& bytes);

    QTemporaryDir Dir;
};

// Saves the project as the file at path (which becomes FileName) and returns its bytes.
inline std::string SaveProjectAs(const std::string& path)
{
    FileName = path;
    bool ok = false;
    TFileLoad::SaveFile(ok);
    EXPECT_TRUE(ok) << path;
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline std::string TProjectHost::Save(const std::string& name)
{
    return SaveProjectAs(Dir.filePath(QString::fromStdString(name)).toStdString());
}

inline void TProjectHost::Load(const std::string& bytes)
{
    FileName = Dir.filePath(QStringLiteral("loaded.orvp")).toStdString();
    std::ofstream(FileName, std::ios::binary) << bytes;
    bool ok = false;
    TFileLoad::LoadFile(ok);
    EXPECT_TRUE(ok) << FileName;
}
