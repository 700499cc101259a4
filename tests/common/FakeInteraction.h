#pragma once

#include "engine/Interaction.h"

#include <QList>
#include <QStringList>

namespace brisolt::test {

// Message boxes that record what they were asked to show and return at once: the texts of each
// kind in call order, and every call in one list with its kind.
class RecordingMessageBoxes : public MessageBoxes
{
public:
    void showMessage(const QString& text) override
    {
        messages.append(text);
        shown.append(QStringLiteral("message: ") + text);
    }
    void showError(const QString& text) override
    {
        errors.append(text);
        shown.append(QStringLiteral("error: ") + text);
    }
    bool askYesNo(const QString& question) override
    {
        questions.append(question);
        shown.append(QStringLiteral("question: ") + question);
        return !answers.isEmpty() && answers.takeFirst();
    }
    int askChoice(const QString& question, const QStringList& offered) override
    {
        questions.append(question);
        shown.append(QStringLiteral("question: ") + question + QStringLiteral(" [") +
                     offered.join(QStringLiteral(" / ")) + QLatin1Char(']'));
        return choices.isEmpty() ? int(offered.size()) - 1 : choices.takeFirst();
    }

    QStringList messages;  // the texts of showMessage
    QStringList errors;    // the texts of showError
    QStringList questions; // the texts of askYesNo and askChoice
    QStringList shown; // every call in order, as "message: text", "error: text" or "question: text"
    QList<bool> answers; // the answers to askYesNo in call order; a missing one is no
    QList<int> choices;  // the answers to askChoice in call order; a missing one is the last
};

// File dialogs with answers given in advance, one per call in call order. An answer that was not
// given is a cancel. Every call is recorded with its arguments.
class ScriptedFileDialogs : public FileDialogs
{
public:
    QString openPicture() override
    {
        ++pictureDialogs;
        return nextAnswer(pictures);
    }
    QString openFile(const QString& filter, const QString& defaultExtension) override
    {
        openCalls.append({filter, defaultExtension});
        return nextAnswer(openFiles);
    }
    QString saveFile(const QString& initialName, const QString& filter,
                     const QString& defaultExtension) override
    {
        saveCalls.append({initialName, filter, defaultExtension});
        return nextAnswer(saveFiles);
    }

    QStringList pictures;
    QStringList openFiles;
    QStringList saveFiles;
    int pictureDialogs = 0;
    QList<QStringList> openCalls; // {filter, default extension} of each open-file dialog
    QList<QStringList> saveCalls; // {initial name, filter, default extension} of each save dialog

private:
    static QString nextAnswer(QStringList& answers)
    {
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
};

// A browser that records the addresses it was sent to.
class RecordingBrowser : public PreviewBrowser
{
public:
    void navigate(const QString& url) override { urls.append(url); }

    QStringList urls;
};

} // namespace brisolt::test
