#include "app/ui/Startup.h"

#include "platform/system/GuardedApplication.h"

int main(int argc, char *argv[])
{
    prepare_platform(argc, argv);
    GuardedApplication app(argc, argv);
    // No display name: the platform would add it to every window title, and the caption is the program's own.
    QApplication::setApplicationName(QStringLiteral("Tarnwick"));
    return run_application(QApplication::arguments());
}
