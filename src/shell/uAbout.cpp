/*
 * Builds the About window and lays it out by hand. The constructor creates the children with the
 * window as parent, so Qt deletes them with it, and fills in their texts; there is no layout
 * object, so resizeEvent gives them their places, at the first showing as well.
 */
#include "shell/uAbout.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "shell/uVersion.h"

// Null until a box is made; main deletes it after ShutDown, and deleting null does nothing.
TFormAbout* FormAbout = nullptr;

namespace {
const char* const AboutText =
    "Version: V" ORVENTO_VERSION "\n"
    "Datum: 29.02.2016\n"
    "\n"
    "Orvento zeigt Werte und Zeichenketten an, die ein Gerät über eine serielle Schnittstelle "
    "oder über UDP sendet, und sendet Befehle an das Gerät zurück.\n"
    "\n"
    "Befehle haben die Form #<Kanal><F|S><Inhalt>; zum Beispiel #5F12,3; oder #25STest;\n"
    "Kanal 0 ist für die Konsole reserviert.";
} // namespace

TFormAbout::TFormAbout()
    : TitleLabel(new QLabel(this))
    , Memo(new QPlainTextEdit(this))
    , ButtonClose(new QPushButton(this))
{
    setWindowTitle(QStringLiteral("Über Orvento"));
    setAttribute(Qt::WA_QuitOnClose, false); // the program ends with its main window
    resize(700, 437);

    QFont titleFont = font();
    titleFont.setPixelSize(30);
    titleFont.setBold(true);
    TitleLabel->setFont(titleFont);
    TitleLabel->setText(QStringLiteral("Orvento V" ORVENTO_VERSION " (Vorversion)"));

    Memo->setFrameShape(QFrame::NoFrame);
    Memo->setReadOnly(true);
    Memo->setPlainText(QString::fromUtf8(AboutText));

    ButtonClose->setText(QStringLiteral("Schließen"));
    connect(ButtonClose, &QPushButton::clicked, this, &QWidget::close);
}

void TFormAbout::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int margin = 16;
    TitleLabel->setGeometry(margin, margin, width() - 2 * margin, 40);
    ButtonClose->setGeometry(width() - margin - 100, height() - margin - 28, 100, 28);
    // 64 is the title's 16 + 40 plus a gap of 8; another 8 stays free above the button. At height
    // 437 the button starts at 393 and the text is 321 high.
    Memo->setGeometry(margin, 64, width() - 2 * margin, ButtonClose->y() - 8 - 64);
}
