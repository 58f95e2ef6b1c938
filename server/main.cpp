/*
 * Starts a Qt application named Dplay Server and runs the server program's event loop.
 */
#include "ServerProgram.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dplay Server"));
    ServerProgram program;
    return program.run();
}
