#pragma once
// The mode list box: a list view over the mode names kept end to end in one text, with no
// item object or string per mode, so a catalogue of many thousands of modes costs little
// memory and time. It offers the few list-box operations the mode manager uses.

#include <QAbstractListModel>
#include <QListView>

#include "corvanel/catalogue/mode_list_file.h"

namespace corvanel {

// The names as a read-only list model: each item's text is made when the view asks for it.
class ModeNamesModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    QString text(int row) const;
    void append(const ModeNames& names);
    void clear();

private:
    ModeNames names_;
};

class ModeListBox : public QListView {
    Q_OBJECT
public:
    explicit ModeListBox(QWidget* parent = nullptr);

    int count() const;
    QString text(int row) const;
    // Appends the names as new last items, in order.
    void addItems(const ModeNames& names);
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
    ModeNamesModel model_;
};

}  // namespace corvanel
