/*
 * Leads the user from a workbook or a catalogue server to a checked preview of records, then
 * stores them in a master data folder. Both sources fill the same collection, rows_, and meet at
 * showRows; fromServer_ remembers which one it was, so Back returns to the right page. Each step
 * changes the page itself once its work succeeds, so a failed check leaves the user where they
 * are. The wizard stores nothing: RunBatchImport saves the rows after it is finished, refreshes
 * the folder's loaded lists and reports the outcome.
 */
#include "ImportWizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "masterdata/MasterFolder.h"
#include "framework/comm/GlobalProgram.h"
#include "widgets/UserMessages.h"
#include "framework/opclass/DesignAbleCellsetOP.h"
#include "framework/opclass/OpHelpers.h"
#include "framework/opclass/PathFolderOP.h"

namespace zq {

namespace {

// Being local to the function, the runner is built on first use, whatever the order in which other
// statics start. It begins empty, which makes RunBatchImport open the wizard as a modal dialog.
TImportWizardRunner &wizardRunner()
{
    static TImportWizardRunner runner;
    return runner;
}

// Does nothing without GlobalProgram, so callers must return on their own and not count on the
// message being seen.
void balloon(QWidget *control, const QString &title, const QString &text)
{
    if (GlobalProgram)
        GlobalProgram->ShowControlBalloon(control, title, text);
}

QLabel *header(const QString &text)
{
    auto *label = new QLabel(text);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

QWidget *page(std::initializer_list<QWidget *> widgets, QLayout *extra = nullptr)
{
    auto *w = new QWidget;
    auto *layout = new QVBoxLayout(w);
    // Tells whether anything on the page takes spare height. A table does, so the preview page
    // gets no stretch; the welcome page has labels alone and gets one.
    bool grows = extra && (extra->expandingDirections() & Qt::Vertical);
    for (QWidget *child : widgets) {
        layout->addWidget(child);
        grows = grows || (child->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag);
    }
    if (extra)
        layout->addLayout(extra);
    // A page of texts and boxes keeps them together at the top of a tall window.
    if (!grows)
        layout->addStretch(1);
    return w;
}

QTableWidget *readOnlyTable()
{
    auto *t = new QTableWidget;
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setShowGrid(true);
    t->verticalHeader()->setDefaultSectionSize(20);
    return t;
}

// Cells follow the captions: with 3 captions, a row of 5 values loses the last 2, and a row of 2
// leaves its third cell without an item. Clearing first removes what an earlier sheet left.
void fillTable(QTableWidget *table, const QStringList &captions, const QList<QVariantList> &rows)
{
    table->clear();
    table->setColumnCount(int(captions.size()));
    table->setHorizontalHeaderLabels(captions);
    table->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size() && c < captions.size(); ++c)
            table->setItem(r, c, new QTableWidgetItem(rows[r][c].toString()));
}

} // namespace

// The pages must be added in the order of the Page values, because showPage uses the value as the
// index in the stack. kind decides the texts, the fields to map and whether the server source is
// offered.
TFmBatchImportWizard::TFmBatchImportWizard(const TImportKind &kind, ISqlAccountBookElement *book,
                                           const Guid &folder, QWidget *parent)
    : QDialog(parent), kind_(kind), book_(book), folder_(folder),
      rows_(std::make_unique<TImportCollection>(kind, book, folder))
{
    setWindowTitle(QStringLiteral("批量数据导入向导"));
    // The title bar gets no close button, so the wizard is left by its own buttons or by Esc,
    // which goes through reject and its question.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(560, 400);
    pages_ = new QStackedWidget;

    // 0: welcome
    auto *welcome = header(QStringLiteral("欢迎使用“批量数据导入”向导"));
    pages_->addWidget(
        page({welcome, new QLabel(QStringLiteral("该向导帮助你大批量导入数据,减少数据录入的工作量")),
              new QLabel(QStringLiteral("要继续,请单击下一步"))}));

    // 1: data source
    excelSource_ = new QRadioButton(QStringLiteral("数据源为 Microsoft Office Excel 文件"));
    excelSource_->setChecked(true);
    serverSource_ = new QRadioButton(QStringLiteral("数据源为 Quendrix 配件目录服务器"));
    // goNext tests WithStock again, so a kind without stock goes to the workbook whatever the
    // state of this button.
    serverSource_->setVisible(kind.WithStock);
    fileName_ = new QLineEdit;
    auto *choose = new QPushButton(QStringLiteral("选择(&S)..."));
    connect(choose, &QPushButton::clicked, this, [this] { chooseFile(); });
    auto *filePanel = new QWidget;
    auto *fileRow = new QHBoxLayout(filePanel);
    fileRow->setContentsMargins(20, 0, 0, 0);
    fileRow->addWidget(fileName_);
    fileRow->addWidget(choose);
    serverName_ = new QLineEdit;
    auto *serverPanel = new QWidget;
    auto *serverRow = new QHBoxLayout(serverPanel);
    serverRow->setContentsMargins(20, 0, 0, 0);
    serverRow->addWidget(serverName_);
    // The Excel button was checked before the connection below exists, so no signal hides this
    // panel at the start.
    serverPanel->setVisible(false);
    connect(serverSource_, &QRadioButton::toggled, this, [filePanel, serverPanel](bool server) {
        filePanel->setVisible(!server);
        serverPanel->setVisible(server);
    });
    auto *sourcePage = page({header(kind.SourceHeader), excelSource_, filePanel, serverSource_, serverPanel});
    static_cast<QVBoxLayout *>(sourcePage->layout())->addStretch();
    pages_->addWidget(sourcePage);

    // 2: sheets
    sheets_ = new QListWidget;
    sheetPreview_ = readOnlyTable();
    // Choosing a sheet, by the user or from openWorkbook, is what fills the preview.
    connect(sheets_, &QListWidget::currentRowChanged, this, [this] { previewSheet(); });
    sheetsHeader_ = header(QString());
    pages_->addWidget(page({sheetsHeader_, new QLabel(QStringLiteral("工作表")), sheets_, sheetPreview_}));

    // 3: mapping
    mapping_ = new QTableWidget;
    mapping_->setColumnCount(2);
    // Each line names the field it fills and, beside it, the sheet column it is filled from.
    mapping_->setHorizontalHeaderLabels({QStringLiteral("目标字段"), QStringLiteral("源字段")});
    mapping_->setColumnWidth(0, 150);
    mapping_->setColumnWidth(1, kind.WithStock ? 212 : 200);
    mapping_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mapping_->verticalHeader()->hide();
    importIID_ = new QCheckBox(QStringLiteral("导入全球识别码(GUID)"));
    iidColumn_ = new QComboBox;
    iidColumn_->setVisible(false);
    connect(importIID_, &QCheckBox::toggled, iidColumn_, &QWidget::setVisible);
    auto *iidRow = new QHBoxLayout;
    iidRow->addWidget(importIID_);
    iidRow->addWidget(iidColumn_);
    iidRow->addStretch();
    pages_->addWidget(page({header(QStringLiteral("选择合适字段对应信息")), mapping_}, iidRow));

    // 4: preview
    preview_ = readOnlyTable();
    previewNote_ = new QLabel;
    previewNote_->setVisible(false);
    pages_->addWidget(
        page({header(QStringLiteral("数据导入预览")),
              new QLabel(QStringLiteral("你已获得全部需要导入数据的信息,点击完成将进行数据导入")), preview_,
              previewNote_}));

    // 5: server answer
    serverResult_ = new QPlainTextEdit;
    serverResult_->setReadOnly(true);
    pages_->addWidget(page({serverResult_}));

    back_ = new QPushButton(QStringLiteral("< 上一步(&B)"));
    next_ = new QPushButton(QStringLiteral("下一步(&N)"));
    cancel_ = new QPushButton(QStringLiteral("取消"));
    next_->setDefault(true);
    connect(back_, &QPushButton::clicked, this, [this] { goBack(); });
    connect(next_, &QPushButton::clicked, this, [this] { goNext(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(back_);
    buttons->addWidget(next_);
    buttons->addSpacing(12);
    buttons->addWidget(cancel_);
    auto *bevel = new QFrame;
    bevel->setFrameShape(QFrame::HLine);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    layout->addWidget(bevel);
    layout->addLayout(buttons);
    // Comes last because showPage sets up the Back and Next buttons created just above.
    showPage(First);
}

TFmBatchImportWizard::~TFmBatchImportWizard() = default;

int TFmBatchImportWizard::CurrentPage() const
{
    return pages_->currentIndex();
}

QComboBox *TFmBatchImportWizard::MappingChoice(int row) const
{
    // Null when the line has no combo box, as before buildMapping has run; callers must check.
    return qobject_cast<QComboBox *>(mapping_->cellWidget(row, 1));
}

// Turns Next on for every page, so a step that needs it off must do that after this call, as
// fetchServer does. The preview is the last page before saving, hence its 完成 caption.
void TFmBatchImportWizard::showPage(Page p)
{
    pages_->setCurrentIndex(p);
    back_->setEnabled(p != First);
    next_->setEnabled(true);
    next_->setText(p == RsToCellset ? QStringLiteral("完成(&F)") : QStringLiteral("下一步(&N)"));
}

bool TFmBatchImportWizard::eventFilter(QObject *watched, QEvent *event)
{
    // A wheel turn over a mapping combo box would change the chosen column unnoticed. The event
    // goes to the table's viewport instead, and returning true keeps it from the box.
    if (event->type() == QEvent::Wheel && qobject_cast<QComboBox *>(watched) &&
        mapping_->isAncestorOf(static_cast<QWidget *>(watched))) {
        QCoreApplication::sendEvent(mapping_->viewport(), event);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFmBatchImportWizard::reject()
{
    // Cancel and Esc both end here; any answer but OK keeps the wizard open with its state. The
    // workbook is closed only once leaving is certain.
    if (AskUser(QStringLiteral("确认取消本次数据导入?"), QStringLiteral("数据导入"),
                MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    workbook_.Close();
    QDialog::reject();
}

void TFmBatchImportWizard::chooseFile()
{
    const QString file = QFileDialog::getOpenFileName(
        this, QString(), fileName_->text(),
        QStringLiteral("所有文件(*.*);;Microsoft Office Excel 文件(*.xls *.xlsx)"), nullptr);
    // An empty name means the file dialog was cancelled; the earlier choice stays.
    if (!file.isEmpty())
        fileName_->setText(file);
}

void TFmBatchImportWizard::goNext()
{
    // Pages are not switched here except from the welcome page: the called step shows the next one
    // when it succeeds.
    switch (Page(CurrentPage())) {
    case First:
        showPage(SelectDs);
        break;
    case SelectDs:
        if (serverSource_->isChecked() && kind_.WithStock)
            fetchServer();
        else
            openWorkbook();
        break;
    case AnasysExcel:
        buildMapping();
        break;
    case FdAlign:
        previewSheetRows();
        break;
    // Finishing only closes the wizard. The rows stay in rows_, where RunBatchImport reads them to
    // save.
    case RsToCellset:
        workbook_.Close();
        accept();
        break;
    case SrvQuery:
        // catalogue_ is filled only after its rows were loaded, so empty means the download failed
        // and Next tries again. Otherwise the rows are already there and are shown without a
        // second download.
        if (catalogue_.isEmpty())
            fetchServer();
        else
            showRows();
        break;
    }
}

void TFmBatchImportWizard::goBack()
{
    switch (Page(CurrentPage())) {
    case SelectDs:
        showPage(First);
        break;
    case AnasysExcel:
    case SrvQuery:
        showPage(SelectDs);
        break;
    case FdAlign:
        showPage(AnasysExcel);
        break;
    // Returning to the mapping page keeps the chosen columns, as the table is not rebuilt on this
    // way.
    case RsToCellset:
        if (fromServer_) {
            showPage(SrvQuery);
        } else {
            showPage(FdAlign);
        }
        break;
    case First:
        break;
    }
}

void TFmBatchImportWizard::openWorkbook()
{
    // The checks run from cheap to costly, no name, no such file, not a workbook, and each has its
    // own balloon at the name box.
    const QString file = fileName_->text().trimmed();
    if (file.isEmpty()) {
        balloon(fileName_, QStringLiteral("请选择数据源文件"),
                QStringLiteral("请选择数据源文件,点击 选择 按钮选择合适的数据源文件"));
        return;
    }
    if (!QFileInfo(file).isFile()) {
        balloon(fileName_, QStringLiteral("数据源文件不存在"),
                QStringLiteral("请确认数据源文件正确,点击 选择 按钮选择合适的数据源文件"));
        return;
    }
    if (!workbook_.Open(file)) {
        balloon(fileName_, QStringLiteral("无效的Excel文件"), workbook_.ErrorText());
        return;
    }
    fromServer_ = false;
    // What the previous workbook left is removed before the new sheet names go in, or the old
    // preview would stand beside the new list until a sheet is read.
    sheets_->clear();
    sheetPreview_->clear();
    sheetPreview_->setRowCount(0);
    sheetPreview_->setColumnCount(0);
    sheets_->addItems(workbook_.SheetNames());
    sheetsHeader_->setText(sheets_->count() > 1
                               ? QStringLiteral("电子表格文件含有一个以上的工作表,选择合适工作表")
                               : QStringLiteral("电子表格文件含有一个工作表,请确认其中的数据"));
    showPage(AnasysExcel);
    // The first sheet is chosen and shown; the user picks another when it is not the one.
    if (sheets_->count() > 0)
        sheets_->setCurrentRow(0);
}

void TFmBatchImportWizard::previewSheet()
{
    // With no current sheet there is nothing to read, and the preview is left as it is.
    QListWidgetItem *item = sheets_->currentItem();
    if (!item)
        return;
    TSheetData data;
    // A few rows are enough to recognise a sheet; the whole of it is read in previewSheetRows,
    // after the mapping.
    if (!workbook_.ReadSheet(item->text(), data, 20)) {
        balloon(sheets_, QStringLiteral("无效的Excel文件"), workbook_.ErrorText());
        return;
    }
    fillTable(sheetPreview_, data.Columns, data.Rows);
}

// Runs on every Next from the sheets page and builds the table anew, so going back to the sheets
// and forward again replaces the user's column choices with the proposed ones.
void TFmBatchImportWizard::buildMapping()
{
    QListWidgetItem *item = sheets_->currentItem();
    if (!item) {
        balloon(sheets_, QStringLiteral("请选择工作表"), QStringLiteral("请选择工作表"));
        return;
    }
    TSheetData data;
    // Only the column names are used here, so no rows are asked for.
    if (!workbook_.ReadSheet(item->text(), data, 0)) {
        balloon(sheets_, QStringLiteral("无效的Excel文件"), workbook_.ErrorText());
        return;
    }
    sheetColumns_ = data.Columns;
    iidColumn_->clear();
    iidColumn_->addItems(sheetColumns_);
    // A negative result means no identifier column was recognised: the combo box is then left
    // without a choice, and the tick is taken away. Column 0 is a valid find, hence the test for
    // >= 0.
    const int iid = TImportCollection::IIDColumnOf(sheetColumns_);
    iidColumn_->setCurrentIndex(iid);
    importIID_->setChecked(iid >= 0);
    iidColumn_->setVisible(iid >= 0);
    const QList<TImportColumn> &columns = rows_->Columns();
    const QList<int> map = rows_->MapByCaption(sheetColumns_);
    mapping_->setRowCount(int(columns.size()));
    for (int i = 0; i < columns.size(); ++i) {
        mapping_->setItem(i, 0, new QTableWidgetItem(columns[i].Caption));
        auto *choice = new QComboBox;
        // The wheel scrolls the grid; a choice changes only when the user opens it.
        choice->setFocusPolicy(Qt::StrongFocus);
        choice->installEventFilter(this);
        // The empty first entry stands for "do not fill this field" and shifts the sheet columns
        // by one. Sheet column 2 is entry 3, and a field with no match, -1, selects entry 0.
        choice->addItem(QString());
        choice->addItems(sheetColumns_);
        choice->setCurrentIndex(map[i] + 1);
        mapping_->setCellWidget(i, 1, choice);
    }
    showPage(FdAlign);
}

void TFmBatchImportWizard::previewSheetRows()
{
    QListWidgetItem *item = sheets_->currentItem();
    TSheetData data;
    if (!item || !workbook_.ReadSheet(item->text(), data)) {
        balloon(mapping_, QStringLiteral("无效的Excel文件"), workbook_.ErrorText());
        return;
    }
    QList<int> map;
    for (int i = 0; i < mapping_->rowCount(); ++i) {
        QComboBox *choice = MappingChoice(i);
        // Undoes the shift made in buildMapping: entry 3 gives column 2 again, and the empty entry
        // gives -1. The list must keep one value per field, so a missing box also adds -1.
        map << (choice ? choice->currentIndex() - 1 : -1);
    }
    // Without the tick the column is -1, whatever the hidden combo box still holds.
    const int iid = importIID_->isChecked() ? iidColumn_->currentIndex() : -1;
    rows_->LoadFromSheet(data, map, iid);
    fromServer_ = false;
    showRows();
}

void TFmBatchImportWizard::fetchServer()
{
    // The page is shown before the download starts, and Next is turned off after it, since
    // showPage turns Next on.
    showPage(SrvQuery);
    next_->setEnabled(false);
    // Emptied before the attempt, so a failure cannot leave an older catalogue that goNext would
    // take for a finished download.
    catalogue_.clear();
    serverResult_->clear();
    QByteArray body;
    QString error;
    Ref<IProgressTaskCallback> progress = GlobalProgram ? GlobalProgram->NewProgressCallback() : nullptr;
    const HResult hr =
        FetchCatalogue(serverName_->text(), folder_, CatalogueLimits, progress.get(), body, error);
    if (hr == S_FALSE) {
        // No answer at all: the page stays, Next stays off; Back and Cancel remain.
        serverResult_->setPlainText(error);
        return;
    }
    // LoadFromXml runs only when the download gave S_OK, and error then holds the message of
    // whichever step failed. The rows are cleared so that none of a half-read answer remain, and
    // Next is turned on to allow another try.
    if (hr != S_OK || !rows_->LoadFromXml(body, error)) {
        rows_->Clear();
        serverResult_->setPlainText(QStringLiteral("数据下载失败，请重新下载") + QStringLiteral("\r\n") +
                                    error);
        next_->setEnabled(true);
        return;
    }
    // Kept once the rows are loaded: from here on Next leads to the preview.
    catalogue_ = body;
    fromServer_ = true;
    serverResult_->setPlainText(QStringLiteral("数据下载成功，点击下一步查看"));
    next_->setEnabled(true);
}

void TFmBatchImportWizard::showRows()
{
    // Both sources end here with rows_ filled. The columns are the fields of the import kind, not
    // those of the sheet, so the preview looks the same for either source.
    const QList<TImportColumn> &columns = rows_->Columns();
    preview_->clear();
    preview_->setColumnCount(int(columns.size()));
    QStringList captions;
    for (const TImportColumn &c : columns)
        captions << c.ListCaption;
    preview_->setHorizontalHeaderLabels(captions);
    // The preview shows the first rows only: a grid of a million rows, each checked against the
    // book, would take the memory and the minutes the import itself needs. Every row is saved.
    const int all = int(rows_->Rows().size());
    // If PreviewRows were 100, a sheet of 250 rows would show 100 and the note, while one of
    // exactly 100 would show all its rows and no note.
    const int n = std::min(all, PreviewRows);
    previewNote_->setVisible(n < all);
    previewNote_->setText(
        QStringLiteral("共 %1 行，预览只显示前 %2 行；点击完成将导入全部 %1 行。").arg(all).arg(n));
    preview_->setRowCount(n);
    // Rows are numbered as the summary names the skipped ones: by their row in the sheet.
    QStringList lines;
    for (int r = 0; r < n; ++r)
        lines << QString::number(rows_->Rows()[r].Line);
    preview_->setVerticalHeaderLabels(lines);
    const QIcon good = style()->standardIcon(QStyle::SP_DialogApplyButton);
    const QIcon bad = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    for (int r = 0; r < n; ++r) {
        // A row with reasons stays in the preview, marked by the warning icon in its first cell
        // and with the reasons as the tooltip of all its cells. It does not block 完成.
        const QStringList reasons = rows_->Reasons(r);
        const QString hint = reasons.isEmpty() ? rows_->Caption(r)
                                               : QStringLiteral("不能导入原因如下：\r\n") +
                                                     reasons.join(QStringLiteral("\r\n"));
        for (int c = 0; c < columns.size(); ++c) {
            auto *cell = new QTableWidgetItem(rows_->DisplayValue(r, c).toString());
            cell->setToolTip(hint);
            if (c == 0)
                cell->setIcon(reasons.isEmpty() ? good : bad);
            preview_->setItem(r, c, cell);
        }
    }
    showPage(RsToCellset);
}

// ---- The folder command ------------------------------------------------------------------------

// Shows records stored by an import in the folder's lists: records filed elsewhere and updated by
// the import too, until the lists are read again.
static void ShowImported(TMasterDataFolder *folder, const QList<Guid> &ids)
{
    if (!folder || ids.isEmpty())
        return;
    IInterface *self = static_cast<IViewElement *>(folder);
    Ref<IInterface> keep(self);
    // The folder keeps two lists, which may be loaded independently. One that is not loaded is
    // left alone, as adding to it would mix a few records into a list still to be read.
    const bool itemsRead = folder->SqlOp()->ItemList()->GetSynchronization()->GetState() == ssLoaded;
    Ref<IInterfaceList> rows = folder->FolderOp()->Rows;
    const bool rowsRead = rows && folder->FolderOp()->GetState() == ssLoaded;
    if (!itemsRead && !rowsRead)
        return; // the next load reads them from the table
    QList<Ref<IInterface>> records;
    for (const Guid &id : ids) {
        Ref<IInterface> record;
        // A record the folder cannot give back is passed over; the others are still shown.
        if (folder->GetItem(id, record) != S_OK)
            continue;
        // An updated record already listed gives way to its fresh copy.
        if (rowsRead && IndexOfElementID(id, rows.get()) >= 0)
            rows->Delete(IndexOfElementID(id, rows.get()));
        records << record;
    }
    if (itemsRead)
        folder->SqlOp()->ItemList()->AddItems(records);
    if (rowsRead)
        for (const Ref<IInterface> &r : records)
            rows->Add(r);
    // Called once after both lists are complete, not for each record, so the views catch up in a
    // single step.
    ResyncCellViews(self);
}

void SetImportWizardRunner(TImportWizardRunner runner)
{
    // Replaces the runner for later imports; an empty one brings back the modal dialog.
    wizardRunner() = std::move(runner);
}

// Returns S_FALSE when the module has no import kind, the folder gives no ID or book, or the
// wizard was not finished. S_OK means that saving was run, even if it skipped rows or was
// cancelled on the way.
HResult RunBatchImport(IInterface *folder, const Guid &module)
{
    const TImportKind *kind = ImportKindOf(module);
    Ref<IUniqueObject> unique = query<IUniqueObject>(folder);
    Ref<ISqlAccountBookElement> book = AccountBookOf(folder);
    if (!kind || !unique || !book)
        return S_FALSE;
    // The wizard owns the collected rows, so it must outlive SaveAll below, although its window is
    // already closed by then.
    TFmBatchImportWizard wizard(*kind, book.get(), unique->GetID());
    const bool finished = wizardRunner() ? wizardRunner()(wizard) : wizard.exec() == QDialog::Accepted;
    if (!finished)
        return S_FALSE;
    Ref<IProgressTaskCallback> progress = GlobalProgram ? GlobalProgram->NewProgressCallback() : nullptr;
    const TImportCollection::Outcome outcome = wizard.Rows().SaveAll(progress.get());
    // A folder of another class has its records stored just the same; only the refresh of the
    // lists is left out.
    if (auto *f = dynamic_cast<TMasterDataFolder *>(query<IViewElement>(folder).get()))
        ShowImported(f, outcome.Stored);
    // The summary comes as plain information only if no row was skipped and saving ran to its end;
    // either of these turns it into a warning.
    TellUser(TImportCollection::Summary(outcome), QStringLiteral("数据导入"),
             outcome.Skipped.isEmpty() && !outcome.Cancelled ? MB_ICONINFORMATION : MB_ICONWARNING);
    return S_OK;
}

void InstallBatchImport()
{
    // Hands the import to the folder class as a callback; it has to be registered before the
    // folder can start an import through it.
    TMasterDataFolder::SetImportRunner(
        [](IInterface *folder, const Guid &module) { return RunBatchImport(folder, module); });
}

} // namespace zq
