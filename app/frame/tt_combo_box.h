#pragma once
// The search box of the top bar: a combo box whose texts (its edit text and the entries of its drop-down
// list) show in full in a small popup above them when they are wider than the space they have, for at
// most 9 seconds or until the pointer leaves the text. Every box shares one popup.

#include <QComboBox>
#include <QString>

class QAbstractItemView;
class QLabel;
class QModelIndex;

// Where an item view shows an entry's text: the entry less the margin its painting leaves on either side
// of the text, as far as it lies in sight. A text wider than this shows cut (elided, or cut at the view's
// edge); the search box's list and the selection tree give such a text its tip.
QRect EntryTextInSight(const QAbstractItemView& view, const QModelIndex& index);

class CTTComboBox : public QComboBox {
public:
    static constexpr int kTipMilliseconds = 9000;

    explicit CTTComboBox(QWidget* parent = nullptr);
    ~CTTComboBox() override;

    // Shows text over area (in this box's or a part's coordinates of `owner`) when it does not fit;
    // hides the popup otherwise. True when the popup shows.
    bool ShowTextTip(QWidget* owner, const QRect& area, const QString& text);
    void HideTextTip();
    // The shared popup (null before the first box is made).
    static QLabel* Popup();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The popup shows this box's text of `part` (the box or its list) and the pointer is over that part.
    bool IsTipOver(const QWidget* part) const;

    int m_lastEntry = -1;
};
