#pragma once

#include "configs/ConfigFile.h"
#include "platform/gui/BaseDialog.h"

#include <string>

class LList;
class Options;
class QComboBox;
class QPaintEvent;
class QPushButton;

// "Save Selected Configuration": the catalogue's chosen reactions under a typed or
// picked name.
class SaveDialog final : public BaseDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SaveDialog)

public:
    SaveDialog(QWidget* parent, const Options& options, const LList& ls);

    void SaveConfig();
    // The name the selection was saved under, or "" when it was not saved.
    const std::string& SavedName() const { return savedName; }

    // Moves the keyboard focus once the dialog handles its queued events: `how` 1 to
    // the next control in tab order, 2 to the previous one, 3 to `control`.
    void NextControl(int how, QWidget* control = nullptr);

protected:
    void SetupWindow() override;
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int nameLimit = kConfigNameLimit;

    const Options& options;
    const LList& ls;
    QComboBox* nameCombo;
    QPushButton* saveButton;
    std::string savedName;
};
