#include "app/scripting/ScriptRunWatch.h"

#include "app/scripting/CalibrationScript.h"
#include "app/scripting/ScriptStopForm.h"
#include "script/dbasic.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>

namespace {

constexpr qint64 EventIntervalMs = 40;
TScriptStopForm *current_form = nullptr;

}  // namespace

ScriptRunWatch::ScriptRunWatch(TDBasic *engine)
    : engine_(engine)
{
    started_.start();
    engine_->OnProgress = [this](TDBasic *) { progress(); };
    if (qApp)
        qApp->installEventFilter(this);
}

ScriptRunWatch::~ScriptRunWatch()
{
    engine_->OnProgress = nullptr;
    if (qApp)
        qApp->removeEventFilter(this);
    current_form = nullptr;
}

TScriptStopForm *ScriptRunWatch::stopForm()
{
    return current_form;
}

void ScriptRunWatch::progress()
{
    // Called every few instructions: the clock is read on every 64th call only, so a run keeps its speed.
    if (++calls_ % 64 != 0)
        return;
    const qint64 elapsed = started_.elapsed();
    if (elapsed < CalibrationScript::StopWindowDelayMs || !qobject_cast<QApplication *>(qApp))
        return;
    if (!form_) {
        form_ = std::make_unique<TScriptStopForm>();
        connect(form_.get(), &TScriptStopForm::stopRequested, this, [this] { engine_->Stop(); });
        current_form = form_.get();
        form_->show();
    }
    if (elapsed - lastEvents_ >= EventIntervalMs) {
        lastEvents_ = elapsed;
        QCoreApplication::processEvents();
    }
}

// The engine is freed when the main window closes: not under a running script.
bool ScriptRunWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && qobject_cast<QMainWindow *>(watched)) {
        event->ignore();
        if (form_) {
            form_->raise();
            form_->activateWindow();
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}
