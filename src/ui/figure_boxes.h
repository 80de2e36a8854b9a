#pragma once

// Boxes that hold a stored figure typed as text: a quantity, a price, an
// amount, days, a wage. A window declares each such box once; the
// declaration says what a refusal calls it and which document member it
// fills. What the box holds is then read whole: every save (the document
// frame's, and each window's own) refuses a box whose text is not one
// number as a whole ("12吨", "3.4563.456", "1,000") before anything else,
// naming it and putting the focus into it, so no figure is ever stored
// from its first digits.

#include "common/outcome.h"

#include <QString>
#include <functional>
#include <optional>

class QKeyEvent;
class QLineEdit;
class QWidget;

namespace platform {
class Prompter;
}

namespace common {

struct FigureSpec {
    QString caption;            // what the refusal calls it ("数量")
    QString field;              // the document member, as the store's refusals name it
    bool signAllowed = false;   // its keys take a leading "-"
    QString notANumber = {};    // the window's own refusal of a text that is no number; empty:
                                // "<caption>不是有效的数字，请检查！"
    bool money = false;         // an amount of money, which the store keeps to the fen
};

// Declares the box a stored figure's (a drop-down's text box for a list
// that offers figures).
void declareFigure(QLineEdit& box, FigureSpec spec);
// The declaration of a box; null for a box that holds no figure.
const FigureSpec* declaredFigure(const QLineEdit& box);

// A typed key that would leave the box's text no number being typed: a
// second point, a sign anywhere but in front (or at all where the figure
// takes none), any other character but a digit. Editing keys and
// shortcuts pass; a paste is read at the save. An undeclared box takes no
// sign.
bool refusesFigureKey(const QLineEdit& box, const QKeyEvent& key);
// The refusal of such a key: its message told and the key dropped. Keys the
// user typed on while the message was up come back into the box once it is
// closed (platform::WidgetPrompter); then the refused key goes back where it
// was typed as well, so that the box holds the keys as typed ("1e5", never
// the other number "15") and the save refuses it naming the box, however
// fast he typed. True when the key was refused.
bool refuseFigureKey(platform::Prompter& prompter, QLineEdit& box, const QKeyEvent& key, const QString& message);
// The telling part of it, for a box whose window has a key rule of its own.
// `keyText` is the refused key's text.
void tellRefusedKey(platform::Prompter& prompter, QLineEdit& box, const QString& keyText, const QString& message);
// The same rule for the text a key would insert at the box's cursor.
bool keyBreaksNumber(const QLineEdit& box, const QString& keyText, bool signAllowed);

// The first declared box under `part` that the user may type in now
// (shown, enabled, not read-only) whose text is neither empty nor one
// number as a whole: its refusal names its caption and member. Whether a
// figure may stay empty, be negative or as large is the store's own rule.
std::optional<Refusal> unreadableFigure(const QWidget& part);
// Puts the focus into the declared box under `part` that a refusal of a
// header field names, as the focus comes back from a message box (the
// box's own entry checks do not run again); false when none answers to it.
bool focusFigure(const QWidget& part, const Refusal& refusal);
// What a window's own save runs first: the unreadable figure told and
// focused; false when every figure reads.
bool figuresRead(platform::Prompter& prompter, const QWidget& part);
// The entry check of a save (common/save_protocol.h): the figures under
// `part` first, then the window's own `check` (may be empty).
std::function<std::optional<Refusal>()> figuresFirst(const QWidget& part,
                                                     std::function<std::optional<Refusal>()> check);

// Once a save has stored the entry: each declared money box under `part`
// that holds a figure finer than a fen shows it as it was stored, to the
// fen ("300.456" becomes "300.46"), before the save is told done; what the
// box showed to the fen stays as typed.
void showMoneyAsStored(QWidget& part);

// A box the user is entering shows its text selected, so that typing
// replaces it: a declared figure box also when he entered it by a click,
// whose press would otherwise put the cursor where it landed.
void selectForTyping(QLineEdit& box);
// A figure the program proposes in a declared box (quantity × price into
// the amount, what may still be paid): written, and selected for typing
// now and whenever the box is entered, by Tab or by a click, until the
// user edits it or the program writes something else there.
void proposeFigure(QLineEdit& box, const QString& text);
// What the box shows now is offered as a proposal (a line of a grid shown
// in the fields), until the user edits it or the program writes again.
void markProposed(QLineEdit& box);
// Whether the box shows the proposal last written there, untouched.
bool holdsProposal(const QLineEdit& box);
// A proposal offered only into an empty box or over an untouched
// proposal: what the user typed stays. False when it stayed.
bool offerFigure(QLineEdit& box, const QString& text);

} // namespace common
