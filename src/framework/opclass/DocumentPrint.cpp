/*
 * Prints a voucher as one or more tables with a title, a header line, totals, remarks and a foot,
 * and keeps each user's print options as XML in the account book. The operation object gathers
 * content, options and paper setting, sizes the paper, and hands everything to PrintVoucherJob,
 * which alone draws pages. Options and paper setting are read on first use and then cached, and
 * the options frame edits the cached options in place. Saving compares the stored XML with the
 * text last read, so options must have been loaded before they can be written.
 */
#include "DocumentPrint.h"

#include <cmath>

#include <QDomDocument>
#include <QFontMetrics>
#include <QGuiApplication>

#include "CellsetPrint.h"
#include "GuardedBatch.h"
#include "OpHelpers.h"
#include "framework/comm/CellText.h"
#include "framework/comm/DbError.h"
#include "framework/comm/Format.h"
#include "framework/comm/GlobalProgram.h"
#include "framework/comm/Conversation.h"
#include "framework/comm/TextUtils.h"

namespace zq {

namespace {

constexpr int kTitleTopMM = 2;
constexpr int kTitleMM = 10;
constexpr int kLineGapMM = 2;
constexpr int kAfterMM = 3;
constexpr int kFootGapMM = 5;
constexpr int kContinuousPlusMM = 45;

// Numbers are tried before words, so "0" is false while "-1" and "2.5" are true. Empty or
// unrecognised text yields the fallback rather than false, which keeps a switch that is on by
// default on when its stored value is damaged.
bool readBoolean(const QString &text, bool fallback)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return fallback;
    bool number = false;
    const double n = t.toDouble(&number);
    if (number)
        return n != 0;
    if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
        return false;
    return fallback;
}

// Draws a centred line at r's top and moves r below it.
void drawCentredLine(IPagePaper *paper, const QString &text, QRect &r)
{
    // Drawing gets a copy because DrawText may write to its rectangle; r moves only by the
    // measured text height plus the gap.
    QRect line = r;
    paper->DrawText(text, line, DT_CENTER | DT_NOPREFIX);
    r.setTop(r.top() + paper->TextHeightMM(text) + kAfterMM);
}

// A function-local static is constructed on first use, so the setter may run during start-up in
// any order. The reference lets setter and readers share one object.
TPrintTitleReader &printTitleReader()
{
    static TPrintTitleReader reader;
    return reader;
}

} // namespace

// An empty reader switches the lookup off, since GetPrintTitle tests it before calling.
void SetPrintTitleReader(TPrintTitleReader reader)
{
    printTitleReader() = std::move(reader);
}

// No value stands for a concealed total. The %0:s form then puts the same concealed text in both
// places, and no amount is formatted.
QString TotalInWordsLine(const std::optional<Currency> &total)
{
    if (!total)
        return Format(QStringLiteral("合计(金额大写):%0:s  合计(金额小写):%0:s  "), {ConcealedCellText()});
    return Format(QStringLiteral("合计(金额大写):%s  合计(金额小写):%s元  "),
                  {AmountToChineseUpper(*total), FormatCurr(QStringLiteral(",0.00"), *total)});
}

TVoucherPrintOptions ReadVoucherPrintOptions(const TVoucherPrintKind &kind, const QString &xml)
{
    TVoucherPrintOptions o;
    // Every switch of the kind gets its default first, so the result is complete even when the XML
    // is empty, malformed or written before a switch existed.
    for (const TPrintSwitch &s : kind.Switches)
        o.Switches.insert(s.Name, s.Default);
    QDomDocument doc;
    if (xml.isEmpty() || !doc.setContent(xml))
        return o;
    const QDomElement e = doc.documentElement();
    if (e.hasAttribute(QStringLiteral("PrintCaption")))
        o.PrintCaption = e.attribute(QStringLiteral("PrintCaption"));
    bool ok = false;
    // A size that is no integer leaves the default in place; a plain toInt would have turned it
    // into 0.
    const int size = e.attribute(QStringLiteral("GrideFontSize")).trimmed().toInt(&ok);
    if (ok)
        o.GrideFontSize = size;
    for (const TPrintSwitch &s : kind.Switches)
        if (e.hasAttribute(s.Name))
            o.Switches[s.Name] = readBoolean(e.attribute(s.Name), s.Default);
    return o;
}

QString WriteVoucherPrintOptions(const TVoucherPrintKind &kind, const TVoucherPrintOptions &options)
{
    QDomDocument doc;
    QDomElement e = doc.createElement(kind.LayerName);
    e.setAttribute(QStringLiteral("PrintCaption"), options.PrintCaption);
    e.setAttribute(QStringLiteral("GrideFontSize"), options.GrideFontSize);
    for (const TPrintSwitch &s : kind.Switches)
        e.setAttribute(s.Name, options.Switch(s.Name) ? QStringLiteral("true") : QStringLiteral("false"));
    doc.appendChild(e);
    // An indent of -1 adds no white space between elements. This text also becomes the baseline
    // that the next save compares with the stored value.
    return doc.toString(-1);
}

// Multiplying before dividing keeps the precision: a font height of 20 gives 50800 / 72 = 705,
// that is 7.05 mm, where 2540 / 72 taken first would give 700.
int BodyLineHundredths(int points)
{
    QFont font = QGuiApplication::font();
    font.setPointSize(points);
    // The pixel height read as points, in hundredths of a millimetre (2540 per 72 points).
    return QFontMetrics(font).height() * 2540 / 72;
}

// Margins are not included; preparePage adds them. Ten rows at 500 hundredths with page sums give
// 10 * 6 + 1 + 1 + 45 = 107 mm. A discount adds 5, and 250 characters of remarks add two lines, 10
// mm, because only whole hundreds count. A foot of 20 mm brings it to 142.
int VoucherContinuousHeightMM(int rows, int lineHundredths, const TVoucherPrintOptions &options,
                              bool discounted, int commentsLength, int footHeightMM)
{
    const double h = lineHundredths / 100.0;
    int height =
        int(std::lround(rows * (h + 1) + 1 + (options.Switch(kPrintSumPerPage) ? 1 : 0))) + kContinuousPlusMM;
    if (discounted)
        height += lineHundredths / 100;
    if (options.Switch(kPrintComments) && commentsLength > 0)
        height += int(std::lround((commentsLength / 100) * h));
    if (options.Switch(kPrintFoot))
        height += footHeightMM;
    return height;
}

// Returns S_FALSE when not even one row fits on a fresh page, and an error only when the arguments
// are unusable or the document can't begin. Once BeginDoc has succeeded, every path runs through
// EndDoc.
HResult PrintVoucherJob(IPrintDocument *doc, const QString &title, const TVoucherPrintContent &content,
                        const TVoucherPrintOptions &options, const TVoucherPrintKind &kind, bool continuous,
                        ISqlAccountBookElement *book)
{
    if (!doc || !content.Lines)
        return E_INVALIDARG;
    if (Failed(doc->BeginDoc()))
        return E_FAIL;
    // True only with a book, which is why pageFoot may use book unchecked. Every call of it must
    // stay behind this flag.
    const bool foot = options.Switch(kPrintFoot) && book;
    const int footHeight = foot ? book->GetPrintHeaderHeight() : 0;
    const bool sumPerPage = options.Switch(kPrintSumPerPage);
    const int flags = cpSerial | cpReturnBottom | cpRuleLines | cpRuleLines2 | (sumPerPage ? cpPageSums : 0);
    // The title and header line, at the top of a fresh page or below what the page already holds;
    // r is what is left below them.
    auto pageHead = [&](IPagePaper *paper, QRect &area, QRect &r, const QString &headerLeft, bool fresh) {
        // Only a fresh page resets area and r. Otherwise both carry over from the previous table,
        // and the title is drawn below it.
        if (fresh) {
            paper->SetFontSize(GridFontPoints(options.GrideFontSize));
            area = paper->GetPrintAreaMM();
            r = area;
        }
        paper->SelectFont(pfTitle);
        r.setTop(r.top() + kTitleTopMM);
        QRect titleRect = r;
        paper->DrawText(title, titleRect, DT_CENTER | DT_NOPREFIX);
        r.setTop(r.top() + kTitleMM);
        paper->SelectFont(pfBody);
        QRect left = r;
        paper->DrawText(headerLeft, left, DT_LEFT | DT_NOPREFIX);
        QRect right = r;
        paper->DrawTextOnFill(content.HeaderRight, right, DT_RIGHT | DT_NOPREFIX);
        r.setTop(r.top() + paper->TextHeightMM(QStringLiteral("Aa")) + kLineGapMM);
    };
    auto pageFoot = [&](IPagePaper *paper, const QRect &area, int style) {
        QRect band = area;
        band.setTop(area.bottom() - footHeight);
        book->DrawPrintHeader(paper, band, style);
    };
    QList<TVoucherPrintSection> sections{{content.HeaderLeft, content.Lines}};
    sections += content.MoreSections;
    HResult result = S_OK;
    // These outlive the section loop so that a later table, and finally the totals, can go on
    // where the last table ended.
    Ref<IPagePaper> paper;
    QRect area, r;
    for (int s = 0; s < sections.size() && result == S_OK; ++s) {
        const TVoucherPrintSection &section = sections[s];
        if (!section.Lines)
            continue;
        Ref<IInterfaceList> rows = section.Lines->GetRows();
        const int rowCount = rows ? rows->GetCount() : 0;
        int next = 0;
        // A later table starts on the page where the one before ended.
        bool fresh = !paper;
        for (;;) {
            // Taken before fresh is set below: it tells a table that shares its first page with an
            // earlier one from a table that has the page to itself.
            const bool continued = !fresh;
            if (fresh)
                paper = doc->GetPagePaper();
            if (!paper)
                break;
            pageHead(paper.get(), area, r, section.HeaderLeft, fresh);
            // Each further pass follows NewPage, so it must fetch new paper and reset the area.
            fresh = true;
            QRect table = r;
            // Keeps the rows clear of the foot band, which is drawn after the table at the bottom
            // of the area.
            if (foot)
                table.setBottom(table.bottom() - (footHeight + kFootGapMM));
            // Starts as an empty range: with next 5, top is 5 and bottom 4, as QRect counts its
            // bottom inclusively. DrawCellset reports the last row drawn in bottom, so a bottom
            // still above top means that no row fitted.
            QRect printed(0, next, 0, 0);
            printed.setTop(next);
            paper->DrawCellset(section.Lines.get(), table, flags, printed);
            r.setTop(table.bottom() + kAfterMM);
            // The count test keeps an empty table out of this branch. It has no row to report and
            // would otherwise be taken for paper that is too small.
            if (rowCount > 0 && printed.bottom() < printed.top()) {
                if (!continued) {
                    // Not a single line fits: stop rather than print empty pages without end.
                    result = S_FALSE;
                    break;
                }
                // The page before is full: the table starts on a page of its own.
            } else {
                // If rows 0 to 29 were drawn, bottom is 29 and next becomes 30: a table of 30 rows
                // is finished, one of 45 goes on with row 30 on a new page.
                next = printed.bottom() + 1;
                if (next >= rowCount)
                    break;
            }
            // Reached only when another page follows, so this is the style for pages before the
            // last. Continuous paper gets its single foot at the very end.
            if (foot && !continuous)
                pageFoot(paper.get(), area, kind.PageFootStyle);
            doc->NewPage();
        }
    }
    // Skipped when a table was cut short, since totals below an incomplete table would mislead.
    if (paper && result == S_OK) {
        // The totals: a chosen print-sum column gives the lines' own sum text; else the discount
        // line with the total, or the total alone unless a single page already shows its sums.
        const bool sumsShown = doc->GetPageCount() == 0 && sumPerPage;
        auto layout = query<IColumnsAble>(content.Lines);
        QStringList totals;
        if (layout && layout->GetPrintSumColumn() != -1) {
            if (!sumsShown)
                totals << content.Lines->GetSumText();
        } else if (!content.DiscountLine.isEmpty()) {
            // Unlike the other two cases this one ignores sumsShown, so both lines are printed
            // even on a single page with sums.
            totals << content.DiscountLine << content.TotalLine;
        } else if (!sumsShown) {
            totals << content.TotalLine;
        }
        const bool remarks = options.Switch(kPrintComments) && !content.Comments.isEmpty();
        // A full last page on cut sheets: the totals and remarks go onto a page of their own
        // rather than over the foot or past the paper's edge.
        if (!continuous) {
            // Adds up the same heights and gaps that the drawing below uses, so the two must
            // change together. Two lines of 5 mm need 2 * (5 + 3) = 16 mm.
            int needed = 0;
            for (const QString &line : std::as_const(totals))
                needed += paper->TextHeightMM(line) + kAfterMM;
            if (remarks) {
                QRect measured = r;
                paper->DrawText(content.Comments, measured, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
                needed += measured.height() + kAfterMM;
            }
            const int bottom = area.bottom() - (foot ? footHeight + kFootGapMM : 0);
            // The last test requires that more than 30 mm of the page is used. A nearly empty page
            // is kept, because a new one would offer hardly more room.
            if (needed > 0 && r.top() + needed > bottom && r.top() > area.top() + kTitleMM * 3) {
                // This page is no longer the last, so it takes the ordinary page foot before it is
                // left.
                if (foot)
                    pageFoot(paper.get(), area, kind.PageFootStyle);
                doc->NewPage();
                if (Ref<IPagePaper> more = doc->GetPagePaper()) {
                    paper = more;
                    pageHead(paper.get(), area, r, sections.last().HeaderLeft, true);
                }
            }
        }
        for (const QString &line : std::as_const(totals))
            drawCentredLine(paper.get(), line, r);
        if (remarks) {
            // DT_CALCRECT only measures, leaving the wrapped height in measured. That height is
            // needed to move r below the remarks, where a compact foot begins.
            QRect measured = r;
            paper->DrawText(content.Comments, measured, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
            QRect drawn = r;
            paper->DrawText(content.Comments, drawn, DT_WORDBREAK | DT_NOPREFIX);
            r.setTop(measured.bottom() + kAfterMM);
        }
        if (foot) {
            if (continuous || options.Switch(kCompactFoot)) {
                // The band starts right below the content instead of at the page bottom, so r must
                // already be past totals and remarks.
                QRect band = area;
                band.setTop(r.top());
                book->DrawPrintHeader(paper.get(), band,
                                      continuous ? kind.ContinuousFootStyle : kind.LastFootStyle);
            } else {
                pageFoot(paper.get(), area, kind.LastFootStyle);
            }
        }
    }
    doc->EndDoc();
    return result;
}

// ---- The operation object ------------------------------------------------------------------------

TVoucherPrintOP::TVoucherPrintOP(IInterface *controller, IVoucherPrintSource *source,
                                 const TVoucherPrintKind &kind)
    : TContainedObject(controller), source_(source), kind_(kind)
{}

TVoucherPrintOP::~TVoucherPrintOP()
{
    // The frame holds a pointer to options_ and a callback that captures this, so it must be gone
    // before the members are destroyed.
    frame_.Delete();
}

bool TVoucherPrintOP::getInterface(const Guid &iid, void **out)
{
    // A kind without a frame only prints.
    if (iid == IPrintLayerAble::IID && kind_.SaveCaption.isEmpty())
        return false;
    return answerInterfaces<IPrintAble, IPrintLayerAble>(this, iid, out) ||
           TContainedObject::getInterface(iid, out);
}

Ref<ISqlAccountBookElement> TVoucherPrintOP::book()
{
    return AccountBookOf(controller());
}

// Without a book or a logged-in user the defaults apply and readXml_ stays empty. The reference
// remains valid for the object's life, because later reloads assign into the same optional; the
// frame relies on that.
TVoucherPrintOptions &TVoucherPrintOP::Options()
{
    if (!options_) {
        QString xml;
        auto b = book();
        auto user = LoginUserOf(controller());
        if (b && user)
            if (auto value = b->GetDbValue(Format(kind_.ValueFormat, {user->GetID().toString()}), false))
                xml = value->GetXmlValue();
        options_ = ReadVoucherPrintOptions(kind_, xml);
        readXml_ = xml;
    }
    return *options_;
}

TPaperSetting &TVoucherPrintOP::PaperSetting()
{
    if (!paper_) {
        paper_.emplace();
        if (GlobalProgram)
            GlobalProgram->ReadPageSetup(*paper_);
    }
    return *paper_;
}

// The user's own title wins, then the program option, then the source's default. Only the program
// option is stored in the options, so a later save writes it, while the default is asked for each
// time.
QString TVoucherPrintOP::GetPrintTitle()
{
    TVoucherPrintOptions &options = Options();
    // A title kept in the program's options becomes the document's own, as if the user had set it.
    if (options.PrintCaption.isEmpty() && printTitleReader())
        if (const QString name = source_->OptionTitleName(); !name.isEmpty())
            options.PrintCaption = printTitleReader()(name);
    return options.PrintCaption.isEmpty() ? source_->DefaultPrintTitle() : options.PrintCaption;
}

QString TVoucherPrintOP::GetCaption()
{
    auto e = query<IElement>(controller());
    return e ? e->GetCaption() : QString();
}

// Works on a copy of the paper setting, so a height computed for one printout never reaches the
// cached setting. Without AutoHeight the setting is applied unchanged.
int TVoucherPrintOP::preparePage(IPrintDocument *doc, const TVoucherPrintContent &content)
{
    TPaperSetting paper = PaperSetting();
    if (paper.AutoHeight) {
        const int line = BodyLineHundredths(GridFontPoints(Options().GrideFontSize));
        auto rowsOf = [](const Ref<ICellSet> &set) {
            Ref<IInterfaceList> rows = set ? set->GetRows() : Ref<IInterfaceList>();
            return rows ? rows->GetCount() : 0;
        };
        int rows = rowsOf(content.Lines);
        // A further table adds its rows, its column heads and its repeated title block.
        int more = 0;
        for (const TVoucherPrintSection &section : content.MoreSections) {
            // The extra 1 stands for the column heads. Tables of 10 and 5 rows count as 16, and at
            // 500 hundredths a line the title block adds 2 + 10 + 2 + 5 + 3 = 22 mm.
            rows += rowsOf(section.Lines) + 1;
            more += kTitleTopMM + kTitleMM + kLineGapMM + line / 100 + kAfterMM;
        }
        auto b = book();
        paper.PaperHeightMM =
            VoucherContinuousHeightMM(rows, line, Options(), content.Discounted, int(content.Comments.size()),
                                      b ? b->GetPrintHeaderHeight() : 0) +
            more + paper.MarginTopMM + paper.MarginBottomMM;
    }
    if (doc)
        doc->ApplyPaperSetting(paper);
    return 0;
}

int TVoucherPrintOP::PreparePage(IPrintDocument *doc, int reserved)
{
    preparePage(doc, source_->GetPrintContent(Options()));
    return reserved;
}

HResult TVoucherPrintOP::Print(IPrintDocument *doc, int)
{
    // The typed null selects the overload below; the integer is not used.
    return Print(doc, static_cast<IProgressTaskCallback *>(nullptr));
}

HResult TVoucherPrintOP::Print(IPrintDocument *doc, IProgressTaskCallback *)
{
    if (!doc)
        return E_INVALIDARG;
    const TVoucherPrintContent content = source_->GetPrintContent(Options());
    const QString title = GetPrintTitle();
    if (!content.Lines) {
        TellTheUser(Format(QStringLiteral("无法打印%s:读不出它的配件清单。"), {GetCaption()}), title,
                    MB_ICONERROR);
        return E_FAIL;
    }
    preparePage(doc, content);
    // AutoHeight is also what makes the job continuous. The temporary reference from book() lives
    // until the call returns, so the raw pointer stays valid throughout.
    const HResult result =
        PrintVoucherJob(doc, title, content, Options(), kind_, PaperSetting().AutoHeight, book().get());
    if (result == S_FALSE)
        TellTheUser(QStringLiteral(
                        "纸张太小,放不下表格的一行,其余的行没有打印。请在页面设置中加大纸张或减小页边距。"),
                    title, MB_ICONWARNING);
    else if (Failed(result))
        TellTheUser(QStringLiteral("无法开始打印,请检查打印机或输出文件。"), title, MB_ICONERROR);
    // Paper that is too small has already been reported to the user, so the caller sees success
    // and can't tell this case apart.
    return result == S_FALSE ? S_OK : result;
}

QWidget *TVoucherPrintOP::GetPrintOptionsFrame()
{
    if (kind_.SaveCaption.isEmpty())
        return nullptr;
    // Created once, on first demand, and given the cached options by address. Without a registered
    // maker the result is null and the next call tries again.
    if (!frame_.Widget() && PrintOptionFrameMakers().Voucher)
        frame_ = PrintOptionFrameMakers().Voucher(kind_, &Options(), [this] { SavePrintOptions(); });
    return frame_.Widget();
}

Ref<ISynchronizationAble> TVoucherPrintOP::GetPrintOptionsSync()
{
    // Called for its side effect too: it creates the frame whose sync object is returned.
    if (!GetPrintOptionsFrame())
        return {};
    return Ref<ISynchronizationAble>(frame_.Sync());
}

HResult TVoucherPrintOP::SavePrintOptions()
{
    auto b = book();
    auto user = LoginUserOf(controller());
    Ref<IDbValue> value = b && user
                              ? b->GetDbValue(Format(kind_.ValueFormat, {user->GetID().toString()}), true)
                              : Ref<IDbValue>();
    if (!value) {
        TellTheUser(QStringLiteral("无法保存打印设置:帐套中没有可写的位置。"), kind_.SaveCaption,
                    MB_ICONERROR);
        return E_FAIL;
    }
    // Options() must run before the comparison below: it loads readXml_ if nothing has done so
    // yet, and fills options_, which the conflict path dereferences.
    const QString xml = WriteVoucherPrintOptions(kind_, Options());
    // Writes only if the stored text is still what was last read; otherwise the other change would
    // be overwritten unseen. SetXmlValue may itself answer E_ABORT, and both cases are handled
    // alike.
    HResult hr = value->GetXmlValue() == readXml_ ? value->SetXmlValue(xml) : E_ABORT;
    if (hr == E_ABORT) {
        TellChangedByOther(QStringLiteral("打印设置"));
        // The options another desk stored are shown; saving them again is the user's choice.
        readXml_ = value->GetXmlValue();
        *options_ = ReadVoucherPrintOptions(kind_, readXml_);
        // The options were replaced in place, so the frame's pointer still holds and it only has
        // to show the new values.
        if (ISynchronizationAble *sync = frame_.Sync())
            sync->Synchronize(0, nullptr);
        return E_ABORT;
    }
    if (hr != S_OK) {
        TellTheUser(Format(QStringLiteral("打印设置没有保存。\r\n\r\n原因:%s"), {LastDbErrorDetails()}),
                    kind_.SaveCaption, MB_ICONERROR);
        return E_FAIL;
    }
    // Without this new baseline the next save would take our own text for a change by someone
    // else.
    readXml_ = xml;
    return S_OK;
}

} // namespace zq
