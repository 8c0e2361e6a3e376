#pragma once

#include <QListView>
#include <QPointer>
#include <QString>

#include <optional>

class DetailPanelDelegate;
class DetailPanelModel;
class QLineEdit;
class QMenu;

// The details panel's scrolling column. A click on a folder's header opens or closes it, on
// its "…" asks for the folder's menu; a click on a detail asks to place it, on its "…" for its
// menu; a right click or the Menu key asks for the menu too. The rename field lies over the
// name of the detail the controller marks for renaming, once a rescan shows it: Return renames,
// Escape leaves it unchanged; nothing else closes it.
class DetailPanelView : public QListView
{
    Q_OBJECT

public:
    DetailPanelView(DetailPanelModel* model, QWidget* parent = nullptr);

    DetailPanelModel* panelModel() const { return m_model; }
    DetailPanelDelegate* delegate() const { return m_delegate; }
    void setShowsGrid(bool grid);

    // The rectangle of a detail's row or card, or of a folder's header, in the viewport.
    QRect detailRect(int row) const;
    QRect menuButtonRect(int row) const;
    // The open rename field and the file it renames.
    QLineEdit* renameField() const { return m_renameField; }
    std::optional<QString> renameFieldPath() const { return m_renamePath; }

signals:
    void detailClicked(int row);
    // The menu of a folder's or detail's row, to be shown at a global point.
    void menuRequested(int row, const QPoint& globalPosition);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Opens, moves or closes the rename field as the controller's renamingEntryID says.
    void syncRenameField();
    void placeRenameField();
    void closeRenameField();
    void commitRenameField();

    DetailPanelModel* m_model;
    DetailPanelDelegate* m_delegate;
    int m_pressedRow = -1;
    QPointer<QLineEdit> m_renameField;
    std::optional<QString> m_renamePath;
    bool m_renameNeedsFocus = false;
};
