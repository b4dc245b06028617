#include "views/FindResultList.h"

#include <QItemSelectionModel>

#include "model/Search.h"

namespace {

// No row can show more characters than this: a longer text is cut at the
// row's end all the same, and a note of megabytes would be measured whole
// at every paint.
constexpr qsizetype kShownLength = 10'000;

// Below this many hits the old list goes at once.
constexpr qsizetype kFreeLaterLines = 1'000;

QString ShownResultLine(QStringView dataLine)
{
    // A shown character of the note takes at most two of the data line.
    const qsizetype source = dataLine.indexOf(QLatin1Char('=')) + 1 + 2 * kShownLength + 2;
    if (dataLine.size() <= source)
        return FindResultLine(dataLine);
    QString line = FindResultLine(dataLine.first(source));
    line.truncate(kShownLength);
    if (line.back().isHighSurrogate())
        line.chop(1);
    return line;
}

} // namespace

void FindResultModel::SetHitLines(QStringList hitLines)
{
    beginResetModel();
    HitLines.swap(hitLines);
    endResetModel();
    // Letting go of many thousand shared lines touches each of them: that
    // waits until the new hits are on screen.
    if (hitLines.size() > kFreeLaterLines)
        QMetaObject::invokeMethod(
            this, [previous = std::move(hitLines)] { Q_UNUSED(previous); }, Qt::QueuedConnection);
}

QModelIndex FindResultModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || row >= HitLines.size() || column != 0 || parent.isValid())
        return QModelIndex();
    return createIndex(row, column);
}

int FindResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(HitLines.size());
}

QVariant FindResultModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= HitLines.size())
        return QVariant();
    return ShownResultLine(HitLines.at(index.row()));
}

QString FindResultModel::ResultLine(int row) const
{
    return row >= 0 && row < HitLines.size() ? FindResultLine(HitLines.at(row)) : QString();
}

FindResultList::FindResultList(QWidget *parent)
    : QListView(parent)
    , ResultModel(new FindResultModel(this))
{
    setModel(ResultModel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Every result is one line in one font; without this the list measures
    // each of many thousand hits.
    setUniformItemSizes(true);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FindResultList::itemSelectionChanged);
}

void FindResultList::SetHitLines(QStringList hitLines)
{
    ResultModel->SetHitLines(std::move(hitLines));
}

int FindResultList::count() const
{
    return ResultModel->rowCount();
}

QString FindResultList::text(int row) const
{
    return ResultModel->ResultLine(row);
}

QStringList FindResultList::Texts() const
{
    QStringList lines;
    const int rows = count();
    lines.reserve(rows);
    for (int row = 0; row < rows; ++row)
        lines.append(text(row));
    return lines;
}

void FindResultList::setCurrentRow(int row)
{
    setCurrentIndex(ResultModel->index(row));
}

int FindResultList::SelectedRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() && selectionModel()->isSelected(current) ? current.row() : -1;
}
