#pragma once
// Printing a stock document (a receipt, an issue, a transfer, a quotation): the title, a header
// line with the counterpart on the left and room, date and number on the right, the lines as a
// ruled table continued from page to page, on the last page the discount line and the total in
// Chinese capitals, the remarks, and the book's page foot. The print options (title, table font
// size and the kind's switches) are kept per user in the book's named values and edited in a
// frame beside the preview.
//
// A document kind describes its options once (TVoucherPrintKind) and answers what it prints
// (IVoucherPrintSource); the operation object does the rest:
//
//     TVoucherPrintKind k{"TInStoreRoomElement_PrintLayer", "%s\\In", "设为入库单打印缺省值",
//                         {{kPrintComments, "打印备注", true}, ...}};
//     op = std::make_unique<TVoucherPrintOP>(self, source, k);   // answers IPrintAble, IPrintLayerAble
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include "framework/comm/AccountBookIntf.h"
#include "CellsetPrint.h"
#include "framework/comm/PaperSetting.h"

namespace zq {

// The switches every document kind knows by these names.
inline const QString kPrintComments = QStringLiteral("bPrintComments");
inline const QString kPrintSumPerPage = QStringLiteral("bPrintSumPerPage");
inline const QString kPrintFoot = QStringLiteral("bPrintFoot");
// Optional: the foot right under the content instead of at the page bottom.
inline const QString kCompactFoot = QStringLiteral("bCompactFoot");

struct TPrintSwitch
{
    QString Name;    // the stored attribute
    QString Caption; // the frame's check box
    bool Default = true;
};

// What a kind keeps and how its foot prints.
struct TVoucherPrintKind
{
    QString LayerName;   // the stored element, "TInStoreRoomElement_PrintLayer"
    QString ValueFormat; // the named value, filled with the user's GUID: "%s\In"
    QString SaveCaption; // "设为入库单打印缺省值"; empty: no frame, the options are only read
    QList<TPrintSwitch> Switches; // in the frame's order
    int PageFootStyle = 0;        // the foot of a page that more rows follow
    int LastFootStyle = 0;        // the foot of the last page on cut sheets
    int ContinuousFootStyle = 1;  // the foot under the content on continuous paper
};

// Reads a title kept in the program's options by name; installed by the program at start-up.
using TPrintTitleReader = std::function<QString(const QString &name)>;
void SetPrintTitleReader(TPrintTitleReader reader);

struct TVoucherPrintOptions
{
    QString PrintCaption; // empty: the default title
    int GrideFontSize = 2;
    QMap<QString, bool> Switches;
    bool Switch(const QString &name) const { return Switches.value(name, false); }
};

// A further table of a printout, under a header line of its own (the assembly's raw parts after
// its kits). It starts where the table before it ended, with the title block repeated.
struct TVoucherPrintSection
{
    QString HeaderLeft;
    Ref<ICellSet> Lines;
};

// What one printout shows, made by the document when it prints.
struct TVoucherPrintContent
{
    QString HeaderLeft;  // "供货商:株洲配件厂  电话:..."
    QString HeaderRight; // "仓位:总库 日期:... 单号:..."
    Ref<ICellSet> Lines;
    QString DiscountLine; // freight and discount; printed with the total line on any page count
    QString TotalLine;    // the total in capitals and in figures
    bool Discounted = false;
    QString Comments;
    QList<TVoucherPrintSection> MoreSections; // printed after Lines, before the totals
};

class IVoucherPrintSource
{
public:
    virtual ~IVoucherPrintSource() = default;
    // The title when the user set none: the own company and the kind, for example.
    virtual QString DefaultPrintTitle() = 0;
    virtual TVoucherPrintContent GetPrintContent(const TVoucherPrintOptions &options) = 0;
    // The name under which the program's options may keep a title for the kind ("TMoveWareElement"),
    // taken when the user set none; empty: the kind reads none.
    virtual QString OptionTitleName() { return {}; }
};

// "合计(金额大写):%s  合计(金额小写):%s元  ": the amount in capitals and figures; "***" for both
// when the user may not see it (no total).
QString TotalInWordsLine(const std::optional<Currency> &total);
// The kind's defaults with the stored element's attributes over them (any text that reads as a
// Boolean: true/false or a number, non-zero meaning true).
TVoucherPrintOptions ReadVoucherPrintOptions(const TVoucherPrintKind &kind, const QString &xml);
QString WriteVoucherPrintOptions(const TVoucherPrintKind &kind, const TVoucherPrintOptions &options);
// The height of a body line in hundredths of a millimetre: the screen font at the size, its
// pixels taken as points.
int BodyLineHundredths(int points);
// Paper height of continuous feed without the margins, in mm.
int VoucherContinuousHeightMM(int rows, int lineHundredths, const TVoucherPrintOptions &options,
                              bool discounted, int commentsLength, int footHeightMM);
// Prints the document into the job (BeginDoc .. EndDoc); the paper is already applied. S_OK;
// E_FAIL when the job could not start; S_FALSE when a page has no room for a single line.
HResult PrintVoucherJob(IPrintDocument *doc, const QString &title, const TVoucherPrintContent &content,
                        const TVoucherPrintOptions &options, const TVoucherPrintKind &kind, bool continuous,
                        ISqlAccountBookElement *book);

// The printing of one document: options and page setting loaded once, the frame made on first use.
class TVoucherPrintOP : public TContainedObject, public IPrintAble, public IPrintLayerAble
{
public:
    TVoucherPrintOP(IInterface *controller, IVoucherPrintSource *source, const TVoucherPrintKind &kind);
    ~TVoucherPrintOP() override;
    HResult queryInterface(const Guid &iid, void **out) override
    {
        return TContainedObject::queryInterface(iid, out);
    }
    uint32_t addRef() override { return TContainedObject::addRef(); }
    uint32_t release() override { return TContainedObject::release(); }
    bool getInterface(const Guid &iid, void **out) override;

    TVoucherPrintOptions &Options();
    TPaperSetting &PaperSetting() override;
    const TVoucherPrintKind &Kind() const { return kind_; }

    bool CanPrint() override { return true; }
    QString GetPrintTitle() override;
    QString GetCaption() override;
    HResult Print(IPrintDocument *doc, IProgressTaskCallback *progress) override;
    HResult Print(IPrintDocument *doc, int reserved) override;
    Ref<ISynchronizationAble> GetPrintOptionsSync() override;
    QWidget *GetPrintOptionsFrame() override;
    HResult SavePrintOptions() override;
    int PreparePage(IPrintDocument *doc, int reserved) override;

private:
    int preparePage(IPrintDocument *doc, const TVoucherPrintContent &content);
    Ref<ISqlAccountBookElement> book();
    IVoucherPrintSource *source_;
    const TVoucherPrintKind &kind_;
    std::optional<TVoucherPrintOptions> options_;
    // The stored text the options were read from: a save over another desk's change is refused.
    QString readXml_;
    std::optional<TPaperSetting> paper_;
    TPrintOptionsFrame frame_;
};

} // namespace zq
