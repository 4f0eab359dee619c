#include "mode_list_box.h"

#include <QItemSelectionModel>

namespace corvanel {

ModeListBox::ModeListBox(QWidget* parent) : QListView(parent) {
    setModel(&model_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ModeListBox::itemSelectionChanged);
}

int ModeListBox::count() const { return model_.rowCount(); }

QString ModeListBox::text(int row) const { return model_.index(row).data().toString(); }

void ModeListBox::addItems(const QStringList& names) {
    if (names.isEmpty()) return;
    if (model_.rowCount() == 0) {
        model_.setStringList(names);
        return;
    }
    const int first = model_.rowCount();
    model_.insertRows(first, static_cast<int>(names.size()));
    for (int i = 0; i < names.size(); ++i) model_.setData(model_.index(first + i), names[i]);
}

void ModeListBox::clear() { model_.setStringList({}); }

void ModeListBox::setCurrentRow(int row) {
    if (row < 0) {
        selectionModel()->clear();
        return;
    }
    setCurrentIndex(model_.index(row));
}

int ModeListBox::selectedRow() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

}  // namespace corvanel
