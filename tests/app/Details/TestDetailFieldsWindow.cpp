// The companies, types and tags window, used as a user uses it: a click in a value's field
// and typing renames it, the row's "…" menu combines or removes it after asking, Escape
// leaves everything as it was.
#include "ShellTestSupport.h"

#include "DetailLibrary/DetailLibraryStore.h"
#include "Details/AppDetailLibrary.h"
#include "Details/DetailFieldsDelegate.h"
#include "Details/DetailFieldsModel.h"
#include "Details/DetailFieldsView.h"
#include "Details/DetailFieldsWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QDirIterator>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// One detail as a test states it: a nullopt company leaves the detail without a company, and an
// empty tag list leaves it untagged. fill turns each one into a DetailRecord.
struct FieldsDetail
{
    QString name;
    std::optional<QString> company;
    QStringList tags;
};

// Every detail file's path and bytes: equal before and after means nothing was written.
QMap<QString, QByteArray> librarySnapshot(const QString& root)
{
    QMap<QString, QByteArray> files;
    // Walks subdirectories too, so a detail the store files in a folder is still caught; only
    // files matching the detail extension are read.
    QDirIterator it(root, {QStringLiteral("*.ambrelithdetail")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // A file that fails to open is left out of the map instead of failing the snapshot.
        if (file.open(QIODevice::ReadOnly))
            files.insert(path, file.readAll());
    }
    // Keys are full paths, so comparing two snapshots also catches a file that was added, removed
    // or moved, not only changed bytes.
    return files;
}

// The alert a modal run shows, answered with the button of the given title once it appears.
struct AlertAnswer
{
    QString text;
    QString informative;
    QString defaultButton;
    // Set only when a button with the wanted title was found and clicked. Otherwise the box is
    // rejected, this stays false, and the test's QTRY_VERIFY on it fails after its timeout.
    bool answered = false;
};

// Must be called before the click that brings up the alert: the modal run blocks the test, and
// this timer's 20 ms ticks fire inside that modal event loop. The timer has no parent and deletes
// itself once it has found a visible box.
void answerNextAlert(AlertAnswer& answer, const QString& button)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    // The lambda holds answer by reference, so the AlertAnswer must live until the alert is
    // answered; each test keeps its AlertAnswer as a local until after its QTRY_VERIFY.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &answer, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // No modal widget, or one that is not a visible QMessageBox: try again on the next tick.
        if (!box || !box->isVisible())
            return;
        // Stopped before clicking, because the click ends the modal run, and a later tick must not
        // catch an alert that follows.
        timer->stop();
        timer->deleteLater();
        answer.text = box->text();
        answer.informative = box->informativeText();
        // A box without a default button records an empty string.
        answer.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        for (QAbstractButton* candidate : box->buttons()) {
            if (candidate->text() == button) {
                answer.answered = true;
                QTest::mouseClick(candidate, Qt::LeftButton);
                return;
            }
        }
        // No button had that title: rejecting it as Escape would keeps the test from hanging in
        // the modal loop.
        box->reject();
    });
    timer->start();
}

// Clicks an entry of an open menu by its title.
bool clickMenuEntry(QMenu* menu, const QString& title)
{
    // The first action whose text matches exactly is clicked; false when none matches, which the
    // tests check with QVERIFY.
    for (QAction* action : menu->actions()) {
        if (action->text() == title) {
            // The pointer moves there first, as a user's would. For "Combine into" the click is
            // expected to open the submenu, which combineAsks then waits for.
            QTest::mouseMove(menu, menu->actionGeometry(action).center());
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return true;
        }
    }
    return false;
}

// Every action's text, in order, so the exact-list comparisons also catch an added entry or a
// change of order.
QStringList menuTitles(QMenu* menu)
{
    QStringList titles;
    for (QAction* action : menu->actions())
        titles << action->text();
    return titles;
}

} // namespace

// One ShellEnvironment and one temporary library directory serve the whole run. Each test rebuilds
// the directory's details with fill and works through the window that DetailFieldsWindow::shared()
// keeps, so a test may find the window already open from the test before.
class TestDetailFieldsWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellEnvironment> m_env;
    // QTemporaryDir removes the directory and its contents when the test object is destroyed.
    QTemporaryDir m_library;

    DetailLibraryController& controller() { return AppDetailLibrary::shared().controller(); }
    // canonicalFilePath resolves symbolic links, so the store and the snapshots spell the root the
    // same way. It is empty if the directory does not exist.
    QString root() const { return QFileInfo(m_library.path()).canonicalFilePath(); }

    // Replaces the library's details and waits until the window lists them.
    bool fill(const QList<FieldsDetail>& details)
    {
        // Deletes the previous test's detail files first, so counts such as usageOfCompany see
        // only this test's details.
        for (const QString& path : librarySnapshot(root()).keys())
            QFile::remove(path);
        DetailLibraryStore store(root());
        for (const FieldsDetail& detail : details) {
            DetailRecord record;
            record.name = detail.name;
            record.company = detail.company;
            record.tags = detail.tags;
            // A fixed capture time; no test here reads it.
            record.capturedAt = 100;
            store.add(record);
        }
        // The spy is made before reload so that a rootChanged sent during the reload is not
        // missed.
        QSignalSpy landed(&controller(), &DetailLibraryController::rootChanged);
        controller().reload();
        // Waits up to 10 s. false lets the calling test fail through its QVERIFY.
        if (!landed.wait(10000))
            return false;
        // Lets pending events run once more after rootChanged, before the test inspects the
        // window.
        QTest::qWait(0);
        return true;
    }

    DetailFieldsView* openWindow()
    {
        DetailFieldsWindow::shared().show();
        QWidget* window = DetailFieldsWindow::shared().window();
        // qWaitForWindowExposed waits 5 s by default; nullptr tells the test the window never
        // showed.
        if (!QTest::qWaitForWindowExposed(window))
            return nullptr;
        return DetailFieldsWindow::shared().view();
    }

    // The point of a part of the value's row in the list's viewport.
    static QPoint rowPoint(DetailFieldsView* view, DetailFieldsModel::Section section, const QString& value,
                           QRect (*part)(const QRect&))
    {
        // rowOf gives -1 when the section does not list the value; the point returned then lies
        // off every row.
        const int row = view->model()->rowOf(section, value);
        if (row < 0)
            return {-1, -1};
        // Scrolling comes first: a row out of view has a visual rect outside the viewport, and a
        // click there would miss it.
        view->list()->scrollTo(view->model()->index(row));
        // part picks the piece of the row rect to aim at, such as DetailFieldsDelegate::menuRect
        // for the "…" button or fieldRect for the value's field; its centre is clicked.
        return part(view->list()->visualRect(view->model()->index(row))).center();
    }

    QMenu* openMenuOf(DetailFieldsView* view, DetailFieldsModel::Section section, const QString& value)
    {
        const QPoint at = rowPoint(view, section, value, &DetailFieldsDelegate::menuRect);
        QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, at);
        QMenu* menu = view->rowMenu();
        // rowMenu() may be null if no menu came up; that null is returned as is. A menu that does
        // not become visible in time also yields nullptr.
        if (menu && !QTest::qWaitFor([menu] { return menu->isVisible(); }))
            return nullptr;
        return menu;
    }

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<ShellEnvironment>();
        AppDetailLibrary::shared().setRootDirectory(m_library.path());
        QSignalSpy landed(&controller(), &DetailLibraryController::rootChanged);
        // The spy is made after setRootDirectory, so a rootChanged sent during that call would be
        // missed; the check then accepts a root the controller already has.
        QVERIFY(landed.wait(10000) || controller().root());
    }
    void cleanupTestCase()
    {
        // Hides the shared window before the environment it was made in is torn down.
        if (QWidget* window = DetailFieldsWindow::shared().window())
            window->hide();
        m_env.reset();
    }

    void combineAsks_data()
    {
        QTest::addColumn<int>("carrying");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("informative");
        // carrying is the number of details on "ACME". With one, the informative text switches to
        // the singular "The one detail".
        QTest::newRow("3 details, combined") << 3 << "Combine"
                                             << "3 details carrying “ACME” will carry “Acme” instead.";
        QTest::newRow("3 details, cancelled") << 3 << "Cancel"
                                              << "3 details carrying “ACME” will carry “Acme” instead.";
        QTest::newRow("1 detail, combined") << 1 << "Combine"
                                            << "The one detail carrying “ACME” will carry “Acme” instead.";
    }

    // "…" on "ACME", Combine into, "Acme": asked with the number of details; confirmed, every
    // one of them carries "Acme"; cancelled, not a byte changes.
    void combineAsks()
    {
        QFETCH(int, carrying);
        QFETCH(QString, button);
        // "Eaves" gives "Acme" as something to combine into. After combining, "Acme" counts
        // carrying + 1, e.g. 3 + 1 = 4.
        QList<FieldsDetail> details{{QStringLiteral("Eaves"), QStringLiteral("Acme"), {}}};
        for (int i = 0; i < carrying; ++i)
            details << FieldsDetail{QStringLiteral("Beam %1").arg(i), QStringLiteral("ACME"), {}};
        QVERIFY(fill(details));
        DetailFieldsView* view = openWindow();
        QVERIFY(view);
        QTRY_VERIFY(view->model()->rowOf(DetailFieldsModel::Section::companies, QStringLiteral("ACME")) >= 0);
        // Taken with the window open and before any menu, so a cancelled alert must leave exactly
        // these bytes.
        const auto before = librarySnapshot(root());

        QMenu* menu = openMenuOf(view, DetailFieldsModel::Section::companies, QStringLiteral("ACME"));
        QVERIFY(menu);
        QCOMPARE(menuTitles(menu), (QStringList{QStringLiteral("Combine into"), QStringLiteral("Remove")}));
        // The first entry's submenu lists the companies to combine into: only "Acme", since "ACME"
        // is not offered into itself.
        QMenu* into = menu->actions().first()->menu();
        QVERIFY(into);
        QCOMPARE(menuTitles(into), QStringList{QStringLiteral("Acme")});
        QVERIFY(clickMenuEntry(menu, QStringLiteral("Combine into")));
        QTRY_VERIFY(into->isVisible());
        AlertAnswer answer;
        answerNextAlert(answer, button);
        QVERIFY(clickMenuEntry(into, QStringLiteral("Acme")));
        QTRY_VERIFY(answer.answered);

        QCOMPARE(answer.text, QStringLiteral("Combine “ACME” into “Acme”?"));
        // QTEST compares against this row's "informative" column.
        QTEST(answer.informative, "informative");
        QCOMPARE(answer.defaultButton, QStringLiteral("Combine"));
        if (button == QStringLiteral("Cancel")) {
            QCOMPARE(librarySnapshot(root()), before);
            // After cancelling, every detail still carries "ACME".
            QCOMPARE(controller().usageOfCompany(QStringLiteral("ACME")), carrying);
        } else {
            QTRY_COMPARE(view->model()->rowOf(DetailFieldsModel::Section::companies, QStringLiteral("ACME")), -1);
            QCOMPARE(controller().usageOfCompany(QStringLiteral("Acme")), carrying + 1);
            const int acme = view->model()->rowOf(DetailFieldsModel::Section::companies, QStringLiteral("Acme"));
            // The row's own count must match the controller's usage, 4 for the three-detail rows.
            QCOMPARE(view->model()->row(acme).count, carrying + 1);
        }
    }

    void removeTagAsks_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("removed") << "Remove tag";
        QTest::newRow("cancelled") << "Cancel";
    }

    // A tag on one detail: the menu offers only Remove (nothing to combine with); asked, the
    // detail loses the tag but stays.
    void removeTagAsks()
    {
        QFETCH(QString, button);
        // "Ridge" has no tags, so "x" is the only tag and there are two files to count afterwards.
        QVERIFY(fill({{QStringLiteral("Eaves"), std::nullopt, {QStringLiteral("x")}},
                      {QStringLiteral("Ridge"), std::nullopt, {}}}));
        DetailFieldsView* view = openWindow();
        QVERIFY(view);
        QTRY_VERIFY(view->model()->rowOf(DetailFieldsModel::Section::tags, QStringLiteral("x")) >= 0);
        const auto before = librarySnapshot(root());

        QMenu* menu = openMenuOf(view, DetailFieldsModel::Section::tags, QStringLiteral("x"));
        QVERIFY(menu);
        // Combine into is absent because no other tag exists.
        QCOMPARE(menuTitles(menu), QStringList{QStringLiteral("Remove")});
        AlertAnswer answer;
        answerNextAlert(answer, button);
        QVERIFY(clickMenuEntry(menu, QStringLiteral("Remove")));
        QTRY_VERIFY(answer.answered);
        QCOMPARE(answer.text, QStringLiteral("Remove tag “x”?"));
        QCOMPARE(answer.informative, QStringLiteral("One detail carries it. The detail stays; the value is cleared."));
        QCOMPARE(answer.defaultButton, QStringLiteral("Remove tag"));
        if (button == QStringLiteral("Cancel")) {
            QCOMPARE(librarySnapshot(root()), before);
        } else {
            QTRY_COMPARE(view->model()->rowOf(DetailFieldsModel::Section::tags, QStringLiteral("x")), -1);
            // Both files remain: removing the tag cleared it from "Eaves" without deleting that
            // detail.
            QCOMPARE(librarySnapshot(root()).size(), 2);
            QCOMPARE(controller().usageOfTag(QStringLiteral("x")), 0);
        }
    }

    void renameInPlace_data()
    {
        QTest::addColumn<QString>("typed");
        // Carried as int, since the data column stores the key code that Qt::Key(endKey) turns
        // back.
        QTest::addColumn<int>("endKey");
        // "Acme" here means no rename is expected, and the test then demands identical files.
        QTest::addColumn<QString>("listed"); // the company listed afterwards
        const int ret = Qt::Key_Return;
        QTest::newRow("new name and Return renames") << "Acme Ltd" << ret << "Acme Ltd";
        // "  Acme Ltd " lands as "Acme Ltd": surrounding spaces are dropped before renaming.
        QTest::newRow("trimmed") << "  Acme Ltd " << ret << "Acme Ltd";
        QTest::newRow("only spaces and Return: nothing") << "   " << ret << "Acme";
        QTest::newRow("same text: nothing") << "Acme" << ret << "Acme";
        QTest::newRow("Escape: nothing") << "Zeta" << int(Qt::Key_Escape) << "Acme";
    }

    // A click in the value's field opens it for typing; how the typing ends decides.
    void renameInPlace()
    {
        QFETCH(QString, typed);
        QFETCH(int, endKey);
        QFETCH(QString, listed);
        QVERIFY(fill({{QStringLiteral("Eaves"), QStringLiteral("Acme"), {}},
                      {QStringLiteral("Ridge"), QStringLiteral("Acme"), {}}}));
        DetailFieldsView* view = openWindow();
        QVERIFY(view);
        QTRY_VERIFY(view->model()->rowOf(DetailFieldsModel::Section::companies, QStringLiteral("Acme")) >= 0);
        const auto before = librarySnapshot(root());

        QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {},
                          rowPoint(view, DetailFieldsModel::Section::companies, QStringLiteral("Acme"),
                                   &DetailFieldsDelegate::fieldRect));
        // Found by object name. It exists only while a value is being edited, which the check
        // after the keys relies on.
        auto* field = view->findChild<QLineEdit*>(QStringLiteral("vocabularyValueField"));
        QVERIFY(field);
        QTRY_VERIFY(field->hasFocus());
        QCOMPARE(field->text(), QStringLiteral("Acme"));
        QCOMPARE(field->accessibleName(), QStringLiteral("Value"));
        // Selecting all makes the typed text replace "Acme" instead of adding to it.
        field->selectAll();
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key(endKey));

        if (listed == QStringLiteral("Acme")) {
            QCOMPARE(librarySnapshot(root()), before);
        } else {
            QTRY_VERIFY(view->model()->rowOf(DetailFieldsModel::Section::companies, listed) >= 0);
            // Both "Eaves" and "Ridge" carried "Acme", so both now carry the new name.
            QCOMPARE(controller().usageOfCompany(listed), 2);
        }
        // The field closes however the typing ended, Return or Escape.
        QTRY_VERIFY(!view->findChild<QLineEdit*>(QStringLiteral("vocabularyValueField")));
        QVERIFY(view->model()->rowOf(DetailFieldsModel::Section::companies, listed) >= 0);
        // The window is still open after the field's Escape; one more Escape closes it.
        QVERIFY(DetailFieldsWindow::shared().window()->isVisible());
    }

    // Sections without values say so; every row is readable by a screen reader and reached
    // from the keyboard.
    void emptySectionsAndTheAccessibilityTree()
    {
        // Acme on two details, Beton AG on one; no types and no tags, so those sections show a
        // placeholder row.
        QVERIFY(fill({{QStringLiteral("Eaves"), QStringLiteral("Acme"), {}},
                      {QStringLiteral("Ridge"), QStringLiteral("Acme"), {}},
                      {QStringLiteral("Sill"), QStringLiteral("Beton AG"), {}}}));
        DetailFieldsView* view = openWindow();
        QVERIFY(view);
        QTRY_VERIFY(view->model()->rowOf(DetailFieldsModel::Section::companies, QStringLiteral("Beton AG")) >= 0);
        QStringList shown;
        // Rows in model order: a header per section, then its values or the placeholder.
        for (const DetailFieldsModel::Row& row : view->model()->rows())
            shown << row.text;
        QCOMPARE(shown, (QStringList{"Companies", "Acme", "Beton AG", "Types", "Nothing in use yet.", "Tags",
                                     "Nothing in use yet."}));

        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view->list());
        QVERIFY(list);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Companies, types and tags"));
        QStringList read;
        for (int i = 0; i < list->childCount(); ++i) {
            if (QAccessibleInterface* child = list->child(i))
                read << child->text(QAccessible::Name);
        }
        // On failure, QVERIFY2 prints every name read, joined by " | ".
        QVERIFY2(read.contains(QStringLiteral("Acme, 2 details carry it")), qPrintable(read.join(" | ")));
        QVERIFY(read.contains(QStringLiteral("Beton AG, 1 detail carries it")));
        QVERIFY(read.contains(QStringLiteral("Tags, 0 values")));
        QVERIFY(read.contains(QStringLiteral("Nothing in use yet.")));

        // Without a mouse: the Menu key opens the current value's actions, Return its field.
        view->list()->setFocus();
        view->list()->setCurrentIndex(
            view->model()->index(view->model()->rowOf(DetailFieldsModel::Section::companies, "Beton AG")));
        QTest::keyClick(view->list(), Qt::Key_Menu);
        QTRY_VERIFY(view->rowMenu() && view->rowMenu()->isVisible());
        QCOMPARE(view->rowMenu()->accessibleName(), QStringLiteral("Value actions"));
        // The menu is closed first so that Return reaches the list and not the menu.
        view->rowMenu()->close();
        QTest::keyClick(view->list(), Qt::Key_Return);
        auto* field = view->findChild<QLineEdit*>(QStringLiteral("vocabularyValueField"));
        QVERIFY(field);
        QCOMPARE(field->text(), QStringLiteral("Beton AG"));
        // Escape closes the field unchanged and leaves the window open for the next test.
        QTest::keyClick(field, Qt::Key_Escape);
    }

    // A rescan landing while a value is typed leaves the field and its text alone; Return
    // then renames as typed.
    void typingSurvivesARescan()
    {
        QVERIFY(fill({{QStringLiteral("Eaves"), QStringLiteral("Acme"), {}}}));
        DetailFieldsView* view = openWindow();
        QVERIFY(view);
        QTRY_VERIFY(view->model()->rowOf(DetailFieldsModel::Section::companies, QStringLiteral("Acme")) >= 0);
        QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {},
                          rowPoint(view, DetailFieldsModel::Section::companies, QStringLiteral("Acme"),
                                   &DetailFieldsDelegate::fieldRect));
        // QPointer reads null if the field is deleted during the rescan, so the check after the
        // reload can tell a closed field from a live one.
        QPointer<QLineEdit> field = view->findChild<QLineEdit*>(QStringLiteral("vocabularyValueField"));
        QVERIFY(field);
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("Acme G"));

        // Another detail arrives meanwhile, carrying a new company.
        DetailRecord other;
        other.name = QStringLiteral("Sill");
        other.company = QStringLiteral("Beton AG");
        // Written straight into the store, then reloaded the same way fill does.
        DetailLibraryStore(root()).add(other);
        QSignalSpy landed(&controller(), &DetailLibraryController::rootChanged);
        controller().reload();
        QVERIFY(landed.wait(10000));
        // Lets the model take in the rescan before the field is checked.
        QCoreApplication::processEvents();
        QVERIFY2(field, "the field stays open");
        // The same widget, not a new editor that happens to show the text.
        QCOMPARE(view->findChild<QLineEdit*>(QStringLiteral("vocabularyValueField")), field.data());
        QCOMPARE(field->text(), QStringLiteral("Acme G"));

        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(view->model()->rowOf(DetailFieldsModel::Section::companies, QStringLiteral("Acme G")) >= 0);
        QVERIFY(view->model()->rowOf(DetailFieldsModel::Section::companies, QStringLiteral("Beton AG")) >= 0);
        // Only "Eaves" carried "Acme", so the renamed company counts 1, and the arriving "Beton
        // AG" is untouched.
        QCOMPARE(controller().usageOfCompany(QStringLiteral("Acme G")), 1);
    }

    // One window for the run: a second show() brings the same one forward, Escape hides it,
    // and the next show() brings it back.
    void oneWindowHiddenOnClose()
    {
        DetailFieldsView* view = openWindow();
        QVERIFY(view);
        QWidget* window = DetailFieldsWindow::shared().window();
        QCOMPARE(window->windowTitle(), QStringLiteral("Companies, types and tags"));
        // Qt::Tool includes the Window bit; masking it out tests only the bits Qt::Tool adds, so a
        // plain Qt::Window passes.
        QVERIFY(!(window->windowFlags() & Qt::Tool & ~Qt::Window));
        DetailFieldsWindow::shared().show();
        QCOMPARE(DetailFieldsWindow::shared().window(), window);
        view->list()->setFocus();
        // Escape on the list hides the window without destroying it, which is why the same window
        // and view come back afterwards.
        QTest::keyClick(view->list(), Qt::Key_Escape);
        QTRY_VERIFY(!window->isVisible());
        DetailFieldsWindow::shared().show();
        QCOMPARE(DetailFieldsWindow::shared().window(), window);
        QCOMPARE(DetailFieldsWindow::shared().view(), view);
        QVERIFY(window->isVisible());
    }
};

// QTEST_MAIN creates the QApplication and runs the private slots in the order declared:
// initTestCase first, cleanupTestCase last.
QTEST_MAIN(TestDetailFieldsWindow)
#include "TestDetailFieldsWindow.moc"
