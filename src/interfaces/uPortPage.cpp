/*
 * Provides the frame shared by the settings pages: a scroll area whose Content holds panels side
 * by side, and helpers with which a derived page builds its panels and fields. Widgets that write
 * to an interface find it through CurrentBox at the moment of the click, so one page serves
 * whichever box is shown.
 */
#include "interfaces/uPortPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TPortPage::TPortPage()
{
    setFrameShape(QFrame::NoFrame);
    // A click on the page's background leaves the field being edited alone.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    // The settings area's colour shows through.
    viewport()->setAutoFillBackground(false);
    Content = new QWidget;
    Content->setAutoFillBackground(false);
    Panels = new QHBoxLayout(Content);
    Panels->setContentsMargins(0, 0, 0, 0);
    Panels->setSpacing(PanelGap);
    // The panels go in front of this room, which stays empty where no panel stretches.
    Panels->addStretch(0);
    // The scroll area takes ownership of Content here. The layout has to be in place by now, or
    // the content would not become visible.
    setWidget(Content);
}

QFormLayout* TPortPage::SettingsPanel(const QString& title)
{
    auto* settings = new QGroupBox(title, Content);
    settings->setFixedWidth(SettingsWidth);
    // The last item is the stretch, so count() - 1 puts the panel right before it: the first panel
    // goes to index 0, the second to 1, in the order of the calls.
    Panels->insertWidget(Panels->count() - 1, settings);
    return new QFormLayout(settings);
}

QFormLayout* TPortPage::AddressPanel(const QString& title, QComboBox*& ipBox, QLineEdit*& portEdit)
{
    QFormLayout* form = SettingsPanel(title);
    QWidget* settings = form->parentWidget();
    ipBox = new QComboBox(settings);
    ipBox->setEditable(true);
    ipBox->setInsertPolicy(QComboBox::NoInsert);
    portEdit = new QLineEdit(settings);
    form->addRow(QStringLiteral("IP-Adresse"), ipBox);
    form->addRow(QStringLiteral("Port"), portEdit);
    return form;
}

QGroupBox* TPortPage::AvailablePanel(QPlainTextEdit*& memo, QPushButton*& refresh)
{
    auto* available = new QGroupBox(QStringLiteral("Verfügbare Schnittstellen"), Content);
    // Stretch 1 against the trailing item's 0 lets this panel take the width left over.
    Panels->insertWidget(Panels->count() - 1, available, 1);
    auto* column = new QVBoxLayout(available);
    memo = new QPlainTextEdit(available);
    memo->setReadOnly(true);
    refresh = new QPushButton(QStringLiteral("Aktualisieren"), available);
    column->addWidget(memo);
    column->addWidget(refresh);
    // RefreshClicked is read at the click, so it can be set after the page is built and may stay
    // empty.
    connect(refresh, &QPushButton::clicked, this, [this] {
        if (RefreshClicked)
            RefreshClicked();
    });
    return available;
}

QCheckBox* TPortPage::ReconnectBox(QWidget* parent)
{
    auto* box = new QCheckBox(QStringLiteral("Automatisch neu verbinden"), parent);
    box->setToolTip(QStringLiteral("Geht die Verbindung verloren, wird etwa jede Sekunde neu "
                                   "verbunden, bis das Gerät wieder da ist oder \"Trennen\" "
                                   "gedrückt wird."));
    // clicked, not toggled: a setChecked while the page is being filled does not write to the
    // interface.
    connect(box, &QCheckBox::clicked, this, [](bool on) {
        if (CurrentBox && CurrentBox->Port)
            CurrentBox->Port->Reconnect = on;
    });
    return box;
}

void TPortPage::UpdateShownBox()
{
    if (CurrentBox)
        CurrentBox->UpdateText();
}
