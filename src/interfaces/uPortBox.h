#pragma once
// The box of one interface on the interface sheet: the kind's picture and title over a line
// with the interface's settings. Each interface kind derives its box from TPortBox and writes
// its settings line in UpdateText; the kind list gives the box its kind, title and picture.
#include <QFrame>
#include <QString>
#include <cstdint>
#include <vector>

class QLabel;
class TIxPort;

// Created by the box factory of the interface constructors and destroyed with its interface;
// always a child of the sheet's box column. GUI thread.
class TPortBox : public QFrame {
public:
    explicit TPortBox(QWidget* owner);
    ~TPortBox() override; // leaves BoxList

    int BoxKind = 0;                 // the kind's place in the kind list, from 1 (page BoxKind - 1)
    QLabel* TitleLabel = nullptr;
    QLabel* InfoLabel = nullptr;
    TIxPort* Port = nullptr;         // not owned: the interface owns the box
    QLabel* BoxImage = nullptr;      // the kind's 44 x 12 picture

    // Shows the interface's settings in InfoLabel, and after them why its last connect failed.
    virtual void UpdateText() {}

    // The kind's number (BoxKind), title and picture resource (looked up ignoring case).
    void ShowKind(int boxKind, const QString& title, const QString& pictureName);

    // Box colours (0x00BBGGRR).
    static constexpr uint32_t UnmarkedColor = 0x00DEDEDE;
    static constexpr uint32_t MarkedColor = 0x00E1DEC4;
    static constexpr int Height = 55;

protected:
    // The end of every UpdateText: the settings text, followed in red by the interface's
    // failure reason while it has one (the whole reason in the box's tooltip).
    void ShowInfo(const QString& shownSettings);
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// All boxes in creation order, the highlighted one and the one whose settings are shown.
extern std::vector<TPortBox*> BoxList;
extern TPortBox* MarkedBox;
extern TPortBox* CurrentBox;
