// The pictures of the edit frames in a started program: taken when a frame that can be seen is
// painted and its instrument changed since, once, of the part that can be seen; and a project
// of the largest instruments keeps the program's memory under a bound.
#include <QScrollBar>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "ProjectFixture.h"
#include "editing/uEditMode.h"
#include "instruments/uIxNumericDisp.h"
#include "shell/uRunSheet.h"
#include "shell/uSheetSelect.h"
#include "shell/uTabBar.h"

namespace {
using EditModePicturesTest = ProjectFixture;

// What opening the project of the largest instruments may add to the program's resident
// memory at its peak. A picture of a whole instrument of the largest size would take 256 MB
// alone; the pictures of all frames together stay under PictureBudget (about 32 MB).
constexpr long MemoryBoundKb = 256 * 1024;

long StatusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::strlen(key));
    return -1;
}

// Starts a new peak of the resident memory where the system lets a program do that; otherwise
// the peak stays the program's whole peak, which is at least as strict.
void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Not hidden and not outside the sheet's visible area (the frames in this test do not overlap).
bool CanBeSeen(TEditComp* frame)
{
    return frame->isVisible() && !frame->visibleRegion().isEmpty();
}

// Lets the events of the last change through and paints the window now, as the event loop
// does after a change.
void Paint()
{
    QCoreApplication::processEvents();
    MainForm->repaint();
}

// Every frame that can be seen holds a picture of just the part that can be seen.
void ExpectPicturesOfWhatIsSeen()
{
    for (TEditComp* frame : EditComponentsList) {
        if (!CanBeSeen(frame))
            continue;
        EXPECT_TRUE(frame->HasPicture());
        EXPECT_TRUE(frame->PictureRect().contains(frame->visibleRegion().boundingRect()));
        const QRect part = frame->VisiblePart();
        const qreal ratio = MainForm->devicePixelRatioF();
        EXPECT_LE(frame->PictureBytes(), qint64(part.width() * ratio) * qint64(part.height() * ratio) * 4 + 4096);
    }
}

// Presses on the frame and moves the mouse by offset in one step (the frame follows) before
// releasing it there.
// No picture is larger than the part of the sheet that can be seen, and all of them together
// stay under the budget.
void ExpectPicturesWithinWhatCanBeSeen()
{
    const QSize seen = RunSheet->ScrollBox1->viewport()->size();
    for (TEditComp* frame : EditComponentsList) {
        if (!frame->HasPicture())
            continue;
        EXPECT_LE(frame->PictureRect().width(), seen.width());
        EXPECT_LE(frame->PictureRect().height(), seen.height());
    }
    EXPECT_LE(PictureBytesHeld(), PictureBudget);
}

void Drag(TEditComp* frame, QPoint offset)
{
    const QPoint start(5, 5);
    QTest::mousePress(frame, Qt::LeftButton, {}, start);
    QTest::mouseMove(frame, start + offset);
    QTest::mouseRelease(frame, Qt::LeftButton, {}, start + offset);
}

void ScrollSheetTo(QPoint point)
{
    RunSheet->ScrollBox1->horizontalScrollBar()->setValue(point.x());
    RunSheet->ScrollBox1->verticalScrollBar()->setValue(point.y());
}
} // namespace

TEST_F(EditModePicturesTest, APictureIsTakenOnlyWhenItsInstrumentChangedAndItsFrameIsSeenOnce)
{
    FileHandling->NewProject();
    std::vector<TIxNumericDisp*> seen;
    for (const QPoint at : {QPoint(10, 10), QPoint(250, 10), QPoint(10, 100)}) {
        seen.push_back(TIxNumericDisp::CreateOnSheet());
        seen.back()->SetLeft(at.x());
        seen.back()->SetTop(at.y());
    }
    TIxNumericDisp* far = TIxNumericDisp::CreateOnSheet();
    far->SetLeft(3000);
    far->SetTop(3000);
    ASSERT_TRUE(InEditMode());
    quint64 before = PicturesTaken();
    Paint();
    EXPECT_EQ(PicturesTaken() - before, seen.size());
    EXPECT_FALSE(far->EditComp->HasPicture());
    ExpectPicturesOfWhatIsSeen();

    const struct {
        const char* Step;
        std::function<void()> Act;
        quint64 NewPictures;
    } steps[] = {
        {"the window painted again", [] {}, 0},
        {"a new name for one", [&] { seen[0]->SetElemName("Druck"); }, 1},
        {"one dragged", [&] { Drag(seen[1]->EditComp, {30, 20}); }, 0},
        {"one moved with an arrow key",
         [&] {
             UnmarkAll();
             Mark(seen[2]->EditComp);
             int key = KeyRight;
             EditKeyDown(key, {});
         },
         0},
        {"a new width for one", [&] { seen[0]->SetWidth(150); }, 1},
        {"the far one scrolled into view", [] { ScrollSheetTo({2800, 2900}); }, 1},
        {"the others scrolled back into view", [] { ScrollSheetTo({0, 0}); }, 0},
        {"Ausführen and back to Bearbeiten",
         [] {
             TabBar->SelectTab(TSheetSelect::TabRun);
             Paint();
             TabBar->SelectTab(TSheetSelect::TabEdit);
         },
         3},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Step);
        before = PicturesTaken();
        step.Act();
        Paint();
        EXPECT_EQ(PicturesTaken() - before, step.NewPictures);
        ExpectPicturesOfWhatIsSeen();
    }
    EXPECT_EQ(seen[1]->pos(), QPoint(280, 30));
    EXPECT_EQ(seen[2]->pos(), QPoint(20, 100));
    EXPECT_EQ(seen[0]->EditComp->ShownPicture().toImage(), seen[0]->grab().toImage());
}

TEST_F(EditModePicturesTest, AThousandInstrumentsOfTheLargestSizeKeepTheProgramUnderItsMemoryBound)
{
    const QString path = PathOf(QStringLiteral("gross.orvp"));
    {
        std::ofstream file(path.toStdString(), std::ios::binary);
        for (size_t i = 0; i < MaxLoadedObjects; ++i)
            file << "IXNUMERICDISP\r\nsource \"#" << 1 + i % 999 << "\"\r\nposition x=" << (i % 40) * 200
                 << " y=" << (i / 40) * 300 << "\r\nsize x=" << MaxGeometry << " y=" << MaxGeometry << "\r\n";
    }
    Paint();
    const long before = StatusKb("VmRSS:");
    ResetPeakMemory();

    FileHandling->OpenFile(path);
    ASSERT_EQ(ElementList.size(), MaxLoadedObjects);
    ASSERT_TRUE(InEditMode());
    // Painted where the sheet starts, in its middle and at its far corner, then on the run
    // sheet and back on the edit sheet.
    for (const QPoint at : {QPoint(0, 0), QPoint(MaxGeometry / 2, MaxGeometry / 2), QPoint(2 * MaxGeometry, 2 * MaxGeometry)}) {
        ScrollSheetTo(at);
        Paint();
        ExpectPicturesWithinWhatCanBeSeen();
    }
    TabBar->SelectTab(TSheetSelect::TabRun);
    Paint();
    TabBar->SelectTab(TSheetSelect::TabEdit);
    Paint();
    EXPECT_GT(PicturesTaken(), 0u);
    ExpectPicturesWithinWhatCanBeSeen();

    const long peak = StatusKb("VmHWM:");
    RecordProperty("peak_growth_kB", std::to_string(peak - before));
    RecordProperty("picture_bytes", std::to_string(PictureBytesHeld()));
    EXPECT_LT(peak - before, MemoryBoundKb) << "peak " << peak << " kB, before " << before << " kB";
    EXPECT_LT(StatusKb("VmRSS:") - before, MemoryBoundKb);
}

