#include "htmlui/htm_splash_dlg.h"

#include <chrono>
#include <thread>

#include "archive/deliberate_waits.h"

CHTMSplashDlg::CHTMSplashDlg() : CHTMDialog() {}

bool CHTMSplashDlg::OnInitPage() {
    // The body is the dialog's own event handler and sees the click area's clicks before it: a second
    // attachment to the click area would only hand each click over twice.
    m_versionType = m_body.FindFirst("#versionType");
    m_versionInfo = m_body.FindFirst("#versionInfo");
    m_clickArea = m_body.FindFirst("#clickArea");
    if (m_leftOffset >= 0) m_versionInfo.SetStyle("left", std::to_string(m_leftOffset) + "px");
    SetSize(kWidth, kHeight);
    m_clickArea.SetStyle("width", std::to_string(kWidth) + "px");
    m_clickArea.SetStyle("height", std::to_string(kHeight) + "px");
    // The engine paints a body's background over the body's own box only: the box covers the window.
    m_body.SetStyle("width", std::to_string(kWidth) + "px");
    m_body.SetStyle("height", std::to_string(kHeight) + "px");
    m_body.SetStyle("background-image", "url(" + GetBackgroundImage() + ")");
    UpdateVersionText();
    CenterOnOwner();
    return true;
}

void CHTMSplashDlg::UpdateVersionText() {
    SHTMVersionRecord record;
    if (m_versionInfo.IsEmpty() || !GetVersionRecord(record)) return;
    m_versionInfo.SetHtml(HtmlEscape(FormatVersion(record), false), 0);
}

std::string CHTMSplashDlg::FormatVersion(const SHTMVersionRecord& record) {
    std::string text = "Version: " + std::to_string(record.fileVersionMS >> 16) + "." +
                       std::to_string(record.fileVersionMS & 0xFFFFu) + "." +
                       std::to_string(record.fileVersionLS >> 16) + "." +
                       std::to_string(record.fileVersionLS & 0xFFFFu);
    if (const unsigned code = record.buildCode; code != 0) {
        if (code <= 999) text += " Intern";
        else if (code <= 1999) text += " Alfa";
        else if (code <= 2999) text += " Beta";
        else if (code < 4000) text += " RC";
        else if (code < 5000) text += " HotFix";
        if (code % 1000 != 0) text += std::to_string(code % 1000) + " ";
    }
    if (record.debug) text += " ** QSS_DEBUG **";
    return text;
}

void CHTMSplashDlg::ShowSplash(bool show, QWidget* owner) {
    if (!IsOpen()) ShowModeless(owner, show);
    if (!IsOpen()) return;
    SetWindowTimer(kPumpTimer, show ? kPumpTimerMs : 0);
    Window()->setVisible(show);
}

void CHTMSplashDlg::WaitForDisplay() {
    // Each round ends on a fixed tick from the start, so that a late wake-up or a slow pump is not added
    // fifty times over: the wait stays about one second on a loaded machine too.
    const auto start = std::chrono::steady_clock::now();
    deliberate_waits::CWait wait;
    wait.Open();
    for (int round = 1; round <= 50; ++round) {
        deliberate_waits::Asleep();
        std::this_thread::sleep_until(start + std::chrono::milliseconds(20 * round));
        deliberate_waits::Awake();
        PumpMessages();
    }
}

bool CHTMSplashDlg::OnTimer(unsigned id) {
    if (!IsVisible()) {
        SetWindowTimer(id, 0);
    } else if (id == kPumpTimer) {
        PumpMessages();
    }
    return true;
}

void CHTMSplashDlg::OnClick() {
    if (!IsOpen()) ShowModeless(nullptr, false);
    SetWindowTimer(kPumpTimer, 0);
    if (Window()) Window()->hide();
}
