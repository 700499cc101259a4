// The authority's schemas, compiled from the embedded files without reaching anything else: the
// authority's sample invoices and the built-in samples pass, an unknown element and a value of
// the wrong type are reported on their line with libxml2's text.
#include "authority/SchemaValidation.h"
#include "engine/BuiltinResources.h"
#include "xml/SafeXml.h"

#include <QFile>
#include <QTest>

#include <libxml/tree.h>

using namespace brisolt;
using namespace brisolt::validation;

namespace {

QByteArray readFixture(const QString& name)
{
    // The path is the test-data directory fixed at build time plus the samples folder, and a
    // fixture that cannot be opened ends the whole test program through qFatal instead of failing
    // one row.
    QFile file(QStringLiteral(BRISOLT_TEST_DATA_DIR "/ubl-tr-samples/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

XmlDoc parse(const QByteArray& bytes)
{
    QString error;
    // The parser reports failure with a null document and fills `error`; the warning only puts
    // that text in the log, and callers then fail on QVERIFY(doc).
    XmlDoc doc = parseXmlSafely(bytes, QString(), {}, &error);
    if (!doc)
        qWarning("not parsed: %s", qPrintable(error));
    return doc;
}

// One "line: message" line for each finding, so a failing QVERIFY2 shows every schema error at
// once; an empty list gives an empty string.
QString describe(const QList<SchemaError>& errors)
{
    QStringList lines;
    for (const SchemaError& e : errors)
        lines << QStringLiteral("%1: %2").arg(e.line).arg(e.message);
    return lines.join(u'\n');
}

// The built-in invoice sample with `element` put in on a line of its own after cbc:ProfileID;
// `line` is set to that line's number.
QByteArray sampleWith(const QString& element, int* line)
{
    QString text = builtinSample(DocumentKind::Invoice);
    const QString anchor = QStringLiteral("</cbc:ProfileID>");
    const qsizetype at = text.indexOf(anchor) + anchor.size();
    text.insert(at, QStringLiteral("\n\t") + element);
    *line = int(text.left(at).count(u'\n')) + 2;
    // The parser takes bytes, so the edited text goes back to UTF-8.
    return text.toUtf8();
}

} // namespace

// Every slot uses the one set from SchemaSet::shared(), so the schemas are checked as they are
// compiled once and then validate each document.
class TestSchemaValidation : public QObject
{
    Q_OBJECT

private slots:
    void compilesFromEmbeddedFilesOnly();
    void authoritySamplesPass_data();
    void authoritySamplesPass();
    void builtinSamplesPass_data();
    void builtinSamplesPass();
    void unknownElementNamedOnItsLine();
    void valueOfTheWrongType();
    void envelopeValidatesItsDocument();
    void unknownRoot();
    void linesAreNotClipped_data();
    void linesAreNotClipped();
};

void TestSchemaValidation::compilesFromEmbeddedFilesOnly()
{
    const SchemaSet& set = SchemaSet::shared();
    QVERIFY2(set.isUsable(), qPrintable(set.error()));
    // An empty list means the set recorded no refused loads while it compiled.
    QCOMPARE(set.refusedLoads(), QStringList());
    // Each listed main, common and envelope schema must appear among the loaded files.
    const QStringList loaded = set.loadedFiles();
    for (const char* file :
         {"xsd/maindoc/UBL-Invoice-2.1.xsd", "xsd/maindoc/UBL-DespatchAdvice-2.1.xsd",
          "xsd/common/UBL-CommonAggregateComponents-2.1.xsd", "xsd/common/UBL-XAdESv132-2.1.xsd",
          "envelope-xsd/Envelope/PackageProxy_1_2.xsd", "envelope-xsd/Envelope/Package_1_2.xsd",
          "envelope-xsd/HRXML/UserAccount.xsd"})
        QVERIFY2(loaded.contains(QString::fromLatin1(file)), file);
    // The envelope's import of "UBL-Invoice-2.1.xsd" from its own folder is the maindoc file.
    QVERIFY(!loaded.contains(QStringLiteral("envelope-xsd/Envelope/UBL-Invoice-2.1.xsd")));
}

// Each row is named after its file, so a failure names the sample that broke.
void TestSchemaValidation::authoritySamplesPass_data()
{
    QTest::addColumn<QString>("file");
    for (const char* name :
         {"1_TEMEL_FATURA.xml", "2_TICARI_FATURA.xml", "3_TICARI_FATURA.xml",
          "6_TEMEL_FATURA_KDV_SIFIR.xml", "7_TEMEL_FATURA_IADE.xml", "7_TICARI_FATURA.xml",
          "TEKNOLOJI_DESTEK.xml", "1_TEMEL_FATURA_ZARF.xml", "4_KULLANICI_ACMA.xml"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestSchemaValidation::authoritySamplesPass()
{
    QFETCH(QString, file);
    XmlDoc doc = parse(readFixture(file));
    QVERIFY(doc);
    // An empty list is a pass, and describe() lists every finding when it is not.
    const QList<SchemaError> errors = SchemaSet::shared().validate(doc.get());
    QVERIFY2(errors.isEmpty(), qPrintable(describe(errors)));
}

void TestSchemaValidation::builtinSamplesPass_data()
{
    QTest::addColumn<DocumentKind>("kind");
    QTest::newRow("invoice") << DocumentKind::Invoice;
    QTest::newRow("despatch") << DocumentKind::Despatch;
}

void TestSchemaValidation::builtinSamplesPass()
{
    QFETCH(DocumentKind, kind);
    XmlDoc doc = parse(builtinSample(kind).toUtf8());
    QVERIFY(doc);
    const QList<SchemaError> errors = SchemaSet::shared().validate(doc.get());
    QVERIFY2(errors.isEmpty(), qPrintable(describe(errors)));
}

// cbc:Renk is not in the schema. Exactly one error is expected, on the line sampleWith computed.
// Its message joins the Turkish prefix, the element's name and libxml2's own text, and its node is
// the inserted element itself.
void TestSchemaValidation::unknownElementNamedOnItsLine()
{
    int line = 0;
    XmlDoc doc = parse(sampleWith(QStringLiteral("<cbc:Renk>mavi</cbc:Renk>"), &line));
    QVERIFY(doc);
    const QList<SchemaError> errors = SchemaSet::shared().validate(doc.get());
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().line, line);
    QVERIFY2(errors.first().message.startsWith(
                 QStringLiteral("Şemada olmayan, yerinde olmayan ya da eksik eleman: ")),
             qPrintable(errors.first().message));
    QVERIFY2(errors.first().message.contains(QStringLiteral("Renk")),
             qPrintable(errors.first().message));
    QVERIFY2(errors.first().message.contains(QStringLiteral("This element is not expected")),
             qPrintable(errors.first().message));
    QVERIFY(errors.first().node);
    // libxml2 keeps names as xmlChar strings, so the name is cast to char to be compared as bytes.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(errors.first().node->name)),
             QByteArray("Renk"));
}

void TestSchemaValidation::valueOfTheWrongType()
{
    QString text = builtinSample(DocumentKind::Invoice);
    const QString date = QStringLiteral("<cbc:IssueDate>2009-01-05</cbc:IssueDate>");
    QVERIFY(text.contains(date));
    // The line is counted before the replacement, and the new date has no newline, so the element
    // stays on that line.
    const int line = int(text.left(text.indexOf(date)).count(u'\n')) + 1;
    text.replace(date, QStringLiteral("<cbc:IssueDate>05.01.2009</cbc:IssueDate>"));
    XmlDoc doc = parse(text.toUtf8());
    QVERIFY(doc);
    const QList<SchemaError> errors = SchemaSet::shared().validate(doc.get());
    // Only the first error is checked, so further findings on the same value do not fail the test.
    QVERIFY(!errors.isEmpty());
    QCOMPARE(errors.first().line, line);
    QVERIFY2(errors.first().message.startsWith(QStringLiteral("Değer şemadaki türüne uymuyor: ")),
             qPrintable(errors.first().message));
    QVERIFY2(errors.first().message.contains(QStringLiteral("05.01.2009")),
             qPrintable(errors.first().message));
}

void TestSchemaValidation::envelopeValidatesItsDocument()
{
    // The envelope's ElementList validates its documents strictly: a fault in the invoice inside
    // is reported on the invoice's node.
    QByteArray bytes = readFixture(QStringLiteral("1_TEMEL_FATURA_ZARF.xml"));
    const QByteArray from = "<cbc:ProfileID>";
    QVERIFY(bytes.contains(from));
    // Every occurrence of the opening tag gets cbc:Renk placed before it, in the invoice carried
    // inside the envelope.
    bytes.replace(from, "<cbc:Renk>mavi</cbc:Renk><cbc:ProfileID>");
    XmlDoc doc = parse(bytes);
    QVERIFY(doc);
    const QList<SchemaError> errors = SchemaSet::shared().validate(doc.get());
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.first().message.contains(QStringLiteral("Renk")));
    // The reported node's parent being Invoice shows the finding points into the inner document,
    // not the envelope.
    QVERIFY(errors.first().node && errors.first().node->parent);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(errors.first().node->parent->name)),
             QByteArray("Invoice"));
}

void TestSchemaValidation::unknownRoot()
{
    XmlDoc doc = parse("<Fatura xmlns=\"urn:example:other\"><No>1</No></Fatura>");
    QVERIFY(doc);
    const QList<SchemaError> errors = SchemaSet::shared().validate(doc.get());
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().line, 1);
    QVERIFY2(
        errors.first().message.startsWith(QStringLiteral("Kök eleman şemalarda tanımlı değil")),
        qPrintable(errors.first().message));
}

void TestSchemaValidation::linesAreNotClipped_data()
{
    // The built-in invoice with `replacement` for `anchor`, moved down to `line` by blank lines;
    // the element that breaks the schema starts `replacement`, and the message names `named`.
    // libxml2 keeps line numbers in 16 bits unless asked not to.
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("named");
    // The replacement puts the unknown element first and then writes the anchor back, so the
    // element sits just before that cbc:ID.
    const QString id = QStringLiteral("<cbc:ID>GIB");
    QTest::newRow("unknown element, line 70,000")
        << id << QStringLiteral("<cbc:Renk>mavi</cbc:Renk>") + id << 70000
        << QStringLiteral("Renk");
    // 65,536 is the first line a 16-bit counter cannot hold, since its largest value is 65,535.
    QTest::newRow("unknown element, line 65,536")
        << id << QStringLiteral("<cbc:Renk/>") + id << 65536 << QStringLiteral("Renk");
    // "belki" is not a boolean, so the value breaks the element's type and the message quotes it.
    QTest::newRow("value of the wrong type, line 140,000")
        << QStringLiteral("<cbc:CopyIndicator>false</cbc:CopyIndicator>")
        << QStringLiteral("<cbc:CopyIndicator>belki</cbc:CopyIndicator>") << 140000
        << QStringLiteral("belki");
}

void TestSchemaValidation::linesAreNotClipped()
{
    QFETCH(QString, anchor);
    QFETCH(QString, replacement);
    QFETCH(int, line);
    QFETCH(QString, named);
    QString text = builtinSample(DocumentKind::Invoice);
    const qsizetype at = text.indexOf(anchor);
    // indexOf gives -1 when the anchor is missing, and that fails here instead of editing at a
    // wrong place.
    QVERIFY(at > 0);
    text.remove(at, anchor.size());
    // The anchor is gone, so `at` is where the replacement will start, and lineHere is that line's
    // number.
    const int lineHere = int(text.left(at).count(u'\n')) + 1;
    text.insert(at, QString(line - lineHere, u'\n') + replacement);
    XmlDoc doc = parse(text.toUtf8());
    QVERIFY(doc);
    const QList<SchemaError> errors = SchemaSet::shared().validate(doc.get());
    QVERIFY(!errors.isEmpty());
    // Only the first error's line is compared, because a clipped line number would differ from
    // `line` there.
    QCOMPARE(errors.first().line, line);
    QVERIFY2(errors.first().message.contains(named), qPrintable(errors.first().message));
}

// The macro supplies main() with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestSchemaValidation)
#include "TestSchemaValidation.moc"
