#pragma once

#include <QColor>
#include <QSplitter>

// The split view that holds the one or two canvas panes of a document window: a dark grey
// divider of 5 points between two panes, none while there is only one (a splitter never
// shows the handle before its first widget).
class CanvasSplitView : public QSplitter
{
    Q_OBJECT

public:
    explicit CanvasSplitView(QWidget* parent = nullptr);
    explicit CanvasSplitView(Qt::Orientation orientation, QWidget* parent = nullptr);

    static QColor dividerColor();
    // 5 points while the split view holds two or more panes, 0 otherwise.
    int dividerThickness() const;

protected:
    QSplitterHandle* createHandle() override;
};
