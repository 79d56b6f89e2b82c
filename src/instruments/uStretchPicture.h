#pragma once
// Scales a picture by area averaging: every target pixel gets the average colour of the source
// area it covers, each source pixel weighted by the part of it inside. Red, green and blue are
// averaged separately; the result is rounded per component.
#include <QImage>
#include <QPixmap>
#include <cstdint>

// Draws source into target at target's current size (set by the caller). An empty source or
// target leaves target unchanged. target becomes a 32-bit RGB picture.
void StretchPicture(const QImage& source, QImage& target);

// A button picture: the picture scaled to side x side by StretchPicture, with every pixel of
// the transparent colour (0x00BBGGRR) see-through. A side below 1 gives an empty picture.
QPixmap StretchGlyph(const QImage& picture, int side, uint32_t transparent);
