#pragma once
// The mark of an input field whose text is not in effect (a bad number, colour, formula or
// port): a red frame and the reason as the field's tooltip. The text stays as typed, so the
// user sees what is wrong and can correct it. GUI thread.
class QLineEdit;
class QString;

// An empty reason takes the mark away. The edit of a combo box marks the combo box.
void MarkInvalid(QLineEdit* edit, const QString& reason);
bool IsMarkedInvalid(const QLineEdit* edit);
