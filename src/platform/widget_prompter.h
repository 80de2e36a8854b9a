/*
 * Carries out the prompts of Prompter with Qt: message boxes give back the user's answer, file
 * choosers a path, and runDialog the result of a dialog the caller built.
 */
#pragma once

#include "platform/prompter.h"

class QWidget;

namespace platform {

// The real thing: Qt message boxes and dialogs over a parent widget.
class WidgetPrompter : public Prompter {
public:
    explicit WidgetPrompter(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    void inform(const QString& title, const QString& text, MessageIcon icon) override;
    bool ask(const QString& title, const QString& text, MessageIcon icon) override;
    // Closing the box without a choice counts as Cancel.
    Answer askYesNoCancel(const QString& title, const QString& text) override;
    int runDialog(QDialog& dialog) override;
    QString chooseOpenFile(const QString& caption, const QString& folder, const QString& filter) override;
    QString chooseSaveFile(const QString& caption, const QString& path, const QString& filter) override;
    QString chooseFolder(const QString& caption, const QString& folder) override;
    bool openUrl(const QUrl& url) override;

private:
    // Not owned, and may be null; setParent affects only prompts opened afterwards.
    QWidget* parent_;
};

} // namespace platform
