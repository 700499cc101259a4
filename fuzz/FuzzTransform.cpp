// Untrusted XML through the safe parser in each of its modes, then through each built-in
// stylesheet with the renderer's default limits. The input also serves as the data of an
// xml-stylesheet instruction, whose pseudo-attributes and href the renderer reads.

#include "engine/BuiltinResources.h"
#include "render/Renderer.h"
#include "settings/DocumentKind.h"
#include "xml/SafeXml.h"
#include "xml/StylesheetLink.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace brisolt;

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_transform: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QByteArray stylesheets[] = {builtinStylesheet(DocumentKind::Invoice),
                                             builtinStylesheet(DocumentKind::Despatch)};
    const QByteArray xml(reinterpret_cast<const char*>(data), qsizetype(size));

    // The parser as the design and the transform use it: plain, CDATA merged, entities expanded
    // (with a small budget here, so the refusal path is reached too).
    SafeParseOptions plain;
    SafeParseOptions merged;
    merged.mergeCdata = true;
    SafeParseOptions expanded;
    expanded.mergeCdata = true;
    expanded.expandInternalEntities = true;
    expanded.expansionBudget = 4096;
    for (const SafeParseOptions& options : {plain, merged, expanded}) {
        QString error;
        const XmlDoc doc =
            parseXmlSafely(xml, QStringLiteral("file:///fuzz/input.xml"), options, &error);
        check(doc || !error.isEmpty(), "a refused document without a reason");
    }

    QHash<QString, QString> attributes;
    parsePseudoAttributes(QString::fromUtf8(xml), &attributes);
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        isXslStylesheetType(it.value());
        const Result<QString> path =
            resolveStylesheetHref(it.value(), QStringLiteral("/fuzz/input.xml"));
        check(path ? !path.value().isEmpty() : !path.error().isEmpty(),
              "an href neither resolved nor refused");
    }

    for (const QByteArray& stylesheet : stylesheets) {
        const RenderResult r = transformBytes(xml, stylesheet);
        check(!r.html.isEmpty(), "an empty page");
        check(r.ok || !r.error.isEmpty(), "a failed render without a reason");
        check(r.ok == (r.kind != RenderKind::Error), "the page kind contradicts the result");
    }
    return 0;
}
