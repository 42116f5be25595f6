#include "app/ui/Startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    prepare_platform(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnwick"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarnwick"));
    return run_application(QApplication::arguments());
}
