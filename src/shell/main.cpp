#include "catalogue/LList.h"
#include "platform/gui/QtMessageBox.h"
#include "settings/Options.h"
#include "shell/KvrApp.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Desktops match the window (its WM_CLASS, its Wayland app id) to the installed entry.
    QApplication::setApplicationName(QStringLiteral("kalvenor32"));
    QApplication::setDesktopFileName(QStringLiteral(KVR_APP_ID));
    InstallQtMessageBox();
    // The settings come from the folder the program is started in.
    Options options(QDir::currentPath().toStdString());
    LList ls(options);
    KvrApp app(options, ls);
    app.InitMainWindow();
    return app.Run();
}
