#pragma once
// A flat picture button of the top bar: lights up while the mouse is over it, darkens while
// pressed, and returns to its own colour when the mouse leaves. The picture is stretched over
// the button less a 1-pixel border; pixels of the Alpha colour stay see-through.
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

class TIconButton : public QWidget {
    Q_OBJECT
public:
    explicit TIconButton(QWidget* parent = nullptr);

    static inline const QColor HoverColor{210, 237, 251};
    static inline const QColor PressColor{194, 231, 250};

    QColor HoverSavedColor;
    QColor PressSavedColor;
    QColor Alpha = Qt::white;
    QImage Picture;
    QPixmap Buffer;
    QString Caption; // not drawn

    // The panel colour; the button paints itself in it.
    QColor Color() const { return PanelColor; }
    void SetColor(const QColor& color);
    // Copies the image, rebuilds Buffer and repaints.
    void SetPicture(const QImage& picture);
    void SetAlpha(const QColor& alpha);
    bool BevelLowered() const { return Lowered; }

signals:
    void Clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor PanelColor = QColor(192, 192, 192);
    bool Lowered = false;
    void RebuildBuffer();
};
