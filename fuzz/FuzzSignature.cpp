// Untrusted XML through the signature check: the safe parse, the search for the document's
// signature, the registration of its Ids, the certificates of its KeyInfo and libxmlsec1's
// verification, then the comparison of the signer with the document's issuing party. Whatever the
// input, the report must be consistent with its status.

#include "signature/SignatureVerification.h"
#include "validation/DocumentValidation.h"
#include "xml/SafeXml.h"

#include <QByteArray>

#include <libxml/tree.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using brisolt::validation::SignatureReport;
using brisolt::validation::signerIsIssuer;
using brisolt::validation::verifySignature;

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_signature: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray xml(reinterpret_cast<const char*>(data), qsizetype(size));
    SignatureReport r = verifySignature(xml);
    QString error;
    const brisolt::XmlDoc tree =
        brisolt::parseXmlSafely(xml, QString(), brisolt::receivedDocumentOptions(), &error);
    if (tree)
        r.matchesSupplier = signerIsIssuer(r, xmlDocGetRootElement(tree.get()));
    using Status = SignatureReport::Status;
    if (r.status == Status::Absent)
        check(r.reason.isEmpty() && r.signer.isEmpty() && !r.matchesSupplier,
              "an absent signature reports a signer or a reason");
    if (r.status == Status::Invalid || r.status == Status::Unverifiable)
        check(!r.reason.isEmpty(), "an invalid or unverifiable signature gives no reason");
    if (r.status == Status::Valid)
        check(!r.signer.isEmpty(), "a valid signature names no signer");
    check(!r.trusted, "trusted without a roots folder");
    check(!r.matchesSupplier || !r.signerId.isEmpty(), "matches the supplier without an id");
    return 0;
}
