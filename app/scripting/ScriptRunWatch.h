#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <memory>

class TDBasic;
class TScriptStopForm;

// Watches one run of the engine for its lifetime. Once the run has lasted CalibrationScript::StopWindowDelayMs it
// shows the Stop window and lets the program handle its events every few milliseconds, so the window can be clicked;
// Stop ends the run after the instruction running (what the script already wrote stays written). While the run
// lasts, closing a main window is refused.
class ScriptRunWatch : public QObject
{
    Q_OBJECT
public:
    explicit ScriptRunWatch(TDBasic *engine);
    ~ScriptRunWatch() override;

    // The Stop window of the run in progress, or nullptr.
    static TScriptStopForm *stopForm();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void progress();

    TDBasic *engine_;
    QElapsedTimer started_;
    qint64 lastEvents_ = 0;
    quint32 calls_ = 0;
    std::unique_ptr<TScriptStopForm> form_;
};
