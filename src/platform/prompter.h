#pragma once

#include <QString>
#include <QUrl>

class QDialog;

namespace platform {

// The caption of nearly every message box of the program.
inline const QString kPromptTitle = QStringLiteral("Velkan提示");

enum class MessageIcon { None, Information, Warning, Critical, Question };
enum class Answer { Yes, No, Cancel };

// Everything that waits for the user: message boxes, questions, modal
// dialogs, file choosers, opening a file or address. Windows ask through it;
// tests answer through ScriptedPrompter.
class Prompter {
public:
    virtual ~Prompter() = default;

    // A message with one OK button.
    virtual void inform(const QString& title, const QString& text, MessageIcon icon = MessageIcon::Information) = 0;
    // A Yes/No question; true for Yes.
    virtual bool ask(const QString& title, const QString& text, MessageIcon icon = MessageIcon::Question) = 0;
    virtual Answer askYesNoCancel(const QString& title, const QString& text) = 0;
    // Shows a dialog modally; returns QDialog::Accepted or QDialog::Rejected.
    virtual int runDialog(QDialog& dialog) = 0;

    virtual QString chooseOpenFile(const QString& caption, const QString& folder, const QString& filter) = 0;
    virtual QString chooseSaveFile(const QString& caption, const QString& path, const QString& filter) = 0;
    virtual QString chooseFolder(const QString& caption, const QString& folder) = 0;
    // Opens a file or address with the desktop's default program.
    virtual bool openUrl(const QUrl& url) = 0;

    // Shortcuts for the common caption.
    // An empty text is no message: a box with nothing in it only puzzles.
    void tell(const QString& text, MessageIcon icon = MessageIcon::Information)
    {
        if (!text.isEmpty())
            inform(kPromptTitle, text, icon);
    }
    bool confirm(const QString& text) { return ask(kPromptTitle, text); }
};

} // namespace platform
