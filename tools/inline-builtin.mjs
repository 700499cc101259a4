#!/usr/bin/env node
// Writes a built-in stylesheet with its two tokens filled in:
//   /*@QRCODEJS@*/   -> the QR library (QRCode.js), minified here from the package's qrcode.js,
//                       on one line, with its licence notice in front as a /*! ... */ comment;
//   @EMBLEM_BASE64@  -> the base64 text of the emblem JPEG, on one line.
//
// The package also ships a qrcode.min.js, but that file was built from an older source that
// encodes non-ASCII text wrongly (a stale byte after every ASCII character that follows a Turkish
// letter, and "code length overflow" on longer texts), so it is never used.
//
// The library's canvas drawing is patched before minifying (sharperDrawing below): the code keeps the
// size the page gives it, but its picture has whole pixels per module and several times the
// designed resolution, so that it scans from a print and from a zoomed picture of the page.
//
// Usage: node tools/inline-builtin.mjs --qrcode <qrcode.js> --license <LICENSE> --emblem <jpg>
//                                       --in <stylesheet> --out <stylesheet>
//        node tools/inline-builtin.mjs --qrcode <qrcode.js> --license <LICENSE> --library <js>
// The second form writes the patched, minified library alone (the print step's QR redraw).
import { readFileSync, writeFileSync, mkdirSync, renameSync } from 'node:fs';
import { dirname } from 'node:path';
import { minify } from 'terser';

function parseArgs(argv) {
    const args = {};
    for (let i = 0; i < argv.length; i += 2) {
        const key = argv[i];
        if (!key.startsWith('--') || i + 1 >= argv.length)
            throw new Error(`unexpected argument ${key}`);
        args[key.slice(2)] = argv[i + 1];
    }
    const needed = args.library ? ['qrcode', 'license'] : ['qrcode', 'license', 'emblem', 'in', 'out'];
    for (const need of needed) {
        if (!args[need])
            throw new Error(`missing --${need}`);
    }
    return args;
}

// The licence notice travels with the library text: the package's MIT licence (davidshimjs) and
// the notice of the QR encoder it contains (Kazuhiko Arase, MIT), folded onto one line.
function licenceComment(licenceText, source) {
    const fold = (text) => text.replace(/\s+/g, ' ').trim();
    let notice = `QRCode.js (npm package qrcodejs 1.0.0, https://github.com/davidshimjs/qrcodejs). ${fold(licenceText)}`;
    const arase = source.match(/QRCode for JavaScript[\s\S]*?Copyright \(c\) 2009 Kazuhiko Arase[\s\S]*?Licensed under the MIT license:[^\n]*\n[^\n]*/);
    if (!arase)
        throw new Error('the QR encoder notice was not found in qrcode.js');
    notice += ` Contains ${fold(arase[0].replace(/^\s*\/\/\s?/gm, ''))}.`;
    if (notice.includes('*/'))
        throw new Error('the licence notice would end its comment early');
    return `/*! ${notice} */`;
}

// Replaces `search`, which must occur exactly once in `text`.
function replaceOnce(text, search, replacement, what) {
    const parts = text.split(search);
    if (parts.length !== 2)
        throw new Error(`qrcode.js: ${what} found ${parts.length - 1} times instead of once`);
    return parts[0] + replacement + parts[1];
}

// The package's canvas drawing makes a canvas of the designed size (150 x 150 on invoices) and
// fills each module with fractional rectangles: about two blurred pixels per module, too few for
// a reader once the page is printed or the text is long. The patched drawing gives the canvas
// whole pixels per module and at least kResolution times the designed size, and shows the canvas
// and the picture made of it at the designed size through their style. The modules, the version
// and the error-correction level stay the library's own.
const kResolution = 4;

function sharperDrawing(source) {
    let text = source.replace(/\r\n/g, '\n');
    // The constructor: both elements keep the designed size on the page; the picture is scaled
    // without smoothing where the browser supports that, so modules stay sharp edged.
    text = replaceOnce(text,
        '\t\t\tthis._elImage.style.display = "none";\n\t\t\tthis._el.appendChild(this._elImage);\n',
        '\t\t\tthis._elImage.style.display = "none";\n' +
        '\t\t\tthis._elCanvas.style.width = this._elImage.style.width = htOption.width + "px";\n' +
        '\t\t\tthis._elCanvas.style.height = this._elImage.style.height = htOption.height + "px";\n' +
        '\t\t\tthis._elImage.style.imageRendering = "pixelated";\n' +
        '\t\t\tthis._el.appendChild(this._elImage);\n',
        'the canvas drawing\'s picture element');
    // The draw method of the canvas drawing, from its first statement to its last.
    const start = '\t\tDrawing.prototype.draw = function (oQRCode) {\n            var _elImage = this._elImage;\n';
    const end = '\t\t\tthis._bIsPainted = true;\n\t\t};\n';
    const from = text.indexOf(start);
    const to = from < 0 ? -1 : text.indexOf(end, from);
    if (from < 0 || to < 0 || text.indexOf(start, from + 1) >= 0)
        throw new Error('qrcode.js: the canvas draw method was not found once');
    const draw = `\t\tDrawing.prototype.draw = function (oQRCode) {
\t\t\tvar _elImage = this._elImage;
\t\t\tvar _htOption = this._htOption;
\t\t\tvar nCount = oQRCode.getModuleCount();
\t\t\tvar nModuleWidth = Math.max(1, Math.ceil(_htOption.width * ${kResolution} / nCount));
\t\t\tvar nModuleHeight = Math.max(1, Math.ceil(_htOption.height * ${kResolution} / nCount));
\t\t\t_elImage.style.display = "none";
\t\t\tthis._elCanvas.width = nCount * nModuleWidth;
\t\t\tthis._elCanvas.height = nCount * nModuleHeight;
\t\t\tthis.clear();
\t\t\tvar _oContext = this._oContext;
\t\t\tfor (var row = 0; row < nCount; row++) {
\t\t\t\tfor (var col = 0; col < nCount; col++) {
\t\t\t\t\t_oContext.fillStyle = oQRCode.isDark(row, col) ? _htOption.colorDark : _htOption.colorLight;
\t\t\t\t\t_oContext.fillRect(col * nModuleWidth, row * nModuleHeight, nModuleWidth, nModuleHeight);
\t\t\t\t}
\t\t\t}
\t\t\tthis._bIsPainted = true;
\t\t};
`;
    return text.slice(0, from) + draw + text.slice(to + end.length);
}

async function minifiedLibrary(sourcePath, licencePath) {
    const source = sharperDrawing(readFileSync(sourcePath, 'utf8'));
    const result = await minify(source, {
        compress: true,
        mangle: true,
        // Keep the text ASCII and on one line; the page never depends on the encoding of the script.
        format: { ascii_only: true, comments: false, max_line_len: false, semicolons: true },
    });
    let code = licenceComment(readFileSync(licencePath, 'utf8'), source) + result.code;
    if (/[\r\n]/.test(code))
        throw new Error('the minified library is not on one line');
    if (/<\/script/i.test(code))
        throw new Error('the minified library would close its script element early');
    if (!code.includes('QRCode') || code.length < 1000)
        throw new Error('the minified library looks wrong');
    return code;
}

async function inlinedLibrary(sourcePath, licencePath) {
    let code = await minifiedLibrary(sourcePath, licencePath);
    // A CDATA section cannot hold "]]>": split it there into two sections, which the XML parser
    // joins again, so the script text stays exactly the library's.
    code = code.split(']]>').join(']]]]><![CDATA[>');
    return code;
}

function replaceToken(text, token, value, file) {
    const parts = text.split(token);
    if (parts.length < 2)
        throw new Error(`${file}: the token ${token} is missing`);
    return parts.join(value);
}

// Writes next to the target and renames, so an interrupted build never leaves half a file; the
// temporary file is this run's own.
function writeAtomically(path, text) {
    mkdirSync(dirname(path), { recursive: true });
    const temporary = `${path}.${process.pid}.tmp`;
    writeFileSync(temporary, text, 'utf8');
    renameSync(temporary, path);
}

async function main() {
    const args = parseArgs(process.argv.slice(2));
    if (args.library) {
        writeAtomically(args.library, await minifiedLibrary(args.qrcode, args.license) + '\n');
        return;
    }
    const library = await inlinedLibrary(args.qrcode, args.license);
    const emblem = readFileSync(args.emblem);
    if (emblem.length < 4 || emblem[0] !== 0xff || emblem[1] !== 0xd8)
        throw new Error(`${args.emblem} is not a JPEG file`);
    let text = readFileSync(args.in, 'utf8');
    text = replaceToken(text, '/*@QRCODEJS@*/', library, args.in);
    text = replaceToken(text, '@EMBLEM_BASE64@', emblem.toString('base64'), args.in);
    writeAtomically(args.out, text);
}

main().catch((error) => {
    console.error(`inline-builtin: ${error.message}`);
    process.exit(1);
});
