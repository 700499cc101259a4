#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Velkora Brisolt V.1.3.45"));
    window.showMaximized();
    return app.exec();
}
