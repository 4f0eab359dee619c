/*
 * Backs the mode list view with a flat model over a ModeNames store. The box forwards counting,
 * reading, adding and clearing to the model, and the model reports changes through Qt's reset and
 * insert notifications, so the view asks only for the rows it draws. At most one item is selected.
 */
#include "mode_list_box.h"

#include <QItemSelectionModel>

namespace corvanel {

// Only the invisible root has children: a valid parent gets 0, which keeps the list flat.
int ModeNamesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(names_.size());
}

QVariant ModeNamesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= names_.size()) return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    return names_.at(index.row()).toString();
}

QString ModeNamesModel::text(int row) const {
    return row >= 0 && row < names_.size() ? names_.at(row).toString() : QString();
}

void ModeNamesModel::append(const ModeNames& names) {
    if (names.isEmpty()) return;
    // Filling an empty model swaps the whole store in under one reset instead of announcing rows
    // one range at a time.
    if (names_.isEmpty()) {
        beginResetModel();
        names_ = names;
        endResetModel();
        return;
    }
    const int first = rowCount();
    // Rows are announced before they exist: with 3 rows and 2 new names the range is 3 to 4.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(names.size()) - 1);
    for (qsizetype i = 0; i < names.size(); ++i) names_.append(names.at(i));
    endInsertRows();
}

void ModeNamesModel::clear() {
    beginResetModel();
    names_ = ModeNames();
    endResetModel();
}

ModeListBox::ModeListBox(QWidget* parent) : QListView(parent) {
    // The model is set before the connect because setModel gives the view a new selection model,
    // and the signal must come from that one.
    setModel(&model_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ModeListBox::itemSelectionChanged);
}

int ModeListBox::count() const { return model_.rowCount(); }

QString ModeListBox::text(int row) const { return model_.text(row); }

void ModeListBox::addItems(const ModeNames& names) { model_.append(names); }

void ModeListBox::clear() { model_.clear(); }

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
