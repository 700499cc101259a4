#pragma once

#include "documents/StylesheetChoice.h"
#include "ledger/LedgerWriters.h"
#include "settings/DesignSettings.h"
#include "settings/DocumentKind.h"

#include <QString>
#include <QStringList>

namespace brisolt::cli {

// The exit codes of brisolt-cli.
inline constexpr int kExitOk = 0;
inline constexpr int kExitError = 1; // a command failed; one line on standard error
inline constexpr int kExitUsage = 2; // the arguments were wrong; the usage text on standard error

enum class Command { Help, Version, Design, Render, Builtin, Convert, Validate, List };

// `design`: ApplyDesign for one kind with the settings given on the command line.
struct DesignRequest {
    DocumentKind kind = DocumentKind::Invoice;
    // Starts as a fresh start of the window has it; each settings option changes one field.
    DesignSettings settings;
    QString templateFile; // empty: the program folder's template file, else the built-in one
    // --program-folder: the folder whose template file the design starts from, as the window
    // does. Empty: the program folder the window would use (the executable's folder when it is
    // writable, otherwise the per-user data folder).
    QString programFolder;
    QString out;
};

// `render`: a document through its own stylesheet instruction or through `xslt`.
struct RenderRequest {
    QString xml;
    QString xslt; // empty: the document's first xml-stylesheet instruction
    QString html;
    QString pdf;
    QString png;
    bool needsWebEngine() const { return !pdf.isEmpty() || !png.isEmpty(); }
};

// `builtin`: the built-in stylesheet, sample document and customer-party fragment of one kind.
struct BuiltinRequest {
    DocumentKind kind = DocumentKind::Invoice;
    QString stylesheet;
    QString sample;
    QString customerFragment;
};

// `convert`: received documents (files, folders, ZIP archives) to PDF, HTML and/or PNG files named
// by their numbers in one folder.
struct ConvertRequest {
    QStringList inputs;
    QString outDir;
    bool pdf = false;
    bool html = false;
    bool png = false;
    StylesheetRequest stylesheet;
    int jobs = 0; // pages shown and printed at once; 0: the number of processor cores
    bool keepGoing = false;
    bool overwrite = false; // replace files of the same name in outDir instead of naming aside
    bool needsWebEngine() const { return pdf || png; }
};

// `validate`: received documents checked against the authority's schemas and rules, and their
// signatures verified.
struct ValidateRequest {
    QStringList inputs;
    bool json = false;    // --format json; text otherwise
    QString type;         // --type: "efatura", "earchive" or empty (by the profile)
    QString trustedRoots; // --trusted-roots DIR
    int jobs = 0;         // documents checked at once; 0: the number of processor cores
};

// `list`: one row per received document with its amounts (the accountant's list), as a table, CSV,
// XLSX or JSON; with --validate, each document's verdict as `validate` gives it.
struct ListRequest {
    QStringList inputs;
    // --format; when not given, the one --out's extension names (.csv, .xlsx, .json), else a
    // table.
    LedgerFormat format = LedgerFormat::Table;
    QString out;           // --out FILE; empty: standard output (not for xlsx)
    bool validate = false; // --validate
    int jobs = 0;          // documents read (and checked) at once; 0: the number of processor cores
};

struct Arguments {
    Command command = Command::Help;
    DesignRequest design;
    RenderRequest render;
    BuiltinRequest builtin;
    ConvertRequest convert;
    ValidateRequest validate;
    ListRequest list;
};

struct ParseResult {
    bool ok = false;
    QString error; // when !ok: what was wrong, one line
    Arguments arguments;
};

// Parses the arguments that follow the program name. Options take their value as the next
// argument or after "=" ("--out x.xslt", "--out=x.xslt"). "--help" anywhere asks for the usage
// text. An unknown command or option, a missing or invalid value, an option given twice (but
// --format of convert), a missing required option or an output named twice is a usage error.
// Arguments that are no options are the inputs of convert, validate and list and a usage error
// elsewhere.
ParseResult parseArguments(const QStringList& arguments);

// The usage text printed by --help and after a usage error; ends with a line feed.
QString usageText();

// "brisolt-cli <version>" with a line feed.
QString versionText();

} // namespace brisolt::cli
