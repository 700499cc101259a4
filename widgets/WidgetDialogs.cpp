/*
 * Provides the program's message, file and document dialogs as modal Qt widgets over the parent
 * window given at construction. Message texts go through displayText before they are shown. File
 * filters come as "Description|pattern" pairs and are turned into Qt's filter form. Cancelling a
 * file or folder dialog gives an empty result.
 */
#include "widgets/WidgetDialogs.h"

#include "widgets/PictureOpenDialog.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace brisolt {

QString WidgetMessageBoxes::displayText(const QString& text)
{
    // Messages break lines with a lone CR (the closing message of an invoice save, the picture
    // refusal); a Qt label only breaks plain text at LF.
    return messageLines(text);
}

void WidgetMessageBoxes::showMessage(const QString& text)
{
    QMessageBox::information(m_parent, QString(), displayText(text), QMessageBox::Ok);
}

void WidgetMessageBoxes::showError(const QString& text)
{
    QMessageBox::critical(m_parent, QString(), displayText(text), QMessageBox::Ok);
}

bool WidgetMessageBoxes::askYesNo(const QString& question)
{
    QMessageBox box(QMessageBox::Question, QString(), displayText(question), QMessageBox::NoButton,
                    m_parent);
    // clickedButton is compared with yes only, so Escape, closing the box or No all give false.
    QPushButton* yes = box.addButton(QStringLiteral("Evet"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Hayır"), QMessageBox::NoRole);
    // The safe answer is the default: Enter does not open anything.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

int WidgetMessageBoxes::askChoice(const QString& question, const QStringList& answers)
{
    QMessageBox box(QMessageBox::Question, QString(), displayText(question), QMessageBox::NoButton,
                    m_parent);
    QList<QPushButton*> buttons;
    for (const QString& answer : answers)
        buttons.append(box.addButton(answer, QMessageBox::ActionRole));
    // With no answers the box is never shown and -1 is returned.
    if (buttons.isEmpty())
        return -1;
    // The last answer is the safe one: Escape and closing the box give it.
    box.setEscapeButton(buttons.last());
    box.setDefaultButton(buttons.last());
    box.exec();
    // Any clicked button not in the list gives -1 from indexOf and falls back to the last answer.
    // Example: three answers, and Escape gives 2.
    const int chosen = int(buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
    return chosen < 0 ? int(buttons.size()) - 1 : chosen;
}

QString WidgetFileDialogs::toQtFilter(const QString& filter)
{
    // Example: "Resimler|*.png;*.jpg|Tüm|*.*" gives "Resimler (*.png *.jpg);;Tüm (*.*)". A last
    // description without its pattern is dropped.
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out.append(parts.at(i) + QStringLiteral(" (") +
                   QString(parts.at(i + 1)).replace(u';', u' ') + u')');
    return out.join(QStringLiteral(";;"));
}

QString WidgetFileDialogs::openPicture()
{
    PictureOpenDialog dialog(m_parent);
    dialog.exec();
    return dialog.selectedFile();
}

QString WidgetFileDialogs::openFile(const QString& filter, const QString& defaultExtension)
{
    QFileDialog dialog(m_parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(toQtFilter(filter));
    dialog.setDefaultSuffix(defaultExtension);
    // selectedFiles is checked as well, so an accepted dialog with no file still gives an empty
    // text.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString WidgetFileDialogs::saveFile(const QString& initialName, const QString& filter,
                                    const QString& defaultExtension)
{
    QFileDialog dialog(m_parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(toQtFilter(filter));
    QString suffix = defaultExtension;
    suffix.remove(QStringLiteral("*.")); // the dialog setting holds "*.XSLT"
    // Example: "*.XSLT" becomes "XSLT", which the dialog appends to a name typed without an
    // extension.
    dialog.setDefaultSuffix(suffix);
    // Preselects the proposed name, so accepting at once saves under it.
    dialog.selectFile(initialName);
    // An existing file is replaced without asking.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace brisolt

namespace brisolt {

QStringList WidgetDocumentDialogs::openDocuments()
{
    QFileDialog dialog(m_parent, QStringLiteral("Belge Aç"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Several existing files can be chosen at once, and all of them are returned.
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(QStringLiteral("e-Belgeler (*.xml *.XML *.zip *.ZIP);;Tüm Dosyalar (*)"));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString WidgetDocumentDialogs::openFolder()
{
    return QFileDialog::getExistingDirectory(m_parent, QStringLiteral("Belge Klasörü Aç"));
}

QString WidgetDocumentDialogs::chooseOutputFolder()
{
    return QFileDialog::getExistingDirectory(
        m_parent, QStringLiteral("PDF Dosyalarının Kaydedileceği Klasör"));
}

} // namespace brisolt
