#pragma once

#include "settings/DocumentKind.h"

#include <QList>
#include <QString>

namespace brisolt {

// One item of a choice list: the Description is shown, the Value is stored and read.
struct ChoiceItem {
    QString description;
    QString value;
};

// A choice field: a fixed item list and the chosen position. A choice always has a chosen item.
class Choice
{
public:
    Choice() = default;
    // Chooses the item whose Value is `defaultValue` (the first item when none matches).
    Choice(QList<ChoiceItem> items, const QString& defaultValue);

    const QList<ChoiceItem>& items() const { return m_items; }
    int position() const { return m_position; }
    QString value() const;
    QString description() const;

    // Out-of-range positions and unknown values are ignored, so a choice keeps a chosen item.
    void setPosition(int position);
    bool setValue(const QString& value);

private:
    QList<ChoiceItem> m_items;
    int m_position = 0;
};

// The item lists of the settings panel, in list order.
namespace choices {
QList<ChoiceItem> units();         // edtWidth_olcu, edtheight_olcu
QList<ChoiceItem> logoPlaces();    // edtlogo_konum
QList<ChoiceItem> alignments();    // edtlogo_hizala, edtQRCodeHizala
QList<ChoiceItem> qrPlaces();      // cbkarekod_konum
QList<ChoiceItem> customerSides(); // cb_musteriInfo
QList<ChoiceItem> styles();        // cbxlst_secim
} // namespace choices

// Reads the text of a whole-number field: an optional sign and decimal digits (surrounding blanks
// allowed) in the 32-bit range; anything else reads as 0.
int readWholeNumber(const QString& text);

// The QR size field's bounds, applied when the field loses the focus.
inline constexpr int kQrSizeMin = 0;
inline constexpr int kQrSizeMax = 300;
// Text the QR size field shows after losing the focus: the read number clamped to 0..300.
QString clampQrSizeText(const QString& text);

// The values the design application reads. Each field is named as the window control holding it.
// Whole-number fields keep their text as typed; read them with the accessors below.
struct DesignSettings {
    DesignSettings();

    QString edtLogoImage;
    bool cbolcubirimkullan_logo = true;
    QString edtWidth_logo;
    Choice edtWidth_olcu;
    QString edtheight_logo;
    Choice edtheight_olcu;
    Choice edtlogo_konum;
    Choice edtlogo_hizala;
    QString edtImzaImage;
    // Multi-line text; line breaks may be LF, CR LF or CR as the editor gives them.
    QString edtAltAciklama;
    QString edtQRCodeBoyutPX;
    Choice edtQRCodeHizala;
    Choice cbkarekod_konum;
    Choice cb_musteriInfo;

    int logoWidth() const { return readWholeNumber(edtWidth_logo); }
    int logoHeight() const { return readWholeNumber(edtheight_logo); }
    int qrSize() const { return readWholeNumber(edtQRCodeBoyutPX); }
    // The bottom notes with their lines joined by CR LF.
    QString notesText() const;
};

// The three save targets of one document kind.
struct SaveTargets {
    bool file = true;     // cb_save_ftr_file_xlst / cb_save_irs_file_xlst
    bool preview = true;  // cbProgramOnizlemeKaydet_ftr / _irs
    bool program = false; // cbProgramaKAydet_ftr / _irs

    bool any() const { return file || preview || program; }
};

// Captions of the save-target check boxes, the same for both kinds.
QString saveTargetFileCaption();
QString saveTargetPreviewCaption();
QString saveTargetProgramCaption();

} // namespace brisolt
