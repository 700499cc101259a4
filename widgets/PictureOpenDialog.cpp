#include "widgets/PictureOpenDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace brisolt {

PictureOpenDialog::PictureOpenDialog(QWidget* parent)
    : QDialog(parent), m_files(new QFileDialog(this)), m_picture(new QLabel(this)),
      m_caption(new QLabel(this))
{
    setObjectName(QStringLiteral("OpenPictureDialog1"));
    setWindowTitle(QStringLiteral("Resim Seçin"));

    // The file dialog is a part of this one: Qt's own widgets (a native dialog cannot hold a
    // preview), embedded as a plain widget whose end ends this dialog.
    m_files->setOption(QFileDialog::DontUseNativeDialog, true);
    m_files->setWindowFlags(Qt::Widget);
    m_files->setAcceptMode(QFileDialog::AcceptOpen);
    m_files->setFileMode(QFileDialog::ExistingFile);
    m_files->setNameFilter(
        QStringLiteral("Resimler (*.bmp *.png *.jpg *.jpeg *.BMP *.PNG *.JPG *.JPEG);;"
                       "Tüm dosyalar (*)"));
    m_files->setSizeGripEnabled(false);
    connect(m_files, &QFileDialog::currentChanged, this, &PictureOpenDialog::showPreview);
    connect(m_files, &QFileDialog::finished, this, &QDialog::done);

    m_picture->setObjectName(QStringLiteral("imgResimOnizleme"));
    m_picture->setFixedSize(kPreviewSide, kPreviewSide);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setFrameShape(QFrame::StyledPanel);
    m_caption->setObjectName(QStringLiteral("lblResimBoyutu"));
    m_caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_caption->setWordWrap(true);
    m_caption->setFixedWidth(kPreviewSide);

    auto* side = new QVBoxLayout;
    side->addWidget(m_picture);
    side->addWidget(m_caption);
    side->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_files, 1);
    layout->addLayout(side);
    showPreview(QString());
    resize(900, 480);
}

QString PictureOpenDialog::selectedFile() const
{
    if (result() != QDialog::Accepted)
        return QString();
    const QStringList files = m_files->selectedFiles();
    return files.isEmpty() ? QString() : files.constFirst();
}

void PictureOpenDialog::showPreview(const QString& path)
{
    m_picture->clear();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        m_caption->setText(QStringLiteral("Önizleme için bir resim seçin"));
        return;
    }
    QImageReader reader(path);
    // Upright, as the picture is embedded.
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid()) {
        m_caption->setText(QStringLiteral("Bu dosya önizlenemiyor"));
        return;
    }
    const bool sideways = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize size = sideways ? stored.transposed() : stored;
    // Decoded no larger than the preview area, which keeps large photos quick to show. The
    // reduced size is given as stored; the reader turns the picture afterwards.
    const QSize shown =
        size.scaled(QSize(kPreviewSide - 4, kPreviewSide - 4), Qt::KeepAspectRatio).boundedTo(size);
    reader.setScaledSize(sideways ? shown.transposed() : shown);
    const QImage image = reader.read();
    if (image.isNull()) {
        m_caption->setText(QStringLiteral("Bu dosya önizlenemiyor"));
        return;
    }
    m_picture->setPixmap(QPixmap::fromImage(image));
    m_caption->setText(QStringLiteral("%1 × %2 piksel").arg(size.width()).arg(size.height()));
}

} // namespace brisolt
