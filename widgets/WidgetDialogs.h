#pragma once

#include "engine/Interaction.h"

class QWidget;

namespace brisolt {

// Real message boxes for the window: modal, one OK button, the window as parent.
class WidgetMessageBoxes : public MessageBoxes
{
public:
    explicit WidgetMessageBoxes(QWidget* parent) : m_parent(parent) {}
    void showMessage(const QString& text) override;
    void showError(const QString& text) override;
    bool askYesNo(const QString& question) override;
    int askChoice(const QString& question, const QStringList& answers) override;

    // The text as the box shows it: CR and CR LF line breaks become LF.
    static QString displayText(const QString& text);

private:
    QWidget* m_parent;
};

// Real file dialogs. Filters come in "Description|pattern" form and are turned into Qt's form.
class WidgetFileDialogs : public FileDialogs
{
public:
    explicit WidgetFileDialogs(QWidget* parent) : m_parent(parent) {}
    QString openPicture() override;
    QString openFile(const QString& filter, const QString& defaultExtension) override;
    QString saveFile(const QString& initialName, const QString& filter,
                     const QString& defaultExtension) override;

    // "XML Dosyaları|*.xml" -> "XML Dosyaları (*.xml)"; several pairs become several filters.
    static QString toQtFilter(const QString& filter);

private:
    QWidget* m_parent;
};

// Real dialogs of the document viewer.
class WidgetDocumentDialogs : public DocumentDialogs
{
public:
    explicit WidgetDocumentDialogs(QWidget* parent) : m_parent(parent) {}
    QStringList openDocuments() override;
    QString openFolder() override;
    QString chooseOutputFolder() override;

private:
    QWidget* m_parent;
};

} // namespace brisolt
