/*
 * Checks parseArguments, usageText and versionText without running any command. Every usage-error
 * row must fail with a single-line message containing a given fragment. Every accepted command
 * line must fill the request of its command (design, render, builtin, convert, validate or list)
 * with the expected values. Data slots build rows that the paired test slot reads back with
 * QFETCH, so most new cases need only a new row. Design settings are judged against a
 * default-constructed DesignSettings, and design rows carry a predicate column so that one slot
 * can check any setting.
 */
#include "cli/CliArguments.h"

#include <QTest>

#include <functional>

using namespace brisolt;
using namespace brisolt::cli;

namespace {

// Splits on single spaces and drops empty parts, so doubled spaces never make empty arguments; it
// cannot express one argument that contains a space, so rows that need a space or a line feed
// inside a value build their QStringList by hand.
QStringList words(const char* text)
{
    return QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts);
}

using SettingsCheck = std::function<bool(const DesignSettings&)>;

} // namespace

// Registers the predicate type with Qt's meta-type system so that a QTest data column can hold it
// and QFETCH can copy it back out.
Q_DECLARE_METATYPE(SettingsCheck)

class TestCliArguments : public QObject
{
    Q_OBJECT
private slots:
    // QTest runs each *_data slot before the slot of the same name, then runs that slot once per
    // row the data slot added; slots without a data slot run once.
    void usageErrors_data();
    void usageErrors();
    void helpAndVersion();
    void designDefaultsAreAFreshStart();
    void designSettingOptions_data();
    void designSettingOptions();
    void valueAfterEqualsSign();
    void notesKeepLineFeedsAndSpaces();
    void renderAndBuiltinOutputs();
    void convertArguments();
    void validateArguments();
    void listArguments_data();
    void listArguments();
};

// Each row pairs an argument list with a fragment the error text must contain; the fragment pins
// which part of the line the message names, and for enumerated options it also pins the order in
// which the accepted values are listed.
void TestCliArguments::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("mentions");

    // The only row with no command word at all: an empty argument list.
    QTest::newRow("nothing") << QStringList() << QStringLiteral("no command");
    QTest::newRow("unknown command") << words("print --kind invoice") << QStringLiteral("print");
    QTest::newRow("unknown option")
        << words("design --kind invoice --out x --colour red") << QStringLiteral("--colour");
    // --pdf belongs to render, so a known option given to the wrong command is refused the same
    // way as an unknown one.
    QTest::newRow("option of another command")
        << words("design --kind invoice --out x --pdf y") << QStringLiteral("--pdf");
    QTest::newRow("missing kind") << words("design --out x") << QStringLiteral("--kind");
    QTest::newRow("missing out") << words("design --kind invoice") << QStringLiteral("--out");
    // builtin shares the kind check: any kind other than invoice or despatch fails, and the
    // message lists both.
    QTest::newRow("bad kind") << words("builtin --kind receipt --sample x")
                              << QStringLiteral("invoice|despatch");
    // The option is the last word, so there is no next argument to take as its value.
    QTest::newRow("value missing at the end")
        << words("design --kind invoice --out") << QStringLiteral("--out needs a value");
    // Repeating a single-valued option is an error; the last value does not win.
    QTest::newRow("given twice") << words("design --kind invoice --out a --out b")
                                 << QStringLiteral("twice");
    // Units, places, alignments, sides and the on/off switch accept only the listed words, and
    // each message must list the accepted set exactly as written in its row, e.g. "px|%" for a
    // unit.
    QTest::newRow("bad unit") << words("design --kind invoice --out x --logo-width-unit cm")
                              << QStringLiteral("px|%");
    QTest::newRow("bad logo place") << words("design --kind invoice --out x --logo-place orta2")
                                    << QStringLiteral("sag|sol|orta");
    QTest::newRow("bad alignment") << words("design --kind invoice --out x --align middle")
                                   << QStringLiteral("center|right|left");
    QTest::newRow("bad qr place") << words("design --kind invoice --out x --qr-place sol")
                                  << QStringLiteral("sag|orta");
    QTest::newRow("bad customer side")
        << words("design --kind invoice --out x --customer orta") << QStringLiteral("sol|sag");
    QTest::newRow("bad logo-size")
        << words("design --kind invoice --out x --logo-size yes") << QStringLiteral("on|off");
    // "--out=" gives the option with an empty value, unlike the row above where no value follows
    // at all; both are refused, each with its own message.
    QTest::newRow("empty out") << QStringList{QStringLiteral("design"), QStringLiteral("--kind"),
                                              QStringLiteral("invoice"), QStringLiteral("--out=")}
                               << QStringLiteral("file name");
    // An empty program folder after an equals sign is refused just like an empty output name.
    QTest::newRow("empty program folder")
        << QStringList{QStringLiteral("design"),  QStringLiteral("--kind"),
                       QStringLiteral("invoice"), QStringLiteral("--out"),
                       QStringLiteral("x"),       QStringLiteral("--program-folder=")}
        << QStringLiteral("expects a folder");
    // --program-folder is a design option; render rejects it and names it.
    QTest::newRow("program folder for render")
        << words("render --xml a.xml --html b --program-folder c")
        << QStringLiteral("--program-folder");
    // render takes no positional arguments, so b.html between two options is reported by name
    // instead of being taken as an output.
    QTest::newRow("stray argument")
        << words("render --xml a.xml b.html --html c") << QStringLiteral("b.html");
    // render needs --xml and at least one output option, and each missing part has its own
    // message.
    QTest::newRow("render without output")
        << words("render --xml a.xml") << QStringLiteral("at least one");
    QTest::newRow("render without document")
        << words("render --html a.html") << QStringLiteral("--xml");
    // "o" and "./o" name the same file although they are spelled differently, so outputs are
    // compared as paths, not as strings.
    QTest::newRow("render same output twice")
        << words("render --xml a.xml --html o --png ./o") << QStringLiteral("same file");
    // builtin also needs at least one output besides --kind.
    QTest::newRow("builtin without output")
        << words("builtin --kind invoice") << QStringLiteral("at least one");
    // --version must stand alone, while --help is accepted after a command with other options (see
    // helpAndVersion).
    QTest::newRow("version with more") << words("--version design") << QStringLiteral("--version");
}

// Runs one row: the parse must fail, the error must contain the row's fragment, and it must hold
// no line feed, so it prints as one line.
void TestCliArguments::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, mentions);
    const ParseResult result = parseArguments(arguments);
    QVERIFY(!result.ok);
    // When the fragment is missing, QVERIFY2 prints the whole message, which shows what the parser
    // said instead.
    QVERIFY2(result.error.contains(mentions), qPrintable(result.error));
    QVERIFY(!result.error.contains(u'\n'));
}

// --help turns a line into Command::Help even with a command and options before it, and also when
// it stands alone; --version is checked alone.
void TestCliArguments::helpAndVersion()
{
    ParseResult help = parseArguments(words("design --kind invoice --help"));
    QVERIFY(help.ok);
    QCOMPARE(help.arguments.command, Command::Help);
    help = parseArguments(words("--help"));
    QVERIFY(help.ok);
    QCOMPARE(help.arguments.command, Command::Help);

    const ParseResult version = parseArguments(words("--version"));
    QVERIFY(version.ok);
    QCOMPARE(version.arguments.command, Command::Version);
    // versionText carries its own trailing line feed, so callers can print it as is.
    QCOMPARE(versionText(), QStringLiteral("brisolt-cli 1.3.45\n"));

    // Only presence is checked: each listed command and option name must occur somewhere in the
    // usage text, in any order and with any wording around it.
    const QString usage = usageText();
    for (const char* name : {"design",
                             "render",
                             "builtin",
                             "--kind",
                             "--logo",
                             "--signature",
                             "--logo-size",
                             "--logo-width",
                             "--logo-width-unit",
                             "--logo-height",
                             "--logo-height-unit",
                             "--logo-place",
                             "--align",
                             "--notes",
                             "--qr-size",
                             "--qr-align",
                             "--qr-place",
                             "--customer",
                             "--template",
                             "--program-folder",
                             "--out",
                             "--xml",
                             "--xslt",
                             "--html",
                             "--pdf",
                             "--png",
                             "--stylesheet",
                             "--sample",
                             "--customer-fragment",
                             "--version"})
        QVERIFY2(usage.contains(QString::fromUtf8(name)), name);
}

// A design line with only --kind and --out must leave every setting checked here as a
// default-constructed DesignSettings has it, and must leave templateFile and programFolder empty,
// which is how the request marks them as not given.
void TestCliArguments::designDefaultsAreAFreshStart()
{
    const ParseResult result = parseArguments(words("design --kind despatch --out d.xslt"));
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.arguments.command, Command::Design);
    const DesignRequest& d = result.arguments.design;
    QCOMPARE(d.kind, DocumentKind::Despatch);
    QCOMPARE(d.out, QStringLiteral("d.xslt"));
    QVERIFY(d.templateFile.isEmpty());
    QVERIFY(d.programFolder.isEmpty());
    // fresh is the reference; comparing against it instead of literals keeps the test valid when
    // one of these defaults changes.
    const DesignSettings fresh;
    QCOMPARE(d.settings.edtLogoImage, fresh.edtLogoImage);
    QCOMPARE(d.settings.cbolcubirimkullan_logo, fresh.cbolcubirimkullan_logo);
    QCOMPARE(d.settings.edtWidth_logo, fresh.edtWidth_logo);
    // Unit, alignment and place settings are objects, compared through value() or position() and
    // not directly.
    QCOMPARE(d.settings.edtWidth_olcu.value(), fresh.edtWidth_olcu.value());
    QCOMPARE(d.settings.edtheight_logo, fresh.edtheight_logo);
    QCOMPARE(d.settings.edtheight_olcu.value(), fresh.edtheight_olcu.value());
    QCOMPARE(d.settings.edtlogo_konum.position(), fresh.edtlogo_konum.position());
    QCOMPARE(d.settings.edtlogo_hizala.value(), fresh.edtlogo_hizala.value());
    QCOMPARE(d.settings.edtImzaImage, fresh.edtImzaImage);
    // Notes and QR size are compared with literals, so the test itself fixes these two defaults.
    QCOMPARE(d.settings.notesText(), QStringLiteral("BANKA BİLGİSİ"));
    QCOMPARE(d.settings.qrSize(), 150);
    QCOMPARE(d.settings.edtQRCodeHizala.value(), fresh.edtQRCodeHizala.value());
    QCOMPARE(d.settings.cbkarekod_konum.value(), fresh.cbkarekod_konum.value());
    QCOMPARE(d.settings.cb_musteriInfo.position(), fresh.cb_musteriInfo.position());
}

// Each row adds options to a minimal valid design line and gives a predicate over the parsed
// settings. The test slot also requires the predicate to be false for default settings, so each
// row's expected value must differ from the default.
void TestCliArguments::designSettingOptions_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<SettingsCheck>("check");

    // Wraps QTest::newRow so each row is a single call with its name, options and predicate.
    auto row = [](const char* name, const QStringList& options, const SettingsCheck& check) {
        QTest::newRow(name) << options << check;
    };
    // Built by hand because the path holds a space that words() would split.
    row("logo", {QStringLiteral("--logo"), QStringLiteral("a b/logo.png")},
        [](const DesignSettings& s) { return s.edtLogoImage == u"a b/logo.png"; });
    row("signature", {QStringLiteral("--signature"), QStringLiteral("imza.jpg")},
        [](const DesignSettings& s) { return s.edtImzaImage == u"imza.jpg"; });
    row("logo-size off", words("--logo-size off"),
        [](const DesignSettings& s) { return !s.cbolcubirimkullan_logo; });
    row("logo-width", words("--logo-width 80"),
        [](const DesignSettings& s) { return s.logoWidth() == 80; });
    // "8O" ends in the letter O. The parse still succeeds and the width reads as 0, so a bad
    // number here is not a usage error.
    row("logo-width not a number", words("--logo-width 8O"),
        [](const DesignSettings& s) { return s.logoWidth() == 0; });
    // A negative width is kept as given, unlike --qr-size, which is clamped.
    row("logo-width negative", words("--logo-width -5"),
        [](const DesignSettings& s) { return s.logoWidth() == -5; });
    row("logo-width-unit", words("--logo-width-unit px"),
        [](const DesignSettings& s) { return s.edtWidth_olcu.value() == u"px"; });
    row("logo-height", words("--logo-height 40"),
        [](const DesignSettings& s) { return s.logoHeight() == 40; });
    row("logo-height-unit", words("--logo-height-unit %"),
        [](const DesignSettings& s) { return s.edtheight_olcu.value() == u"%"; });
    // The place words map to positions: sol gives 1 and orta gives 2.
    row("logo-place sol", words("--logo-place sol"),
        [](const DesignSettings& s) { return s.edtlogo_konum.position() == 1; });
    row("logo-place orta", words("--logo-place orta"),
        [](const DesignSettings& s) { return s.edtlogo_konum.position() == 2; });
    row("align", words("--align left"),
        [](const DesignSettings& s) { return s.edtlogo_hizala.value() == u"left"; });
    row("qr-size", words("--qr-size 120"),
        [](const DesignSettings& s) { return s.qrSize() == 120; });
    // QR size is clamped into 0..300 and stored as text in edtQRCodeBoyutPX: 350 becomes "300", -4
    // becomes "0", and a non-number such as "big" also becomes "0".
    row("qr-size above 300", words("--qr-size 350"),
        [](const DesignSettings& s) { return s.edtQRCodeBoyutPX == u"300"; });
    row("qr-size below 0", words("--qr-size -4"),
        [](const DesignSettings& s) { return s.edtQRCodeBoyutPX == u"0"; });
    row("qr-size not a number", words("--qr-size big"),
        [](const DesignSettings& s) { return s.edtQRCodeBoyutPX == u"0"; });
    row("qr-align", words("--qr-align right"),
        [](const DesignSettings& s) { return s.edtQRCodeHizala.value() == u"right"; });
    row("qr-place", words("--qr-place orta"),
        [](const DesignSettings& s) { return s.cbkarekod_konum.value() == u"orta"; });
    // On the customer side, sag gives position 1.
    row("customer", words("--customer sag"),
        [](const DesignSettings& s) { return s.cb_musteriInfo.position() == 1; });
}

void TestCliArguments::designSettingOptions()
{
    QFETCH(QStringList, options);
    QFETCH(SettingsCheck, check);
    // The row's options go after a line that is valid on its own, so any parse failure comes from
    // the options under test.
    const ParseResult result =
        parseArguments(words("design --kind invoice --out o.xslt") + options);
    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY(check(result.arguments.design.settings));
    // Stops a row from passing because its predicate already holds for the defaults.
    QVERIFY(!check(DesignSettings()));
}

// Every option here uses the name=value form, and the value is everything after the first '=':
// "--out=a=b.xslt" gives "a=b.xslt" and "--notes=x=y" gives "x=y".
void TestCliArguments::valueAfterEqualsSign()
{
    const ParseResult result =
        parseArguments({QStringLiteral("design"), QStringLiteral("--kind=despatch"),
                        QStringLiteral("--out=a=b.xslt"), QStringLiteral("--template=t.xslt"),
                        QStringLiteral("--notes=x=y"), QStringLiteral("--program-folder=/p q")});
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.arguments.design.kind, DocumentKind::Despatch);
    QCOMPARE(result.arguments.design.out, QStringLiteral("a=b.xslt"));
    QCOMPARE(result.arguments.design.templateFile, QStringLiteral("t.xslt"));
    // The --notes text lands in edtAltAciklama unchanged.
    QCOMPARE(result.arguments.design.settings.edtAltAciklama, QStringLiteral("x=y"));
    // A value given as one argument keeps its spaces, as "/p q" shows.
    QCOMPARE(result.arguments.design.programFolder, QStringLiteral("/p q"));
}

// The notes arrive as one argument that holds a line feed, spaces and Turkish letters.
void TestCliArguments::notesKeepLineFeedsAndSpaces()
{
    const ParseResult result =
        parseArguments({QStringLiteral("design"), QStringLiteral("--kind"),
                        QStringLiteral("invoice"), QStringLiteral("--out"), QStringLiteral("o"),
                        QStringLiteral("--notes"), QStringLiteral("IBAN TR00\nŞube: Kadıköy")});
    QVERIFY2(result.ok, qPrintable(result.error));
    // notesText() gives the line feed back as CR LF and leaves the spaces and letters as they
    // were.
    QCOMPARE(result.arguments.design.settings.notesText(),
             QStringLiteral("IBAN TR00\r\nŞube: Kadıköy"));
}

// A render line with all three outputs and a builtin line with all of its options must each land
// in their own request, with every path as given.
void TestCliArguments::renderAndBuiltinOutputs()
{
    const ParseResult render = parseArguments(
        words("render --xml f.xml --xslt s.xslt --html o.html --pdf o.pdf --png o.png"));
    QVERIFY2(render.ok, qPrintable(render.error));
    QCOMPARE(render.arguments.command, Command::Render);
    const RenderRequest& r = render.arguments.render;
    QCOMPARE(r.xml, QStringLiteral("f.xml"));
    QCOMPARE(r.xslt, QStringLiteral("s.xslt"));
    QCOMPARE(r.html, QStringLiteral("o.html"));
    QCOMPARE(r.pdf, QStringLiteral("o.pdf"));
    QCOMPARE(r.png, QStringLiteral("o.png"));
    // needsWebEngine is true when PDF and PNG are asked for and false for HTML alone.
    QVERIFY(r.needsWebEngine());
    // Only the flag is read here; ok is not checked for this second parse.
    QVERIFY(!parseArguments(words("render --xml f.xml --html o.html"))
                 .arguments.render.needsWebEngine());

    const ParseResult builtin = parseArguments(words(
        "builtin --kind despatch --stylesheet s.xslt --sample s.xml --customer-fragment f.xslt"));
    QVERIFY2(builtin.ok, qPrintable(builtin.error));
    QCOMPARE(builtin.arguments.command, Command::Builtin);
    const BuiltinRequest& b = builtin.arguments.builtin;
    QCOMPARE(b.kind, DocumentKind::Despatch);
    QCOMPARE(b.stylesheet, QStringLiteral("s.xslt"));
    QCOMPARE(b.sample, QStringLiteral("s.xml"));
    QCOMPARE(b.customerFragment, QStringLiteral("f.xslt"));
}

void TestCliArguments::convertArguments()
{
    // Inputs may be files, folders or archives, given as plain words among the options, and their
    // order is kept.
    ParseResult r = parseArguments(words("convert a.xml klasor b.zip --out-dir out"));
    QVERIFY2(r.ok, qPrintable(r.error));
    const ConvertRequest& c = r.arguments.convert;
    QCOMPARE(r.arguments.command, Command::Convert);
    QCOMPARE(c.inputs, words("a.xml klasor b.zip"));
    QCOMPARE(c.outDir, QStringLiteral("out"));
    // PDF unless asked otherwise; the sender's stylesheet; as many pages as cores; stop at once.
    QVERIFY(c.pdf && !c.html && !c.png);
    QCOMPARE(c.stylesheet.mode, StylesheetMode::Auto);
    // Zero is only the default; an explicit "--jobs 0" is refused (see validate's rows).
    QCOMPARE(c.jobs, 0);
    QVERIFY(!c.keepGoing);
    // Existing outputs are not replaced unless --overwrite is given.
    QVERIFY(!c.overwrite);

    // --format may repeat and takes comma lists, and the sets add up: html and then png,pdf gives
    // all three. Options may also come before the inputs.
    r = parseArguments(words("convert --format html a.xml --out-dir=o --format png,pdf "
                             "--stylesheet builtin --jobs 3 --keep-going --overwrite"));
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY(r.arguments.convert.pdf && r.arguments.convert.html && r.arguments.convert.png);
    QCOMPARE(r.arguments.convert.stylesheet.mode, StylesheetMode::Builtin);
    QCOMPARE(r.arguments.convert.jobs, 3);
    QVERIFY(r.arguments.convert.keepGoing);
    QVERIFY(r.arguments.convert.overwrite);

    // Any --stylesheet value other than a keyword is taken as a file path and kept in
    // stylesheet.file; builtin and embedded select their own modes, and auto is the default.
    r = parseArguments(words("convert a.xml --out-dir o --stylesheet benim.xslt"));
    QCOMPARE(r.arguments.convert.stylesheet.mode, StylesheetMode::File);
    QCOMPARE(r.arguments.convert.stylesheet.file, QStringLiteral("benim.xslt"));
    QCOMPARE(parseArguments(words("convert a.xml --out-dir o --stylesheet embedded"))
                 .arguments.convert.stylesheet.mode,
             StylesheetMode::Embedded);

    // Each line must fail with some message: no inputs, no --out-dir, 65 jobs, a value given to a
    // flag, --out-dir twice, an unknown name inside a format list, and a value given to
    // --overwrite.
    for (const char* wrong :
         {"convert --out-dir o", "convert a.xml", "convert a.xml --out-dir o --jobs 65",
          "convert a.xml --out-dir o --keep-going=yes", "convert a.xml --out-dir o --out-dir p",
          "convert a.xml --out-dir o --format pdf,doc",
          "convert a.xml --out-dir o --overwrite=yes"}) {
        r = parseArguments(words(wrong));
        QVERIFY2(!r.ok, wrong);
        QVERIFY(!r.error.isEmpty());
    }
}

void TestCliArguments::validateArguments()
{
    // validate takes the same mixed inputs as convert, but its options differ.
    ParseResult r = parseArguments(words("validate a.xml klasor b.zip"));
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.arguments.command, Command::Validate);
    const ValidateRequest& v = r.arguments.validate;
    QCOMPARE(v.inputs, words("a.xml klasor b.zip"));
    // Text, the type by each document's profile, no trusted roots, as many jobs as cores.
    QVERIFY(!v.json);
    QVERIFY(v.type.isEmpty());
    QVERIFY(v.trustedRoots.isEmpty());
    QCOMPARE(v.jobs, 0);

    // Options and inputs interleave: a.xml and b.xml are both inputs although options sit between
    // them, and --type=earchive uses the equals form.
    r = parseArguments(words("validate --format json a.xml --type=earchive --trusted-roots kokler "
                             "--jobs 2 b.xml"));
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY(r.arguments.validate.json);
    QCOMPARE(r.arguments.validate.inputs, words("a.xml b.xml"));
    QCOMPARE(r.arguments.validate.type, QStringLiteral("earchive"));
    QCOMPARE(r.arguments.validate.trustedRoots, QStringLiteral("kokler"));
    QCOMPARE(r.arguments.validate.jobs, 2);

    // Failures: no inputs (with or without options), an unknown format or type, zero jobs,
    // --format given twice (unlike convert, where it may repeat), an empty --trusted-roots value,
    // and --out-dir, which belongs to convert.
    for (const char* wrong : {"validate", "validate --format json", "validate a.xml --format xml",
                              "validate a.xml --type eirsaliye", "validate a.xml --jobs 0",
                              "validate a.xml --format json --format text",
                              "validate a.xml --trusted-roots=", "validate a.xml --out-dir o"}) {
        r = parseArguments(words(wrong));
        QVERIFY2(!r.ok, wrong);
        QVERIFY(!r.error.isEmpty());
    }
}

// Each row gives a command line and what the list request should hold; a format of -1 marks a line
// that must fail, and the other columns are then unused.
void TestCliArguments::listArguments_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("format"); // LedgerFormat; -1: a usage error
    QTest::addColumn<QString>("out");
    QTest::addColumn<bool>("validate");
    QTest::addColumn<int>("jobs");
    // With no --format and no --out, the format is a table and out stays empty.
    QTest::newRow("a table by default")
        << "list a.xml klasor" << int(LedgerFormat::Table) << QString() << false << 0;
    QTest::newRow("format named") << "list a.xml --format json --validate --jobs 3"
                                  << int(LedgerFormat::Json) << QString() << true << 3;
    // The extension is matched regardless of case: ".XLSX" selects Xlsx, and out keeps the name as
    // written.
    QTest::newRow("format by the file's extension")
        << "list a.xml --out liste.XLSX" << int(LedgerFormat::Xlsx) << "liste.XLSX" << false << 0;
    QTest::newRow("csv by extension")
        << "list a.xml --out=l.csv" << int(LedgerFormat::Csv) << "l.csv" << false << 0;
    // An extension with no format of its own falls back to a table.
    QTest::newRow("other extension: a table")
        << "list a.xml --out liste.txt" << int(LedgerFormat::Table) << "liste.txt" << false << 0;
    // An explicit --format wins over the extension of --out.
    QTest::newRow("named format wins over the extension")
        << "list a.xml --out liste.txt --format csv" << int(LedgerFormat::Csv) << "liste.txt"
        << false << 0;
    QTest::newRow("no input") << "list --format csv" << -1 << QString() << false << 0;
    QTest::newRow("unknown format") << "list a.xml --format xls" << -1 << QString() << false << 0;
    // xlsx is refused without a file to write it to.
    QTest::newRow("xlsx needs a file")
        << "list a.xml --format xlsx" << -1 << QString() << false << 0;
    // --validate is a flag and refuses a value.
    QTest::newRow("validate takes no value")
        << "list a.xml --validate=yes" << -1 << QString() << false << 0;
    QTest::newRow("no jobs") << "list a.xml --jobs 0" << -1 << QString() << false << 0;
    // --type belongs to validate and is refused here.
    QTest::newRow("an option of validate")
        << "list a.xml --type efatura" << -1 << QString() << false << 0;
}

void TestCliArguments::listArguments()
{
    QFETCH(QString, line);
    QFETCH(int, format);
    QFETCH(QString, out);
    QFETCH(bool, validate);
    QFETCH(int, jobs);
    // Splits on single spaces without dropping empty parts, which works because no row has doubled
    // spaces.
    const ParseResult r = parseArguments(line.split(u' '));
    // A failing row checks only that the parse failed with some message.
    if (format < 0) {
        QVERIFY2(!r.ok, qPrintable(line));
        QVERIFY(!r.error.isEmpty());
        return;
    }
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.arguments.command, Command::List);
    const ListRequest& l = r.arguments.list;
    // Only the first input is compared, so a row's second input, such as the folder in the first
    // row, goes unchecked.
    QCOMPARE(l.inputs.first(), QStringLiteral("a.xml"));
    QCOMPARE(int(l.format), format);
    QCOMPARE(l.out, out);
    QCOMPARE(l.validate, validate);
    QCOMPARE(l.jobs, jobs);
}

// Runs the tests under a QCoreApplication, so no GUI application is created.
QTEST_GUILESS_MAIN(TestCliArguments)
#include "TestCliArguments.moc"
