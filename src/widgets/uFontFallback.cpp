/*
 * Registers, and on request takes back, a Qt substitution list for one font family, tried in the
 * order given.
 */
#include "widgets/uFontFallback.h"

#include <QFont>
#include <QStringList>

namespace {
const QString SegoeUi = QStringLiteral("Segoe UI");
} // namespace

void InstallFontFallbacks()
{
    QFont::insertSubstitutions(SegoeUi, {QStringLiteral("Liberation Sans"),
                                         QStringLiteral("DejaVu Sans")});
}

void RemoveFontFallbacks()
{
    QFont::removeSubstitutions(SegoeUi);
}
