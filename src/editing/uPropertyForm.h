#pragma once
// The host form of the property editor: a borderless 400 x 240 form in the main window's
// property area. Every listing's scroll box on it fills it.
#include <QWidget>

class TPropertyForm : public QWidget {
public:
    explicit TPropertyForm(QWidget* owner);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitChildren();
};
