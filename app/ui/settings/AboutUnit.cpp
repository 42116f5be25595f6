/*
 * Plays a short animation each time the about box is shown. A star field repaints points that move
 * toward the viewer, while a second timer slides the product lines down into their panel. When
 * that slide ends, the version line is sized, placed and slid in the same way. showEvent starts
 * the sequence through FormActivate, and done runs FormClose first, which stops both timers and
 * hides both lines so the next showing starts over. appear keeps one step closure at a time, so
 * starting a slide replaces the one before.
 */
#include "app/ui/settings/AboutUnit.h"

#include "app/common/ProductCodes.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>
#include <QVector3D>

#include <functional>

// Stars drifting out from the middle, drawn on black; runs only while started.
class StarField : public QWidget
{
public:
    // The constructor seeds 60 stars. The 40 ms timer only runs between start and stop, so nothing
    // moves while the box is closed.
    explicit StarField(QWidget *parent) : QWidget(parent)
    {
        timer_.setInterval(40);
        connect(&timer_, &QTimer::timeout, this, [this] { step(); });
        for (int i = 0; i < 60; ++i)
            stars_.append(newStar());
    }
    void start() { timer_.start(); }
    void stop() { timer_.stop(); }
    bool isRunning() const { return timer_.isActive(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.setPen(Qt::white);
        const QPointF centre = rect().center();
        // Each star at (x, y, z) is drawn at centre + (x, y) * 100 / z. For example, x = 50 at z =
        // 200 lands 25 px right of centre, and at z = 20 it lands 250 px out, past the dialog's
        // edge.
        for (const QVector3D &star : std::as_const(stars_))
            painter.drawPoint(centre + QPointF(star.x(), star.y()) * (100.0 / star.z()));
    }

private:
    // bounded's upper bound is exclusive, so x and y run from -100 to 99 and z from 50 to 399; a
    // new star always starts well away from depth zero.
    QVector3D newStar()
    {
        auto *random = QRandomGenerator::global();
        return QVector3D(float(random->bounded(-100, 100)), float(random->bounded(-100, 100)),
                         float(random->bounded(50, 400)));
    }
    void step()
    {
        for (QVector3D &star : stars_) {
            // A star starting at z = 50 falls below 10 on its 11th step (50 - 44 = 6) and is
            // replaced, so a drawn star always has z of at least 10 and the division in paintEvent
            // never meets zero.
            star.setZ(star.z() - 4);
            if (star.z() < 10)
                star = newStar();
        }
        update();
    }
    QTimer timer_;
    QList<QVector3D> stars_;
};

namespace {

// Every behaviour label starts hidden; appear is what first shows it, above its panel.
QLabel *behaviour_label(const QString &name, QWidget *panel, const QColor &colour)
{
    auto *label = new QLabel(panel);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->hide();
    return label;
}

QFrame *panel(const QString &name, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setAutoFillBackground(false);
    return frame;
}

}  // namespace

TAboutBox::TAboutBox(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(269, 218);
    JvStarfield1 = new StarField(this);
    JvStarfield1->setObjectName(QStringLiteral("JvStarfield1"));
    // The star field fills the whole fixed-size dialog and is created before the panels and the
    // button, so those later siblings are drawn over it.
    JvStarfield1->setGeometry(rect());
    Panel1 = panel(QStringLiteral("Panel1"), this);
    Panel1->setGeometry(10, 20, 249, 90);
    JvBehaviorLabel1 = behaviour_label(QStringLiteral("JvBehaviorLabel1"), Panel1, Qt::red);
    Panel2 = panel(QStringLiteral("Panel2"), this);
    Panel2->setGeometry(10, 120, 249, 30);
    JvBehaviorLabel2 = behaviour_label(QStringLiteral("JvBehaviorLabel2"), Panel2, QColor(0, 255, 255));
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(97, 178, 75, 28);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    appearTimer_ = new QTimer(this);
    appearTimer_->setInterval(15);
    // The timer runs whatever step appear installed last; the check stops a tick arriving before
    // any appear from calling an empty std::function, which would throw.
    connect(appearTimer_, &QTimer::timeout, this, [this] { if (appearStep_) appearStep_(); });
}

void TAboutBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

// accept from the OK button and reject both end here, so every close stops the animation.
void TAboutBox::done(int result)
{
    FormClose();
    QDialog::done(result);
}

// The label starts at y = -height, entirely above its panel and clipped by it, then moves 4 px per
// 15 ms tick, clamped at 0. A 48 px label takes 12 ticks, about 180 ms, and then `finished` runs.
void TAboutBox::appear(QLabel *label, std::function<void()> finished)
{
    appearTimer_->stop();
    label->move(label->x(), -label->height());
    label->show();
    appearStep_ = [this, label, finished = std::move(finished)] {
        const int y = qMin(label->y() + 4, 0);
        label->move(label->x(), y);
        if (y < 0)
            return;
        // The timer is stopped before `finished` runs because `finished` may call appear, which
        // restarts the timer for the next label; stopping afterwards would cancel that slide.
        appearTimer_->stop();
        finished();
    };
    appearTimer_->start();
}

void TAboutBox::FormActivate()
{
    JvStarfield1->start();
    JvBehaviorLabel2->hide();
    JvBehaviorLabel2->clear();
    JvBehaviorLabel1->setText(ProductCodes::ProductTitle + QStringLiteral("\nBy ") + ProductCodes::CompanyTitle
                              + QLatin1Char('\n') + ProductCodes::TrademarksText);
    JvBehaviorLabel1->adjustSize();
    const int labelWidth = JvBehaviorLabel1->width();
    // The panel is centred on the label's width. In the 269 px dialog, a 200 px label gives x =
    // 134 - 100 = 34 and a panel 220 px wide.
    Panel1->setGeometry(width() / 2 - labelWidth / 2, Panel1->y(), labelWidth + 20, JvBehaviorLabel1->height());
    JvBehaviorLabel1->move(0, JvBehaviorLabel1->y());
    appear(JvBehaviorLabel1, [this] { JvBehaviorLabel1Stop(); });
}

void TAboutBox::JvBehaviorLabel1Stop()
{
    // Runs as the product lines' `finished` callback, once they reach y = 0.
    JvBehaviorLabel2->setText(QStringLiteral("Version ") + ProductCodes::VersionString);
    JvBehaviorLabel2->adjustSize();
    JvBehaviorLabel2->hide();
    const int labelWidth = JvBehaviorLabel2->width();
    // Panel2 sits 10 px further left and is 25 px wider than its label. A 100 px label gives x =
    // 134 - 50 - 10 = 74 and a width of 125.
    Panel2->setGeometry(width() / 2 - labelWidth / 2 - 10, Panel2->y(), labelWidth + 25, JvBehaviorLabel2->height());
    JvBehaviorLabel2->move(0, 0);
    // Nothing follows the version line, so its callback is empty.
    appear(JvBehaviorLabel2, [] {});
}

void TAboutBox::FormClose()
{
    QCoreApplication::processEvents();
    appearTimer_->stop();
    JvStarfield1->stop();
    JvBehaviorLabel1->hide();
    JvBehaviorLabel2->hide();
}
