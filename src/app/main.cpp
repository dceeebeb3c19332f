// The executable: for now it opens the main window titled with the program title.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("配件进销存"));
    w.resize(1024, 700);
    w.show();
    return app.exec();
}
