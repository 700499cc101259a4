/*
 * Encodes jobs into length-prefixed frames and decodes them, encodes result headers and 64-bit
 * page lengths, and in ResultReader rebuilds whole results from bytes as they arrive. Every
 * QDataStream goes through setUp(), so encodeJob() and decodeJob() must read and write the same
 * fields in the same order, and so must encodeResultHeader() and ResultReader::next(). Decoders
 * check the magic, the stream status and each enum's range. Any mismatch gives no result instead
 * of a value taken on trust.
 */
#include "worker/RenderProtocol.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

namespace brisolt::RenderProtocol {

namespace {

constexpr quint32 kJobMagic = 0x42524A31;    // "BRJ1"
constexpr quint32 kResultMagic = 0x42525231; // "BRR1"
// The largest QR picture a job may ask for, in CSS pixels.
constexpr qint32 kMaxQrPictureSize = 10000;

// Prepends the payload's byte count as a 32-bit little-endian number; for example, a 10-byte
// payload becomes a 14-byte frame.
QByteArray withLength(const QByteArray& payload)
{
    QByteArray frame(4, Qt::Uninitialized);
    qToLittleEndian<quint32>(quint32(payload.size()), frame.data());
    frame += payload;
    return frame;
}

// Both sides must call this: a stream with another version or byte order would read different
// fields from the same bytes.
void setUp(QDataStream& stream)
{
    stream.setVersion(QDataStream::Qt_6_0);
    stream.setByteOrder(QDataStream::LittleEndian);
}

} // namespace

QByteArray encodeJob(const JobMessage& m)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    setUp(out);
    // Enums and ints go out as fixed-width qint32/quint64, so the frame layout does not depend on
    // the platform's int or long size.
    out << kJobMagic << m.id << qint32(m.job.kind) << m.job.xmlPath << m.job.stylesheetPath
        << m.job.xml << m.job.stylesheet << qint32(m.job.limits.maxTemplateDepth)
        << quint64(m.job.limits.maxInstructions) << quint64(m.job.limits.maxXPathOperations)
        << qint32(m.cpuSeconds) << m.job.options << qint32(m.job.qrPicture.size)
        << qint32(m.job.qrPicture.level);
    return withLength(payload);
}

// Takes the payload without its 4-byte length; the payload starts with the magic.
std::optional<JobMessage> decodeJob(const QByteArray& payload)
{
    QDataStream in(payload);
    setUp(in);
    quint32 magic = 0;
    qint32 kind = 0, depth = 0, cpu = 0, qrSize = 0, qrLevel = 0;
    quint64 instructions = 0, xpath = 0;
    JobMessage m;
    in >> magic >> m.id >> kind >> m.job.xmlPath >> m.job.stylesheetPath >> m.job.xml >>
        m.job.stylesheet >> depth >> instructions >> xpath >> cpu >> m.job.options >> qrSize >>
        qrLevel;
    // Reading past the end sets the status to something other than Ok, so a short or cut payload
    // fails here. Enum fields are assigned only after their range is checked: kind up to Validate,
    // QR size 0 to 10000, level up to H.
    if (in.status() != QDataStream::Ok || magic != kJobMagic || kind < 0 ||
        kind > int(RenderJob::Kind::Validate) || qrSize < 0 || qrSize > kMaxQrPictureSize ||
        qrLevel < 0 || qrLevel > int(QrLevel::H))
        return std::nullopt;
    m.job.qrPicture.size = qrSize;
    m.job.qrPicture.level = QrLevel(qrLevel);
    m.job.kind = RenderJob::Kind(kind);
    m.job.limits.maxTemplateDepth = depth;
    m.job.limits.maxInstructions = static_cast<unsigned long>(instructions);
    m.job.limits.maxXPathOperations = static_cast<unsigned long>(xpath);
    m.cpuSeconds = cpu;
    return m;
}

QByteArray encodeResultHeader(quint64 id, const RenderResult& r)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    setUp(out);
    out << kResultMagic << id << r.ok << qint32(r.kind) << r.mimeType << r.messages << r.error
        << qint32(r.failure) << qint64(r.peakMemoryBytes) << r.qrPicture;
    return withLength(payload);
}

// Only the 8-byte little-endian length; the caller writes the page bytes after it.
QByteArray pageFrameLength(quint64 length)
{
    QByteArray bytes(8, Qt::Uninitialized);
    qToLittleEndian<quint64>(length, bytes.data());
    return bytes;
}

void ResultReader::append(const QByteArray& bytes)
{
    m_buffer += bytes;
}

// Returns nothing and consumes nothing until the header length, the header, the page length and
// the whole page are buffered. For example, a header length of 100 needs 112 bytes before the page
// length can be read; a 5000-byte page then ends at byte 5112.
std::optional<RenderResult> ResultReader::next(quint64* id, bool* broken)
{
    *broken = false;
    if (m_buffer.size() < 4)
        return std::nullopt;
    const quint64 headerLength = qFromLittleEndian<quint32>(m_buffer.constData());
    // Lengths are checked against the caps before any wait, so a corrupt length marks the stream
    // broken instead of making the reader wait for gigabytes.
    if (headerLength > kMaxResultHeader) {
        *broken = true;
        return std::nullopt;
    }
    const quint64 pageAt = 4 + headerLength;
    if (quint64(m_buffer.size()) < pageAt + 8)
        return std::nullopt;
    const quint64 pageLength = qFromLittleEndian<quint64>(m_buffer.constData() + pageAt);
    if (pageLength > kMaxPage) {
        *broken = true;
        return std::nullopt;
    }
    const quint64 end = pageAt + 8 + pageLength;
    if (quint64(m_buffer.size()) < end)
        return std::nullopt;

    // fromRawData reads the header in place without a copy; this holds because m_buffer is not
    // changed until the remove below.
    QDataStream in(QByteArray::fromRawData(m_buffer.constData() + 4, qsizetype(headerLength)));
    setUp(in);
    quint32 magic = 0;
    qint32 kind = 0;
    qint32 failure = 0;
    qint64 peak = 0;
    RenderResult r;
    in >> magic >> *id >> r.ok >> kind >> r.mimeType >> r.messages >> r.error >> failure >> peak >>
        r.qrPicture;
    if (in.status() != QDataStream::Ok || magic != kResultMagic || kind < 0 ||
        kind > int(RenderKind::Error) || failure < 0 || failure > int(RenderFailure::Worker)) {
        *broken = true;
        return std::nullopt;
    }
    r.kind = RenderKind(kind);
    r.failure = RenderFailure(failure);
    r.peakMemoryBytes = peak;
    r.html = m_buffer.mid(qsizetype(pageAt + 8), qsizetype(pageLength));
    // Drops the whole result, so the next call starts at the following result's length field.
    m_buffer.remove(0, qsizetype(end));
    return r;
}

} // namespace brisolt::RenderProtocol
