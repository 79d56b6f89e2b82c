#pragma once
// The failure indication of the main window, beside the connection status box: hidden while
// nothing has failed; otherwise a red marker with the first failure (a connect that failed, a
// recorder that cannot write) and the number of others, the whole list in its tooltip. A click
// opens the list under the top bar; a second click closes it. Nothing here is modal: an
// unplugged device must not stop the user with a question. GUI thread.
#include <QLabel>

class TFailureView : public QLabel {
public:
    // The marker on the window's top bar; the list opens on the window below the top bar.
    explicit TFailureView(QWidget* window);
    ~TFailureView() override;
    TFailureView(const TFailureView&) = delete;
    TFailureView& operator=(const TFailureView&) = delete;

    // The list of all failures, one per line; shown after a click on the marker.
    QLabel* Details = nullptr;

    // Places the marker between left and right, as wide as that room allows up to its full
    // width, with its right edge at right; the list opens at listTop.
    void Place(int left, int right, int top, int listTop);
    // The least room the marker needs ("2 Fehler: …" stays readable).
    static constexpr int LeastWidth = 90;
    // Reads the failure list again (also run on every change of it).
    void UpdateView();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void PlaceDetails();

    int Watch = 0;
    int Right = 0;   // the right edge of marker and list
    int ListTop = 0; // where the list opens

};
