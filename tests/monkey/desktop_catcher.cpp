/*
 * Catches every address the program would open for the listed schemes, and every HTML dialog link,
 * and records it in a list instead; construction installs the handlers and destruction removes
 * them.
 */
#include "tests/monkey/desktop_catcher.h"

#include <QDesktopServices>

#include "htmlui/htm_dialog.h"

namespace {
const char* const kSchemes[] = {"file", "http", "https", "mailto", "ftp"};
}

CDesktopCatcher::CDesktopCatcher() {
    // QDesktopServices calls the handler by method name, which is why Open is Q_INVOKABLE.
    for (const char* scheme : kSchemes) QDesktopServices::setUrlHandler(scheme, this, "Open");
    CHTMDialog::SetUrlOpener([this](const QUrl& url) {
        Open(url);
        return true;
    });
}

CDesktopCatcher::~CDesktopCatcher() {
    // The opener's lambda holds this, so it is cleared before the object goes.
    CHTMDialog::SetUrlOpener(nullptr);
    for (const char* scheme : kSchemes) QDesktopServices::unsetUrlHandler(scheme);
}

void CDesktopCatcher::Open(const QUrl& url) { m_opened.push_back(url); }
