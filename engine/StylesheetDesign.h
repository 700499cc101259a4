#pragma once

#include "base/Result.h"
#include "render/QrPicture.h"
#include "settings/DesignSettings.h"
#include "settings/DocumentKind.h"

#include <QByteArray>
#include <QString>

namespace brisolt {

class MessageBoxes;

// Where the design takes the picture texts of the logo and the signature from.
class PictureSource
{
public:
    virtual ~PictureSource() = default;
    // The base64 JPEG text of the picture the settings name with `path` (empty when no picture is
    // chosen), or the empty text when there is no picture to embed. A failure ends the design.
    virtual Result<QString> pictureText(const QString& path) = 0;
};

// The picture files themselves, embedded as the window embeds them: a path that names no file
// gives no picture, a file of a refused kind is reported through `messages` and gives no picture,
// and a damaged file fails (pictureToJpegBase64).
class PictureFiles : public PictureSource
{
public:
    explicit PictureFiles(MessageBoxes& messages) : m_messages(messages) {}
    Result<QString> pictureText(const QString& path) override;

private:
    MessageBoxes& m_messages;
};

// No pictures at all: every picture place stays empty.
class NoPictures : public PictureSource
{
public:
    Result<QString> pictureText(const QString&) override { return QString(); }
};

// Designs a stylesheet: writes the logo, signature, bottom-notes, QR and customer blocks of
// `settings` into the marker places of `templateText`, the customer block from
// `customerFragment`. Reads and writes no file itself; the pictures come from `pictures`, the logo
// first. Returns the designed text, every line ended with CR LF (the text of a TemplateBuffer).
// When a picture fails, returns its failure and sets `progress` (when given) to the template as
// far as it was rewritten.
Result<QString> designStylesheet(const QString& templateText, const QString& customerFragment,
                                 const DesignSettings& settings, DocumentKind kind,
                                 PictureSource& pictures, QString* progress = nullptr);

// `text` with every "&" that starts no entity or character reference ("&amp;", "&#160;",
// "&#xA0;") written as "&amp;"; everything else, references and markup included, unchanged.
QString escapeLoneAmpersands(const QString& text);

// The QR code the design of `kind` with `settings` draws with its script: its size and level (the
// invoice's is always 150 pixels at level M, the despatch advice's the settings' size at the
// library's default level H).
QrPictureRequest designedQrCode(DocumentKind kind, const DesignSettings& settings);

// The built-in stylesheet of `kind` designed with the settings of a fresh start and no pictures,
// as file bytes (UTF-8 with byte-order mark, CR LF): what the preview of a fresh run without a
// template file writes as its temporary stylesheet.
QByteArray builtinDesignedStylesheet(DocumentKind kind);

} // namespace brisolt
