// The column layout of the add buttons: three to a column from top to bottom, then the next
// column; each column as wide as its widest caption needs and at least as wide as asked.
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include "shell/uAddButtons.h"

using namespace uAddButtons;

namespace {

TEST(AddButtonsTest, ButtonsFillColumnsOfThreeFromTopToBottomEachAsWideAsItsWidestCaption)
{
    const struct {
        const char* Name;
        std::vector<int> Needed;
        std::vector<QRect> Places;
        int Right;
    } cases[] = {
        {"none", {}, {}, 104},
        {"one", {60}, {{104, 3, 154, 22}}, 262},
        {"nine narrow ones: the 3 x 3 grid",
         {60, 60, 60, 60, 60, 60, 60, 60, 60},
         {{104, 3, 154, 22}, {104, 26, 154, 22}, {104, 49, 154, 22},
          {262, 3, 154, 22}, {262, 26, 154, 22}, {262, 49, 154, 22},
          {420, 3, 154, 22}, {420, 26, 154, 22}, {420, 49, 154, 22}},
         578},
        {"a wide caption widens its own column only",
         {60, 60, 60, 60, 200, 60, 60},
         {{104, 3, 154, 22}, {104, 26, 154, 22}, {104, 49, 154, 22},
          {262, 3, 200, 22}, {262, 26, 200, 22}, {262, 49, 200, 22},
          {466, 3, 154, 22}},
         624},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TColumns columns = PlaceInColumns(c.Needed, 104, 154);
        EXPECT_EQ(columns.Places, c.Places);
        EXPECT_EQ(columns.Right, c.Right);
    }
}

// Twelve captions in the font of the buttons: every caption fits its button, and no two
// buttons overlap.
TEST(AddButtonsTest, TwelveCaptionsAreEachShownWholeWithoutOverlapping)
{
    const char* captions[] = {"+ Analoganzeige",   "+ Digitalanzeige", "+ Zeitdiagramm",
                              "+ Mehrfachzeitdia", "+ Fernanzeige",    "+ Zeichenausgabe",
                              "+ Taster",          "+ Leuchtdiode",    "+ Dateischreiber",
                              "+ Tabellenrekorder", "+ XY-Diagramm",   "+ Spektrum"};
    QWidget page;
    QFont font = page.font();
    font.setPixelSize(15);
    page.setFont(font);
    std::vector<QAbstractButton*> buttons;
    for (const char* caption : captions)
        buttons.push_back(new QPushButton(QString::fromUtf8(caption), &page));
    // A picture button with its picture beside the caption.
    auto* picture = new QToolButton(&page);
    picture->setText(QStringLiteral("UDP-Empfang"));
    picture->setIcon(QIcon(QPixmap(44, 12)));
    picture->setIconSize(QSize(44, 12));
    picture->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    buttons.push_back(picture);

    const int right = ArrangeInColumns(buttons, 104, 96);
    for (size_t i = 0; i < buttons.size(); ++i) {
        const QAbstractButton* button = buttons[i];
        SCOPED_TRACE(button->text().toStdString());
        const int iconRoom = button == picture ? picture->iconSize().width() : 0;
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()) + iconRoom + 6,
                  button->width());
        EXPECT_LT(button->geometry().right(), right);
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(button->geometry().intersects(buttons[j]->geometry()));
    }
}

} // namespace
