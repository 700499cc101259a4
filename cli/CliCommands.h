#pragma once

#include "base/Result.h"
#include "cli/CliArguments.h"
#include "render/Renderer.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace brisolt {
class MessageBoxes;
}

namespace brisolt::cli {

// The commands of brisolt-cli that need no web engine. Each fails with one readable line; an output
// file is then not created (an existing one stays as it was), because every output is written
// through an atomic save.

// `design`: designs the built-in stylesheet, or `templateFile` read as the window reads its
// template file, with the request's settings (designStylesheet; refused pictures reported through
// `messages`, as the window does) and writes the bytes the window writes as the kind's temporary
// stylesheet to `out`. Creates no
// folder. Nothing is written when the designed stylesheet is not usable (checkDesignUsable: not
// well-formed, not an XSLT stylesheet, or, designed from the built-in stylesheet, it fails on the
// built-in sample in the render worker).
Result<void> runDesign(const DesignRequest& request, MessageBoxes& messages);

// `builtin`: writes the decoded built-in copy of the kind's stylesheet, its built-in sample
// document and its customer-party fragment, each UTF-8 with byte-order mark and CR LF.
Result<void> runBuiltin(const BuiltinRequest& request);

// The page of `render`: the document transformed by the preview's renderer in the render worker
// (RenderService), through `xslt` when
// given, else through the document's own xml-stylesheet instruction. Fails when the document or
// the stylesheet cannot be read, parsed or transformed.
Result<RenderResult> renderPage(const RenderRequest& request);

// The file bytes the tool writes for a text of its own: UTF-8 with byte-order mark, every line
// ended with CR LF.
QByteArray textFileBytes(const QString& text);

} // namespace brisolt::cli
