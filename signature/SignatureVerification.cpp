#include "signature/SignatureVerification.h"

#include "base/DateTimeText.h"
#include "base/FileIo.h"
#include "xml/SafeXml.h"
#include "xml/UblTree.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>

// xmlsec.h first: the other headers use its types without including it.
#include <xmlsec/xmlsec.h>

#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/keys.h>
#include <xmlsec/openssl/app.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/transforms.h>
#include <xmlsec/xmldsig.h>

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace brisolt::validation {

namespace {

constexpr char kDsig[] = "http://www.w3.org/2000/09/xmldsig#";
constexpr char kXades[] = "http://uri.etsi.org/01903/v1.3.2#";
constexpr char kSignedPropertiesType[] = "http://uri.etsi.org/01903#SignedProperties";
constexpr char kEnvelopedTransform[] = "http://www.w3.org/2000/09/xmldsig#enveloped-signature";

// Each reference of a signature is digested over what it names, and one naming the whole document
// costs a pass over all of it: a document signature carries two or three (the document, its signed
// properties, perhaps the key information). More than this many references, or more than this many
// transforms in one, leave the signature unchecked.
constexpr int kMaxSignatureReferences = 8;
constexpr int kMaxReferenceTransforms = 4;

// Certificates in the trusted-roots folder larger than this are not certificates.
constexpr qint64 kMaxRootFileSize = qint64(1024) * 1024;

using Status = SignatureReport::Status;

// ---- libxmlsec1 set-up and its messages ------------------------------------------------------

// The library reports errors through one process-wide callback; each verification collects the
// messages of its own thread.
thread_local QStringList* t_xmlsecMessages = nullptr;

void collectXmlSecError(const char*, int, const char*, const char* errorObject,
                        const char* errorSubject, int reason, const char* msg)
{
    if (!t_xmlsecMessages)
        return;
    QString text;
    for (xmlSecSize i = 0; i < XMLSEC_ERRORS_MAX_NUMBER && xmlSecErrorsGetMsg(i); ++i) {
        if (xmlSecErrorsGetCode(i) == reason) {
            text = QString::fromUtf8(xmlSecErrorsGetMsg(i));
            break;
        }
    }
    const QString subject = QString::fromUtf8(errorSubject ? errorSubject : "");
    const QString object = QString::fromUtf8(errorObject ? errorObject : "");
    if (!object.isEmpty() && object != QLatin1String("unknown"))
        text += QStringLiteral(" (%1)").arg(object);
    if (!subject.isEmpty() && subject != QLatin1String("unknown"))
        text += QStringLiteral(" [%1]").arg(subject);
    if (msg && *msg)
        text += QStringLiteral(": ") + QString::fromUtf8(msg);
    t_xmlsecMessages->append(text.trimmed());
}

class XmlSecMessageScope
{
public:
    XmlSecMessageScope() : m_outer(t_xmlsecMessages) { t_xmlsecMessages = &m_messages; }
    ~XmlSecMessageScope() { t_xmlsecMessages = m_outer; }
    XmlSecMessageScope(const XmlSecMessageScope&) = delete;
    XmlSecMessageScope& operator=(const XmlSecMessageScope&) = delete;
    // The first messages are the cause; the later ones the callers that passed it on.
    QString summary() const { return m_messages.mid(0, 2).join(QStringLiteral("; ")); }

private:
    QStringList m_messages;
    QStringList* m_outer;
};

// Initialises libxmlsec1 and its OpenSSL backend once per process. Returns an empty string on
// success, otherwise what failed.
QString initialiseXmlSec()
{
    static std::once_flag once;
    static QString failure;
    std::call_once(once, [] {
        initialiseXmlLibraries();
        // xmlSecInit installs its own external-entity loader for the library's parsing
        // functions, which this code never uses. The process keeps the loader it had (the
        // hardened parser's), so parsing elsewhere behaves the same before and after.
        const xmlExternalEntityLoader entityLoader = xmlGetExternalEntityLoader();
        const int initialised = xmlSecInit();
        xmlSetExternalEntityLoader(entityLoader);
        if (initialised < 0) {
            failure = QStringLiteral("xmlsec kitaplığı başlatılamadı");
        } else if (xmlSecCheckVersion() != 1) {
            failure = QStringLiteral("xmlsec kitaplığının sürümü uyumsuz");
        } else if (xmlSecOpenSSLAppInit(nullptr) < 0 || xmlSecOpenSSLInit() < 0) {
            failure = QStringLiteral("xmlsec OpenSSL arka ucu başlatılamadı");
        }
        // After xmlSecInit, which installs the library's default callback.
        xmlSecErrorsSetCallback(collectXmlSecError);
    });
    return failure;
}

// ---- OpenSSL handles -------------------------------------------------------------------------

struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;

struct X509StoreFree {
    void operator()(X509_STORE* s) const { X509_STORE_free(s); }
};
struct X509StoreCtxFree {
    void operator()(X509_STORE_CTX* c) const { X509_STORE_CTX_free(c); }
};
struct X509StackFree {
    void operator()(STACK_OF(X509) * s) const { sk_X509_free(s); }
};
struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct DSigCtxFree {
    void operator()(xmlSecDSigCtx* c) const { xmlSecDSigCtxDestroy(c); }
};

X509Ptr certificateFromDer(const QByteArray& der)
{
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    X509* cert = d2i_X509(nullptr, &p, long(der.size()));
    // Trailing bytes after the certificate make the input something else.
    if (cert && p != reinterpret_cast<const unsigned char*>(der.constData()) + der.size()) {
        X509_free(cert);
        return nullptr;
    }
    return X509Ptr(cert);
}

// Every certificate of a PEM file (one or more), or the single certificate of a DER file.
std::vector<X509Ptr> certificatesFromFile(const QByteArray& bytes)
{
    std::vector<X509Ptr> certs;
    if (bytes.contains("-----BEGIN")) {
        std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
        while (bio) {
            X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr);
            if (!cert)
                break;
            certs.emplace_back(cert);
        }
    } else if (X509Ptr cert = certificateFromDer(bytes)) {
        certs.push_back(std::move(cert));
    }
    return certs;
}

QString nameText(const X509_NAME* name)
{
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    if (!bio || !name)
        return QString();
    // RFC 2253 order and escaping, but UTF-8 kept as it is instead of \XX escapes.
    X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QString::fromUtf8(data, qsizetype(size));
}

// The subject's serialNumber, which Turkish signing certificates use for the holder's VKN or
// TCKN. The ETSI form "VATTR-1234567890" (type, country, hyphen) is reduced to the number.
QString subjectSerialNumber(const X509* cert)
{
    const X509_NAME* subject = X509_get_subject_name(cert);
    const int index = X509_NAME_get_index_by_NID(subject, NID_serialNumber, -1);
    if (index < 0)
        return QString();
    const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index));
    unsigned char* utf8 = nullptr;
    const int length = ASN1_STRING_to_UTF8(&utf8, data);
    if (length < 0)
        return QString();
    QString value = QString::fromUtf8(reinterpret_cast<const char*>(utf8), length).trimmed();
    OPENSSL_free(utf8);
    static const QRegularExpression etsiPrefix(QStringLiteral("^[A-Z]{3}[A-Z]{2}-"));
    value.remove(etsiPrefix);
    return value;
}

QDateTime asn1TimeToUtc(const ASN1_TIME* time)
{
    std::tm tm{};
    if (!time || ASN1_TIME_to_tm(time, &tm) != 1)
        return QDateTime();
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
                     QTime(tm.tm_hour, tm.tm_min, tm.tm_sec), Qt::UTC);
}

// ---- the document's signature and its parts -------------------------------------------------

// The signature that signs the document as a whole: in a UBL document the ds:Signature of an
// ext:ExtensionContent, in a user-account message the one in oa:ApplicationArea/oa:Signature.
xmlNode* documentSignature(const xmlNode* root)
{
    if (ubl::isUblDocument(root)) {
        const xmlNode* extensions = ubl::child(root, ubl::kExt, "UBLExtensions");
        if (!extensions)
            return nullptr;
        for (xmlNode* e = extensions->children; e; e = e->next) {
            if (!ubl::isElement(e, ubl::kExt, "UBLExtension"))
                continue;
            if (xmlNode* s =
                    ubl::child(ubl::child(e, ubl::kExt, "ExtensionContent"), kDsig, "Signature"))
                return s;
        }
        return nullptr;
    }
    if (ubl::namespaceOf(root) == QLatin1String(ubl::kHrXml)) {
        const xmlNode* area = ubl::child(root, ubl::kOagis, "ApplicationArea");
        return ubl::child(ubl::child(area, ubl::kOagis, "Signature"), kDsig, "Signature");
    }
    return nullptr;
}

bool isDescendantOf(const xmlNode* node, const xmlNode* ancestor)
{
    for (const xmlNode* n = node; n; n = n->parent) {
        if (n == ancestor)
            return true;
    }
    return false;
}

// Registers the Id attributes inside the signature as XML IDs, so that its same-document
// references ("#...") resolve. Only the signature's own elements are registered: a reference can
// then never be pointed at an element elsewhere in the document. False when an Id is given twice
// (or is already taken by an xml:id).
bool registerSignatureIds(xmlDoc* doc, xmlNode* node)
{
    for (xmlNode* n = node; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        for (xmlAttr* a = n->properties; a; a = a->next) {
            if (a->ns || !xmlStrEqual(a->name, reinterpret_cast<const xmlChar*>("Id")))
                continue;
            xmlChar* value = xmlNodeListGetString(doc, a->children, 1);
            if (!value)
                continue;
            const bool fresh = !xmlGetID(doc, value) && xmlAddID(nullptr, doc, value, a);
            xmlFree(value);
            if (!fresh)
                return false;
        }
        if (!registerSignatureIds(doc, n->children))
            return false;
    }
    return true;
}

struct ReferenceInfo {
    QString uri;
    bool hasUri = false;
    QString type;
    bool enveloped = false;
    int transforms = 0;
};

std::vector<ReferenceInfo> signedInfoReferences(const xmlNode* signature)
{
    std::vector<ReferenceInfo> refs;
    const xmlNode* signedInfo = ubl::child(signature, kDsig, "SignedInfo");
    if (!signedInfo)
        return refs;
    for (const xmlNode* r = signedInfo->children; r; r = r->next) {
        if (!ubl::isElement(r, kDsig, "Reference"))
            continue;
        ReferenceInfo info;
        info.hasUri = xmlHasProp(r, reinterpret_cast<const xmlChar*>("URI")) != nullptr;
        info.uri = ubl::attribute(r, "URI");
        info.type = ubl::attribute(r, "Type");
        if (const xmlNode* transforms = ubl::child(r, kDsig, "Transforms")) {
            for (const xmlNode* t = transforms->children; t; t = t->next) {
                if (t->type == XML_ELEMENT_NODE)
                    ++info.transforms;
                if (ubl::isElement(t, kDsig, "Transform") &&
                    ubl::attribute(t, "Algorithm") == QLatin1String(kEnvelopedTransform))
                    info.enveloped = true;
            }
        }
        refs.push_back(info);
        // One past the cap is enough for the caller to refuse; the rest is not read.
        if (refs.size() > size_t(kMaxSignatureReferences))
            break;
    }
    return refs;
}

// Why the references are more than this verification takes on; empty when they are not. Of the
// XPointer forms a reference may name, the whole document and an element by its Id are taken;
// any other expression would be a program run over the document. Other addresses are left to
// libxmlsec1, which takes only the empty one and "#id".
QString referencesRefusal(const std::vector<ReferenceInfo>& refs)
{
    if (refs.size() > size_t(kMaxSignatureReferences))
        return QStringLiteral("imzada %1 başvurudan (ds:Reference) çoğu var; bu kadar başvurulu "
                              "bir imza denetlenmez")
            .arg(kMaxSignatureReferences);
    static const QRegularExpression plainXPointer(
        QStringLiteral(R"(^#xpointer\((/|id\('[^'()]+'\))\)$)"));
    for (const ReferenceInfo& ref : refs) {
        if (ref.transforms > kMaxReferenceTransforms)
            return QStringLiteral("imzanın bir başvurusunda %1 dönüşümden (ds:Transform) çoğu var")
                .arg(kMaxReferenceTransforms);
        const bool xpointer = ref.uri.startsWith(QLatin1String("#xpointer(")) ||
                              ref.uri.startsWith(QLatin1String("#xmlns("));
        if (xpointer && !plainXPointer.match(ref.uri).hasMatch())
            return QStringLiteral("imzanın bir başvurusu desteklenmeyen bir XPointer ifadesi "
                                  "taşıyor: %1")
                .arg(ref.uri.left(80));
    }
    return QString();
}

// The xades:SignedProperties element a reference "#id" names, if it lies inside the signature.
xmlNode* signedPropertiesOf(xmlDoc* doc, const xmlNode* signature, const QString& uri)
{
    if (!uri.startsWith(QLatin1Char('#')) || uri.size() < 2)
        return nullptr;
    const QByteArray id = uri.mid(1).toUtf8();
    xmlAttr* attr = xmlGetID(doc, reinterpret_cast<const xmlChar*>(id.constData()));
    xmlNode* element = attr ? attr->parent : nullptr;
    if (!ubl::isElement(element, kXades, "SignedProperties") || !isDescendantOf(element, signature))
        return nullptr;
    return element;
}

// The certificates of the signature's KeyInfo, in document order.
std::vector<X509Ptr> keyInfoCertificates(const xmlNode* signature)
{
    std::vector<X509Ptr> certs;
    const xmlNode* keyInfo = ubl::child(signature, kDsig, "KeyInfo");
    if (!keyInfo)
        return certs;
    for (const xmlNode* data = keyInfo->children; data; data = data->next) {
        if (!ubl::isElement(data, kDsig, "X509Data"))
            continue;
        for (const xmlNode* c = data->children; c; c = c->next) {
            if (!ubl::isElement(c, kDsig, "X509Certificate"))
                continue;
            // fromBase64 skips the line breaks and spaces the element may hold.
            const QByteArray der = QByteArray::fromBase64(ubl::content(c).toLatin1());
            if (X509Ptr cert = certificateFromDer(der))
                certs.push_back(std::move(cert));
        }
    }
    return certs;
}

const EVP_MD* digestOfAlgorithm(const QString& uri)
{
    if (uri == QLatin1String("http://www.w3.org/2000/09/xmldsig#sha1"))
        return EVP_sha1();
    if (uri == QLatin1String("http://www.w3.org/2001/04/xmlenc#sha256"))
        return EVP_sha256();
    if (uri == QLatin1String("http://www.w3.org/2001/04/xmldsig-more#sha384"))
        return EVP_sha384();
    if (uri == QLatin1String("http://www.w3.org/2001/04/xmlenc#sha512"))
        return EVP_sha512();
    return nullptr;
}

// The certificate digests the signed properties commit to (xades:SigningCertificate, or its
// successor SigningCertificateV2), as pairs of digest method and value.
std::vector<std::pair<const EVP_MD*, QByteArray>>
signingCertificateDigests(const xmlNode* signedProperties, bool* unknownMethod)
{
    std::vector<std::pair<const EVP_MD*, QByteArray>> digests;
    const xmlNode* properties = ubl::child(signedProperties, kXades, "SignedSignatureProperties");
    const xmlNode* list = ubl::child(properties, kXades, "SigningCertificate");
    if (!list)
        list = ubl::child(properties, kXades, "SigningCertificateV2");
    for (const xmlNode* cert = list ? list->children : nullptr; cert; cert = cert->next) {
        const xmlNode* digest = ubl::child(cert, kXades, "CertDigest");
        if (!ubl::isElement(cert, kXades, "Cert") || !digest)
            continue;
        const EVP_MD* md = digestOfAlgorithm(
            ubl::attribute(ubl::child(digest, kDsig, "DigestMethod"), "Algorithm"));
        if (!md) {
            *unknownMethod = true;
            continue;
        }
        digests.emplace_back(
            md, QByteArray::fromBase64(
                    ubl::content(ubl::child(digest, kDsig, "DigestValue")).toLatin1()));
    }
    return digests;
}

bool certificateHasDigest(X509* cert,
                          const std::vector<std::pair<const EVP_MD*, QByteArray>>& digests)
{
    unsigned char* der = nullptr;
    const int length = i2d_X509(cert, &der);
    if (length <= 0)
        return false;
    bool found = false;
    for (const auto& [md, value] : digests) {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int outLength = 0;
        if (EVP_Digest(der, size_t(length), out, &outLength, md, nullptr) == 1 &&
            value == QByteArray(reinterpret_cast<const char*>(out), int(outLength)))
            found = true;
    }
    OPENSSL_free(der);
    return found;
}

// The signer's certificate among those of the KeyInfo: the one the signed properties name by its
// digest, otherwise the one that issued none of the others.
X509* signerCertificate(const std::vector<X509Ptr>& certs,
                        const std::vector<std::pair<const EVP_MD*, QByteArray>>& named)
{
    for (const X509Ptr& candidate : certs) {
        if (certificateHasDigest(candidate.get(), named))
            return candidate.get();
    }
    for (const X509Ptr& candidate : certs) {
        bool issuesAnother = false;
        for (const X509Ptr& other : certs) {
            if (other != candidate && X509_check_issued(candidate.get(), other.get()) == X509_V_OK)
                issuesAnother = true;
        }
        if (!issuesAnother)
            return candidate.get();
    }
    return certs.empty() ? nullptr : certs.front().get();
}

std::vector<X509Ptr> trustedRoots(const QString& dir)
{
    std::vector<X509Ptr> roots;
    if (dir.isEmpty())
        return roots;
    const QFileInfoList files = QDir(dir).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& info : files) {
        // Through the bounded reader: a link to a FIFO or a device (/dev/zero) is passed over
        // at once, and no file gives more than the cap.
        const Result<QByteArray> bytes = readFile(info.filePath(), kMaxRootFileSize);
        if (!bytes)
            continue;
        for (X509Ptr& cert : certificatesFromFile(bytes.value()))
            roots.push_back(std::move(cert));
    }
    return roots;
}

// Verifies the chain from `signer` through the other KeyInfo certificates to a trusted root, at
// `at` (the signing time) when it is known. Signatures, validity periods and CA constraints are
// checked by OpenSSL; revocation is not (no network).
bool chainTrusted(X509* signer, const std::vector<X509Ptr>& keyInfoCerts,
                  const std::vector<X509Ptr>& roots, const QDateTime& at)
{
    if (!signer || roots.empty())
        return false;
    std::unique_ptr<X509_STORE, X509StoreFree> store(X509_STORE_new());
    std::unique_ptr<STACK_OF(X509), X509StackFree> untrusted(sk_X509_new_null());
    std::unique_ptr<X509_STORE_CTX, X509StoreCtxFree> ctx(X509_STORE_CTX_new());
    if (!store || !untrusted || !ctx)
        return false;
    for (const X509Ptr& root : roots)
        X509_STORE_add_cert(store.get(), root.get());
    for (const X509Ptr& cert : keyInfoCerts) {
        if (cert.get() != signer)
            sk_X509_push(untrusted.get(), cert.get());
    }
    if (X509_STORE_CTX_init(ctx.get(), store.get(), signer, untrusted.get()) != 1)
        return false;
    if (at.isValid())
        X509_STORE_CTX_set_time(ctx.get(), 0, time_t(at.toSecsSinceEpoch()));
    return X509_verify_cert(ctx.get()) == 1;
}

SignatureReport unverifiable(SignatureReport report, const QString& reason)
{
    report.status = Status::Unverifiable;
    report.reason = reason;
    return report;
}

void enableAlgorithms(xmlSecDSigCtx* ctx)
{
    // Canonicalisation and the signature methods of SignedInfo.
    const xmlSecTransformId signedInfo[] = {
        xmlSecTransformInclC14NId,    xmlSecTransformInclC14NWithCommentsId,
        xmlSecTransformInclC14N11Id,  xmlSecTransformInclC14N11WithCommentsId,
        xmlSecTransformExclC14NId,    xmlSecTransformExclC14NWithCommentsId,
        xmlSecTransformRsaSha1Id,     xmlSecTransformRsaSha256Id,
        xmlSecTransformRsaSha384Id,   xmlSecTransformRsaSha512Id,
        xmlSecTransformEcdsaSha1Id,   xmlSecTransformEcdsaSha256Id,
        xmlSecTransformEcdsaSha384Id, xmlSecTransformEcdsaSha512Id,
    };
    for (xmlSecTransformId id : signedInfo)
        xmlSecDSigCtxEnableSignatureTransform(ctx, id);
    // What a reference may apply before its digest. Not XSLT or XPath: programs from the
    // document, run over the whole of it, are not needed for a document's signature.
    const xmlSecTransformId reference[] = {
        xmlSecTransformEnvelopedId,
        xmlSecTransformInclC14NId,
        xmlSecTransformInclC14NWithCommentsId,
        xmlSecTransformInclC14N11Id,
        xmlSecTransformInclC14N11WithCommentsId,
        xmlSecTransformExclC14NId,
        xmlSecTransformExclC14NWithCommentsId,
        xmlSecTransformSha1Id,
        xmlSecTransformSha256Id,
        xmlSecTransformSha384Id,
        xmlSecTransformSha512Id,
    };
    for (xmlSecTransformId id : reference)
        xmlSecDSigCtxEnableReferenceTransform(ctx, id);
    ctx->enabledReferenceUris =
        xmlSecTransformUriType(xmlSecTransformUriTypeEmpty | xmlSecTransformUriTypeSameDocument);
}

// The public key of a certificate as a key for libxmlsec1; null when it cannot be read. The
// caller owns the key.
xmlSecKeyPtr keyOfCertificate(X509* cert)
{
    EVP_PKEY* publicKey = X509_get_pubkey(cert);
    if (!publicKey)
        return nullptr;
    xmlSecKeyDataPtr data = xmlSecOpenSSLEvpKeyAdopt(publicKey);
    if (!data) {
        EVP_PKEY_free(publicKey);
        return nullptr;
    }
    xmlSecKeyPtr key = xmlSecKeyCreate();
    if (!key || xmlSecKeySetValue(key, data) < 0) {
        xmlSecKeyDataDestroy(data);
        if (key)
            xmlSecKeyDestroy(key);
        return nullptr;
    }
    return key;
}

// What did not match in a signature libxmlsec1 found invalid. References are checked in order
// and the first mismatch ends the check; the signature value is checked only after all of them
// matched.
QString mismatchReason(xmlSecDSigCtx* ctx)
{
    const xmlSecSize count = xmlSecPtrListGetSize(&ctx->signedInfoReferences);
    for (xmlSecSize i = 0; i < count; ++i) {
        auto* ref = static_cast<xmlSecDSigReferenceCtxPtr>(
            xmlSecPtrListGetItem(&ctx->signedInfoReferences, i));
        if (!ref || ref->status == xmlSecDSigStatusSucceeded)
            continue;
        const QString uri = ubl::text(ref->uri);
        if (ubl::text(ref->type) == QLatin1String(kSignedPropertiesType))
            return QStringLiteral("imzalı XAdES özellikleri (SignedProperties) imzalandıktan "
                                  "sonra değiştirilmiş");
        if (uri.isEmpty())
            return QStringLiteral("belge imzalandıktan sonra değiştirilmiş");
        return QStringLiteral("imzalı %1 öğesi imzalandıktan sonra değiştirilmiş").arg(uri);
    }
    return QStringLiteral("imza değeri sertifikanın anahtarıyla doğrulanmıyor");
}

} // namespace

QString statusName(SignatureReport::Status status)
{
    switch (status) {
    case Status::Valid:
        return QStringLiteral("valid");
    case Status::Invalid:
        return QStringLiteral("invalid");
    case Status::Absent:
        return QStringLiteral("absent");
    case Status::Unverifiable:
        return QStringLiteral("unverifiable");
    }
    return QString();
}

int trustedRootCount(const QString& trustedRootsDir)
{
    return int(trustedRoots(trustedRootsDir).size());
}

SignatureReport verifySignature(const QByteArray& documentXml, const QString& trustedRootsDir)
{
    SignatureReport report;
    if (const QString failure = initialiseXmlSec(); !failure.isEmpty())
        return unverifiable(report, failure);

    QString parseError;
    // Read as validation and rendering read it; entities expanded within the same budget is also
    // what canonicalisation makes of them.
    XmlDoc doc = parseXmlSafely(documentXml, QString(), receivedDocumentOptions(), &parseError);
    if (!doc)
        return unverifiable(report, QStringLiteral("belge XML olarak okunamadı: ") + parseError);
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    xmlNode* signature = root ? documentSignature(root) : nullptr;
    if (!signature)
        return report; // Absent

    if (!registerSignatureIds(doc.get(), signature))
        return unverifiable(report, QStringLiteral("imzada aynı Id birden çok öğeye verilmiş"));
    const std::vector<ReferenceInfo> refs = signedInfoReferences(signature);
    xmlNode* signedProperties = nullptr;
    for (const ReferenceInfo& ref : refs) {
        if (ref.type == QLatin1String(kSignedPropertiesType) && !signedProperties)
            signedProperties = signedPropertiesOf(doc.get(), signature, ref.uri);
    }

    // What the signature says about its signer, filled in whatever the verdict.
    bool unknownCertificateDigest = false;
    const auto namedCertificates =
        signingCertificateDigests(signedProperties, &unknownCertificateDigest);
    const std::vector<X509Ptr> certs = keyInfoCertificates(signature);
    X509* signer = signerCertificate(certs, namedCertificates);
    if (signer) {
        report.signer = nameText(X509_get_subject_name(signer));
        report.signerId = subjectSerialNumber(signer);
    }
    const xmlNode* signingTime = ubl::child(
        ubl::child(signedProperties, kXades, "SignedSignatureProperties"), kXades, "SigningTime");
    report.signingTime = ubl::content(signingTime);
    // A SigningTime without a zone is Turkey's time, the zone these documents are issued in.
    const QDateTime signedAt = readXsDateTime(report.signingTime);
    if (signer && signedAt.isValid()) {
        const QDateTime notBefore = asn1TimeToUtc(X509_get0_notBefore(signer));
        const QDateTime notAfter = asn1TimeToUtc(X509_get0_notAfter(signer));
        report.certificateValidAtSigning = notBefore.isValid() && notAfter.isValid() &&
                                           notBefore <= signedAt && signedAt <= notAfter;
    }
    if (!signer)
        return unverifiable(report, QStringLiteral("imzada imzacının sertifikası yok"));
    if (const QString refusal = referencesRefusal(refs); !refusal.isEmpty())
        return unverifiable(report, refusal);

    // The key comes from the signer's certificate alone: a KeyValue next to it is not used, so
    // the reported signer is the holder of the key that verified.
    XmlSecMessageScope xmlsecMessages;
    XmlMessageScope xmlMessages;
    XmlSandbox sandbox;
    std::unique_ptr<xmlSecDSigCtx, DSigCtxFree> ctx(xmlSecDSigCtxCreate(nullptr));
    xmlSecKeyPtr key = keyOfCertificate(signer);
    if (!ctx || !key) {
        if (key)
            xmlSecKeyDestroy(key);
        return unverifiable(report, QStringLiteral("imzacının sertifikasındaki anahtar okunamadı"));
    }
    ctx->signKey = key; // owned by the context from here
    enableAlgorithms(ctx.get());
    // References in ds:Manifest elements of a ds:Object are no part of this verdict; left alone
    // they would be digested too, as many as the signature holds.
    ctx->flags |= XMLSEC_DSIG_FLAGS_IGNORE_MANIFESTS;

    if (xmlSecDSigCtxVerify(ctx.get(), signature) < 0) {
        QString detail = xmlsecMessages.summary();
        if (detail.isEmpty())
            detail = xmlMessages.messages().join(QStringLiteral("; "));
        return unverifiable(report, QStringLiteral("imza denetlenemedi: ") + detail);
    }

    if (ctx->status != xmlSecDSigStatusSucceeded) {
        report.status = Status::Invalid;
        report.reason = mismatchReason(ctx.get());
        return report;
    }

    // The digests and the value verify; the signature must also cover what a document signature
    // covers: the whole document, and its XAdES signed properties.
    bool coversDocument = false;
    for (const ReferenceInfo& ref : refs) {
        if (ref.hasUri && ref.uri.isEmpty() && ref.enveloped)
            coversDocument = true;
    }
    if (!coversDocument) {
        report.status = Status::Invalid;
        report.reason = QStringLiteral("imza belgenin tamamını kapsamıyor");
        return report;
    }
    if (!signedProperties) {
        report.status = Status::Invalid;
        report.reason =
            QStringLiteral("imza XAdES imzalı özelliklerini (SignedProperties) kapsamıyor");
        return report;
    }

    // The signed properties name the signer's certificate by its digest, so a certificate made
    // afterwards for the same key (with another name in it) is not taken for the signer's.
    if (!namedCertificates.empty() && !certificateHasDigest(signer, namedCertificates)) {
        report.status = Status::Invalid;
        report.reason = QStringLiteral("imzacının sertifikası imzalı özelliklerde adı geçen "
                                       "sertifika (SigningCertificate) değil");
        return report;
    }
    if (namedCertificates.empty() && unknownCertificateDigest)
        return unverifiable(report, QStringLiteral("imzalı özelliklerdeki sertifika özetinin "
                                                   "yöntemi desteklenmiyor"));

    report.status = Status::Valid;
    const std::vector<X509Ptr> roots = trustedRoots(trustedRootsDir);
    report.rootsConfigured = !roots.empty();
    report.trusted = chainTrusted(signer, certs, roots, signedAt);
    if (!signedAt.isValid())
        report.reason = QStringLiteral("imza zamanı (SigningTime) okunamadı");
    else if (!report.certificateValidAtSigning)
        report.reason =
            QStringLiteral("imza zamanı sertifikanın geçerlilik süresi dışında (%1 – %2)")
                .arg(asn1TimeToUtc(X509_get0_notBefore(signer)).toString(Qt::ISODate),
                     asn1TimeToUtc(X509_get0_notAfter(signer)).toString(Qt::ISODate));
    return report;
}

} // namespace brisolt::validation
