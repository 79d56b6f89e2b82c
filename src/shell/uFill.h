#pragma once
// Hosts whose children each fill the whole host (the sheet area holds four sheets, one shown).
#include <QGridLayout>
#include <QWidget>

inline void MakeFillHost(QWidget* host)
{
    auto* layout = new QGridLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

inline void FillWith(QWidget* host, QWidget* child)
{
    static_cast<QGridLayout*>(host->layout())->addWidget(child, 0, 0);
}
