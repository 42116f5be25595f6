#include "app/ui/Startup.h"

#include "platform/system/GuardedApplication.h"

int main(int argc, char *argv[])
{
    prepare_platform(argc, argv);
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnwick"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarnwick"));
    return run_application(QApplication::arguments());
}
