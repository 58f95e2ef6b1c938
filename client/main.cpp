/*
 * Creates the Qt application first, then the client program, and runs its event loop.
 */
#include "ClientProgram.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dplay Client"));
    ClientProgram program;
    return program.run();
}
