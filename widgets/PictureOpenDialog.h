#pragma once

#include <QDialog>

class QFileDialog;
class QLabel;

namespace brisolt {

// The picture-open dialog of the logo and signature pickers: Qt's file dialog with a preview area
// beside the file list, which shows the picture under the cursor upright (as it will be embedded)
// and its size in pixels.
class PictureOpenDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PictureOpenDialog(QWidget* parent = nullptr);

    // The chosen file after exec() returned Accepted; empty otherwise.
    QString selectedFile() const;

    QFileDialog* fileDialog() const { return m_files; }
    // The picture of the preview area and the line under it ("1920 × 1080 piksel").
    QLabel* previewPicture() const { return m_picture; }
    QLabel* previewCaption() const { return m_caption; }

    // Shows `path` in the preview area; the file list calls it for the file under its cursor.
    void showPreview(const QString& path);

    static constexpr int kPreviewSide = 240;

private:
    QFileDialog* m_files;
    QLabel* m_picture;
    QLabel* m_caption;
};

} // namespace brisolt
