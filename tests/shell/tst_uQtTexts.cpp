// Qt's own dialogs speak the program's language: the colour, font, file and message dialogs
// show German captions and buttons once Qt's German texts are installed.
#include <QAbstractButton>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QMessageBox>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "shell/uQtTexts.h"

namespace {
// Every caption the dialog shows: its title, its labels and its buttons.
QStringList TextsShown(const QWidget& dialog)
{
    // findChildren() searches all levels and also returns hidden widgets, so a caption counts even
    // if the dialog does not display it at the moment. Texts are taken raw, with the "&" of their
    // shortcut keys.
    QStringList texts{dialog.windowTitle()};
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        texts << button->text();
    return texts;
}

TEST(QtTextsTest, StandardDialogsShowGermanCaptionsAndButtons)
{
    // Declared before the dialogs, so it outlives each of them. Without the German texts the
    // assertion ends the test here, since the comparisons would mean nothing.
    QObject owner;
    ASSERT_TRUE(InstallGermanQtTexts(&owner)) << "Qt's German texts (qt6-translations-l10n)";
    const struct {
        const char* Name;
        // A function rather than a finished dialog: each one is built inside the loop, after the
        // texts are installed, and destroyed at the end of its round.
        std::function<std::unique_ptr<QWidget>()> Open;
        QStringList German;
        QStringList English;
    } cases[] = {
        {"colour", [] { return std::make_unique<QColorDialog>(); },
         {"Abbrechen"}, {"Cancel", "Select Color"}},
        {"font", [] { return std::make_unique<QFontDialog>(); },
         {"Abbrechen"}, {"Cancel", "Select Font", "&Font"}},
        {"file", [] { return std::make_unique<QFileDialog>(); },
         {"Abbrechen"}, {"Cancel", "File &name:", "Files of type:"}},
        {"message", [] {
             return std::make_unique<QMessageBox>(QMessageBox::Question, "Orvento", "?",
                                                  QMessageBox::Yes | QMessageBox::No |
                                                      QMessageBox::Cancel);
         },
         {"&Ja", "&Nein", "Abbrechen"}, {"&Yes", "&No", "Cancel"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::unique_ptr<QWidget> dialog = c.Open();
        const QStringList shown = TextsShown(*dialog);
        // contains() compares whole strings, so "&Ja" matches only with its "&". The English list
        // catches a dialog that is translated only in part: "Abbrechen" may be there while "Files
        // of type:" is still English.
        for (const QString& text : c.German)
            EXPECT_TRUE(shown.contains(text)) << text.toStdString() << " in "
                                              << shown.join(" | ").toStdString();
        for (const QString& text : c.English)
            EXPECT_FALSE(shown.contains(text)) << text.toStdString();
    }
}
} // namespace
