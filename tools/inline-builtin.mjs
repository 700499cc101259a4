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
// Usage: node tools/inline-builtin.mjs --qrcode <qrcode.js> --license <LICENSE> --emblem <jpg>
//                                       --in <stylesheet> --out <stylesheet>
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
    for (const need of ['qrcode', 'license', 'emblem', 'in', 'out']) {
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

async function minifiedLibrary(sourcePath, licencePath) {
    const source = readFileSync(sourcePath, 'utf8');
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

async function main() {
    const args = parseArgs(process.argv.slice(2));
    const library = await minifiedLibrary(args.qrcode, args.license);
    const emblem = readFileSync(args.emblem);
    if (emblem.length < 4 || emblem[0] !== 0xff || emblem[1] !== 0xd8)
        throw new Error(`${args.emblem} is not a JPEG file`);
    let text = readFileSync(args.in, 'utf8');
    text = replaceToken(text, '/*@QRCODEJS@*/', library, args.in);
    text = replaceToken(text, '@EMBLEM_BASE64@', emblem.toString('base64'), args.in);
    mkdirSync(dirname(args.out), { recursive: true });
    // Write next to the target and rename, so an interrupted build never leaves half a stylesheet;
    // the temporary file is this run's own.
    const temporary = `${args.out}.${process.pid}.tmp`;
    writeFileSync(temporary, text, 'utf8');
    renameSync(temporary, args.out);
}

main().catch((error) => {
    console.error(`inline-builtin: ${error.message}`);
    process.exit(1);
});
