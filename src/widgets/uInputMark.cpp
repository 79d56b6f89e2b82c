#include "widgets/uInputMark.h"

#include <QComboBox>
#include <QLineEdit>
#include <QVariant>

namespace {
const char* const InvalidMark = "orventoInvalid";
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
        combo->setStyleSheet(invalid ? QStringLiteral("QComboBox { border: 2px solid #D00000; }")
                                     : QString());
        return;
    }
    edit->setStyleSheet(invalid ? QStringLiteral("QLineEdit { border: 2px solid #D00000; }")
                                : QString());
}

bool IsMarkedInvalid(const QLineEdit* edit)
{
    return edit->property(InvalidMark).toBool();
}
