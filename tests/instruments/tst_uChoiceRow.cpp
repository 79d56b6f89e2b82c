// The list rows of the chart listings ("Darstellung", "Fenster", "Skala") in the real property
// panel: caption and list shown whole inside the row whatever the font, a pick written at once
// to the element shown, and the element's setting shown again when the listing is loaded.
#include <QComboBox>
#include <QLabel>
#include <gtest/gtest.h>

#include "editing/PropertyTestHost.h"
#include "instruments/InstrumentTestHost.h"
#include "instruments/uChoiceRow.h"
#include "instruments/uIxKinds.h"
#include "instruments/uIxSpectrum.h"
#include "instruments/uIxXYChart.h"

namespace {

TEST(ChoiceRowTest, ListsShowWholeAndAPickIsWrittenAndShownAgain)
{
    TInstrumentHost instruments;
    TPropertyHost host;
    const struct {
        int Kind;
        std::vector<QString> Captions;
    } kinds[] = {
        {TIxXYChart::KindCode, {"Darstellung"}},
        {TIxSpectrum::KindCode, {"Fenster", "Skala"}},
    };
    for (const auto& k : kinds) {
        const TIxKind* kind = FindIxKind(k.Kind);
        ASSERT_NE(kind, nullptr);
        SCOPED_TRACE(kind->Section);
        kind->BuildEditorListing();
        TIxElement* element = kind->CreateOnSheet();
        TPropertyEditor::ShowElement(element);
        std::vector<TChoiceRow*> rows;
        for (TEEEintrag* row : Listings.at(k.Kind)->Rows)
            if (auto* choice = dynamic_cast<TChoiceRow*>(row))
                rows.push_back(choice);
        ASSERT_EQ(rows.size(), k.Captions.size());
        for (size_t r = 0; r < rows.size(); ++r) {
            TChoiceRow* row = rows[r];
            SCOPED_TRACE(k.Captions[r].toStdString());
            EXPECT_EQ(row->CaptionLabel->text(), k.Captions[r]);
            const int textEnd = row->CaptionLabel->x() +
                                row->CaptionLabel->fontMetrics().horizontalAdvance(k.Captions[r]);
            EXPECT_LE(textEnd, row->CaptionLabel->geometry().right() + 1);
            const QRect list = row->Choice->geometry();
            EXPECT_GT(list.left(), textEnd);
            EXPECT_LE(list.right(), row->width() - 10);
            EXPECT_GE(list.width(), row->Choice->sizeHint().width());
            EXPECT_TRUE(row->Choice->isVisible());

            for (int pick = row->Choice->count() - 1; pick >= 0; --pick) {
                row->Choice->setCurrentIndex(pick);
                EXPECT_EQ(row->Getter(element), pick);
            }
            // Set on the element (as a loaded project sets it), shown when the listing loads.
            const int last = row->Choice->count() - 1;
            row->Setter(element, last);
            TPropertyEditor::ShowElement(element);
            EXPECT_EQ(row->Choice->currentIndex(), last);
            EXPECT_EQ(row->Getter(element), last);
        }
    }
    EXPECT_TRUE(host.Messages.empty());
}

} // namespace
