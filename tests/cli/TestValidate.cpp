// Runs `brisolt-cli validate`: documents signed with xmlsec1 and a throwaway certificate whose
// serialNumber is the supplier's VKN (valid, and changed after signing), unsigned ones, an
// unknown element, a wrong profile, envelopes, folders, the authority's samples, the JSON and
// text outputs and the exit codes, a document whose checks cross the worker's caps beside others
// checked at once. A document the rules reject still converts as it is.

#include "engine/BuiltinResources.h"
#include "tests/common/HostileXml.h"
#include "tests/common/ReceivedFixtures.h"
#include "tests/common/TestFiles.h"
#include "worker/RenderService.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace brisolt;
using namespace brisolt::test;

namespace {

// Outcome of one run of the built tool. exitCode stays -1 after a timeout or an abnormal exit, so
// it can never equal an expected 0, 1 or 2.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
    QJsonArray json; // of a --format json run
};

// Starts BRISOLT_CLI_PATH with the given arguments and environment, and waits up to five minutes.
// On timeout the process is killed and reaped, and the returned Run has only err set.
Run runCli(const QStringList& arguments,
           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(BRISOLT_CLI_PATH), arguments);
    Run run;
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("brisolt-cli did not finish");
        return run;
    }
    // A crash reports -1 instead of whatever exitCode() holds for it.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    const QByteArray out = process.readAllStandardOutput();
    run.out = QString::fromUtf8(out);
    run.err = QString::fromUtf8(process.readAllStandardError());
    // Parsing is keyed to a separate "json" argument, the way validateJson passes it;
    // "--format=json" would leave json empty.
    if (arguments.contains(QStringLiteral("json"))) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(out, &error);
        // A parse failure is only logged. doc.array() then gives an empty array, and the caller's
        // size checks fail with the raw output already in the log.
        if (error.error != QJsonParseError::NoError)
            qWarning("not JSON: %s\n%s", qPrintable(error.errorString()), out.constData());
        run.json = doc.array();
    }
    return run;
}

Run validateJson(const QStringList& inputs, const QStringList& options = {},
                 const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    // Arguments go in the order validate, --format json, options, inputs, so options always come
    // before the input paths.
    return runCli(QStringList{QStringLiteral("validate"), QStringLiteral("--format"),
                              QStringLiteral("json")} +
                      options + inputs,
                  environment);
}

QString signedFixture(const QString& name)
{
    // BRISOLT_SIGNATURE_FIXTURES is a string literal, joined with "/" at compile time.
    return QStringLiteral(BRISOLT_SIGNATURE_FIXTURES "/") + name;
}

QString sample(const QString& name)
{
    return fixturePath(QStringLiteral("ubl-tr-samples"), name);
}

QString trustedRoots()
{
    // The roots folder under which invoice-signed.xml's signer chains to a trusted root, as the
    // trustedRootsDecide rows expect.
    return signedFixture(QStringLiteral("roots-ca"));
}

QJsonObject signatureOf(const QJsonObject& result)
{
    return result.value(QStringLiteral("signature")).toObject();
}

// Collects the "message" of each entry in result[part][list]. Absent keys give an empty list.
QStringList messagesOf(const QJsonObject& result, const char* part, const char* list)
{
    QStringList messages;
    const QJsonArray items =
        result.value(QLatin1String(part)).toObject().value(QLatin1String(list)).toArray();
    for (const QJsonValue v : items)
        messages << v.toObject().value(QStringLiteral("message")).toString();
    return messages;
}

// The built-in invoice sample with a change.
QByteArray invoiceWith(const QString& from, const QString& to)
{
    QString text = builtinSample(DocumentKind::Invoice);
    // qFatal ends the whole test binary when the built-in sample lacks the fragment, instead of a
    // replace that changes nothing. The replace changes every occurrence of `from`.
    if (!text.contains(from))
        qFatal("the sample has no %s", qPrintable(from));
    text.replace(from, to);
    return text.toUtf8();
}

// An envelope around `documents` (each without an XML declaration), with the header of the
// authority's sample envelope.
QByteArray envelopeOf(const QList<QByteArray>& documents)
{
    // Keeps the sample up to <ElementList> and from </ElementList> on, and swaps the sample's own
    // documents for `documents`.
    const QByteArray sampleEnvelope =
        readFixture(QStringLiteral("ubl-tr-samples"), QStringLiteral("1_TEMEL_FATURA_ZARF.xml"));
    // 13 is the length of "<ElementList>", so listStart points just past the opening tag.
    const qsizetype listStart = sampleEnvelope.indexOf("<ElementList>") + 13;
    const qsizetype listEnd = sampleEnvelope.indexOf("</ElementList>");
    QByteArray inner;
    for (QByteArray d : documents) {
        // An XML declaration may stand only at the very start of a document, so each nested
        // document loses its own.
        if (d.startsWith("<?xml"))
            d = d.mid(d.indexOf("?>") + 2);
        inner += d;
    }
    QByteArray envelope = sampleEnvelope.left(listStart) + inner + sampleEnvelope.mid(listEnd);
    // Only a count of exactly 1 is rewritten; for two documents it becomes
    // <ElementCount>2</ElementCount>.
    envelope.replace("<ElementCount>1</ElementCount>",
                     "<ElementCount>" + QByteArray::number(documents.size()) + "</ElementCount>");
    return envelope;
}

} // namespace

// Each slot runs the built tool as a separate process and checks its exit code, JSON array or text
// output. Inputs are signed fixtures, authority samples, or variants of the built-in invoice
// written into m_dir.
class TestValidate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void signedInvoiceIsValid();
    void trustedRootsDecide_data();
    void trustedRootsDecide();
    void changedAfterSigningIsInvalid();
    void unsignedIsAbsent();
    void unknownElementIsASchemaError();
    void amountsThatDoNotAddUpAreAFinding();
    void wrongProfileIsARuleFailure();
    void typeFollowsTheProfileOrTheOption();
    void authorityEnvelopeListsItsInvoice();
    void authorityUserAccountIsValid();
    void envelopeGivesEachDocument();
    void brokenAndForeignXml();
    void folderInOrderWithJobs();
    void documentOverTheWorkerCapsIsAFinding();
    void textOutput();
    void hostileInputs_data();
    void hostileInputs();
    void usageErrors_data();
    void usageErrors();
    void missingRootsFolder();
    void rootsFolderWithoutCertificates();
    void rejectedDocumentStillConverts();

private:
    // Shared by every slot for the files write() puts there. A name used again, as hostile.xml is
    // for each row, overwrites the earlier file.
    QTemporaryDir m_dir;
    QString write(const QString& name, const QByteArray& bytes)
    {
        QString path = m_dir.filePath(name);
        writeBytesOrFail(path, bytes);
        return path;
    }
};

void TestValidate::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Stops the run early when the signature fixtures are not where BRISOLT_SIGNATURE_FIXTURES
    // points.
    QVERIFY(QFile::exists(signedFixture(QStringLiteral("invoice-signed.xml"))));
}

void TestValidate::signedInvoiceIsValid()
{
    const QString file = signedFixture(QStringLiteral("invoice-signed.xml"));
    // With roots given, every part holds: schema, rules and arithmetic valid, signature valid,
    // signer's id equal to the supplier's, certificate valid at signing time, and chain trusted.
    Run run = validateJson({file}, {QStringLiteral("--trusted-roots"), trustedRoots()});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.json.size(), 1);
    const QJsonObject r = run.json.first().toObject();
    QCOMPARE(r.value(QStringLiteral("input")).toString(), file);
    QCOMPARE(r.value(QStringLiteral("id")).toString(), QStringLiteral("GIB2009000000011"));
    QCOMPARE(r.value(QStringLiteral("kind")).toString(), QStringLiteral("Invoice"));
    QCOMPARE(r.value(QStringLiteral("schema")).toObject().value(QStringLiteral("valid")).toBool(),
             true);
    QCOMPARE(r.value(QStringLiteral("rules")).toObject().value(QStringLiteral("valid")).toBool(),
             true);
    const QJsonObject arithmetic = r.value(QStringLiteral("arithmetic")).toObject();
    QCOMPARE(arithmetic.value(QStringLiteral("valid")), QJsonValue(true));
    QCOMPARE(arithmetic.value(QStringLiteral("failures")), QJsonValue(QJsonArray()));
    const QJsonObject s = signatureOf(r);
    QCOMPARE(s.value(QStringLiteral("status")).toString(), QStringLiteral("valid"));
    QCOMPARE(s.value(QStringLiteral("signer_id")).toString(), QStringLiteral("1288331521"));
    QCOMPARE(s.value(QStringLiteral("matches_supplier")).toBool(), true);
    QCOMPARE(s.value(QStringLiteral("certificate_valid_at_signing")).toBool(), true);
    QCOMPARE(s.value(QStringLiteral("trusted")).toBool(), true);
    QVERIFY(s.value(QStringLiteral("signer")).toString().startsWith(QStringLiteral("CN=")));
    QVERIFY(!s.value(QStringLiteral("signing_time")).toString().isEmpty());

    // Without roots the signature still verifies, but nothing vouches for the certificate.
    run = validateJson({file});
    // Exit code stays 0: an unchecked chain when no roots were given is not a finding.
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(signatureOf(run.json.first().toObject()).value(QStringLiteral("trusted")).toBool(),
             false);
    // A text run without --format, whose output must say that no roots were given and the chain
    // went unchecked.
    run = runCli({QStringLiteral("validate"), file});
    QVERIFY2(run.out.contains(
                 QStringLiteral("güvenilen kök sertifika tanımlanmadı; zincir denetlenmedi")),
             qPrintable(run.out));
}

void TestValidate::trustedRootsDecide_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("roots"); // a fixture folder; empty: no --trusted-roots
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<QString>("line"); // the text output's first line starts with it
    QTest::addColumn<QString>("sentence");
    const QString forged = QStringLiteral("invoice-signed-forged.xml");
    const QString noRoots =
        QStringLiteral("güvenilen kök sertifika tanımlanmadı; zincir denetlenmedi");
    // The supplier's name and VKN in a certificate under a root the user did not trust.
    QTest::newRow("forged signer, roots given")
        << forged << "roots-ca" << 1 << false << QStringLiteral("✗ 1 bulgu: ")
        << QStringLiteral("imzacının sertifikası güvenilen bir köke bağlanmıyor");
    QTest::newRow("forged signer, no roots")
        << forged << QString() << 0 << false << QStringLiteral("✓ Geçerli: ") << noRoots;
    // Given the root its own certificate chains to, the forged signer counts as trusted and the
    // run passes.
    QTest::newRow("forged signer, its own root given")
        << forged << "roots-other" << 0 << true << QStringLiteral("✓ Geçerli: ")
        << QStringLiteral("sertifika zinciri güvenilir bir köke ulaşıyor");
    QTest::newRow("supplier's signer, another root given")
        << "invoice-signed.xml"
        << "roots-other" << 1 << false << QStringLiteral("✗ 1 bulgu: ")
        << QStringLiteral("imzacının sertifikası güvenilen bir köke bağlanmıyor");
    // The same signer's root, given as DER files, is accepted like roots-ca.
    QTest::newRow("supplier's signer, its root given (DER)")
        << "invoice-signed.xml"
        << "roots-ca-der" << 0 << true << QStringLiteral("✓ Geçerli: ")
        << QStringLiteral("sertifika zinciri güvenilir bir köke ulaşıyor");
}

void TestValidate::trustedRootsDecide()
{
    QFETCH(QString, file);
    QFETCH(QString, roots);
    QFETCH(int, exitCode);
    QFETCH(bool, trusted);
    QFETCH(QString, line);
    QFETCH(QString, sentence);
    // An empty roots column means no --trusted-roots option at all, not an empty path.
    const QStringList options =
        roots.isEmpty() ? QStringList()
                        : QStringList{QStringLiteral("--trusted-roots"), signedFixture(roots)};
    Run run = validateJson({signedFixture(file)}, options);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.json.size(), 1);
    const QJsonObject s = signatureOf(run.json.first().toObject());
    // Status and matches_supplier hold in every row: trust is judged apart from whether the
    // signature verifies and who signed.
    QCOMPARE(s.value(QStringLiteral("status")).toString(), QStringLiteral("valid"));
    QCOMPARE(s.value(QStringLiteral("matches_supplier")).toBool(), true);
    QCOMPARE(s.value(QStringLiteral("trusted")).toBool(), trusted);
    // The text run takes the same options. Its first line is the row's prefix followed directly by
    // the input path.
    run = runCli(QStringList{QStringLiteral("validate")} + options +
                 QStringList{signedFixture(file)});
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.out.startsWith(line + signedFixture(file)), qPrintable(run.out));
    QVERIFY2(run.out.contains(sentence), qPrintable(run.out));
}

void TestValidate::changedAfterSigningIsInvalid()
{
    // Even with trusted roots, a change after signing gives exit 1 and status invalid, with the
    // reason naming the change.
    const Run run = validateJson({signedFixture(QStringLiteral("invoice-amount-changed.xml"))},
                                 {QStringLiteral("--trusted-roots"), trustedRoots()});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.json.size(), 1);
    const QJsonObject s = signatureOf(run.json.first().toObject());
    QCOMPARE(s.value(QStringLiteral("status")).toString(), QStringLiteral("invalid"));
    QVERIFY2(s.value(QStringLiteral("reason"))
                 .toString()
                 .contains(QStringLiteral("belge imzalandıktan sonra değiştirilmiş")),
             qPrintable(s.value(QStringLiteral("reason")).toString()));
}

void TestValidate::unsignedIsAbsent()
{
    const QString file = write(QStringLiteral("unsigned/efatura.xml"),
                               builtinSample(DocumentKind::Invoice).toUtf8());
    Run run = validateJson({file});
    QCOMPARE(run.exitCode, 1); // valid, but nothing vouches for it
    const QJsonObject r = run.json.first().toObject();
    QCOMPARE(signatureOf(r).value(QStringLiteral("status")).toString(), QStringLiteral("absent"));
    QVERIFY(messagesOf(r, "schema", "errors").isEmpty());
    QVERIFY(messagesOf(r, "rules", "failures").isEmpty());
    run = runCli({QStringLiteral("validate"), file});
    // An unsigned document's text line starts with "İmzasız: " and the path, not with a count of
    // findings.
    QVERIFY2(run.out.startsWith(QStringLiteral("İmzasız: ") + file), qPrintable(run.out));
}

// An invoice whose payable amount is 1,000 TL too high: one finding of the arithmetic part,
// naming the amount the others add up to and the one written, in JSON and in the text.
void TestValidate::amountsThatDoNotAddUpAreAFinding()
{
    // Only the payable amount changes, raised by 1,000.00 from 29,755.47 to 30,755.47, while the
    // other totals still add up to the old value.
    const QString file = write(QStringLiteral("arithmetic/efatura.xml"),
                               invoiceWith(QStringLiteral(">29755.47</cbc:PayableAmount>"),
                                           QStringLiteral(">30755.47</cbc:PayableAmount>")));
    const QString context = QStringLiteral("/Invoice/cac:LegalMonetaryTotal/cbc:PayableAmount");
    // Amounts in the message use a dot for thousands and a comma for decimals, as in 29.755,47.
    const QString message = QStringLiteral("Ödenecek tutar (vergiler dahil tutar) 29.755,47 TRY "
                                           "olmalı; belgede 30.755,47 TRY yazıyor.");
    Run run = validateJson({file});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.json.size(), 1);
    const QJsonObject r = run.json.first().toObject();
    QVERIFY(messagesOf(r, "schema", "errors").isEmpty());
    QVERIFY(messagesOf(r, "rules", "failures").isEmpty());
    const QJsonObject arithmetic = r.value(QStringLiteral("arithmetic")).toObject();
    QCOMPARE(arithmetic.value(QStringLiteral("valid")), QJsonValue(false));
    const QJsonArray failures = arithmetic.value(QStringLiteral("failures")).toArray();
    QCOMPARE(failures.size(), 1);
    QCOMPARE(failures.first().toObject(), (QJsonObject{{QStringLiteral("context"), context},
                                                       {QStringLiteral("message"), message}}));

    run = runCli({QStringLiteral("validate"), file});
    QCOMPARE(run.exitCode, 1);
    // The whole text output. It has a header with the finding count, path, kind and id, then one
    // indented line per finding as part, context and message, then a line for the missing
    // signature.
    QCOMPARE(run.out, QStringLiteral("✗ 1 bulgu: %1 — Invoice GIB2009000000011\n"
                                     "    Aritmetik, %2: %3\n"
                                     "    İmza yok\n")
                          .arg(file, context, message));
}

void TestValidate::unknownElementIsASchemaError()
{
    const QByteArray bytes =
        invoiceWith(QStringLiteral("</cbc:ProfileID>"),
                    QStringLiteral("</cbc:ProfileID>\n\t<cbc:Renk>mavi</cbc:Renk>"));
    const int line = int(bytes.left(bytes.indexOf("<cbc:Renk>")).count('\n')) + 1;
    const Run run = validateJson({write(QStringLiteral("unknown-element.xml"), bytes)});
    // The schemas come from the program's embedded resources: a build whose resource object was
    // compiled from a half-written rcc source has none, and says "Şemalar derlenemedi".
    QVERIFY2(!run.err.contains(QStringLiteral("derlenemedi")), qPrintable(run.err));
    QCOMPARE(run.exitCode, 1);
    const QJsonObject schema =
        run.json.first().toObject().value(QStringLiteral("schema")).toObject();
    QCOMPARE(schema.value(QStringLiteral("valid")).toBool(), false);
    const QJsonArray errors = schema.value(QStringLiteral("errors")).toArray();
    // Exactly one schema error, at the inserted element's line and naming it.
    QCOMPARE(errors.size(), 1);
    const QJsonObject error = errors.first().toObject();
    QCOMPARE(error.value(QStringLiteral("line")).toInt(), line);
    QVERIFY2(error.value(QStringLiteral("message")).toString().contains(QStringLiteral("Renk")),
             qPrintable(error.value(QStringLiteral("message")).toString()));
}

void TestValidate::wrongProfileIsARuleFailure()
{
    // SATISFATURASI is a profile value the rules reject while the schema passes: one failure, in
    // the /Invoice context.
    const QByteArray bytes = invoiceWith(QStringLiteral("<cbc:ProfileID>TICARIFATURA"),
                                         QStringLiteral("<cbc:ProfileID>SATISFATURASI"));
    const Run run = validateJson({write(QStringLiteral("wrong-profile.xml"), bytes)});
    QCOMPARE(run.exitCode, 1);
    const QJsonObject rules = run.json.first().toObject().value(QStringLiteral("rules")).toObject();
    QCOMPARE(rules.value(QStringLiteral("valid")).toBool(), false);
    const QJsonArray failures = rules.value(QStringLiteral("failures")).toArray();
    QCOMPARE(failures.size(), 1);
    QCOMPARE(failures.first().toObject().value(QStringLiteral("context")).toString(),
             QStringLiteral("/Invoice"));
    QVERIFY(failures.first()
                .toObject()
                .value(QStringLiteral("message"))
                .toString()
                .startsWith(QStringLiteral("Geçersiz cbc:ProfileID elemanı değeri")));
}

void TestValidate::typeFollowsTheProfileOrTheOption()
{
    const QString earchive = write(QStringLiteral("earchive.xml"),
                                   invoiceWith(QStringLiteral("<cbc:ProfileID>TICARIFATURA"),
                                               QStringLiteral("<cbc:ProfileID>EARSIVFATURA")));
    // Counts the rule failures whose message mentions cbc:ProfileID.
    auto profileFailures = [](const Run& run) {
        return messagesOf(run.json.first().toObject(), "rules", "failures")
            .filter(QStringLiteral("cbc:ProfileID"))
            .size();
    };
    QCOMPARE(profileFailures(validateJson({earchive})), 0); // earchive by its profile
    // --type efatura overrides the type read from the EARSIVFATURA profile, and that profile then
    // fails the rules once.
    QCOMPARE(profileFailures(
                 validateJson({earchive}, {QStringLiteral("--type"), QStringLiteral("efatura")})),
             1);
    const QString commercial =
        write(QStringLiteral("commercial.xml"), builtinSample(DocumentKind::Invoice).toUtf8());
    QCOMPARE(profileFailures(validateJson({commercial})), 0);
    // The other way round, the TICARIFATURA sample checked as earchive gets one profile failure.
    QCOMPARE(profileFailures(validateJson({commercial},
                                          {QStringLiteral("--type"), QStringLiteral("earchive")})),
             1);
}

void TestValidate::authorityEnvelopeListsItsInvoice()
{
    const QString file = sample(QStringLiteral("1_TEMEL_FATURA_ZARF.xml"));
    // The authority envelope yields one result for its one invoice. The result carries the
    // envelope's path as input, exit 1, and a signature that no longer verifies.
    const Run run = validateJson({file});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.json.size(), 1);
    const QJsonObject r = run.json.first().toObject();
    QCOMPARE(r.value(QStringLiteral("input")).toString(), file);
    QCOMPARE(r.value(QStringLiteral("kind")).toString(), QStringLiteral("Invoice"));
    QCOMPARE(r.value(QStringLiteral("id")).toString(), QStringLiteral("TST2013000000766"));
    QCOMPARE(signatureOf(r).value(QStringLiteral("status")).toString(), QStringLiteral("invalid"));
    QVERIFY(signatureOf(r)
                .value(QStringLiteral("reason"))
                .toString()
                .contains(QStringLiteral("belge imzalandıktan sonra değiştirilmiş")));
    // The authority's schemas accept it; its current rules do not (a 2013 sample).
    QCOMPARE(r.value(QStringLiteral("schema")).toObject().value(QStringLiteral("valid")).toBool(),
             true);
    const QJsonArray failures =
        r.value(QStringLiteral("rules")).toObject().value(QStringLiteral("failures")).toArray();
    QStringList contexts;
    // Failures from the invoice and from the envelope header share one list and are told apart by
    // context.
    for (const QJsonValue f : failures)
        contexts << f.toObject().value(QStringLiteral("context")).toString();
    QVERIFY2(contexts.contains(QStringLiteral("/Invoice/cac:LegalMonetaryTotal/cbc:PayableAmount/"
                                              "@currencyID")),
             qPrintable(contexts.join(u'\n')));
    // The envelope's own header is checked too, and named from the envelope.
    QVERIFY2(contexts.contains(QStringLiteral("/StandardBusinessDocument/"
                                              "sh:StandardBusinessDocumentHeader/"
                                              "sh:DocumentIdentification")),
             qPrintable(contexts.join(u'\n')));
}

void TestValidate::authorityUserAccountIsValid()
{
    const Run run = validateJson({sample(QStringLiteral("4_KULLANICI_ACMA.xml"))});
    // Exit 0 with a valid signature shows that a ProcessUserAccount document passes every part,
    // not only invoices.
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.json.size(), 1);
    const QJsonObject r = run.json.first().toObject();
    QCOMPARE(r.value(QStringLiteral("kind")).toString(), QStringLiteral("ProcessUserAccount"));
    QCOMPARE(signatureOf(r).value(QStringLiteral("status")).toString(), QStringLiteral("valid"));
    QCOMPARE(signatureOf(r).value(QStringLiteral("signer_id")).toString(),
             QStringLiteral("9999999999"));
}

void TestValidate::envelopeGivesEachDocument()
{
    // Two signed documents in one envelope: each is its own result, its signature checked on
    // its own; a fault in the second stays with the second.
    const QByteArray invoice = readBytesOrFail(signedFixture(QStringLiteral("invoice-signed.xml")));
    // The second document starts from the fixture already changed after signing, so its signature
    // is expected to be invalid.
    QByteArray changed =
        readBytesOrFail(signedFixture(QStringLiteral("invoice-amount-changed.xml")));
    // The unknown element goes into the second document only: one schema error there and none in
    // the first.
    changed.replace("<cbc:ProfileID>", "<cbc:Renk>mavi</cbc:Renk><cbc:ProfileID>");
    // Ids are unique across the envelope (xs:ID): the second copy's are renamed.
    for (const char* id : {"Signature", "SignedProperties"}) {
        // Both the Id attributes and the "#Id" references to them are renamed, so the second
        // signature's references still resolve inside its own document. The first copy stays
        // exactly as signed.
        changed.replace("Id=\"" + QByteArray(id) + '"', "Id=\"" + QByteArray(id) + "2\"");
        changed.replace("\"#" + QByteArray(id) + '"', "\"#" + QByteArray(id) + "2\"");
    }
    const QString file = write(QStringLiteral("envelope.xml"), envelopeOf({invoice, changed}));
    const Run run = validateJson({file});
    QCOMPARE(run.exitCode, 1);
    // Two documents give two results, in envelope order.
    QCOMPARE(run.json.size(), 2);
    const QJsonObject first = run.json.at(0).toObject();
    const QJsonObject second = run.json.at(1).toObject();
    QCOMPARE(signatureOf(first).value(QStringLiteral("status")).toString(),
             QStringLiteral("valid"));
    QCOMPARE(signatureOf(first).value(QStringLiteral("matches_supplier")).toBool(), true);
    QCOMPARE(signatureOf(second).value(QStringLiteral("status")).toString(),
             QStringLiteral("invalid"));
    QVERIFY(messagesOf(first, "schema", "errors").isEmpty());
    QVERIFY2(messagesOf(second, "schema", "errors").size() == 1,
             qPrintable(messagesOf(second, "schema", "errors").join(u'\n')));
    QVERIFY(messagesOf(second, "schema", "errors").first().contains(QStringLiteral("Renk")));
}

void TestValidate::brokenAndForeignXml()
{
    const QString broken = write(QStringLiteral("broken.xml"), "<Invoice>\n<cbc:ID>1</Invoice>\n");
    const QString foreign = write(QStringLiteral("foreign.xml"), "<note>not an invoice</note>\n");
    const Run run = validateJson({broken, foreign});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.json.size(), 1); // the foreign XML is skipped and named
    // The skipped foreign file is named on stderr and has no JSON entry.
    QVERIFY2(run.err.contains(foreign), qPrintable(run.err));
    const QJsonObject r = run.json.first().toObject();
    const QJsonArray errors =
        r.value(QStringLiteral("schema")).toObject().value(QStringLiteral("errors")).toArray();
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().toObject().value(QStringLiteral("line")).toInt(), 2);
    QVERIFY(errors.first()
                .toObject()
                .value(QStringLiteral("message"))
                .toString()
                .startsWith(QStringLiteral("XML iyi biçimli değil: ")));
}

void TestValidate::folderInOrderWithJobs()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Four authority samples, whose names sort in this order; results must come back in that
    // order.
    const QStringList names = {
        QStringLiteral("1_TEMEL_FATURA.xml"), QStringLiteral("2_TICARI_FATURA.xml"),
        QStringLiteral("3_TICARI_FATURA.xml"), QStringLiteral("4_KULLANICI_ACMA.xml")};
    for (const QString& name : names)
        QVERIFY(QFile::copy(sample(name), folder.filePath(name)));
    // The same folder is checked with one and three jobs. The outputs must match byte for byte, so
    // parallel checks change neither order nor content.
    const Run one = validateJson({folder.path()}, {QStringLiteral("--jobs"), QStringLiteral("1")});
    const Run three =
        validateJson({folder.path()}, {QStringLiteral("--jobs"), QStringLiteral("3")});
    QCOMPARE(one.json.size(), names.size());
    QCOMPARE(three.out, one.out);
    for (qsizetype i = 0; i < names.size(); ++i)
        QCOMPARE(one.json.at(i).toObject().value(QStringLiteral("input")).toString(),
                 folder.filePath(names.at(i)));
}

void TestValidate::documentOverTheWorkerCapsIsAFinding()
{
#ifdef Q_OS_WIN
    QSKIP("a shell script stands in for the worker");
#else
    // The program's own worker, started with 64 MiB for the XML libraries instead of 1 GiB: a
    // document of 10,000 lines needs far more, and its checks are stopped.
    const QString worker =
        write(QStringLiteral("capped-worker.sh"),
              "#!/bin/sh\nexec '" + RenderService::workerProgram(WorkerProgram::Check).toUtf8() +
                  "' \"$@\" --xml-memory-mib 64\n");
    // Owner read, write and execute: without execute the script could not be started as the
    // worker.
    QVERIFY(QFile::setPermissions(worker, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // BRISOLT_CHECK_WORKER points the tool at the script in place of its check worker; this
    // environment goes to every run below.
    environment.insert(QStringLiteral("BRISOLT_CHECK_WORKER"), worker);

    const QString large =
        write(QStringLiteral("caps/2-large.xml"),
              invoiceWithLines(QStringLiteral("GIB2024000000002"), 10000).toUtf8());
    // The large document is second, between a signed and an unsigned one, so the neighbours on
    // both sides show the stop does not spread.
    const QStringList inputs = {
        write(QStringLiteral("caps/1-signed.xml"),
              readBytesOrFail(signedFixture(QStringLiteral("invoice-signed.xml")))),
        large,
        write(QStringLiteral("caps/3-unsigned.xml"), builtinSample(DocumentKind::Invoice).toUtf8()),
        write(QStringLiteral("caps/4-changed.xml"),
              readBytesOrFail(signedFixture(QStringLiteral("invoice-amount-changed.xml"))))};
    const QString reason =
        QStringLiteral("Doğrulama 64 MiB bellek sınırını aştığı için durduruldu.");

    // Four jobs for four inputs check them at once, so the capped worker runs beside the others.
    const Run run = validateJson(inputs,
                                 {QStringLiteral("--jobs"), QStringLiteral("4"),
                                  QStringLiteral("--trusted-roots"), trustedRoots()},
                                 environment);
    QCOMPARE(run.exitCode, 1);
    // Results keep the input order even though the checks ran in parallel.
    QCOMPARE(run.json.size(), inputs.size());
    for (qsizetype i = 0; i < inputs.size(); ++i)
        QCOMPARE(run.json.at(i).toObject().value(QStringLiteral("input")).toString(), inputs.at(i));
    const QJsonObject stopped = run.json.at(1).toObject();
    // The stopped document carries the reason as "error", every part invalid, and a signature
    // status of "unverifiable".
    QCOMPARE(stopped.value(QStringLiteral("error")).toString(), reason);
    QCOMPARE(stopped.value(QStringLiteral("schema")).toObject().value(QStringLiteral("valid")),
             QJsonValue(false));
    QCOMPARE(stopped.value(QStringLiteral("rules")).toObject().value(QStringLiteral("valid")),
             QJsonValue(false));
    QCOMPARE(stopped.value(QStringLiteral("arithmetic")).toObject().value(QStringLiteral("valid")),
             QJsonValue(false));
    QCOMPARE(signatureOf(stopped).value(QStringLiteral("status")).toString(),
             QStringLiteral("unverifiable"));
    // The documents beside it are checked as ever.
    QCOMPARE(run.json.at(0).toObject().value(QStringLiteral("error")).toString(), QString());
    QCOMPARE(signatureOf(run.json.at(0).toObject()).value(QStringLiteral("status")).toString(),
             QStringLiteral("valid"));
    QCOMPARE(signatureOf(run.json.at(2).toObject()).value(QStringLiteral("status")).toString(),
             QStringLiteral("absent"));
    QCOMPARE(signatureOf(run.json.at(3).toObject()).value(QStringLiteral("status")).toString(),
             QStringLiteral("invalid"));
    // The summary on stderr counts invoice-signed as valid and the built-in sample as unsigned.
    // The stopped and the changed documents are the two with findings.
    QVERIFY2(run.err.contains(QStringLiteral("4 belge: 1 geçerli, 1 imzasız, 2 bulgulu")),
             qPrintable(run.err));

    const Run text = runCli({QStringLiteral("validate"), large}, environment);
    QCOMPARE(text.exitCode, 1);
    // In text, a stopped document is one "Denetlenemedi: " line with the path, and the reason
    // indented under it.
    QCOMPARE(text.out,
             QStringLiteral("Denetlenemedi: ") + large + QStringLiteral("\n    ") + reason + u'\n');
#endif
}

void TestValidate::textOutput()
{
    const QString file = sample(QStringLiteral("1_TEMEL_FATURA_ZARF.xml"));
    const Run run = runCli({QStringLiteral("validate"), file});
    QCOMPARE(run.exitCode, 1);
    // The header names the envelope and the document's place in it. Every other non-empty line is
    // indented four spaces.
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.first().startsWith(QStringLiteral("✗ ")), qPrintable(lines.first()));
    QVERIFY2(lines.first().contains(QStringLiteral(" bulgu: ") + file +
                                    QStringLiteral(" (zarf, 1. belge) — Invoice TST2013000000766")),
             qPrintable(lines.first()));
    for (qsizetype i = 1; i < lines.size(); ++i)
        QVERIFY2(lines.at(i).startsWith(QStringLiteral("    ")), qPrintable(lines.at(i)));
    // The signature line gives the reason, the signer's subject, the signer's id compared with the
    // supplier, the signing time, and whether the certificate was valid then.
    QVERIFY(lines.contains(QStringLiteral(
        "    İmza geçersiz: belge imzalandıktan sonra değiştirilmiş; imzalayan "
        "CN=e-Fatura Deneme A.Ş.,serialNumber=9999999999,OU=e-Fatura Deneme A.Ş.; VKN/TCKN "
        "9999999999 (belgeyi düzenleyenle aynı); imza zamanı 2013-06-19T14:47:55.311+03:00 "
        "(sertifika o an geçerli)")));
    // Rule failures read as "Kural", the context, then the message.
    QVERIFY(lines.contains(
        QStringLiteral("    Kural, /Invoice: Geçersiz cbc:UBLVersionID elemanı değeri : '2.0'. "
                       "cbc:UBLVersionID değeri '2.1' olmalıdır.")));
}

void TestValidate::hostileInputs_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("finding"); // a part of one line of the text output

    const QByteArray invoice = builtinSample(DocumentKind::Invoice).toUtf8();
    // One 1 MB entity used 2000 times: 2 GB of text, once enough to end the run in an abort.
    QTest::newRow("entity expansion")
        << withEntityBomb(invoice, 1'000'000, 2'000)
        << QStringLiteral("Belge okunamadı: varlık (entity) genişletmesi 16777216 karakter "
                          "sınırını aşıyor");
    // The 1-based line of cbc:Note is the number of newlines before its start tag plus one; the
    // attribute finding is reported at that line.
    const int noteLine = int(invoice.left(invoice.indexOf("<cbc:Note")).count('\n')) + 1;
    QTest::newRow("100 000 attributes")
        << withInStartTag(invoice, "cbc:Note", manyAttributes(100'000))
        << QStringLiteral("satır %1: Belge okunamadı: bir öğenin nitelik (attribute) sayısı 1000 "
                          "sınırını aşıyor")
               .arg(noteLine);
    // The signed fixture is given 9 references, one more than the 8 the finding names as the most
    // allowed.
    QTest::newRow("signature with 9 references")
        << withReferenceCount(readBytesOrFail(signedFixture(QStringLiteral("invoice-signed.xml"))),
                              9)
        << QStringLiteral("İmza doğrulanamadı: imzada 8 başvurudan (ds:Reference) çoğu var");
}

// Inputs that once exhausted the run: each is a Turkish finding now, with exit code 1.
void TestValidate::hostileInputs()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, finding);
    const QString file = write(QStringLiteral("hostile.xml"), xml);
    // Only the text output is checked: its first line starts with ✗, and some line holds the row's
    // finding.
    const Run run = runCli({QStringLiteral("validate"), file});
    QCOMPARE(run.exitCode, 1);
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(!lines.isEmpty() && lines.first().startsWith(QStringLiteral("✗ ")),
             qPrintable(run.out + run.err));
    QVERIFY2(std::any_of(lines.cbegin(), lines.cend(),
                         [&](const QString& l) { return l.contains(finding); }),
             qPrintable(run.out));
}

void TestValidate::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Each row has arguments the tool refuses: no input, an unknown --type, an unknown --format,
    // and zero jobs.
    QTest::newRow("no input") << QStringList{QStringLiteral("validate")};
    QTest::newRow("unknown type") << QStringList{
        QStringLiteral("validate"), QStringLiteral("--type"), QStringLiteral("eirsaliye"),
        QStringLiteral("x.xml")};
    QTest::newRow("unknown format") << QStringList{
        QStringLiteral("validate"), QStringLiteral("--format=xml"), QStringLiteral("x.xml")};
    QTest::newRow("jobs") << QStringList{QStringLiteral("validate"), QStringLiteral("--jobs"),
                                         QStringLiteral("0"), QStringLiteral("x.xml")};
}

void TestValidate::usageErrors()
{
    QFETCH(QStringList, arguments);
    const Run run = runCli(arguments);
    // Usage errors exit with 2, print nothing on stdout, and show the usage line on stderr.
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains(QStringLiteral("brisolt-cli validate INPUT...")),
             qPrintable(run.err));
}

void TestValidate::missingRootsFolder()
{
    // A mistyped folder of trusted roots would silently leave every signature untrusted.
    const Run run = runCli({QStringLiteral("validate"), QStringLiteral("--trusted-roots"),
                            m_dir.filePath(QStringLiteral("no-such-folder")),
                            signedFixture(QStringLiteral("invoice-signed.xml"))});
    // Exit 2 with stdout empty: the tool stops on the absent roots folder, and its message names
    // the path.
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains(QStringLiteral("no-such-folder")), qPrintable(run.err));
    QVERIFY2(
        run.err.startsWith(QStringLiteral("brisolt-cli: --trusted-roots: klasör bulunamadı: ")),
        qPrintable(run.err));
}

void TestValidate::rootsFolderWithoutCertificates()
{
    // Roots asked for but none there would leave every chain unchecked: refused, not passed.
    const Run run = runCli({QStringLiteral("validate"), QStringLiteral("--trusted-roots"),
                            signedFixture(QStringLiteral("roots-none")),
                            signedFixture(QStringLiteral("invoice-signed-forged.xml"))});
    // A roots folder with no root certificates in it is refused the same way, with exit 2 and an
    // empty stdout.
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.startsWith(QStringLiteral("brisolt-cli: --trusted-roots: klasörde kök "
                                               "sertifika yok: ")),
             qPrintable(run.err));
}

void TestValidate::rejectedDocumentStillConverts()
{
    // The rules reject the profile; the page still shows the document as it is.
    const QString file = write(QStringLiteral("rejected/GIB2009000000011.xml"),
                               invoiceWith(QStringLiteral("<cbc:ProfileID>TICARIFATURA"),
                                           QStringLiteral("<cbc:ProfileID>SATISFATURASI")));
    // Validation rejects the document with exit 1; convert then runs on the same file and must
    // still succeed.
    QCOMPARE(validateJson({file}).exitCode, 1);
    const QString out = m_dir.filePath(QStringLiteral("rejected-html"));
    const Run run = runCli({QStringLiteral("convert"), file, QStringLiteral("--out-dir"), out,
                            QStringLiteral("--format"), QStringLiteral("html")});
    QCOMPARE(run.exitCode, 0);
    const QString html =
        QString::fromUtf8(readBytes(QDir(out).filePath(QStringLiteral("GIB2009000000011.html"))));
    QVERIFY(html.contains(QStringLiteral("SATISFATURASI")));
    QVERIFY(html.contains(QStringLiteral("GIB2009000000011")));
}

// Creates the QCoreApplication without a GUI and runs each private slot in declaration order, with
// every row of a data slot.
QTEST_GUILESS_MAIN(TestValidate)
#include "TestValidate.moc"
