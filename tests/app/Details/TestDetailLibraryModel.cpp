// The one item model every detail library view reads: the tree in display order, what each
// item tells, and the changes it passes on from the controller.
#include "Details/DetailLibraryModel.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

class ModelSettings : public DetailLibrarySettings
{
public:
    QVariant value(const QString& key) const override { return values.value(key); }
    void setValue(const QString& key, const QVariant& value) override { values.insert(key, value); }
    QVariantMap values;
};

// Builds a detail with one two-point line markup and a fixed capture time. Only the name differs
// between the details a test adds.
DetailRecord detailNamed(const QString& name)
{
    DetailRecord record;
    record.name = name;
    record.capturedAt = 100;
    Markup line;
    line.kind = MarkupKind::line;
    line.points = {PagePoint{0, 0}, PagePoint{40, 20}};
    record.markups = {line};
    return record;
}

bool treeLanded(DetailLibraryController& controller)
{
    // The spy is created on each call, so a rootChanged emitted before this call is not seen.
    QSignalSpy spy(&controller, &DetailLibraryController::rootChanged);
    // Returns false after ten seconds without a landed scan, which the callers wrap in QVERIFY.
    return spy.wait(10000);
}

// Each item's name at its depth, depth first.
QStringList outline(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex())
{
    // Each line is indented by DepthRole spaces and gets a "+" for folders. For example, Steel at
    // depth 1 under Beams 9 reads " +Steel". The recursion places every item's children directly
    // after it.
    QStringList lines;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        const QString mark = index.data(DetailLibraryModel::IsFolderRole).toBool() ? QStringLiteral("+") : QString();
        lines.append(QString(index.data(DetailLibraryModel::DepthRole).toInt(), u' ') + mark +
                     index.data().toString());
        lines += outline(model, index);
    }
    return lines;
}

} // namespace

class TestDetailLibraryModel : public QObject
{
    Q_OBJECT

private slots:
    // Folder order is the locale's, as a file browser sorts names.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    void theTreeInDisplayOrder();
    void previewsAndExpansionAreTold();
};

void TestDetailLibraryModel::theTreeInDisplayOrder()
{
    QTemporaryDir dir;
    const DetailLibraryStore store(dir.path());
    // "Beams 9" and "beams 10" differ both in case and in the width of their numbers, so the
    // expected outline checks the locale-aware name sort.
    const QString beams = store.createFolder(QStringLiteral("Beams 9"), store.rootDirectory());
    store.createFolder(QStringLiteral("beams 10"), store.rootDirectory());
    const QString steel = store.createFolder(QStringLiteral("Steel"), beams);
    // Without a folder the detail lands in the Inbox, as the outline below shows.
    store.add(detailNamed(QStringLiteral("Eaves")));
    store.add(detailNamed(QStringLiteral("Haunch")), beams);
    store.add(detailNamed(QStringLiteral("Splice")), steel);
    // Passing the root explicitly makes the detail one of the library's own, listed after every
    // folder.
    store.add(detailNamed(QStringLiteral("Loose")), store.rootDirectory());
    ModelSettings settings;
    DetailLibraryController controller(settings, store);
    DetailLibraryModel model(controller);
    // Checks the model's rowCount, index and parent consistency on every change and reports any
    // failure through QtTest.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0); // before the first scan lands
    QVERIFY(treeLanded(controller));

    // The Inbox first, folders by name as a file browser sorts them, then the library's own
    // details; in a folder its details before its subfolders.
    QCOMPARE(outline(model), (QStringList{"+Inbox", "Eaves", "+Beams 9", "Haunch", " +Steel", " Splice",
                                          "+beams 10", "Loose"}));
    const QModelIndex inbox = model.index(0, 0);
    QVERIFY(inbox.data(DetailLibraryModel::IsInboxRole).toBool());
    QCOMPARE(inbox.data(DetailLibraryModel::FolderKeyRole).toString(), QStringLiteral("/Inbox"));
    // Folder keys are paths relative to the library root and start with "/".
    const QModelIndex beamsIndex = model.indexOfFolder(QStringLiteral("/Beams 9"));
    // The count of 2 is Haunch plus Splice inside Steel, so a folder's count includes its
    // subfolders' details.
    QCOMPARE(beamsIndex.data(DetailLibraryModel::DetailCountRole).toInt(), 2);
    QVERIFY(!beamsIndex.data(DetailLibraryModel::IsInboxRole).toBool());
    QCOMPARE(beamsIndex.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Beams 9, 2 details"));
    QCOMPARE(model.indexOfFolder(QStringLiteral("/beams 10")).data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("beams 10, 0 details"));

    // Takes the only detail under Steel, reads its file name from fileURL, joins that name to
    // Steel's path, and looks it up again. This checks that indexOfDetail round-trips to the same
    // row.
    const QModelIndex splice = model.indexOfDetail(QDir(steel).filePath(
        QFileInfo(model.entry(model.detailIndexes(model.indexOfFolder(QStringLiteral("/Beams 9/Steel"))).first())
                      ->fileURL)
            .fileName()));
    QCOMPARE(splice.data().toString(), QStringLiteral("Splice"));
    QCOMPARE(splice.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Splice"));
    QCOMPARE(splice.data(DetailLibraryModel::FolderKeyRole).toString(), QStringLiteral("/Beams 9/Steel"));
    QCOMPARE(model.parent(splice), model.indexOfFolder(QStringLiteral("/Beams 9/Steel")));
    QCOMPARE(model.entry(splice)->record.name, QStringLiteral("Splice"));
    // folder() returns nothing for a detail's index.
    QVERIFY(!model.folder(splice));
    // Without a parent, detailIndexes covers the whole tree: Eaves, Haunch, Splice and Loose.
    QCOMPARE(model.detailIndexes().size(), 4);
    QCOMPARE(model.detailIndexes(beamsIndex).size(), 2);

    // A landed rescan resets the model to the disk's tree.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // The spy is created before the reload so that the reset from this rescan is caught.
    store.add(detailNamed(QStringLiteral("Ridge")), beams);
    controller.reload();
    QVERIFY(treeLanded(controller));
    QCOMPARE(reset.size(), 1);
    // The count is now 3: Haunch, Ridge and Splice.
    QCOMPARE(model.indexOfFolder(QStringLiteral("/Beams 9")).data(DetailLibraryModel::DetailCountRole).toInt(), 3);
}

void TestDetailLibraryModel::previewsAndExpansionAreTold()
{
    QTemporaryDir dir;
    const DetailLibraryStore store(dir.path());
    store.add(detailNamed(QStringLiteral("Eaves")));
    ModelSettings settings;
    DetailLibraryController controller(settings, store);
    DetailLibraryModel model(controller);
    QVERIFY(treeLanded(controller));
    // Eaves is row 0 under the Inbox, which is row 0 of the root, because store.add without a
    // folder puts it in the Inbox.
    const QModelIndex eaves = model.index(0, 0, model.index(0, 0));
    QVERIFY(model.entry(eaves));

    // The first paint finds no preview and does not wait; its landing tells the row.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QVERIFY(!eaves.data(Qt::DecorationRole).isValid());
    // Polls while the event loop runs until the preview's dataChanged arrives.
    QTRY_VERIFY(!changed.isEmpty());
    QCOMPARE(changed.first().at(0).toModelIndex(), eaves);
    // The third dataChanged argument is the list of roles, and it must name DecorationRole alone.
    QCOMPARE(changed.first().at(2).value<QList<int>>(), QList<int>{Qt::DecorationRole});
    QCOMPARE(eaves.data(Qt::DecorationRole).value<QImage>().deviceIndependentSize(), QSizeF(48, 32));

    changed.clear();
    const QModelIndex inbox = model.index(0, 0);
    // With empty settings the Inbox starts expanded.
    QVERIFY(inbox.data(DetailLibraryModel::ExpandedRole).toBool());
    controller.setFolderExpanded(*model.folder(inbox), false);
    QVERIFY(!inbox.data(DetailLibraryModel::ExpandedRole).toBool());
    // Exactly one dataChanged is expected, and it is for the folder's own row.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex(), inbox);
}

QTEST_MAIN(TestDetailLibraryModel)
#include "TestDetailLibraryModel.moc"
