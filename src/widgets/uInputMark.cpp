#include "widgets/uInputMark.h"

#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QVariant>

namespace {
const char* const InvalidMark = "orventoInvalid";

// Taking a style sheet away leaves a widget with the application's font instead of the one it
// inherited from its form; a widget without a font of its own inherits again.
void SetFrameStyle(QWidget* widget, const QString& style)
{
    widget->setStyleSheet(style);
    if (style.isEmpty() && !widget->testAttribute(Qt::WA_SetFont))
        widget->setFont(QFont());
}
} // namespace

void MarkInvalid(QLineEdit* edit, const QString& reason)
{
    const bool invalid = !reason.isEmpty();
    if (IsMarkedInvalid(edit) == invalid && edit->toolTip() == reason)
        return;
    edit->setProperty(InvalidMark, invalid);
    edit->setToolTip(reason);
    // The edit of a combo box has no frame of its own: the combo box shows the mark.
    if (auto* combo = qobject_cast<QComboBox*>(edit->parentWidget()); combo && combo->lineEdit() == edit) {
        SetFrameStyle(combo, invalid ? QStringLiteral("QComboBox { border: 2px solid #D00000; }")
                                     : QString());
        return;
    }
    SetFrameStyle(edit, invalid ? QStringLiteral("QLineEdit { border: 2px solid #D00000; }")
                                : QString());
}

bool IsMarkedInvalid(const QLineEdit* edit)
{
    return edit->property(InvalidMark).toBool();
}
