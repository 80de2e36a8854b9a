/*
 * Runs a window's saves, deletes and other single writes, and tells the user how they ended. Both
 * runSave overloads and runKeptWrite wrap their write alike: the UnsettledWrite for the window is
 * consulted first, may answer in place of the write, and then follows the new outcome. Within that
 * wrapper, saveWithAnswers goes back and forth between the store and the prompter until the store
 * stops asking. Driver errors become outcomes before they reach the wrapper's last step.
 * finishSave stands apart and expects an outcome that is already saved.
 */
#include "common/save_protocol.h"

#include "common/read_or.h"
#include "common/store_transaction.h"
#include "common/unsettled_write.h"
#include "platform/db/db.h"
#include "platform/prompter.h"


namespace common {

namespace {

// A store that answers NeedsAnswers again (the stock changed between the two
// calls) is asked its new questions; this many rounds, then the save gives up.
constexpr int kQuestionRounds = 3;

SaveOutcome saveCatchingDriver(const SaveSteps& steps, const Answers& answers)
{
    // A commit with an unknown result must stay distinct from a plain failure: saveWithAnswers
    // withholds failedNotice for it, since the document may exist.
    try {
        return steps.save(answers);
    } catch (const platform::CommitOutcomeUnknown& e) {
        return SaveOutcome::unknown(failureMessage(e), {});
    } catch (const platform::DbError& e) {
        return SaveOutcome::failed(failureMessage(e));
    }
}

// Asks each question; false when a "No" dooms the save.
bool ask(platform::Prompter& prompter, const std::vector<Question>& questions, Answers& answers)
{
    // Yes ids pile up in answers over the rounds, so a later save still sees the earlier ones. A
    // "No" that does not doom the save is recorded only by the id's absence from answers.yes.
    for (const Question& question : questions) {
        if (prompter.confirm(question.text)) {
            answers.yes.insert(question.id);
            continue;
        }
        if (!question.noRefusesSave)
            continue;
        if (!question.declinedNotice.isEmpty())
            prompter.tell(question.declinedNotice);
        return false;
    }
    return true;
}

} // namespace

void tellRefusal(platform::Prompter& prompter, const Refusal& refusal)
{
    // Callers pass refused({}) on for things the user has been told already, so an empty refusal
    // must show no box.
    if (refusal.isEmpty())
        return;
    const auto icon = refusal.informationIcon ? platform::MessageIcon::Information : platform::MessageIcon::None;
    prompter.tell(refusal.message, icon);
    if (!refusal.followUp.isEmpty())
        prompter.tell(refusal.followUp, icon);
}

namespace {

// Steps 1 to 4 of a save.
SaveOutcome saveWithAnswers(platform::Prompter& prompter, const SaveSteps& steps)
{
    if (steps.check) {
        std::optional<Refusal> refusal;
        // A check that throws DbError is treated as a refusal: it is told, and steps.save is not
        // called.
        try {
            refusal = steps.check();
        } catch (const platform::DbError& e) {
            refusal = Refusal{failureMessage(e), {}, 0, true};
        }
        if (refusal) {
            tellRefusal(prompter, *refusal);
            return SaveOutcome::refused(*refusal);
        }
    }
    Answers answers;
    SaveOutcome outcome = saveCatchingDriver(steps, answers);
    // With kQuestionRounds at 3 the store is called at most four times: once without answers, then
    // once after each of rounds 0, 1 and 2. If the fourth call still needs answers, round is 3 and
    // the save ends as failed.
    for (int round = 0; outcome.status == SaveOutcome::Status::NeedsAnswers; ++round) {
        if (round == kQuestionRounds) {
            outcome = SaveOutcome::failed(kWriteFailed);
            break;
        }
        // Set before the next save so that the store can tell "asked, and all declined" from the
        // first call, where answers.yes is empty too.
        answers.answered = true;
        // Returns past the telling below: ask has shown the declined notice, if there was one, and
        // neither a refusal nor failedNotice is to follow it.
        if (!ask(prompter, outcome.questions, answers))
            return SaveOutcome::refused({});
        outcome = saveCatchingDriver(steps, answers);
    }
    if (!outcome.saved()) {
        tellRefusal(prompter, outcome.refusal);
        // A save whose outcome is not known yet may have been stored.
        if (!steps.failedNotice.isEmpty() && outcome.status != SaveOutcome::Status::Unknown)
            prompter.tell(steps.failedNotice);
    }
    return outcome;
}

} // namespace

SaveOutcome runSave(QObject& window, platform::Prompter& prompter, const SaveSteps& steps)
{
    UnsettledWrite& earlier = UnsettledWrite::of(window, prompter, steps.entry);
    // Read before the check can change the fields, so that the earlier save is compared with what
    // the window holds now.
    const QString fields = steps.fields ? steps.fields() : QString();
    // An answer here ends the call: neither the check nor the store runs, which is what prevents a
    // second copy.
    if (std::optional<SaveOutcome> answer = earlier.beforeSave(fields))
        return *answer;
    const SaveOutcome outcome = saveWithAnswers(prompter, steps);
    hideNumberNotYetTheEntrys(window, outcome);
    // As the fields stand once the save is answered (its check may have
    // trimmed them): what the next save of the same entry finds.
    earlier.follow(outcome, steps.fields ? steps.fields() : QString());
    return outcome;
}

SaveOutcome runSave(QObject& window, platform::Prompter& prompter, const std::function<QString()>& fields,
                    const std::function<SaveOutcome()>& save)
{
    UnsettledWrite& earlier = UnsettledWrite::of(window, prompter);
    // Despite its name this holds the fields' contents, as `fields` does in the other overload,
    // and not the name of an entry.
    const QString entry = fields ? fields() : QString();
    if (std::optional<SaveOutcome> answer = earlier.beforeSave(entry))
        return *answer;
    SaveSteps steps;
    // SaveSteps is filled only to reuse the exception handling. No answers are passed on, so a
    // NeedsAnswers outcome goes back to the caller unasked. The lambda borrows `save` by reference
    // and must not outlive this call.
    steps.save = [&](const Answers&) { return save(); };
    const SaveOutcome outcome = saveCatchingDriver(steps, {});
    hideNumberNotYetTheEntrys(window, outcome);
    earlier.follow(outcome, fields ? fields() : QString());
    return outcome;
}

// At most one of the two number messages is shown, and before everything else. If 7 was previewed
// and 8 stored, the user reads both numbers; if 7 was stored as shown, he reads neither message.
void finishSave(platform::Prompter& prompter, const SaveOutcome& saved, const AfterSave& after)
{
    // The number shown was a preview: the user is to know the one stored.
    if (!after.previewedNumber.isEmpty() && !saved.number.isEmpty() && saved.number != after.previewedNumber)
        prompter.tell(kSavedUnderAnotherNumber.arg(saved.number, after.previewedNumber));
    else if (after.previewFailed && !saved.number.isEmpty())
        prompter.tell(kSavedAsNumber.arg(saved.number));
    // An empty notice is no message: a box with nothing in it only puzzles.
    for (const QString& notice : saved.notices)
        if (!notice.isEmpty())
            prompter.tell(notice);
    // A document still waiting for review leaves here, so it is never offered for printing.
    if (saved.level > 0) {
        if (!after.waitingNotice.isEmpty())
            prompter.tell(after.waitingNotice);
        return;
    }
    if (after.printOffer.isEmpty()) {
        if (!after.savedNotice.isEmpty())
            prompter.tell(after.savedNotice);
        return;
    }
    // Printing gets the stored number, which may differ from the previewed one.
    if (prompter.confirm(after.printOffer) && after.print)
        after.print(saved.number);
}

WriteOutcome runDelete(platform::Prompter& prompter, const QString& question,
                       const std::function<WriteOutcome()>& remove)
{
    if (!question.isEmpty() && !prompter.confirm(question))
        return {};
    WriteOutcome outcome;
    try {
        outcome = remove();
    } catch (const platform::DbError& e) {
        // A delete that read before its write and failed there.
        outcome = WriteOutcome::failure(failureMessage(e));
    }
    // The notices belong to a delete that went through; a refused one tells only its refusal.
    if (!outcome.ok) {
        tellRefusal(prompter, outcome.refusal);
        return outcome;
    }
    for (const QString& notice : outcome.notices)
        prompter.tell(notice);
    return outcome;
}

WriteOutcome runDelete(QObject& window, platform::Prompter& prompter, const QString& number, const QString& question,
                       const std::function<WriteOutcome()>& remove)
{
    return runDelete(window, prompter, DeleteOf{number, number}, question, remove);
}

WriteOutcome runDelete(QObject& window, platform::Prompter& prompter, const DeleteOf& what, const QString& question,
                       const std::function<WriteOutcome()>& remove)
{
    // The question is asked inside the kept write, after the earlier delete has been settled. The
    // user is therefore not asked to confirm a delete that turns out to be done.
    return runKeptWrite(window, prompter, QStringLiteral("delete"), what,
                        [&] { return runDelete(prompter, question, remove); });
}

WriteOutcome runKeptWrite(QObject& window, platform::Prompter& prompter, const QString& entry, const DeleteOf& what,
                          const std::function<WriteOutcome()>& write)
{
    UnsettledWrite& earlier = UnsettledWrite::of(window, prompter, entry);
    // The key has to be set before mayWrite, whose answer concerns the write about this key.
    earlier.about(what.key);
    // Told there: not known yet, or done already (and forgotten with it).
    if (!earlier.mayWrite())
        return earlier.isPending() ? WriteOutcome::refused({}) : WriteOutcome::done();
    WriteOutcome outcome = write();
    if (outcome.unknown && !what.toldAs.isEmpty())
        outcome.refusal.message = notKnownMessage(outcome.unsettled, false, what.toldAs);
    earlier.follow(outcome, what.number, what.toldAs);
    return outcome;
}

QString previewNumberOrTell(platform::Prompter& prompter, const std::function<QString()>& read)
{
    // If the read throws, the assignment does not happen and the caller gets this empty string.
    QString number;
    if (!tryDb([&] { number = read(); }))
        prompter.tell(kReadFailed);
    return number;
}

} // namespace common
