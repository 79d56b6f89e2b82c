// Loads arbitrary bytes as a project file, then checks that saving and loading what was read
// reaches a fixed point: the second and third save of the same project give the same bytes and
// the same objects. Crashes, sanitizer reports and a broken fixed point are findings.
// The instruments are widgets: they live on an offscreen application's sheet.
#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/uConvert.h"
#include "instruments/uIxControls.h"
#include "instruments/uIxElementBase.h"
#include "instruments/uIxKinds.h"
#include "interfaces/uInterfaceKinds.h"
#include "interfaces/uPorts.h"
#include "projects/uFileLoader.h"
#include "protocol/uTerminal.h"

namespace {

// A stand-in instrument for the kinds not built yet, with every entry kind (including keys that
// begin with other keys) and a hidden sub-element that is never saved.
class TFuzzElement : public TIxElementBase {
public:
    TFuzzElement()
    {
        Sub = new TIxElementBase;
        Sub->IsSubElement = true;
    }
    ~TFuzzElement() override { Sub->Destroy(); }
    TIxElementBase* Sub = nullptr;
    int Left = 0, Top = 0, Width = 100, Height = 40, Frame = 1;
    double Factor = 1.0;
    bool Shown = true, Active = false;
    uint32_t Color = 0x00C0C0C0;
    TFontValue Font;
    std::string Source1;
    int GetLeft() const { return Left; }
    void SetLeft(int v) { Left = v; }
    int GetTop() const { return Top; }
    void SetTop(int v) { Top = v; }
    int GetWidth() const { return Width; }
    void SetWidth(int v) { Width = v; }
    int GetHeight() const { return Height; }
    void SetHeight(int v) { Height = v; }
    int GetFrame() const { return Frame; }
    void SetFrame(int v) { Frame = v; }
    double GetFactor() const { return Factor; }
    void SetFactor(double v) { Factor = v; }
    bool GetShown() const { return Shown; }
    void SetShown(bool v) { Shown = v; }
    bool GetActive() const { return Active; }
    void SetActive(bool v) { Active = v; }
    uint32_t GetColor() const { return Color; }
    void SetColor(uint32_t v) { Color = v; }
    TFontValue GetFont() const { return Font; }
    void SetFont(const TFontValue& v) { Font = v; }
    std::string GetSource1() const { return Source1; }
    void SetSource1(const std::string& v) { Source1 = CutText(v, 255); }
};

// The stand-in's section under the key of a kind not built yet; its objects know it as their
// section.
void DeclareStandIn(const char* key)
{
    using T = TFuzzElement;
    auto declared = std::make_shared<TFLSet*>(nullptr);
    TFLSet& section = DeclareSection(key, [declared] {
        auto* element = new T;
        element->FileSet = *declared;
        return element;
    });
    *declared = &section;
    section.String<T>("denom", &T::GetElemName, &T::SetElemName)
        .String<T>("source", &T::GetSource, &T::SetSource)
        .IntXY<T>("position", &T::GetLeft, &T::SetLeft, &T::GetTop, &T::SetTop)
        .IntXY<T>("size", &T::GetWidth, &T::SetWidth, &T::GetHeight, &T::SetHeight)
        .Font<T>("font", &T::GetFont, &T::SetFont)
        .Color<T>("bckGndColor", &T::GetColor, &T::SetColor)
        .Integer<T>("framewidth", &T::GetFrame, &T::SetFrame)
        .Real<T>("factor", &T::GetFactor, &T::SetFactor)
        .Bool<T>("shown", &T::GetShown, &T::SetShown)
        .String<T>("source1", &T::GetSource1, &T::SetSource1)
        .Bool<T>("source1Active", &T::GetActive, &T::SetActive);
}

// Every section the loader is fuzzed with, in start-up order: one per interface kind of the
// interface kind list, then one per instrument kind of the kind list: the kind's own section
// where it is built, the stand-in's under its key where it is not.
void DeclareLoaderSections()
{
    InitFileLoader();
    DeclarePortSections();
    for (const TIxKind& kind : IxKinds) {
        if (kind.Built())
            DeclareIxSection(kind);
        else
            DeclareStandIn(kind.Section);
    }
}

void CloseProject()
{
    while (!PortList.empty())
        PortList.back()->Destroy();
    for (size_t i = ElementList.size(); i > 0;) {
        --i;
        if (!ElementList[i]->IsSubElement)
            ElementList[i]->Destroy();
        i = std::min(i, ElementList.size());
    }
    ElementList.clear();
}

std::string ReadAll(const std::string& path)
{
    std::string bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

// Loads FileName into an empty project, saves it to the next file and returns what was saved.
std::string LoadThenSave(const std::string& from, const std::string& to, size_t& objects)
{
    CloseProject();
    FileName = from;
    bool ok = false;
    TFileLoad::LoadFile(ok);
    if (!ok)
        std::abort();
    objects = PortList.size() + ElementList.size();
    FileName = to;
    TFileLoad::SaveFile(ok);
    if (!ok)
        std::abort();
    return ReadAll(to);
}

QTemporaryDir* Folder = nullptr;

} // namespace

// The system font library keeps its font patterns until the process ends; the leak check at
// exit would report that cache as a finding of the last input.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_loader";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    InstrumentSheet = new QWidget;
    Folder = new QTemporaryDir;
    DeclareLoaderSections();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input = Folder->filePath("input.orvp").toStdString();
    const std::string first = Folder->filePath("first.orvp").toStdString();
    const std::string second = Folder->filePath("second.orvp").toStdString();
    const std::string third = Folder->filePath("third.orvp").toStdString();
    if (std::FILE* f = std::fopen(input.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        std::abort();
    }
    DecimalSeparator = (size % 2) ? '.' : ',';

    size_t n1 = 0, n2 = 0, n3 = 0;
    LoadThenSave(input, first, n1);
    const std::string s2 = LoadThenSave(first, second, n2);
    const std::string s3 = LoadThenSave(second, third, n3);
    if (n1 != n2 || n2 != n3 || s2 != s3) {
        std::fprintf(stderr, "no fixed point: objects %zu/%zu/%zu\n--- second\n%s\n--- third\n%s\n",
                     n1, n2, n3, s2.c_str(), s3.c_str());
        std::abort();
    }
    CloseProject();
    return 0;
}
