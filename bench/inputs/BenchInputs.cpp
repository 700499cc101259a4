// Peak memory of `brisolt-cli convert` on three ZIP archives, each of many members of 1 MiB: the
// sample invoice with its own number, filled up to 1 MiB with a comment of random text. Each
// archive stays under the 1 GiB an archive may inflate to; what the run holds at once should
// not grow with the number of archives or members. The invoices are written as HTML (the
// memory in question is the inputs', not the web engine's). The peak resident set of the run
// is the largest child process's, as the system counts it (getrusage).
#include "tests/common/ReceivedFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <zip.h>

#include <sys/resource.h>

#include <cstdio>

using namespace brisolt::test;

namespace {

constexpr qint64 kMemberBytes = 1024 * 1024;

// Random hexadecimal text, made once: every member's filling.
const QByteArray& noise()
{
    static const QByteArray text = [] {
        static const char digits[] = "0123456789abcdef";
        QByteArray t(kMemberBytes, '0');
        for (char& c : t)
            c = digits[QRandomGenerator::global()->bounded(16)];
        return t;
    }();
    return text;
}

// One member, made while the archive is written: the invoice with its number up to the end of
// its root, then a comment of noise filling it to kMemberBytes, then the root's end. This process
// never holds the members: its own memory would count in the peak the system reports for the
// run it starts (a child's peak includes what it had between fork and exec).
struct Member {
    QByteArray head;
    QByteArray tail;
    qint64 fill = 0;
    qint64 given = 0;
    qint64 size() const { return head.size() + 4 + fill + 3 + tail.size(); }
};

Member makeMember(int number)
{
    const QByteArray xml = utf8Bytes(
        invoiceDocument(QStringLiteral("BNC2024%1").arg(number, 9, 10, QLatin1Char('0'))), false);
    const qsizetype end = xml.lastIndexOf("</Invoice>");
    Member m;
    m.head = xml.left(end);
    m.tail = xml.mid(end);
    m.fill = kMemberBytes - xml.size() - 7;
    return m;
}

// Copies `n` bytes of the member from `at` on.
void copyMember(const Member& m, qint64 at, char* out, qint64 n)
{
    const QByteArray open("<!--");
    const QByteArray close("-->");
    for (qint64 i = 0; i < n; ++i, ++at) {
        qint64 p = at;
        if (p < m.head.size()) {
            out[i] = m.head.at(p);
            continue;
        }
        p -= m.head.size();
        if (p < 4) {
            out[i] = open.at(p);
            continue;
        }
        p -= 4;
        if (p < m.fill) {
            out[i] = noise().at(p);
            continue;
        }
        p -= m.fill;
        out[i] = p < 3 ? close.at(p) : m.tail.at(p - 3);
    }
}

zip_int64_t memberCallback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* m = static_cast<Member*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        m->given = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        const qint64 n = std::min<qint64>(qint64(length), m->size() - m->given);
        copyMember(*m, m->given, static_cast<char*>(data), n);
        m->given += n;
        return n;
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = zip_uint64_t(m->size());
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return 2 * sizeof(int);
    case ZIP_SOURCE_FREE:
        delete m;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
    default:
        return -1;
    }
}

// Writes an archive of `count` members, stored (not deflated: random text hardly compresses and
// the bench is about memory, not inflation).
bool writeArchive(const QString& path, int count, int firstNumber)
{
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (int i = 0; i < count; ++i) {
        auto* m = new Member(makeMember(firstNumber + i));
        zip_source_t* source = zip_source_function(archive, memberCallback, m);
        if (!source)
            delete m;
        const QByteArray name = QStringLiteral("f%1.xml").arg(i).toUtf8();
        const zip_int64_t index =
            source ? zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (source)
                zip_source_free(source);
            zip_discard(archive);
            return false;
        }
        if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0) != 0) {
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const QString cli =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(BRISOLT_CLI_PATH);
    QTemporaryDir dir;
    QStringList archives;
    for (int a = 0; a < 3; ++a) {
        const QString path = dir.filePath(QStringLiteral("arsiv-%1.zip").arg(a + 1));
        if (!writeArchive(path, count, a * count + 1)) {
            std::fprintf(stderr, "the archive %s could not be written\n", qPrintable(path));
            return 1;
        }
        archives << path;
    }

    QElapsedTimer clock;
    clock.start();
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(cli,
                  QStringList{QStringLiteral("convert")} + archives +
                      QStringList{QStringLiteral("--out-dir"), dir.filePath(QStringLiteral("out")),
                                  QStringLiteral("--format"), QStringLiteral("html"),
                                  QStringLiteral("--keep-going")});
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit) {
        std::fprintf(stderr, "the run did not end normally\n");
        return 1;
    }
    const double seconds = clock.elapsed() / 1000.0;
    struct rusage usage {
    };
    getrusage(RUSAGE_CHILDREN, &usage);
    const int written =
        int(QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files).size());
    std::printf("3 archives of %d members of 1 MiB: exit %d, %d files in %.1f s; "
                "peak resident memory %.0f MiB\n",
                count, process.exitCode(), written, seconds, usage.ru_maxrss / 1024.0);
    std::printf("%s", process.readAllStandardOutput().constData());
    return 0;
}
