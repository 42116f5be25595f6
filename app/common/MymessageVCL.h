#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

// Button layouts of the program's message dialog; any other value shows the information layout.
enum TMessageKind { mkInformation = 0, mkYesNo = 1, mkYesNoCancel = 2, mkYesCancel = 3, mkOkCancel = 4 };

// The program's one message routine: title, body and kind in, the button pressed out
// (1 OK, 2 Cancel or closed from the title bar, 6 Yes, 7 No). `defaultResult` names the button Enter presses by its
// result; 0 (or a result the kind has no button for) is the first button. A question that deletes defaults to No.
int message_box(const QString &title, const QString &body, int kind, int defaultResult = 0);
// What the buttons answer. A question that deletes passes mrNo as its default, so Enter never deletes.
constexpr int mrCancel = 2;
constexpr int mrYes = 6;
constexpr int mrNo = 7;

// Asks the installed answerer (seam::Question::AppMessage) when there is one, else shows a new TMessageForm.
int ShowAppMessage(const QString &title, const QString &body, int kind, int defaultResult = 0);

// The message dialog: a picture, a bold title, a body and up to three buttons, each closing with its result.
class TMessageForm : public QDialog
{
    Q_OBJECT
public:
    explicit TMessageForm(QWidget *parent = nullptr);

    // Fills the dialog, shows it modally and returns the result.
    int Mess(const QString &Title, const QString &Body, int MessageType, int DefaultResult = 0);

    // The body as shown: a blank before every backslash, so long Windows paths can wrap.
    static QString spacedBody(const QString &body);

    QLabel *ImageWarning;
    QLabel *ImageStop;
    QLabel *ImageQuestion;
    QLabel *TitleLabel;
    QLabel *BodyLabel;
    QPushButton *Button1;
    QPushButton *Button2;
    QPushButton *Button3;

public slots:
    void reject() override;   // the title bar's close and Escape answer Cancel (2)

private:
    void fill(const QString &title, const QString &body, int messageType, int defaultResult);
    void fitBody();
};
