#pragma once

#include "Canvas/PaneTypedEntry.h"
#include "MarkupModel/PagePoint.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class CanvasController;
class DimensionEntryBarContent;
class DistanceBarContent;
class QHBoxLayout;
class QLineEdit;

// The content of the canvas's move/copy panel: the typed-number bar of whichever session
// takes a typed value now (the instrument's distance, angle or factor, a handle's grow
// distance, a shape's dimension, or the size of the markup being drawn), or nothing. Each
// kind of bar has an identity; while it stays the same the bar and what is typed in it
// stay, and a new identity starts a new bar with the session's draft.
class MoveCopyBar : public QWidget, public PaneTypedEntry
{
    Q_OBJECT

public:
    explicit MoveCopyBar(CanvasController* canvas, QWidget* parent = nullptr);

    // What the bar shows for the canvas now: its identity and the page point it sits by.
    struct Shown
    {
        QString identity;
        PagePoint anchor;
    };
    static std::optional<Shown> shown(CanvasController& canvas);

    void setCanvas(CanvasController* canvas) override;
    bool sync() override;
    // The field that takes the typing: the number field, or the first size field.
    QLineEdit* field() const;
    QString identity() const { return m_identity; }
    DistanceBarContent* distanceBar() const;
    DimensionEntryBarContent* dimensionBar() const;
    void takeFocus(bool selectsAll) override;

private:
    void placeCaret(int attempts);
    QWidget* makeContent(const QString& identity);

    QPointer<CanvasController> m_canvas;
    QHBoxLayout* m_layout;
    QPointer<QWidget> m_content;
    QString m_identity;
    std::optional<QString> m_draft;
};
