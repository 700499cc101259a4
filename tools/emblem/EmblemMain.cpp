// Draws the circular red and white emblem shown above the heading of the built-in stylesheets and
// writes it as a 105 x 105 baseline JPEG. The picture is drawn from shapes only (no fonts), so the
// output does not depend on the fonts of the machine.
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cstdio>

namespace {

constexpr int kSize = 105;
const QColor kRed(0xc8, 0x10, 0x2e);

QPainterPath star(QPointF centre, double outer, double inner, double rotationDegrees)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const double radius = (i % 2 == 0) ? outer : inner;
        const double angle = qDegreesToRadians(rotationDegrees + i * 36.0 - 90.0);
        const QPointF point(centre.x() + radius * std::cos(angle),
                            centre.y() + radius * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

QImage drawEmblem()
{
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(kSize / 2.0, kSize / 2.0);

    // Outer red disc with a white ring inside it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kRed);
    painter.drawEllipse(centre, 51.0, 51.0);
    painter.setPen(QPen(Qt::white, 2.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, 44.0, 44.0);

    // Twelve short white rays between the ring and the inner disc, like the teeth of a seal.
    painter.setPen(QPen(Qt::white, 3.0, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 12; ++i) {
        const double angle = qDegreesToRadians(i * 30.0);
        const QPointF from(centre.x() + 33.0 * std::cos(angle),
                           centre.y() + 33.0 * std::sin(angle));
        const QPointF to(centre.x() + 39.0 * std::cos(angle), centre.y() + 39.0 * std::sin(angle));
        painter.drawLine(from, to);
    }

    // White inner disc carrying a red crescent and star.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, 29.0, 29.0);

    QPainterPath crescent;
    crescent.addEllipse(QPointF(centre.x() - 4.0, centre.y()), 20.0, 20.0);
    QPainterPath cut;
    cut.addEllipse(QPointF(centre.x() + 1.0, centre.y()), 16.0, 16.0);
    painter.setBrush(kRed);
    painter.drawPath(crescent.subtracted(cut));
    painter.drawPath(star(QPointF(centre.x() + 12.0, centre.y()), 8.0, 3.3, -18.0));
    painter.end();
    return image;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: brisolt_emblem <output.jpg>\n");
        return 2;
    }
    QImageWriter writer(QString::fromLocal8Bit(argv[1]), "jpeg");
    writer.setQuality(90);
    // Baseline JPEG: no progressive scans, no optimised Huffman tables.
    writer.setProgressiveScanWrite(false);
    writer.setOptimizedWrite(false);
    if (!writer.write(drawEmblem())) {
        std::fprintf(stderr, "brisolt_emblem: %s\n", qPrintable(writer.errorString()));
        return 1;
    }
    return 0;
}
