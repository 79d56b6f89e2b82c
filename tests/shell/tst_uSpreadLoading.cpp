// A project built over several turns of the event loop: the window answers meanwhile, and
// whatever works on the whole project (or is the user's first action) finds it whole, as the
// file holds it.
#include <functional>

#include "ProjectFixture.h"
#include "editing/uEditMode.h"
#include "instruments/uIxControls.h"
#include "instruments/uIxKinds.h"
#include "shell/uMain.h"
#include "shell/uSheetSelect.h"
#include "shell/uTabBar.h"

namespace {

// Each test starts with an empty project, a file holding 120 instruments and spread loading
// switched on. Written keeps the file's bytes, against which loaded and saved projects are
// compared.
class SpreadLoadingTest : public ProjectFixture {
protected:
    static constexpr int Instruments = 120;

    void SetUp() override
    {
        ProjectFixture::SetUp();
        File = PathOf(QStringLiteral("spread.orvp"));
        WriteProject();
        FileHandling->SpreadLoading = true;
    }

    // Instrument i is of the i-th built kind in turn, each at a place of its own.
    void WriteProject()
    {
        // Removes the starting layout, so that the file holds the created instruments and nothing
        // else.
        FileHandling->NewProject();
        std::vector<const TIxKind*> kinds;
        for (const TIxKind& kind : IxKinds)
            if (kind.Built())
                kinds.push_back(&kind);
        for (int i = 0; i < Instruments; ++i) {
            TIxElement* element = kinds[size_t(i) % kinds.size()]->CreateOnSheet();
            // Ten instruments to a row: i = 37 gets left 7 * 150 = 1050, top 3 * 120 = 360 and
            // source "#38". Place and source differ for each one, so a lost or swapped instrument
            // changes the project text.
            element->SetLeft((i % 10) * 150);
            element->SetTop((i / 10) * 120);
            element->SetSource("#" + std::to_string(1 + i));
        }
        // SaveFile takes no path; it writes to the file named in FileName, which therefore has to
        // be set first.
        FileName = File.toStdString();
        bool ok = false;
        TFileLoad::SaveFile(ok);
        ASSERT_TRUE(ok);
        Written = Bytes(File);
        // Empties the project again, so that whatever a test finds later came from opening the
        // file.
        FileHandling->NewProject();
        ASSERT_TRUE(ElementList.empty());
    }

    static size_t SavedInstruments()
    {
        size_t count = 0;
        // Elements marked as sub-elements are in ElementList too. Counting them would give more
        // than the 120 instruments that were created.
        for (TIxElementBase* element : ElementList)
            if (!element->IsSubElement)
                ++count;
        return count;
    }

    QString File;
    QByteArray Written;
};

TEST_F(SpreadLoadingTest, EveryWayToMeetTheProjectFindsItWholeAndUnchanged)
{
    const struct {
        const char* Label;
        std::function<void()> Act;
        int Sheet; // the tab selected afterwards
    } ways[] = {
        {"the event loop running", [] { ASSERT_TRUE(QTest::qWaitFor([] { return !TFileLoad::LoadPending(); }, 20000)); },
         TSheetSelect::TabEdit},
        {"a mouse press", [] { QTest::mouseClick(MainForm->Panel1, Qt::LeftButton, {}, QPoint(2, 2)); }, TSheetSelect::TabEdit},
        {"a key press", [] { QTest::keyClick(MainForm, Qt::Key_Shift); }, TSheetSelect::TabEdit},
        {"saving", [] { FileHandling->SaveProject(); }, TSheetSelect::TabEdit},
        {"changing the sheet", [] { TabBar->SelectTab(TSheetSelect::TabRun); }, TSheetSelect::TabRun},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Label);
        FileHandling->OpenFile(File);
        // Without this check a file loaded in one go would pass every way below without testing
        // anything.
        ASSERT_TRUE(TFileLoad::LoadPending()) << "the file is read while the event loop runs";
        // A half-built project must not count as changed, although its content still differs from
        // the file.
        EXPECT_FALSE(FileHandling->IsModified());
        EXPECT_TRUE(MainForm->windowTitle().startsWith(QStringLiteral("spread.orvp")));

        way.Act();

        EXPECT_FALSE(TFileLoad::LoadPending());
        EXPECT_EQ(TabBar->ActiveTab, way.Sheet);
        EXPECT_EQ(InEditMode(), way.Sheet == TSheetSelect::TabEdit);
        EXPECT_EQ(SavedInstruments(), size_t(Instruments));
        // Comparing the whole text also catches wrong order, places or properties, which the count
        // alone would miss.
        EXPECT_EQ(TFileLoad::ProjectText(), Written.toStdString()) << "what was loaded is the file";
        EXPECT_FALSE(FileHandling->IsModified());
        // Guards the saving case above all: writing a half-built project would have cut the file
        // short.
        EXPECT_EQ(Bytes(File), Written);
        EXPECT_FALSE(MainForm->isWindowModified());
        for (TIxElementBase* element : ElementList)
            if (auto* instrument = dynamic_cast<TIxElement*>(element); instrument && !element->IsSubElement)
                EXPECT_NE(instrument->EditComp, nullptr);
        // The last way ends on the run sheet; going back lets each round start on the edit sheet.
        TabBar->SelectTab(TSheetSelect::TabEdit);
    }
}

TEST_F(SpreadLoadingTest, ClosingOrOpeningAgainWhileBuildingStartsOver)
{
    FileHandling->OpenFile(File);
    // A third of 120 is 40, so part of the project exists and the rest is still waiting when the
    // new project replaces it.
    TFileLoad::LoadMore(Instruments / 3);
    ASSERT_TRUE(TFileLoad::LoadPending());
    FileHandling->NewProject();
    EXPECT_FALSE(TFileLoad::LoadPending());
    EXPECT_EQ(SavedInstruments(), 0u);
    EXPECT_TRUE(FileName.empty());
    EXPECT_FALSE(FileHandling->IsModified());

    FileHandling->OpenFile(File);
    // The file is opened again half way through. If the first load left its instruments behind or
    // went on building, the count would exceed 120.
    TFileLoad::LoadMore(Instruments / 2);
    FileHandling->OpenFile(File);
    ASSERT_TRUE(QTest::qWaitFor([] { return !TFileLoad::LoadPending(); }, 20000));
    EXPECT_EQ(SavedInstruments(), size_t(Instruments)) << "the second open replaced the first";
    EXPECT_EQ(TFileLoad::ProjectText(), Written.toStdString());
}

} // namespace
