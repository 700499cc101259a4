#include "documents/DocumentInputs.h"

#include "documents/Envelope.h"
#include "documents/ZipArchive.h"
#include "preview/SafeXml.h"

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

bool looksLikeZipFile(const QString& path)
{
    if (hasSuffix(path, QLatin1String(".zip")))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(4) == QByteArrayLiteral("PK\x03\x04");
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

void readArchive(ZipArchive& archive, const InputDocument& location, const QString& archiveName,
                 int depth, const InputLimits& limits, ArchiveBudget& budget, InputCollection& out)
{
    const QList<ZipEntry>& entries = archive.entries();
    budget.members += entries.size();
    if (budget.members > limits.maxMembers) {
        out.failures.append({archiveName, QStringLiteral("the archive holds more than %1 "
                                                         "entries; refused")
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
             QStringLiteral("the archive inflates to more than %1 bytes; refused as a zip bomb")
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
            out.skipped.append({name, QStringLiteral("not an XML document")});
            continue;
        }
        if (isZip && depth >= limits.maxNesting) {
            out.failures.append({name, QStringLiteral("archives are opened %1 level(s) deep; "
                                                      "this one lies deeper")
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
        QByteArray bytes;
        QString error;
        ZipArchive inner;
        if (!archive.read(entry, limits.maxDocumentSize, &bytes, &error) ||
            !inner.openBytes(bytes, &error)) {
            out.failures.append({name, error});
            continue;
        }
        bytes.clear();
        readArchive(inner, member, name, depth + 1, limits, budget, out);
    }
}

void collectArchive(const QString& path, const InputLimits& limits, InputCollection& out)
{
    const QString name = QDir::toNativeSeparators(path);
    ZipArchive archive;
    QString error;
    if (!archive.openFile(path, &error)) {
        out.failures.append({name, QStringLiteral("not a readable ZIP archive: %1").arg(error)});
        return;
    }
    ArchiveBudget budget;
    InputDocument location;
    location.archivePath = path;
    readArchive(archive, location, name, 0, limits, budget, out);
}

void collectFile(const QString& path, const InputLimits& limits, InputCollection& out)
{
    if (looksLikeZipFile(path)) {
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
    QStringList files;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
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
        const QFileInfo info(path);
        if (info.isDir())
            collectFolder(path, limits, out);
        else if (info.isFile())
            collectFile(path, limits, out);
        else
            out.failures.append({QDir::toNativeSeparators(path),
                                 info.exists() ? QStringLiteral("not a file or folder")
                                               : QStringLiteral("not found")});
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

bool loadMember(const InputDocument& document, QByteArray* bytes, QString* error,
                const InputLimits& limits)
{
    auto fail = [&](const QString& reason) {
        *error = QStringLiteral("%1: %2").arg(document.displayName, reason);
        return false;
    };
    if (document.memberIndexes.isEmpty() ||
        document.memberIndexes.size() != document.memberNames.size())
        return fail(QStringLiteral("no member of the archive is named"));
    OpenArchives& open = t_open;
    const QFileInfo info(document.archivePath);
    if (!open.archive || open.path != document.archivePath ||
        open.modified != info.lastModified() || open.size != info.size()) {
        open = OpenArchives();
        auto archive = std::make_unique<ZipArchive>();
        QString reason;
        if (!archive->openFile(document.archivePath, &reason))
            return fail(QStringLiteral("not a readable ZIP archive: %1").arg(reason));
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
            return fail(QStringLiteral("archives are opened one level deep"));
        const qint64 index = document.memberIndexes.at(step);
        if (!open.inner || open.innerIndex != index) {
            const ZipEntry* entry = entryAt(*archive, index, document.memberNames.at(step));
            if (!entry)
                return fail(QStringLiteral("the archive changed since it was listed"));
            QByteArray innerBytes;
            QString reason;
            auto inner = std::make_unique<ZipArchive>();
            open.inner.reset();
            open.innerIndex = -1;
            if (!archive->read(*entry, limits.maxDocumentSize, &innerBytes, &reason) ||
                !inner->openBytes(innerBytes, &reason))
                return fail(reason);
            open.inner = std::move(inner);
            open.innerIndex = index;
        }
        archive = open.inner.get();
    }
    const ZipEntry* entry =
        entryAt(*archive, document.memberIndexes.at(last), document.memberNames.at(last));
    if (!entry)
        return fail(QStringLiteral("the archive changed since it was listed"));
    const QString refusal = entryRefusal(*entry, limits);
    if (!refusal.isEmpty())
        return fail(refusal);
    QString reason;
    if (!archive->read(*entry, limits.maxDocumentSize, bytes, &reason))
        return fail(reason);
    return true;
}

// The bytes of the input as it is stored: the member's bytes or the file's.
bool loadStoredInput(const InputDocument& document, QByteArray* bytes, QString* error,
                     const InputLimits& limits)
{
    if (document.isArchiveMember())
        return loadMember(document, bytes, error, limits);
    QFile file(document.filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(document.displayName, file.errorString());
        return false;
    }
    if (file.size() > limits.maxDocumentSize) {
        *error = QStringLiteral("%1: the file is larger than %2 bytes; refused")
                     .arg(document.displayName)
                     .arg(limits.maxDocumentSize);
        return false;
    }
    QByteArray data = file.read(limits.maxDocumentSize + 1);
    if (data.size() > limits.maxDocumentSize) {
        *error = QStringLiteral("%1: the file is larger than %2 bytes; refused")
                     .arg(document.displayName)
                     .arg(limits.maxDocumentSize);
        return false;
    }
    *bytes = std::move(data);
    return true;
}

// The input an envelope's document was taken from.
InputDocument envelopeInput(const InputDocument& document)
{
    InputDocument envelope = document;
    envelope.displayName = document.envelopeName;
    envelope.envelopeIndex = -1;
    envelope.envelopeName.clear();
    return envelope;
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

LoadedInput loadInput(const InputDocument& input, const InputLimits& limits)
{
    LoadedInput loaded;
    if (input.isFromEnvelope()) {
        // Already one document of an envelope.
        LoadedDocument document;
        document.input = input;
        if (!loadInputDocument(input, &document.bytes, &loaded.reason, limits))
            return loaded;
        loaded.status = LoadedInput::Status::Loaded;
        loaded.documents.append(std::move(document));
        return loaded;
    }
    if (!loadStoredInput(input, &loaded.bytes, &loaded.reason, limits))
        return loaded;
    const XmlDoc tree = parseEnvelope(loaded.bytes, input);
    if (!tree) {
        LoadedDocument document;
        document.input = input;
        document.bytes = loaded.bytes;
        loaded.status = LoadedInput::Status::Loaded;
        loaded.documents.append(std::move(document));
        return loaded;
    }
    loaded.isEnvelope = true;
    EnvelopeContents contents = openEnvelope(tree.get());
    if (contents.documents.isEmpty()) {
        loaded.status = LoadedInput::Status::Skipped;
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
    loaded.status = LoadedInput::Status::Loaded;
    return loaded;
}

bool loadInputDocument(const InputDocument& document, QByteArray* bytes, QString* error,
                       const InputLimits& limits)
{
    if (!document.isFromEnvelope())
        return loadStoredInput(document, bytes, error, limits);
    const InputDocument envelope = envelopeInput(document);
    QByteArray envelopeBytes;
    if (!loadStoredInput(envelope, &envelopeBytes, error, limits))
        return false;
    const XmlDoc tree = parseEnvelope(envelopeBytes, envelope);
    if (tree) {
        const EnvelopeContents contents = openEnvelope(tree.get(), document.envelopeIndex);
        if (document.envelopeIndex < contents.documents.size()) {
            *bytes = contents.documents.at(document.envelopeIndex).xml;
            return true;
        }
    }
    *error =
        QStringLiteral("%1: the envelope no longer holds this document").arg(envelope.displayName);
    return false;
}

} // namespace brisolt
