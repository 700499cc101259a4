#!/usr/bin/env python3
"""Reads back what `brisolt-cli list` writes for a spreadsheet, with Python's own readers only
(csv, zipfile, xml.etree): the CSV as Excel in Turkish takes it (UTF-8 with BOM, ";" separators,
decimal commas, dd.MM.yyyy dates, one column pair per VAT rate, totals per currency) and the XLSX
workbook (sheets, numeric and date cells, frozen header, filter, totals, the VAT summary in TRY
with a foreign-currency document converted at its own rate and one without a rate left out, the
withholding sheet). Every value is compared with the JSON rows of the same documents, which
tests/cli/TestList.cpp compares with the documents themselves.

Usage: check_list_files.py BRISOLT_CLI BUILTIN_INVOICE SAMPLES_DIR"""
import csv
import datetime
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest
import zipfile
import xml.etree.ElementTree as ET

CLI, INVOICE, SAMPLES = sys.argv[1:4]
MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
REL = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
PKG_REL = "{http://schemas.openxmlformats.org/package/2006/relationships}"
CENT = 0.005


def variant(text, currency=None, rate=None, withholding=False, sender=None):
    """The built-in invoice with another currency (and exchange rate), a withholding total or
    another sender name."""
    if currency:
        text = text.replace(">TRY</cbc:DocumentCurrencyCode>", f">{currency}</cbc:DocumentCurrencyCode>")
        text = text.replace('currencyID="TRY"', f'currencyID="{currency}"')
    extra = ""
    if rate is not None:
        extra += (f"<cac:PricingExchangeRate><cbc:SourceCurrencyCode>{currency}</cbc:SourceCurrencyCode>"
                  "<cbc:TargetCurrencyCode>TRY</cbc:TargetCurrencyCode>"
                  f"<cbc:CalculationRate>{rate}</cbc:CalculationRate></cac:PricingExchangeRate>")
    if withholding:
        extra += ('<cac:WithholdingTaxTotal><cbc:TaxAmount currencyID="TRY">2723.38</cbc:TaxAmount>'
                  '<cac:TaxSubtotal><cbc:TaxableAmount currencyID="TRY">4538.97</cbc:TaxableAmount>'
                  '<cbc:TaxAmount currencyID="TRY">2723.38</cbc:TaxAmount><cbc:Percent>60</cbc:Percent>'
                  '<cac:TaxCategory><cac:TaxScheme><cbc:Name>YAPIM İŞLERİ</cbc:Name>'
                  '<cbc:TaxTypeCode>601</cbc:TaxTypeCode></cac:TaxScheme></cac:TaxCategory>'
                  '</cac:TaxSubtotal></cac:WithholdingTaxTotal>')
    if extra:
        at = text.index("<cac:TaxTotal>")
        text = text[:at] + extra + text[at:]
    if sender:
        text = text.replace("AAA Anonim Şirketi", sender)
    return text


def number(field):
    """A CSV number with a decimal comma; None for an empty field."""
    if field == "":
        return None
    assert re.fullmatch(r"-?\d+(,\d+)?", field), field
    return float(field.replace(",", "."))


def vat_by_rate(row):
    parts = {}
    for tax in row["taxes"]:
        if tax["code"] == "0015":
            base, amount = parts.get(tax["percent"], (0.0, 0.0))
            parts[tax["percent"]] = (base + (tax["base"] or 0), amount + (tax["amount"] or 0))
    return parts


def rate_title(percent):
    text = f"{percent:g}".replace(".", ",")
    return f"KDV %{text}"


class ListFiles(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        with open(INVOICE, encoding="utf-8") as f:
            base = f.read()
        files = {
            "dolar.xml": variant(base, currency="USD", rate="30.5"),
            "avro-kursuz.xml": variant(base, currency="EUR"),
            "tevkifatli.xml": variant(base, withholding=True),
            "formul.xml": variant(base, sender="=HYPERLINK(\"http://x\";\"x\")"),
        }
        cls.inputs = [INVOICE]
        for name, text in files.items():
            path = os.path.join(cls.dir.name, name)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            cls.inputs.append(path)
        cls.inputs += [os.path.join(SAMPLES, n) for n in (
            "1_TEMEL_FATURA.xml", "6_TEMEL_FATURA_KDV_SIFIR.xml", "7_TEMEL_FATURA_IADE.xml",
            "7_TICARI_FATURA.xml", "2_UYGULAMA_YANITI_KABUL.xml")]
        cls.rows = json.loads(cls.run_list("json").stdout)
        cls.csv_path = os.path.join(cls.dir.name, "liste.csv")
        cls.run_list(None, cls.csv_path)
        cls.xlsx_path = os.path.join(cls.dir.name, "liste.xlsx")
        cls.run_list(None, cls.xlsx_path)

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    @classmethod
    def run_list(cls, form, out=None):
        args = [CLI, "list"] + cls.inputs
        if form:
            args += ["--format", form]
        if out:
            args += ["--out", out]  # the format follows the extension
        run = subprocess.run(args, capture_output=True, text=True, timeout=600)
        assert run.returncode == 0, run.stderr
        return run

    def totals_by_currency(self, key):
        sums = {}
        for row in self.rows:
            if row[key] is not None:
                sums[row["currency"]] = sums.get(row["currency"], 0.0) + row[key]
        return sums

    # ---- CSV -----------------------------------------------------------------------------------

    def read_csv(self):
        with open(self.csv_path, "rb") as f:
            raw = f.read()
        self.assertTrue(raw.startswith(b"\xef\xbb\xbf"), "no byte-order mark")
        with open(self.csv_path, encoding="utf-8-sig", newline="") as f:
            return list(csv.reader(f, delimiter=";"))

    def test_csv_rows(self):
        records = self.read_csv()
        header = records[0]
        self.assertTrue(all(len(r) == len(header) for r in records))
        col = {title: i for i, title in enumerate(header)}
        data = records[1:1 + len(self.rows)]
        self.assertEqual(len(data), len(self.rows))
        fields = {"Mal/hizmet toplamı": "line_extension", "Vergiler hariç": "tax_exclusive",
                  "Vergiler dahil": "tax_inclusive", "İskonto": "allowance", "Artırım": "charge",
                  "Ödenecek": "payable", "Kur": "exchange_rate"}
        rates = sorted({p for row in self.rows for p in vat_by_rate(row)})
        # One pair per VAT rate found, ascending.
        titles = [t for t in header if t.startswith("KDV %")]
        self.assertEqual(titles, [f"{rate_title(p)} {w}" for p in rates for w in ("matrah", "tutar")])
        for record, row in zip(data, self.rows):
            self.assertEqual(record[col["Belge no"]], row["id"])
            y, m, d = row["issue_date"].split("-")
            self.assertEqual(record[col["Tarih"]], f"{d}.{m}.{y}")
            self.assertEqual(record[col["Para birimi"]], row["currency"])
            for title, key in fields.items():
                value = number(record[col[title]])
                if row[key] is None:
                    self.assertIsNone(value, title)
                else:
                    self.assertAlmostEqual(value, row[key], delta=1e-9, msg=title)
            vat = vat_by_rate(row)
            for p in rates:
                base = number(record[col[f"{rate_title(p)} matrah"]])
                amount = number(record[col[f"{rate_title(p)} tutar"]])
                if p in vat:
                    self.assertAlmostEqual(base, vat[p][0], delta=1e-9)
                    self.assertAlmostEqual(amount, vat[p][1], delta=1e-9)
                else:
                    self.assertIsNone(base)
                    self.assertIsNone(amount)
            withheld = sum(w["amount"] for w in row["withholding"])
            self.assertEqual(number(record[col["Tevkifat"]]), withheld if row["withholding"] else None)

    def test_csv_totals(self):
        records = self.read_csv()
        col = {title: i for i, title in enumerate(records[0])}
        totals = records[1 + len(self.rows):]
        payable = self.totals_by_currency("payable")
        self.assertEqual([t[0] for t in totals], [f"Toplam ({c})" for c in payable])
        for total in totals:
            currency = total[col["Para birimi"]]
            self.assertAlmostEqual(number(total[col["Ödenecek"]]), payable[currency], delta=CENT)
            self.assertEqual(total[1], f"{sum(1 for r in self.rows if r['currency'] == currency)} belge")

    def test_csv_formula_neutralised(self):
        records = self.read_csv()
        col = {title: i for i, title in enumerate(records[0])}
        senders = [r[col["Gönderen"]] for r in records]
        self.assertIn("'=HYPERLINK(\"http://x\";\"x\")", senders)
        for record in records:
            for field in record:
                self.assertFalse(field[:1] in ("=", "+", "@"), field)

    # ---- XLSX ----------------------------------------------------------------------------------

    def read_xlsx(self):
        with zipfile.ZipFile(self.xlsx_path) as book:
            return self.read_book(book)

    def read_book(self, book):
        self.assertIsNone(book.testzip())
        strings = []
        if "xl/sharedStrings.xml" in book.namelist():
            for si in ET.fromstring(book.read("xl/sharedStrings.xml")).iter(MAIN + "si"):
                strings.append("".join(t.text or "" for t in si.iter(MAIN + "t")))
        styles = ET.fromstring(book.read("xl/styles.xml"))
        formats = {int(f.get("numFmtId")): f.get("formatCode")
                   for f in styles.iter(MAIN + "numFmt")}
        xfs = [int(xf.get("numFmtId", "0")) for xf in styles.find(MAIN + "cellXfs")]
        rels = {r.get("Id"): r.get("Target") for r in
                ET.fromstring(book.read("xl/_rels/workbook.xml.rels")).iter(PKG_REL + "Relationship")}
        sheets = {}
        for sheet in ET.fromstring(book.read("xl/workbook.xml")).iter(MAIN + "sheet"):
            root = ET.fromstring(book.read("xl/" + rels[sheet.get(REL + "id")]))
            cells = {}
            for c in root.iter(MAIN + "c"):
                ref = c.get("r")
                letters, digits = re.fullmatch(r"([A-Z]+)(\d+)", ref).groups()
                column = 0
                for ch in letters:
                    column = column * 26 + ord(ch) - 64
                v = c.find(MAIN + "v")
                f = c.find(MAIN + "f")
                kind = c.get("t", "n")
                value = None
                if v is not None:
                    value = strings[int(v.text)] if kind == "s" else (v.text if kind == "str" else float(v.text))
                style = xfs[int(c.get("s", "0"))]
                cells[(int(digits) - 1, column - 1)] = {
                    "value": value, "kind": kind, "formula": f.text if f is not None else None,
                    "format": formats.get(style, style)}
            sheets[sheet.get("name")] = {"root": root, "cells": cells}
        return sheets

    def test_xlsx_sheets(self):
        self.assertEqual(list(self.read_xlsx()), ["Belgeler", "KDV Özeti", "Tevkifat"])

    def test_xlsx_documents(self):
        sheet = self.read_xlsx()["Belgeler"]
        cells = sheet["cells"]
        header = {}
        column = 0
        while (0, column) in cells:
            header[cells[(0, column)]["value"]] = column
            column += 1
        self.assertEqual(list(header), self.read_csv()[0])
        # The header is frozen and filtered.
        pane = sheet["root"].find(f"{MAIN}sheetViews/{MAIN}sheetView/{MAIN}pane")
        self.assertEqual((pane.get("ySplit"), pane.get("state")), ("1", "frozen"))
        autofilter = sheet["root"].find(MAIN + "autoFilter").get("ref")
        self.assertTrue(autofilter.startswith("A1:") and autofilter.endswith(str(len(self.rows) + 1)), autofilter)
        epoch = datetime.date(1899, 12, 30)
        for i, row in enumerate(self.rows, start=1):
            self.assertEqual(cells[(i, header["Belge no"])]["value"], row["id"])
            date = cells[(i, header["Tarih"])]
            self.assertEqual(date["kind"], "n")
            self.assertEqual(date["format"], "dd.mm.yyyy")
            self.assertEqual((epoch + datetime.timedelta(days=date["value"])).isoformat(), row["issue_date"])
            for title, key in (("Ödenecek", "payable"), ("Vergiler hariç", "tax_exclusive"),
                               ("Mal/hizmet toplamı", "line_extension")):
                cell = cells.get((i, header[title]))
                if row[key] is None:
                    self.assertIsNone(cell)
                    continue
                self.assertEqual(cell["kind"], "n")
                self.assertEqual(cell["format"], "#,##0.00")
                self.assertAlmostEqual(cell["value"], row[key], delta=1e-9)
            for percent, (base, amount) in vat_by_rate(row).items():
                self.assertAlmostEqual(cells[(i, header[f"{rate_title(percent)} matrah"])]["value"], base, delta=1e-9)
                self.assertAlmostEqual(cells[(i, header[f"{rate_title(percent)} tutar"])]["value"], amount, delta=1e-9)
        # Totals below an empty line: formulas whose stored results are the sums per currency.
        payable = self.totals_by_currency("payable")
        first = len(self.rows) + 2
        for offset, currency in enumerate(payable):
            total = cells[(first + offset, header["Ödenecek"])]
            self.assertIsNotNone(total["formula"])
            self.assertIn("SUMPRODUCT", total["formula"])
            self.assertAlmostEqual(total["value"], payable[currency], delta=CENT)
            self.assertEqual(cells[(first + offset, header["Para birimi"])]["value"], currency)
        # Text cells are strings, the formula-like sender among them.
        senders = [c["value"] for (r, col), c in cells.items() if col == header["Gönderen"]]
        self.assertIn("=HYPERLINK(\"http://x\";\"x\")", senders)
        self.assertFalse(any(c["formula"] for (r, col), c in cells.items() if r <= len(self.rows)))

    def test_xlsx_vat_summary(self):
        cells = self.read_xlsx()["KDV Özeti"]["cells"]
        # Expected per rate in TRY: lira documents as they are, others at their own rate; a
        # document without a rate (and the old "TRL" code has none) stays out of the sums, and its
        # rate is still listed.
        expected = {p: (0.0, 0.0) for row in self.rows for p in vat_by_rate(row)}
        left_out = []
        converted = []
        for row in self.rows:
            for percent, (base, amount) in vat_by_rate(row).items():
                if row["currency"] == "TRY":
                    factor = 1
                elif row["exchange_rate"]:
                    factor = row["exchange_rate"]
                    converted.append(row["id"])
                else:
                    left_out.append(row["id"])
                    continue
                b, a = expected.get(percent, (0.0, 0.0))
                expected[percent] = (b + base * factor, a + amount * factor)
        self.assertEqual(cells[(0, 1)]["value"], "Matrah (TRY)")
        r = 1
        found = {}
        while isinstance(cells.get((r, 0), {}).get("value"), float):
            found[cells[(r, 0)]["value"]] = (cells[(r, 1)]["value"], cells[(r, 2)]["value"])
            r += 1
        self.assertEqual(set(found), set(expected))
        for percent, (base, amount) in expected.items():
            self.assertAlmostEqual(found[percent][0], base, delta=CENT)
            self.assertAlmostEqual(found[percent][1], amount, delta=CENT)
        self.assertEqual(cells[(r, 0)]["value"], "Toplam")
        self.assertAlmostEqual(cells[(r, 2)]["value"], sum(a for _, a in expected.values()), delta=CENT)
        texts = [c["value"] for c in cells.values() if isinstance(c["value"], str)]
        self.assertTrue(converted and left_out)
        self.assertTrue(any("kendi kurlarıyla" in t for t in texts))
        self.assertTrue(any("katılmadı" in t for t in texts))
        for number_ in converted + left_out:
            self.assertIn(number_, texts)

    def test_xlsx_withholding(self):
        cells = self.read_xlsx()["Tevkifat"]["cells"]
        parts = [(row["id"], w) for row in self.rows for w in row["withholding"]]
        self.assertEqual(len(parts), 1)
        for i, (number_, part) in enumerate(parts, start=1):
            self.assertEqual(cells[(i, 0)]["value"], number_)
            self.assertEqual(cells[(i, 4)]["value"], part["code"])
            self.assertAlmostEqual(cells[(i, 7)]["value"], part["base"], delta=1e-9)
            self.assertAlmostEqual(cells[(i, 8)]["value"], part["amount"], delta=1e-9)
        self.assertAlmostEqual(cells[(len(parts) + 2, 8)]["value"], sum(p["amount"] for _, p in parts), delta=CENT)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
