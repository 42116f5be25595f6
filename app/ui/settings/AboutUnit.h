#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class StarField;

// The about box: the product lines appear over a moving star field, then the version line. Opening it again
// replays both from the start.
class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);

    void FormActivate();          // starts the show: star field, product lines
    void JvBehaviorLabel1Stop();  // the product lines are in place: the version line follows
    void FormClose();             // stops the star field, hides both lines

    StarField *JvStarfield1 = nullptr;
    QFrame *Panel1 = nullptr;
    QLabel *JvBehaviorLabel1 = nullptr;
    QFrame *Panel2 = nullptr;
    QLabel *JvBehaviorLabel2 = nullptr;
    QPushButton *BitBtn1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    // The "appearing" behaviour: the label slides down into its panel, 4 pixels a step; `finished` runs at the end.
    void appear(QLabel *label, std::function<void()> finished);
    QTimer *appearTimer_ = nullptr;
    std::function<void()> appearStep_;
};

// Created once at start, after the main window; lives until the process ends.
inline TAboutBox *AboutBox = nullptr;
