/*
 * Plays the user's part for a window under test, either from a queue of expected steps or in a
 * permissive mode that needs no script. The expect methods append steps and return the object, so
 * a script can be written as one chain. In scripted mode the prompts go through take(), which
 * compares them with the front of the queue only, so their order matters. A prompt that doesn't
 * fit fails the test but still gets a declining answer, so the window's code can run on. The
 * permissive modes bypass the queue altogether.
 */
#include "scripted_prompter.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace {

const char* kindName(ScriptedPrompter::Kind kind)
{
    switch (kind) {
    case ScriptedPrompter::Kind::Inform: return "message";
    case ScriptedPrompter::Kind::Ask: return "question";
    case ScriptedPrompter::Kind::YesNoCancel: return "yes/no/cancel question";
    case ScriptedPrompter::Kind::Dialog: return "dialog";
    case ScriptedPrompter::Kind::OpenFile: return "open-file chooser";
    case ScriptedPrompter::Kind::SaveFile: return "save-file chooser";
    case ScriptedPrompter::Kind::Folder: return "folder chooser";
    case ScriptedPrompter::Kind::OpenUrl: return "open address";
    }
    return "?";
}

} // namespace

ScriptedPrompter& ScriptedPrompter::expectInform(const QString& textPart, const QString& title)
{
    steps_.push_back({Kind::Inform, textPart, title});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::expectInform(const QString& textPart, std::function<void()> whileTold)
{
    Step step{Kind::Inform, textPart, {}};
    // Shares the whileAsked field with the questions; inform() runs it once the step has matched.
    step.whileAsked = std::move(whileTold);
    steps_.push_back(step);
    return *this;
}

ScriptedPrompter& ScriptedPrompter::expectAsk(const QString& textPart, bool yes)
{
    return expectAsk(textPart, yes, {});
}

ScriptedPrompter& ScriptedPrompter::expectAsk(const QString& textPart, bool yes, std::function<void()> whileAsked)
{
    Step step{Kind::Ask, textPart, {}};
    step.yes = yes;
    step.whileAsked = std::move(whileAsked);
    steps_.push_back(step);
    return *this;
}

ScriptedPrompter& ScriptedPrompter::expectYesNoCancel(const QString& textPart, platform::Answer answer)
{
    Step step{Kind::YesNoCancel, textPart, {}};
    step.answer = answer;
    steps_.push_back(step);
    return *this;
}

ScriptedPrompter& ScriptedPrompter::expectDialog(const QString& objectName, std::function<int(QDialog&)> handler)
{
    Step step{Kind::Dialog, objectName, {}};
    step.dialog = std::move(handler);
    steps_.push_back(step);
    return *this;
}

ScriptedPrompter& ScriptedPrompter::expectOpenFile(const QString& path)
{
    // For the three choosers the step's text is the path to hand back, not a text to look for.
    steps_.push_back({Kind::OpenFile, path, {}});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::expectSaveFile(const QString& path)
{
    steps_.push_back({Kind::SaveFile, path, {}});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::expectFolder(const QString& path)
{
    steps_.push_back({Kind::Folder, path, {}});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::expectOpenUrl(const QString& urlPart, bool opens)
{
    // The last value lands in the step's yes field, which openUrl() returns as its result.
    steps_.push_back({Kind::OpenUrl, urlPart, {}, opens});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::answerAnything(quint32 seed, const QString& scratchFolder,
                                                  std::function<int(QDialog&)> dialogs)
{
    permissive_ = true;
    // The same seed gives the same answers again, as long as the program asks in the same order.
    random_.seed(seed);
    scratch_ = scratchFolder;
    dialogs_ = std::move(dialogs);
    return *this;
}

ScriptedPrompter& ScriptedPrompter::answerEveryQuestion(bool yes, std::function<int(QDialog&)> dialogs)
{
    permissive_ = true;
    fixedAnswer_ = yes;
    // An empty scratch folder makes the save and folder choosers cancel even when the fixed answer
    // is yes.
    scratch_.clear();
    dialogs_ = std::move(dialogs);
    return *this;
}

QString ScriptedPrompter::pending() const
{
    // Failures already met come first, then the steps never reached. The result is empty exactly
    // when done() is true.
    QStringList out = unexpected_;
    for (const Step& step : steps_)
        out << QStringLiteral("still expected %1: %2").arg(QLatin1String(kindName(step.kind)), step.text);
    return out.join(u'\n');
}

bool ScriptedPrompter::take(Kind kind, const QString& text, const QString& title, Step& out)
{
    // Noted before the comparison, so the transcript also holds the prompts that failed.
    transcript_ << title + u'|' + text;
    const bool matchesPath = kind == Kind::OpenFile || kind == Kind::SaveFile || kind == Kind::Folder;
    if (!steps_.empty()) {
        const Step& next = steps_.front();
        // An empty expected text fits any prompt of the right kind. The choosers skip the
        // comparison, as their text holds the answer.
        const bool textMatches = matchesPath || next.text.isEmpty() || text.contains(next.text)
            || (kind == Kind::Dialog && text == next.text);
        // Unlike the text, a title must be equal in full when one is given.
        const bool titleMatches = next.title.isEmpty() || next.title == title;
        if (next.kind == kind && textMatches && titleMatches) {
            // Copied before the pop, which destroys the element that next refers to.
            out = next;
            steps_.pop_front();
            return true;
        }
    }
    // A step that didn't fit stays at the front. If a question is expected and a stray message
    // comes first, the message fails, and the question then still finds its step. All strings go
    // into one arg() call, so a %1 inside a prompt's text is not taken for a placeholder.
    const QString failure = QStringLiteral("unexpected %1: [%2] %3%4")
                                .arg(QLatin1String(kindName(kind)), title, text,
                                     steps_.empty() ? QString()
                                                    : QStringLiteral(" (expected %1: %2)")
                                                          .arg(QLatin1String(kindName(steps_.front().kind)),
                                                               steps_.front().text));
    unexpected_ << failure;
    // Records the failure but doesn't leave the function, which is why each caller has an answer
    // ready for a false result.
    QTest::qFail(failure.toUtf8().constData(), __FILE__, __LINE__);
    return false;
}

void ScriptedPrompter::inform(const QString& title, const QString& text, platform::MessageIcon)
{
    if (permissive_) {
        transcript_ << title + u'|' + text;
        return;
    }
    Step step;
    // The step has left the queue by the time the callback runs, so a prompt raised from within it
    // is matched against the step that follows.
    if (take(Kind::Inform, text, title, step) && step.whileAsked)
        step.whileAsked();
}

bool ScriptedPrompter::ask(const QString& title, const QString& text, platform::MessageIcon)
{
    if (permissive_) {
        transcript_ << title + u'|' + text;
        return coin();
    }
    Step step;
    if (!take(Kind::Ask, text, title, step))
        return false;
    if (step.whileAsked)
        step.whileAsked();
    return step.yes;
}

platform::Answer ScriptedPrompter::askYesNoCancel(const QString& title, const QString& text)
{
    if (permissive_) {
        transcript_ << title + u'|' + text;
        // With a fixed answer Cancel is never given; the random draw below picks among all three.
        if (fixedAnswer_)
            return *fixedAnswer_ ? platform::Answer::Yes : platform::Answer::No;
        const platform::Answer answers[] = {platform::Answer::Yes, platform::Answer::No, platform::Answer::Cancel};
        return answers[random_.bounded(3)];
    }
    Step step;
    return take(Kind::YesNoCancel, text, title, step) ? step.answer : platform::Answer::Cancel;
}

// The dialog isn't executed here: the handler works on the object directly, and its return value
// stands for the code exec() would give.
int ScriptedPrompter::runDialog(QDialog& dialog)
{
    if (permissive_) {
        transcript_ << dialog.windowTitle() + u'|' + dialog.objectName();
        const int result = dialogs_ ? dialogs_(dialog) : int(QDialog::Rejected);
        // Keeps dialog.result() in line with the returned code for a caller that reads it from the
        // dialog.
        dialog.setResult(result);
        return result;
    }
    Step step;
    if (!take(Kind::Dialog, dialog.objectName(), dialog.windowTitle(), step))
        return QDialog::Rejected;
    const int result = step.dialog ? step.dialog(dialog) : QDialog::Rejected;
    dialog.setResult(result);
    return result;
}

QString ScriptedPrompter::chooseOpenFile(const QString& caption, const QString&, const QString&)
{
    // In the permissive modes the choosers and openUrl() leave no line in the transcript.
    if (permissive_)
        return {};  // there is no file of ours worth opening
    Step step;
    // The caption serves as both text and title, so a failure shows it in both places.
    return take(Kind::OpenFile, caption, caption, step) ? step.text : QString();
}

QString ScriptedPrompter::chooseSaveFile(const QString& caption, const QString& path, const QString&)
{
    if (permissive_) {
        // Only the file name of the proposed path is kept: /home/a/report.pdf becomes report.pdf
        // in the scratch folder. A path without a file name gives "saved".
        const QString name = QFileInfo(path).fileName().isEmpty() ? QStringLiteral("saved") : QFileInfo(path).fileName();
        // The coin is tossed before the folder is checked, so a draw is used up either way.
        // Swapping the two would change the later answers for a seed when no folder is set.
        return coin() && !scratch_.isEmpty() ? QDir(scratch_).filePath(name) : QString();
    }
    Step step;
    return take(Kind::SaveFile, caption, caption, step) ? step.text : QString();
}

QString ScriptedPrompter::chooseFolder(const QString& caption, const QString&)
{
    if (permissive_)
        return coin() && !scratch_.isEmpty() ? scratch_ : QString();
    Step step;
    return take(Kind::Folder, caption, caption, step) ? step.text : QString();
}

bool ScriptedPrompter::openUrl(const QUrl& url)
{
    if (permissive_)
        return true;  // nothing is opened
    Step step;
    // False both for an address that doesn't match and for an expected one scripted not to open;
    // only the first fails the test.
    return take(Kind::OpenUrl, url.toString(), QString(), step) && step.yes;
}
