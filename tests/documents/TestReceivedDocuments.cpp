// Received documents: their summary, the stylesheet chosen for each and the page rendered with
// it (an embedded stylesheet, the built-in designed one, the readable page of kinds without one,
// and a hostile stylesheet that tries to read a file).
#include "documents/DefaultDesign.h"
#include "documents/DocumentInputs.h"
#include "documents/DocumentRendering.h"
#include "documents/ReceivedDocument.h"
#include "documents/StylesheetChoice.h"
#include "engine/BuiltinResources.h"
#include "render/Renderer.h"
#include "tests/common/DocumentWaits.h"
#include "tests/common/MarkupDocument.h"
#include "tests/common/ReceivedFixtures.h"
#include "tests/common/ResultChecks.h"
#include "tests/common/TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace brisolt;
using namespace brisolt::test;

namespace {

std::unique_ptr<ReceivedDocument> readText(const QString& text, const QString& filePath = {})
{
    ReceivedDocument::Outcome outcome;
    QString reason;
    auto document = ReceivedDocument::read(text.toUtf8(), filePath, &outcome, &reason);
    if (!document)
        qWarning("not read: %s", qPrintable(reason));
    return document;
}

ChosenStylesheet choose(const ReceivedDocument& document, StylesheetMode mode,
                        const QString& file = {})
{
    StylesheetRequest request;
    request.mode = mode;
    request.file = file;
    const Result<ChosenStylesheet> chosen = chooseStylesheet(document, request);
    if (!chosen) {
        qWarning("no stylesheet: %s", qPrintable(chosen.error()));
        return ChosenStylesheet();
    }
    return chosen.value();
}

using Source = ChosenStylesheet::Source;

} // namespace

class TestReceivedDocuments : public QObject
{
    Q_OBJECT

private slots:
    void summary_data();
    void summary();
    void displayAmount_data();
    void displayAmount();

    void embeddedByName();
    void embeddedByContent();
    void attachmentsThatAreNoStylesheet();
    void embeddedOverTheCap();
    void builtinWhenAsked();
    void builtinWhenNothingElse_data();
    void builtinWhenNothingElse();
    void instructionOfADocumentOnDisk();
    void hostileLinks_data();
    void hostileLinks();
    void receiptsGetTheirOwnPage_data();
    void receiptsGetTheirOwnPage();
    void embeddedOnlyFailsWithoutOne();
    void fileChosenByTheUser();
    void kindsWithoutBuiltin_data();
    void kindsWithoutBuiltin();

    void embeddedStylesheetRenders();
    void builtinDesignedPageHasQrAndCustomer();
    void hostileStylesheetLeaksNothing();
    void readablePageOfAReceiptAdvice();
    void readablePageSpeaksTurkish_data();
    void readablePageSpeaksTurkish();
    void amountsOnTheReadablePage();
    void prepareDocument_data();
    void prepareDocument();

private:
    QTemporaryDir m_dir;
};

void TestReceivedDocuments::summary_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("line");
    QTest::newRow("invoice") << invoiceDocument(QStringLiteral("ABC2024000000123"))
                             << int(ReceivedKind::Invoice)
                             << "e-Fatura|ABC2024000000123|2009-01-05|AAA Anonim Şirketi|"
                                "29.755,47 TRY";
    QString archive = invoiceDocument(QStringLiteral("ARS1"));
    archive.replace(QStringLiteral("<cbc:ProfileID>TICARIFATURA</cbc:ProfileID>"),
                    QStringLiteral("<cbc:ProfileID>EARSIVFATURA</cbc:ProfileID>"));
    QTest::newRow("e-Arşiv") << archive << int(ReceivedKind::Invoice)
                             << "e-Arşiv Fatura|ARS1|2009-01-05|AAA Anonim Şirketi|"
                                "29.755,47 TRY";
    QTest::newRow("despatch") << despatchDocument(QStringLiteral("IRS2024000000001"))
                              << int(ReceivedKind::DespatchAdvice)
                              << "e-İrsaliye|IRS2024000000001|2016-08-14|AAA Anonim Şirketi|";
    QTest::newRow("receipt advice")
        << receiptAdviceDocument(QStringLiteral("YNT1")) << int(ReceivedKind::ReceiptAdvice)
        << "İrsaliye Yanıtı|YNT1|2024-03-05|BBB Limited Şirketi|";
    QTest::newRow("e-SMM invoice") << selfEmploymentInvoiceDocument(QStringLiteral("SMM1"))
                                   << int(ReceivedKind::SelfEmploymentReceipt)
                                   << "Serbest Meslek Makbuzu|SMM1|2009-01-05|AAA Anonim Şirketi|"
                                      "29.755,47 TRY";
    QTest::newRow("e-SMM voucher")
        << voucherDocument(QStringLiteral("SMM2")) << int(ReceivedKind::SelfEmploymentReceipt)
        << "Serbest Meslek Makbuzu|SMM2|2024-04-10|Av. Deniz Kaya|"
           "4.250,00 TRY";
    QTest::newRow("müstahsil") << producerReceiptDocument(QStringLiteral("MM1"))
                               << int(ReceivedKind::CreditNote)
                               << "Müstahsil Makbuzu|MM1|2024-09-02|CCC Gıda Ltd.|18.000,00 TRY";
}

void TestReceivedDocuments::summary()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QString, line);
    const auto document = readText(text);
    QVERIFY(document);
    const DocumentSummary& s = document->summary();
    QCOMPARE(int(s.kind), kind);
    QCOMPARE(QStringList({s.kindTitle, s.number, s.issueDate, s.senderName, s.displayAmount()})
                 .join(QLatin1Char('|')),
             line);
}

void TestReceivedDocuments::displayAmount_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("shown");
    // One format for every amount: two decimals at least, none of the written ones dropped.
    QTest::newRow("small") << "5.5"
                           << "TRY"
                           << "5,50 TRY";
    QTest::newRow("whole") << "26475"
                           << "USD"
                           << "26.475,00 USD";
    QTest::newRow("more decimals than two") << "0.125"
                                            << "EUR"
                                            << "0,125 EUR";
    QTest::newRow("leading zeros and a plus") << "+0012.3"
                                              << "TRY"
                                              << "12,30 TRY";
    QTest::newRow("fraction alone") << ".5"
                                    << "TRY"
                                    << "0,50 TRY";
    QTest::newRow("thousands") << "1234567.00"
                               << "USD"
                               << "1.234.567,00 USD";
    QTest::newRow("three digits") << "999.99"
                                  << ""
                                  << "999,99";
    QTest::newRow("negative") << "-1000"
                              << "TRY"
                              << "-1.000,00 TRY";
    QTest::newRow("not a number") << "yok"
                                  << "TRY"
                                  << "yok TRY";
    QTest::newRow("none") << ""
                          << "TRY"
                          << "";
}

void TestReceivedDocuments::displayAmount()
{
    QFETCH(QString, amount);
    QFETCH(QString, currency);
    QFETCH(QString, shown);
    DocumentSummary s;
    s.payableAmount = amount;
    s.currency = currency;
    QCOMPARE(s.displayAmount(), shown);
}

void TestReceivedDocuments::embeddedByName()
{
    const QByteArray sheet = markerStylesheet(QStringLiteral("GONDEREN"));
    const auto document = readText(withEmbeddedAttachment(invoiceDocument(QStringLiteral("E1")),
                                                          sheet, QStringLiteral("E1.xslt")));
    QVERIFY(document);
    const ChosenStylesheet chosen = choose(*document, StylesheetMode::Auto);
    QCOMPARE(chosen.source, Source::Embedded);
    QCOMPARE(chosen.stylesheet, sheet);
    QCOMPARE(chosen.label, QStringLiteral("Gönderenin tasarımı (E1.xslt)"));
    QCOMPARE(choose(*document, StylesheetMode::Embedded).stylesheet, sheet);
}

void TestReceivedDocuments::embeddedByContent()
{
    const QByteArray sheet = markerStylesheet(QStringLiteral("ICERIK"));
    const auto document = readText(withEmbeddedAttachment(invoiceDocument(QStringLiteral("E2")),
                                                          sheet, QStringLiteral("gorunum.dat")));
    QVERIFY(document);
    const ChosenStylesheet chosen = choose(*document, StylesheetMode::Auto);
    QCOMPARE(chosen.source, Source::Embedded);
    QCOMPARE(chosen.stylesheet, sheet);
}

void TestReceivedDocuments::attachmentsThatAreNoStylesheet()
{
    const QByteArray sheet = markerStylesheet(QStringLiteral("IKINCI"));
    QString text = invoiceDocument(QStringLiteral("E3"));
    // In document order: the stylesheet, then (inserted before it) a PDF, an XML that is no
    // stylesheet, and broken base64 named like a stylesheet.
    text = withEmbeddedAttachment(text, sheet, QStringLiteral("b.xslt"));
    text = withEmbeddedAttachment(text, "<fatura/>", QStringLiteral("veri.xml"));
    text = withEmbeddedAttachment(text, "%PDF-1.4", QStringLiteral("E3.pdf"),
                                  QStringLiteral("application/pdf"));
    const QString broken = QStringLiteral("filename=\"bozuk.xslt\" mimeCode=\"application/xml\">");
    text = withEmbeddedAttachment(text, "x", QStringLiteral("bozuk.xslt"));
    text.replace(broken + QStringLiteral("eA==\n"), broken + QStringLiteral("e!A=*\n"));
    const auto document = readText(text);
    QVERIFY(document);
    EmbeddedStylesheet found;
    QVERIFY(findEmbeddedStylesheet(document->tree(), &found));
    QCOMPARE(found.fileName, QStringLiteral("b.xslt"));
    QCOMPARE(found.bytes, sheet);
}

void TestReceivedDocuments::embeddedOverTheCap()
{
    const QByteArray sheet = markerStylesheet(QStringLiteral("BUYUK"));
    const auto document = readText(withEmbeddedAttachment(invoiceDocument(QStringLiteral("E4")),
                                                          sheet, QStringLiteral("a.xslt")));
    QVERIFY(document);
    EmbeddedStylesheet found;
    QVERIFY(!findEmbeddedStylesheet(document->tree(), &found, sheet.size() - 1));
    QVERIFY(findEmbeddedStylesheet(document->tree(), &found, sheet.size()));
}

void TestReceivedDocuments::builtinWhenAsked()
{
    const auto document = readText(withEmbeddedAttachment(invoiceDocument(QStringLiteral("E5")),
                                                          markerStylesheet(QStringLiteral("M")),
                                                          QStringLiteral("a.xslt")));
    QVERIFY(document);
    const ChosenStylesheet chosen = choose(*document, StylesheetMode::Builtin);
    QCOMPARE(chosen.source, Source::Builtin);
    const Result<QByteArray> defaultDesign = defaultDesignedStylesheet(DocumentKind::Invoice);
    QVERIFY_OK(defaultDesign);
    QCOMPARE(chosen.stylesheet, defaultDesign.value());
    QCOMPARE(chosen.label, QStringLiteral("Standart tasarım"));
}

void TestReceivedDocuments::builtinWhenNothingElse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::newRow("invoice") << invoiceDocument(QStringLiteral("B1")) << int(DocumentKind::Invoice);
    QTest::newRow("despatch") << despatchDocument(QStringLiteral("B2"))
                              << int(DocumentKind::Despatch);
    // An instruction of an archive member has no file to be resolved against.
    QTest::newRow("instruction without a file")
        << QStringLiteral("<?xml-stylesheet type=\"text/xsl\" href=\"yok.xslt\"?>\n") +
               invoiceDocument(QStringLiteral("B3"))
        << int(DocumentKind::Invoice);
}

void TestReceivedDocuments::builtinWhenNothingElse()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    const auto document = readText(text);
    QVERIFY(document);
    const ChosenStylesheet chosen = choose(*document, StylesheetMode::Auto);
    QCOMPARE(chosen.source, Source::Builtin);
    const Result<QByteArray> defaultDesign = defaultDesignedStylesheet(DocumentKind(kind));
    QVERIFY_OK(defaultDesign);
    const QByteArray& designed = defaultDesign.value();
    QVERIFY(!designed.isEmpty());
    QCOMPARE(chosen.stylesheet, designed);
    // Designed, not the bare built-in one: the QR code and customer blocks are filled in.
    QVERIFY(designed.contains("<div id=\"qrcode\""));
    QVERIFY(!builtinStylesheet(DocumentKind(kind)).contains("<div id=\"qrcode\""));
}

void TestReceivedDocuments::instructionOfADocumentOnDisk()
{
    const QString sheetPath = m_dir.filePath(QStringLiteral("bagli.xslt"));
    QVERIFY(writeBytes(sheetPath, markerStylesheet(QStringLiteral("BAGLI"))));
    const QString docPath = m_dir.filePath(QStringLiteral("bagli.xml"));
    const QString text =
        QStringLiteral("<?xml-stylesheet type=\"text/xsl\" href=\"bagli.xslt\"?>\n") +
        invoiceDocument(QStringLiteral("T1"));
    const auto document = readText(text, docPath);
    QVERIFY(document);
    const ChosenStylesheet chosen = choose(*document, StylesheetMode::Auto);
    QCOMPARE(chosen.source, Source::Instruction);
    QCOMPARE(chosen.stylesheetPath, sheetPath);
    QCOMPARE(chosen.label, QStringLiteral("Belgenin bağlı olduğu tasarım (bagli.xslt)"));

    // A missing stylesheet leads to the built-in one, and the line says so.
    const auto missing = readText(
        QString(text).replace(QStringLiteral("bagli.xslt"), QStringLiteral("yok.xslt")), docPath);
    const ChosenStylesheet fallback = choose(*missing, StylesheetMode::Auto);
    QCOMPARE(fallback.source, Source::Builtin);
    QVERIFY(fallback.label.contains(QStringLiteral("yok.xslt okunamadı")));
}

void TestReceivedDocuments::hostileLinks_data()
{
    QTest::addColumn<QString>("target"); // relative to the test's folder unless absolute
    QTest::addColumn<QString>("reason");
    QTest::newRow("device") << "/dev/zero"
                            << "normal bir dosya değil";
    QTest::newRow("FIFO") << "boru.xslt"
                          << "normal bir dosya değil";
    QTest::newRow("folder") << "klasor.xslt"
                            << "normal bir dosya değil";
    QTest::newRow("over 16 MiB") << "iri.xslt"
                                 << "16 MiB sınırından büyük";
    QTest::newRow("network share") << "//sunucu/paylasim/fatura.xslt"
                                   << "yerel bir dosya değil";
    QTest::newRow("missing") << "yok.xslt"
                             << "dosya yok";
}

void TestReceivedDocuments::hostileLinks()
{
    // A received document names a stylesheet that must not be read: it is refused at once and
    // the page falls back to the built-in design, saying why.
    QFETCH(QString, target);
    QFETCH(QString, reason);
    const QString fifo = m_dir.filePath(QStringLiteral("boru.xslt"));
    if (!QFileInfo::exists(fifo))
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("klasor.xslt")));
    QFile big(m_dir.filePath(QStringLiteral("iri.xslt")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    QVERIFY(big.resize(kMaxStylesheetFileBytes + 1)); // sparse: nothing is written
    big.close();

    const QString docPath = m_dir.filePath(QStringLiteral("bagli-kotu.xml"));
    const QByteArray text =
        (QStringLiteral("<?xml-stylesheet type=\"text/xsl\" href=\"%1\"?>\n").arg(target) +
         invoiceDocument(QStringLiteral("H1")))
            .toUtf8();
    QVERIFY(writeBytes(docPath, text));
    const auto document = readText(QString::fromUtf8(text), docPath);
    QVERIFY(document);
    QElapsedTimer clock;
    clock.start();
    const ChosenStylesheet chosen = choose(*document, StylesheetMode::Auto);
    // Asked for explicitly: a refused link costs no waiting.
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(chosen.source, Source::Builtin);
    QVERIFY2(
        chosen.note.startsWith(QStringLiteral("belgenin bağlı olduğu %1 okunamadı (").arg(target)),
        qPrintable(chosen.note));
    QVERIFY2(chosen.note.contains(reason), qPrintable(chosen.note));
    QVERIFY(chosen.note.endsWith(QStringLiteral("; standart tasarım kullanıldı")));
    // The line above the page says once that the standard design is used, and once that the
    // link was not read.
    QCOMPARE(chosen.label,
             QStringLiteral("Standart tasarım; ") +
                 chosen.note.chopped(QStringLiteral("; standart tasarım kullanıldı").size()));
    QCOMPARE(chosen.label.count(QStringLiteral("standart tasarım"), Qt::CaseInsensitive), 1);
    QCOMPARE(chosen.label.count(QStringLiteral("okunamadı")), 1);

    // The whole way gives the built-in page with the note.
    InputDocument input;
    input.displayName = docPath;
    input.filePath = docPath;
    const PreparedDocument prepared = preparedAsync(input, StylesheetRequest());
    QCOMPARE(prepared.status, Status::Done);
    QCOMPARE(prepared.stylesheetNote, chosen.note);
    QVERIFY(prepared.page.html.contains("<div id=\"qrcode\""));
}

void TestReceivedDocuments::receiptsGetTheirOwnPage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::newRow("e-SMM invoice")
        << selfEmploymentInvoiceDocument(QStringLiteral("SMM1")) << "Serbest Meslek Makbuzu";
    QTest::newRow("e-SMM voucher")
        << voucherDocument(QStringLiteral("SMM2")) << "Serbest Meslek Makbuzu";
    QTest::newRow("müstahsil") << producerReceiptDocument(QStringLiteral("MM1"))
                               << "Müstahsil Makbuzu";
}

void TestReceivedDocuments::receiptsGetTheirOwnPage()
{
    // Without a stylesheet of their own, receipts are shown as the readable page under their
    // title, never in the invoice's form, whatever design is asked for.
    QFETCH(QString, text);
    QFETCH(QString, title);
    for (const StylesheetMode mode : {StylesheetMode::Auto, StylesheetMode::Builtin}) {
        LoadedDocument loaded;
        loaded.bytes = text.toUtf8();
        StylesheetRequest request;
        request.mode = mode;
        const PreparedDocument prepared = prepareLoadedDocument(loaded, request);
        QCOMPARE(prepared.status, Status::Done);
        QCOMPARE(prepared.stylesheetLabel,
                 QStringLiteral("Sade görünüm (%1 için standart tasarım yok)").arg(title));
        const MarkupDocument page(prepared.page.html);
        QCOMPARE(page.text(QStringLiteral("//h1")), title);
        QVERIFY(!prepared.page.html.contains("qrcode"));
        QVERIFY(!prepared.page.html.contains("FATURA"));
    }
}

void TestReceivedDocuments::embeddedOnlyFailsWithoutOne()
{
    const auto document = readText(invoiceDocument(QStringLiteral("N1")));
    QVERIFY(document);
    StylesheetRequest request;
    request.mode = StylesheetMode::Embedded;
    const Result<ChosenStylesheet> chosen = chooseStylesheet(*document, request);
    QVERIFY(!chosen);
    QVERIFY(chosen.error().contains(QStringLiteral("no stylesheet of its own")));
}

void TestReceivedDocuments::fileChosenByTheUser()
{
    const QString sheetPath = m_dir.filePath(QStringLiteral("benim.xslt"));
    QVERIFY(writeBytes(sheetPath, markerStylesheet(QStringLiteral("BENIM"))));
    const auto document = readText(withEmbeddedAttachment(
        invoiceDocument(QStringLiteral("F1")), markerStylesheet(QStringLiteral("GONDEREN")),
        QStringLiteral("a.xslt")));
    QVERIFY(document);
    const ChosenStylesheet chosen = choose(*document, StylesheetMode::File, sheetPath);
    QCOMPARE(chosen.source, Source::File);
    QCOMPARE(chosen.stylesheetPath, sheetPath);
    QCOMPARE(chosen.label, QStringLiteral("Seçilen tasarım (benim.xslt)"));
    QVERIFY(chosen.stylesheet.contains("BENIM"));

    StylesheetRequest request{StylesheetMode::File, m_dir.filePath(QStringLiteral("yok.xslt")), {}};
    const Result<ChosenStylesheet> none = chooseStylesheet(*document, request);
    QVERIFY(!none);
    QVERIFY(!none.error().isEmpty());
}

void TestReceivedDocuments::kindsWithoutBuiltin_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("auto") << int(StylesheetMode::Auto);
    QTest::newRow("builtin") << int(StylesheetMode::Builtin);
}

void TestReceivedDocuments::kindsWithoutBuiltin()
{
    QFETCH(int, mode);
    const auto document = readText(receiptAdviceDocument(QStringLiteral("Y1")));
    QVERIFY(document);
    const ChosenStylesheet chosen = choose(*document, StylesheetMode(mode));
    QCOMPARE(chosen.source, Source::ReadablePage);
    QVERIFY(chosen.stylesheet.isEmpty());
    QCOMPARE(chosen.label,
             QStringLiteral("Sade görünüm (İrsaliye Yanıtı için standart tasarım yok)"));
}

void TestReceivedDocuments::embeddedStylesheetRenders()
{
    const auto document = readText(withEmbeddedAttachment(
        invoiceDocument(QStringLiteral("GIB2024000000042")),
        markerStylesheet(QStringLiteral("GONDEREN")), QStringLiteral("x.xslt")));
    QVERIFY(document);
    const RenderResult page =
        renderReceivedDocument(*document, choose(*document, StylesheetMode::Auto));
    QVERIFY2(page.ok, qPrintable(page.error));
    const MarkupDocument html(page.html);
    QCOMPARE(html.text(QStringLiteral("//p[@id='marker']")), QStringLiteral("GONDEREN"));
    QCOMPARE(html.text(QStringLiteral("//p[@id='number']")), QStringLiteral("GIB2024000000042"));
}

void TestReceivedDocuments::builtinDesignedPageHasQrAndCustomer()
{
    const auto document = readText(withEmbeddedAttachment(
        invoiceDocument(QStringLiteral("GIB2024000000043")),
        markerStylesheet(QStringLiteral("GONDEREN")), QStringLiteral("x.xslt")));
    QVERIFY(document);
    const RenderResult page =
        renderReceivedDocument(*document, choose(*document, StylesheetMode::Builtin));
    QVERIFY2(page.ok, qPrintable(page.error));
    const MarkupDocument html(page.html);
    QCOMPARE(html.count(QStringLiteral("//p[@id='marker']")), 0);
    QCOMPARE(html.count(QStringLiteral("//div[@id='qrcode']")), 1);
    QCOMPARE(html.count(QStringLiteral("//table[@id='customerPartyTable']")), 1);
    QVERIFY(page.html.contains("GIB2024000000043"));
}

void TestReceivedDocuments::hostileStylesheetLeaksNothing()
{
    const auto document = readText(withEmbeddedAttachment(
        invoiceDocument(QStringLiteral("KOTU1")), passwdStylesheet(), QStringLiteral("kotu.xslt")));
    QVERIFY(document);
    const ChosenStylesheet chosen = choose(*document, StylesheetMode::Auto);
    QCOMPARE(chosen.source, Source::Embedded);
    const RenderResult page = renderReceivedDocument(*document, chosen);
    QVERIFY(!page.ok);
    QVERIFY(!page.html.contains("root:"));
    QVERIFY(!page.error.contains(QStringLiteral("root:")));
    for (const QString& message : page.messages)
        QVERIFY(!message.contains(QStringLiteral("root:")));
    QVERIFY2(page.messages.join(QLatin1Char('\n')).contains(QStringLiteral("/etc/passwd")),
             qPrintable(page.messages.join(QLatin1Char('\n'))));
}

void TestReceivedDocuments::readablePageOfAReceiptAdvice()
{
    const auto document = readText(receiptAdviceDocument(QStringLiteral("YNT2024000000007")));
    QVERIFY(document);
    const RenderResult page =
        renderReceivedDocument(*document, choose(*document, StylesheetMode::Auto));
    QVERIFY(page.ok);
    QCOMPARE(page.kind, RenderKind::Transformed);
    const MarkupDocument html(page.html);
    QCOMPARE(html.text(QStringLiteral("//h1")), QStringLiteral("İrsaliye Yanıtı"));
    QCOMPARE(html.text(QStringLiteral("//tr[td[1]='Numara'][1]/td[2]")),
             QStringLiteral("YNT2024000000007"));
    QCOMPARE(html.text(QStringLiteral("//tr[td[1]='Alınan miktar']/td[2]")),
             QStringLiteral("10 (birim: C62)"));
    QCOMPARE(html.text(QStringLiteral("//tr[td[1]='Adı'][last()]/td[2]")),
             QStringLiteral("Çelik vida 8 mm"));
    // Nested fields are indented deeper than their group.
    QVERIFY(html.text(QStringLiteral("//tr[td[1]='Mal / hizmet']/td[1]/@style")) !=
            html.text(QStringLiteral("//tr[td[1]='Adı'][last()]/td[1]/@style")));
    // Not the raw tree: no element markup shows as text.
    QVERIFY(!page.html.contains("&lt;cbc:"));
    QVERIFY(!html.evaluate(QStringLiteral("string(//body)")).contains(QStringLiteral("<cbc:")));
}

void TestReceivedDocuments::readablePageSpeaksTurkish_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("date"); // the issue date as the page shows it
    QTest::newRow("application response, accepted") << "2_UYGULAMA_YANITI_KABUL.xml" << QString();
    QTest::newRow("application response, rejected") << "3_UYGULAMA_YANITI_RED.xml" << QString();
    QTest::newRow("receipt advice") << QString() << QStringLiteral("05.03.2024");
}

void TestReceivedDocuments::readablePageSpeaksTurkish()
{
    QFETCH(QString, file);
    QFETCH(QString, date);
    const QByteArray bytes = file.isEmpty()
                                 ? receiptAdviceDocument(QStringLiteral("YNT1")).toUtf8()
                                 : readBytes(fixturePath(QStringLiteral("ubl-tr-samples"), file));
    QVERIFY(!bytes.isEmpty());
    const auto document = readText(QString::fromUtf8(bytes));
    QVERIFY(document);
    const RenderResult page =
        renderReceivedDocument(*document, choose(*document, StylesheetMode::Auto));
    QVERIFY(page.ok);
    const MarkupDocument html(page.html);
    // No label is one of the document's element names ("UBLVersionID", "SenderParty",
    // "StreetName"): every row is labelled in Turkish.
    QSet<QString> elementNames;
    static const QRegularExpression element(QStringLiteral("<(?:[A-Za-z0-9]+:)?([A-Za-z0-9]+)"));
    for (auto it = element.globalMatch(QString::fromUtf8(bytes)); it.hasNext();)
        elementNames.insert(it.next().captured(1));
    const int rows = html.evaluate(QStringLiteral("count(//table[@id='fields']/tr)")).toInt();
    QVERIFY(rows > 10);
    for (int row = 1; row <= rows; ++row) {
        const QString label =
            html.text(QStringLiteral("(//table[@id='fields']/tr)[%1]/td[1]").arg(row));
        QVERIFY2(!label.isEmpty() && !elementNames.contains(label), qPrintable(label));
    }
    // Dates as dd.MM.yyyy, in the rows and in the line under the title.
    const QString issueDate = html.text(QStringLiteral("//tr[td[1]='Düzenleme tarihi']/td[2]"));
    static const QRegularExpression turkishDate(QStringLiteral("^\\d{2}\\.\\d{2}\\.\\d{4}$"));
    QVERIFY2(turkishDate.match(issueDate).hasMatch(), qPrintable(issueDate));
    if (!date.isEmpty())
        QCOMPARE(issueDate, date);
    QVERIFY(html.text(QStringLiteral("//p[@class='sub']")).contains(issueDate));
}

void TestReceivedDocuments::amountsOnTheReadablePage()
{
    // An amount gets the list's one format with its currency; a quantity keeps its unit.
    QString receipt = receiptAdviceDocument(QStringLiteral("YNT2"));
    const QString lineEnd = QStringLiteral("</cac:ReceiptLine>");
    QVERIFY(receipt.contains(lineEnd));
    receipt.replace(lineEnd,
                    QStringLiteral("<cbc:Note>not</cbc:Note><cbc:Dummy>tanimsiz</cbc:Dummy>"
                                   "<cac:Price><cbc:PriceAmount currencyID=\"TRY\">"
                                   "1234.5</cbc:PriceAmount></cac:Price>") +
                        lineEnd);
    const auto document = readText(receipt);
    QVERIFY(document);
    const RenderResult page =
        renderReceivedDocument(*document, choose(*document, StylesheetMode::Auto));
    QVERIFY(page.ok);
    const MarkupDocument html(page.html);
    QCOMPARE(html.text(QStringLiteral("//tr[td[1]='Birim fiyat']/td[2]")),
             QStringLiteral("1.234,50 TRY"));
    // An element the page has no label for gets a generic Turkish one.
    QCOMPARE(html.text(QStringLiteral("//tr[td[2]='tanimsiz']/td[1]")),
             QStringLiteral("Diğer alan"));
}

void TestReceivedDocuments::prepareDocument_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("label");
    QTest::newRow("embedded") << withEmbeddedAttachment(invoiceDocument(QStringLiteral("P1")),
                                                        markerStylesheet(QStringLiteral("M")),
                                                        QStringLiteral("p.xslt"))
                                     .toUtf8()
                              << int(Status::Done) << "Gönderenin tasarımı (p.xslt)";
    QTest::newRow("receipt advice")
        << receiptAdviceDocument(QStringLiteral("P2")).toUtf8() << int(Status::Done)
        << "Sade görünüm (İrsaliye Yanıtı için standart tasarım yok)";
    QTest::newRow("hostile") << withEmbeddedAttachment(invoiceDocument(QStringLiteral("P3")),
                                                       passwdStylesheet(), QStringLiteral("k.xslt"))
                                    .toUtf8()
                             << int(Status::Failed) << "Gönderenin tasarımı (k.xslt)";
    QTest::newRow("not UBL") << QByteArrayLiteral("<a/>") << int(Status::Skipped) << "";
    QTest::newRow("broken") << QByteArrayLiteral("<a>") << int(Status::Failed) << "";
}

void TestReceivedDocuments::prepareDocument()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    QFETCH(QString, label);
    LoadedDocument loaded;
    loaded.input.displayName = QStringLiteral("bellek.xml");
    loaded.input.stem = QStringLiteral("bellek");
    loaded.bytes = bytes;
    const PreparedDocument prepared = prepareLoadedDocument(loaded, StylesheetRequest());
    QCOMPARE(int(prepared.status), status);
    QCOMPARE(prepared.stylesheetLabel, label);
    QCOMPARE(prepared.reason.isEmpty(), status == int(Status::Done));
    QCOMPARE(prepared.page.ok, status == int(Status::Done));
}

QTEST_GUILESS_MAIN(TestReceivedDocuments)
#include "TestReceivedDocuments.moc"
