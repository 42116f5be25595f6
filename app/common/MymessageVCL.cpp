/*
 * Shows the program's modal message dialog, unless an installed answerer takes the question
 * instead. A TMessageForm places three pictures and three buttons once. Each Mess then runs fill
 * and fitBody. fill hides them all, shows one picture and one button layout for the kind, ties
 * each shown button to its result and picks the default. fitBody grows the body to its text and
 * moves the buttons and the window with it.
 */
#include "app/common/MymessageVCL.h"

#include "platform/system/MessageSeam.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace {

// These are the dialog's client size and the body's box at their smallest; fitBody only ever grows
// from these.
constexpr int kClientWidth = 397;
constexpr int kClientHeight = 149;
constexpr QRect kBody(88, 54, 297, 45);
// The gap right of the body is 397 - (88 + 297) = 12 pixels, and it is kept when the body widens.
constexpr int kRightMargin = kClientWidth - (kBody.x() + kBody.width());

QLabel *picture(QWidget *parent, const char *name, QStyle::StandardPixmap which)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(18, 18, 60, 60);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(parent->style()->standardIcon(which).pixmap(48, 48));
    return label;
}

QPushButton *button(QWidget *parent, const char *name, int x)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, 102, 75, 25);
    // Without auto-default, only the button that fill marks as default answers Enter, not
    // whichever button has focus.
    b->setAutoDefault(false);
    return b;
}

// One button of a layout: the caption it gets and the result the dialog closes with.
struct Layout
{
    QPushButton *button;
    const char *caption;
    int result;
};

}  // namespace

int message_box(const QString &title, const QString &body, int kind, int defaultResult)
{
    return ShowAppMessage(title, body, kind, defaultResult);
}

int ShowAppMessage(const QString &title, const QString &body, int kind, int defaultResult)
{
    // With an answerer no window is shown, and its answer is returned as the button pressed.
    if (seam::hasAnswerer())
        return seam::answerer()(seam::Question{seam::Question::AppMessage, title, body, kind, defaultResult}, nullptr);
    TMessageForm form;
    return form.Mess(title, body, kind, defaultResult);
}

TMessageForm::TMessageForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MessageForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont f = font();
    f.setFamilies({QStringLiteral("Tahoma"), f.family()});
    f.setPointSize(8);
    setFont(f);

    ImageWarning = picture(this, "ImageWarning", QStyle::SP_MessageBoxWarning);
    ImageStop = picture(this, "ImageStop", QStyle::SP_MessageBoxCritical);
    ImageQuestion = picture(this, "ImageQuestion", QStyle::SP_MessageBoxQuestion);
    ImageStop->hide();
    ImageQuestion->hide();

    TitleLabel = new QLabel(this);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    TitleLabel->setGeometry(88, 14, 297, 37);
    TitleLabel->setWordWrap(true);
    TitleLabel->setTextFormat(Qt::PlainText);   // texts come from files and the database: shown as written
    QFont bold = f;
    bold.setBold(true);
    bold.setPixelSize(15);
    TitleLabel->setFont(bold);

    BodyLabel = new QLabel(this);
    BodyLabel->setObjectName(QStringLiteral("BodyLabel"));
    BodyLabel->setGeometry(kBody);
    BodyLabel->setWordWrap(true);
    BodyLabel->setTextFormat(Qt::PlainText);
    BodyLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    BodyLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);   // a long path can be copied

    Button1 = button(this, "Button1", 19);
    Button2 = button(this, "Button2", 161);
    Button3 = button(this, "Button3", 303);

    setWindowTitle(QString());
    setFixedSize(kClientWidth, kClientHeight);
}

QString TMessageForm::spacedBody(const QString &body)
{
    QString shown = body;
    // Walks from the end, because an insert at i shifts only characters already visited, so each
    // backslash gets exactly one blank; for example C:\a\b becomes C: \a \b.
    for (qsizetype i = shown.size() - 1; i >= 0; --i) {
        if (shown.at(i) == u'\\')
            shown.insert(i, u' ');
    }
    return shown;
}

int TMessageForm::Mess(const QString &Title, const QString &Body, int MessageType, int DefaultResult)
{
    fill(Title, Body, MessageType, DefaultResult);
    if (QWidget *over = QApplication::activeWindow())
        move(over->geometry().center() - rect().center());
    return exec();
}

void TMessageForm::reject()
{
    done(2);
}

void TMessageForm::fill(const QString &title, const QString &body, int messageType, int defaultResult)
{
    TitleLabel->setText(title);
    BodyLabel->setText(spacedBody(body));
    // Everything is hidden first, so a form filled again shows nothing of the last message.
    for (QWidget *w : {static_cast<QWidget *>(Button1), static_cast<QWidget *>(Button2),
                       static_cast<QWidget *>(Button3), static_cast<QWidget *>(ImageWarning),
                       static_cast<QWidget *>(ImageStop), static_cast<QWidget *>(ImageQuestion)})
        w->hide();

    QLabel *image = ImageWarning;
    // Any kind not listed, mkInformation included, keeps the warning picture and a single OK on
    // the right-hand button.
    std::vector<Layout> buttons = {{Button3, "OK", 1}};
    switch (messageType) {
    case mkYesNo:
        image = ImageQuestion;
        buttons = {{Button2, "Yes", 6}, {Button3, "No", 7}};
        break;
    case mkYesNoCancel:
        image = ImageQuestion;
        buttons = {{Button1, "Yes", 6}, {Button2, "No", 7}, {Button3, "Cancel", 2}};
        break;
    case mkYesCancel:
        image = ImageStop;
        buttons = {{Button2, "Yes", 6}, {Button3, "Cancel", 2}};
        break;
    case mkOkCancel:
        image = ImageStop;
        buttons = {{Button2, "OK", 1}, {Button3, "Cancel", 2}};
        break;
    default:
        break;
    }
    image->show();
    for (const Layout &l : buttons) {
        l.button->setText(QString::fromLatin1(l.caption));
        // Drops the click connections of an earlier fill, so one click never closes with two
        // results.
        l.button->disconnect(this);
        const int result = l.result;
        connect(l.button, &QPushButton::clicked, this, [this, result] { done(result); });
        l.button->show();
    }
    // The default is the button whose result equals defaultResult, else the first of the layout;
    // with mkYesNo, 7 makes No the default and 0 makes Yes.
    const auto chosen = std::find_if(buttons.begin(), buttons.end(),
                                     [defaultResult](const Layout &l) { return l.result == defaultResult; });
    (chosen != buttons.end() ? chosen->button : buttons.front().button)->setDefault(true);
    (chosen != buttons.end() ? chosen->button : buttons.front().button)->setFocus();
    fitBody();
}

// The body label grows with its text, so nothing is clipped: wider for a long unbroken run (a path, a connection
// string) as far as the screen allows, a run wider still may break anywhere, and the label is as tall as the
// wrapped text; the buttons and the window move with it.
void TMessageForm::fitBody()
{
    const QFontMetrics fm(BodyLabel->font());
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // The widest the body may get is at least 297, else the screen's free width less the body's
    // left edge, the right gap and 40; a 1920-wide screen gives 1920 - 88 - 12 - 40 = 1780.
    const int room = std::max(kBody.width(), screen ? screen->availableGeometry().width() - kBody.x() - kRightMargin - 40
                                                    : kBody.width());
    const QString text = BodyLabel->text();
    QString shown;
    int widest = 0;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    // Walks the line-break opportunities, each run being the text from one break to the next. The
    // loop ends when no boundary follows (-1), so empty text gives no runs and a 297-wide body.
    for (qsizetype from = 0, to = breaks.toNextBoundary(); to > from; from = to, to = breaks.toNextBoundary()) {
        const QString run = text.mid(from, to - from);
        const int advance = fm.horizontalAdvance(run.trimmed()) + 2;
        if (advance <= room) {
            widest = std::max(widest, advance);
            shown += run;
        } else {
            // A run wider than the room makes the body as wide as the room, and it gets a
            // zero-width space after each character so word wrap may split it anywhere.
            widest = room;
            for (QChar c : run)
                shown += QString(c) + QChar(0x200B);   // a break opportunity after every character
        }
    }
    // The label keeps the broken-up text, and the next fill sets the text anew from the body.
    BodyLabel->setText(shown);

    const int width = std::clamp(widest, kBody.width(), room);
    const int height = std::max(kBody.height(), BodyLabel->heightForWidth(width));
    // Growth is measured against the smallest box. A 400-wide body gives dx = 103: Button2 moves
    // by half of it to 212, Button3 by all of it to 406, and the window becomes 500 wide.
    const int dx = width - kBody.width();
    const int dy = height - kBody.height();
    BodyLabel->setGeometry(kBody.x(), kBody.y(), width, height);
    Button1->move(19, 102 + dy);
    Button2->move(161 + dx / 2, 102 + dy);
    Button3->move(303 + dx, 102 + dy);
    setFixedSize(kClientWidth + dx, kClientHeight + dy);
}
