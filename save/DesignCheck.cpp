#include "save/DesignCheck.h"

#include "engine/BuiltinResources.h"
#include "preview/RenderService.h"
#include "save/XmlWellFormedness.h"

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

bool checkDesignUsable(const QByteArray& designBytes, DocumentKind kind, QString* problemText,
                       bool sampleMustRender)
{
    XmlProblem problem;
    if (!checkXmlWellFormed(designBytes, &problem)) {
        if (problemText)
            *problemText = malformedDesignMessage(problem);
        return false;
    }
    const RenderResult result =
        RenderService::shared().render(RenderJob::bytes(builtinSample(kind).toUtf8(), designBytes));
    if (!result.ok && (sampleMustRender || result.failure == RenderFailure::Stylesheet ||
                       result.failure == RenderFailure::Worker)) {
        if (problemText)
            *problemText = unusableDesignMessage(result);
        return false;
    }
    return true;
}

} // namespace brisolt
