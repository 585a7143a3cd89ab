// The reference of the start-up benchmark (bench_shell): a minimal Qt widgets program that does the least a
// start to the first painted preview must do, with Qt, SQLite and zlib alone. It opens the library file,
// copies it into memory as the program's reader does (bench/reference_memory_copy.h), inflates one object's
// stored data, and shows a window with a tool bar, a tree of the library's objects and one page, whose
// display list and pictures (written by the benchmark from the program's own first page) it paints with
// plain QPainter calls at the page's fitted scale; it quits on that first paint.
// Usage: start_reference <library file> <object id> <page list file>. On its first paint it prints
// "rows <memory rows> inflated <bytes> items <items painted>" (the answers the benchmark compares) and
// ends with 0; 2 when its input cannot be read.
#include <sqlite3.h>
#include <zlib.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QMainWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bare_page_painter.h"
#include "bench/reference_memory_copy.h"

namespace {

// The object's stored data inflated: a stored blob ends with its zlib stream, which its expanded and
// stored sizes (little-endian) stand just before. -1 when there is none that inflates to its size.
long long InflateObject(sqlite3* db, const std::string& id) {
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(db, "SELECT fData FROM main.tObjData WHERE fObjId=?", -1, &read, nullptr);
    sqlite3_bind_text(read, 1, id.c_str(), -1, SQLITE_STATIC);
    long long inflated = -1;
    if (sqlite3_step(read) == SQLITE_ROW) {
        const auto* blob = static_cast<const uint8_t*>(sqlite3_column_blob(read, 0));
        const size_t size = static_cast<size_t>(sqlite3_column_bytes(read, 0));
        const auto le32 = [blob](size_t at) {
            return uint32_t(blob[at]) | uint32_t(blob[at + 1]) << 8 | uint32_t(blob[at + 2]) << 16 |
                   uint32_t(blob[at + 3]) << 24;
        };
        for (size_t at = 0; at + 8 <= size && at < 64 && inflated < 0; ++at) {
            if (at + 8 + le32(at + 4) != size) continue;
            std::vector<uint8_t> plain(le32(at));
            uLongf produced = plain.size();
            uLong consumed = le32(at + 4);
            if (uncompress2(plain.data(), &produced, blob + at + 8, &consumed) == Z_OK &&
                produced == plain.size())
                inflated = static_cast<long long>(produced);
        }
    }
    sqlite3_finalize(read);
    return inflated;
}

// The page on a grey desk, fitted to the widget's height; quits once it has been painted.
class CPageWidget : public QWidget {
public:
    CPageWidget(const SPrintPage& page, const bare_page::Pictures& pictures, std::string answers)
        : m_page(page), m_pictures(pictures), m_answers(std::move(answers)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(128, 128, 128));
        const double scale = (height() - 20.0) / m_page.height;
        const QRect paper(10, 10, int(m_page.width * scale), int(m_page.height * scale));
        painter.fillRect(paper, Qt::white);
        painter.setClipRect(paper);
        painter.translate(paper.topLeft());
        painter.scale(scale, scale);
        const int drawn = bare_page::PaintPage(painter, m_page, m_pictures);
        if (m_painted) return;
        m_painted = true;
        std::printf("%s items %d\n", m_answers.c_str(), drawn);
        std::fflush(stdout);
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    }

private:
    const SPrintPage& m_page;
    const bare_page::Pictures& m_pictures;
    std::string m_answers;
    bool m_painted = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 4) return 2;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        !reference_copy::CopyIntoMemory(db)) {
        return 2;
    }
    const long long inflated = InflateObject(db, argv[2]);
    SPrintPage page;
    bare_page::EncodedPictures encoded;
    std::ifstream list(argv[3], std::ios::binary);
    if (inflated < 0 || !bare_page::ReadPage(list, page, encoded)) return 2;
    // Each picture decoded once, as the program keeps its decoded pictures.
    bare_page::Pictures pictures;
    for (const auto& [id, bytes] : encoded) {
        QImage image;
        image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
        pictures.emplace_back(id, std::move(image));
    }

    QMainWindow window;
    QToolBar* bar = window.addToolBar("Objects");
    bar->setMovable(false);
    auto* views = new QComboBox;
    views->addItems({"Data sheet", "Doors", "Service points"});
    bar->addWidget(views);
    bar->addAction("Print");
    auto* splitter = new QSplitter;
    auto* tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    sqlite3_stmt* objects = nullptr;
    sqlite3_prepare_v2(db, "SELECT fObjId, fDesignation FROM memDB.tObjData ORDER BY fDesignation", -1,
                       &objects, nullptr);
    QList<QTreeWidgetItem*> items;
    while (sqlite3_step(objects) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(objects, 1));
        items.append(new QTreeWidgetItem(QStringList(QString::fromUtf8(name ? name : ""))));
    }
    sqlite3_finalize(objects);
    tree->addTopLevelItems(items);
    splitter->addWidget(tree);
    const std::string answers =
        "rows " + std::to_string(reference_copy::MemoryRows(db)) + " inflated " + std::to_string(inflated);
    splitter->addWidget(new CPageWidget(page, pictures, answers));
    splitter->setSizes({284, 996});
    window.setCentralWidget(splitter);
    window.resize(1280, 860);
    window.show();
    const int code = QApplication::exec();
    sqlite3_close(db);
    return code;
}
