#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct _xmlDoc;
struct _xmlNode;
struct _xmlSchema;

namespace brisolt::validation {

// One place where a document breaks the schema: its line, a Turkish lead saying what kind of
// fault it is, and libxml2's own text as the detail ("Şemada olmayan ya da yerinde olmayan
// eleman: Element '{...}Foo': This element is not expected. ...").
struct SchemaError {
    int line = 0;
    QString message;
    // The node the fault is on (an element or attribute of the validated tree); null when
    // libxml2 names none. Valid while the tree lives.
    const _xmlNode* node = nullptr;
};

// The UBL 2.1 schemas as the authority ships them for UBL-TR (invoices, despatch and receipt
// advices, application responses, credit notes), the envelope schema (PackageProxy_1_2.xsd) and
// the HR-XML user-account schema, compiled into one set from the embedded files. Compiling takes
// a moment, so a program compiles the set once (shared()) and validates any number of documents
// against it, from any number of threads at once: the compiled schema is only read, and every
// validation has a context of its own.
class SchemaSet
{
public:
    // Compiles the embedded schemas. Loads that are no embedded file are refused (no network, no
    // other file); a refused import makes the set unusable, with the reason in error().
    SchemaSet();
    ~SchemaSet();
    SchemaSet(const SchemaSet&) = delete;
    SchemaSet& operator=(const SchemaSet&) = delete;

    // The set of this process, compiled at the first call (thread-safe).
    static const SchemaSet& shared();

    bool isUsable() const { return m_schema != nullptr; }
    QString error() const { return m_error; }
    // Every file the compilation read, in order; addresses it was refused.
    QStringList loadedFiles() const { return m_loaded; }
    QStringList refusedLoads() const { return m_refused; }

    // Validates a parsed document (any root the set declares: an invoice, an envelope, ...)
    // against the set. The tree is not changed. An unusable set gives one error saying so.
    QList<SchemaError> validate(_xmlDoc* document) const;

private:
    _xmlSchema* m_schema = nullptr;
    QString m_error;
    QStringList m_loaded;
    QStringList m_refused;
};

} // namespace brisolt::validation
