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
#include "instruments/KindParams.h"
#include "instruments/uIxKinds.h"
#include "projects/ChangedEntry.h"
#include "projects/uFileLoader.h"
#include "protocol/uTerminal.h"

namespace {

// Takes each built kind from its code through instance, project file and property listing, then
// checks the list itself for double use. A parameter is a kind code; SetUp turns it into the list
// entry, and the tests create, save and show instruments only through that entry, so they need no
// concrete instrument class. The round trip compares saved files line by line, split here at the
// line feed.
std::vector<std::string> LinesOf(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class KindTest : public testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        DecimalSeparator = ',';
        // The tests use Kind without a null check, so the parameters must be codes that the list
        // really holds.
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
    // Compares pointers: the instance refers to the file set of its class, not to a copy.
    EXPECT_EQ(element->FileSet, *Kind->ClassFileSet);
    EXPECT_EQ(element->FileSet->Name, Kind->Section);
    EXPECT_EQ(element->parentWidget(), InstrumentSheet);
    EXPECT_FALSE(element->isHidden()); // shown on the sheet
}

TEST_P(KindTest, EveryEntryChangedFromItsDefaultSurvivesSaveLoadSaveToIdenticalBytes)
{
    Kind->CreateOnSheet();
    // An untouched instance gives the reference lines against which the changed ones are looked
    // up.
    const std::vector<std::string> defaults = LinesOf(Save("defaults.orvp"));
    CloseProject();

    TIxElement* element = Kind->CreateOnSheet();
    for (const auto& entry : element->FileSet->Entries)
        ChangeEntryValue(entry.get(), element);
    const std::string first = Save("first.orvp");
    const std::vector<std::string> changed = LinesOf(first);
    // Changed, every entry is written (an optional one is left out only at its default).
    ASSERT_EQ(changed.size(), element->FileSet->Entries.size() + 1);
    for (size_t i = 1; i < changed.size(); ++i)
        EXPECT_EQ(std::count(defaults.begin(), defaults.end(), changed[i]), 0)
            << "the entry is still at its default: " << changed[i];

    // The instance has to go before the load, or the second save would hold two sections and could
    // not equal the first.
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
    // Stops here on a short listing, since the index size() - 2 below would wrap on an empty one.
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
        // insert() reports false in second when the value is already there, so a duplicate fails
        // at the kind that repeats it.
        EXPECT_TRUE(codes.insert(kind.Code).second);
        EXPECT_TRUE(sections.insert(kind.Section).second);
        EXPECT_EQ(std::string(kind.Section).substr(0, 2), "IX");
        EXPECT_TRUE(captions.insert(kind.AddCaption).second);
        EXPECT_EQ(std::string(kind.AddCaption).substr(0, 2), "+ ");
        // The addresses must match: the lookup returns the list's own entry.
        EXPECT_EQ(FindIxKind(kind.Code), &kind);
    }
    // A code that no entry uses gives null.
    EXPECT_EQ(FindIxKind(7), nullptr);
}

} // namespace
