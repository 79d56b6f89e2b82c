/*
 * Builds the settings page of a TPlayback interface and carries its settings both ways.
 * SettingUpdate fills the fields from the shown port; a finished edit in any field goes through
 * ParamsEditingDone, which writes all fields back together and then shows the channel and speed as
 * the port holds them. ShowColumns opens the recording afresh and rebuilds the column table, and
 * ColumnEdited stores a channel typed there under the column's title and rebuilds the table again.
 * The port is looked up anew in each handler that touches it, so nothing is written while another
 * kind of interface is shown.
 */
#include "interfaces/uPlaybackPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/uConvert.h"
#include "interfaces/uPlayback.h"
#include "interfaces/uPlaybackFile.h"

TPlaybackPage::TPlaybackPage()
{
    QFormLayout* form = SettingsPanel(QStringLiteral("Wiedergabe"));
    QWidget* settings = form->parentWidget();
    auto* fileRow = new QWidget(settings);
    auto* fileLayout = new QHBoxLayout(fileRow);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    EditFile = new QLineEdit(fileRow);
    ButtonChoose = new QToolButton(fileRow);
    ButtonChoose->setText(QStringLiteral("…"));
    ButtonChoose->setToolTip(QStringLiteral("Aufzeichnung wählen"));
    fileLayout->addWidget(EditFile, 1);
    fileLayout->addWidget(ButtonChoose);
    EditChannel = new QLineEdit(settings);
    ComboBoxSpeed = new QComboBox(settings);
    ComboBoxSpeed->setEditable(true);
    // A speed typed by hand counts as the current text but does not join the list.
    ComboBoxSpeed->setInsertPolicy(QComboBox::NoInsert);
    for (double speed : {0.1, 0.5, 1.0, 2.0, 5.0, 10.0, 100.0, 0.0})
        ComboBoxSpeed->addItem(QString::fromStdString(TPlayback::SpeedText(speed)));
    CheckBoxRepeat = new QCheckBox(QStringLiteral("Wiederholen"), settings);
    form->addRow(QStringLiteral("Datei"), fileRow);
    form->addRow(QStringLiteral("Kanal"), EditChannel);
    form->addRow(QStringLiteral("Geschwindigkeit"), ComboBoxSpeed);
    form->addRow(CheckBoxRepeat);

    auto* columns = new QGroupBox(QStringLiteral("Spalten"), Content);
    auto* column = new QVBoxLayout(columns);
    FileInfo = new QLabel(columns);
    FileInfo->setWordWrap(true);
    ColumnTable = new QTableWidget(0, 2, columns);
    ColumnTable->setHorizontalHeaderLabels({QStringLiteral("Spalte"), QStringLiteral("Kanal")});
    ColumnTable->verticalHeader()->hide();
    ColumnTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ColumnTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    column->addWidget(FileInfo);
    column->addWidget(ColumnTable, 1);
    Content->layout()->removeItem(Content->layout()->itemAt(Content->layout()->count() - 1));
    // Panels is private to TPortPage, hence the cast: its constructor gave Content a QHBoxLayout.
    // The columns panel is now the last item in place of the stretch, so it takes the width that
    // the fixed settings panel leaves, and a panel added later through SettingsPanel would land to
    // its left.
    static_cast<QHBoxLayout*>(Content->layout())->addWidget(columns, 1);

    connect(EditFile, &QLineEdit::editingFinished, this, &TPlaybackPage::ParamsEditingDone);
    connect(EditChannel, &QLineEdit::editingFinished, this, &TPlaybackPage::ParamsEditingDone);
    // The combo box has a line edit only because setEditable(true) ran above; without that this
    // would be null.
    connect(ComboBoxSpeed->lineEdit(), &QLineEdit::editingFinished, this, &TPlaybackPage::ParamsEditingDone);
    // activated and clicked report only what the user does. setEditText and setChecked do not
    // raise them, so filling the page in SettingUpdate writes nothing back.
    connect(ComboBoxSpeed, &QComboBox::activated, this, [this] { ParamsEditingDone(); });
    connect(CheckBoxRepeat, &QCheckBox::clicked, this, [this] { ParamsEditingDone(); });
    connect(ButtonChoose, &QToolButton::clicked, this, &TPlaybackPage::ChooseFile);
    // Unlike the signals above, itemChanged also fires when code puts or changes items in the
    // table, which is why ShowColumns sets Filling.
    connect(ColumnTable, &QTableWidget::itemChanged, this, &TPlaybackPage::ColumnEdited);
}

void TPlaybackPage::SettingUpdate()
{
    if (TPlayback* port = ShownPort<TPlayback>()) {
        EditFile->setText(QString::fromStdString(port->FileName));
        EditChannel->setText(QString::number(port->Channel));
        ComboBoxSpeed->setEditText(QString::fromStdString(port->GetSpeedText()));
        CheckBoxRepeat->setChecked(port->Repeat);
        ShowColumns();
    }
}

void TPlaybackPage::ParamsEditingDone()
{
    TPlayback* port = ShownPort<TPlayback>();
    if (!port)
        return;
    const std::string file = EditFile->text().toStdString();
    // Compared before FileName is overwritten; afterwards the two would be equal and the table
    // would keep the old file's columns.
    const bool fileChanged = file != port->FileName;
    port->FileName = file;
    // Text that is no number leaves the port's channel as it was, and the field then falls back to
    // it: with channel 5 set, a rejected entry shows 5 again.
    int32_t channel = -1;
    if (TextToInt(EditChannel->text().toStdString(), channel))
        port->SetChannel(channel);
    EditChannel->setText(QString::number(port->Channel));
    port->SetSpeedText(ComboBoxSpeed->currentText().toStdString());
    ComboBoxSpeed->setEditText(QString::fromStdString(port->GetSpeedText()));
    port->Repeat = CheckBoxRepeat->isChecked();
    // ShowColumns opens the file, so an edit of channel, speed or repeat does not cause that.
    if (fileChanged)
        ShowColumns();
    UpdateShownBox();
}

void TPlaybackPage::ChooseFile()
{
    const QString chosen = QFileDialog::getOpenFileName(
        this, QStringLiteral("Aufzeichnung wählen"), EditFile->text(),
        QStringLiteral("Aufzeichnungen (*.csv *.dat *.txt);;Alle Dateien (*)"));
    // An empty name means the dialog was cancelled; the current file stays.
    if (chosen.isEmpty())
        return;
    // setText does not raise editingFinished, so the new name has to be written to the port by the
    // explicit call.
    EditFile->setText(chosen);
    ParamsEditingDone();
}

void TPlaybackPage::ShowColumns()
{
    TPlayback* port = ShownPort<TPlayback>();
    if (!port)
        return;
    // While this is set ColumnEdited returns at once. Otherwise each item put in below would be
    // taken for a user's edit, assigned to the port and answered with another ShowColumns in the
    // middle of this one.
    Filling = true;
    // Emptied first, so that a file that cannot be opened or holds plain values leaves no rows of
    // an earlier table.
    ColumnTable->setRowCount(0);
    TPlaybackFile file;
    // Open returns the reason of a failure, so an empty text means that the file is open and can
    // be asked for its layout.
    const std::string why = port->FileName.empty() ? "keine Datei gewählt" : file.Open(port->FileName);
    if (!why.empty()) {
        FileInfo->setText(QString::fromStdString(why));
    } else if (file.Layout() == TPlaybackFile::TLayout::Values) {
        FileInfo->setText(QStringLiteral("Dateirekorder: die Werte gehen in den Kanal."));
    } else {
        FileInfo->setText(QStringLiteral("Tabelle mit %1 Spalten").arg(file.Columns()));
        const auto assigned = port->ColumnAssignments();
        for (const std::string& title : file.Titles()) {
            // The title proposes a channel and an assignment stored in the port overrides it. A
            // title standing for channel 3 shows 3 and is locked; a title without a channel shows
            // SkippedText and can be edited; once it is assigned 7 it shows 7 and stays editable,
            // so it can be changed again.
            int channel = ChannelOfColumnTitle(title);
            bool given = false;
            for (const auto& [name, number] : assigned)
                if (name == title) {
                    channel = number;
                    given = true;
                }
            const int row = ColumnTable->rowCount();
            ColumnTable->insertRow(row);
            auto* name = new QTableWidgetItem(QString::fromStdString(title));
            name->setFlags(name->flags() & ~Qt::ItemIsEditable);
            ColumnTable->setItem(row, 0, name);
            auto* number = new QTableWidgetItem(channel >= 0 ? QString::number(channel)
                                                             : QString::fromUtf8(SkippedText));
            // A column named after its channel plays there; the others take one here.
            if (!given && channel >= 0)
                number->setFlags(number->flags() & ~Qt::ItemIsEditable);
            ColumnTable->setItem(row, 1, number);
        }
    }
    Filling = false;
}

void TPlaybackPage::ColumnEdited(QTableWidgetItem* item)
{
    TPlayback* port = ShownPort<TPlayback>();
    if (Filling || !port || item->column() != 1)
        return;
    // The title cell cannot be edited, so it still holds the exact key under which ShowColumns
    // looks up the assignment.
    const std::string title = ColumnTable->item(item->row(), 0)->text().toStdString();
    int32_t channel = -1;
    // Whatever is no number, or is above 999, becomes -1: "12" gives 12, "1000" and SkippedText
    // give -1.
    if (!TextToInt(item->text().trimmed().toStdString(), channel) || channel > 999)
        channel = -1;
    port->AssignColumn(title, channel);
    // Comes last because the rebuild deletes the table's items, including the one passed in.
    ShowColumns();
}
