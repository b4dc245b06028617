#pragma once
// FindListBox: the search hits as a list view over the data lines found. A
// row's text, FindResultLine of its data line, is made only when the row is
// shown, so that filling the list costs the same for ten hits or a hundred
// thousand.
#include <QAbstractListModel>
#include <QListView>
#include <QStringList>

class FindResultModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    // Replaces every row; hitLines are data lines "key=text".
    void SetHitLines(QStringList hitLines);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // The view asks for every row's index when it lays the list out: without
    // the base class's round of virtual checks that costs a hundred
    // thousand calls less.
    QModelIndex index(int row, int column = 0,
                      const QModelIndex &parent = QModelIndex()) const override;
    // What a row shows: its result line, cut where no row is that wide.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The whole result line of row; empty for a row that does not exist.
    QString ResultLine(int row) const;

private:
    QStringList HitLines;
};

class FindResultList : public QListView {
    Q_OBJECT
public:
    explicit FindResultList(QWidget *parent = nullptr);

    void SetHitLines(QStringList hitLines);
    void clear() { SetHitLines({}); }
    int count() const;
    // The result line of row; empty for a row that does not exist.
    QString text(int row) const;
    // Every result line, top to bottom.
    QStringList Texts() const;
    void setCurrentRow(int row);
    // The current row when it is selected, or -1.
    int SelectedRow() const;

signals:
    void itemSelectionChanged();

private:
    FindResultModel *ResultModel;
};
