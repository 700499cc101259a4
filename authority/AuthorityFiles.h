#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace brisolt::validation {

// The authority's UBL-TR schemas, envelope schemas, rules and the ISO Schematron skeleton, embedded
// in the program as they are published (resources/ubl-tr/, its ORIGIN.md says where from).
// Paths are relative to that folder: "xsd/maindoc/UBL-Invoice-2.1.xsd".

// The URL libxml2 and libxslt are given for an embedded file; relative references in it (schema
// imports, stylesheet imports) resolve to other embedded files.
QString authorityUrl(const QString& relativePath);

// The bytes of an embedded file; null when there is none.
QByteArray authorityFile(const QString& relativePath);

// While alive, every load libxml2 and libxslt make on this thread (schema includes and imports,
// stylesheet imports and includes) is served from the embedded files. Any other address, a local
// file or the network alike, is refused and listed in refused(). The envelope schema's imports of
// the UBL document schemas by bare file name are served from xsd/maindoc/, where the authority
// keeps them. Scopes do not nest.
class AuthorityLoadScope
{
public:
    AuthorityLoadScope();
    ~AuthorityLoadScope();
    AuthorityLoadScope(const AuthorityLoadScope&) = delete;
    AuthorityLoadScope& operator=(const AuthorityLoadScope&) = delete;

    // Addresses asked for that are no embedded file, in order.
    QStringList refused() const;
    // The embedded files served, in order (relative paths).
    QStringList served() const;

    struct State;

private:
    std::unique_ptr<State> m_state;
};

} // namespace brisolt::validation
