// Draws the application icon: a sheet of paper with a folded corner, a red heading band, text
// lines, a signature stroke and the corner of a QR code. One list of shapes is written both as the
// scalable SVG icon and as PNG pictures of the fixed sizes of the hicolor icon theme, so the two
// always show the same picture. Shapes only, no text, so the output does not depend on fonts.
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

// The icon is drawn on a square of this many units; the SVG uses them as its view box.
constexpr double kUnits = 256.0;
constexpr int kPngSizes[] = {16, 24, 32, 48, 64, 128, 256};

struct Shape {
    enum class Kind { Polygon, Polyline, Rect };
    Kind kind = Kind::Polygon;
    QList<QPointF> points; // Polygon and Polyline
    QRectF rect;           // Rect
    double radius = 0.0;   // corner radius of a Rect
    QString fill;          // "#rrggbb", empty for none
    QString stroke;        // "#rrggbb", empty for none
    double strokeWidth = 0.0;
};

Shape polygon(QList<QPointF> points, const char* fill, const char* stroke, double width)
{
    Shape s;
    s.points = std::move(points);
    s.fill = QString::fromLatin1(fill);
    s.stroke = QString::fromLatin1(stroke);
    s.strokeWidth = width;
    return s;
}

Shape polyline(QList<QPointF> points, const char* stroke, double width)
{
    Shape s;
    s.kind = Shape::Kind::Polyline;
    s.points = std::move(points);
    s.stroke = QString::fromLatin1(stroke);
    s.strokeWidth = width;
    return s;
}

Shape rect(double x, double y, double w, double h, const char* fill, double radius = 0.0)
{
    Shape s;
    s.kind = Shape::Kind::Rect;
    s.rect = QRectF(x, y, w, h);
    s.radius = radius;
    s.fill = QString::fromLatin1(fill);
    return s;
}

// A finder square of a QR code: dark square, white ring, dark centre.
void addFinder(QList<Shape>& shapes, double x, double y)
{
    shapes.append(rect(x, y, 22, 22, "#22313f"));
    shapes.append(rect(x + 3, y + 3, 16, 16, "#ffffff"));
    shapes.append(rect(x + 6, y + 6, 10, 10, "#22313f"));
}

QList<Shape> iconShapes()
{
    const char* blue = "#5a85a9";
    QList<Shape> shapes;
    // The sheet and its folded corner.
    shapes.append(
        polygon({{40, 14}, {172, 14}, {216, 58}, {216, 242}, {40, 242}}, "#ffffff", blue, 6));
    shapes.append(polygon({{172, 14}, {172, 58}, {216, 58}}, "#d6e2ec", blue, 6));
    // Heading band and text lines.
    shapes.append(rect(62, 72, 132, 26, "#c8102e", 4));
    shapes.append(rect(62, 114, 132, 10, "#9fb4c6", 5));
    shapes.append(rect(62, 134, 100, 10, "#9fb4c6", 5));
    shapes.append(rect(62, 154, 118, 10, "#9fb4c6", 5));
    // A signature.
    shapes.append(
        polyline({{62, 222}, {76, 200}, {86, 226}, {98, 204}, {110, 224}, {128, 210}}, blue, 6));
    // The QR code: three finder squares and a few modules.
    addFinder(shapes, 148, 170);
    addFinder(shapes, 190, 170);
    addFinder(shapes, 148, 212);
    for (const QPointF& module : {QPointF(176, 178), QPointF(176, 196), QPointF(194, 200),
                                  QPointF(180, 214), QPointF(202, 214), QPointF(190, 226)})
        shapes.append(rect(module.x(), module.y(), 8, 8, "#22313f"));
    return shapes;
}

QString number(double value)
{
    return QString::number(value, 'g', 6);
}

QString pointList(const QList<QPointF>& points)
{
    QStringList parts;
    for (const QPointF& p : points)
        parts.append(number(p.x()) + QLatin1Char(',') + number(p.y()));
    return parts.join(QLatin1Char(' '));
}

QString paintAttributes(const Shape& s)
{
    QString a =
        QStringLiteral(" fill=\"%1\"").arg(s.fill.isEmpty() ? QStringLiteral("none") : s.fill);
    if (!s.stroke.isEmpty())
        a += QStringLiteral(" stroke=\"%1\" stroke-width=\"%2\" stroke-linejoin=\"round\" "
                            "stroke-linecap=\"round\"")
                 .arg(s.stroke, number(s.strokeWidth));
    return a;
}

QByteArray svgText(const QList<Shape>& shapes)
{
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" "
                                 "height=\"%1\" viewBox=\"0 0 %1 %1\">\n")
                      .arg(number(kUnits));
    for (const Shape& s : shapes) {
        switch (s.kind) {
        case Shape::Kind::Polygon:
            svg += QStringLiteral("  <polygon points=\"%1\"%2/>\n")
                       .arg(pointList(s.points), paintAttributes(s));
            break;
        case Shape::Kind::Polyline:
            svg += QStringLiteral("  <polyline points=\"%1\"%2/>\n")
                       .arg(pointList(s.points), paintAttributes(s));
            break;
        case Shape::Kind::Rect:
            svg += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"")
                       .arg(number(s.rect.x()), number(s.rect.y()), number(s.rect.width()),
                            number(s.rect.height()));
            if (s.radius > 0)
                svg += QStringLiteral(" rx=\"%1\"").arg(number(s.radius));
            svg += paintAttributes(s) + QStringLiteral("/>\n");
            break;
        }
    }
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
}

QImage pngImage(const QList<Shape>& shapes, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / kUnits, size / kUnits);
    for (const Shape& s : shapes) {
        painter.setBrush(s.fill.isEmpty() ? QBrush(Qt::NoBrush) : QBrush(QColor(s.fill)));
        if (s.stroke.isEmpty())
            painter.setPen(Qt::NoPen);
        else
            painter.setPen(
                QPen(QColor(s.stroke), s.strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        switch (s.kind) {
        case Shape::Kind::Polygon:
            painter.drawPolygon(s.points.constData(), int(s.points.size()));
            break;
        case Shape::Kind::Polyline:
            painter.drawPolyline(s.points.constData(), int(s.points.size()));
            break;
        case Shape::Kind::Rect:
            painter.drawRoundedRect(s.rect, s.radius, s.radius);
            break;
        }
    }
    painter.end();
    return image;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

// Writes THEME/scalable/apps/NAME.svg and THEME/NxN/apps/NAME.png for every size.
int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: brisolt_icon <icon name> <hicolor theme folder>\n");
        return 2;
    }
    const QString name = QString::fromLocal8Bit(argv[1]);
    const QString theme = QString::fromLocal8Bit(argv[2]);
    const QList<Shape> shapes = iconShapes();
    const QString svgPath = QStringLiteral("%1/scalable/apps/%2.svg").arg(theme, name);
    if (!writeFile(svgPath, svgText(shapes))) {
        std::fprintf(stderr, "brisolt_icon: cannot write %s\n", qPrintable(svgPath));
        return 1;
    }
    for (int size : kPngSizes) {
        const QString pngPath =
            QStringLiteral("%1/%2x%2/apps/%3.png").arg(theme).arg(size).arg(name);
        QDir().mkpath(QFileInfo(pngPath).path());
        if (!pngImage(shapes, size).save(pngPath, "png")) {
            std::fprintf(stderr, "brisolt_icon: cannot write %s\n", qPrintable(pngPath));
            return 1;
        }
    }
    return 0;
}
