#include "app/common/ProductCodes.h"
#include "app/common/ProductIdentity.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnwick"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarnwick"));

    // The data module reads Tarnwick.ini from the user data folder, so the folder is known before anything else.
    ProductCodes::UserDataPath = InitProductIdentity();

    return 0;
}
