#pragma once
// The main window's title: "Orvento" for a fresh project, the project file's name before
// "Orvento" once there is one, and the mark of unsaved changes ("[*]") while the project differs
// from what was last begun, loaded or saved. The state is compared after every project command,
// and shortly after a mouse or key release anywhere in the program (what a user does to the
// project ends in one): a comparison writes the whole project text, so releases that come close
// together share one, and none runs while a mouse button is held (a drag stays smooth).
// GUI thread.
#include <QObject>
#include <QTimer>

class QWidget;

class TProjectTitle : public QObject {
public:
    // How long after a release the project is compared.
    static constexpr int CheckDelayMs = 100;

    // Follows FileHandling (which must exist) on window, which it belongs to.
    explicit TProjectTitle(QWidget* window);
    ~TProjectTitle() override;
    TProjectTitle(const TProjectTitle&) = delete;
    TProjectTitle& operator=(const TProjectTitle&) = delete;

    // Sets the title and the mark from the project as it is now.
    void Update();
    // Whether a comparison after a release is still to come (false without a title).
    static bool CheckPending();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CheckAfterRelease();

    QWidget* Window;
    QTimer Check;
    int Postponed = 0; // times the check waited for a held mouse button since the release
};
