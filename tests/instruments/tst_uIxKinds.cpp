// The instrument kind list, and every built kind through it: its instances carry its code and
// section, its listing is registered and shows an instance, and every entry of its section
// survives save, load and save to identical bytes. A new kind is covered by its line in the list.
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>

#include "common/uConvert.h"
#include "editing/PropertyTestHost.h"
#include "instruments/InstrumentTestHost.h"
#include "instruments/uIxKinds.h"
#include "projects/uFileLoader.h"
#include "protocol/uTerminal.h"

namespace {

std::vector<int> BuiltKindCodes()
{
    std::vector<int> codes;
    for (const TIxKind& kind : IxKinds)
        if (kind.Built())
            codes.push_back(kind.Code);
    return codes;
}

std::string KindName(const testing::TestParamInfo<int>& info)
{
    return FindIxKind(info.param)->Section;
}

std::vector<std::string> LinesOf(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The text entries that take only certain words, with a word other than their default.
const std::map<std::string, std::string> OtherWords = {{"separator", "comma"}};

// Gives the entry's value on the object a value that differs from the one it has, through the
// entry's own accessors, whatever the kind of entry.
void ChangeValue(TFLEintrag* entry, TFileObject* object)
{
    if (auto* e = dynamic_cast<TFLEString*>(entry)) {
        std::string v;
        e->Getter(object, v);
        if (const auto word = OtherWords.find(e->Name); word != OtherWords.end())
            e->Setter(object, word->second);
        else
            e->Setter(object, v.empty() ? std::string("x") : v.substr(0, v.size() - 1) + "x");
    } else if (auto* e = dynamic_cast<TFLEBool*>(entry)) {
        bool v = false;
        e->Getter(object, v);
        e->Setter(object, !v);
    } else if (auto* e = dynamic_cast<TFLEInteger*>(entry)) {
        int32_t v = 0;
        e->Getter(object, v);
        e->Setter(object, v + 3);
    } else if (auto* e = dynamic_cast<TFLEReal*>(entry)) {
        double v = 0;
        e->Getter(object, v);
        e->Setter(object, v + 1.5);
    } else if (auto* e = dynamic_cast<TFLEColor*>(entry)) {
        uint32_t v = 0;
        e->Getter(object, v);
        e->Setter(object, v ^ 0x00123456);
    } else if (auto* e = dynamic_cast<TFLEIntXY*>(entry)) {
        int32_t x = 0, y = 0;
        e->GetterX(object, x);
        e->GetterY(object, y);
        e->SetterX(object, x + 7);
        e->SetterY(object, y + 5);
    } else if (auto* e = dynamic_cast<TFLEFont*>(entry)) {
        TFontValue v;
        e->Getter(object, v);
        v.Name = v.Name == "DejaVu Sans" ? "Liberation Sans" : "DejaVu Sans";
        v.Size += 3;
        v.Color ^= 0x00123456;
        v.Bold = !v.Bold;
        v.Underline = !v.Underline;
        e->Setter(object, v);
    } else {
        ADD_FAILURE() << "no changed value for entry " << entry->Name;
    }
}

class KindTest : public testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        DecimalSeparator = ',';
        Kind = FindIxKind(GetParam());
    }

    static void CloseProject() { TInstrumentHost::DestroyElements(); }
    std::string Save(const std::string& name) { return Project.Save(name); }

    TProjectHost Project;
    const TIxKind* Kind = nullptr;
};

TEST_P(KindTest, AnInstanceCarriesTheKindsCodeAndSection)
{
    TIxElement* element = Kind->CreateOnSheet();
    EXPECT_EQ(element->Kind, Kind->Code);
    ASSERT_NE(element->FileSet, nullptr);
    EXPECT_EQ(element->FileSet, *Kind->ClassFileSet);
    EXPECT_EQ(element->FileSet->Name, Kind->Section);
    EXPECT_EQ(element->parentWidget(), InstrumentSheet);
    EXPECT_FALSE(element->isHidden()); // shown on the sheet
}

TEST_P(KindTest, EveryEntryChangedFromItsDefaultSurvivesSaveLoadSaveToIdenticalBytes)
{
    Kind->CreateOnSheet();
    const std::vector<std::string> defaults = LinesOf(Save("defaults.orvp"));
    CloseProject();

    TIxElement* element = Kind->CreateOnSheet();
    for (const auto& entry : element->FileSet->Entries)
        ChangeValue(entry.get(), element);
    const std::string first = Save("first.orvp");
    const std::vector<std::string> changed = LinesOf(first);
    // Changed, every entry is written (an optional one is left out only at its default).
    ASSERT_EQ(changed.size(), element->FileSet->Entries.size() + 1);
    for (size_t i = 1; i < changed.size(); ++i)
        EXPECT_EQ(std::count(defaults.begin(), defaults.end(), changed[i]), 0)
            << "the entry is still at its default: " << changed[i];

    CloseProject();
    bool ok = false;
    TFileLoad::LoadFile(ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Save("second.orvp"), first);
}

TEST_P(KindTest, TheListingIsRegisteredUnderTheCodeAndShowsAnInstance)
{
    TPropertyHost host;
    Kind->BuildEditorListing();
    ASSERT_EQ(Listings.count(Kind->Code), 1u);
    const std::vector<TEEEintrag*>& rows = Listings.at(Kind->Code)->Rows;
    ASSERT_GE(rows.size(), 5u);
    EXPECT_NE(dynamic_cast<TEEETitel*>(rows.front()), nullptr);
    EXPECT_NE(dynamic_cast<TEEEBeschreibung*>(rows[rows.size() - 2]), nullptr);
    EXPECT_NE(dynamic_cast<TEEELinie*>(rows.back()), nullptr);

    TIxElement* element = Kind->CreateOnSheet();
    TPropertyEditor::ShowElement(element);
    EXPECT_TRUE(Listings.at(Kind->Code)->ScrollBox->isVisible());
    EXPECT_TRUE(host.Messages.empty());
}

INSTANTIATE_TEST_SUITE_P(BuiltKinds, KindTest, testing::ValuesIn(BuiltKindCodes()), KindName);

TEST(KindListTest, CodesSectionsAndAddCaptionsAreEachUsedOnce)
{
    std::set<int> codes;
    std::set<std::string> sections;
    std::set<std::string> captions;
    for (const TIxKind& kind : IxKinds) {
        SCOPED_TRACE(kind.Section);
        EXPECT_TRUE(codes.insert(kind.Code).second);
        EXPECT_TRUE(sections.insert(kind.Section).second);
        EXPECT_EQ(std::string(kind.Section).substr(0, 2), "IX");
        EXPECT_TRUE(captions.insert(kind.AddCaption).second);
        EXPECT_EQ(std::string(kind.AddCaption).substr(0, 2), "+ ");
        EXPECT_EQ(FindIxKind(kind.Code), &kind);
    }
    EXPECT_EQ(FindIxKind(7), nullptr);
}

} // namespace
