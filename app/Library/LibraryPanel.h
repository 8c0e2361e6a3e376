#pragma once

#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <optional>

class BarPopUp;
class CanvasController;
class FilterField;
class LibraryController;
class LibraryListView;
class LibraryModel;
class PanelViewToggle;
class PullDownMenu;
class QLineEdit;

// The tool library on the right-hand panel: the active tool set with the set actions, the
// filter with the list/thumbnails switch, and one column of the Recent tools, the user's sets
// and the built-in sets (or the tools the filter finds). A click on a tool arms it on the
// focused pane's canvas, takes up its style, or opens the section picker.
class LibraryPanel : public QWidget
{
    Q_OBJECT

public:
    static inline const QString gridKey = QStringLiteral("libraryPanelGrid");

    LibraryPanel(LibraryController& library, QWidget* parent = nullptr);

    CanvasController* canvas() const;
    void setCanvas(CanvasController* canvas);

    LibraryController& library() const { return m_library; }
    LibraryModel* model() const { return m_model; }
    LibraryListView* view() const { return m_view; }
    BarPopUp* setPopUp() const { return m_setPopUp; }
    PullDownMenu* setActions() const { return m_setActions; }
    FilterField* filter() const { return m_filter; }
    PanelViewToggle* viewToggle() const { return m_toggle; }
    // The set-name field while a set's name is open; null otherwise.
    QLineEdit* setNameField() const { return m_setNameField; }

    // What a click on the tool of a row does: nothing while its name is open; else makes the
    // row's set active, then opens the section picker, takes up the style or arms the stamp.
    void activateRow(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshHeader();
    void openSetNameField(const QString& draft);
    void closeSetNameField(bool commit);
    void applyGrid();

    LibraryController& m_library;
    QPointer<CanvasController> m_canvas;
    LibraryModel* m_model;
    LibraryListView* m_view;
    BarPopUp* m_setPopUp;
    PullDownMenu* m_setActions;
    QLineEdit* m_setNameField = nullptr;
    std::optional<QUuid> m_renamingSetID;
    FilterField* m_filter;
    PanelViewToggle* m_toggle;
};
