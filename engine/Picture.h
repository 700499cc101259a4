#pragma once

#include "base/Result.h"

#include <QImage>
#include <QString>

namespace brisolt {

class MessageBoxes;

// Turns a BMP, PNG or JPEG picture file (chosen by its name extension, letters in any case) into
// base64 JPEG text: at most 150 pixels high, baseline, colour, quality 90, CR LF after every 76
// characters.
// - Unsupported extension: shows the refusal message through `messages` and gives the empty text.
// - Undecodable, truncated or oversized content, or a picture that would be 0 pixels wide: fails
//   with a readable text that names the file. Truncation is found by checking the JPEG
//   segments and the bitmap's pixel rows (their decoders accept a cut-off file), and the pixel size
//   is read from the header and held against Qt's allocation limit before anything is decoded.
// Large JPEGs are decoded at a reduced size (an M/8 scale at least twice the target) and then
// averaged down to the exact size. The output carries no text, colour profile or resolution of
// the source: colours are converted to sRGB and transparency is flattened onto white.
Result<QString> pictureToJpegBase64(const QString& path, MessageBoxes& messages);

// Area-averaging resample of `image` to the given size, in place. A width or height below 1
// leaves a null image.
void resizeBitmap(QImage& image, int width, int height);

} // namespace brisolt
