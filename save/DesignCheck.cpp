/*
 * Decides whether a design stylesheet may be accepted. It first checks that the bytes are
 * well-formed XML, then renders the built-in sample of the document kind with them through the
 * shared render service and judges the result. The synchronous and asynchronous entry points run
 * the same two steps and produce the same Turkish messages, for malformed XML or for a design that
 * cannot render the sample. With sampleMustRender false, only stylesheet and worker failures count
 * against the design.
 */
#include "save/DesignCheck.h"

#include "engine/BuiltinResources.h"
#include "save/XmlWellFormedness.h"
#include "worker/RenderService.h"

#include <QObject>

namespace brisolt {

namespace {

QString malformedDesignMessage(const XmlProblem& problem)
{
    // A problem with no positive line number is introduced without a place.
    const QString where = problem.line > 0 ? QStringLiteral("Satır %1: ").arg(problem.line)
                                           : QStringLiteral("Sorun: ");
    return QStringLiteral("tasarım metni geçerli bir XML belgesi değil.\n") + where +
           problem.description;
}

// The libraries' first explaining message (English), to go with the Turkish reason.
QString detail(const RenderResult& result)
{
    // Messages that are only whitespace are skipped; when none is left, the result is empty and
    // the reason ends right at the period.
    for (const QString& message : result.messages) {
        if (!message.trimmed().isEmpty())
            return QStringLiteral(" (%1)").arg(message.trimmed());
    }
    return QString();
}

QString unusableDesignMessage(const RenderResult& result)
{
    QString reason;
    switch (result.failure) {
    case RenderFailure::Stylesheet:
        reason = QStringLiteral("tasarım metni geçerli bir XSLT stil dosyası değil") +
                 detail(result) + u'.';
        break;
    case RenderFailure::Worker:
        reason = result.error; // in Turkish already
        break;
    default:
        reason = QStringLiteral("örnek belge tasarımla dönüştürülürken hata oluştu") +
                 detail(result) + u'.';
        break;
    }
    return QStringLiteral("tasarım örnek belgeyi gösteremiyor.\nSorun: ") + reason;
}

} // namespace

namespace {

// The verdict on a rendering of the built-in sample.
Result<void> renderedUsably(const RenderResult& result, bool sampleMustRender)
{
    // A failed rendering always counts against the design when the sample must render; otherwise
    // it counts only when the stylesheet itself or the worker failed, so a transformation error on
    // the sample passes.
    if (!result.ok && (sampleMustRender || result.failure == RenderFailure::Stylesheet ||
                       result.failure == RenderFailure::Worker))
        return Failure(unusableDesignMessage(result));
    return {};
}

Result<void> wellFormed(const QByteArray& designBytes)
{
    XmlProblem problem;
    if (checkXmlWellFormed(designBytes, &problem))
        return {};
    return Failure(malformedDesignMessage(problem));
}

} // namespace

Result<void> checkDesignUsable(const QByteArray& designBytes, DocumentKind kind,
                               bool sampleMustRender)
{
    if (Result<void> formed = wellFormed(designBytes); !formed)
        return formed;
    const RenderResult result =
        RenderService::shared().render(RenderJob::bytes(builtinSample(kind).toUtf8(), designBytes));
    return renderedUsably(result, sampleMustRender);
}

void checkDesignUsableAsync(const QByteArray& designBytes, DocumentKind kind, QObject* context,
                            DesignVerdict done, bool sampleMustRender)
{
    // The parse takes milliseconds even for a design with large pictures; the rendering is what
    // may take long, and it runs in the worker while the event loop goes on.
    if (Result<void> formed = wellFormed(designBytes); !formed) {
        // Queued even for this early failure, so done runs from the event loop after this call
        // returns, the same as on the render path.
        QMetaObject::invokeMethod(
            context, [done = std::move(done), formed] { done(formed); }, Qt::QueuedConnection);
        return;
    }
    RenderService::shared().renderAsync(
        RenderJob::bytes(builtinSample(kind).toUtf8(), designBytes), context,
        [done = std::move(done), sampleMustRender](const RenderResult& result) {
            done(renderedUsably(result, sampleMustRender));
        });
}

} // namespace brisolt
