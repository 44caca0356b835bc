// The log report's peer: a small Qt program that reads the same entries as
// TAB-separated text (level, date, time, text) into a QTreeView, sizes its
// columns to their contents (Qt's own sizing), paints it once offscreen and
// ends, as logreport_fill does with Uplinker's log. uplinkerbench.py times
// both as whole processes.
//   logtext_view log.txt   (prints the rows shown)
#include <QAbstractTableModel>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QTreeView>

#include <array>
#include <cstdio>
#include <vector>

namespace {

class TextLog : public QAbstractTableModel {
public:
    bool Load(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray all = file.readAll();
        for (const QByteArray& line : all.split('\n')) {
            if (line.isEmpty())
                continue;
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() != 4)
                return false;
            rows_.push_back({QString::fromUtf8(fields[0]), QString::fromUtf8(fields[1]), QString::fromUtf8(fields[2]),
                             QString::fromUtf8(fields[3])});
        }
        return true;
    }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return rows_[std::size_t(index.row())][std::size_t(index.column())];
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char* names[] = {"Level", "Date", "Time", "Description"};
        return orientation == Qt::Horizontal && role == Qt::DisplayRole ? QVariant(names[section]) : QVariant();
    }

private:
    std::vector<std::array<QString, 4>> rows_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TextLog model;
    if (argc != 2 || !model.Load(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "usage: logtext_view log.txt\n");
        return 1;
    }
    QTreeView view;
    view.setRootIsDecorated(false);
    view.setUniformRowHeights(true);
    view.setModel(&model);
    view.resize(800, 500);
    view.show();
    for (int column = 0; column < 4; ++column)
        view.resizeColumnToContents(column);
    view.viewport()->repaint();
    std::printf("%d\n", model.rowCount({}));
    return 0;
}
