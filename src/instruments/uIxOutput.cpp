/*
 * Builds the commands of the sending instruments and sets the look of their controls. A command is
 * put together only after the connection and the element's compiled channels have been tested, so
 * a refused send shows in nothing but the false result. The font helpers keep no state: one
 * derives a starting font from the control, the other writes a font and its text colour back.
 */
#include "instruments/uIxOutput.h"

#include <QApplication>
#include <QWidget>
#include <cmath>
#include <string>

#include "instruments/uAnim.h"
#include "instruments/uIxElementBase.h"
#include "interfaces/uConnection.h"
#include "widgets/uWidgetLook.h"

namespace {
constexpr int AnimationBarHeight = 6;
}

bool SendOnOutput(const TIxElementBase& element, std::string_view typeAndPayload)
{
    // The count is tested last and guards the access to Channels[0] below.
    if (!Connection || !Connection->Connected || !element.SourceValid ||
        element.Channels.Count() == 0)
        return false;
    // Channel 7 with the payload "F1" gives "#7F1;".
    std::string command = "#" + std::to_string(element.Channels[0]);
    command.append(typeAndPayload);
    command += ';';
    Connection->Send(command);
    return true;
}

TAnim* StartSendAnimation(QWidget* instrument)
{
    return new TAnim(instrument, AnimationBarHeight, instrument->width());
}

QFont SheetFontInPoints(const QWidget* control)
{
    QFont font = control->font();
    // A font set in pixels reports a point size of -1. At 96 dpi, 16 pixels become 16 * 72 / 96 =
    // 12 points; the lower bound of 1 keeps tiny fonts valid.
    if (font.pointSize() <= 0 && font.pixelSize() > 0)
        font.setPointSize(std::max(1, int(std::lround(font.pixelSize() * 72.0 / control->logicalDpiY()))));
    return font;
}

void ApplyControlFont(QWidget* control, const TFontValue& font)
{
    ApplyFontValue(control, font);
    QPalette palette = control->palette();
    for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::Text}) {
        // The default colour is looked up per role in the application's palette, which also undoes
        // a colour set earlier.
        const QColor color = font.Color == clDefault ? QApplication::palette().color(role)
                                                     : ColorToQColor(font.Color);
        palette.setColor(role, color);
    }
    control->setPalette(palette);
}
