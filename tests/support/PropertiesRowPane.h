#pragma once

// Test helper: a pane over a one-sheet drawing with its own undo manager, and a dark strip
// inside the pane's window that hosts one row of the properties bar, as the bar does. The
// row is built for the selected markup; after a step the test refreshes it from the
// selection, as the bar does when the canvas changes.

#include "CanvasPane.h"

#include "Measurement/PageMetadata.h"
#include "Persistence/UndoManager.h"
#include "Widgets/BarPopUp.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QUndoStack>

struct PropertiesRowPane
{
    UndoManager undo;
    CanvasPane pane;
    QFrame* host = nullptr;

    explicit PropertiesRowPane(QSizeF sheet = QSizeF(842, 595), int rotate = 0)
        : PropertiesRowPane(collectionOf(sheet, rotate))
    {
    }

    // A pane over a drawing file.
    explicit PropertiesRowPane(const QString& path) : PropertiesRowPane(collectionOf(path)) {}

    explicit PropertiesRowPane(std::shared_ptr<MarkupCollection> collection) : pane(adopt(std::move(collection), &undo))
    {
        host = new QFrame(pane.view.get());
        host->setAutoFillBackground(true);
        QPalette palette = host->palette();
        palette.setColor(QPalette::Window, QColor::fromRgbF(0.16f, 0.16f, 0.16f));
        palette.setColor(QPalette::WindowText, QColor(235, 235, 235));
        palette.setColor(QPalette::Text, QColor(235, 235, 235));
        palette.setColor(QPalette::Base, QColor(40, 40, 40));
        palette.setColor(QPalette::Button, QColor(58, 58, 58));
        palette.setColor(QPalette::ButtonText, QColor(235, 235, 235));
        host->setPalette(palette);
        auto* layout = new QHBoxLayout(host);
        layout->setContentsMargins(10, 6, 10, 6);
        host->move(10, 10);
        host->show();
        CanvasPane::settle();
    }

    // The row goes before the canvas, as the bar's rows do when a canvas closes: a value still
    // being typed is written while the canvas can take it, never into a freed one when the
    // sheet view's teardown moves the focus.
    ~PropertiesRowPane() { delete host; }
    PropertiesRowPane(const PropertiesRowPane&) = delete;
    PropertiesRowPane& operator=(const PropertiesRowPane&) = delete;

    static std::shared_ptr<MarkupCollection> collectionOf(QSizeF sheet, int rotate)
    {
        return std::make_shared<MarkupCollection>(
            PdfDocument::openBytes(makeTestPdf({TestPage{sheet, rotate}}), QStringLiteral("sheet.pdf")));
    }

    static std::shared_ptr<MarkupCollection> collectionOf(const QString& path)
    {
        return std::make_shared<MarkupCollection>(PdfDocument::open(path));
    }

    static std::shared_ptr<MarkupCollection> adopt(std::shared_ptr<MarkupCollection> collection, UndoManager* undo)
    {
        collection->setUndoManager(undo);
        return collection;
    }

    CanvasController& canvas() { return *pane.canvas; }
    QUndoStack* stack() { return undo.stack(); }
    int steps() { return stack()->count(); }
    QString lastStep() { return stack()->undoText(); }

    void calibrate(double mmPerPoint)
    {
        PageMetadata metadata;
        metadata.calibrations = {PageCalibration{mmPerPoint}};
        pane.collection->setMetadata(metadata, 0, QStringLiteral("Calibrate page"));
        undo.closeGroup();
    }

    // Stores the markup as a step of its own and selects it alone.
    Markup add(const Markup& markup)
    {
        pane.collection->add(markup, QStringLiteral("Add markup"));
        undo.closeGroup();
        canvas().select({markup.id});
        CanvasPane::settle();
        return *pane.collection->markup(markup.id);
    }

    Markup stored(const QUuid& id) { return *pane.collection->markup(id); }

    // The row for the selected markup, in the host strip.
    template <typename Row> Row* show()
    {
        auto* row = new Row(canvas(), *canvas().selectedMarkup(), host);
        host->layout()->addWidget(row);
        row->show();
        CanvasPane::settle();
        host->adjustSize();
        host->raise();
        return row;
    }

    // Ends the step under way and brings the row up to date with the selection.
    template <typename Row> void after(Row* row)
    {
        CanvasPane::settle();
        undo.closeGroup();
        if (const std::optional<Markup> selected = canvas().selectedMarkup())
            row->refresh(*selected);
        host->adjustSize();
    }

    // Types into a field (its text replaced) and presses Return.
    static void typeAndReturn(QLineEdit* field, const QString& text)
    {
        field->setFocus(Qt::MouseFocusReason);
        field->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Picks an item of a pop-up by its title, as the menu's row does.
    static bool pick(BarPopUp* popUp, const QString& title)
    {
        for (int i = 0; i < popUp->items().size(); ++i) {
            if (popUp->items().at(i).title == title && popUp->actionFor(i)) {
                popUp->actionFor(i)->trigger();
                return true;
            }
        }
        return false;
    }

    static QStringList titles(const BarPopUp* popUp)
    {
        QStringList result;
        for (const BarPopUp::Item& item : popUp->items())
            result.append(item.role == BarPopUp::Item::Role::separator ? QStringLiteral("-") : item.title);
        return result;
    }

    static QStringList ticked(const BarPopUp* popUp)
    {
        QStringList result;
        for (const BarPopUp::Item& item : popUp->items())
            if (item.isSelected)
                result.append(item.title);
        return result;
    }

    static void settle() { CanvasPane::settle(); }
    static bool shows(QWidget* widget) { return widget && widget->isVisibleTo(widget->window()); }
};
