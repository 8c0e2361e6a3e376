/*
 * Builds the undo and redo buttons, each followed by a narrow pull-down, and keeps their enabled
 * state, tool tips and menu rows in step with the current UndoHistory. setHistory holds a single
 * connection to the shown history's stepsChanged signal, so only that history triggers refresh. A
 * button click and a menu row both end in perform, which closes any open undo group and then sends
 * the command the chosen number of times along the responder chain from this window.
 */
#include "UndoRedoCluster.h"

#include "Editing/UndoHistory.h"
#include "ResponderChain.h"
#include "Widgets/SymbolButton.h"

#include "Persistence/UndoManager.h"

#include <QHBoxLayout>

#include <algorithm>

UndoRedoCluster::UndoRedoCluster(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The pull-downs are 20 wide beside 30-wide buttons, and their face draws an arrow instead of
    // using the system's ink.
    const auto makeMenu = [this](const QString& help) {
        auto* menu = new PullDownMenu(this);
        PullDownMenu::Face face;
        face.helpText = help;
        face.usesSystemInk = false;
        face.showsSystemArrow = true;
        menu->setFace(face);
        menu->setFixedSize(20, 26);
        return menu;
    };
    m_undo = new SymbolButton(QStringLiteral("arrow.uturn.backward"), 30, this);
    m_undoMenu = makeMenu(tr("Undo history — choose how far back to go"));
    m_redo = new SymbolButton(QStringLiteral("arrow.uturn.forward"), 30, this);
    m_redoMenu = makeMenu(tr("Redo history — choose how far forward to go"));
    layout->addWidget(m_undo);
    layout->addWidget(m_undoMenu);
    layout->addWidget(m_redo);
    layout->addWidget(m_redoMenu);
    connect(m_undo, &QToolButton::clicked, this, [this] { perform("undo", 1); });
    connect(m_redo, &QToolButton::clicked, this, [this] { perform("redo", 1); });
    // Runs before any history is set, so both buttons start disabled with the nothing-to-do tool
    // tips.
    refresh();
}

void UndoRedoCluster::setHistory(UndoHistory* history)
{
    // Setting the same history again keeps the existing connection instead of adding a second one.
    if (history == m_history)
        return;
    // The old history's signal is cut first; otherwise its changes would still refresh this
    // cluster. m_history is a QPointer, so a destroyed history reads as null in refresh.
    disconnect(m_historyConnection);
    m_history = history;
    if (history)
        m_historyConnection = connect(history, &UndoHistory::stepsChanged, this, &UndoRedoCluster::refresh);
    refresh();
}

QList<PullDownMenu::Item> UndoRedoCluster::historyItems(const QStringList& steps, const QString& verb,
                                                        const std::function<void(int)>& perform)
{
    QList<PullDownMenu::Item> items;
    items.append(PullDownMenu::Item::header(verb + QStringLiteral(" these steps, newest first")));
    // With 25 steps this lists rows 1 to 20 and then the header "…and 5 older"; with 3 steps it
    // lists three rows and no trailer.
    const int listed = int(std::min<qsizetype>(steps.size(), 20));
    for (int i = 0; i < listed; ++i) {
        PullDownMenu::Item item;
        item.title = QString::number(i + 1) + QStringLiteral(".  ") + steps[i];
        // Each row captures its own count, so row 3 performs 3 steps.
        const int count = i + 1;
        item.action = [perform, count] {
            if (perform)
                perform(count);
        };
        items.append(item);
    }
    if (steps.size() > 20)
        items.append(PullDownMenu::Item::header(QStringLiteral("…and %1 older").arg(steps.size() - 20)));
    return items;
}

void UndoRedoCluster::perform(const QByteArray& command, int times)
{
    // The step being collected in this turn is a step of its own, taken first.
    if (m_history && m_history->undoManager())
        m_history->undoManager()->closeGroup();
    // The group is closed once, before every send. A times of 0 or less still sends the command
    // once.
    for (int i = 0; i < std::max(times, 1); ++i)
        ResponderChain::send(command, nullptr, window());
}

void UndoRedoCluster::refresh()
{
    // With no history both lists are empty, so every control is disabled. The tool tips name the
    // first entry, which is the step a single click takes.
    const QStringList undo = m_history ? m_history->undoSteps() : QStringList();
    const QStringList redo = m_history ? m_history->redoSteps() : QStringList();
    m_undo->setEnabled(!undo.isEmpty());
    m_undo->setToolTip(undo.isEmpty() ? tr("Nothing to undo") : tr("Undo %1 (Ctrl Z)").arg(undo.first()));
    m_redo->setEnabled(!redo.isEmpty());
    m_redo->setToolTip(redo.isEmpty() ? tr("Nothing to redo") : tr("Redo %1 (Ctrl Shift Z)").arg(redo.first()));

    PullDownMenu::Face undoFace = m_undoMenu->face();
    undoFace.enabled = !undo.isEmpty();
    m_undoMenu->setFace(undoFace);
    // The rows are rebuilt on each refresh. Only the face's enabled flag changes, so the help text
    // and arrow from the constructor stay.
    m_undoMenu->setItems(historyItems(undo, tr("Undo"), [this](int n) { perform("undo", n); }));
    PullDownMenu::Face redoFace = m_redoMenu->face();
    redoFace.enabled = !redo.isEmpty();
    m_redoMenu->setFace(redoFace);
    m_redoMenu->setItems(historyItems(redo, tr("Redo"), [this](int n) { perform("redo", n); }));
}
