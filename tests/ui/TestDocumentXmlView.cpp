// The XML view of "Belge Görüntüle": the "Belge / XML" switch shows the selected document's own
// XML in place of the page (a document of an envelope under the envelope's header, a broken file
// as written), read in the background; its find field matches the Turkish way, steps through the
// matches both ways and highlights those on screen.
#include "tests/common/FakeInteraction.h"
#include "tests/common/ReceivedFixtures.h"
#include "tests/common/TestFiles.h"
#include "ui/DocumentViewer.h"
#include "ui/DocumentXmlView.h"
#include "viewer/DocumentListModel.h"
#include "web/PreviewWebView.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

using namespace brisolt;
using namespace brisolt::test;

namespace {

// Tests DocumentXmlView on its own and inside a DocumentViewer built from test fakes. Each test
// writes its XML into a fresh temporary folder, shows it, and waits on QSignalSpy for the view's
// xmlShown signal or the viewer's listingFinished signal before checking the text, matches,
// selection and highlights. init creates the folder, the fakes and a shown viewer for every test.
// cleanup destroys them in reverse order. Every wait is bounded by kTimeout milliseconds, so a
// load that never finishes fails the check instead of hanging.
constexpr int kTimeout = 60000;

// Every chooser returns an empty result, so no dialog opens during a test; documents reach the
// viewer only through openPaths.
class NoDocumentDialogs : public DocumentDialogs
{
public:
    QStringList openDocuments() override { return {}; }
    QString openFolder() override { return {}; }
    QString chooseOutputFolder() override { return {}; }
};

// Both the display name and the file path are set to the same path; the other fields keep their
// defaults.
InputDocument fileInput(const QString& path)
{
    InputDocument input;
    input.displayName = path;
    input.filePath = path;
    return input;
}

// Shows `input` in `view` and waits until its XML is in place.
bool showAndWait(DocumentXmlView& view, const InputDocument& input)
{
    // The spy exists before showDocument is called, so an emission during the call is still
    // caught; the result is false if nothing arrives within kTimeout.
    QSignalSpy shown(&view, &DocumentXmlView::xmlShown);
    view.showDocument(input);
    return shown.wait(kTimeout);
}

// The text a match covers.
QString matchText(const DocumentXmlView& view, int match)
{
    // The length comes from the find field, so this assumes a match covers as many characters as
    // the needle; the Turkish pairs used here (ı/I, i/İ) are one character each, so "ışık" marks
    // exactly the four characters of "IŞIK".
    const QString all = view.textView()->toPlainText();
    const int length = int(view.findField()->text().size());
    return all.mid(view.matchPositions().at(match), length);
}

} // namespace

class TestDocumentXmlView : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void findsTheTurkishWay_data();
    void findsTheTurkishWay();
    void stepsBothWaysAndWraps();
    void highlightsOnlyWhatIsOnScreen();
    void switchShowsTheRowsXml();

private:
    // An empty string means the write failed, which callers can check with QVERIFY.
    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString p = m_dir->filePath(name);
        return writeBytes(p, bytes) ? p : QString();
    }
    // Waits for the listing of the given paths to finish, with the spy connected before openPaths
    // starts it.
    bool openAndWait(const QStringList& paths)
    {
        QSignalSpy finished(m_viewer.get(), &DocumentViewer::listingFinished);
        m_viewer->openPaths(paths);
        return finished.wait(kTimeout);
    }
    // Searches all descendants of the viewer by object name; a missing control logs its name and
    // returns null.
    template <typename T> T* find(const char* name) const
    {
        T* widget = m_viewer->findChild<T*>(QLatin1String(name));
        if (!widget)
            qWarning("no control named %s", name);
        return widget;
    }

    // Each test gets new instances from init; the viewer is built from references to the dialogs
    // and message boxes, so it must go before them.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RecordingMessageBoxes> m_messages;
    std::unique_ptr<ScriptedFileDialogs> m_dialogs;
    std::unique_ptr<NoDocumentDialogs> m_documentDialogs;
    std::unique_ptr<DocumentViewer> m_viewer;
};

void TestDocumentXmlView::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_messages = std::make_unique<RecordingMessageBoxes>();
    m_dialogs = std::make_unique<ScriptedFileDialogs>();
    m_documentDialogs = std::make_unique<NoDocumentDialogs>();
    // The dialogs and message boxes are passed by reference, the document dialogs by pointer, and
    // the last argument is null.
    m_viewer =
        std::make_unique<DocumentViewer>(*m_dialogs, m_documentDialogs.get(), *m_messages, nullptr);
    m_viewer->resize(1300, 700);
    m_viewer->show();
    // The window is shown at a fixed size and exposed before any test runs, because visibility and
    // on-screen highlighting depend on it.
    QVERIFY(QTest::qWaitForWindowExposed(m_viewer.get()));
}

void TestDocumentXmlView::cleanup()
{
    // The viewer is destroyed first because it holds references to the objects reset after it.
    m_viewer.reset();
    m_documentDialogs.reset();
    m_dialogs.reset();
    m_messages.reset();
    m_dir.reset();
}

// Each row gives a needle and the texts it must match, in document order, within the sample in
// findsTheTurkishWay.
void TestDocumentXmlView::findsTheTurkishWay_data()
{
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QStringList>("found");

    QTest::newRow("dotless lower finds every case")
        << QStringLiteral("ışık")
        << QStringList{QStringLiteral("IŞIK"), QStringLiteral("ışık"), QStringLiteral("Işık")};
    QTest::newRow("upper finds lower")
        << QStringLiteral("IŞIK")
        << QStringList{QStringLiteral("IŞIK"), QStringLiteral("ışık"), QStringLiteral("Işık")};
    QTest::newRow("dotted capital")
        << QStringLiteral("istanbul")
        << QStringList{QStringLiteral("İSTANBUL"), QStringLiteral("istanbul")};
    // "NOT" hits the opening and the closing Not tag, so the same text appears twice.
    QTest::newRow("tag names in any case")
        << QStringLiteral("NOT") << QStringList{QStringLiteral("Not"), QStringLiteral("Not")};
    // "çay" does not occur, so there are no matches and the label shows the not-found text.
    QTest::newRow("nothing") << QStringLiteral("çay") << QStringList();
}

void TestDocumentXmlView::findsTheTurkishWay()
{
    QFETCH(QString, needle);
    QFETCH(QStringList, found);
    const QString file = write(QStringLiteral("b.xml"),
                               QStringLiteral("<Belge><Not>IŞIK ışık Işık</Not><Yer>İSTANBUL "
                                              "istanbul</Yer></Belge>")
                                   .toUtf8());
    // The view is never shown; searching works on the loaded text alone.
    DocumentXmlView view;
    QVERIFY(showAndWait(view, fileInput(file)));
    view.findField()->setText(needle);
    QCOMPARE(view.matchCount(), found.size());
    QStringList texts;
    for (int i = 0; i < view.matchCount(); ++i)
        texts << matchText(view, i);
    QCOMPARE(texts, found);
    auto* label = view.findChild<QLabel*>(QStringLiteral("lblXmlBulunan"));
    // The label reads current over total, counting from 1.
    QCOMPARE(label->text(), found.isEmpty() ? QStringLiteral("Bulunamadı")
                                            : QStringLiteral("1 / %1").arg(found.size()));
    // The first match is selected.
    if (!found.isEmpty())
        QCOMPARE(view.textView()->textCursor().selectedText(), found.first());
}

void TestDocumentXmlView::stepsBothWaysAndWraps()
{
    // The needle "<b>x" occurs three times, so stepping runs 0 → 1 → 2 → 0 → 2 → 1.
    const QString file = write(QStringLiteral("b.xml"), "<a><b>x1</b><b>x2</b><b>x3</b></a>");
    DocumentXmlView view;
    view.show();
    QVERIFY(showAndWait(view, fileInput(file)));
    QLineEdit* field = view.findField();
    field->setFocus();
    // Typing character by character reruns the search on each change, so the field needs focus.
    QTest::keyClicks(field, QStringLiteral("<b>x"));
    QCOMPARE(view.matchCount(), 3);
    QCOMPARE(view.currentMatch(), 0);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(view.currentMatch(), 1);
    QTest::mouseClick(view.findChild<QPushButton*>(QStringLiteral("btnXmlSonraki")),
                      Qt::LeftButton);
    QCOMPARE(view.currentMatch(), 2);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(view.currentMatch(), 0); // around to the first
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(view.currentMatch(), 2); // back around to the last
    QTest::mouseClick(view.findChild<QPushButton*>(QStringLiteral("btnXmlOnceki")), Qt::LeftButton);
    QCOMPARE(view.currentMatch(), 1);
    QCOMPARE(view.textView()->textCursor().selectionStart(), view.matchPositions().at(1));
    // Typing on keeps the match where it is when it still matches.
    QTest::keyClicks(field, QStringLiteral("2"));
    QCOMPARE(view.matchCount(), 1);
    QCOMPARE(view.textView()->textCursor().selectedText(), QStringLiteral("<b>x2"));
    // The text is read-only.
    QTest::keyClicks(view.textView(), QStringLiteral("zzz"));
    QVERIFY(!view.textView()->toPlainText().contains(QStringLiteral("zzz")));
}

void TestDocumentXmlView::highlightsOnlyWhatIsOnScreen()
{
    const QString invoice = invoiceWithLines(QStringLiteral("UZN2024000003000"), 3000);
    const QString file = write(QStringLiteral("uzun.xml"), invoice.toUtf8());
    // The first line repeated, the sample's other lines after it.
    const int lines = int(invoice.count(QStringLiteral("<cac:InvoiceLine>")));
    // The count is used later as the expected number of matches.
    QVERIFY(lines > 3000);
    DocumentXmlView view;
    view.resize(800, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy shown(&view, &DocumentXmlView::xmlShown);
    view.showDocument(fileInput(file));
    // Read in the background: the call returned before the XML was there.
    QVERIFY(view.isLoading());
    QVERIFY(shown.wait(kTimeout));
    QVERIFY(!view.isLoading());
    // More than twenty text lines per invoice line shows the XML is laid out over many lines
    // rather than kept as written.
    QVERIFY(view.textView()->blockCount() > 3000 * 20);

    // An upper-case needle, namespace prefix included, still finds every lower-case tag.
    view.findField()->setText(QStringLiteral("<CAC:INVOICELINE>"));
    QCOMPARE(view.matchCount(), lines);
    // Fewer than 100 highlights among thousands of matches shows that only the visible part is
    // marked.
    QVERIFY2(view.highlightedCount() > 0 && view.highlightedCount() < 100,
             qPrintable(QString::number(view.highlightedCount())));
    // Back around to the last match: the view follows it and highlights what is around it.
    view.findPrevious();
    QCOMPARE(view.currentMatch(), lines - 1);
    QApplication::processEvents();
    QVERIFY(view.textView()->verticalScrollBar()->value() > 0);
    QVERIFY(view.highlightedCount() > 0);
    const QList<QTextEdit::ExtraSelection> marks = view.textView()->extraSelections();
    // One of the extra selections must start exactly at the last match, which is now on screen.
    QVERIFY(std::any_of(marks.cbegin(), marks.cend(), [&](const QTextEdit::ExtraSelection& s) {
        return s.cursor.selectionStart() == view.matchPositions().last();
    }));

    // Another document in its place: the long text gone, the search run again on the new one.
    const QString small = write(QStringLiteral("kisa.xml"), "<a><InvoiceLine/></a>");
    QVERIFY(showAndWait(view, fileInput(small)));
    // The small file is indented by two spaces and ends with a newline. The old needle no longer
    // matches, so the count and the highlights drop to zero.
    QCOMPARE(view.textView()->toPlainText(), QStringLiteral("<a>\n  <InvoiceLine/>\n</a>\n"));
    QCOMPARE(view.matchCount(), 0);
    QCOMPARE(view.highlightedCount(), 0);
}

void TestDocumentXmlView::switchShowsTheRowsXml()
{
    // The envelope holds two invoices, which this test expects to list as separate rows.
    const QString envelope =
        write(QStringLiteral("1-zarf.xml"),
              envelopeDocument({invoiceDocument(QStringLiteral("ZRF0000000000001")),
                                invoiceDocument(QStringLiteral("ZRF0000000000002"))})
                  .toUtf8());
    QVERIFY(!envelope.isEmpty());
    write(QStringLiteral("2-bozuk.xml"), "<Invoice>\n<ID>\n</Invoice>");
    QVERIFY(openAndWait({m_dir->path()}));
    auto* list = find<QTreeView>("lstBelgeler");
    // Rows 0 and 1 are the envelope's two documents and row 2 is the broken file.
    QCOMPARE(list->model()->rowCount(), 3);

    auto* xmlButton = find<QPushButton>("btnXmlGorunum");
    auto* pageButton = find<QPushButton>("btnBelgeGorunum");
    QCOMPARE(xmlButton->text(), QStringLiteral("XML"));
    QCOMPARE(pageButton->text(), QStringLiteral("Belge"));
    QVERIFY(pageButton->isChecked());
    // The viewer starts on the page: the browser is visible and the XML view is hidden.
    QVERIFY(m_viewer->browser()->isVisible());
    DocumentXmlView* view = m_viewer->xmlView();
    QVERIFY(!view->isVisible());

    // The envelope's second document, then the switch.
    list->setCurrentIndex(list->model()->index(1, 0));
    // The spy is connected before the click because the click starts the load.
    QSignalSpy shown(view, &DocumentXmlView::xmlShown);
    QTest::mouseClick(xmlButton, Qt::LeftButton);
    QVERIFY(xmlButton->isChecked() && !pageButton->isChecked());
    QVERIFY(view->isVisible());
    QVERIFY(!m_viewer->browser()->isVisible());
    QVERIFY(shown.wait(kTimeout));
    QString text = view->textView()->toPlainText();
    QVERIFY(text.startsWith(QStringLiteral("<!-- Zarfın başlığı -->")));
    QVERIFY(text.contains(QStringLiteral("<cbc:ID>ZRF0000000000002</cbc:ID>")));
    QVERIFY(!text.contains(QStringLiteral("ZRF0000000000001")));

    // Another row while the XML is shown: its XML follows.
    list->setCurrentIndex(list->model()->index(0, 0));
    // The same spy is reused; wait returns only on a new emission.
    QVERIFY(shown.wait(kTimeout));
    text = view->textView()->toPlainText();
    QVERIFY(text.contains(QStringLiteral("<cbc:ID>ZRF0000000000001</cbc:ID>")));
    QVERIFY(!text.contains(QStringLiteral("ZRF0000000000002")));

    // The broken file as written, with the parser's line.
    list->setCurrentIndex(list->model()->index(2, 0));
    QVERIFY(shown.wait(kTimeout));
    // The broken file is shown byte for byte, without the indentation applied to well-formed XML.
    QCOMPARE(view->textView()->toPlainText(), QStringLiteral("<Invoice>\n<ID>\n</Invoice>"));
    auto* note = view->findChild<QLabel*>(QStringLiteral("lblXmlNotu"));
    QVERIFY2(note->text().startsWith(QStringLiteral("XML yapısı bozuk: satır 3")),
             qPrintable(note->text()));

    // Back to the page.
    QTest::mouseClick(pageButton, Qt::LeftButton);
    QVERIFY(m_viewer->browser()->isVisible());
    QVERIFY(!view->isVisible());
}

// Uses a hand-written main so the preview scheme is registered and OpenGL contexts are shared
// before QApplication exists, as Qt WebEngine requires.
int main(int argc, char* argv[])
{
    PreviewWebView::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestDocumentXmlView test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestDocumentXmlView.moc"
