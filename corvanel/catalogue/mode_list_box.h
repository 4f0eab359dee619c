#pragma once
// The mode list box: a list view over the mode names themselves, with no item object per
// mode, so a catalogue of many thousands of modes costs little memory and time. It offers
// the few list-box operations the mode manager uses.

#include <QListView>
#include <QStringList>
#include <QStringListModel>

namespace corvanel {

class ModeListBox : public QListView {
    Q_OBJECT
public:
    explicit ModeListBox(QWidget* parent = nullptr);

    int count() const;
    QString text(int row) const;
    // Appends the names as new last items, in order.
    void addItems(const QStringList& names);
    // Removes every item; no item is selected afterwards.
    void clear();
    // Selects the item of `row` (none for -1).
    void setCurrentRow(int row);
    // The row of the selected item, or -1.
    int selectedRow() const;

signals:
    // Every change of the selection, by mouse, keys or the program.
    void itemSelectionChanged();

private:
    QStringListModel model_;
};

}  // namespace corvanel
