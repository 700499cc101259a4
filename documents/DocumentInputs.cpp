#include "documents/DocumentInputs.h"

#include "documents/ZipArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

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

void readArchive(ZipArchive& archive, const QString& archiveName, int depth,
                 const InputLimits& limits, ArchiveBudget& budget, InputCollection& out)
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
        QByteArray bytes;
        QString error;
        const qint64 allowed =
            std::min(limits.maxDocumentSize, limits.maxArchiveTotal - budget.bytes);
        if (!archive.read(entry, allowed, &bytes, &error)) {
            out.failures.append({name, error});
            continue;
        }
        budget.bytes += bytes.size();
        if (isZip) {
            ZipArchive inner;
            if (!inner.openBytes(bytes, &error)) {
                out.failures.append({name, error});
                continue;
            }
            bytes.clear();
            readArchive(inner, name, depth + 1, limits, budget, out);
            continue;
        }
        InputDocument document;
        document.displayName = name;
        document.stem = stemOf(entry.name);
        document.bytes = std::move(bytes);
        out.documents.append(std::move(document));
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
    readArchive(archive, name, 0, limits, budget, out);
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

bool loadInputDocument(const InputDocument& document, QByteArray* bytes, QString* error,
                       const InputLimits& limits)
{
    if (document.isArchiveMember()) {
        *bytes = document.bytes;
        return true;
    }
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

} // namespace brisolt
