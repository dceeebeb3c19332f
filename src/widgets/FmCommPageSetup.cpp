/*
 * Edits a page-setting record in the page-setup dialog. EditPageSetupDialog loads the record into
 * the controls, runs the dialog and, once accepted, reads the controls back and may hand the
 * record to the program as its default. The constructor fills the paper list first, because
 * loading selects a kind by its index there.
 */
#include "FmCommPageSetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "framework/comm/PaperSize.h"

namespace zq {

TFmCommPageSetup::TFmCommPageSetup(QWidget *parent) : TFmPageSetup(parent)
{
    EAsDefault = new QCheckBox(QStringLiteral("设为系统默认值"), ExtraArea());
    EAsDefault->setChecked(true);
    ExtraArea()->layout()->addWidget(EAsDefault);
    FillPaperNames();
}

void TFmCommPageSetup::LoadPaperSetting(const TPaperSetting &s)
{
    SetAutoHeight(s.AutoHeight);
    if (s.AutoHeight) {
        // The lookup takes tenths of a millimetre: 210 mm goes in as 2100.
        SetPaperType(PaperTypeOfSize(s.PaperWidthMM * 10, mmLoMetric));
        EPaperWidth->setText(CentimetreText(s.PaperWidthMM / 10.0));
    } else {
        // A kind outside the table is shown as custom paper, with the record's own size.
        const int kind = s.PaperType >= 0 && s.PaperType < PaperTypeCount ? s.PaperType : int(pCustom);
        SetPaperType(kind);
        EPaperWidth->setText(CentimetreText(s.PaperWidthMM / 10.0));
        EPaperHight->setText(CentimetreText(s.PaperHeightMM / 10.0));
    }
    SetLandscape(s.Orientation != 0);
    // Repeated now that the kind is selected: without continuous feed this writes a standard
    // kind's table height over the record's, while custom paper keeps the height set above.
    SetAutoHeight(s.AutoHeight);
    SetMarginLeftMM(s.MarginLeftMM);
    SetMarginRightMM(s.MarginRightMM);
    SetMarginTopMM(s.MarginTopMM);
    SetMarginBottomMM(s.MarginBottomMM);
}

void TFmCommPageSetup::SavePaperSetting(TPaperSetting &s) const
{
    s.Orientation = Landscape() ? 1 : 0;
    s.AutoHeight = AutoHeight();
    s.PaperType = PaperType();
    s.PaperWidthMM = PaperWidthMM();
    s.PaperHeightMM = PaperHeightMM();
    s.MarginLeftMM = MarginLeftMM();
    s.MarginTopMM = MarginTopMM();
    s.MarginRightMM = MarginRightMM();
    s.MarginBottomMM = MarginBottomMM();
}

int EditPageSetupDialog(IProgram *program, TPaperSetting &setting, QWidget *parent,
                        const std::function<bool(TFmCommPageSetup &)> &run)
{
    TFmCommPageSetup form(parent);
    form.LoadPaperSetting(setting);
    const bool accepted = run ? run(form) : form.exec() == QDialog::Accepted;
    if (!accepted)
        return 1;
    form.SavePaperSetting(setting);
    // Comes after SavePaperSetting so that the program stores the new values; without a program
    // the box has no effect.
    if (form.EAsDefault->isChecked() && program)
        program->WritePageSetup(setting);
    return 0;
}

} // namespace zq
