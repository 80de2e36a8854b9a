#pragma once

#include <QDialog>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QStringList>
#include <QTimer>

// Random input as a careless user gives it: clicks and double clicks at
// random controls and spots, typed text, Enter, Esc, Tab and arrows, on a
// window, on its drop-downs and menus, and on the dialogs it opens through
// the prompter. Everything is drawn from one seed, so a run repeats.
class Monkey : public QObject {
public:
    // Controls (and their children) with these object names are never
    // clicked: a button whose real effect would leave the test.
    Monkey(quint32 seed, QStringList avoid);

    // Plays up to `count` events on the window; stops when it closes.
    // Returns the events played.
    int play(QWidget* window, int count);

    // For the prompter: plays a few events on a dialog the window runs,
    // then returns its result (rejected when it is still open). The
    // platform's own file, print, colour and font dialogs are rejected
    // unseen, as are dialogs opened from within a dialog's dialog.
    int playDialog(QDialog& dialog);

    // Dialogs that came up modally without the prompter (they would wait
    // for a real user); each was closed when seen.
    const QStringList& faults() const { return faults_; }

private:
    void step(QWidget* root);
    QWidget* target(QWidget* root);
    QWidget* keyTarget(QWidget* root);
    void click(QWidget* widget, bool twice);
    void typeText(QWidget* widget);
    void pressKey(QWidget* widget);
    void settle();
    void watch();
    bool known(QWidget* widget) const;
    bool avoided(QWidget* widget) const;

    QRandomGenerator random_;
    QStringList avoid_;
    QList<QPointer<QWidget>> playing_;
    QStringList faults_;
    QTimer watchdog_;
    QPointer<QWidget> popup_;
    int popupTicks_ = 0;
};
