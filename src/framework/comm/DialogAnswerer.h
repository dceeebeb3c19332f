#pragma once
// The program object raises every dialog (message boxes, text boxes, element selection).
// An answerer set on it answers them in place of a person, so tests and scripted runs see
// the questions and give scripted answers without anything being shown.
#include <deque>

#include <QList>
#include <QString>

#include "Conversation.h"
#include "ElementIntf.h"

namespace zq {

struct IDialogAnswerer : IInterface
{
    ZQ_IID(IInterface, "{C2735B21-B4F1-42CF-AA4B-C4D15E3F295F}")
    // Each answers true when it answered; false lets the dialog show.
    virtual bool AnswerMessageBox(const QString &text, const QString &caption, int flags, int &result) = 0;
    // A line of text: accepted and the typed value, or not accepted.
    virtual bool AnswerText(const QString &caption, const QString &prompt, QString &value,
                            bool &accepted) = 0;
    // hits: the search hits the dialog would list instead of the source (may be null).
    // chosen: null for a cancelled dialog.
    virtual bool AnswerSelection(IInterface *source, const QString &searchText, bool multiple,
                                 IInterfaceList *hits, Ref<IInterfaceList> &chosen) = 0;
};

// What the program object offers beside IProgram for its dialogs' answerer.
struct IProgramDialogs : IInterface
{
    ZQ_IID(IInterface, "{D493BDA6-079C-499B-B823-81D9D67FC134}")
    virtual void SetDialogAnswerer(IDialogAnswerer *answerer) = 0;
    virtual Ref<IDialogAnswerer> GetDialogAnswerer() = 0;
};

// A conversation's line-of-text question answered by the program object's dialog answerer, as
// the program answers its text box: IDOK with the text left in question.Value, or IDCANCEL (also
// without an answerer and for a question of another kind).
int AnswerByProgramScript(TUserMessage &question);

// Answers from queues and records every question. With an empty queue a message box gets
// its cautious answer (Cancel, else No, else OK) and text boxes and selections are cancelled.
class TScriptedAnswerer : public TInterfacedObject, public IDialogAnswerer
{
    ZQ_INTERFACES(TInterfacedObject, IDialogAnswerer)
public:
    struct Question
    {
        QString Kind; // "MessageBox", "Text", "Select"
        QString Text;
        QString Caption;
        int Flags = 0;
        bool Multiple = false;
    };

    void QueueMessageBox(int result) { boxes_.push_back(result); }
    void QueueInput(bool accepted, const QString &value) { inputs_.push_back({accepted, value}); }
    void QueueSelection(const Ref<IInterfaceList> &chosen) { selections_.push_back(chosen); }

    bool AnswerMessageBox(const QString &text, const QString &caption, int flags, int &result) override;
    bool AnswerText(const QString &caption, const QString &prompt, QString &value, bool &accepted) override;
    bool AnswerSelection(IInterface *source, const QString &searchText, bool multiple, IInterfaceList *hits,
                         Ref<IInterfaceList> &chosen) override;

    // The answer a box with these flags gets when nothing is queued.
    static int CautiousAnswer(int flags);

    QList<Question> Asked;
    QString className() const override { return QStringLiteral("TScriptedAnswerer"); }

private:
    std::deque<int> boxes_;
    std::deque<std::pair<bool, QString>> inputs_;
    std::deque<Ref<IInterfaceList>> selections_;
};

} // namespace zq
