// The viewer's "Doğrulama" column and findings panel: the checks run in the background after the
// list is filled, rows fill in as results arrive, and the list and page answer meanwhile.

#include "engine/BuiltinResources.h"
#include "tests/common/FakeInteraction.h"
#include "tests/common/TestFiles.h"
#include "ui/DocumentCheckPanel.h"
#include "ui/DocumentViewer.h"
#include "ui/TfrmBrisolt.h"
#include "viewer/DocumentListModel.h"
#include "web/PreviewWebView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

using namespace brisolt;
using namespace brisolt::test;

namespace {

constexpr int kTimeout = 60000;

QString signedFixture(const QString& name)
{
    return QStringLiteral(BRISOLT_SIGNATURE_FIXTURES "/") + name;
}

} // namespace

class TestDocumentChecksWindow : public QObject
{
    Q_OBJECT
private slots:
    void columnAndPanelFillInWhileTheListAnswers();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    void copyOrFail(const QString& from, const QString& to)
    {
        QDir().mkpath(QFileInfo(to).absolutePath());
        QVERIFY2(QFile::copy(from, to), qPrintable(from));
    }
    QString verdict(int shownRow) const
    {
        return m_viewer->shownModel()
            ->index(shownRow, DocumentListModel::Validation)
            .data()
            .toString();
    }
    QString panel() const { return m_viewer->checkPanel()->toPlainText(); }
    // Makes `shownRow` the list's current row and waits until its page is on display.
    bool select(int shownRow)
    {
        QSignalSpy shown(m_viewer, &DocumentViewer::documentShown);
        m_list->setCurrentIndex(m_viewer->shownModel()->index(shownRow, 0));
        return m_list->currentIndex().row() == shownRow && shown.wait(kTimeout);
    }

    QTemporaryDir m_dir;
    DocumentViewer* m_viewer = nullptr;
    QTreeView* m_list = nullptr;
};

void TestDocumentChecksWindow::columnAndPanelFillInWhileTheListAnswers()
{
    QVERIFY(m_dir.isValid());
    // The roots the window trusts lie below its program folder.
    copyOrFail(signedFixture(QStringLiteral("roots-ca/ca.pem")),
               path(QStringLiteral("program/guvenilir-kokler/ca.pem")));
    copyOrFail(signedFixture(QStringLiteral("invoice-signed.xml")),
               path(QStringLiteral("gelen/1-imzali.xml")));
    copyOrFail(signedFixture(QStringLiteral("invoice-amount-changed.xml")),
               path(QStringLiteral("gelen/2-degistirilmis.xml")));
    writeBytesOrFail(path(QStringLiteral("gelen/3-imzasiz.xml")),
                     builtinSample(DocumentKind::Invoice).toUtf8());

    // Declared before the window, released before it goes: the checks' thread may be waiting
    // on it.
    QSemaphore hold;
    RecordingMessageBoxes messages;
    ScriptedFileDialogs dialogs;
    TfrmBrisolt window(path(QStringLiteral("program")), path(QStringLiteral("backup")), &messages,
                       &dialogs);
    window.show();
    const auto releaseHold = qScopeGuard([&hold] { hold.release(); });
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    m_viewer = window.documentViewer();
    m_list = window.findChild<QTreeView*>(QStringLiteral("lstBelgeler"));
    QVERIFY(m_list);
    auto* panelWidget = window.findChild<QWidget*>(QStringLiteral("txtDogrulama"));
    QVERIFY(panelWidget);
    QCOMPARE(panelWidget, m_viewer->checkPanel());
    QCOMPARE(m_viewer->shownModel()
                 ->headerData(DocumentListModel::Validation, Qt::Horizontal)
                 .toString(),
             QStringLiteral("Doğrulama"));

    // The checks' only thread is held: the list fills, documents show, and nothing is checked.
    DocumentChecking* checking = m_viewer->checkPanel()->checking();
    checking->thread().start([&hold] { hold.acquire(); });
    QSignalSpy listed(m_viewer, &DocumentViewer::listingFinished);
    QSignalSpy firstShown(m_viewer, &DocumentViewer::documentShown);
    m_viewer->openPaths({path(QStringLiteral("gelen"))});
    QVERIFY(listed.wait(kTimeout));
    QVERIFY(!firstShown.isEmpty() || firstShown.wait(kTimeout));
    QCOMPARE(m_viewer->shownModel()->rowCount(), 3);
    QVERIFY(checking->isRunning());
    QCOMPARE(verdict(0), QString());
    QCOMPARE(panel(), QStringLiteral("Belge doğrulanıyor…"));
    QVERIFY(select(2));
    QCOMPARE(panel(), QStringLiteral("Belge doğrulanıyor…"));
    QCOMPARE(verdict(2), QString());
    hold.release();

    // Rows fill in as results arrive; the panel follows the selected row.
    QTRY_COMPARE_WITH_TIMEOUT(verdict(0), QStringLiteral("✓ Geçerli"), kTimeout);
    // Changed after signing, and its payable amount no longer adds up: two findings.
    QTRY_COMPARE_WITH_TIMEOUT(verdict(1), QStringLiteral("✗ 2 bulgu"), kTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(verdict(2), QStringLiteral("İmzasız"), kTimeout);
    QVERIFY2(panel().startsWith(QStringLiteral("Doğrulama sonucu: İmzasız\n")),
             qPrintable(panel()));
    QVERIFY2(panel().contains(QStringLiteral("İmza yok")), qPrintable(panel()));

    QVERIFY(select(1));
    QVERIFY2(panel().startsWith(QStringLiteral("Doğrulama sonucu: ✗ 2 bulgu\n")),
             qPrintable(panel()));
    QVERIFY2(panel().contains(QStringLiteral("Aritmetik, /Invoice/cac:LegalMonetaryTotal/"
                                             "cbc:PayableAmount: Ödenecek tutar (vergiler dahil "
                                             "tutar) 29.755,47 TRY olmalı; belgede 39.755,47 TRY "
                                             "yazıyor.")),
             qPrintable(panel()));
    QVERIFY2(panel().contains(QStringLiteral("belge imzalandıktan sonra değiştirilmiş")),
             qPrintable(panel()));
    QVERIFY(select(0));
    QVERIFY2(panel().contains(QStringLiteral("sertifika zinciri güvenilir bir köke ulaşıyor")),
             qPrintable(panel()));

    // The column sorts: valid, unsigned, then by the number of findings.
    m_list->sortByColumn(DocumentListModel::Validation, Qt::AscendingOrder);
    QCOMPARE((QStringList{verdict(0), verdict(1), verdict(2)}),
             (QStringList{QStringLiteral("✓ Geçerli"), QStringLiteral("İmzasız"),
                          QStringLiteral("✗ 2 bulgu")}));

    // A new list drops the checks of the old one.
    QVERIFY(listed.count() == 1);
    m_viewer->openPaths({path(QStringLiteral("gelen/3-imzasiz.xml"))});
    QVERIFY(listed.wait(kTimeout));
    QTRY_COMPARE_WITH_TIMEOUT(verdict(0), QStringLiteral("İmzasız"), kTimeout);
    QCOMPARE(m_viewer->shownModel()->rowCount(), 1);

    // The supplier's VKN certified under a root the program folder does not hold: a finding,
    // and the panel says why.
    copyOrFail(signedFixture(QStringLiteral("invoice-signed-forged.xml")),
               path(QStringLiteral("sahte/4-sahte.xml")));
    m_viewer->openPaths({path(QStringLiteral("sahte"))});
    QVERIFY(listed.wait(kTimeout));
    QTRY_COMPARE_WITH_TIMEOUT(verdict(0), QStringLiteral("✗ 1 bulgu"), kTimeout);
    if (m_list->currentIndex().row() != 0)
        QVERIFY(select(0));
    QTRY_VERIFY2_WITH_TIMEOUT(
        panel().contains(QStringLiteral("imzacının sertifikası güvenilen bir köke bağlanmıyor")),
        qPrintable(panel()), kTimeout);
}

int main(int argc, char* argv[])
{
    PreviewWebView::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestDocumentChecksWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "TestDocumentChecksWindow.moc"
