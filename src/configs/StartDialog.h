#pragma once

#include "platform/gui/BaseDialog.h"

#include <string>

struct AppFlags;
class LList;
class Options;
class QCloseEvent;
class QListWidget;
class QPushButton;

// "Configurations": load a saved configuration, start a new one, cancel, or quit.
// While the program starts it cannot be cancelled.
class StartDialog final : public BaseDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartDialog)

public:
    StartDialog(QWidget* parent, const Options& options, LList& ls, AppFlags& flags);

    void EnableCancelButton(bool enable);
    void Load();
    void NewConfig();
    void CancelStartDlg();
    void NoCancel();
    void Quit();

    // The Escape key.
    void reject() override;

    // The configuration Load made the selection, or "" when none was loaded.
    const std::string& LoadedName() const { return loadedName; }

protected:
    void SetupWindow() override;
    // The close box and the system menu.
    void closeEvent(QCloseEvent* event) override;

private:
    void EvClose();

    const Options& options;
    LList& ls;
    AppFlags& flags;
    QPushButton* cancelButton;
    QPushButton* loadButton;
    int numConfigs = 0;
    QListWidget* configList;
    std::string loadedName;
};
