#pragma once
// The About box: program name and version, a read-only text, and "Schließen".
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TFormAbout : public QWidget {
public:
    TFormAbout();

    QLabel* TitleLabel;
    QPlainTextEdit* Memo;
    QPushButton* ButtonClose;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

extern TFormAbout* FormAbout;
