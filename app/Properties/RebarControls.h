#pragma once

#include "MarkupModel/Markup.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <optional>

class CanvasController;
class MeasurementValueField;
class QHBoxLayout;
class QLabel;

// The rebar row of the properties bar: the bar's shape code, then a field for each bending
// dimension of its shape; a typed value redraws the bar at the same points per millimetre.
class RebarControls : public QWidget
{
    Q_OBJECT

public:
    RebarControls(CanvasController& canvas, const Markup& markup, QWidget* parent = nullptr);

    // A rebar markup whose shape the catalogue knows.
    static bool appliesTo(const Markup& markup);
    void refresh(const Markup& markup);

    // A typed dimension: every "°" and "mm" removed, blanks trimmed, then the whole text one
    // finite number above 0 (a decimal comma is not read); nothing otherwise.
    static std::optional<double> typedValue(const QString& text);

    QLabel* shapeCaption() const { return m_code; }
    const QList<QLabel*>& dimensionCaptions() const { return m_captions; }
    const QList<MeasurementValueField*>& dimensionFields() const { return m_fields; }

private:
    CanvasController& m_canvas;
    QHBoxLayout* m_row;
    QLabel* m_code;
    QString m_builtFor;
    QList<QLabel*> m_captions;
    QList<MeasurementValueField*> m_fields;
};
