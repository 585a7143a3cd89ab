#pragma once
// One Qt application for a whole test program, made on first use. Without a display the tests run on
// Qt's offscreen platform.

#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>

inline QApplication& TestApplication() {
    static QApplication* app = [] {
        // A test program may have made its application already (a global test environment).
        if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "hangrel-test";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Runs the event loop until the condition holds or the time is up; true when it held.
template <class F>
bool ProcessEventsUntil(F condition, int maxMilliseconds = 3000) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > maxMilliseconds) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs the event loop for a while (for a timer of the program to run out).
inline void ProcessEventsFor(int milliseconds) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 10);
}
