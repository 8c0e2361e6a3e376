/*
 * Builds the two-row dark toolbar of a document window. The app row holds the file, overlay, view
 * history, undo/redo and window buttons, scrolling sideways beside a fixed right-panel toggle. The
 * tool row holds one checkable button per markup tool, then cut, copy, paste and the markup
 * actions cluster. setCanvas ties the toolbar to one canvas controller and reconnects its change
 * signal. refresh then reads everything shown from that canvas, the settings and the clipboards.
 * Signals go through scheduleRefresh, which only asks the deferred call to run, while setCanvas
 * and the overlay click refresh at once.
 */
#include "ToolbarView.h"

#include "Foundation/AppSettings.h"
#include "Foundation/DeferredCall.h"

#include "Canvas/CanvasController.h"
#include "Details/DetailBrowserWindow.h"
#include "DocumentWindowView.h"
#include "Editing/MarkupClipboard.h"
#include "Editing/SnipClipboard.h"
#include "KeyboardShortcuts.h"
#include "Output/ExportSession.h"
#include "Overlay/OverlaySession.h"
#include "Panels/MarkupActionsCluster.h"
#include "ResponderChain.h"
#include "SettingsWindow.h"
#include "SheetView/DrawingView.h"
#include "ShortcutCatalog.h"
#include "ShortcutsWindow.h"
#include "SplitController.h"
#include "UndoRedoCluster.h"
#include "Widgets/SidewaysScrollArea.h"
#include "Widgets/SymbolButton.h"
#include "Widgets/UtilityWindowStyle.h"

#include "Measurement/SheetSize.h"
#include "SnipEngine/SystemImagePasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

bool settingIsOn(const QString& key)
{
    const QVariant value = AppSettings::instance().value(key);
    // A missing or non-boolean value reads as on, so the first flip of an unset key writes false.
    return value.typeId() == QMetaType::Bool ? value.toBool() : true;
}

void flipSetting(const QString& key)
{
    AppSettings::instance().setValue(key, !settingIsOn(key));
}

// A thin vertical rule between groups, with 4 points of room on each side.
QWidget* groupDivider(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    // The holder is 9 wide: 4 points of room, the 1-point rule at x 4, then 4 more. It is 26 tall
    // to match the rows, and a top offset of 3 centres the 20-point rule.
    holder->setFixedSize(9, 26);
    auto* rule = new QWidget(holder);
    rule->setGeometry(4, 3, 1, 20);
    rule->setAutoFillBackground(true);
    QPalette palette = rule->palette();
    palette.setColor(QPalette::Window, UtilityWindowStyle::grey(0.36));
    rule->setPalette(palette);
    return holder;
}

// The overlay switch's tool tip while no comparison is open, naming the View menu's
// shortcut for the same command as this desktop writes it.
QString overlaySwitchHelp()
{
    const QList<QKeySequence> keys =
        ShortcutCatalog::shortcuts(QStringLiteral("View"), QStringLiteral("Overlay sheets"));
    const QString help = ToolbarView::tr("Overlay sheets on this one");
    // Only the first shortcut bound to the command is named; with none, the tip is the bare text.
    return keys.isEmpty() ? help : help + QStringLiteral(" (") + KeyboardShortcuts::keyLabel(keys.first()) + u')';
}

QString edges(double first, double second)
{
    // Edges are cut toward zero, not rounded, so 297.9 would show as 297.
    return QString::number(qint64(first)) + QStringLiteral(" × ") + QString::number(qint64(second)) +
           QStringLiteral(" mm");
}

QHBoxLayout* rowLayout(QWidget* row)
{
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(2);
    layout->setAlignment(Qt::AlignVCenter);
    return layout;
}

} // namespace

QColor ToolbarView::accent()
{
    return QColor::fromRgbF(0.32f, 0.45f, 0.58f, 1.0f);
}

QList<ToolKind> ToolbarView::toolOrder()
{
    // Sets the order of the tool row and of toolButtons; the constructor puts a divider after
    // select, table and count.
    return {ToolKind::select,      ToolKind::callout,       ToolKind::text,     ToolKind::pen,
            ToolKind::highlighter, ToolKind::textHighlight, ToolKind::line,     ToolKind::arrow,
            ToolKind::rectangle,   ToolKind::ellipse,       ToolKind::polyline, ToolKind::polygon,
            ToolKind::triangle,    ToolKind::cloud,         ToolKind::table,    ToolKind::measureLength,
            ToolKind::measurePath, ToolKind::measureArea,   ToolKind::count,    ToolKind::snip,
            ToolKind::snipPolygon};
}

QList<PullDownMenu::Item> ToolbarView::newSheetItems()
{
    // Each template yields two rows. Landscape puts the long edge first and portrait the short
    // edge. A 210 by 297 mm template therefore reads 297 × 210 mm in landscape and 210 × 297 mm in
    // portrait.
    const auto row = [](const SheetSize& size, bool portrait) {
        PullDownMenu::Item item;
        item.title = size.name + QStringLiteral(" — ") +
                     (portrait ? edges(size.shortEdgeMM, size.longEdgeMM) : edges(size.longEdgeMM, size.shortEdgeMM));
        const QString name = size.name;
        // Only the name and orientation are captured; the hook is checked at click time, since it
        // may be unset.
        item.action = [name, portrait] {
            if (CanvasController::presentNewDocument)
                CanvasController::presentNewDocument(name, portrait);
        };
        return item;
    };
    // Landscape rows sit at the top level under a header; the portrait rows are gathered in the
    // same order into one submenu after a separator.
    QList<PullDownMenu::Item> items{PullDownMenu::Item::header(tr("New drawing — landscape"))};
    QList<PullDownMenu::Item> portrait;
    for (const SheetSize& size : SheetSize::blankTemplates()) {
        items.append(row(size, false));
        portrait.append(row(size, true));
    }
    items.append(PullDownMenu::Item::separator());
    PullDownMenu::Item portraitRow;
    portraitRow.title = tr("Portrait");
    portraitRow.submenu = portrait;
    items.append(portraitRow);
    return items;
}

ToolbarView::ToolbarView(QWidget* parent) : QWidget(parent)
{
    // scheduleRefresh only asks this call to run; it never refreshes directly.
    m_refresh = new DeferredCall([this] { refresh(); }, this);
    UtilityWindowStyle::applyDark(this);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, UtilityWindowStyle::grey(0.16));
    setPalette(palette);

    auto* bar = new QVBoxLayout(this);
    bar->setContentsMargins(0, 4, 0, 4);
    bar->setSpacing(3);

    // The app row.
    auto* app = new QWidget;
    QHBoxLayout* appLayout = rowLayout(app);
    m_sidebar = makeButton(QStringLiteral("sidebar.left"), QString());
    m_newDrawing = new PullDownMenu(app);
    PullDownMenu::Face newFace;
    newFace.symbolName = QStringLiteral("doc.badge.plus");
    newFace.helpText = tr("New drawing — a blank sheet at any A or B size");
    newFace.symbolPointSize = 14;
    newFace.usesSystemInk = false;
    newFace.showsSystemArrow = true;
    m_newDrawing->setFace(newFace);
    m_newDrawing->setFixedSize(38, 26);
    m_newDrawing->setItems(newSheetItems());
    m_open = makeButton(QStringLiteral("folder"), tr("Open… (Ctrl O)"));
    m_save = makeButton(QStringLiteral("square.and.arrow.down"), tr("Save (Ctrl S)"));
    m_saveAs = makeButton(QStringLiteral("square.and.arrow.down.on.square"), tr("Save as… (Ctrl Shift S)"));
    m_export = makeButton(QStringLiteral("square.and.arrow.up"), tr("Export PDF… (Ctrl Shift E)"));
    m_recent = makeButton(QStringLiteral("clock.arrow.circlepath"), tr("Recent and pinned drawings (Ctrl Shift R)"));
    m_detailLibrary = makeButton(QStringLiteral("books.vertical"), tr("Detail library — your filed snips"));
    // Worked out once here, so the tip keeps the shortcut as it was when the toolbar was made.
    m_overlayHelp = overlaySwitchHelp();
    m_overlay = makeButton(QStringLiteral("square.2.layers.3d"), m_overlayHelp);
    m_overlay->setCheckable(true);
    m_overlay->setAccent(accent());
    m_previous = makeButton(QStringLiteral("chevron.backward"), tr("Previous view (Ctrl [)"));
    m_next = makeButton(QStringLiteral("chevron.forward"), tr("Next view (Ctrl ])"));
    m_undoRedo = new UndoRedoCluster(app);
    m_shortcuts = makeButton(QStringLiteral("keyboard"), tr("Keyboard shortcuts"));
    m_settings = makeButton(QStringLiteral("gearshape"), tr("Settings (Ctrl ,)"));
    for (QWidget* item : std::initializer_list<QWidget*>{m_sidebar, m_newDrawing, m_open, m_save, m_saveAs, m_export,
                                                         m_recent, m_detailLibrary})
        appLayout->addWidget(item);
    appLayout->addWidget(groupDivider(app));
    appLayout->addWidget(m_overlay);
    appLayout->addWidget(groupDivider(app));
    appLayout->addWidget(m_previous);
    appLayout->addWidget(m_next);
    appLayout->addWidget(groupDivider(app));
    appLayout->addWidget(m_undoRedo);
    appLayout->addWidget(groupDivider(app));
    appLayout->addWidget(m_shortcuts);
    appLayout->addWidget(m_settings);
    appLayout->addStretch(1);
    // The right-panel toggle sits outside the app row's scroll area, at the right end of the top
    // line.
    m_appRow = new SidewaysScrollArea(app, 26, this);
    m_rightPanel = makeButton(QStringLiteral("sidebar.right"), QString());
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 8, 0);
    top->setSpacing(0);
    top->addWidget(m_appRow, 1);
    top->addWidget(m_rightPanel);
    bar->addLayout(top);

    // The tool row.
    auto* tools = new QWidget;
    QHBoxLayout* toolLayout = rowLayout(tools);
    for (const ToolKind kind : toolOrder()) {
        // The tool's shortcut key, upper-cased, is both the badge and the bracketed part of the
        // tip; a tool whose key is p shows P.
        const QString letter = QString(ToolKindInfo::shortcutKey(kind)).toUpper();
        SymbolButton* button =
            makeButton(ToolKindInfo::symbolName(kind),
                       ToolKindInfo::displayName(kind) + QStringLiteral(" (") + letter + QStringLiteral(")"));
        button->setCheckable(true);
        button->setAccent(accent());
        button->setBadge(letter);
        m_tools[kind] = button;
        // A checkable button flips its own check on a click. With no canvas, or if the canvas
        // keeps another tool, the line below puts the check back to what the canvas reports.
        connect(button, &QToolButton::clicked, this, [this, kind, button] {
            if (m_canvas)
                m_canvas->setActiveToolKind(kind);
            // The face follows the canvas, not the click.
            button->setChecked(m_canvas && m_canvas->activeToolKind() == kind);
        });
        // Dividers after these three split the tools into groups.
        if (kind == ToolKind::select || kind == ToolKind::table || kind == ToolKind::count) {
            toolLayout->addWidget(button);
            toolLayout->addWidget(groupDivider(tools));
        } else {
            toolLayout->addWidget(button);
        }
    }
    m_cut = makeButton(QStringLiteral("scissors"), tr("Cut (Ctrl X)"));
    m_copy = makeButton(QStringLiteral("doc.on.doc"), tr("Copy (Ctrl C)"));
    m_paste = new PullDownMenu(tools);
    PullDownMenu::Face pasteFace;
    pasteFace.symbolName = QStringLiteral("doc.on.clipboard");
    pasteFace.helpText = tr("Paste (Ctrl V) — copied markups or a remembered snip");
    pasteFace.symbolPointSize = 14;
    pasteFace.usesSystemInk = false;
    pasteFace.showsSystemArrow = true;
    m_paste->setFace(pasteFace);
    m_paste->setFixedSize(44, 26);
    m_markupActions = new MarkupActionsCluster(true, tools);
    toolLayout->addWidget(m_cut);
    toolLayout->addWidget(m_copy);
    toolLayout->addWidget(m_paste);
    toolLayout->addWidget(groupDivider(tools));
    toolLayout->addWidget(m_markupActions);
    toolLayout->addStretch(1);
    m_toolRow = new SidewaysScrollArea(tools, 26, this);
    bar->addWidget(m_toolRow);

    connect(m_detailLibrary, &QToolButton::clicked, this, [] { DetailBrowserWindow::shared().show(); });

    connect(m_overlay, &QToolButton::clicked, this, [this] {
        if (m_canvas)
            OverlaySession::toggle(*m_canvas);
        // Refreshed at once rather than scheduled, so the check and tip match the overlay state as
        // soon as the click ends; with no canvas this just restores the unchecked face.
        refresh();
    });
    connect(m_cut, &QToolButton::clicked, this, [this] {
        if (m_canvas)
            m_canvas->cutSelection();
    });
    connect(m_copy, &QToolButton::clicked, this, [this] {
        if (m_canvas)
            m_canvas->copySelection();
    });
    // What Paste can take changes with either clipboard of the program and the system's.
    connect(&MarkupClipboard::shared(), &MarkupClipboard::changed, this, &ToolbarView::scheduleRefresh);
    connect(&SnipClipboard::shared(), &SnipClipboard::changed, this, &ToolbarView::scheduleRefresh);
    // The system clipboard is watched as well, since an image held there makes Paste available.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &ToolbarView::scheduleRefresh);

    // The toggles only flip the setting; the settings connection below then schedules the refresh
    // that changes their tips.
    connect(m_sidebar, &QToolButton::clicked, this, [] { flipSetting(DocumentWindowView::showSheetSidebarKey); });
    connect(m_rightPanel, &QToolButton::clicked, this, [] { flipSetting(DocumentWindowView::showLibraryPanelKey); });
    // File commands go through the responder chain from this widget's window, so they are sent
    // even with no canvas attached.
    connect(m_open, &QToolButton::clicked, this, [this] { ResponderChain::send("openDocument", nullptr, window()); });
    connect(m_save, &QToolButton::clicked, this, [this] { ResponderChain::send("saveDocument", nullptr, window()); });
    connect(m_saveAs, &QToolButton::clicked, this,
            [this] { ResponderChain::send("saveDocumentAs", nullptr, window()); });
    connect(m_export, &QToolButton::clicked, this, [this] {
        if (m_canvas)
            ExportSession::beginExport(*m_canvas);
    });
    connect(m_recent, &QToolButton::clicked, this, [] {
        if (CanvasController::showRecentDrawings)
            CanvasController::showRecentDrawings();
    });
    connect(m_shortcuts, &QToolButton::clicked, this, [] { ShortcutsWindow::shared().show(); });
    connect(m_settings, &QToolButton::clicked, this, [] { SettingsWindow::shared().show(); });
    // Previous and next step through the sheet view's history; refresh keeps them disabled while
    // that history is empty.
    connect(m_previous, &QToolButton::clicked, this, [this] {
        if (m_canvas && m_canvas->pdfView())
            m_canvas->pdfView()->previousView();
    });
    connect(m_next, &QToolButton::clicked, this, [this] {
        if (m_canvas && m_canvas->pdfView())
            m_canvas->pdfView()->nextView();
    });
    // Only the two panel keys affect what refresh shows from the settings; changes to any other
    // key are ignored.
    connect(&AppSettings::instance(), &AppSettings::changed, this, [this](const QString& key) {
        if (key == DocumentWindowView::showSheetSidebarKey || key == DocumentWindowView::showLibraryPanelKey)
            scheduleRefresh();
    });
    // Run once at the end so the first look matches the state; with no canvas yet, Save, view
    // history, cut and copy come up disabled and every tool unchecked.
    refresh();
}

SymbolButton* ToolbarView::makeButton(const QString& symbol, const QString& help, int width)
{
    auto* button = new SymbolButton(symbol, width, this);
    button->setToolTip(help);
    return button;
}

QToolButton* ToolbarView::sidebarToggle() const
{
    return m_sidebar;
}
QToolButton* ToolbarView::openButton() const
{
    return m_open;
}
QToolButton* ToolbarView::saveButton() const
{
    return m_save;
}
QToolButton* ToolbarView::saveAsButton() const
{
    return m_saveAs;
}
QToolButton* ToolbarView::exportButton() const
{
    return m_export;
}
QToolButton* ToolbarView::recentButton() const
{
    return m_recent;
}
QToolButton* ToolbarView::detailLibraryButton() const
{
    return m_detailLibrary;
}
QToolButton* ToolbarView::overlayButton() const
{
    return m_overlay;
}
QToolButton* ToolbarView::previousViewButton() const
{
    return m_previous;
}
QToolButton* ToolbarView::nextViewButton() const
{
    return m_next;
}
QToolButton* ToolbarView::undoButton() const
{
    return m_undoRedo->undoButton();
}
QToolButton* ToolbarView::redoButton() const
{
    return m_undoRedo->redoButton();
}
QToolButton* ToolbarView::shortcutsButton() const
{
    return m_shortcuts;
}
QToolButton* ToolbarView::settingsButton() const
{
    return m_settings;
}
QToolButton* ToolbarView::rightPanelToggle() const
{
    return m_rightPanel;
}
QToolButton* ToolbarView::cutButton() const
{
    return m_cut;
}
QToolButton* ToolbarView::copyButton() const
{
    return m_copy;
}
MarkupActionsCluster* ToolbarView::markupActions() const
{
    return m_markupActions;
}

QToolButton* ToolbarView::toolButton(ToolKind kind) const
{
    const auto found = m_tools.find(kind);
    // Null for a kind without a button; the constructor fills m_tools from toolOrder, so every
    // kind listed there has one.
    return found == m_tools.end() ? nullptr : found->second;
}

QList<QToolButton*> ToolbarView::toolButtons() const
{
    QList<QToolButton*> buttons;
    for (const ToolKind kind : toolOrder())
        buttons.append(toolButton(kind));
    return buttons;
}

void ToolbarView::setCanvas(CanvasController* canvas)
{
    // Setting the same canvas again does nothing, so its signal is never connected twice.
    if (canvas == m_canvas)
        return;
    // Only connections made here are dropped; the button lambdas read m_canvas at click time and
    // need no reconnecting.
    for (const QMetaObject::Connection& connection : std::as_const(m_canvasConnections))
        disconnect(connection);
    m_canvasConnections.clear();
    m_canvas = canvas;
    m_markupActions->setCanvas(canvas);
    // Only a deferred refresh is asked for, so the toolbar reads the canvas after the signal's
    // handling rather than inside it.
    if (canvas)
        m_canvasConnections.append(connect(canvas, &CanvasController::willChange, this, &ToolbarView::scheduleRefresh));
    // With no canvas, the undo/redo cluster is given no history.
    m_undoRedo->setHistory(canvas ? canvas->undoHistory() : nullptr);
    refresh();
}

void ToolbarView::setDocumentEdited(bool edited)
{
    // Told at every key typed into a text box: only a change is shown again.
    if (edited == m_edited)
        return;
    m_edited = edited;
    refresh();
}

void ToolbarView::scheduleRefresh()
{
    m_refresh->schedule();
}

void ToolbarView::refresh()
{
    DrawingView* view = m_canvas ? m_canvas->pdfView() : nullptr;
    // Save is enabled only while a sheet view exists and the document is marked edited.
    m_save->setEnabled(view && m_edited);
    m_previous->setEnabled(view && !view->backHistory().isEmpty());
    m_next->setEnabled(view && !view->forwardHistory().isEmpty());
    m_sidebar->setToolTip(settingIsOn(DocumentWindowView::showSheetSidebarKey) ? tr("Hide sheets") : tr("Show sheets"));
    m_rightPanel->setToolTip(settingIsOn(DocumentWindowView::showLibraryPanelKey)
                                 ? tr("Hide the right panel")
                                 : tr("Show the tool library and markups list"));
    // Every tool button is set from the canvas's active tool, not only the one clicked; with no
    // canvas all are unchecked.
    for (const auto& [kind, button] : m_tools)
        button->setChecked(m_canvas && m_canvas->activeToolKind() == kind);
    // Checked while the canvas holds an overlay session.
    const bool overlaid = m_canvas && m_canvas->session<OverlaySession>();
    // Always offered, as the View menu's command is; without a sheet a click opens nothing.
    m_overlay->setChecked(overlaid);
    m_overlay->setToolTip(overlaid ? tr("Close the overlay") : m_overlayHelp);
    // Cut and copy need at least one selected markup.
    const bool hasSelection = m_canvas && !m_canvas->selectedIDs().isEmpty();
    m_cut->setEnabled(hasSelection);
    m_copy->setEnabled(hasSelection);
    // Rebuilt on every refresh, since the snip rows and whether Paste is enabled depend on the
    // clipboards at that moment.
    m_paste->setItems(pasteItems());
    m_undoRedo->refresh();
}

QList<PullDownMenu::Item> ToolbarView::pasteItems() const
{
    const QList<SnipEntry>& entries = SnipClipboard::shared().entries();
    // Weak, because the menu items outlive this call and the canvas may be gone when one is
    // chosen.
    QPointer<CanvasController> canvas = m_canvas;
    PullDownMenu::Item paste;
    paste.title = tr("Paste");
    // The system clipboard is looked at only when neither of the program's own holds anything.
    paste.enabled =
        canvas &&
        (MarkupClipboard::shared().hasMarkups() || !entries.isEmpty() ||
         (SystemImagePasteboard::general() && SystemImagePasteboard::holdsImage(*SystemImagePasteboard::general())));
    paste.action = [canvas] {
        if (canvas)
            canvas->pasteFromClipboards();
    };
    QList<PullDownMenu::Item> items{paste};
    // With nothing in snip memory, the menu is the single Paste row.
    if (entries.isEmpty())
        return items;
    items.append(PullDownMenu::Item::separator());
    items.append(PullDownMenu::Item::header(tr("Snips in memory")));
    for (const SnipEntry& entry : entries) {
        PullDownMenu::Item row;
        // Ampersands are doubled so a label such as A&B is shown as written rather than taken as a
        // mnemonic marker.
        row.title = QString(entry.label).replace(u'&', QStringLiteral("&&"));
        row.image = entry.preview;
        // Snip rows stay listed but disabled while no canvas is attached.
        row.enabled = bool(canvas);
        // The entry is captured by value, so the row still pastes the snip it showed if snip
        // memory changes before it is chosen.
        row.action = [canvas, entry] {
            if (canvas)
                canvas->armSnipPaste(entry);
        };
        items.append(row);
    }
    return items;
}
