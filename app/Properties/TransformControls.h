#pragma once

#include "Persistence/MarkupCollection.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class CanvasController;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;

// The transform controls of the properties bar: move, copy, rotate and scale by clicks, the
// quarter turns, the rotation field, the two flips and bringing to front or sending to back.
// Built from the pane's canvas and the selection of its current sheet; refresh() brings
// them in line with the canvas again. The buttons only call the canvas's operations, which
// refuse what they must (a pinned markup, an empty selection) without a word.
class TransformControls : public QWidget
{
    Q_OBJECT

public:
    explicit TransformControls(CanvasController* canvas, QWidget* parent = nullptr);

    // A borderless button 24 × 20 showing a symbol, the accent colour when accented.
    static QToolButton* iconButton(const QString& symbol, const QString& help, bool accented,
                                   std::function<void()> action, QWidget* parent);
    static QColor accent();

    // Re-reads the canvas: which buttons show, which are enabled, and the rotation field,
    // which keeps what is typed in it while its identity stays the same.
    void refresh();
    // The field's identity: the selection and the angle it shows.
    QString rotationFieldIdentity() const { return m_fieldIdentity; }
    QLineEdit* rotationField() const { return m_rotationField; }
    QToolButton* button(const QString& symbol) const;

    // The rotation field's text as a number of degrees: "°" removed, spaces and tabs
    // trimmed, a point as decimal separator, a leading "+" allowed; absent otherwise.
    static std::optional<double> rotationNumber(const QString& text);
    // The angle a markup's rotation shows as: whole degrees, halves away from zero.
    static QString shownAngle(std::optional<double> rotation);

private:
    void build();
    void commitRotation();

    QPointer<CanvasController> m_canvas;
    QHBoxLayout* m_row;
    QLineEdit* m_rotationField = nullptr;
    QLabel* m_rotationUnit = nullptr;
    QString m_fieldIdentity;
    bool m_fieldForOne = false;
    bool m_withRotation = true;
};
