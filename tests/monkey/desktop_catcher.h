#pragma once
// Stands in for the desktop's handlers while the monkey runs: every address the program hands to the
// desktop (the help file, a written PDF, a support address, a link of an HTML dialog) is counted here and
// opens nothing.

#include <QObject>
#include <QUrl>
#include <vector>

class CDesktopCatcher : public QObject {
    Q_OBJECT
public:
    // Takes over the desktop's handlers for the schemes the program opens, and the HTML dialogs' links.
    CDesktopCatcher();
    ~CDesktopCatcher() override;

    Q_INVOKABLE void Open(const QUrl& url);
    const std::vector<QUrl>& Opened() const { return m_opened; }

private:
    std::vector<QUrl> m_opened;
};
