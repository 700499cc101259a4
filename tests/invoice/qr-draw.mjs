#!/usr/bin/env node
// Draws a QR code with the QR library exactly as a built-in stylesheet carries it, and writes the
// drawn code as a PNG file for a QR reader to decode.
//
// The library runs in a bare script context with just enough of a browser around it: without a
// canvas it draws the code as a table of black and white cells into the element's innerHTML, and
// that table is what becomes the picture.
//
// Usage: node qr-draw.mjs <stylesheet> <text file, UTF-8> <output.png>
import { readFileSync, writeFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';
import vm from 'node:vm';

const OPEN = '<script type="text/javascript"><![CDATA[';
const CLOSE = ']]></script>';

function libraryText(stylesheetPath) {
    const text = readFileSync(stylesheetPath, 'utf8');
    const start = text.indexOf(OPEN);
    if (start < 0)
        throw new Error('no QR library script in the stylesheet');
    const end = text.indexOf(CLOSE, start + OPEN.length);
    const body = text.slice(start + OPEN.length, end);
    if (/[\r\n]/.test(body))
        throw new Error('the QR library is not on one line');
    // A "]]>" inside the library is written as two adjacent CDATA sections.
    return body.split(']]]]><![CDATA[>').join(']]>');
}

function drawModules(library, message) {
    const element = {
        innerHTML: '', title: '', style: {},
        childNodes: [{ offsetWidth: 0, offsetHeight: 0, style: {} }],
    };
    const context = vm.createContext({
        document: {
            documentElement: { tagName: 'HTML' },
            getElementById: () => element,
            createElement: () => { throw new Error('unexpected createElement'); },
        },
        navigator: { userAgent: 'node' },
        window: { devicePixelRatio: 1 },
    });
    vm.runInContext(library, context);
    vm.runInContext(
        'var qrcode = new QRCode(document.getElementById("qrcode"), {width : 150, height : 150, ' +
        'correctLevel : QRCode.CorrectLevel.M}); qrcode.makeCode(message);',
        Object.assign(context, { message }));
    if (element.title !== message)
        throw new Error('the library did not set the element title to the text');
    const rows = element.innerHTML.split('<tr>').slice(1).map((row) =>
        [...row.matchAll(/background-color:(#[0-9a-fA-F]{6})/g)].map((m) => m[1].toLowerCase() === '#000000'));
    if (rows.length < 21 || rows.some((row) => row.length !== rows.length))
        throw new Error(`not a square QR matrix: ${rows.length} rows`);
    return rows;
}

const CRC_TABLE = (() => {
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; n++) {
        let c = n;
        for (let k = 0; k < 8; k++)
            c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        table[n] = c >>> 0;
    }
    return table;
})();

function crc32(bytes) {
    let c = 0xffffffff;
    for (const b of bytes)
        c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'latin1');
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, crc]);
}

// An 8-bit greyscale PNG: `scale` pixels per module and a quiet zone of four modules.
function png(modules, scale = 6, quiet = 4) {
    const size = (modules.length + 2 * quiet) * scale;
    const raw = Buffer.alloc((size + 1) * size, 255);
    for (let y = 0; y < size; y++) {
        raw[y * (size + 1)] = 0; // filter: none
        const my = Math.floor(y / scale) - quiet;
        for (let x = 0; x < size; x++) {
            const mx = Math.floor(x / scale) - quiet;
            if (my >= 0 && mx >= 0 && my < modules.length && mx < modules.length && modules[my][mx])
                raw[y * (size + 1) + 1 + x] = 0;
        }
    }
    const header = Buffer.alloc(13);
    header.writeUInt32BE(size, 0);
    header.writeUInt32BE(size, 4);
    header[8] = 8; // bit depth
    header[9] = 0; // greyscale
    return Buffer.concat([
        Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
        chunk('IHDR', header), chunk('IDAT', deflateSync(raw)), chunk('IEND', Buffer.alloc(0)),
    ]);
}

try {
    const [stylesheet, textFile, output] = process.argv.slice(2);
    if (!output)
        throw new Error('usage: qr-draw.mjs <stylesheet> <text file> <output.png>');
    const message = readFileSync(textFile, 'utf8');
    writeFileSync(output, png(drawModules(libraryText(stylesheet), message)));
} catch (error) {
    console.error(`qr-draw: ${error.message}`);
    process.exit(1);
}
