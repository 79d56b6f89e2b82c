/*
 * Scales a picture in two passes over the same one-line routine: first each row to the target
 * width, into a middle picture, then each column of that to the target height. Colours are rounded
 * to whole components after both passes. The glyph function adds a transparency mask to the scaled
 * result.
 */
#include "instruments/uStretchPicture.h"

#include <QBitmap>
#include <cmath>
#include <vector>

#include "widgets/uWidgetLook.h"

namespace {
struct TRgbSum {
    double R = 0, G = 0, B = 0;
};

QRgb ToPixel(const TRgbSum& sum)
{
    // The weights of one target pixel add up to 1 only within rounding, hence the bounds.
    auto channel = [](double v) { return qBound(0, int(std::lround(v)), 255); };
    return qRgb(channel(sum.R), channel(sum.G), channel(sum.B));
}

// Resamples one line of n source pixels into m target pixels. The boundary b walks in source
// units through the ends of the target pixels; a source pixel cut by a boundary is split in two.
void ResampleLine(const std::vector<QRgb>& src, std::vector<QRgb>& dst)
{
    const int n = int(src.size());
    const int m = int(dst.size());
    if (n == 0 || m == 0)
        return;
    std::fill(dst.begin(), dst.end(), qRgb(0, 0, 0));
    // For 3 pixels into 2, r is 1.5. Target 0 gets pixel 0 with weight 1 / 1.5 and half of pixel 1
    // with 0.5 / 1.5; target 1 gets the other half and pixel 2.
    const double r = double(n) / double(m);
    TRgbSum a;
    double b = r;
    double d = 0;
    int k = 0;
    auto add = [&](QRgb p, double weight) {
        a.R += qRed(p) * weight;
        a.G += qGreen(p) * weight;
        a.B += qBlue(p) * weight;
    };
    auto writeTarget = [&] {
        if (k < m)
            dst[k] = ToPixel(a);
        a = TRgbSum();
        ++k;
    };
    int j = 1;
    while (j <= n) {
        const QRgb p = src[j - 1];
        if (b >= j) {
            add(p, (j - d) / r);
            // b is a sum of rounded steps, so a boundary that should meet the pixel's end may lie
            // a hair beyond it. Without the tolerance the target would not be written here.
            if (b - j < 0.000001) {
                writeTarget();
                b += r;
            }
            d = j;
            ++j;
        } else {
            add(p, (b - d) / r);
            writeTarget();
            d = b;
            b += r;
        }
    }
}
} // namespace

void StretchPicture(const QImage& source, QImage& target)
{
    const int sw = source.width();
    const int sh = source.height();
    const int tw = target.width();
    const int th = target.height();
    if (sw == 0 || sh == 0 || tw == 0 || th == 0)
        return;
    const QImage s = source.convertToFormat(QImage::Format_RGB32);
    QImage middle(tw, sh, QImage::Format_RGB32);

    std::vector<QRgb> in(sw), out(tw);
    for (int y = 0; y < sh; ++y) {
        for (int x = 0; x < sw; ++x)
            in[x] = s.pixel(x, y);
        ResampleLine(in, out);
        for (int x = 0; x < tw; ++x)
            middle.setPixel(x, y, out[x]);
    }

    QImage result(tw, th, QImage::Format_RGB32);
    // ResampleLine takes both line lengths from the vectors' sizes, so they change for the
    // columns.
    in.assign(sh, 0);
    out.assign(th, 0);
    for (int x = 0; x < tw; ++x) {
        for (int y = 0; y < sh; ++y)
            in[y] = middle.pixel(x, y);
        ResampleLine(in, out);
        for (int y = 0; y < th; ++y)
            result.setPixel(x, y, out[y]);
    }
    target = result;
}

QPixmap StretchGlyph(const QImage& picture, int side, uint32_t transparent)
{
    if (side < 1)
        return QPixmap();
    QImage glyph(side, side, QImage::Format_RGB32);
    StretchPicture(picture, glyph);
    QPixmap pixmap = QPixmap::fromImage(glyph);
    // Masking comes after scaling and matches the exact colour, so edge pixels blended with the
    // transparent colour stay visible.
    pixmap.setMask(pixmap.createMaskFromColor(ColorToQColor(transparent), Qt::MaskInColor));
    return pixmap;
}
