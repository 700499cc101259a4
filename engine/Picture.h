#pragma once

#include <QImage>
#include <QString>

namespace brisolt {

class MessageBoxes;

// Turns a BMP, PNG or JPEG picture file (chosen by its name extension, letters in any case) into
// base64 JPEG text: at most 150 pixels high, baseline, colour, quality 90, CR LF after every 76
// characters.
// - Unsupported extension: shows the refusal message through `messages`, returns true with an
//   empty `base64`.
// - Undecodable, truncated or oversized content, or a picture that would be 0 pixels wide: returns
//   false with a readable `error`.
bool pictureToJpegBase64(const QString& path, MessageBoxes& messages, QString* base64, QString* error);

// Area-averaging resample of `image` to the given size, in place.
void resizeBitmap(QImage& image, int width, int height);

// Byte size of a file, or -1 when it cannot be opened.
qint64 fileByteSize(const QString& path);

} // namespace brisolt
