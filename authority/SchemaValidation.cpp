/*
 * Compiles the embedded UBL, envelope and HR-XML schemas into one libxml2 schema and validates
 * parsed documents against it. The compile goes through an in-memory umbrella schema that imports
 * each listed file, run under an AuthorityLoadScope that records which loads were served and which
 * refused. Any refused load or compile error discards the schema and leaves the reason in m_error.
 * validate() gives each call its own validation context and turns libxml2's structured errors,
 * through a Collector, into SchemaError records: a Turkish lead chosen by error code, then
 * libxml2's message.
 */
#include "authority/SchemaValidation.h"

#include "authority/AuthorityFiles.h"
#include "xml/SafeXml.h"

#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <algorithm>

namespace brisolt::validation {

namespace {

// The schemas the set is built from, by namespace.
struct SchemaFile {
    const char* ns;
    const char* path;
};
// umbrellaSchema() emits one xs:import per entry, in this order, so a new document type needs its
// namespace and embedded path added here.
constexpr SchemaFile kSchemaFiles[] = {
    {"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2", "xsd/maindoc/UBL-Invoice-2.1.xsd"},
    {"urn:oasis:names:specification:ubl:schema:xsd:DespatchAdvice-2",
     "xsd/maindoc/UBL-DespatchAdvice-2.1.xsd"},
    {"urn:oasis:names:specification:ubl:schema:xsd:ReceiptAdvice-2",
     "xsd/maindoc/UBL-ReceiptAdvice-2.1.xsd"},
    {"urn:oasis:names:specification:ubl:schema:xsd:ApplicationResponse-2",
     "xsd/maindoc/UBL-ApplicationResponse-2.1.xsd"},
    {"urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2",
     "xsd/maindoc/UBL-CreditNote-2.1.xsd"},
    {"http://www.unece.org/cefact/namespaces/StandardBusinessDocumentHeader",
     "envelope-xsd/Envelope/PackageProxy_1_2.xsd"},
    {"http://www.hr-xml.org/3", "envelope-xsd/HRXML/UserAccount.xsd"},
};

// A schema that only imports the others, so one compiled set validates any of their roots.
QByteArray umbrellaSchema()
{
    // The umbrella declares no elements of its own; the imported schemas supply every global
    // element, so any of their roots can be validated.
    QByteArray xsd = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                     "targetNamespace=\"urn:brisolt:validation:schema-set\">\n";
    for (const SchemaFile& f : kSchemaFiles) {
        xsd += "<xs:import namespace=\"";
        xsd += f.ns;
        xsd += "\" schemaLocation=\"";
        // The location is the authority URL of the embedded file, so the load is served by the
        // AuthorityLoadScope active in the constructor rather than by the network or file system.
        xsd += authorityUrl(QString::fromLatin1(f.path)).toUtf8();
        xsd += "\"/>\n";
    }
    xsd += "</xs:schema>\n";
    return xsd;
}

// The Turkish lead of a libxml2 schema error, by its code.
QString leadFor(int code)
{
    // Codes not listed get the generic lead. A failed pattern facet, for example, gives "Değer
    // şemadaki türüne uymuyor: " followed by libxml2's detail.
    switch (code) {
    case XML_SCHEMAV_CVC_ELT_1:
        return QStringLiteral("Kök eleman şemalarda tanımlı değil");
    case XML_SCHEMAV_ELEMENT_CONTENT:
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_2_4:
        return QStringLiteral("Şemada olmayan, yerinde olmayan ya da eksik eleman");
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_3_2_1:
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_3_2_2:
        return QStringLiteral("Şemada olmayan nitelik");
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_4:
        return QStringLiteral("Zorunlu nitelik eksik");
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_2_1:
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_2_3:
        return QStringLiteral("Bu elemanda metin olamaz");
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_1:
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_2:
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_3:
    case XML_SCHEMAV_CVC_FACET_VALID:
    case XML_SCHEMAV_CVC_LENGTH_VALID:
    case XML_SCHEMAV_CVC_MINLENGTH_VALID:
    case XML_SCHEMAV_CVC_MAXLENGTH_VALID:
    case XML_SCHEMAV_CVC_MININCLUSIVE_VALID:
    case XML_SCHEMAV_CVC_MAXINCLUSIVE_VALID:
    case XML_SCHEMAV_CVC_MINEXCLUSIVE_VALID:
    case XML_SCHEMAV_CVC_MAXEXCLUSIVE_VALID:
    case XML_SCHEMAV_CVC_TOTALDIGITS_VALID:
    case XML_SCHEMAV_CVC_FRACTIONDIGITS_VALID:
    case XML_SCHEMAV_CVC_PATTERN_VALID:
    case XML_SCHEMAV_CVC_ENUMERATION_VALID:
    case XML_SCHEMAV_CVC_TYPE_3_1_1:
    case XML_SCHEMAV_CVC_TYPE_3_1_2:
    case XML_SCHEMAV_CVC_ATTRIBUTE_3:
    case XML_SCHEMAV_CVC_ELT_5_2_2_1:
        return QStringLiteral("Değer şemadaki türüne uymuyor");
    case XML_SCHEMAV_CVC_IDC:
        return QStringLiteral("Tekil olması gereken değer tekrarlanmış");
    default:
        return QStringLiteral("Şemaya uymuyor");
    }
}

struct Collector {
    QList<SchemaError>* errors;
};

void collectValidationError(void* context, xmlErrorPtr error)
{
    // Warnings are dropped, so only errors and fatal errors reach the list.
    if (!error || error->level < XML_ERR_ERROR)
        return;
    auto* collector = static_cast<Collector*>(context);
    SchemaError e;
    const xmlNode* node = static_cast<const xmlNode*>(error->node);
    e.node = node;
    // The node's line, which xmlGetLineNo reads past 65,535 too (the parse keeps big lines);
    // the error's own line when there is no node.
    const long nodeLine = node ? xmlGetLineNo(node) : -1;
    e.line = nodeLine > 0 ? int(nodeLine) : std::max(error->line, 0);
    const QString detail = QString::fromUtf8(error->message ? error->message : "").trimmed();
    e.message = leadFor(error->code) + QStringLiteral(": ") + detail;
    collector->errors->append(e);
}

void collectCompileError(void* context, xmlErrorPtr error)
{
    // The same filter as for validation errors: compile warnings do not fail the set.
    if (!error || error->level < XML_ERR_ERROR)
        return;
    auto* messages = static_cast<QStringList*>(context);
    QString text = QString::fromUtf8(error->message ? error->message : "").trimmed();
    // Errors inside an imported schema file are prefixed "file:line: " so the failing file is
    // named. Errors without a file keep their plain text.
    if (error->file)
        text = QStringLiteral("%1:%2: %3")
                   .arg(QString::fromUtf8(error->file))
                   .arg(error->line)
                   .arg(text);
    messages->append(text);
}

} // namespace

SchemaSet::SchemaSet()
{
    XmlMessageScope messages; // keeps the libraries' plain-text messages off standard error
    AuthorityLoadScope loads;
    const QByteArray umbrella = umbrellaSchema();
    xmlSchemaParserCtxtPtr parser =
        xmlSchemaNewMemParserCtxt(umbrella.constData(), int(umbrella.size()));
    QStringList compileErrors;
    if (parser) {
        // Every compile error is collected, not only the first, and all of them are joined into
        // m_error below.
        xmlSchemaSetParserStructuredErrors(parser, &collectCompileError, &compileErrors);
        m_schema = xmlSchemaParse(parser);
        xmlSchemaFreeParserCtxt(parser);
    }
    // These are read while the load scope still lives, after the parse has made every load it will
    // make.
    m_refused = loads.refused();
    m_loaded = loads.served();
    // A refused load fails the set even when xmlSchemaParse returned a schema. The schema is then
    // freed, so isUsable() is false.
    if (!m_schema || !m_refused.isEmpty() || !compileErrors.isEmpty()) {
        m_error = QStringLiteral("Şemalar derlenemedi");
        if (!m_refused.isEmpty())
            m_error += QStringLiteral(" (gömülü olmayan dosya istendi: %1)")
                           .arg(m_refused.join(QStringLiteral(", ")));
        if (!compileErrors.isEmpty())
            m_error += QStringLiteral(": ") + compileErrors.join(QStringLiteral("; "));
        if (m_schema) {
            xmlSchemaFree(m_schema);
            m_schema = nullptr;
        }
    }
}

SchemaSet::~SchemaSet()
{
    if (m_schema)
        xmlSchemaFree(m_schema);
}

const SchemaSet& SchemaSet::shared()
{
    // A function-local static is constructed once, on the first call, and C++ makes that
    // construction thread-safe.
    static const SchemaSet set;
    return set;
}

QList<SchemaError> SchemaSet::validate(_xmlDoc* document) const
{
    QList<SchemaError> errors;
    if (!m_schema) {
        errors.append({0, m_error, nullptr});
        return errors;
    }
    XmlMessageScope messages;
    xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(m_schema);
    if (!context) {
        errors.append({0, QStringLiteral("Bellek yetersiz."), nullptr});
        return errors;
    }
    Collector collector{&errors};
    xmlSchemaSetValidStructuredErrors(context, &collectValidationError, &collector);
    const int result = xmlSchemaValidateDoc(context, document);
    xmlSchemaFreeValidCtxt(context);
    // A nonzero result with nothing collected still yields one error. An empty list therefore
    // always means the document passed.
    if (result != 0 && errors.isEmpty())
        errors.append(
            {0, QStringLiteral("Şemaya uymuyor: libxml2 doğrulamayı tamamlayamadı"), nullptr});
    return errors;
}

} // namespace brisolt::validation
