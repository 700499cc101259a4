#pragma once

#include <QString>
#include <QStringList>

namespace brisolt {

// The small interfaces through which commands reach the user. The window answers them with real
// dialogs; tests answer them with scripted fakes.

// A message text with every line break (CR LF, lone CR) as a line feed. Messages break their lines
// with a lone CR; a Qt label and a terminal break lines at LF.
inline QString messageLines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// Modal message boxes with a single OK button. Both calls return after the user closed the box.
class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;
    // An information or refusal message shown by a command that goes on afterwards.
    virtual void showMessage(const QString& text) = 0;
    // The general error box: the text of an error that ended a command.
    virtual void showError(const QString& text) = 0;
    // A question with "Evet" and "Hayır" buttons; true when the user answered yes. Where nobody
    // can be asked (the command-line tool) the answer is no.
    virtual bool askYesNo(const QString& question)
    {
        (void)question;
        return false;
    }
    // A question answered by one of `answers` (button captions, in order); returns the index of
    // the answer given. The last answer is the safe one: Escape gives it, and where nobody can be
    // asked it is the answer.
    virtual int askChoice(const QString& question, const QStringList& answers)
    {
        (void)question;
        return int(answers.size()) - 1;
    }
};

// File dialogs. Each returns the chosen full path, or an empty string when the user cancelled.
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;
    // The picture-open dialog shared by the logo and signature pickers.
    virtual QString openPicture() = 0;
    // A file-open dialog with a filter in "Description|pattern" form and a default extension.
    virtual QString openFile(const QString& filter, const QString& defaultExtension) = 0;
    // The save dialog for text files, opened with an initial file name.
    virtual QString saveFile(const QString& initialName, const QString& filter,
                             const QString& defaultExtension) = 0;
};

// The dialogs of the document viewer. Each returns an empty answer when the user cancelled.
class DocumentDialogs
{
public:
    virtual ~DocumentDialogs() = default;
    // Received documents to open: XML files and ZIP archives, several at once.
    virtual QStringList openDocuments() = 0;
    // A folder of received documents to open.
    virtual QString openFolder() = 0;
    // The folder the PDF files of all listed documents go to.
    virtual QString chooseOutputFolder() = 0;
};

// An embedded browser: navigation returns at once, the page loads on its own.
class PreviewBrowser
{
public:
    virtual ~PreviewBrowser() = default;
    virtual void navigate(const QString& url) = 0;
};

} // namespace brisolt
