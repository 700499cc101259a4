#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QPrinter;

namespace brisolt {

class FileDialogs;
class MessageBoxes;
class PreviewWebView;

// The page commands of one preview browser: "PDF olarak kaydet..." (the shown page to a PDF file
// chosen in the save dialog, through the page-export step of PageExport.h) and "Yazdır..." (the
// system print dialog for the shown page). They make up the browser's whole context menu, so the
// engine's own items (back, reload, view source, inspect) are never offered, and both act only
// while the browser shows a rendered page. The window calls print() for its print shortcut.
class PreviewPageActions : public QObject
{
    Q_OBJECT

public:
    // Installs the two actions as the browser's context menu. `dialogs` and `messages` must outlive
    // this object; it is a child of `browser`.
    PreviewPageActions(PreviewWebView* browser, FileDialogs& dialogs, MessageBoxes& messages);

    QAction* savePdfAction() const { return m_savePdf; }
    QAction* printAction() const { return m_print; }

    // True while the browser shows a document transformed by its stylesheet.
    bool canAct() const;

    // "PDF olarak kaydet...": asks for the file, then savePdfTo(). Does nothing unless canAct().
    void savePdf();
    // Writes the shown page to `path` as an A4 PDF once its QR code is drawn (or its script
    // failed), with the QR code drawn again at print resolution, replacing the file atomically.
    // `done` receives an empty text on success, else the reason; failures are also shown through
    // the message boxes.
    void savePdfTo(const QString& path, const std::function<void(const QString& error)>& done = {});

    // "Yazdır...": opens the print dialog and prints the shown page to the chosen printer. Does
    // nothing unless canAct().
    void print();
    // Prints the shown page to `printer`, which must live until `done` is called.
    void printTo(QPrinter* printer, const std::function<void(bool ok)>& done = {});

    // Replaces the system print dialog (tests); it returns false when the user cancelled.
    void setPrintDialog(std::function<bool(QPrinter*)> dialog)
    {
        m_printDialog = std::move(dialog);
    }

signals:
    void pdfSaved(const QString& path);
    void printed(bool ok);

private:
    void updateEnabled();

    PreviewWebView* m_browser;
    FileDialogs& m_dialogs;
    MessageBoxes& m_messages;
    QAction* m_savePdf;
    QAction* m_print;
    std::function<bool(QPrinter*)> m_printDialog;
    bool m_printing = false;
};

} // namespace brisolt
