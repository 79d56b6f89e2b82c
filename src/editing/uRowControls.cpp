/*
 * Creates the labels, edits, check boxes and arrow buttons of the rows and converts between field
 * text and numbers. The controls become children of the row passed in, which deletes them along
 * with itself. A text that is no number converts to an empty optional, and the two marking
 * functions use that same conversion, so a mark and a caller's own parsing agree.
 */
#include "editing/uRowControls.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QToolButton>

#include "common/uConvert.h"
#include "widgets/uInputMark.h"

QLabel* MakeLabel(QWidget* row, int left, int top, int width, int height, const QString& text)
{
    auto* label = new QLabel(text, row);
    label->setGeometry(left, top, width, height);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QLineEdit* MakeEdit(QWidget* row, int left, int top, int width, int height)
{
    auto* edit = new QLineEdit(row);
    edit->setGeometry(left, top, width, height);
    return edit;
}

QCheckBox* MakeCheckBox(QWidget* row, int left, int top, int width, int height,
                        const QString& text)
{
    auto* box = new QCheckBox(text, row);
    box->setGeometry(left, top, width, height);
    return box;
}

bool MarkUnlessInt(QLineEdit* edit)
{
    const bool valid = RowTextToInt(edit->text()).has_value();
    // MarkInvalid is called for a valid number too, then with an empty reason.
    MarkInvalid(edit, valid ? QString()
                            : QStringLiteral("Keine gültige Zahl: nur die Ziffern 0 bis 9"));
    return valid;
}

bool MarkUnlessReal(QLineEdit* edit)
{
    const bool valid = RowTextToReal(edit->text()).has_value();
    MarkInvalid(edit, valid ? QString() : QStringLiteral("Keine gültige Zahl"));
    return valid;
}

QToolButton* MakeArrowButton(QWidget* row, int left, int top)
{
    auto* button = new QToolButton(row);
    button->setGeometry(left, top, 28, 28);
    button->setAutoRaise(true);
    button->setIcon(QIcon(ArrowPicture()));
    // Set to the picture's full size, because the style's default icon size may be smaller and
    // would shrink it.
    button->setIconSize(QSize(28, 28));
    return button;
}

namespace {
QPixmap DrawnArrow()
{
    QPixmap picture(28, 28);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(64, 64, 64));
    // y grows downwards, so the tip at (14, 18) points down; the triangle is 12 wide and centred
    // on x 14 of 28.
    painter.drawPolygon(QPolygon({QPoint(8, 11), QPoint(20, 11), QPoint(14, 18)}));
    return picture;
}
} // namespace

QPixmap ArrowPicture()
{
    QPixmap stored(QStringLiteral(":/arrow"));
    // A resource that cannot be loaded gives a null pixmap rather than an error, so the drawn
    // arrow takes its place.
    return stored.isNull() ? DrawnArrow() : stored;
}

std::optional<int32_t> RowTextToInt(const QString& text)
{
    int32_t value = 0;
    // The optional keeps an entered 0 distinct from a text that is no number.
    if (!TextToInt(text.toStdString(), value))
        return std::nullopt;
    return value;
}

std::optional<double> RowTextToReal(const QString& text)
{
    double value = 0.0;
    if (!TextToReal(text.toStdString(), value))
        return std::nullopt;
    return value;
}

QString RowIntToText(int32_t value)
{
    return QString::number(value);
}

QString RowRealToText(double value)
{
    return QString::fromStdString(RealToText(value));
}
