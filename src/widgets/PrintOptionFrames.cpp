/*
 * Provides the option panels for printing a cell set and a voucher, and registers the functions
 * that create them. Both panels build the same block for title and font size and add their own
 * check boxes. The constructors only create controls; values move in Synchronize, where direction
 * 0 fills the controls from the options and direction 1 writes the controls back. The options
 * belong to the caller and are reached through a plain pointer, so they must outlive the panel.
 */
#include "PrintOptionFrames.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zq {

// Only stores the two makers, so it has to run before anyone asks for a frame. The new frame fills
// all three places of the result, as one object plays each of those roles.
void InstallPrintOptionFrames()
{
    PrintOptionFrameMakers().Cellset = [](TCellsetPrintOptions *options) {
        auto *frame = new TFrmCellsetPrintLayer(options);
        return TPrintOptionsFrame(frame, frame, frame);
    };
    PrintOptionFrameMakers().Voucher = [](const TVoucherPrintKind &kind, TVoucherPrintOptions *options,
                                          std::function<void()> save) {
        // save is the lambda's own copy, so it can be moved on into the frame.
        auto *frame = new TFrmVoucherPrintLayer(kind, options, std::move(save));
        return TPrintOptionsFrame(frame, frame, frame);
    };
}

// ---- Options frame ---------------------------------------------------------------------------

void TPrintTitleControls::Build(QWidget *frame, QLayout *layout)
{
    // The widgets belong to the boxes and the frame through Qt parents; the struct merely points
    // to them. The two title buttons exclude each other because they share a parent.
    auto *titleBox = new QGroupBox(QStringLiteral("打印标题设置"), frame);
    auto *titleLayout = new QVBoxLayout(titleBox);
    EIsDefaultCaption = new QRadioButton(QStringLiteral("默认标题"), titleBox);
    EIsCustCaption = new QRadioButton(QStringLiteral("自定义"), titleBox);
    EPrintCaption = new QLineEdit(titleBox);
    titleLayout->addWidget(EIsDefaultCaption);
    titleLayout->addWidget(EIsCustCaption);
    titleLayout->addWidget(new QLabel(QStringLiteral("标题"), titleBox));
    titleLayout->addWidget(EPrintCaption);
    layout->addWidget(titleBox);

    auto *sizeBox = new QGroupBox(QStringLiteral("正文字体大小"), frame);
    auto *sizeLayout = new QVBoxLayout(sizeBox);
    EGridFontSize = new QButtonGroup(frame);
    const char16_t *sizes[] = {u"最大", u"较大", u"中", u"较小", u"最小"};
    for (int i = 0; i < 5; ++i) {
        auto *button = new QRadioButton(QString::fromUtf16(sizes[i]), sizeBox);
        // The button's id is the size index stored in the options, 0 for the largest to 4 for the
        // smallest, so the order of the captions must not change.
        EGridFontSize->addButton(button, i);
        sizeLayout->addWidget(button);
    }
    Sample = new QLabel(QStringLiteral("配件进销存 AaBb 123"), sizeBox);
    Sample->setAlignment(Qt::AlignCenter);
    Sample->setFrameShape(QFrame::Panel);
    Sample->setFrameShadow(QFrame::Sunken);
    Sample->setMinimumHeight(40);
    sizeLayout->addWidget(Sample);
    layout->addWidget(sizeBox);

    QRadioButton *custom = EIsCustCaption;
    // textEdited fires for typing but not for setText, so filling in a caption from the options
    // does not switch to the custom title.
    QObject::connect(EPrintCaption, &QLineEdit::textEdited, custom, [custom] { custom->setChecked(true); });
    // The lambda keeps a pointer to this struct, which therefore must not move or go away while
    // the frame is in use; the frames hold it as a member.
    QObject::connect(EGridFontSize, &QButtonGroup::idClicked, Sample, [this](int id) { ShowSample(id); });
}

void TPrintTitleControls::ShowSample(int index)
{
    QFont font = Sample->font();
    font.setPointSize(GridFontPoints(index));
    Sample->setFont(font);
}

void TPrintTitleControls::Show(const QString &caption, int sizeIndex)
{
    // An empty caption stands for the default title, here and in Read.
    const bool custom = !caption.isEmpty();
    (custom ? EIsCustCaption : EIsDefaultCaption)->setChecked(true);
    EPrintCaption->setText(caption);
    // An index outside 0 to 4 falls back to the middle size: a stored 7 selects 2.
    const int index = sizeIndex >= 0 && sizeIndex < 5 ? sizeIndex : 2;
    if (QAbstractButton *b = EGridFontSize->button(index))
        b->setChecked(true);
    // Checking a button from code does not emit idClicked, so the sample is refreshed by hand.
    ShowSample(index);
}

void TPrintTitleControls::Read(QString &caption, int &sizeIndex) const
{
    // A custom title left empty is stored like the default one and comes back as the default in
    // Show. Text typed earlier is dropped when the default is selected.
    caption = EIsDefaultCaption->isChecked() ? QString() : EPrintCaption->text();
    // checkedId is -1 when no button is checked; the middle size is stored then.
    sizeIndex = EGridFontSize->checkedId() >= 0 ? EGridFontSize->checkedId() : 2;
}

HResult TPrintOptionFrame::queryInterface(const Guid &iid, void **out)
{
    // After this check the result is cleared first, so a caller that ignores E_NOINTERFACE finds
    // null and not an old pointer.
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // The cast selects the interface part of the object; a void pointer taken straight from this
    // could hold a different address.
    if (iid == IInterface::IID)
        *out = static_cast<IInterface *>(this);
    else if (!answerInterfaces<ISynchronizationAble>(this, iid, out))
        return E_NOINTERFACE;
    return S_OK;
}

TFrmCellsetPrintLayer::TFrmCellsetPrintLayer(TCellsetPrintOptions *options, QWidget *parent)
    : TPrintOptionFrame(parent), options_(options)
{
    resize(248, 476);
    auto *layout = new QVBoxLayout(this);
    title_.Build(this, layout);
    // Copies of the block's pointers, valid only after Build has created the widgets.
    EIsDefaultCaption = title_.EIsDefaultCaption;
    EIsCustCaption = title_.EIsCustCaption;
    EPrintCaption = title_.EPrintCaption;
    EGridFontSize = title_.EGridFontSize;
    ESample = title_.Sample;

    EbPrintSumPerPage = new QCheckBox(QStringLiteral("表格分页打印该页合计数"), this);
    EbPrintFoot = new QCheckBox(QStringLiteral("打印页脚"), this);
    EbPrintExtComments = new QCheckBox(QStringLiteral("打印附加备注"), this);
    for (QCheckBox *box : {EbPrintSumPerPage, EbPrintFoot, EbPrintExtComments}) {
        box->setChecked(true);
        layout->addWidget(box);
    }
    EExtComments = new QPlainTextEdit(this);
    layout->addWidget(EExtComments, 1);
    layout->addStretch();

    // Connected after the boxes got their initial state, so only later changes show or hide the
    // comment field.
    connect(EbPrintExtComments, &QCheckBox::toggled, EExtComments, &QWidget::setVisible);
}

// Returns S_OK for directions 0 and 1; any other direction gives S_FALSE and touches neither
// controls nor options.
HResult TFrmCellsetPrintLayer::Synchronize(int direction, IProgressTaskCallback *)
{
    if (direction == 0) {
        title_.Show(options_->Caption, options_->GridFontIndex);
        EbPrintSumPerPage->setChecked(options_->PrintSumPerPage);
        EbPrintFoot->setChecked(options_->PrintFoot);
        EbPrintExtComments->setChecked(options_->PrintExtComments);
        // toggled is not emitted when the box already had the loaded state, so the visibility is
        // set here as well.
        EExtComments->setVisible(EbPrintExtComments->isChecked());
        return S_OK;
    }
    if (direction == 1) {
        // Read takes references and writes the caption and the size index straight into the
        // options.
        title_.Read(options_->Caption, options_->GridFontIndex);
        options_->PrintFoot = EbPrintFoot->isChecked();
        options_->PrintSumPerPage = EbPrintSumPerPage->isChecked();
        options_->PrintExtComments = EbPrintExtComments->isChecked();
        options_->ExtComments = EExtComments->toPlainText();
        return S_OK;
    }
    return S_FALSE;
}

// ---- The frame ------------------------------------------------------------------------------------

TFrmVoucherPrintLayer::TFrmVoucherPrintLayer(const TVoucherPrintKind &kind, TVoucherPrintOptions *options,
                                             std::function<void()> save, QWidget *parent)
    : TPrintOptionFrame(parent), options_(options)
{
    resize(248, 476);
    auto *layout = new QVBoxLayout(this);
    title_.Build(this, layout);
    EIsDefaultCaption = title_.EIsDefaultCaption;
    EIsCustCaption = title_.EIsCustCaption;
    EPrintCaption = title_.EPrintCaption;
    EGridFontSize = title_.EGridFontSize;
    StaticText1 = title_.Sample;

    // One check box for each switch of this kind of voucher. Synchronize finds the boxes by name,
    // so the names within a kind must differ.
    for (const TPrintSwitch &s : kind.Switches) {
        auto *box = new QCheckBox(s.Caption, this);
        box->setChecked(true);
        SwitchBoxes.insert(s.Name, box);
        layout->addWidget(box);
    }
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setText(kind.SaveCaption);
    SpeedButton1->setAutoRaise(true);
    layout->addWidget(SpeedButton1);
    layout->addStretch();

    // The controls are written to the options before save runs, so that it stores what is on
    // screen. An empty save leaves just the writing back.
    connect(SpeedButton1, &QToolButton::clicked, this, [this, save] {
        Synchronize(1, nullptr);
        if (save)
            save();
    });
}

HResult TFrmVoucherPrintLayer::Synchronize(int direction, IProgressTaskCallback *)
{
    if (direction == 0) {
        title_.Show(options_->PrintCaption, options_->GrideFontSize);
        // The name is the key on both sides, so a box shows the option of the same name whatever
        // the order of the map.
        for (auto it = SwitchBoxes.cbegin(); it != SwitchBoxes.cend(); ++it)
            it.value()->setChecked(options_->Switch(it.key()));
        return S_OK;
    }
    if (direction == 1) {
        title_.Read(options_->PrintCaption, options_->GrideFontSize);
        // Only switches that have a box are written; other entries in the options keep their
        // values.
        for (auto it = SwitchBoxes.cbegin(); it != SwitchBoxes.cend(); ++it)
            options_->Switches[it.key()] = it.value()->isChecked();
        return S_OK;
    }
    return S_FALSE;
}

} // namespace zq
