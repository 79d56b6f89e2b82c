#pragma once
// Qt's own dialogs (colour, font, file, message boxes) in the program's language: Qt's German
// translations, loaded whatever the desktop's language, and Qt's own dialogs instead of the
// desktop's, so that every standard dialog speaks German. GUI thread, once at start-up.
class QObject;

// Installs Qt's German texts for the lifetime of the owner (the translation leaves with it);
// false when the translation files are missing (Debian: qt6-translations-l10n).
bool InstallGermanQtTexts(QObject* owner);
