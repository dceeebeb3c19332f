#include "DialogAnswerer.h"
#include "ProgramIntf.h"

namespace zq {

int TScriptedAnswerer::CautiousAnswer(int flags)
{
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
        return IDCANCEL;
    case MB_YESNO:
        return IDNO;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    default:
        return IDOK;
    }
}

bool TScriptedAnswerer::AnswerMessageBox(const QString &text, const QString &caption, int flags, int &result)
{
    Asked.append({QStringLiteral("MessageBox"), text, caption, flags, false});
    if (boxes_.empty()) {
        result = CautiousAnswer(flags);
    } else {
        result = boxes_.front();
        boxes_.pop_front();
    }
    return true;
}

bool TScriptedAnswerer::AnswerInputQuery(const QString &caption, const QString &prompt, QString &value,
                                         bool &accepted)
{
    Asked.append({QStringLiteral("InputQuery"), prompt, caption, 0, false});
    accepted = false;
    if (!inputs_.empty()) {
        accepted = inputs_.front().first;
        if (accepted)
            value = inputs_.front().second;
        inputs_.pop_front();
    }
    return true;
}

bool TScriptedAnswerer::AnswerSelection(IInterface *, const QString &searchText, bool multiple,
                                        IInterfaceList *, Ref<IInterfaceList> &chosen)
{
    Asked.append({QStringLiteral("Select"), searchText, QString(), 0, multiple});
    chosen = nullptr;
    if (!selections_.empty()) {
        chosen = selections_.front();
        selections_.pop_front();
    }
    return true;
}

} // namespace zq
