#pragma once
// A property row that picks one of a few settings from a list ("Darstellung", "Fenster",
// "Skala"): the caption and a drop-down list at the place of the other rows' fields. A pick is
// written at once to CurrentElement as the index of the entry. GUI thread only.
#include <QStringList>

#include "editing/uPropertyRows.h"

class QComboBox;

class TChoiceRow : public TEEEintrag, public TRowAccessor<int> {
public:
    TChoiceRow(const QString& caption, const QStringList& choices);
    template <class T, class G, class S>
    static TChoiceRow* Add(const QString& caption, const QStringList& choices, G getter, S setter)
    {
        auto* row = new TChoiceRow(caption, choices);
        row->Bind<T>(getter, setter);
        return row;
    }
    void LoadFromElement(TIxElementBase* element) override;
    // The caption whole, the list after it and wide enough for its longest entry.
    void FitTexts() override;

    QLabel* CaptionLabel = nullptr;
    QComboBox* Choice = nullptr;

private:
    void Picked(int index);
    bool Loading = false;
};
