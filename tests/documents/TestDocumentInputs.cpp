// Reading received documents: XML files in their encodings, folders, ZIP archives (nested, with
// members that climb out of their folder, too many or too large ones, zip bombs).
#include "documents/DocumentInputs.h"
#include "documents/ReceivedDocument.h"
#include "documents/ZipArchive.h"
#include "tests/common/ReceivedFixtures.h"
#include "tests/common/ResultChecks.h"
#include "tests/common/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <iconv.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace brisolt;
using namespace brisolt::test;

namespace {

// Text in a legacy encoding through the C library's iconv (Qt converts only UTF and Latin-1).
QByteArray encodeWithIconv(const QString& text, const char* encoding)
{
    // Converts in one iconv call. The buffer of four bytes per UTF-8 byte plus 16 is more than any
    // single-byte target needs, since such a target never takes more bytes per character than
    // UTF-8 does.
    const QByteArray utf8 = text.toUtf8();
    iconv_t cd = iconv_open(encoding, "UTF-8");
    // An unknown encoding name gives an empty array, which encodings() rejects with its isEmpty
    // check.
    if (cd == iconv_t(-1)) // NOLINT(performance-no-int-to-ptr): iconv_open's error value
        return QByteArray();
    QByteArray out(utf8.size() * 4 + 16, '\0');
    // iconv takes a non-const char** for its input, and the cast only satisfies that signature.
    char* in = const_cast<char*>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    // A character with no form in the target makes iconv return -1. The helper then returns empty
    // rather than a partly converted buffer.
    const size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (r == size_t(-1))
        return QByteArray();
    // outLeft is the part of the buffer that iconv did not fill; cutting it off leaves only the
    // converted bytes.
    out.truncate(out.size() - qsizetype(outLeft));
    return out;
}

// Lists the display names in order, so a whole listing can be compared in one QCOMPARE.
QStringList names(const QList<InputDocument>& documents)
{
    QStringList result;
    for (const InputDocument& d : documents)
        result << d.displayName;
    return result;
}

// Does the same for failures or skipped entries, which carry their own display names.
QStringList problemNames(const QList<InputProblem>& problems)
{
    QStringList result;
    for (const InputProblem& p : problems)
        result << p.displayName;
    return result;
}

// Loads the input and reads it the way the program does, then reduces the result to
// "number|sender". A failure comes back as text starting with "load failed:" or "not read:", so a
// failed comparison prints the reason instead of a bare mismatch.
QString summaryLine(const InputDocument& input)
{
    const Result<QByteArray> bytes = loadInputDocument(input);
    if (!bytes)
        return QStringLiteral("load failed: ") + bytes.error();
    ReceivedDocument::Outcome outcome;
    QString error;
    // The outcome is filled in but not used here; a null document alone decides the failure text.
    const auto document = ReceivedDocument::read(bytes.value(), input.filePath, &outcome, &error);
    if (!document)
        return QStringLiteral("not read: ") + error;
    return document->summary().number + QLatin1Char('|') + document->summary().senderName;
}

} // namespace

// Each slot builds its inputs in a fresh temporary folder, under names that differ between slots
// and data rows, so no run sees another's files.
class TestDocumentInputs : public QObject
{
    Q_OBJECT

private slots:
    void encodings_data();
    void encodings();
    void folderIsSearchedRecursively();
    void missingInputIsAFailure();
    void archiveMembersInOrder();
    void nestedArchiveOneLevelDeep();
    void climbingNames_data();
    void climbingNames();
    void climbingMembersAreRefused();
    void tooManyMembers();
    void tooLargeMember();
    void zipBombIsRefusedFromItsDirectory();
    void lyingDirectoryIsCaughtWhileReading();
    void archiveEntryIsReadWithinItsLimit();
    void membersAreReadWhenLoaded();
    void damagedArchive();
    void oversizedFile();
#ifdef Q_OS_UNIX
    void folderMembersThatAreNoFiles_data();
    void folderMembersThatAreNoFiles();
#endif
    void notUblIsSkippedBrokenIsNot_data();
    void notUblIsSkippedBrokenIsNot();

private:
    QTemporaryDir m_dir;
    // Joins a name onto the temporary folder; it does not create the file or any subfolder.
    QString path(const QString& name) const
    {
        return m_dir.filePath(name);
    }
};

// The same invoice appears in six byte forms. The UTF-16LE row declares its encoding as well as
// carrying a BOM, while the BE row has only the BOM. The two legacy rows must declare theirs,
// since their bytes alone do not tell.
void TestDocumentInputs::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QString invoice = invoiceDocument(QStringLiteral("KOD2024000000001"));
    const QString declared = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n");
    // The second argument picks whether a BOM is written, as the row names show.
    QTest::newRow("UTF-8") << utf8Bytes(invoice, false);
    QTest::newRow("UTF-8 with BOM") << utf8Bytes(invoice, true);
    QStringEncoder le(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QTest::newRow("UTF-16LE with BOM")
        << QByteArray(le.encode(declared.arg(QStringLiteral("UTF-16")) + invoice));
    QStringEncoder be(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
    QTest::newRow("UTF-16BE with BOM") << QByteArray(be.encode(invoice));
    QTest::newRow("ISO-8859-9") << encodeWithIconv(
        declared.arg(QStringLiteral("ISO-8859-9")) + invoice, "ISO-8859-9");
    // The XML declaration says windows-1254, while iconv is asked for CP1254, the name it is given
    // here for the target.
    QTest::newRow("windows-1254") << encodeWithIconv(
        declared.arg(QStringLiteral("windows-1254")) + invoice, "CP1254");
}

void TestDocumentInputs::encodings()
{
    QFETCH(QByteArray, bytes);
    // An empty array means iconv could not convert; the test stops here rather than write an empty
    // file.
    QVERIFY(!bytes.isEmpty());
    // The Turkish letters really are encoded differently from UTF-8.
    const QString file =
        path(QStringLiteral("%1.xml").arg(QString::fromLatin1(QTest::currentDataTag())));
    QVERIFY(writeBytes(file, bytes));
    const InputCollection found = collectInputs({file});
    QCOMPARE(found.documents.size(), 1);
    // The expected sender contains Turkish letters, so reading the bytes in the wrong encoding
    // shows up as a mismatch here.
    QCOMPARE(summaryLine(found.documents.first()),
             QStringLiteral("KOD2024000000001|AAA Anonim Şirketi"));
}

void TestDocumentInputs::folderIsSearchedRecursively()
{
    const QString folder = path(QStringLiteral("gelen"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/2024/mart")));
    // The suffix is upper case, and the file is still taken as a document.
    QVERIFY(writeBytes(folder + QStringLiteral("/2024/mart/irsaliye.XML"),
                       utf8Bytes(despatchDocument(QStringLiteral("IRS2024000000001")), false)));
    QVERIFY(writeBytes(folder + QStringLiteral("/a.xml"),
                       utf8Bytes(invoiceDocument(QStringLiteral("FAT2024000000001")), false)));
    // An archive inside the folder is opened, and its member is listed beneath the archive's own
    // path, as "b.zip/c.xml".
    QVERIFY(writeBytes(
        folder + QStringLiteral("/b.zip"),
        zipArchive({{QStringLiteral("c.xml"),
                     utf8Bytes(invoiceDocument(QStringLiteral("FAT2024000000002")), false)}})));
    // Not documents: passed over without a word.
    QVERIFY(writeBytes(folder + QStringLiteral("/FAT2024000000001.pdf"), "%PDF-1.4"));
    QVERIFY(writeBytes(folder + QStringLiteral("/notlar.txt"), "x"));

    const InputCollection found = collectInputs({folder});
    // The PDF and the text file make neither a failure nor a skipped entry.
    QCOMPARE(found.failures.size(), 0);
    QCOMPARE(found.skipped.size(), 0);
    const QString native = QDir::toNativeSeparators(folder);
    // The expected order matches sorting the relative paths by name: "2024/…" before "a.xml"
    // before "b.zip/…".
    QCOMPARE(
        names(found.documents),
        QStringList({native + QStringLiteral("/2024/mart/irsaliye.XML"),
                     native + QStringLiteral("/a.xml"), native + QStringLiteral("/b.zip/c.xml")}));
    // The stem drops the upper-case ".XML" suffix just as it would a lower-case one.
    QCOMPARE(found.documents.at(0).stem, QStringLiteral("irsaliye"));
    QCOMPARE(summaryLine(found.documents.at(0)),
             QStringLiteral("IRS2024000000001|AAA Anonim Şirketi"));
    QCOMPARE(summaryLine(found.documents.at(2)),
             QStringLiteral("FAT2024000000002|AAA Anonim Şirketi"));
}

void TestDocumentInputs::missingInputIsAFailure()
{
    const InputCollection found = collectInputs({path(QStringLiteral("yok.xml"))});
    QCOMPARE(found.documents.size(), 0);
    QCOMPARE(found.failures.size(), 1);
    // A path that does not exist gives this exact reason.
    QCOMPARE(found.failures.first().reason, QStringLiteral("dosya okunamadı: dosya yok"));
}

void TestDocumentInputs::archiveMembersInOrder()
{
    const QString archive = path(QStringLiteral("uc-fatura.zip"));
    // FAT3 comes first in the archive, inside a folder, and carries a BOM. The members come back
    // in the archive's own order, FAT3, FAT1, FAT2, not in name order.
    QVERIFY(writeBytes(
        archive,
        zipArchive({{QStringLiteral("ust/FAT3.xml"),
                     utf8Bytes(invoiceDocument(QStringLiteral("FAT2024000000003")), true)},
                    {QStringLiteral("FAT1.xml"),
                     utf8Bytes(invoiceDocument(QStringLiteral("FAT2024000000001")), false)},
                    {QStringLiteral("oku-beni.txt"), "hello"},
                    {QStringLiteral("FAT2.xml"),
                     utf8Bytes(invoiceDocument(QStringLiteral("FAT2024000000002")), false)}})));
    const InputCollection found = collectInputs({archive});
    QCOMPARE(found.failures.size(), 0);
    QCOMPARE(found.documents.size(), 3);
    QStringList numbers;
    for (const InputDocument& d : found.documents) {
        // Every member is marked as taken from an archive.
        QVERIFY(d.isArchiveMember());
        numbers << summaryLine(d).section(QLatin1Char('|'), 0, 0);
    }
    QCOMPARE(numbers,
             QStringList({QStringLiteral("FAT2024000000003"), QStringLiteral("FAT2024000000001"),
                          QStringLiteral("FAT2024000000002")}));
    // The stem drops both the folder inside the archive and the suffix.
    QCOMPARE(found.documents.first().stem, QStringLiteral("FAT3"));
    // A non-XML member of an archive is recorded as skipped, whereas a text file in a plain folder
    // is not recorded at all.
    QCOMPARE(problemNames(found.skipped),
             QStringList({QDir::toNativeSeparators(archive) + QStringLiteral("/oku-beni.txt")}));
}

void TestDocumentInputs::nestedArchiveOneLevelDeep()
{
    const QByteArray innermost = zipArchive(
        {{QStringLiteral("derin.xml"), utf8Bytes(invoiceDocument(QStringLiteral("D1")), false)}});
    const QByteArray inner = zipArchive(
        {{QStringLiteral("ic.xml"), utf8Bytes(invoiceDocument(QStringLiteral("I1")), false)},
         {QStringLiteral("en-ic.zip"), innermost}});
    const QString archive = path(QStringLiteral("dis.zip"));
    // This builds three levels: dis.zip holds ic.zip, which holds ic.xml and en-ic.zip.
    QVERIFY(writeBytes(archive, zipArchive({{QStringLiteral("ic.zip"), inner}})));

    const InputCollection found = collectInputs({archive});
    const QString base = QDir::toNativeSeparators(archive);
    // Only one nested archive level is opened: ic.xml inside ic.zip is listed, while the archive
    // one level further down becomes a failure.
    QCOMPARE(names(found.documents), QStringList({base + QStringLiteral("/ic.zip/ic.xml")}));
    QCOMPARE(summaryLine(found.documents.first()).section(QLatin1Char('|'), 0, 0),
             QStringLiteral("I1"));
    QCOMPARE(problemNames(found.failures),
             QStringList({base + QStringLiteral("/ic.zip/en-ic.zip")}));
}

void TestDocumentInputs::climbingNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("climbs");
    // Dots inside a name are allowed. A ".." path part, a leading slash or backslash, or a drive
    // letter with or without a separator counts as climbing, and backslashes act as separators.
    QTest::newRow("plain") << "a.xml" << false;
    QTest::newRow("folder") << "2024/a.xml" << false;
    QTest::newRow("dots in a name") << "a..b/..c.xml" << false;
    QTest::newRow("parent") << "../a.xml" << true;
    QTest::newRow("parent inside") << "a/../../b.xml" << true;
    QTest::newRow("backslash parent") << "a\\..\\..\\b.xml" << true;
    QTest::newRow("absolute") << "/etc/a.xml" << true;
    QTest::newRow("absolute backslash") << "\\a.xml" << true;
    QTest::newRow("drive") << "C:\\a.xml" << true;
    QTest::newRow("drive relative") << "C:a.xml" << true;
}

void TestDocumentInputs::climbingNames()
{
    QFETCH(QString, name);
    QFETCH(bool, climbs);
    QCOMPARE(isClimbingEntryName(name), climbs);
}

void TestDocumentInputs::climbingMembersAreRefused()
{
    const QByteArray xml = utf8Bytes(invoiceDocument(QStringLiteral("FAT1")), false);
    const QString archive = path(QStringLiteral("tirmanan.zip"));
    // The two climbing members each fail with a reason, and the well-named one beside them is
    // still listed.
    QVERIFY(writeBytes(archive, zipArchive({{QStringLiteral("../disari.xml"), xml},
                                            {QStringLiteral("/mutlak.xml"), xml},
                                            {QStringLiteral("iyi.xml"), xml}})));
    const InputCollection found = collectInputs({archive});
    const QString base = QDir::toNativeSeparators(archive);
    QCOMPARE(names(found.documents), QStringList({base + QStringLiteral("/iyi.xml")}));
    QCOMPARE(found.failures.size(), 2);
    for (const InputProblem& p : found.failures)
        QVERIFY2(p.reason.contains(QStringLiteral("klasörünün dışına çıkıyor")),
                 qPrintable(p.reason));
}

void TestDocumentInputs::tooManyMembers()
{
    QList<ZipMember> members;
    for (int i = 0; i < 5; ++i)
        members.append({QStringLiteral("%1.xml").arg(i), QByteArrayLiteral("<a/>")});
    const QString archive = path(QStringLiteral("kalabalik.zip"));
    QVERIFY(writeBytes(archive, zipArchive(members)));
    InputLimits limits;
    // With five members against a limit of four, the whole archive is refused and none of its
    // members is listed.
    limits.maxMembers = 4;
    const InputCollection found = collectInputs({archive}, limits);
    QCOMPARE(found.documents.size(), 0);
    QCOMPARE(found.failures.size(), 1);
    QVERIFY(found.failures.first().reason.contains(QStringLiteral("4 kayıttan fazlası var")));
    // A limit equal to the member count is allowed.
    limits.maxMembers = 5;
    QCOMPARE(collectInputs({archive}, limits).documents.size(), 5);
}

void TestDocumentInputs::tooLargeMember()
{
    const QString archive = path(QStringLiteral("buyuk.zip"));
    // The members are 100 and 101 bytes against a limit of 100: the limit is inclusive, so only
    // the larger one fails.
    QVERIFY(writeBytes(archive, zipArchive({{QStringLiteral("kucuk.xml"), QByteArray(100, 'a')},
                                            {QStringLiteral("buyuk.xml"), QByteArray(101, 'a')}})));
    InputLimits limits;
    limits.maxDocumentSize = 100;
    const InputCollection found = collectInputs({archive}, limits);
    QCOMPARE(names(found.documents),
             QStringList({QDir::toNativeSeparators(archive) + QStringLiteral("/kucuk.xml")}));
    QCOMPARE(found.failures.size(), 1);
    QVERIFY(
        found.failures.first().reason.contains(QStringLiteral("izin verilen 100 bayttan fazla")));

    // The total of an archive counts too.
    limits.maxDocumentSize = 1000;
    // The members total 100 + 101 = 201 bytes, which is over 150, so the whole archive is refused
    // with the bomb reason, although each member is under the 1000-byte document limit.
    limits.maxArchiveTotal = 150;
    const InputCollection total = collectInputs({archive}, limits);
    QCOMPARE(total.documents.size(), 0);
    QVERIFY(total.failures.first().reason.contains(QStringLiteral("sıkıştırma bombası")));
}

void TestDocumentInputs::zipBombIsRefusedFromItsDirectory()
{
    // 40 members of 128 MiB of zeros: 5 GiB from an archive of a few megabytes.
    const QByteArray bomb = zipBomb(40, 128LL * 1024 * 1024);
    QVERIFY(!bomb.isEmpty());
    // The archive stays under 8 MiB on disk, so what is tested is the inflated size against the
    // compressed size, not the file's own size.
    QVERIFY(bomb.size() < qsizetype{8} * 1024 * 1024);
    const QString archive = path(QStringLiteral("bomba.zip"));
    QVERIFY(writeBytes(archive, bomb));

    const InputCollection found = collectInputs({archive});
    QCOMPARE(found.documents.size(), 0);
    QCOMPARE(found.failures.size(), 1);
    // Refused by the directory's totals, before any member was inflated.
    QVERIFY2(found.failures.first().reason.contains(
                 QStringLiteral("1073741824 bayttan büyük oluyor; sıkıştırma bombası")),
             qPrintable(found.failures.first().reason));

    // One such member alone is refused by its size, and by its ratio under a larger size limit.
    const QByteArray one = zipBomb(1, 128LL * 1024 * 1024);
    QVERIFY(writeBytes(archive, one));
    // Under the default limits, a single member of 128 MiB is over the document size limit.
    const InputCollection single = collectInputs({archive});
    QCOMPARE(single.failures.size(), 1);
    QVERIFY(single.failures.first().reason.contains(QStringLiteral("izin verilen")));
    InputLimits roomy;
    // 512 MiB lets the size pass, so what refuses the member is its inflated size against its
    // compressed size.
    roomy.maxDocumentSize = 512LL * 1024 * 1024;
    const InputCollection ratio = collectInputs({archive}, roomy);
    QCOMPARE(ratio.failures.size(), 1);
    QVERIFY2(ratio.failures.first().reason.contains(QStringLiteral("sıkıştırılmış boyutunun")),
             qPrintable(ratio.failures.first().reason));
}

void TestDocumentInputs::lyingDirectoryIsCaughtWhileReading()
{
    // The directory says 1000 bytes; the member inflates to 128 MiB.
    const QByteArray liar = withDeclaredSizes(zipBomb(1, 128LL * 1024 * 1024), 1000);
    const QString archive = path(QStringLiteral("yalanci.zip"));
    QVERIFY(writeBytes(archive, liar));
    ZipArchive zip;
    QVERIFY_OK(zip.openFile(archive));
    QCOMPARE(zip.entries().size(), 1);
    // The entry's size is taken from the directory, so it reads 1000, not 128 MiB.
    QCOMPARE(zip.entries().first().size, 1000);
    // Inflating it stops at the declared size, whatever the caller would allow.
    const Result<QByteArray> inflated = zip.read(zip.entries().first(), 1LL << 30);
    QVERIFY(!inflated.ok());
    QVERIFY2(inflated.error().contains(QStringLiteral("arşivin bildirdiği 1000 bayttan büyük")),
             qPrintable(inflated.error()));

    // Listed from its directory; caught when it is inflated for reading, which stops there.
    const InputCollection found = collectInputs({archive});
    // Listing goes by the directory alone, so the lying member is listed without any failure, and
    // loading it is where it fails.
    QCOMPARE(found.failures.size(), 0);
    QCOMPARE(found.documents.size(), 1);
    const Result<QByteArray> bytes = loadInputDocument(found.documents.first());
    QVERIFY(!bytes.ok());
    QVERIFY2(bytes.error().contains(QStringLiteral("arşivin bildirdiği 1000 bayttan büyük")),
             qPrintable(bytes.error()));
}

void TestDocumentInputs::archiveEntryIsReadWithinItsLimit()
{
    const QByteArray member = utf8Bytes(invoiceDocument(QStringLiteral("ZIP1")), false);
    ZipArchive zip;
    // Nothing to read before an archive is open.
    const Result<QByteArray> unopened = zip.read(ZipEntry(), 100);
    QVERIFY(!unopened.ok());
    QCOMPARE(unopened.error(), QStringLiteral("arşiv açık değil"));

    QVERIFY_OK(zip.openBytes(zipArchive({{QStringLiteral("a.xml"), member}})));
    QCOMPARE(zip.entries().size(), 1);
    const ZipEntry& entry = zip.entries().first();
    QCOMPARE(entry.size, member.size());
    // A limit equal to the member's size reads it whole; one byte less is refused before any
    // inflating ("açılmadı").
    const Result<QByteArray> whole = zip.read(entry, member.size());
    QVERIFY_OK(whole);
    QCOMPARE(whole.value(), member);
    const Result<QByteArray> cut = zip.read(entry, member.size() - 1);
    QVERIFY(!cut.ok());
    QCOMPARE(cut.error(),
             QStringLiteral("kayıt %1 bayttan büyük; açılmadı").arg(member.size() - 1));

    // Bytes that are no archive are refused with the library's reason.
    ZipArchive damaged;
    // Bytes that start with the local header signature and contain nothing after it still fail to
    // open.
    const Result<void> opened = damaged.openBytes(QByteArrayLiteral("PK\x03\x04 no archive"));
    QVERIFY(!opened.ok());
    QVERIFY(!opened.error().isEmpty());
    // A failed open leaves no entries behind.
    QVERIFY(damaged.entries().isEmpty());
}

void TestDocumentInputs::membersAreReadWhenLoaded()
{
    const QString archive = path(QStringLiteral("sonra.zip"));
    const QByteArray first = utf8Bytes(invoiceDocument(QStringLiteral("SON1")), false);
    const QByteArray second = utf8Bytes(invoiceDocument(QStringLiteral("SON2")), false);
    QVERIFY(writeBytes(archive, zipArchive({{QStringLiteral("a.xml"), first},
                                            {QStringLiteral("b.xml"), second}})));
    const InputCollection found = collectInputs({archive});
    QCOMPARE(found.documents.size(), 2);
    // The second member is loaded before the first: each is read on its own from its listed entry,
    // so order does not matter.
    const Result<QByteArray> secondBytes = loadInputDocument(found.documents.at(1));
    QVERIFY_OK(secondBytes);
    QCOMPARE(secondBytes.value(), second);
    const Result<QByteArray> firstBytes = loadInputDocument(found.documents.at(0));
    QVERIFY_OK(firstBytes);
    QCOMPARE(firstBytes.value(), first);

    // The listing holds no bytes: an archive rewritten after it was listed is read as it is now,
    // and a member that moved is not taken for another.
    QVERIFY(writeBytes(archive, zipArchive({{QStringLiteral("b.xml"), second},
                                            {QStringLiteral("a.xml"), first},
                                            {QStringLiteral("c.xml"), first}})));
    // The entry listed first for a.xml is refused, not answered with whatever bytes now stand
    // where it was listed.
    const Result<QByteArray> moved = loadInputDocument(found.documents.at(0));
    QVERIFY(!moved.ok());
    QVERIFY2(moved.error().contains(QStringLiteral("arşiv listelendikten sonra değişmiş")),
             qPrintable(moved.error()));
    QVERIFY(QFile::remove(archive));
    // Once the archive is removed, loading fails with the same reason as an unreadable archive.
    const Result<QByteArray> gone = loadInputDocument(found.documents.at(1));
    QVERIFY(!gone.ok());
    QVERIFY2(gone.error().contains(QStringLiteral("okunabilir bir ZIP arşivi değil")),
             qPrintable(gone.error()));
}

void TestDocumentInputs::damagedArchive()
{
    const QString archive = path(QStringLiteral("bozuk.zip"));
    QVERIFY(writeBytes(archive, QByteArrayLiteral("PK\x03\x04 this is not an archive")));
    const InputCollection found = collectInputs({archive});
    QCOMPARE(found.documents.size(), 0);
    QCOMPARE(found.failures.size(), 1);
    // The reason starts with a fixed text followed by the library's own detail.
    QVERIFY(found.failures.first().reason.startsWith(
        QStringLiteral("okunabilir bir ZIP arşivi değil. Ayrıntı: ")));
}

void TestDocumentInputs::oversizedFile()
{
    const QString file = path(QStringLiteral("iri.xml"));
    QVERIFY(writeBytes(file, QByteArray(2048, ' ')));
    InputLimits limits;
    limits.maxDocumentSize = 2047;
    // Listing does not check sizes, so the 2048-byte file is listed at a limit of 2047.
    const InputCollection found = collectInputs({file}, limits);
    QCOMPARE(found.documents.size(), 1);
    // Loading with the same limits refuses the file, and with a limit of 2048 it is read: the
    // limit is inclusive.
    const Result<QByteArray> refused = loadInputDocument(found.documents.first(), limits);
    QVERIFY(!refused.ok());
    QVERIFY(refused.error().contains(QStringLiteral("dosya 2047 bayt sınırından büyük; okunmadı")));
    limits.maxDocumentSize = 2048;
    const Result<QByteArray> bytes = loadInputDocument(found.documents.first(), limits);
    QVERIFY(bytes.ok());
    QCOMPARE(bytes.value().size(), 2048);
}

#ifdef Q_OS_UNIX
void TestDocumentInputs::folderMembersThatAreNoFiles_data()
{
    // What stands in the folder under the member's name (a.xml or a.zip).
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    // Each reason gives the kind of file found; a dangling link reads as a file that does not
    // exist.
    const QString fifo = QStringLiteral("dosya okunamadı: normal bir dosya değil (FIFO)");
    const QString device =
        QStringLiteral("dosya okunamadı: normal bir dosya değil (karakter aygıtı)");
    // The first column picks what is made under the member's name. The rows named .zip show that a
    // FIFO or device is refused before it could be opened as an archive.
    QTest::newRow("FIFO") << "fifo"
                          << "a.xml" << fifo;
    QTest::newRow("link to a FIFO") << "link to a fifo"
                                    << "a.xml" << fifo;
    QTest::newRow("link to a FIFO named .zip") << "link to a fifo"
                                               << "a.zip" << fifo;
    QTest::newRow("link to /dev/zero") << "link to /dev/zero"
                                       << "a.xml" << device;
    QTest::newRow("link to /dev/zero named .zip") << "link to /dev/zero"
                                                  << "a.zip" << device;
    QTest::newRow("dangling link") << "dangling link"
                                   << "a.xml" << QStringLiteral("dosya okunamadı: dosya yok");
}

void TestDocumentInputs::folderMembersThatAreNoFiles()
{
    // The window's list and the command line list folders the same way: each such member is a
    // failure with its reason, found without blocking; the folder's documents are all listed.
    QFETCH(QString, what);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    // The folder is named from the data tag with spaces turned into dashes, so each row gets its
    // own folder.
    const QString folder = path(
        QStringLiteral("kotu-") +
        QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    QVERIFY(writeBytes(folder + QStringLiteral("/b.xml"),
                       utf8Bytes(invoiceDocument(QStringLiteral("IYI1")), false)));
    const QString member = folder + QLatin1Char('/') + name;
    // The FIFO that a link points to is made beside the folder, not inside it, so listing meets
    // only the link.
    const QString aside = folder + QStringLiteral(".boru");
    if (what == u"fifo") {
        // mkfifo returns 0 on success; mode 0600 is enough for the owner to read it.
        QCOMPARE(::mkfifo(QFile::encodeName(member).constData(), 0600), 0);
    } else if (what == u"link to a fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(aside).constData(), 0600), 0);
        QVERIFY(QFile::link(aside, member));
    } else if (what == u"link to /dev/zero") {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), member));
    } else {
        // The link points at a file that is never created.
        QVERIFY(QFile::link(folder + QStringLiteral("/yok.xml"), member));
    }
    const InputCollection found = collectInputs({folder});
    const QString native = QDir::toNativeSeparators(folder);
    // The good document is still listed next to the member that is refused.
    QCOMPARE(names(found.documents), QStringList{native + QStringLiteral("/b.xml")});
    QCOMPARE(found.failures.size(), 1);
    // The failure carries the member's path as it stands in the folder, not the target of the
    // link.
    QCOMPARE(found.failures.first().displayName, native + QLatin1Char('/') + name);
    QCOMPARE(found.failures.first().reason, reason);

    // Given by itself, not in a folder, it is refused the same way.
    const InputCollection alone = collectInputs({member});
    // Given alone, the member is refused and nothing is listed.
    QCOMPARE(alone.documents.size(), 0);
    QCOMPARE(alone.failures.size(), 1);
    QCOMPARE(alone.failures.first().reason, reason);
}
#endif

void TestDocumentInputs::notUblIsSkippedBrokenIsNot_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Three outcomes are tested: Read gives a document, NotUblTr is passed over, and Broken is a
    // failure.
    QTest::addColumn<int>("outcome");
    QTest::newRow("invoice") << utf8Bytes(invoiceDocument(QStringLiteral("X")), false)
                             << int(ReceivedDocument::Outcome::Read);
    QTest::newRow("other XML") << QByteArrayLiteral("<ayarlar><a>1</a></ayarlar>")
                               << int(ReceivedDocument::Outcome::NotUblTr);
    // A stylesheet is well-formed XML but is not a UBL-TR document.
    QTest::newRow("stylesheet") << markerStylesheet(QStringLiteral("m"))
                                << int(ReceivedDocument::Outcome::NotUblTr);
    QString foreign = invoiceDocument(QStringLiteral("X"));
    // Only the CustomizationID changes from TR1.2, and this alone moves the otherwise identical
    // invoice to NotUblTr.
    foreign.replace(QStringLiteral("<cbc:CustomizationID>TR1.2</cbc:CustomizationID>"),
                    QStringLiteral("<cbc:CustomizationID>urn:cen.eu:en16931:2017"
                                   "</cbc:CustomizationID>"));
    QTest::newRow("UBL of another country")
        << utf8Bytes(foreign, false) << int(ReceivedDocument::Outcome::NotUblTr);
    QTest::newRow("broken") << QByteArrayLiteral("<Invoice><cbc:ID>")
                            << int(ReceivedDocument::Outcome::Broken);
    // PDF bytes count as broken, not as skipped.
    QTest::newRow("PDF") << QByteArrayLiteral("%PDF-1.4\n%")
                         << int(ReceivedDocument::Outcome::Broken);
}

void TestDocumentInputs::notUblIsSkippedBrokenIsNot()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, outcome);
    // got starts at Read, so the rows that expect another outcome show that read() writes the
    // outcome it finds.
    ReceivedDocument::Outcome got = ReceivedDocument::Outcome::Read;
    QString reason;
    const auto document = ReceivedDocument::read(bytes, QString(), &got, &reason);
    QCOMPARE(int(got), outcome);
    // A document comes back exactly when the outcome is Read, and a reason is given in every other
    // case, so a skipped NotUblTr document also carries one.
    QCOMPARE(bool(document), got == ReceivedDocument::Outcome::Read);
    QCOMPARE(reason.isEmpty(), got == ReceivedDocument::Outcome::Read);
}

QTEST_GUILESS_MAIN(TestDocumentInputs)
#include "TestDocumentInputs.moc"
