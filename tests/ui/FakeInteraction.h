#pragma once

#include "engine/Interaction.h"

#include <QStringList>

namespace brisolt::test {

// Message boxes that record what they were asked to show, in order, and return at once.
class RecordingMessageBoxes : public MessageBoxes
{
public:
    void showMessage(const QString& text) override
    {
        shown.append(QStringLiteral("message: ") + text);
    }
    void showError(const QString& text) override { shown.append(QStringLiteral("error: ") + text); }

    QStringList shown;
};

// File dialogs with answers given in advance. An answer that was not given is a cancel.
class ScriptedFileDialogs : public FileDialogs
{
public:
    QString openPicture() override
    {
        ++pictureDialogs;
        return pictures.isEmpty() ? QString() : pictures.takeFirst();
    }
    QString openFile(const QString& filter, const QString& defaultExtension) override
    {
        lastOpenFilter = filter;
        lastOpenExtension = defaultExtension;
        return openFiles.isEmpty() ? QString() : openFiles.takeFirst();
    }
    QString saveFile(const QString& initialName, const QString&, const QString&) override
    {
        saveInitialNames.append(initialName);
        return saveFiles.isEmpty() ? QString() : saveFiles.takeFirst();
    }

    QStringList pictures;
    QStringList openFiles;
    QStringList saveFiles;
    int pictureDialogs = 0;
    QString lastOpenFilter;
    QString lastOpenExtension;
    QStringList saveInitialNames;
};

} // namespace brisolt::test
