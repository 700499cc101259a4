/*
 * Checks with libxml2 that a design's bytes form a well-formed, namespace-well-formed XML
 * document, and turns the first error into a Turkish message with a line number.
 * checkXmlWellFormed first refuses empty, oversized or overcrowded input without parsing. It then
 * builds a memory parser context and points the context's private pointer at a CollectedErrors
 * record. It routes structured errors to collectError, which keeps the first real error and the
 * first line seen in the document's own context. After the parse, the context's two
 * well-formedness flags decide the result, and describe() maps the kept error to advice for the
 * user.
 */
#include "save/XmlWellFormedness.h"

#include "xml/SafeXml.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlversion.h>

#include <climits>
#include <memory>
#include <optional>

namespace brisolt {

namespace {

#if LIBXML_VERSION >= 21200
using XmlErrorArg = const xmlError*;
#else
using XmlErrorArg = xmlErrorPtr;
#endif

// A copy of the libxml2 error fields that describe() reads, held as QStrings so it stays valid
// after the parser reuses or frees its own error struct.
struct ErrorRecord {
    int code = 0;
    int line = 0;
    QString str1;
    QString str2;
    QString message;
};

// Errors met while parsing. Entity contents are parsed in contexts of their own whose lines count
// from the entity's start, so the line shown to the user comes from the document's own context.
struct CollectedErrors {
    // Compared against the context of each callback, so that only errors raised by the top-level
    // document set the reported line.
    xmlParserCtxtPtr documentContext = nullptr;
    // The first error at level XML_ERR_ERROR or worse, from any context; every later error is
    // dropped.
    std::optional<ErrorRecord> first;
    // 0 while no document-level error with a line has arrived.
    int firstDocumentLine = 0;
};

// A null C string gives an empty QString; trimming drops the trailing newline and blanks around
// libxml2's text.
QString fromXmlText(const char* text)
{
    return text ? QString::fromUtf8(text).trimmed() : QString();
}

// `error` must be non-null; every text field goes through fromXmlText, so null fields become empty
// strings.
ErrorRecord toRecord(const xmlError* error)
{
    ErrorRecord r;
    r.code = error->code;
    r.line = error->line;
    r.str1 = fromXmlText(error->str1);
    r.str2 = fromXmlText(error->str2);
    r.message = fromXmlText(error->message);
    return r;
}

// Warnings are ignored because they fall below XML_ERR_ERROR. Callbacks without the collector in
// `_private` are also ignored.
void collectError(void* userData, XmlErrorArg error)
{
    // The parser passes its context; nested entity contexts carry the same private pointer.
    auto* context = static_cast<xmlParserCtxtPtr>(userData);
    if (!context || !context->_private || !error || error->level < XML_ERR_ERROR)
        return;
    auto* errors = static_cast<CollectedErrors*>(context->_private);
    if (!errors->first)
        errors->first = toRecord(error);
    // This runs apart from the `first` check. If the first error came from an entity context, the
    // line shown can belong to a later document error.
    if (context == errors->documentContext && errors->firstDocumentLine == 0 && error->line > 0)
        errors->firstDocumentLine = error->line;
}

// xmlFreeParserCtxt leaves the parsed document alone, so the deleter frees `myDoc` first and
// clears it before freeing the context.
struct ContextDeleter {
    void operator()(xmlParserCtxtPtr context) const
    {
        if (context->myDoc)
            xmlFreeDoc(context->myDoc);
        context->myDoc = nullptr;
        xmlFreeParserCtxt(context);
    }
};

QString loneAmpersand()
{
    return QStringLiteral("tek başına kullanılmış bir \"&\" işareti var; metinlerde (örneğin alt "
                          "açıklamalarda) \"&\" yerine \"&amp;\" yazın.");
}

// Picks advice from the libxml2 error code, sometimes refined by the English message text. It
// fills in str1/str2 where the text needs a name. When the names are empty or the message does not
// match, control breaks out to the generic text, which quotes libxml2's own message.
QString describe(const ErrorRecord& e)
{
    switch (e.code) {
    // One code covers both an "&" and a "<" not followed by a name; the message prefix tells which
    // of the two it was.
    case XML_ERR_NAME_REQUIRED:
        if (e.message.contains(QLatin1String("EntityRef")))
            return loneAmpersand();
        if (e.message.startsWith(QLatin1String("StartTag")))
            return QStringLiteral("\"<\" işaretinden sonra geçerli bir etiket adı gelmiyor; metin "
                                  "içinde \"<\" yerine \"&lt;\" yazın.");
        break;
    case XML_ERR_ENTITYREF_SEMICOL_MISSING:
        return loneAmpersand();
    case XML_ERR_UNDECLARED_ENTITY:
    case XML_WAR_UNDECLARED_ENTITY:
        if (!e.str1.isEmpty() && e.message.contains(QLatin1String("not defined")))
            return QStringLiteral("tanımsız karakter başvurusu \"&%1;\"; bunun yerine karakterin "
                                  "kendisini ya da \"&#160;\" gibi sayısal başvurusunu yazın.")
                .arg(e.str1);
        break;
    case XML_ERR_LT_IN_ATTRIBUTE:
        return QStringLiteral("bir öznitelik değerinde \"<\" işareti var; bunun yerine \"&lt;\" "
                              "yazın.");
    case XML_ERR_TAG_NAME_MISMATCH:
        if (!e.str1.isEmpty() && !e.str2.isEmpty())
            return QStringLiteral("\"<%1>\" etiketi \"</%2>\" ile kapatılmış; açılan ve kapanan "
                                  "etiketlerin adı aynı olmalı.")
                .arg(e.str1, e.str2);
        break;
    case XML_ERR_TAG_NOT_FINISHED:
        if (!e.str1.isEmpty())
            return QStringLiteral("\"<%1>\" etiketi kapatılmadan metin bitiyor.").arg(e.str1);
        break;
    case XML_ERR_DOCUMENT_EMPTY:
        return QStringLiteral("tasarım metni boş ya da bir etiketle başlamıyor.");
    case XML_ERR_DOCUMENT_END:
        return QStringLiteral("kök öğe kapandıktan sonra fazladan içerik var.");
    case XML_ERR_INVALID_CHAR:
    case XML_ERR_INVALID_CHARREF:
        return QStringLiteral("XML'de kullanılamayan bir karakter var (örneğin bir denetim "
                              "karakteri).");
    case XML_ERR_ATTRIBUTE_REDEFINED:
        if (!e.str1.isEmpty())
            return QStringLiteral("\"%1\" özniteliği aynı etikette iki kez yazılmış.").arg(e.str1);
        break;
    case XML_ERR_ENTITY_LOOP:
        return QStringLiteral("varlık tanımları kendilerine dönüyor ya da aşırı büyüyor.");
    case XML_NS_ERR_UNDEFINED_NAMESPACE:
        if (!e.str1.isEmpty())
            return QStringLiteral("\"%1\" ad alanı öneki tanımlanmamış.").arg(e.str1);
        break;
    default:
        break;
    }
    return QStringLiteral("XML yapısı bozuk (%1).").arg(e.message);
}

// Fills `problem` only when the caller passed one and always returns false, so callers can write
// `return fail(...)`.
bool fail(XmlProblem* problem, int line, const QString& description)
{
    if (problem) {
        problem->line = line;
        problem->description = description;
    }
    return false;
}

} // namespace

bool checkXmlWellFormed(const QByteArray& bytes, XmlProblem* problem)
{
    if (bytes.isEmpty())
        return fail(problem, 0, QStringLiteral("tasarım metni boş."));
    // xmlCreateMemoryParserCtxt takes an int length, so a larger buffer cannot be handed to it.
    if (bytes.size() > INT_MAX)
        return fail(problem, 0, QStringLiteral("tasarım metni XML denetimi için fazla büyük."));

    // The attribute counts every reader of untrusted XML keeps to, before libxml2 spends the
    // square of them on its check of repeated attributes.
    int crowdedLine = 0;
    // crowdedMarkupRefusal reports a refusal as non-empty text and sets the line through its
    // out-parameter; an empty string lets the parse go ahead.
    if (const QString crowded = crowdedMarkupRefusal(bytes, &crowdedLine); !crowded.isEmpty())
        return fail(problem, crowdedLine, crowded + QLatin1Char('.'));

    // Initialises libxml2 before a context is created; repeated calls are harmless.
    xmlInitParser();
    std::unique_ptr<xmlParserCtxt, ContextDeleter> context(
        xmlCreateMemoryParserCtxt(bytes.constData(), static_cast<int>(bytes.size())));
    if (!context)
        return fail(problem, 0, QStringLiteral("XML denetimi başlatılamadı (bellek yetersiz)."));

    // No XML_PARSE_NOENT, XML_PARSE_DTDLOAD, XML_PARSE_DTDATTR or XML_PARSE_DTDVALID: entity
    // references stay references and neither an external subset nor an external entity is read.
    // XML_PARSE_HUGE stays off so the parser's size and amplification limits apply.
    xmlCtxtUseOptions(context.get(), XML_PARSE_NONET);

    CollectedErrors errors;
    errors.documentContext = context.get();
    // Set before parsing so that collectError can reach the collector from the context it
    // receives.
    context->_private = &errors;
    // Errors go to this collector instead of standard error.
    context->sax->serror = &collectError;

    // The return value is not used: the context's wellFormed and nsWellFormed flags decide. An
    // undefined namespace prefix clears only nsWellFormed.
    xmlParseDocument(context.get());
    if (context->wellFormed && context->nsWellFormed)
        return true;

    if (errors.first)
        return fail(problem, errors.firstDocumentLine > 0 ? errors.firstDocumentLine : 0,
                    describe(*errors.first));
    // Used when no error reached the collector at level error or worse, for instance when only
    // warnings were raised.
    const auto* last = xmlCtxtGetLastError(context.get());
    if (last && last->code != XML_ERR_OK) {
        const ErrorRecord record = toRecord(last);
        return fail(problem, record.line, describe(record));
    }
    return fail(problem, 0, QStringLiteral("XML yapısı bozuk."));
}

} // namespace brisolt
