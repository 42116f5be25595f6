#pragma once

#include <QStringList>

// The program's start and end, in their fixed order. main() runs them; tests run them in-process with the message
// seam answering, so no start ever waits for a click.

// Before the application object exists: the headless "/sendmail" run needs no display, so with none it uses the
// offscreen platform.
void prepare_platform(int argc, char *argv[]);

struct StartResult
{
    bool quit = false;   // end without running the message loop (cancelled login, "/sendmail")
    int exitCode = 0;
};

// From the identity and user data folder to the last singleton: DataModule1, MainForm (whose creation reads the
// settings, connects, and either sends the overdue e-mail or logs the user in), then the other forms. The remaining
// forms are created in every case.
// How much the start reads: everything, or (the window's start, which shows the main window next) only what the
// Overdue page shows, the other pages' gages after the window's first paint or when first asked for.
enum class StartReading { Everything, OverdueFirst };
StartResult start_application(const QStringList &arguments, StartReading reading = StartReading::Everything);

// Destroys the singletons in reverse order (after the message loop, or after a start that ended).
void finish_application();

// The whole run: start, then the message loop with the main window shown unless the start ended the program.
int run_application(const QStringList &arguments);
