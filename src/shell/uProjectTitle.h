#pragma once
// The main window's title: "Orvento" for a fresh project, the project file's name before
// "Orvento" once there is one, and the mark of unsaved changes ("[*]") while the project differs
// from what was last begun, loaded or saved. The state is compared after every mouse or key
// release anywhere in the program (what a user does to the project ends in one) and after every
// project command. GUI thread.
#include <QObject>

class QWidget;

class TProjectTitle : public QObject {
public:
    // Follows FileHandling (which must exist) on window, which it belongs to.
    explicit TProjectTitle(QWidget* window);
    ~TProjectTitle() override;
    TProjectTitle(const TProjectTitle&) = delete;
    TProjectTitle& operator=(const TProjectTitle&) = delete;

    // Sets the title and the mark from the project as it is now.
    void Update();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* Window;
    bool UpdateQueued = false;
};
