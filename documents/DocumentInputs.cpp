#include "documents/DocumentInputs.h"

#include "base/FileIo.h"
#include "documents/Envelope.h"
#include "documents/ZipArchive.h"
#include "xml/SafeXml.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace brisolt {

namespace {

bool hasSuffix(const QString& name, QLatin1String suffix)
{
    return name.endsWith(suffix, Qt::CaseInsensitive);
}

// Whether the file is an archive: by its name, or by the signature it starts with. The file is
// opened through the bounded reader, so a FIFO or a device (or a link to one) is refused here at
// once with the reason, instead of blocking.
Result<bool> looksLikeZipFile(const QString& path)
{
    InputFile file;
    if (const Result<void> opened = file.open(path); !opened)
        return Failure(opened.error());
    if (hasSuffix(path, QLatin1String(".zip")))
        return true;
    return file.readStart(4) == QByteArrayLiteral("PK\x03\x04");
}

// A failure text of the file reader without the path it starts with, for a list that names the
// input beside the reason.
QString withoutPath(const QString& error, const QString& path)
{
    const QString prefix = nativePath(path) + QStringLiteral(": ");
    return error.startsWith(prefix) ? error.mid(prefix.size()) : error;
}

QString zipUnreadable(const QString& detail)
{
    return QStringLiteral("okunabilir bir ZIP arşivi değil. Ayrıntı: %1").arg(detail);
}

QString archiveChanged()
{
    return QStringLiteral("arşiv listelendikten sonra değişmiş");
}

// The last step of a path that may use slashes or backslashes, without its extension.
QString stemOf(const QString& path)
{
    QString name = path;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

// The members that are read: XML documents and the archives that may hold them.
bool isReadMember(const ZipEntry& entry)
{
    return !entry.isFolder && (hasSuffix(entry.name, QLatin1String(".xml")) ||
                               hasSuffix(entry.name, QLatin1String(".zip")));
}

// What one archive (and the archives inside it) may still cost.
struct ArchiveBudget {
    qint64 members = 0;
    qint64 bytes = 0;
};

// Inflates the archive `entry` of `archive` (held to `limits.maxDocumentSize`) and opens it as
// `inner`, which keeps its own copy of the bytes.
Result<void> openInner(ZipArchive& archive, const ZipEntry& entry, const InputLimits& limits,
                       ZipArchive& inner)
{
    const Result<QByteArray> bytes = archive.read(entry, limits.maxDocumentSize);
    if (!bytes)
        return Failure(bytes.error());
    return inner.openBytes(bytes.value());
}

void readArchive(ZipArchive& archive, const InputDocument& location, const QString& archiveName,
                 int depth, const InputLimits& limits, ArchiveBudget& budget, InputCollection& out)
{
    const QList<ZipEntry>& entries = archive.entries();
    budget.members += entries.size();
    if (budget.members > limits.maxMembers) {
        out.failures.append({archiveName, QStringLiteral("arşivde %1 kayıttan fazlası var; "
                                                         "açılmadı")
                                              .arg(limits.maxMembers)});
        return;
    }
    // The whole directory is checked before anything is inflated: a bomb is refused at once.
    qint64 declared = 0;
    for (const ZipEntry& entry : entries) {
        if (isReadMember(entry))
            declared += std::min(entry.size, limits.maxArchiveTotal + 1);
    }
    if (budget.bytes + declared > limits.maxArchiveTotal) {
        out.failures.append(
            {archiveName,
             QStringLiteral("arşiv açılınca %1 bayttan büyük oluyor; sıkıştırma bombası "
                            "sayıldı, açılmadı")
                 .arg(limits.maxArchiveTotal)});
        return;
    }
    // Members are read later, each held to its declared size: what they may inflate to is
    // counted now.
    budget.bytes += declared;
    for (const ZipEntry& entry : entries) {
        if (entry.isFolder)
            continue;
        const QString name = archiveName + QLatin1Char('/') + entry.name;
        const bool isXml = hasSuffix(entry.name, QLatin1String(".xml"));
        const bool isZip = hasSuffix(entry.name, QLatin1String(".zip"));
        if (!isXml && !isZip) {
            out.skipped.append({name, QStringLiteral("XML belgesi değil")});
            continue;
        }
        if (isZip && depth >= limits.maxNesting) {
            out.failures.append({name, QStringLiteral("iç içe arşivler %1 kat derinliğe kadar "
                                                      "açılır; bu arşiv daha derinde")
                                           .arg(limits.maxNesting)});
            continue;
        }
        const QString refusal = entryRefusal(entry, limits);
        if (!refusal.isEmpty()) {
            out.failures.append({name, refusal});
            continue;
        }
        InputDocument member = location;
        member.displayName = name;
        member.memberIndexes.append(entry.index);
        member.memberNames.append(entry.name);
        if (isXml) {
            member.stem = stemOf(entry.name);
            out.documents.append(std::move(member));
            continue;
        }
        // An archive inside the archive is inflated now, for its directory, and let go.
        ZipArchive inner;
        if (const Result<void> opened = openInner(archive, entry, limits, inner); !opened) {
            out.failures.append({name, opened.error()});
            continue;
        }
        readArchive(inner, member, name, depth + 1, limits, budget, out);
    }
}

void collectArchive(const QString& path, const InputLimits& limits, InputCollection& out)
{
    const QString name = QDir::toNativeSeparators(path);
    ZipArchive archive;
    if (const Result<void> opened = archive.openFile(path); !opened) {
        out.failures.append({name, zipUnreadable(opened.error())});
        return;
    }
    ArchiveBudget budget;
    InputDocument location;
    location.archivePath = path;
    readArchive(archive, location, name, 0, limits, budget, out);
}

void collectFile(const QString& path, const InputLimits& limits, InputCollection& out)
{
    const Result<bool> isZip = looksLikeZipFile(path);
    if (!isZip) {
        out.failures.append({QDir::toNativeSeparators(path), withoutPath(isZip.error(), path)});
        return;
    }
    if (isZip.value()) {
        collectArchive(path, limits, out);
        return;
    }
    InputDocument document;
    document.displayName = QDir::toNativeSeparators(path);
    document.filePath = path;
    document.stem = stemOf(path);
    out.documents.append(std::move(document));
}

void collectFolder(const QString& path, const InputLimits& limits, InputCollection& out)
{
    // Every entry named like an input is listed, FIFOs, devices and links to them too: each is
    // opened through the bounded reader, which refuses what is no regular file without blocking
    // and says so, instead of passing it over in silence. Folders named like inputs are walked
    // into, not read.
    QStringList files;
    QDirIterator it(path, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (hasSuffix(file, QLatin1String(".xml")) || hasSuffix(file, QLatin1String(".zip")))
            files.append(file);
    }
    std::sort(files.begin(), files.end());
    for (const QString& file : files)
        collectFile(file, limits, out);
}

} // namespace

InputCollection collectInputs(const QStringList& paths, const InputLimits& limits)
{
    InputCollection out;
    for (const QString& path : paths) {
        // Anything but a folder goes to the bounded reader, which says what it is when it is no
        // regular file (a FIFO, a device) or not there at all.
        if (QFileInfo(path).isDir())
            collectFolder(path, limits, out);
        else
            collectFile(path, limits, out);
    }
    return out;
}

namespace {

// The archives a thread read members from last: the archive file, kept open while its file is
// unchanged, and the archive inside it that was inflated last.
struct OpenArchives {
    QString path;
    QDateTime modified;
    qint64 size = -1;
    std::unique_ptr<ZipArchive> archive;
    qint64 innerIndex = -1;
    std::unique_ptr<ZipArchive> inner;
};

thread_local OpenArchives t_open;

// The entry of `archive` at `index`, if it still has the name listed.
const ZipEntry* entryAt(const ZipArchive& archive, qint64 index, const QString& name)
{
    if (index < 0 || index >= archive.entries().size())
        return nullptr;
    const ZipEntry& entry = archive.entries().at(index);
    return entry.name == name ? &entry : nullptr;
}

Result<QByteArray> loadMember(const InputDocument& document, const InputLimits& limits)
{
    auto fail = [&](const QString& reason) {
        return Failure(QStringLiteral("%1: %2").arg(document.displayName, reason));
    };
    if (document.memberIndexes.isEmpty() ||
        document.memberIndexes.size() != document.memberNames.size())
        return fail(QStringLiteral("arşivin hiçbir kaydı belirtilmemiş"));
    OpenArchives& open = t_open;
    const QFileInfo info(document.archivePath);
    if (!open.archive || open.path != document.archivePath ||
        open.modified != info.lastModified() || open.size != info.size()) {
        open = OpenArchives();
        auto archive = std::make_unique<ZipArchive>();
        if (const Result<void> opened = archive->openFile(document.archivePath); !opened)
            return fail(zipUnreadable(opened.error()));
        open.path = document.archivePath;
        open.modified = info.lastModified();
        open.size = info.size();
        open.archive = std::move(archive);
    }
    ZipArchive* archive = open.archive.get();
    const qsizetype last = document.memberIndexes.size() - 1;
    for (qsizetype step = 0; step < last; ++step) {
        // Only one level of nesting is listed (InputLimits::maxNesting); deeper steps would
        // need a cache per level.
        if (step > 0)
            return fail(QStringLiteral("iç içe arşivler yalnızca bir kat derinliğe kadar açılır"));
        const qint64 index = document.memberIndexes.at(step);
        if (!open.inner || open.innerIndex != index) {
            const ZipEntry* entry = entryAt(*archive, index, document.memberNames.at(step));
            if (!entry)
                return fail(archiveChanged());
            auto inner = std::make_unique<ZipArchive>();
            open.inner.reset();
            open.innerIndex = -1;
            if (const Result<void> opened = openInner(*archive, *entry, limits, *inner); !opened)
                return fail(opened.error());
            open.inner = std::move(inner);
            open.innerIndex = index;
        }
        archive = open.inner.get();
    }
    const ZipEntry* entry =
        entryAt(*archive, document.memberIndexes.at(last), document.memberNames.at(last));
    if (!entry)
        return fail(archiveChanged());
    const QString refusal = entryRefusal(*entry, limits);
    if (!refusal.isEmpty())
        return fail(refusal);
    Result<QByteArray> bytes = archive->read(*entry, limits.maxDocumentSize);
    if (!bytes)
        return fail(bytes.error());
    return bytes;
}

// The bytes of the input as it is stored: the member's bytes or the file's.
Result<QByteArray> loadStoredInput(const InputDocument& document, const InputLimits& limits)
{
    if (document.isArchiveMember())
        return loadMember(document, limits);
    Result<QByteArray> read = readFile(document.filePath, limits.maxDocumentSize);
    if (!read)
        return Failure(QStringLiteral("%1: %2").arg(document.displayName,
                                                    withoutPath(read.error(), document.filePath)));
    return read;
}

// Parses the bytes when they may be an envelope; null for any other document (broken XML too:
// reading it as a document tells what is wrong).
XmlDoc parseEnvelope(const QByteArray& bytes, const InputDocument& input)
{
    if (!mayBeEnvelope(bytes))
        return nullptr;
    QString error;
    XmlDoc tree = parseXmlSafely(
        bytes, input.filePath.isEmpty() ? QString() : fileUrlForLibxml(input.filePath),
        receivedDocumentOptions(), &error);
    return tree && isEnvelope(tree.get()) ? std::move(tree) : nullptr;
}

} // namespace

InputDocument envelopeInput(const InputDocument& document)
{
    InputDocument envelope = document;
    envelope.displayName = document.envelopeName;
    envelope.envelopeIndex = -1;
    envelope.envelopeName.clear();
    return envelope;
}

LoadedInput loadInput(const InputDocument& input, const InputLimits& limits)
{
    LoadedInput loaded;
    if (input.isFromEnvelope()) {
        // Already one document of an envelope.
        Result<QByteArray> bytes = loadInputDocument(input, limits);
        if (!bytes) {
            loaded.reason = bytes.error();
            return loaded;
        }
        LoadedDocument document;
        document.input = input;
        document.bytes = std::move(bytes).value();
        loaded.status = Status::Done;
        loaded.documents.append(std::move(document));
        return loaded;
    }
    Result<QByteArray> stored = loadStoredInput(input, limits);
    if (!stored) {
        loaded.reason = stored.error();
        return loaded;
    }
    loaded.bytes = std::move(stored).value();
    const XmlDoc tree = parseEnvelope(loaded.bytes, input);
    if (!tree) {
        LoadedDocument document;
        document.input = input;
        document.bytes = loaded.bytes;
        loaded.status = Status::Done;
        loaded.documents.append(std::move(document));
        return loaded;
    }
    loaded.isEnvelope = true;
    EnvelopeContents contents = openEnvelope(tree.get());
    if (contents.documents.isEmpty()) {
        loaded.status = Status::Skipped;
        loaded.reason = contents.skipReason;
        return loaded;
    }
    for (EnvelopedDocument& enveloped : contents.documents) {
        LoadedDocument document;
        document.input = input;
        document.input.envelopeIndex = enveloped.index;
        document.input.envelopeName = input.displayName;
        const QString name = enveloped.id.isEmpty()
                                 ? QStringLiteral("belge %1").arg(enveloped.index + 1)
                                 : enveloped.id;
        document.input.displayName =
            QStringLiteral("%1 › zarftaki %2").arg(input.displayName, name);
        document.input.stem = enveloped.id.isEmpty()
                                  ? QStringLiteral("%1-%2").arg(input.stem).arg(enveloped.index + 1)
                                  : enveloped.id;
        document.bytes = std::move(enveloped.xml);
        document.id = enveloped.id;
        document.rootName = enveloped.rootName;
        loaded.documents.append(std::move(document));
    }
    loaded.status = Status::Done;
    return loaded;
}

Result<QByteArray> loadInputDocument(const InputDocument& document, const InputLimits& limits)
{
    if (!document.isFromEnvelope())
        return loadStoredInput(document, limits);
    const InputDocument envelope = envelopeInput(document);
    const Result<QByteArray> envelopeBytes = loadStoredInput(envelope, limits);
    if (!envelopeBytes)
        return envelopeBytes;
    const XmlDoc tree = parseEnvelope(envelopeBytes.value(), envelope);
    if (tree) {
        const EnvelopeContents contents = openEnvelope(tree.get(), document.envelopeIndex);
        if (document.envelopeIndex < contents.documents.size())
            return contents.documents.at(document.envelopeIndex).xml;
    }
    return Failure(QStringLiteral("%1: zarf bu belgeyi artık içermiyor").arg(envelope.displayName));
}

} // namespace brisolt
