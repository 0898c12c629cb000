#pragma once

#include <QDialog>

struct DialogTemplate;
class QShowEvent;

// The base of every dialog of the program: a modal dialog built from its template and
// centred on the main window.
class BaseDialog : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BaseDialog)

public:
    BaseDialog(QWidget* parent, const DialogTemplate& dialogTemplate);

protected:
    // Runs once, on the dialog's first show (exec() or show()), before it is visible.
    // Derived dialogs call BaseDialog::SetupWindow first.
    virtual void SetupWindow();

    // Centres the dialog's outer rectangle on the main window's (the first window of
    // the parent chain), keeping its size, even where that leaves part of it off the
    // screen. Without a parent the dialog stays where it is.
    void CenterWindow();

    void showEvent(QShowEvent* event) override;

private:
    bool setUp = false;
};
