#pragma once

#include "configs/ConfigFile.h"
#include "platform/gui/BaseDialog.h"

class Options;
class QComboBox;
class QPaintEvent;
class QPushButton;

// "Delete Selected Configuration": deletes saved configurations until Close.
class DeleteDialog final : public BaseDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeleteDialog)

public:
    DeleteDialog(QWidget* parent, const Options& options);

    void DelConfig();

protected:
    void SetupWindow() override;
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int nameLimit = kConfigNameLimit;

    // Lists the saved names and shows the first.
    void LoadNames();

    const Options& options;
    QComboBox* nameCombo;
    QPushButton* deleteButton;
};
