/*
 * Supplies project-file tests with small objects, a fixture that resets the shared state around
 * each test, and a way to make writes fail. Each object class keeps its declared section in a
 * static Set, which its constructor copies into FileSet, so DeclareTestSections must run before
 * objects are made. Tests create objects with plain new and find them again in the global PortList
 * and ElementList. DestroyAllProjectObjects empties both lists through Destroy, leaving hidden
 * sub-elements to their owners.
 */
#pragma once
// Small project objects for the project-file tests: an instrument-like element, an element that
// owns a hidden sub-element, and an interface, each declaring its section like the real classes.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <gtest/gtest.h>
#include <string>

#include "common/uConvert.h"
#include "common/uFontValue.h"
#include "instruments/uIxElementBase.h"
#include "interfaces/uPorts.h"
#include "projects/uFileLoader.h"

// Declares entries of the kinds string, integer pair, integer, real, bool, colour and font, each
// bound to a getter and a setter.
class TTestElement : public TIxElementBase {
public:
    inline static TFLSet* Set = nullptr;
    // Shared by all elements, including the one hidden in a TTestChart, so that one is observed
    // too.
    inline static std::function<void()> OnDestroy; // observes the moment of destruction

    TTestElement()
    {
        // Copies the pointer as it is now: an element made before BuildFileSet has run keeps a
        // null FileSet.
        FileSet = Set;
        ElemName = "Default";
        Font.Name = "Initial";
    }
    ~TTestElement() override
    {
        // Calling an empty std::function would throw, hence the check. The hook runs while the
        // element's own members still exist.
        if (OnDestroy)
            OnDestroy();
    }
    static TTestElement* Create() { return new TTestElement; }

    int FrameFits = 0; // how often the edit frame was fitted
    // Four different values, so a mix-up between the getters of position and size shows in the
    // numbers.
    int Left = 3, Top = 4, Width = 5, Height = 6;
    int FrameWidth = 1;
    double Factor = 1.5;
    bool Shown = true;
    uint32_t Color = 0x00C0C0C0;
    TFontValue Font;
    std::string Source1;
    bool Source1Active = false;

    int GetLeft() const { return Left; }
    void SetLeft(int v) { Left = v; }
    int GetTop() const { return Top; }
    void SetTop(int v) { Top = v; }
    int GetWidth() const { return Width; }
    void SetWidth(int v) { Width = v; }
    int GetHeight() const { return Height; }
    void SetHeight(int v) { Height = v; }
    int GetFrameWidth() const { return FrameWidth; }
    void SetFrameWidth(int v) { FrameWidth = v; }
    double GetFactor() const { return Factor; }
    void SetFactor(double v) { Factor = v; }
    bool GetShown() const { return Shown; }
    void SetShown(bool v) { Shown = v; }
    uint32_t GetColor() const { return Color; }
    void SetColor(uint32_t v) { Color = v; }
    TFontValue GetFont() const { return Font; }
    void SetFont(const TFontValue& v) { Font = v; }
    std::string GetSource1() const { return Source1; }
    void SetSource1(const std::string& v) { Source1 = v; }
    bool GetSource1Active() const { return Source1Active; }
    void SetSource1Active(bool v) { Source1Active = v; }

protected:
    // Only counts the call, so a test can see that fitting was asked for without a real edit
    // frame.
    void FitEditFrame() override { ++FrameFits; }

public:
    static void BuildFileSet()
    {
        using T = TTestElement;
        // Keeps the address of the declared section for the constructor. Position and size each
        // combine two properties in one entry, and the accessors for denom and source are
        // inherited.
        Set = &DeclareSection("IXTESTELEM", &T::Create)
                   .String<T>("denom", &T::GetElemName, &T::SetElemName)
                   .String<T>("source", &T::GetSource, &T::SetSource)
                   .IntXY<T>("position", &T::GetLeft, &T::SetLeft, &T::GetTop, &T::SetTop)
                   .IntXY<T>("size", &T::GetWidth, &T::SetWidth, &T::GetHeight, &T::SetHeight)
                   .Integer<T>("framewidth", &T::GetFrameWidth, &T::SetFrameWidth)
                   .Real<T>("factor", &T::GetFactor, &T::SetFactor)
                   .Bool<T>("shown", &T::GetShown, &T::SetShown)
                   .Color<T>("color", &T::GetColor, &T::SetColor)
                   .Font<T>("font", &T::GetFont, &T::SetFont)
                   .String<T>("source1", &T::GetSource1, &T::SetSource1)
                   .Bool<T>("source1Active", &T::GetSource1Active, &T::SetSource1Active);
    }
};

// Owns one hidden sub-element, created with it and destroyed by it.
class TTestChart : public TIxElementBase {
public:
    inline static TFLSet* Set = nullptr;

    TTestChart()
    {
        FileSet = Set;
        // The sub-element is a full TTestElement and turns up in ElementList as well; the flag set
        // next is what tells it from an element of its own.
        Sub = new TTestElement;
        Sub->IsSubElement = true;
    }
    // The owner is the one place that destroys the sub-element; destroying it elsewhere too would
    // free it twice.
    ~TTestChart() override { Sub->Destroy(); }
    static TTestChart* Create() { return new TTestChart; }

    TTestElement* Sub = nullptr;

    static void BuildFileSet()
    {
        using T = TTestChart;
        Set = &DeclareSection("IXTESTCHART", &T::Create)
                   .String<T>("denom", &T::GetElemName, &T::SetElemName);
    }
};

class TTestPort : public TIxPort {
public:
    inline static TFLSet* Set = nullptr;

    TTestPort() { FileSet = Set; }
    static TTestPort* Create() { return new TTestPort; }

    std::string Port = "COM5";
    int Baud = 115200;

    std::string GetPort() const { return Port; }
    void SetPort(const std::string& v) { Port = v; }
    int GetBaud() const { return Baud; }
    void SetBaud(int v) { Baud = v; }

    static void BuildFileSet()
    {
        using T = TTestPort;
        // The accessors for reconnect are inherited, while port and baudrate use the fields above.
        Set = &DeclareSection("IXTESTPORT", &T::Create)
                   .String<T>("port", &T::GetPort, &T::SetPort)
                   .Integer<T>("baudrate", &T::GetBaud, &T::SetBaud)
                   .OptionalBool<T>("reconnect", &T::GetReconnect, &T::SetReconnect, false);
    }
};

// Every section of the test objects, interfaces first, as the start-up routine declares them.
inline void DeclareTestSections()
{
    // Comes before the declarations, which then fill the static Set pointers that the constructors
    // copy.
    InitFileLoader();
    TTestPort::BuildFileSet();
    TTestElement::BuildFileSet();
    TTestChart::BuildFileSet();
}

inline void DestroyAllProjectObjects()
{
    // Both loops end only because Destroy takes the object out of its list.
    while (!PortList.empty())
        PortList.back()->Destroy();
    while (!ElementList.empty()) {
        TIxElementBase* element = ElementList.back();
        // With a chart followed by its sub-element in the list, the sub-element is merely dropped
        // from the back; the chart comes next and destroys it. Destroying the sub-element here
        // would leave the chart with a dangling pointer.
        if (!element->IsSubElement)
            element->Destroy();
        else
            ElementList.pop_back(); // a sub-element is destroyed by its owner
    }
}

inline std::string ReadBytes(const QString& path)
{
    QFile file(path);
    // The marker lets a test tell a file that does not exist from an empty one, which gives an
    // empty string.
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll().toStdString();
}

inline void WriteBytes(const QString& path, std::string_view bytes)
{
    QFile file(path);
    // A failed ASSERT leaves only this helper; the test that called it is marked as failed but
    // goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is opened without text mode, so \r\n and zero bytes arrive unchanged.
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// While it lives, this process may not make any file longer than limit bytes: a full disk. The
// signal the system sends for it is ignored, so the write fails instead.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t limit)
    {
        EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &Saved), 0);
        // Ignored before the limit is lowered, so no write in between can end the process through
        // the signal.
        OldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = Saved;
        // Only the soft limit is lowered. The hard limit stays as saved, which lets the destructor
        // raise the soft one again without privileges.
        small.rlim_cur = limit;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    ~TFileSizeLimit()
    {
        // Undone in the opposite order: the limit is lifted before the old signal handling
        // returns.
        setrlimit(RLIMIT_FSIZE, &Saved);
        std::signal(SIGXFSZ, OldHandler);
    }
    // A copy would restore the limit a second time, possibly while another object still needs it.
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit Saved{};
    void (*OldHandler)(int) = nullptr;
};

// A fresh set of sections, empty lists and FileName inside a temporary folder for every test.
class ProjectFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // The sections have to exist before a test makes its first object.
        DeclareTestSections();
        DestroyAllProjectObjects();
        ProjectPath = Dir.filePath(QStringLiteral("project.orvp"));
        FileName = ProjectPath.toStdString();
        ProjectFolder.clear();
        DecimalSeparator = ',';
    }
    void TearDown() override
    {
        // The hooks are static and may refer to local variables of the finished test. They are
        // cleared before the remaining objects are destroyed, because each destroyed element would
        // call OnDestroy again.
        TTestElement::OnDestroy = nullptr;
        TFileLoad::CloseEditorHook = nullptr;
        TFileLoad::MessageHook = nullptr;
        TFileLoad::StopRequested = nullptr;
        TWholeFileWriter::TemporaryRefused = nullptr;
        DestroyAllProjectObjects();
        FileName.clear();
        ProjectFolder.clear();
        DecimalSeparator = ',';
    }

    template <class T>
    std::vector<T*> ObjectsOf() const
    {
        std::vector<T*> result;
        // Keeps the order of ElementList and skips sub-elements, so a chart's hidden TTestElement
        // is not returned. Ports are in another list and are never found here.
        for (TIxElementBase* element : ElementList)
            if (auto* object = dynamic_cast<T*>(element); object && !element->IsSubElement)
                result.push_back(object);
        return result;
    }

    QTemporaryDir Dir;
    QString ProjectPath;
};
