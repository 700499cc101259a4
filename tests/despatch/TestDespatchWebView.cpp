#include "engine/BuiltinResources.h"
#include "engine/DesignSession.h"
#include "tests/common/WebPageWaits.h"
#include "web/PreviewWebView.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>

using namespace brisolt;
using namespace brisolt::test;
using namespace Qt::StringLiterals;

// The despatch preview as the window runs it (default design, built-in sample) in the real web
// view: the page's own QR library draws the code from the despatch advice's QR text.
class TestDespatchWebView : public QObject
{
    Q_OBJECT
private slots:
    void designedSampleShowsItsQrCode();
};

void TestDespatchWebView::designedSampleShowsItsQrCode()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const std::unique_ptr<DesignSession> session =
        DesignSession::start(folder.filePath(u"program"_s), folder.filePath(u"backup"_s));
    PreviewWebView view;
    previewWithQrCode(*session, DocumentKind::Despatch, view);
    if (QTest::currentTestFailed())
        return;

    // The QR text is a JSON object of the ten members, in their order.
    const QVariantList qr =
        evaluate(view.page(), u"(function(){var d=JSON.parse(document.getElementById('qrvalue')"
                              ".textContent);return [Object.keys(d).join(','), d.no, d.ettn, "
                              "d.sevkzamani];})()"_s)
            .toList();
    QCOMPARE(qr.size(), 4);
    QCOMPARE(qr.at(0).toString(),
             u"vkntckn,avkntckn,senaryo,tip,tarih,no,ettn,sevktarihi,sevkzamani,tasiyicivkn"_s);
    QCOMPARE(qr.at(1).toString(), u"GIB2016000000011"_s);
    QCOMPARE(qr.at(2).toString(), u"F47AC10B-58CC-4372-A567-0E02B2C3D479"_s);
    QCOMPARE(qr.at(3).toString(), u"09:00:00"_s);

    // The default design puts the customer block on the left and the bank notes at the bottom.
    QCOMPARE(evaluate(view.page(),
                      u"document.querySelectorAll('pnlAliciInfo_sol #customerPartyTable').length"_s)
                 .toInt(),
             1);
    QCOMPARE(evaluate(view.page(), u"document.querySelector('pnlBanka').textContent.trim()"_s)
                 .toString(),
             u"BANKA\u00a0BİLGİSİ"_s);
}

int main(int argc, char* argv[])
{
    PreviewWebView::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestDespatchWebView test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestDespatchWebView.moc"
