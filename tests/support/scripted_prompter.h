#pragma once

#include "platform/prompter.h"

#include <QRandomGenerator>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

// Answers a window's questions from a script written by the test. Each call
// must match the next expected step (its text contains the expected part);
// anything else fails the running test.
class ScriptedPrompter : public platform::Prompter {
public:
    enum class Kind { Inform, Ask, YesNoCancel, Dialog, OpenFile, SaveFile, Folder, OpenUrl };

    ScriptedPrompter& expectInform(const QString& textPart, const QString& title = {});
    // The same, running `whileTold` as the message is up: what the window
    // shows then, or what the user types on behind it.
    ScriptedPrompter& expectInform(const QString& textPart, std::function<void()> whileTold);
    ScriptedPrompter& expectAsk(const QString& textPart, bool yes);
    // The same, running `whileAsked` as the question is up: what the window
    // shows then.
    ScriptedPrompter& expectAsk(const QString& textPart, bool yes, std::function<void()> whileAsked);
    ScriptedPrompter& expectYesNoCancel(const QString& textPart, platform::Answer answer);
    // The handler fills the dialog and returns its result code.
    ScriptedPrompter& expectDialog(const QString& objectName, std::function<int(QDialog&)> handler);
    ScriptedPrompter& expectOpenFile(const QString& path);
    ScriptedPrompter& expectSaveFile(const QString& path);
    ScriptedPrompter& expectFolder(const QString& path);
    // `opens` false: the desktop has no program for it.
    ScriptedPrompter& expectOpenUrl(const QString& urlPart, bool opens = true);

    // Permissive: no script; every question gets a random answer drawn from
    // the seed, a file or folder chooser is cancelled or (saving) given a path
    // in the scratch folder, an address is not opened, and a dialog goes to
    // the handler (rejected without one). For the random-input test.
    ScriptedPrompter& answerAnything(quint32 seed, const QString& scratchFolder,
                                     std::function<int(QDialog&)> dialogs = {});

    // Permissive without chance: every question is answered `yes`, a
    // Yes/No/Cancel question Yes or No alike, every chooser is cancelled and
    // every dialog goes to the handler (cancelled without one). For the
    // tests that walk every window the same way.
    ScriptedPrompter& answerEveryQuestion(bool yes, std::function<int(QDialog&)> dialogs = {});

    // True when every expected step was used and nothing unexpected came.
    bool done() const { return steps_.empty() && unexpected_.isEmpty(); }
    QString pending() const;
    // Everything the program said, as "title|text", in order.
    const QStringList& transcript() const { return transcript_; }

    void inform(const QString& title, const QString& text, platform::MessageIcon icon) override;
    bool ask(const QString& title, const QString& text, platform::MessageIcon icon) override;
    platform::Answer askYesNoCancel(const QString& title, const QString& text) override;
    int runDialog(QDialog& dialog) override;
    QString chooseOpenFile(const QString& caption, const QString& folder, const QString& filter) override;
    QString chooseSaveFile(const QString& caption, const QString& path, const QString& filter) override;
    QString chooseFolder(const QString& caption, const QString& folder) override;
    bool openUrl(const QUrl& url) override;

private:
    struct Step {
        Kind kind = Kind::Inform;
        QString text = {};   // text part, object name, path or address part
        QString title = {};
        bool yes = false;
        platform::Answer answer = platform::Answer::Cancel;
        std::function<int(QDialog&)> dialog = {};
        std::function<void()> whileAsked = {};
    };
    // Takes the next step when it is of this kind and matches; else fails.
    bool take(Kind kind, const QString& text, const QString& title, Step& out);

    bool coin() { return fixedAnswer_ ? *fixedAnswer_ : random_.bounded(2) == 1; }

    std::deque<Step> steps_;
    bool permissive_ = false;
    std::optional<bool> fixedAnswer_;
    QRandomGenerator random_;
    QString scratch_;
    std::function<int(QDialog&)> dialogs_;
    QStringList transcript_;
    QStringList unexpected_;
};
