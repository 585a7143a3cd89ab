// The program as run by a user who answers every message box with OK as soon as it is up, after writing
// its text on standard output. Everything else is the program's own, its exit code too.

#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdio>

#include "app/dialogs/message_box_dlg.h"
#include "app/startup/tarvik_app.h"

namespace {

// Called as the program makes its application object, before its start-up.
void AnswerMessageBoxes() {
    auto* poll = new QTimer(QCoreApplication::instance());
    QObject::connect(poll, &QTimer::timeout, [] {
        auto* box = dynamic_cast<CMessageBoxDlg*>(QApplication::activeModalWidget());
        if (!box) return;
        std::printf("%s\n", box->MessageEdit()->toPlainText().toStdString().c_str());
        std::fflush(stdout);
        box->done(MessageBoxResult::kOk);
    });
    poll->start(10);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(AnswerMessageBoxes)

int main(int argc, char** argv) { return RunHangrel(argc, argv); }
