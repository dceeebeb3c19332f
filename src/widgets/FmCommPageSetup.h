#pragma once
// The page-setup dialog over a page-setting record, with "设为系统默认值".
#include <functional>

#include "FmPageSetup.h"
#include "framework/comm/ProgramIntf.h"

namespace zq {

class TFmCommPageSetup : public TFmPageSetup
{
public:
    explicit TFmCommPageSetup(QWidget *parent = nullptr);

    void LoadPaperSetting(const TPaperSetting &setting);
    void SavePaperSetting(TPaperSetting &setting) const;

    QCheckBox *EAsDefault;
};

// The program's page-setup operation: shows the dialog over the setting; on OK the setting
// takes the dialog's values (and becomes the program's saved setting when "设为系统默认值" is
// checked) and the result is 0; on cancel the setting is untouched and the result is 1.
// run shows the dialog and answers whether it was accepted (exec() when not given).
int EditPageSetupDialog(IProgram *program, TPaperSetting &setting, QWidget *parent = nullptr,
                        const std::function<bool(TFmCommPageSetup &)> &run = {});

} // namespace zq
