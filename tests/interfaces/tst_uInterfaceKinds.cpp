// The interface kind list, and every kind through it: a new interface of the kind gets the box
// of its kind on the interface sheet, its box opens the kind's settings page, and every entry of
// its section, changed from its default, survives save, load and save to identical bytes. A new
// kind is covered by its line in the list.
#include <QApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>

#include "interfaces/InterfaceSheetHost.h"
#include "interfaces/uInterfaceKinds.h"
#include "interfaces/uInterfaceSheet.h"
#include "interfaces/uPortPage.h"
#include "interfaces/uPorts.h"
#include "projects/ChangedEntry.h"
#include "projects/uFileLoader.h"

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The interface sheet with its hooks and the interface sections, as the start-up makes them.
class InterfaceKindTest : public testing::TestWithParam<size_t> {
protected:
    void SetUp() override
    {
        Kind = &PortKinds[GetParam()];
        Sheet = OpenInterfaceSheet();
        InitFileLoader();
        DeclarePortSections();
    }

    void TearDown() override
    {
        CloseInterfaceSheet(Sheet);
        ForgetPortSections();
        InitFileLoader();
    }

    std::string Save(const char* name)
    {
        FileName = Dir.filePath(QString::fromLatin1(name)).toStdString();
        bool ok = false;
        TFileLoad::SaveFile(ok);
        EXPECT_TRUE(ok);
        return ReadAll(FileName);
    }

    const TPortKind* Kind = nullptr;
    TInterfaceSheet* Sheet = nullptr;
    QTemporaryDir Dir;
};

TEST_P(InterfaceKindTest, ANewInterfaceGetsTheBoxOfItsKindWhichOpensTheKindsPage)
{
    TIxPort* port = Kind->CreateNew();
    ASSERT_EQ(PortList, std::vector<TIxPort*>{port});
    EXPECT_EQ(PortKindOfPort(port), Kind);
    for (const TPortKind& other : PortKinds)
        EXPECT_EQ(other.IsKindOf(port), &other == Kind) << other.Section;
    ASSERT_NE(port->FileSet, nullptr);
    EXPECT_EQ(port->FileSet, *Kind->ClassFileSet);
    EXPECT_EQ(port->FileSet->Name, Kind->Section);

    TPortBox* box = port->PortBox;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Port, port);
    EXPECT_EQ(box->BoxKind, PortKindNumber(Kind));
    EXPECT_EQ(box->TitleLabel->text(), QString::fromUtf8(Kind->BoxTitle));
    EXPECT_EQ(box->BoxImage->pixmap().size(), QSize(44, 12));
    EXPECT_FALSE(box->InfoLabel->text().isEmpty());
    EXPECT_TRUE(box->isVisible());

    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_TRUE(Sheet->Notebook1->isVisible());
    TPortPage* page = Sheet->Pages.at(size_t(box->BoxKind - 1));
    EXPECT_EQ(Sheet->Notebook1->currentWidget(), page);
    EXPECT_EQ(CurrentBox, box);
}

TEST_P(InterfaceKindTest, EveryEntryChangedFromItsDefaultSurvivesSaveLoadSaveToIdenticalBytes)
{
    TIxPort* port = Kind->CreateObject();
    ASSERT_NE(port->FileSet, nullptr);
    for (const auto& entry : port->FileSet->Entries)
        ChangeEntryValue(entry.get(), port);
    const std::string first = Save("first.orvp");
    for (const auto& entry : port->FileSet->Entries)
        EXPECT_NE(first.find("\r\n" + entry->Name + " "), std::string::npos)
            << entry->Name << " is not written";

    port->Destroy();
    bool ok = false;
    TFileLoad::LoadFile(ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(PortList.size(), 1u);
    EXPECT_EQ(PortKindOfPort(PortList[0]), Kind);
    EXPECT_EQ(Save("second.orvp"), first);
}

std::string KindName(const testing::TestParamInfo<size_t>& info)
{
    return PortKinds[info.param].Section;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, InterfaceKindTest,
                         testing::Range(size_t(0), PortKinds.size()), KindName);

TEST(PortKindListTest, SectionsCaptionsAndPagesAreEachUsedOnceInTheFilesOrder)
{
    std::set<std::string> sections;
    std::set<std::string> captions;
    for (const TPortKind& kind : PortKinds) {
        SCOPED_TRACE(kind.Section);
        EXPECT_TRUE(sections.insert(kind.Section).second);
        EXPECT_EQ(std::string(kind.Section).substr(0, 2), "IX");
        EXPECT_TRUE(captions.insert(kind.AddCaption).second);
        EXPECT_NE(std::string(kind.BoxTitle), "");
        EXPECT_EQ(FindPortKind(kind.Section), &kind);
        EXPECT_EQ(&PortKinds[size_t(PortKindNumber(&kind) - 1)], &kind);
    }
    // The sections of the serial and the two UDP interfaces are declared first, in this order.
    ASSERT_GE(PortKinds.size(), 3u);
    EXPECT_STREQ(PortKinds[0].Section, "IXCOMPORT");
    EXPECT_STREQ(PortKinds[1].Section, "IXUDPRECV");
    EXPECT_STREQ(PortKinds[2].Section, "IXUDPSEND");
    EXPECT_EQ(FindPortKind("IXANALOGDISP"), nullptr);
    EXPECT_EQ(PortKindOfPort(nullptr), nullptr);
    EXPECT_EQ(PortKindNumber(nullptr), 0);

    TInterfaceSheet sheet;
    ASSERT_EQ(sheet.Pages.size(), PortKinds.size());
    std::set<const std::type_info*> pageClasses;
    for (TPortPage* page : sheet.Pages)
        EXPECT_TRUE(pageClasses.insert(&typeid(*page)).second);
}

} // namespace
