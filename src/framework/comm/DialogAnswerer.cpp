/*
 * Answers dialogs without a person. One text question goes to whatever answerer the global program
 * object holds, while the scripted answerer takes its replies from three first-in, first-out
 * queues, one per sort of dialog. It records a question in Asked before looking at the queue, so
 * one met by an empty queue is noted too.
 */
#include "DialogAnswerer.h"
#include "GlobalProgram.h"
#include "ProgramIntf.h"

namespace zq {

int AnswerByProgramScript(TUserMessage &question)
{
    auto dialogs = query<IProgramDialogs>(GlobalProgram);
    Ref<IDialogAnswerer> answerer = dialogs ? dialogs->GetDialogAnswerer() : Ref<IDialogAnswerer>();
    if (!answerer || question.Kind != TUserQuestionKind::Text)
        return IDCANCEL;
    bool accepted = false;
    QString value = question.Value.toString();
    // The answerer starts from the question's present text in a local copy, so a cancel leaves
    // question.Value untouched.
    if (!answerer->AnswerText(question.Caption, question.Text, value, accepted) || !accepted)
        return IDCANCEL;
    question.Value = value;
    return IDOK;
}

int TScriptedAnswerer::CautiousAnswer(int flags)
{
    // The low four bits hold the button set; icon bits lie above them, so MB_YESNO |
    // MB_ICONQUESTION (0x24) masks to 4 and gives IDNO.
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

bool TScriptedAnswerer::AnswerText(const QString &caption, const QString &prompt, QString &value,
                                   bool &accepted)
{
    Asked.append({QStringLiteral("Text"), prompt, caption, 0, false});
    accepted = false;
    if (!inputs_.empty()) {
        // A queued refusal is used up too, but leaves value as the caller passed it.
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
