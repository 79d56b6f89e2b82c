// The frame every kind shares, through the kind list: a frame width far beyond any size, as a
// project file may hold it, is kept at the geometry limit; the instrument is shown with its
// contents laid out within it, and saved with the limit. A new kind is covered by its line in the
// list.
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "common/uConvert.h"
#include "instruments/InstrumentTestHost.h"
#include "instruments/KindParams.h"
#include "instruments/uIxFramed.h"
#include "instruments/uIxKinds.h"
#include "projects/uFileLoader.h"

namespace {

bool HasEntry(const TFLSet& section, const std::string& key)
{
    for (const auto& entry : section.Entries)
        if (entry->Name == key)
            return true;
    return false;
}

TIxFramed* LoadedInstrument()
{
    for (TIxElementBase* element : ElementList)
        if (!element->IsSubElement)
            return dynamic_cast<TIxFramed*>(element);
    return nullptr;
}

// A coordinate a layout that computed without overflowing can give: within a few times the
// geometry limit of the frame width and the element's size.
bool Plausible(int coordinate)
{
    return coordinate >= -MaxGeometry && coordinate <= 3 * MaxGeometry;
}

class FramedKindTest : public testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        DecimalSeparator = ',';
        Kind = FindIxKind(GetParam());
    }

    TProjectHost Project;
    const TIxKind* Kind = nullptr;
};

TEST_P(FramedKindTest, AFrameWidthBeyondTheLimitIsKeptAtTheLimitLaidOutAndSavedSo)
{
    const bool hasEntry = HasEntry(**Kind->ClassFileSet, "framewidth");
    Kind->CreateOnSheet();
    TIxFramed* fresh = LoadedInstrument();
    ASSERT_NE(fresh, nullptr) << "the kind draws its frame as a TIxFramed";
    const int defaultWidth = fresh->GetFrameWidth();
    TInstrumentHost::DestroyElements();
    Project.Sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Project.Sheet));

    for (const std::string& width : {std::string("2000000000"), std::to_string(MaxGeometry + 1)}) {
        SCOPED_TRACE(width);
        Project.Load(std::string(Kind->Section) + "\r\nframewidth " + width + "\r\n");
        TIxFramed* framed = LoadedInstrument();
        ASSERT_NE(framed, nullptr);
        ASSERT_TRUE(framed->isVisible());
        // A kind whose section has no frame width (the recorder) skips the line.
        const int expected = hasEntry ? MaxGeometry : defaultWidth;
        EXPECT_EQ(framed->GetFrameWidth(), expected);
        EXPECT_EQ(framed->Frame->PenWidth, expected);
        EXPECT_EQ(framed->Frame->geometry(), framed->rect());
        EXPECT_FALSE(framed->grab().isNull());

        // No part overflowed, and where the frame fills the instrument no part shows on it.
        for (QWidget* part : framed->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (part == framed->Frame || part->isHidden())
                continue;
            SCOPED_TRACE(part->metaObject()->className());
            const QRect g = part->geometry();
            EXPECT_GE(g.width(), 0);
            EXPECT_GE(g.height(), 0);
            EXPECT_TRUE(Plausible(g.left()) && Plausible(g.top()) &&
                        Plausible(g.left() + g.width()) && Plausible(g.top() + g.height()))
                << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
            if (hasEntry) {
                EXPECT_TRUE(g.intersected(framed->rect()).isEmpty());
            }
        }

        const std::string saved = Project.Save("saved.orvp");
        const std::string line = "\r\nframewidth " + std::to_string(MaxGeometry) + "\r\n";
        if (hasEntry) {
            EXPECT_NE(saved.find(line), std::string::npos) << saved;
        } else {
            EXPECT_EQ(saved.find("framewidth"), std::string::npos) << saved;
        }
        TInstrumentHost::DestroyElements();
    }
}

INSTANTIATE_TEST_SUITE_P(BuiltKinds, FramedKindTest, testing::ValuesIn(BuiltKindCodes()),
                         KindName);

} // namespace
