/*
 * Answers the action interfaces of documents and master data with a refusal. Each action passes
 * its word to refuse, which shows the no-right message for the controller unless silent and
 * returns S_FALSE, so that callers see an action that did not take place and not an error. The
 * CanDelete methods show nothing and hand their reason back as text.
 */
#include "NoPowerOP.h"

#include "OpHelpers.h"
#include "framework/comm/ActionIntf.h"

namespace zq {

namespace {
// word is UTF-8 and names the action inside the message; silent drops the message, not the
// refusal.
HResult refuse(IInterface *controller, bool silent, const char *word)
{
    if (!silent)
        NoPowerMessage(controller, QString::fromUtf8(word));
    return S_FALSE;
}
const QString kNoDeleteRight = QStringLiteral("没有权限进行删除操作");
} // namespace

// ---- TNoPowerVoucherOP ----------------------------------------------------------------------

bool TNoPowerVoucherOP::getInterface(const Guid &iid, void **out)
{
    return answerInterfaces<IUnCheckAble, IRecheckAble, IRedable, IPostAble, IInvalidAble, INewable, IDelAble,
                            IEditable>(this, iid, out);
}

HResult TNoPowerVoucherOP::UnCheck(bool silent)
{
    return refuse(controller(), silent, "反核");
}

HResult TNoPowerVoucherOP::Recheck(bool silent)
{
    return refuse(controller(), silent, "复核");
}

HResult TNoPowerVoucherOP::Red(bool silent)
{
    return refuse(controller(), silent, "冲红");
}

HResult TNoPowerVoucherOP::Post(bool silent)
{
    return refuse(controller(), silent, "草稿过账");
}

HResult TNoPowerVoucherOP::InValid(bool silent)
{
    return refuse(controller(), silent, "作废");
}

HResult TNoPowerVoucherOP::New(Ref<IInterface> &element)
{
    // Nulled so that the caller is not left with an element from before the call.
    element = nullptr;
    refuse(controller(), false, "新建");
    return S_FALSE;
}

QString TNoPowerVoucherOP::GetNewCaption()
{
    return QStringLiteral("无权限");
}

bool TNoPowerVoucherOP::CanDelete(QString &reason)
{
    reason = kNoDeleteRight;
    return false;
}

HResult TNoPowerVoucherOP::Delete(bool silent)
{
    return refuse(controller(), silent, "删除");
}

HResult TNoPowerVoucherOP::Edit()
{
    return refuse(controller(), false, "编辑");
}

// ---- TNoPowerBaseElementOP ------------------------------------------------------------------

bool TNoPowerBaseElementOP::getInterface(const Guid &iid, void **out)
{
    return answerInterfaces<IDisHideAble, IHideAble, IDelAble, IEditable>(this, iid, out);
}

// The two words tell the pair apart: DisHide enables a record (启用), Hide disables it (禁用).
HResult TNoPowerBaseElementOP::DisHide()
{
    return refuse(controller(), false, "编辑 启用");
}

HResult TNoPowerBaseElementOP::Hide()
{
    return refuse(controller(), false, "编辑 禁用");
}

bool TNoPowerBaseElementOP::CanDelete(QString &reason)
{
    reason = kNoDeleteRight;
    return false;
}

HResult TNoPowerBaseElementOP::Delete(bool silent)
{
    return refuse(controller(), silent, "删除");
}

HResult TNoPowerBaseElementOP::Edit()
{
    return refuse(controller(), false, "编辑");
}

} // namespace zq
