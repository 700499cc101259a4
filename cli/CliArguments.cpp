/*
 * Turns brisolt-cli's command line into an Arguments value. The first argument picks a command,
 * and the command picks a table of Option entries; each later "--name" is looked up in that table,
 * and its Apply callback stores the value in the command's part of Arguments or returns an error
 * text. Arguments not starting with "--" become inputs of convert, validate and list. After every
 * argument is read, required options are checked, then the command's own rules (at least one
 * output or input, no two outputs naming one file, default formats). Any problem yields a
 * ParseResult carrying just an error text, while usageText and versionText supply the help and
 * version texts.
 */
#include "cli/CliArguments.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <functional>

namespace brisolt::cli {

namespace {

// Applies one option's value; returns an error text, or an empty string when the value is good.
using Apply = std::function<QString(Arguments&, const QString&)>;

// One entry of a command's option table: a required option must appear, a repeatable one may
// appear more than once (any other reports "given twice"), and a flag takes no value.
struct Option {
    QString name; // with the leading "--"
    Apply apply;
    bool required = false;
    bool repeatable = false;
    bool flag = false; // takes no value
};

// Joins the items' values with '|', so items with values a and b give "a|b" for the error text.
QString joinedValues(const QList<ChoiceItem>& items)
{
    QStringList values;
    for (const ChoiceItem& item : items)
        values.append(item.value);
    return values.join(u'|');
}

// A choice option accepts exactly the Values of the field's items, as the window's list does.
Apply choiceOption(Choice DesignSettings::*field)
{
    // The Choice's own setValue decides whether the text is one of its items; when it is not, the
    // error lists every accepted value.
    return [field](Arguments& a, const QString& value) {
        Choice& choice = a.design.settings.*field;
        if (choice.setValue(value))
            return QString();
        return QStringLiteral("expects one of %1").arg(joinedValues(choice.items()));
    };
}

// Whole-number fields keep the text as typed; the design reads text that is not a whole number
// as 0, as the window's field does.
Apply textOption(QString DesignSettings::*field)
{
    // Any text is stored as typed and no error is ever returned.
    return [field](Arguments& a, const QString& value) {
        a.design.settings.*field = value;
        return QString();
    };
}

// `target` gives the field to fill; the capture-less lambdas in the tables convert to this
// function pointer. An empty value, as from "--out=", is refused.
Apply pathOption(QString* (*target)(Arguments&))
{
    return [target](Arguments& a, const QString& value) {
        if (value.isEmpty())
            return QStringLiteral("expects a file name");
        *target(a) = value;
        return QString();
    };
}

// Only the exact lowercase words are accepted; "Invoice" is an error.
Apply kindOption(DocumentKind* (*target)(Arguments&))
{
    return [target](Arguments& a, const QString& value) {
        if (value == u"invoice")
            *target(a) = DocumentKind::Invoice;
        else if (value == u"despatch")
            *target(a) = DocumentKind::Despatch;
        else
            return QStringLiteral("expects invoice|despatch");
        return QString();
    };
}

// The value of --jobs: a whole number from 1 to 64 into `*jobs`; what is wrong with it otherwise.
QString readJobs(const QString& value, int* jobs)
{
    // toInt fails on text that is not a number; "0" and "65" are refused, "8" is stored.
    bool ok = false;
    const int n = value.toInt(&ok);
    if (!ok || n < 1 || n > 64)
        return QStringLiteral("expects a whole number from 1 to 64");
    *jobs = n;
    return QString();
}

// Options of design: --kind and --out are required, the rest change the design's settings.
QList<Option> designOptions()
{
    QList<Option> o;
    o.append(
        {QStringLiteral("--kind"), kindOption([](Arguments& a) { return &a.design.kind; }), true});
    o.append({QStringLiteral("--template"),
              pathOption([](Arguments& a) { return &a.design.templateFile; })});
    o.append(
        {QStringLiteral("--out"), pathOption([](Arguments& a) { return &a.design.out; }), true});
    // An empty folder is refused, as an empty file name is for path options.
    o.append({QStringLiteral("--program-folder"), [](Arguments& a, const QString& value) {
                  if (value.isEmpty())
                      return QStringLiteral("expects a folder");
                  a.design.programFolder = value;
                  return QString();
              }});
    // A picture path is taken as given: an empty one means no picture, as an empty field does.
    o.append({QStringLiteral("--logo"), textOption(&DesignSettings::edtLogoImage)});
    o.append({QStringLiteral("--signature"), textOption(&DesignSettings::edtImzaImage)});
    // Only "on" and "off" are accepted; any other text, even "true", is an error.
    o.append({QStringLiteral("--logo-size"), [](Arguments& a, const QString& value) {
                  if (value == u"on")
                      a.design.settings.cbolcubirimkullan_logo = true;
                  else if (value == u"off")
                      a.design.settings.cbolcubirimkullan_logo = false;
                  else
                      return QStringLiteral("expects on|off");
                  return QString();
              }});
    o.append({QStringLiteral("--logo-width"), textOption(&DesignSettings::edtWidth_logo)});
    o.append({QStringLiteral("--logo-width-unit"), choiceOption(&DesignSettings::edtWidth_olcu)});
    o.append({QStringLiteral("--logo-height"), textOption(&DesignSettings::edtheight_logo)});
    o.append({QStringLiteral("--logo-height-unit"), choiceOption(&DesignSettings::edtheight_olcu)});
    o.append({QStringLiteral("--logo-place"), choiceOption(&DesignSettings::edtlogo_konum)});
    o.append({QStringLiteral("--align"), choiceOption(&DesignSettings::edtlogo_hizala)});
    o.append({QStringLiteral("--notes"), textOption(&DesignSettings::edtAltAciklama)});
    // The window clamps the QR size when its field loses the focus; here the value is clamped
    // as it is taken.
    o.append({QStringLiteral("--qr-size"), [](Arguments& a, const QString& value) {
                  // No error is returned here: whatever clampQrSizeText makes of the text is
                  // stored.
                  a.design.settings.edtQRCodeBoyutPX = clampQrSizeText(value);
                  return QString();
              }});
    o.append({QStringLiteral("--qr-align"), choiceOption(&DesignSettings::edtQRCodeHizala)});
    o.append({QStringLiteral("--qr-place"), choiceOption(&DesignSettings::cbkarekod_konum)});
    o.append({QStringLiteral("--customer"), choiceOption(&DesignSettings::cb_musteriInfo)});
    return o;
}

// Only --xml is required; that at least one output is given is checked after all arguments are
// read.
QList<Option> renderOptions()
{
    QList<Option> o;
    o.append(
        {QStringLiteral("--xml"), pathOption([](Arguments& a) { return &a.render.xml; }), true});
    o.append({QStringLiteral("--xslt"), pathOption([](Arguments& a) { return &a.render.xslt; })});
    o.append({QStringLiteral("--html"), pathOption([](Arguments& a) { return &a.render.html; })});
    o.append({QStringLiteral("--pdf"), pathOption([](Arguments& a) { return &a.render.pdf; })});
    o.append({QStringLiteral("--png"), pathOption([](Arguments& a) { return &a.render.png; })});
    return o;
}

// --kind is required; that at least one of the three outputs is given is checked later.
QList<Option> builtinOptions()
{
    QList<Option> o;
    o.append(
        {QStringLiteral("--kind"), kindOption([](Arguments& a) { return &a.builtin.kind; }), true});
    o.append({QStringLiteral("--stylesheet"),
              pathOption([](Arguments& a) { return &a.builtin.stylesheet; })});
    o.append(
        {QStringLiteral("--sample"), pathOption([](Arguments& a) { return &a.builtin.sample; })});
    o.append({QStringLiteral("--customer-fragment"),
              pathOption([](Arguments& a) { return &a.builtin.customerFragment; })});
    return o;
}

QList<Option> convertOptions()
{
    QList<Option> o;
    o.append({QStringLiteral("--out-dir"),
              pathOption([](Arguments& a) { return &a.convert.outDir; }), true});
    // The value is split at commas and each part sets its format, so "pdf,html" sets two; as the
    // option is repeatable, "--format pdf --format png" sets both. An empty part, as in "pdf,",
    // matches no format and fails the whole parse.
    Option format{QStringLiteral("--format"), [](Arguments& a, const QString& value) {
                      for (const QString& f : value.split(QLatin1Char(','))) {
                          if (f == u"pdf")
                              a.convert.pdf = true;
                          else if (f == u"html")
                              a.convert.html = true;
                          else if (f == u"png")
                              a.convert.png = true;
                          else
                              return QStringLiteral("expects pdf|html|png");
                      }
                      return QString();
                  }};
    format.repeatable = true;
    o.append(format);
    // Any text other than the three words is taken as a stylesheet file: the whole request is
    // replaced, with mode File, the text as its path and its last member left empty.
    o.append({QStringLiteral("--stylesheet"), [](Arguments& a, const QString& value) {
                  StylesheetRequest& r = a.convert.stylesheet;
                  if (value.isEmpty())
                      return QStringLiteral("expects auto|embedded|builtin or a file");
                  if (value == u"auto")
                      r.mode = StylesheetMode::Auto;
                  else if (value == u"embedded")
                      r.mode = StylesheetMode::Embedded;
                  else if (value == u"builtin")
                      r.mode = StylesheetMode::Builtin;
                  else
                      r = StylesheetRequest{StylesheetMode::File, value, {}};
                  return QString();
              }});
    o.append({QStringLiteral("--jobs"),
              [](Arguments& a, const QString& value) { return readJobs(value, &a.convert.jobs); }});
    // A flag: the value passed in is always empty and is ignored.
    Option keepGoing{QStringLiteral("--keep-going"), [](Arguments& a, const QString&) {
                         a.convert.keepGoing = true;
                         return QString();
                     }};
    keepGoing.flag = true;
    o.append(keepGoing);
    Option overwrite{QStringLiteral("--overwrite"), [](Arguments& a, const QString&) {
                         a.convert.overwrite = true;
                         return QString();
                     }};
    overwrite.flag = true;
    o.append(overwrite);
    return o;
}

QList<Option> validateOptions()
{
    QList<Option> o;
    // Only "text" and "json" are accepted; json sets the machine-readable output.
    o.append({QStringLiteral("--format"), [](Arguments& a, const QString& value) {
                  if (value == u"text")
                      a.validate.json = false;
                  else if (value == u"json")
                      a.validate.json = true;
                  else
                      return QStringLiteral("expects text|json");
                  return QString();
              }});
    // Only these two type names are stored; anything else is an error.
    o.append({QStringLiteral("--type"), [](Arguments& a, const QString& value) {
                  if (value != u"efatura" && value != u"earchive")
                      return QStringLiteral("expects efatura|earchive");
                  a.validate.type = value;
                  return QString();
              }});
    o.append({QStringLiteral("--trusted-roots"), [](Arguments& a, const QString& value) {
                  if (value.isEmpty())
                      return QStringLiteral("expects a folder");
                  a.validate.trustedRoots = value;
                  return QString();
              }});
    o.append({QStringLiteral("--jobs"), [](Arguments& a, const QString& value) {
                  return readJobs(value, &a.validate.jobs);
              }});
    return o;
}

QList<Option> listOptions()
{
    QList<Option> o;
    o.append({QStringLiteral("--format"), [](Arguments& a, const QString& value) {
                  // ledgerFormatNamed decides which names are valid; when it finds none the value
                  // is refused.
                  const std::optional<LedgerFormat> format = ledgerFormatNamed(value);
                  if (!format)
                      return QStringLiteral("expects table|csv|xlsx|json");
                  a.list.format = *format;
                  return QString();
              }});
    o.append({QStringLiteral("--out"), pathOption([](Arguments& a) { return &a.list.out; })});
    Option validate{QStringLiteral("--validate"), [](Arguments& a, const QString&) {
                        a.list.validate = true;
                        return QString();
                    }};
    validate.flag = true;
    o.append(validate);
    o.append({QStringLiteral("--jobs"),
              [](Arguments& a, const QString& value) { return readJobs(value, &a.list.jobs); }});
    return o;
}

// Every failure goes through here, so a failed parse carries only the error text and the command
// is not reported.
ParseResult usageError(const QString& text)
{
    ParseResult r;
    r.error = text;
    return r;
}

// Two outputs of one command naming the same file would overwrite each other.
QString sameOutputTwice(const QStringList& outputs)
{
    // Paths are made absolute and cleaned before comparing, so "out.pdf" and "./out.pdf" collide;
    // outputs not given are empty and skipped.
    QSet<QString> seen;
    for (const QString& out : outputs) {
        if (out.isEmpty())
            continue;
        const QString canonical = QDir::cleanPath(QFileInfo(out).absoluteFilePath());
        if (seen.contains(canonical))
            return QStringLiteral("two outputs name the same file: %1").arg(out);
        seen.insert(canonical);
    }
    return QString();
}

} // namespace

ParseResult parseArguments(const QStringList& arguments)
{
    // Help wins before anything else is checked, wherever it appears: even as another option's
    // value, as in "--notes -h", it shows the help.
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        ParseResult r;
        r.ok = true;
        r.arguments.command = Command::Help;
        return r;
    }
    if (arguments.isEmpty())
        return usageError(QStringLiteral("no command given"));

    const QString& command = arguments.first();
    ParseResult result;
    QList<Option> options;
    // --version is accepted only alone; "--version render" is a usage error.
    if (command == u"--version") {
        if (arguments.size() > 1)
            return usageError(QStringLiteral("--version takes no other argument"));
        result.ok = true;
        result.arguments.command = Command::Version;
        return result;
    } else if (command == u"design") {
        result.arguments.command = Command::Design;
        options = designOptions();
    } else if (command == u"render") {
        result.arguments.command = Command::Render;
        options = renderOptions();
    } else if (command == u"builtin") {
        result.arguments.command = Command::Builtin;
        options = builtinOptions();
    } else if (command == u"convert") {
        result.arguments.command = Command::Convert;
        options = convertOptions();
    } else if (command == u"validate") {
        result.arguments.command = Command::Validate;
        options = validateOptions();
    } else if (command == u"list") {
        result.arguments.command = Command::List;
        options = listOptions();
    } else {
        return usageError(QStringLiteral("unknown command: %1").arg(command));
    }

    // Names of the options seen so far, for the duplicate check and, after the loop, the required
    // check.
    QSet<QString> given;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Anything not starting with "--", including "-x", is an input for the commands that take
        // inputs and an error for the others.
        if (!argument.startsWith(QStringLiteral("--"))) {
            if (result.arguments.command == Command::Convert)
                result.arguments.convert.inputs.append(argument);
            else if (result.arguments.command == Command::Validate)
                result.arguments.validate.inputs.append(argument);
            else if (result.arguments.command == Command::List)
                result.arguments.list.inputs.append(argument);
            else
                return usageError(QStringLiteral("unexpected argument: %1").arg(argument));
            continue;
        }
        QString name = argument;
        QString value;
        bool hasValue = false;
        // "--name=value" is split at the first '=', so the value may hold further '=' signs, and
        // "--out=" gives an empty value that still counts as given.
        const qsizetype equals = argument.indexOf(u'=');
        if (equals > 0) {
            name = argument.left(equals);
            value = argument.mid(equals + 1);
            hasValue = true;
        }
        const auto option = std::find_if(options.cbegin(), options.cend(),
                                         [&name](const Option& o) { return o.name == name; });
        if (option == options.cend())
            return usageError(QStringLiteral("unknown option for %1: %2").arg(command, name));
        // The name is recorded before its value is checked, so a second occurrence is refused even
        // when the first one's value was bad.
        if (given.contains(name) && !option->repeatable)
            return usageError(QStringLiteral("%1 given twice").arg(name));
        given.insert(name);
        if (option->flag) {
            if (hasValue)
                return usageError(QStringLiteral("%1 takes no value").arg(name));
        } else if (!hasValue) {
            // Without '=', the next argument is taken as the value even when it starts with "--":
            // "--notes --kind" stores "--kind" as the notes.
            if (i + 1 >= arguments.size())
                return usageError(QStringLiteral("%1 needs a value").arg(name));
            value = arguments.at(++i);
        }
        // A refused value gives a message such as --jobs expects a whole number from 1 to 64, not
        // "0".
        const QString problem = option->apply(result.arguments, value);
        if (!problem.isEmpty())
            return usageError(QStringLiteral("%1 %2, not \"%3\"").arg(name, problem, value));
    }
    // Required options are checked only after every argument is read, so their order on the line
    // does not matter.
    for (const Option& option : options) {
        if (option.required && !given.contains(option.name))
            return usageError(QStringLiteral("%1 needs %2").arg(command, option.name));
    }

    const Arguments& a = result.arguments;
    QString problem;
    // render and builtin need at least one output, and their outputs must name different files;
    // the latter problem is reported after the branches.
    if (a.command == Command::Render) {
        if (a.render.html.isEmpty() && a.render.pdf.isEmpty() && a.render.png.isEmpty())
            return usageError(QStringLiteral("render needs at least one of --html, --pdf, --png"));
        problem = sameOutputTwice({a.render.html, a.render.pdf, a.render.png});
    } else if (a.command == Command::Builtin) {
        if (a.builtin.stylesheet.isEmpty() && a.builtin.sample.isEmpty() &&
            a.builtin.customerFragment.isEmpty())
            return usageError(QStringLiteral(
                "builtin needs at least one of --stylesheet, --sample, --customer-fragment"));
        problem =
            sameOutputTwice({a.builtin.stylesheet, a.builtin.sample, a.builtin.customerFragment});
    } else if (a.command == Command::Convert) {
        if (a.convert.inputs.isEmpty())
            return usageError(QStringLiteral("convert needs at least one input"));
        // convert writes PDF when no --format was given.
        if (!a.convert.pdf && !a.convert.html && !a.convert.png)
            result.arguments.convert.pdf = true;
    } else if (a.command == Command::Validate) {
        if (a.validate.inputs.isEmpty())
            return usageError(QStringLiteral("validate needs at least one input"));
    } else if (a.command == Command::List) {
        if (a.list.inputs.isEmpty())
            return usageError(QStringLiteral("list needs at least one input"));
        // Without --format, list takes its format from --out's file name; when that gives none, or
        // there is no --out, it stays as it was (table when taken from the file name).
        if (!given.contains(QStringLiteral("--format")) && !a.list.out.isEmpty())
            result.arguments.list.format =
                ledgerFormatOfFile(a.list.out).value_or(LedgerFormat::Table);
        // A workbook cannot go to standard output, so xlsx needs --out, whether named or taken
        // from the file name.
        if (result.arguments.list.format == LedgerFormat::Xlsx && a.list.out.isEmpty())
            return usageError(QStringLiteral("list --format xlsx needs --out FILE"));
    }
    // Only render and builtin set this, from sameOutputTwice.
    if (!problem.isEmpty())
        return usageError(problem);
    result.ok = true;
    return result;
}

QString usageText()
{
    // The help text shown for --help and -h; the defaults given in brackets are described here,
    // not enforced by the parse above.
    return QStringLiteral(
        "Usage:\n"
        "  brisolt-cli design  --kind invoice|despatch [settings] [--template FILE] --out FILE\n"
        "  brisolt-cli render  --xml FILE [--xslt FILE] [--html OUT] [--pdf OUT] [--png OUT]\n"
        "  brisolt-cli builtin --kind invoice|despatch [--stylesheet OUT] [--sample OUT]\n"
        "                      [--customer-fragment OUT]\n"
        "  brisolt-cli convert INPUT... --out-dir DIR [--format pdf|html|png ...]\n"
        "                      [--stylesheet auto|embedded|builtin|FILE] [--jobs N] "
        "[--keep-going]\n"
        "                      [--overwrite]\n"
        "  brisolt-cli validate INPUT... [--format text|json] [--type efatura|earchive]\n"
        "                      [--trusted-roots DIR] [--jobs N]\n"
        "  brisolt-cli list INPUT... [--format table|csv|xlsx|json] [--out FILE] [--validate]\n"
        "                      [--jobs N]\n"
        "  brisolt-cli --help | --version\n"
        "\n"
        "design writes the designed stylesheet (UTF-8 with BOM, CR LF). Settings, defaults in []:\n"
        "  --logo FILE                 logo picture (BMP, PNG, JPEG) [none]\n"
        "  --signature FILE            signature picture [none]\n"
        "  --logo-size on|off          write the logo's width and height [on]\n"
        "  --logo-width N              [100]\n"
        "  --logo-width-unit px|%      [%]\n"
        "  --logo-height N             [150]\n"
        "  --logo-height-unit px|%     [px]\n"
        "  --logo-place sag|sol|orta   [sag]\n"
        "  --align center|right|left   logo and signature alignment [center]\n"
        "  --notes TEXT                bottom notes; a line feed separates lines [BANKA BİLGİSİ]\n"
        "  --qr-size N                 despatch QR size in pixels, 0..300 [150]\n"
        "  --qr-align center|right|left  [center]\n"
        "  --qr-place sag|orta         [sag]\n"
        "  --customer sol|sag          customer block side [sol]\n"
        "  --template FILE             design this stylesheet instead of the built-in one\n"
        "  --program-folder DIR        the program folder whose template file is used when\n"
        "                              there is no --template [the window's program folder]\n"
        "A number that is not a whole number reads as 0.\n"
        "\n"
        "render transforms the document with its first xml-stylesheet instruction, or with\n"
        "--xslt, and writes the page as HTML (UTF-8), as an A4 PDF and/or as a PNG screenshot,\n"
        "the last two after the page's scripts drew the QR code. At least one output is needed.\n"
        "\n"
        "builtin writes the built-in stylesheet, sample document or customer-party fragment\n"
        "(UTF-8 with BOM, CR LF). At least one output is needed.\n"
        "\n"
        "convert turns received documents into files named by their numbers in DIR. Inputs\n"
        "are XML files, folders (searched with their subfolders) and ZIP archives. --format\n"
        "may be repeated or list several formats (\"pdf,html\") [pdf]. --stylesheet [auto]:\n"
        "  auto      the document's embedded stylesheet, else its xml-stylesheet instruction,\n"
        "            else the built-in stylesheet of its kind with the default design\n"
        "  embedded  only the embedded stylesheet (documents without one fail)\n"
        "  builtin   the built-in stylesheet with the default design\n"
        "  FILE      this stylesheet file\n"
        "Kinds without a built-in stylesheet get a readable page of their fields. --jobs sets\n"
        "how many pages are printed at once [processor cores]; without --keep-going the run\n"
        "stops at the first failure. Documents that are no UBL-TR documents are skipped.\n"
        "A file already in DIR under a document's name is kept: the new one takes the next\n"
        "free name (\"-2\", \"-3\", ...); --overwrite replaces it instead.\n"
        "\n"
        "validate checks received documents (inputs as for convert; each document of an\n"
        "envelope on its own) against the authority's UBL-TR schemas and rules and verifies\n"
        "their signatures. --type sets the rules' type [earchive for profile EARSIVFATURA,\n"
        "else efatura]; --trusted-roots names a folder of trusted root certificates (PEM or\n"
        "DER): a signer whose chain does not reach one of them is a finding [none: the chain\n"
        "is not checked, and that alone is no finding]; --jobs sets how many\n"
        "documents are checked at once [processor cores]. Text: one line per document with\n"
        "its verdict, then its findings indented; json: an array of one object per document.\n"
        "Exit codes: 0 every document passed every check and is validly signed, 1 any\n"
        "finding, unsigned document or unreadable input, 2 usage error.\n"
        "\n"
        "list writes one row per received document (inputs as for convert; each document of an\n"
        "envelope on its own): kind, profile, type, number, ETTN, date, sender and receiver\n"
        "with their VKN/TCKN, currency and exchange rate, the monetary totals, VAT per rate,\n"
        "other taxes and withholding. --format [by --out's extension, else table]:\n"
        "  table  aligned columns for a terminal, with totals per currency\n"
        "  csv    for Excel in Turkish: UTF-8 with BOM, \";\" separators, decimal comma,\n"
        "         dates dd.MM.yyyy, one base and tax column per VAT rate, totals per currency\n"
        "  xlsx   a workbook (needs --out): \"Belgeler\" (numbers and dates as such, totals),\n"
        "         \"KDV Özeti\" (base and VAT per rate in TRY; other currencies at their own\n"
        "         exchange rate), \"Tevkifat\" (withholding, when any)\n"
        "  json   an array of one object per document, amounts as numbers\n"
        "--out writes the list to FILE (replaced atomically) instead of standard output.\n"
        "--validate checks each document as validate does and adds its verdict; --jobs sets\n"
        "how many documents are read and checked at once [processor cores]. Exit codes: 0 every\n"
        "document listed (and, with --validate, passed), 1 an unreadable input, no document or\n"
        "(with --validate) any document that did not pass, 2 usage error.\n"
        "\n"
        "Exit codes: 0 done, 1 error (one line on standard error, no output file left behind;\n"
        "for convert: any document failed, each named on standard error), 2 usage error.\n");
}

QString versionText()
{
    // The version comes from BRISOLT_CLI_VERSION, set when the program is built.
    return QStringLiteral("brisolt-cli %1\n").arg(QStringLiteral(BRISOLT_CLI_VERSION));
}

} // namespace brisolt::cli
