#include "save/DesignCheck.h"

#include "engine/BuiltinResources.h"
#include "save/XmlWellFormedness.h"
#include "worker/RenderService.h"

#include <QObject>

namespace brisolt {

namespace {

QString malformedDesignMessage(const XmlProblem& problem)
{
    const QString where = problem.line > 0 ? QStringLiteral("Satır %1: ").arg(problem.line)
                                           : QStringLiteral("Sorun: ");
    return QStringLiteral("tasarım metni geçerli bir XML belgesi değil.\n") + where +
           problem.description;
}

// The libraries' first explaining message (English), to go with the Turkish reason.
QString detail(const RenderResult& result)
{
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
bool renderedUsably(const RenderResult& result, bool sampleMustRender, QString* problemText)
{
    if (!result.ok && (sampleMustRender || result.failure == RenderFailure::Stylesheet ||
                       result.failure == RenderFailure::Worker)) {
        if (problemText)
            *problemText = unusableDesignMessage(result);
        return false;
    }
    return true;
}

bool wellFormed(const QByteArray& designBytes, QString* problemText)
{
    XmlProblem problem;
    if (checkXmlWellFormed(designBytes, &problem))
        return true;
    if (problemText)
        *problemText = malformedDesignMessage(problem);
    return false;
}

} // namespace

bool checkDesignUsable(const QByteArray& designBytes, DocumentKind kind, QString* problemText,
                       bool sampleMustRender)
{
    if (!wellFormed(designBytes, problemText))
        return false;
    const RenderResult result =
        RenderService::shared().render(RenderJob::bytes(builtinSample(kind).toUtf8(), designBytes));
    return renderedUsably(result, sampleMustRender, problemText);
}

void checkDesignUsableAsync(const QByteArray& designBytes, DocumentKind kind, QObject* context,
                            DesignVerdict done, bool sampleMustRender)
{
    QString problem;
    // The parse takes milliseconds even for a design with large pictures; the rendering is what
    // may take long, and it runs in the worker while the event loop goes on.
    if (!wellFormed(designBytes, &problem)) {
        QMetaObject::invokeMethod(
            context, [done = std::move(done), problem] { done(false, problem); },
            Qt::QueuedConnection);
        return;
    }
    RenderService::shared().renderAsync(
        RenderJob::bytes(builtinSample(kind).toUtf8(), designBytes), context,
        [done = std::move(done), sampleMustRender](const RenderResult& result) {
            QString problem;
            const bool usable = renderedUsably(result, sampleMustRender, &problem);
            done(usable, problem);
        });
}

} // namespace brisolt
