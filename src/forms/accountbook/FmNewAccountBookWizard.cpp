/*
 * Leads the user through a stack of pages and gathers the answers into a TRebuildChoice; it
 * creates no book itself. next and back decide the path, and the page of things to keep is shown
 * just for a book made from the current data. The target is checked on leaving the file page,
 * where the summary for the last page is also built. The controls themselves hold the state, so
 * Choice and the getters read them live, and Run copies the result out after the wizard was
 * accepted.
 */
#include "FmNewAccountBookWizard.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include "framework/comm/Format.h"
#include "framework/comm/GlobalProgram.h"
#include "framework/opclass/OpHelpers.h"

namespace zq {

namespace {

// These values are used as indexes into Pages, so they must follow the order of the addWidget
// calls in the constructor. A new page needs its place in both, and in next and back.
enum { pgFirst, pgCreateType, pgCreateBy, pgFile, pgEnd };

QLabel *heading(const QString &text)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    label->setFont(font);
    return label;
}

// The layout makes the widgets children of the page, and the stack in turn owns the page. The
// stretch at the end keeps the controls at the top.
QWidget *page(std::initializer_list<QWidget *> widgets)
{
    auto *widget = new QWidget;
    auto *layout = new QVBoxLayout(widget);
    for (QWidget *w : widgets)
        layout->addWidget(w);
    layout->addStretch();
    return widget;
}

} // namespace

TFmNewAccountBookWizard::TFmNewAccountBookWizard(QWidget *parent, const QString &currentFile)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("帐套重建实用工具向导"));
    // With the hints customised and just the title asked for, the window has no close button of
    // its own. Leaving early goes through Cancel or Esc, and both reach reject.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    Pages = new QStackedWidget;

    auto *welcome = new QLabel(QStringLiteral("该向导帮助你建立新帐套,减少系统初始化数据录入的工作量"));
    welcome->setWordWrap(true);
    Pages->addWidget(page({heading(QStringLiteral("欢迎使用“帐套重建工具”向导")), welcome,
                           new QLabel(QStringLiteral("要继续,请单击下一步"))}));

    RbBlank = new QRadioButton(QStringLiteral("新建空白帐套"));
    RbCreateBy = new QRadioButton(QStringLiteral("在当前帐套(数据)基础上建立帐套"));
    RbCreateByInit = new QRadioButton(QStringLiteral("在当前帐套(结存)基础上建立帐套"));
    RbBlank->setChecked(true);
    // The balances choice is shown but cannot be clicked, so by the user's hand GetCreateKind
    // yields Blank or FromCurrent.
    RbCreateByInit->setEnabled(false);
    Pages->addWidget(
        page({heading(QStringLiteral("选择帐套建立方式")), RbBlank, RbCreateBy, RbCreateByInit}));

    EO2 = new QCheckBox(QStringLiteral("保留基本信息"));
    Eo21 = new QCheckBox(QStringLiteral("保留配件目录"));
    EO22 = new QCheckBox(QStringLiteral("保留客户目录"));
    EO23 = new QCheckBox(QStringLiteral("保留供货商目录"));
    EO24 = new QCheckBox(QStringLiteral("保留其他单位目录"));
    EO25 = new QCheckBox(QStringLiteral("保留库房目录"));
    EO26 = new QCheckBox(QStringLiteral("保留资金科目"));
    EO1 = new QCheckBox(QStringLiteral("保留帐户信息"));
    auto *basics = new QWidget;
    auto *basicsLayout = new QVBoxLayout(basics);
    basicsLayout->setContentsMargins(24, 0, 0, 0);
    for (QCheckBox *box : {Eo21, EO22, EO23, EO24, EO25, EO26})
        basicsLayout->addWidget(box);
    // clicked fires for the user's click and not for setChecked. The link runs one way: this box
    // sets the six below it, but changing one of them leaves this box as it is. GetKeepFlags reads
    // the six, not this one.
    connect(EO2, &QCheckBox::clicked, this, [this](bool on) {
        for (QCheckBox *box : {Eo21, EO22, EO23, EO24, EO25, EO26})
            box->setChecked(on);
    });
    Pages->addWidget(page({heading(QStringLiteral("选择帐套建立方式")), EO2, basics, EO1}));

    folders_ = new QFileSystemModel(this);
    folders_->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Drives);
    folders_->setRootPath(QDir::rootPath());
    FolderTree = new QTreeView;
    FolderTree->setModel(folders_);
    // Column 0 holds the folder name; the model's further columns are hidden.
    for (int column = 1; column < folders_->columnCount(); ++column)
        FolderTree->hideColumn(column);
    FolderTree->header()->hide();
    FolderTree->setMinimumHeight(220);
    EAccountBookFileName = new QLineEdit;
    // The tree opens on the folder of the current book, which makes that folder the target until
    // another is picked.
    SetFolder(QFileInfo(currentFile).absolutePath());
    Pages->addWidget(
        page({heading(QStringLiteral("选择帐套存放位置")), new QLabel(QStringLiteral("帐套目录")), FolderTree,
              new QLabel(QStringLiteral("帐套文件")), EAccountBookFileName}));

    summary_ = new QLabel;
    summary_->setWordWrap(true);
    EDefaultFile = new QCheckBox(QStringLiteral("设为系统默认帐套"));
    EAutoOpen = new QCheckBox(QStringLiteral("完成后,打开该帐套"));
    EDefaultFile->setChecked(true);
    EAutoOpen->setChecked(true);
    Pages->addWidget(
        page({new QLabel(QStringLiteral("系统已获取足够的帐套重建信息,信息如下:")), summary_, EDefaultFile,
              EAutoOpen, new QLabel(QStringLiteral("点击完成按钮执行新建帐套的任务。"))}));

    BackButton = new QPushButton(QStringLiteral("< 上一步(&B)"));
    NextButton = new QPushButton;
    CancelButton = new QPushButton(QStringLiteral("取消"));
    NextButton->setDefault(true);
    connect(BackButton, &QPushButton::clicked, this, &TFmNewAccountBookWizard::back);
    connect(NextButton, &QPushButton::clicked, this, &TFmNewAccountBookWizard::next);
    connect(CancelButton, &QPushButton::clicked, this, &TFmNewAccountBookWizard::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BackButton);
    buttons->addWidget(NextButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Pages);
    layout->addLayout(buttons);
    resize(520, 420);
    showPage(pgFirst);
}

bool TFmNewAccountBookWizard::Run(QWidget *parent, const QString &currentFile, TRebuildChoice &choice)
{
    TFmNewAccountBookWizard wizard(parent, currentFile);
    // exec returns after the wizard has closed, but the object and its controls live until the end
    // of this function, so Choice can still read them. On cancel the caller's choice is left
    // untouched.
    if (wizard.exec() != QDialog::Accepted)
        return false;
    choice = wizard.Choice();
    return true;
}

int TFmNewAccountBookWizard::Page() const
{
    return Pages->currentIndex();
}

// Page changes go through here so that the buttons always fit the page: no way back from the first
// one, and a finish caption on the last.
void TFmNewAccountBookWizard::showPage(int index)
{
    Pages->setCurrentIndex(index);
    BackButton->setEnabled(index != pgFirst);
    NextButton->setText(index == pgEnd    ? QStringLiteral("完成")
                        : index == pgFile ? QStringLiteral("下一步(&N)...")
                                          : QStringLiteral("下一步(&N)"));
}

void TFmNewAccountBookWizard::next()
{
    switch (Page()) {
    case pgFirst:
        showPage(pgCreateType);
        break;
    case pgCreateType:
        // A blank book has nothing to keep, so it skips pgCreateBy. back repeats this test, and
        // the two must agree, or Back would lead to a page the user never saw.
        showPage(GetCreateKind() == TRebuildKind::FromCurrent ? pgCreateBy : pgFile);
        break;
    case pgCreateBy:
        showPage(pgFile);
        break;
    case pgFile:
        if (ValidateTarget()) {
            // The last page can be reached only from here, and Back from it returns to the file
            // page, so the summary is rebuilt after each change of target, kind or kept items.
            summary_->setText(GetSummaryText());
            showPage(pgEnd);
        }
        break;
    // On pgEnd the same button finishes the wizard.
    default:
        accept();
    }
}

void TFmNewAccountBookWizard::back()
{
    switch (Page()) {
    case pgCreateType:
        showPage(pgFirst);
        break;
    case pgCreateBy:
        showPage(pgCreateType);
        break;
    case pgFile:
        showPage(GetCreateKind() == TRebuildKind::FromCurrent ? pgCreateBy : pgCreateType);
        break;
    case pgEnd:
        showPage(pgFile);
        break;
    default:
        break;
    }
}

void TFmNewAccountBookWizard::reject()
{
    // A form asks at once, through the program object.
    if (GlobalProgram &&
        GlobalProgram->MessageBox(QStringLiteral("确认取消本次帐套重建?"), QStringLiteral("帐套重建"),
                                  MB_OKCANCEL | MB_ICONQUESTION) == IDOK)
        QDialog::reject();
}

TRebuildKind TFmNewAccountBookWizard::GetCreateKind() const
{
    if (RbCreateBy->isChecked())
        return TRebuildKind::FromCurrent;
    if (RbCreateByInit->isChecked())
        return TRebuildKind::FromBalances;
    // Blank is the fallback when neither of the other two buttons is checked.
    return TRebuildKind::Blank;
}

// Combines the ticked boxes into one bit set; with parts and customers ticked the result is
// rkParts | rkCustomers. Ticks survive a step back to another kind of book, so the flags can be
// non-zero for a blank one and have to be read together with the kind.
int TFmNewAccountBookWizard::GetKeepFlags() const
{
    int flags = 0;
    const QPair<QCheckBox *, int> boxes[] = {{EO1, rkUsers},      {Eo21, rkParts},      {EO22, rkCustomers},
                                             {EO23, rkProviders}, {EO24, rkOtherUnits}, {EO25, rkStoreRooms},
                                             {EO26, rkHeadings}};
    for (const auto &[box, flag] : boxes)
        if (box->isChecked())
            flags |= flag;
    return flags;
}

QString TFmNewAccountBookWizard::Folder() const
{
    const QModelIndex index = FolderTree->currentIndex();
    // With no folder selected the result is empty, which ValidateTarget refuses.
    return index.isValid() ? folders_->filePath(index) : QString();
}

void TFmNewAccountBookWizard::SetFolder(const QString &folder)
{
    // A path the model cannot find gives an invalid index, which clears the selection instead of
    // keeping the former folder.
    const QModelIndex index = folders_->index(folder);
    FolderTree->setCurrentIndex(index);
    FolderTree->scrollTo(index);
}

QString TFmNewAccountBookWizard::GetTargetFileName() const
{
    // Only the name part of what was typed goes into the folder chosen in the tree.
    const QString name = QFileInfo(EAccountBookFileName->text().trimmed()).fileName();
    const QString folder = Folder();
    // A drive root such as D:/ already ends in a slash and gets no second one. Typing x/may with
    // D:/books selected gives D:/books/may.wdb, while may.2024 already has a suffix and keeps it.
    const QString path = (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) + name;
    return QFileInfo(name).suffix().isEmpty() ? path + QStringLiteral(".wdb") : path;
}

bool TFmNewAccountBookWizard::ValidateTarget()
{
    // Returns false in every case, so that a failed check can show its balloon and leave in one
    // statement. Without a program object the check still fails, just silently.
    auto balloon = [](QWidget *control, const QString &title, const QString &text) {
        if (GlobalProgram)
            GlobalProgram->ShowControlBalloon(control, title, text);
        return false;
    };
    // The order matters: the test for an existing file needs both folder and name. With an empty
    // name GetTargetFileName would give the folder followed by /.wdb, and the wrong thing would be
    // tested.
    if (Folder().isEmpty() || !QFileInfo(Folder()).isDir())
        return balloon(FolderTree, QStringLiteral("无效的目录"), QStringLiteral("无效的目录"));
    if (QFileInfo(EAccountBookFileName->text().trimmed()).fileName().isEmpty())
        return balloon(EAccountBookFileName, QStringLiteral("无效的文件名称"),
                       QStringLiteral("请输入文件名称"));
    // A rebuild never writes over a file that is there.
    if (QFileInfo::exists(GetTargetFileName()))
        return balloon(EAccountBookFileName, QStringLiteral("无效的文件名称"),
                       QStringLiteral("该文件已经存在,请另选文件名称"));
    return true;
}

QString TFmNewAccountBookWizard::GetSummaryText() const
{
    QString description;
    switch (GetCreateKind()) {
    case TRebuildKind::Blank:
        description = QStringLiteral("新建空白帐套");
        break;
    case TRebuildKind::FromBalances:
        description = QStringLiteral("依据当前帐套(结存)信息建立帐套");
        break;
    case TRebuildKind::FromCurrent:
        // The line break after the heading belongs to the first item, while the items in the loop
        // bring their own break in front.
        description = QStringLiteral("依据当前帐套信息建立帐套\r\n");
        if (EO1->isChecked())
            description += EO1->text();
        for (QCheckBox *box : {Eo21, EO22, EO23, EO24})
            if (box->isChecked())
                description += QStringLiteral("\r\n") + box->text();
        break;
    }
    return Format(QStringLiteral("%s\r\n\r\n存放位置:  %s "), {description, GetTargetFileName()});
}

TRebuildChoice TFmNewAccountBookWizard::Choice() const
{
    TRebuildChoice choice;
    choice.Kind = GetCreateKind();
    choice.KeepFlags = GetKeepFlags();
    choice.TargetFile = GetTargetFileName();
    choice.SetDefault = EDefaultFile->isChecked();
    choice.AutoOpen = EAutoOpen->isChecked();
    return choice;
}

} // namespace zq
